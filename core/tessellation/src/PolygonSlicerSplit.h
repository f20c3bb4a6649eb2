#pragma once
// The slicer's split types as its sources read them: none, corners 1 to 3, edges 4 to 6.
#include <cstddef>

#include "kytessellation/KyaPolygonSlicer.h"

namespace Ky::detail::slicer {

using Type = KyaPolygonSlicer::SplitTriangleType;

constexpr std::size_t kNone = std::size_t(-1);

inline int CornerOf(Type type)
{
    return int(type) - 1;
}
inline int EdgeOf(Type type)
{
    return int(type) - 4;
}
inline bool IsCorner(Type type)
{
    return type >= 1 && type <= 3;
}
inline bool IsEdge(Type type)
{
    return type >= 4 && type <= 6;
}
inline Type Corner(int k)
{
    return Type(1 + (k % 3));
}
inline Type EdgeAt(int k)
{
    return Type(4 + (k % 3));
}

}  // namespace Ky::detail::slicer
