#include "kywin32/DebugOutput.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "kywin32/Utf16.h"

namespace kywin32 {
namespace {
std::atomic<DebugSink> debugSink{nullptr};
}

DebugSink SetDebugSink(DebugSink sink)
{
    return debugSink.exchange(sink);
}

}  // namespace kywin32

void OutputDebugStringW(LPCWSTR text)
{
    if (!text) return;
    if (auto sink = kywin32::debugSink.load()) {
        sink(text);
        return;
    }
    static const bool toStandardError = std::getenv("KY_DEBUG") != nullptr;
    if (toStandardError) std::fputs(kywin32::ToUtf8(text).c_str(), stderr);
}

void OutputDebugStringA(LPCSTR text)
{
    if (text) OutputDebugStringW(kywin32::FromUtf8(text).c_str());
}
