#pragma once
// Point lists held as plain values by shapes (polylines, annotations, point and line sets).
#include <opennurbs.h>

#include <vector>

#include "kyfoundation/ParallelPolicy.h"
#include "kymodel/KymMemberWrapper.h"

namespace Ky {

// Counts a change, then copies `points` unless they are the member's own.
template <class T>
void AssignPoints(KymMemberWrapper<std::vector<T>>& member, const std::vector<T>& points)
{
    auto& target = member.GetModifiable();
    if (&target != &points) target = points;
}

// Parallel over large lists (a copy-shaped loop: the threshold is the copy loop's of bench_parallel_policy beside
// busy threads); each element moves on its own.
template <class T>
void TransformEach(std::vector<T>& values, const ON_Xform& xform)
{
    const long n = static_cast<long>(values.size());
#pragma omp parallel for schedule(static) if (Parallel::Worth(values.size(), 32768))
    for (long i = 0; i < n; ++i) values[i].Transform(xform);
}

template <class T>
void AppendAsFloatPoints(const std::vector<T>& points, std::vector<ON_3fPoint>& out)
{
    out.reserve(out.size() + points.size());
    for (const T& p : points) out.emplace_back(ON_3fPoint(p));
}

}  // namespace Ky
