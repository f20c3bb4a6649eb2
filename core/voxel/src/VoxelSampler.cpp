/*
 * Gives each constructed sampler a serial from one shared atomic counter; a copy draws a new one
 * instead of repeating its source's.
 */
#include "kyvoxel/VoxelSampler.h"

#include <atomic>

namespace Ky {

namespace {
std::uint64_t NextSamplerSerial()
{
    static std::atomic<std::uint64_t> s_next{1};
    // Only uniqueness matters, so relaxed order is enough.
    return s_next.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

VoxelSamplerBase::VoxelSamplerBase() : m_serial(NextSamplerSerial()) {}

VoxelSamplerBase::VoxelSamplerBase(const VoxelSamplerBase&) : m_serial(NextSamplerSerial()) {}

VoxelSamplerBase::~VoxelSamplerBase() = default;

}  // namespace Ky
