/*
 * Times spatial indexes on random data and shows the measurements in a message box.
 * TestLooseOctree checks nearest-triangle queries against a linear scan and adds a verdict to the
 * report. TestOctree times point builds and box searches in three dimensions, then projects the
 * same points and boxes to the plane and repeats the measurements there. The timing helpers append
 * their lines to a shared wide string stream, so the report follows the order of the calls.
 */
#include "kygeometry/SpatialIndexSelfTests.h"

#include <afxmsgbox.h>
#include <kyfoundation/Random.h>
#include <boost/container/small_vector.hpp>
#include <boost/timer/timer.hpp>

#include <cmath>
#include <limits>
#include <sstream>
#include <vector>

#include "kygeometry/KyaKdTable.h"
#include "kygeometry/KyaKdTree.h"
#include "kygeometry/KyaLooseOctree.h"
#include "kygeometry/KyaOctree.h"
#include "kygeometry/TriangleClosestPoint.h"

namespace Ky {

// The second argument, a distance bound, is ignored: the full distance comes back even when it
// exceeds the caller's best so far.
double TestTriangle::DistanceTo(ON_3dPoint const& p, double) const
{
    return KyaDistanceToTriangle(p, a, b, c);
}

namespace {

// The wall time is in nanoseconds, so 2,500,000,000 gives 2.5. The timer keeps running, and
// reading it does not reset it.
double Seconds(boost::timer::cpu_timer const& timer)
{
    return static_cast<double>(timer.elapsed().wall) * 1e-9;
}

ON_3dPoint RandomPoint(double lo, double hi)
{
    // Separate initialisers fix the order of the draws as x, y, z. As arguments of one constructor
    // call their order would be unspecified, and a given random sequence could yield different
    // points.
    const double x = Random(lo, hi), y = Random(lo, hi), z = Random(lo, hi);
    return ON_3dPoint(x, y, z);
}

// Draws from the cube of half side r centred on a, not from a ball, so a result can lie up to r
// times the square root of 3 away.
ON_3dPoint RandomAround(ON_3dPoint const& a, double r)
{
    const double x = Random(a.x - r, a.x + r), y = Random(a.y - r, a.y + r), z = Random(a.z - r, a.z + r);
    return ON_3dPoint(x, y, z);
}

// Output is chosen by the caller, because the indexes are searched into different containers. The
// hit total lets runs over the same boxes be compared: equal point sets should give equal totals.
template <class Index, class Output>
void TimeBoxSearch(std::wostringstream& report, const wchar_t* label, int dimension, Index const& index,
                   std::vector<ON_BoundingBox> const& boxes)
{
    boost::timer::cpu_timer timer;
    std::size_t total = 0;
    for (ON_BoundingBox const& box : boxes) {
        // A fresh container per box puts its allocations into the measured time, and no hits carry
        // over from the previous box.
        Output found;
        index.Search(box, found);
        total += found.size();
    }
    // The label ends with an open bracket that is closed here: "Box search(Kdtree)[" with
    // dimension 3 becomes "Box search(Kdtree)[3]: ".
    report << label << dimension << L"]: " << Seconds(timer) << L"s at " << total << L"pts" << std::endl;
}

template <class Build>
void TimeBuild(std::wostringstream& report, const wchar_t* label, std::size_t count, Build&& build)
{
    boost::timer::cpu_timer timer;
    build();
    report << label << Seconds(timer) << L"s at " << count << L"pts" << std::endl;
}

}  // namespace

void TestLooseOctree()
{
    std::vector<TestTriangle> triangles(100000);
    for (TestTriangle& t : triangles) {
        t.a = RandomPoint(-1, 1);
        t.b = RandomAround(t.a, 0.1);
        t.c = RandomAround(t.a, 0.1);
        // False restarts the box at the first corner and true grows it, so the first call has to
        // come before the other two.
        t.box.Set(t.a, false);
        t.box.Set(t.b, true);
        t.box.Set(t.c, true);
    }
    std::vector<ON_3dPoint> queries(100);
    for (ON_3dPoint& q : queries) q = RandomPoint(-1, 1);

    std::wostringstream report;
    boost::timer::cpu_timer timer;
    KyaLooseOctree<TestTriangle> tree;
    tree.Build(triangles);
    report << L"Build(LooseOctree): " << Seconds(timer) << L"s at " << triangles.size() << L"objs" << std::endl
           << std::endl;

    std::vector<std::size_t> found;
    auto& counter = LooseOctreeEvaluationCounter();
    // The queries run twice. The second pass clears the answers and the counter first, so the 100
    // answers compared below and the second reported count belong to that pass alone.
    for (int run = 0; run < 2; ++run) {
        if (run == 1) {
            found.clear();
            counter = 0;
        }
        // start() restarts the measurement from zero, so the build time is not included.
        timer.start();
        for (ON_3dPoint const& q : queries) {
            std::size_t best = 0;
            double bestDistance = std::numeric_limits<double>::max();
            tree.FindNearest(q, best, bestDistance);
            found.push_back(best);
        }
        report << L"Nearest Neighbor search(LooseOctree): " << Seconds(timer) << L"s query count = " << counter.load()
               << std::endl;
    }

    timer.start();
    std::vector<std::size_t> linear;
    for (ON_3dPoint const& q : queries) {
        std::size_t best = 0;
        double bestDistance = std::numeric_limits<double>::max();
        for (std::size_t i = 0; i < triangles.size(); ++i) {
            counter.fetch_add(1, std::memory_order_relaxed);
            const double d = triangles[i].DistanceTo(q, bestDistance);
            // The strict comparison keeps the lowest index among equally near triangles.
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        linear.push_back(best);
    }
    report << L"Nearest Neighbor search(Linear): " << Seconds(timer) << L"s" << std::endl;
    // The verdict compares indices, not distances, so the tree has to settle ties as the linear
    // scan does.
    report << (found == linear ? L"LooseOctree works correctly!" : L"LooseOctree works wrong!") << std::endl;
    AfxMessageBox(report.str().c_str(), 0, 0);
}

void TestOctree()
{
    std::vector<ON_3dPoint> points(1000000);
    for (ON_3dPoint& p : points) p = RandomPoint(-1, 1);
    // The box side is 0.02. With evenly spread points a box holds about 1,000,000 * 0.000008 / 8 =
    // 1 point in space, but about 1,000,000 * 0.0004 / 4 = 100 in the plane.
    const double s = std::sqrt(0.0004);
    std::vector<ON_BoundingBox> boxes(10000);
    for (ON_BoundingBox& box : boxes) {
        // The low corner stops at 1 - s so that the box does not reach beyond the range of the
        // points.
        const ON_3dPoint lo = RandomPoint(-1, 1 - s);
        box = ON_BoundingBox(lo, lo + ON_3dVector(s, s, s));
    }

    using Table3 = KyaKdTable<ON_3dPoint, 3, std::vector<std::size_t>>;
    using Table3S = KyaKdTable<ON_3dPoint, 3, boost::container::small_vector<std::size_t, 32>>;
    using Table2 = KyaKdTable<ON_2dPoint, 2, std::vector<std::size_t>>;
    std::wostringstream report;
    // Taken now because points is emptied before the planar builds, which still need the count.
    const std::size_t n = points.size();
    {
        KyaKdTree<ON_3dPoint, 3> kdTree;
        KyaOctree<ON_3dPoint, 8> octree;
        // The tables are held by pointer so that their construction falls inside the timed build.
        std::unique_ptr<Table3> table;
        std::unique_ptr<Table3S> smallTable;
        TimeBuild(report, L"Build(Kdtree)[3]: ", n, [&] { kdTree.Build(points); });
        TimeBuild(report, L"Build(Octree)[3]: ", n, [&] { octree.Build(points); });
        TimeBuild(report, L"Build(Kdtable)[3]: ", n, [&] {
            table = std::make_unique<Table3>(Table3::CellCoordinates{100, 100, 100});
            table->Build(points);
        });
        TimeBuild(report, L"Build(Kdtable)[3S]: ", n, [&] {
            smallTable = std::make_unique<Table3S>(Table3S::CellCoordinates{100, 100, 100});
            smallTable->Build(points);
        });
        report << std::endl;
        TimeBoxSearch<KyaKdTree<ON_3dPoint, 3>, std::vector<ON_3dPoint>>(report, L"Box search(Kdtree)[", 3, kdTree,
                                                                         boxes);
        TimeBoxSearch<KyaOctree<ON_3dPoint, 8>, std::vector<ON_3dPoint>>(report, L"Box search(Octree)[", 3, octree,
                                                                         boxes);
        TimeBoxSearch<Table3, std::vector<ON_3dPoint>>(report, L"Box search(KdTable)[", 3, *table, boxes);
        TimeBoxSearch<Table3S, boost::container::small_vector<ON_3dPoint, 1024>>(report, L"Box search(KdTable)[", 3,
                                                                                 *smallTable, boxes);
        report << std::endl;
    }

    std::vector<ON_2dPoint> flat(n);
    for (std::size_t i = 0; i < n; ++i) flat[i] = ON_2dPoint(points[i].x, points[i].y);
    points = {};
    // The planar points have no z, so the boxes are flattened into z = 0 while their x and y
    // ranges stay as they were.
    for (ON_BoundingBox& box : boxes) box.m_min.z = box.m_max.z = 0.0;
    KyaKdTree<ON_2dPoint, 2> kdTree;
    KyaOctree<ON_2dPoint, 8> octree;
    std::unique_ptr<Table2> table;
    TimeBuild(report, L"Build(Kdtree)[2]: ", n, [&] { kdTree.Build(flat); });
    TimeBuild(report, L"Build(Octree)[2]: ", n, [&] { octree.Build(flat); });
    TimeBuild(report, L"Build(Kdtable)[2]: ", n, [&] {
        table = std::make_unique<Table2>(Table2::CellCoordinates{100, 100});
        table->Build(flat);
    });
    report << std::endl;
    TimeBoxSearch<KyaKdTree<ON_2dPoint, 2>, std::vector<ON_2dPoint>>(report, L"Box search(Kdtree)[", 2, kdTree, boxes);
    TimeBoxSearch<KyaOctree<ON_2dPoint, 8>, std::vector<ON_3dPoint>>(report, L"Box search(Octree)[", 2, octree, boxes);
    TimeBoxSearch<Table2, std::vector<ON_2dPoint>>(report, L"Box search(KdTable)[", 2, *table, boxes);
    report << std::endl;
    AfxMessageBox(report.str().c_str(), 0, 0);
}

}  // namespace Ky
