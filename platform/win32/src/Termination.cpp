#include "kywin32/Termination.h"

#include <atomic>

namespace kywin32 {
namespace {

std::atomic<bool> terminationRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

}  // namespace

void RequestTermination()
{
    terminationRequested.store(true);
}

bool IsTerminationRequested()
{
    return terminationRequested.load();
}

}  // namespace kywin32
