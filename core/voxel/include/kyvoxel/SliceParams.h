#pragma once
// The record of one slice request: what to cut, how to colour it, and the image that comes back.
#include <boost/any.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

namespace Ky {

class ISlicer;
class KyvModelDrawer;

// Built on the stack of one creator operation and handed down by reference; never copied.
struct Params {
    Params() = default;
    Params(const Params&) = delete;
    Params& operator=(const Params&) = delete;

    // Image rows in reverse order.
    bool m_flip = false;
    // Without a drawer: gray values straight from the voxels.
    bool m_directConversion = false;
    // Not owned; null means no colour lookup.
    const KyvModelDrawer* m_drawer = nullptr;
    // (dir, index): layer index along voxel axis dir (0 X, 1 Y, 2 Z).
    std::optional<std::pair<std::int32_t, std::int32_t>> m_axisSlice;
    // Null: the array is cut along m_axisSlice without resampling.
    std::shared_ptr<ISlicer> m_slicer;
    // std::shared_ptr<boost::multi_array<P,2>> once a slice has run.
    boost::any m_result;
};

}  // namespace Ky
