#include "kymodel/KymPointSetGrid.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "ModelSerialize.h"
#include "kyfoundation/ParallelPolicy.h"
#include "kymodel/KymModel.h"

namespace Ky {

IMPLEMENT_SERIAL(KymPointSetGrid, KymPointSet, KymSchema)

KymPointSetGrid::~KymPointSetGrid() = default;

ON_Xform KymPointSetGrid::WorldToGrid() const
{
    const Axes& axes = m_gridAxis.Get();
    ON_Xform xform;
    if (!xform.ChangeBasis(ON_3dPoint::Origin, ON_3dVector::XAxis, ON_3dVector::YAxis, ON_3dVector::ZAxis,
                           m_gridOrigin.Get(), axes[0], axes[1], axes[2]))
        throw std::runtime_error("invalid grid axis");
    return xform;
}

std::vector<ON_3fPoint> KymPointSetGrid::GetGridCoords() const
{
    const ON_Xform xform = WorldToGrid();
    const auto& points = GetPoints();
    std::vector<ON_3fPoint> coords(points.size());
    const long n = static_cast<long>(points.size());
#pragma omp parallel for schedule(static) if (Ky::Parallel::Worth(points.size(), Ky::Parallel::kCopyUnits))
    for (long i = 0; i < n; ++i) {
        ON_3dPoint p(points[i]);
        p.Transform(xform);
        coords[i] = ON_3fPoint(p);
    }
    return coords;
}

std::vector<std::array<int, 3>> KymPointSetGrid::GetGrids() const
{
    const auto coords = GetGridCoords();
    std::vector<std::array<int, 3>> grids(coords.size());
    const long n = static_cast<long>(coords.size());
#pragma omp parallel for schedule(static) if (Ky::Parallel::Worth(coords.size(), Ky::Parallel::kCopyUnits))
    for (long i = 0; i < n; ++i) {
        grids[i] = {static_cast<int>(std::lroundf(coords[i].x)), static_cast<int>(std::lroundf(coords[i].y)),
                    static_cast<int>(std::lroundf(coords[i].z))};
    }
    return grids;
}

void KymPointSetGrid::FitGrid()
{
    const Axes& axes = m_gridAxis.Get();
    const ON_3dPoint& origin = m_gridOrigin.Get();
    // Every failure comes before the first change.
    const auto coords = GetGridCoords();
    ON_Xform gridToWorld;
    if (!gridToWorld.ChangeBasis(origin, axes[0], axes[1], axes[2], ON_3dPoint::Origin, ON_3dVector::XAxis,
                                 ON_3dVector::YAxis, ON_3dVector::ZAxis))
        throw std::runtime_error("invalid grid axis");
    auto& points = GetModifiablePoints();
    const long n = static_cast<long>(points.size());
#pragma omp parallel for schedule(static) if (Ky::Parallel::Worth(points.size(), Ky::Parallel::kCopyUnits))
    for (long i = 0; i < n; ++i) {
        const ON_3dPoint p = origin + static_cast<double>(std::roundf(coords[i].x)) * axes[0] +
                             static_cast<double>(std::roundf(coords[i].y)) * axes[1] +
                             static_cast<double>(std::roundf(coords[i].z)) * axes[2];
        points[i] = ON_3fPoint(p);
    }
}

void KymPointSetGrid::AdjustGridOriginFromPoints()
{
    const auto coords = GetGridCoords();
    // A set without points gives no offset to take the mean of: the origin stays.
    if (coords.empty()) return;
    // Sums of fixed blocks added in block order: the origin is the same at every thread count.
    constexpr long kBlock = 1024;
    const long n = static_cast<long>(coords.size());
    const long blocks = (n + kBlock - 1) / kBlock;
    std::vector<std::array<double, 3>> parts(static_cast<std::size_t>(blocks), {0.0, 0.0, 0.0});
#pragma omp parallel for schedule(static) if (Ky::Parallel::Worth(coords.size(), Ky::Parallel::kCopyUnits))
    for (long b = 0; b < blocks; ++b) {
        std::array<double, 3>& part = parts[static_cast<std::size_t>(b)];
        for (long i = b * kBlock; i < std::min(n, (b + 1) * kBlock); ++i) {
            const ON_3fPoint& c = coords[i];
            part[0] += static_cast<double>(std::roundf(c.x) - c.x);
            part[1] += static_cast<double>(std::roundf(c.y) - c.y);
            part[2] += static_cast<double>(std::roundf(c.z) - c.z);
        }
    }
    double sum[3] = {0.0, 0.0, 0.0};
    for (const std::array<double, 3>& part : parts)
        for (int k = 0; k < 3; ++k) sum[k] += part[k];
    const Axes& axes = m_gridAxis.Get();
    const double count = static_cast<double>(n);
    m_gridOrigin =
        ON_3dPoint(0, 0, 0) + (sum[0] / count) * axes[0] + (sum[1] / count) * axes[1] + (sum[2] / count) * axes[2];
}

bool KymPointSetGrid::CalcBoundingBox(ON_BoundingBox& box) const
{
    if (!KymPointSet::CalcBoundingBox(box)) return false;
    // Grow by half a cell: the box of the cells centred on the points.
    const Axes& axes = m_gridAxis.Get();
    for (int k = 0; k < 3; ++k) {
        double lo = 0.0, hi = 0.0;
        for (int corner = 0; corner < 8; ++corner) {
            double v = 0.0;
            for (int a = 0; a < 3; ++a) v += ((corner >> a) & 1 ? -1.0 : 1.0) * axes[a][k];
            lo = corner ? std::min(lo, v) : v;
            hi = corner ? std::max(hi, v) : v;
        }
        box.m_min[k] += 0.5 * lo;
        box.m_max[k] += 0.5 * hi;
    }
    return true;
}

bool KymPointSetGrid::Transform(const ON_Xform& xform, std::set<void*>& visited)
{
    const bool bDone = visited.count(this) != 0;
    KymPointSet::Transform(xform, visited);
    if (bDone) return true;
    for (ON_3dVector& axis : m_gridAxis.GetModifiable()) axis.Transform(xform);
    m_gridOrigin.GetModifiable().Transform(xform);
    return true;
}

bool KymPointSetGrid::DeepCopy(boost::intrusive_ptr<KymPointSetGrid> copy, KyuDuplicateMap& map) const
{
    const bool bOk = KymPointSet::DeepCopy(copy, map);
    copy->SetGridAxis(m_gridAxis.Get());
    copy->m_gridOrigin = m_gridOrigin.Get();
    return bOk;
}

boost::intrusive_ptr<KymModelObject> KymPointSetGrid::OnDuplicate(KyuDuplicateMap& map,
                                                                  boost::intrusive_ptr<KymModel> model) const
{
    return DuplicateAs<KymPointSetGrid>(map, std::move(model));
}

void KymPointSetGrid::Serialize(CArchive& ar)
{
    KymPointSet::Serialize(ar);
    // The stored form has no origin: a loaded grid has its origin at (0, 0, 0).
    for (ON_3dVector& axis : m_gridAxis.GetUncounted()) SerializeElement(ar, axis);
}

}  // namespace Ky
