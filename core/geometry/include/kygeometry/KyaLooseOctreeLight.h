#pragma once
// A read-only loose octree over a caller's item list, built once with large subtrees in parallel tasks, then
// searched for the nearest item or for the items meeting a box from any number of threads.
//
// An item gives GetBoundingBox() and, for nearest searches, DistanceTo(point, bound). An item type that reaches
// its geometry through a shared source declares `using Source = ...;` and `static Source CurrentSource();`,
// and takes that source as the first argument of DistanceTo: the tree keeps the source it was built with.
// An item may also give `Packed Pack(source) const` and `static double PackedDistance(source, Packed const&,
// point)` with the same distances: the tree then keeps the packed geometry beside its boxes, in search order.
// An item that also gives `Corners(source)`, points whose hull it is, gets a cylinder around it and around
// each node's items (axis along the mean normal): a lower bound far tighter than a box beside a surface,
// which spares exact distances and nodes that cannot be nearer.
#include <opennurbs.h>
#include <boost/pool/object_pool.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <future>
#include <limits>
#include <mutex>
#include <numeric>
#include <thread>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "kyfoundation/HugePages.h"
#include "kyfoundation/ParallelPolicy.h"

namespace Ky {

namespace detail {
struct NoSource {};
template <class Item>
struct SourceOf {
    using type = NoSource;
    static type Current() { return {}; }
};
template <class Item>
requires requires
{
    typename Item::Source;
}
struct SourceOf<Item> {
    using type = typename Item::Source;
    static type Current() { return Item::CurrentSource(); }
};
}  // namespace detail

template <class Item>
class KyaLooseOctreeLight;

template <class Item>
struct KyaLooseOctreeLightNode {
    std::vector<std::uint32_t> items;
    KyaLooseOctreeLightNode* children[8] = {};
    ON_BoundingBox box;
    KyaLooseOctreeLight<Item>* tree = nullptr;
    // The node's place in the tree's search arrays.
    std::uint32_t flat = 0;
};

template <class Item>
class KyaLooseOctreeLight {
public:
    using Node = KyaLooseOctreeLightNode<Item>;
    using Source = typename detail::SourceOf<Item>::type;

    static constexpr std::size_t kLeafSize = 50;
    // Each level shrinks a node to at most 0.55 of its parent; no sound box divides this often.
    static constexpr int kMaxDepth = 64;

    // An empty tree for Build.
    KyaLooseOctreeLight() = default;
    // Builds the whole tree over `items`, whose distances come through the item type's current source.
    KyaLooseOctreeLight(std::vector<Item> const* items, double ratio,
                        unsigned taskLimit = std::thread::hardware_concurrency())
        : KyaLooseOctreeLight(items, ratio, detail::SourceOf<Item>::Current(), taskLimit)
    {
    }
    KyaLooseOctreeLight(std::vector<Item> const* items, double ratio, Source source,
                        unsigned taskLimit = std::thread::hardware_concurrency())
    {
        BuildTree(items, ratio, std::move(source), taskLimit);
    }
    KyaLooseOctreeLight(KyaLooseOctreeLight const&) = delete;
    KyaLooseOctreeLight& operator=(KyaLooseOctreeLight const&) = delete;
    virtual ~KyaLooseOctreeLight() = default;

    // Fills an empty tree; tasks run while fewer than taskLimit are alive.
    static void Build(KyaLooseOctreeLight& tree, std::vector<Item> const* items, double factor,
                      unsigned taskLimit = std::thread::hardware_concurrency())
    {
        tree.BuildTree(items, factor, detail::SourceOf<Item>::Current(), taskLimit);
    }

    Node* GetRoot() const { return m_root; }
    std::vector<Item> const* GetItems() const { return m_items; }
    Source const& GetSource() const { return m_source; }
    std::uint32_t GetBuilderThreadId() const { return m_builderThread; }

    void BuildNode(Node* node, double threshold, std::vector<std::uint32_t>& list, std::mutex& lock,
                   std::atomic<std::size_t>& running, int depth)
    {
        if (list.size() <= kLeafSize) {
            node->items = std::move(list);
            return;
        }
        if (depth > 0) node->box = UnionBox(list);
        const double squared = node->box.Diagonal().LengthSquared();
        // A box without extent would divide into itself for ever.
        if (squared < threshold || !(squared > 0.0) || depth >= kMaxDepth) {
            node->items = std::move(list);
            return;
        }
        ON_BoundingBox octants[8];
        OctantBoxes(node->box, octants);
        const ON_3dPoint c = node->box.Center();
        std::vector<std::uint32_t> lists[8];
        for (std::uint32_t i : list) {
            ON_BoundingBox const& b = BoxOf(i);
            const ON_3dPoint ic = b.Center();
            const int k = (c.x > ic.x ? 1 : 0) + (c.y > ic.y ? 2 : 0) + (c.z > ic.z ? 4 : 0);
            if (octants[k].Includes(b, false))
                lists[k].push_back(i);
            else
                node->items.push_back(i);
        }
        std::vector<std::uint32_t>().swap(list);

        std::array<std::pair<std::size_t, int>, 8> order;
        for (int k = 0; k < 8; ++k) order[k] = {lists[k].size(), k};
        std::stable_sort(order.begin(), order.end(), [](auto const& a, auto const& b) { return a.first < b.first; });

        std::vector<std::future<void>> tasks;
        std::exception_ptr failure;
        try {
            for (int o = 7; o >= 0 && order[o].first > 0; --o) {
                const int k = order[o].second;
                Node* child = NewNode(lock);
                node->children[k] = child;
                child->box = octants[k];
                std::vector<std::uint32_t>& sub = lists[k];
                if (sub.size() >= kLeafSize) {
                    if (++running < m_taskLimit) {
                        tasks.push_back(
                            std::async(std::launch::async, [this, child, threshold, &sub, &lock, &running, depth] {
                                struct Done {
                                    std::atomic<std::size_t>& running;
                                    ~Done() { --running; }
                                } done{running};
                                const Parallel::WorkerThread worker;
                                BuildNode(child, threshold, sub, lock, running, depth + 1);
                            }));
                        continue;
                    }
                    --running;
                }
                BuildNode(child, threshold, sub, lock, running, depth + 1);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        for (auto& task : tasks) task.wait();
        for (auto& task : tasks) {
            try {
                task.get();
            } catch (...) {
                if (!failure) failure = std::current_exception();
            }
        }
        if (failure) std::rethrow_exception(failure);
    }

    // The nearest item below `node` closer than bestDistance: its position in the item list and distance. Of
    // items at one distance, the first of this walk wins: at each node, the children whose boxes hold p in
    // octant order, then the node's own items in order, then the other children nearest box first.
    void FindNearest(Node const* node, ON_3dPoint const& p, std::uint32_t& best, double& bestDistance) const
    {
        const std::uint32_t winner = Nearest(node, p, bestDistance);
        if (winner != kNone) best = m_flatItems[winner];
    }

    // Calls test(item) for every item below `node` whose box meets `box`: a node's own items in order, then its
    // children in octant order.
    template <class Test>
    void QueryBox(Node const* node, ON_BoundingBox const& box, Test&& test) const
    {
        if (!node || box.IsDisjoint(node->box)) return;
        std::vector<Item> const& items = *m_items;
        FlatNode const& f = m_flat[node->flat];
        const Grid<ItemCode> grid(m_flatGridBoxes[node->flat]);
        for (std::uint32_t i = f.itemBegin; i < f.itemEnd; ++i) {
            if (box.IsDisjoint(grid.Box(m_flatBoxes[i].box))) continue;
            Item const& item = items[m_flatItems[i]];
            if (!box.IsDisjoint(item.GetBoundingBox())) test(item);
        }
        for (Node const* child : node->children)
            if (child) QueryBox(child, box, test);
    }

private:
    static constexpr std::uint32_t kNone = 0xffffffffu;

    // FindNearest's search; the winner's place in the search arrays, kNone when nothing was nearer.
    std::uint32_t Nearest(Node const* node, ON_3dPoint const& p, double& bestDistance) const
    {
        if (!node || node->flat >= m_flat.size()) return kNone;
        // A point not a number is near nothing (item distances to it are not numbers, or 0 by ON_Length3d).
        if (std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z)) return kNone;
        NearestState state;
        state.best = bestDistance;
        state.slack = kSlack * std::max({std::abs(p.x), std::abs(p.y), std::abs(p.z), m_magnitude});
        state.Tighten();
        // The result is the least distance and, among equals, the first item of the walk, whatever the order
        // of the search: a leaf near p first gives a small bound before the upper nodes' own items are met.
        Seed(node->flat, p, state);
        Prefetch(node->flat);
        Search(node->flat, m_flatGridBoxes[node->flat], p, state, 0);
        if (state.winner != kNone) bestDistance = state.best;
        return state.winner;
    }
    // Computed item distances stay within this share of the coordinates' size of the exact ones, far above
    // rounding: a box farther than the best distance by more than that cannot hold an item as near.
    static constexpr double kSlack = 1e-12;
    // Own items of a node searched nearest box first; a node with more takes them in order.
    static constexpr int kSortedItems = 64;

    // Boxes in steps of an enclosing box, rounded outwards by a step so that they hold what they stand for:
    // children in 16-bit steps of their parent, items in 8-bit steps of their node.
    template <class Code>
    struct QuantizedBox {
        Code lo[3], hi[3];
    };
    using NodeCode = std::uint16_t;
    using ItemCode = std::uint8_t;
    template <class Code>
    struct Grid {
        static constexpr double kSteps = double(std::numeric_limits<Code>::max()) - 1.0;
        // Searches make a grid per node: a product, not a division (codes are made and read with the same steps).
        static constexpr double kStepShare = 1.0 / kSteps;
        explicit Grid(ON_BoundingBox const& box)
        {
            for (int k = 0; k < 3; ++k) {
                base[k] = box.m_min[k];
                step[k] = (box.m_max[k] - box.m_min[k]) * kStepShare;
            }
        }
        QuantizedBox<Code> Quantize(ON_BoundingBox const& b) const
        {
            QuantizedBox<Code> q;
            for (int k = 0; k < 3; ++k) {
                const double lo = step[k] > 0.0 ? std::floor((b.m_min[k] - base[k]) / step[k]) - 1.0 : 0.0;
                const double hi = step[k] > 0.0 ? std::ceil((b.m_max[k] - base[k]) / step[k]) + 1.0 : 0.0;
                q.lo[k] = static_cast<Code>(std::clamp(lo, 0.0, kSteps + 1.0));
                q.hi[k] = static_cast<Code>(std::clamp(hi, 0.0, kSteps + 1.0));
            }
            return q;
        }
        ON_BoundingBox Box(QuantizedBox<Code> const& q) const
        {
            ON_BoundingBox b;
            for (int k = 0; k < 3; ++k) {
                b.m_min[k] = base[k] + q.lo[k] * step[k];
                b.m_max[k] = base[k] + q.hi[k] * step[k];
            }
            return b;
        }
        double base[3], step[3];
    };
    // A point placed once in a grid's steps, so that each box's gap is a few integer operations: the step
    // below the point and the one above it. Gaps in whole steps are at most a step short, inside the codes'
    // margin of a step, so they still bound the distances of what the boxes hold.
    template <class Code>
    struct Probe {
        Probe(Grid<Code> const& grid, ON_3dPoint const& p)
        {
            for (int k = 0; k < 3; ++k) {
                // A box without extent along an axis has every code there 0: the gap is the point's offset.
                // One of no finite extent bounds nothing there.
                const bool steps = grid.step[k] > 0.0 && std::isfinite(grid.step[k]);
                if (grid.step[k] == 0.0) {
                    const double g = p[k] - grid.base[k];
                    flat += g * g;
                }
                const double t = steps ? (p[k] - grid.base[k]) / grid.step[k] : 0.0;
                // Far beyond the box a clamped step still bounds the gaps (a point not a number meets no
                // item, whatever is pruned); shifted to be positive, truncation is the floor.
                const double c = t >= -kReach ? std::min(t, kReach) : -kReach;
                at[k] = static_cast<std::int32_t>(c + kReach) - std::int32_t(kReach);
                above[k] = at[k] + 1;
                squared[k] = steps ? grid.step[k] * grid.step[k] : 0.0;
            }
        }
        double SquaredGap(QuantizedBox<Code> const& q) const
        {
            double sum = flat;
            for (int k = 0; k < 3; ++k) {
                const double g = std::max({0, std::int32_t(q.lo[k]) - above[k], at[k] - std::int32_t(q.hi[k])});
                sum += g * g * squared[k];
            }
            return sum;
        }
        static constexpr double kReach = 1 << 29;
        std::int32_t at[3], above[3];
        double squared[3];
        double flat = 0.0;
    };

    // A box gap and what it leads to; left uninitialised in the search's short lists.
    struct Ranked {
        double first;
        std::uint32_t second;
    };

    // A cylinder holding a box's item or items: its axis in 8-bit steps of a cube (any axis holds, the radius
    // and heights are taken about it) through the box's centre, its radius and its ends along the axis in
    // 1/kCylinderSteps of the box's largest side, rounded outwards by a step. Radius kNoCylinder: none.
    struct CylinderCode {
        std::int8_t axis[3];
        std::uint8_t radius;
        std::int8_t low, high;
    };
    // A node of the search arrays: its own items and its children, which follow one another in octant order;
    // with its box and cylinder, so that ranking a node's children reads their records and nothing else.
    struct FlatNode {
        std::uint32_t itemBegin = 0;
        std::uint32_t itemEnd = 0;
        std::uint32_t firstChild = 0;
        QuantizedBox<NodeCode> box{};
        CylinderCode cylinder{};
        std::uint8_t childCount = 0;
    };
    // An item's box and cylinder side by side.
    struct FlatItem {
        QuantizedBox<ItemCode> box;
        CylinderCode cylinder;
    };

    struct NearestState {
        double best = 0.0;
        double slack = 0.0;
        // Squared box gaps above this hold nothing at the best distance or nearer.
        double bound = 0.0;
        std::uint32_t winner = kNone;
        // The leaf whose items are searched already.
        std::uint32_t seeded = kNone;
        // The nodes of the seed's way down and their children's gaps, for the first levels.
        static constexpr int kPath = 16;
        int pathLength = 0;
        std::uint32_t path[kPath];
        double pathGaps[kPath][8];
        void Tighten()
        {
            const double reach = best + slack;
            bound = reach * reach;
        }
    };

    static constexpr bool kPacked = requires(Item const& item, Source const& source, ON_3dPoint const& p)
    {
        typename Item::Packed;
        {
            item.Pack(source)
            } -> std::same_as<typename Item::Packed>;
        {
            Item::PackedDistance(source, std::declval<typename Item::Packed const&>(), p)
            } -> std::convertible_to<double>;
    };
    struct NoPacked {};
    template <class I, bool packed>
    struct PackedOf {
        using type = NoPacked;
    };
    template <class I>
    struct PackedOf<I, true> {
        using type = typename I::Packed;
    };
    using Packed = typename PackedOf<Item, kPacked>::type;
    static constexpr bool kBounded = requires(Item const& item, Source const& source)
    {
        {
            item.Corners(source)[0]
            } -> std::convertible_to<ON_3dPoint>;
    };

public:
    // FindNearest from the root for an item type with packed geometry: the winner's packed record (null when
    // nothing was nearer than bestDistance), which callers read on without a trip through the item list.
    template <class P = Packed>
    requires(kPacked&& std::is_same_v<P, Packed>) P const* FindNearestPacked(ON_3dPoint const& p,
                                                                             double& bestDistance) const
    {
        const std::uint32_t winner = Nearest(m_root, p, bestDistance);
        return winner == kNone ? nullptr : &m_flatPacked[winner];
    }

private:
    static constexpr double kCylinderSteps = 250.0;
    static constexpr std::uint32_t kCylinderItems = 1024;
    static constexpr std::uint8_t kNoCylinder = 255;
    static double CylinderUnit(ON_BoundingBox const& box)
    {
        return std::max({box.m_max.x - box.m_min.x, box.m_max.y - box.m_min.y, box.m_max.z - box.m_min.z}) /
               kCylinderSteps;
    }
    // Where p lies about the cylinder's axis through `centre`: along it and across.
    struct CylinderPlace {
        double along, across;
    };
    static CylinderPlace Place(CylinderCode const& code, ON_3dPoint const& centre, ON_3dPoint const& p)
    {
        const double ax = code.axis[0], ay = code.axis[1], az = code.axis[2];
        const double dx = p.x - centre.x, dy = p.y - centre.y, dz = p.z - centre.z;
        const double nn = ax * ax + ay * ay + az * az;
        const double hn = dx * ax + dy * ay + dz * az;
        const double s = hn / nn;
        const double ux = dx - s * ax, uy = dy - s * ay, uz = dz - s * az;
        return {hn / std::sqrt(nn), std::sqrt(ux * ux + uy * uy + uz * uz)};
    }
    // Whether the squared distance from p to the cylinder of the box `b` is above `bound`. Scaled by the axis
    // length, the test needs two independent roots and no division; its rounding stays far inside the
    // cylinder's margin of a whole step.
    static bool OutsideCylinder(CylinderCode const& code, ON_BoundingBox const& b, ON_3dPoint const& p, double bound)
    {
        if (code.radius == kNoCylinder) return false;
        const double ax = code.axis[0], ay = code.axis[1], az = code.axis[2];
        const double dx = p.x - 0.5 * (b.m_min.x + b.m_max.x), dy = p.y - 0.5 * (b.m_min.y + b.m_max.y),
                     dz = p.z - 0.5 * (b.m_min.z + b.m_max.z);
        const double nn = ax * ax + ay * ay + az * az;
        const double hn = dx * ax + dy * ay + dz * az;
        const double dd = dx * dx + dy * dy + dz * dz;
        const double length = std::sqrt(nn);
        const double across = std::sqrt(std::max(0.0, dd * nn - hn * hn));
        const double unit = std::max(b.m_max.x - b.m_min.x, std::max(b.m_max.y - b.m_min.y, b.m_max.z - b.m_min.z)) *
                            (1.0 / kCylinderSteps) * length;
        const double along = std::max(0.0, std::max(hn - code.high * unit, code.low * unit - hn));
        const double side = std::max(0.0, across - code.radius * unit);
        return along * along + side * side > bound * nn;
    }
    // The cylinder about `normal` through `centre` holding the items [first, last) of the search order.
    CylinderCode MakeCylinder(std::uint32_t first, std::uint32_t last, ON_3dVector normal, ON_3dPoint const& centre,
                              double unit) const
    {
        CylinderCode code{{0, 0, 127}, kNoCylinder, 0, 0};
        const double m = std::max({std::abs(normal.x), std::abs(normal.y), std::abs(normal.z)});
        if (m > 0.0 && std::isfinite(m))
            for (int k = 0; k < 3; ++k) code.axis[k] = static_cast<std::int8_t>(std::lround(normal[k] / m * 127.0));
        if (first >= last || !(unit > 0.0) || !std::isfinite(unit)) return code;
        double radius = 0.0, low = std::numeric_limits<double>::infinity(), high = -low;
        for (std::uint32_t i = first; i < last; ++i)
            for (ON_3dPoint const& corner : (*m_items)[m_flatItems[i]].Corners(m_source)) {
                const CylinderPlace q = Place(code, centre, corner);
                radius = std::max(radius, q.across);
                low = std::min(low, q.along);
                high = std::max(high, q.along);
            }
        // A whole step beyond the rounding of Place.
        const double r = std::ceil(radius / unit) + 1.0;
        const double l = std::floor(low / unit) - 1.0, h = std::ceil(high / unit) + 1.0;
        // Too wide for its box's steps, or not a number: no cylinder.
        if (!(r < kNoCylinder) || !(l >= -127.0 && l <= 127.0) || !(h >= -127.0 && h <= 127.0)) return code;
        code.radius = static_cast<std::uint8_t>(r);
        code.low = static_cast<std::int8_t>(l);
        code.high = static_cast<std::int8_t>(h);
        return code;
    }
    // The items' summed normals (their corners' first three points).
    ON_3dVector Normal(std::uint32_t first, std::uint32_t last) const
    {
        ON_3dVector sum(0.0, 0.0, 0.0);
        for (std::uint32_t i = first; i < last; ++i) {
            auto const c = (*m_items)[m_flatItems[i]].Corners(m_source);
            ON_3dVector n = ON_CrossProduct(c[1] - c[0], c[2] - c[0]);
            if (n.Unitize()) sum += n;
        }
        return sum;
    }

    // Box distances are compared squared: the order is that of the distances, without a root per box.
    static double SquaredGap(ON_BoundingBox const& box, ON_3dPoint const& p)
    {
        double sum = 0.0;
        for (int k = 0; k < 3; ++k) {
            const double g =
                p[k] < box.m_min[k] ? box.m_min[k] - p[k] : (p[k] > box.m_max[k] ? p[k] - box.m_max[k] : 0.0);
            sum += g * g;
        }
        return sum;
    }

    // Nearest box first, each box only while it may hold an item as near as the best so far. `box` holds the
    // node's subtree.
    void Search(std::uint32_t n, ON_BoundingBox const& box, ON_3dPoint const& p, NearestState& state, int depth) const
    {
        FlatNode const& node = m_flat[n];
        if (n != state.seeded) SearchItems(n, box, p, state);
        if (!node.childCount) return;
        const Grid<NodeCode> grid(box);
        Ranked children[8];
        int kept = 0;
        if (depth < state.pathLength && state.path[depth] == n) {
            // On the seed's way down: its children's gaps are known.
            for (std::uint32_t k = 0; k < node.childCount; ++k)
                if (state.pathGaps[depth][k] <= state.bound)
                    Insert(children, kept, {state.pathGaps[depth][k], node.firstChild + k});
        } else {
            const Probe<NodeCode> probe(grid, p);
            for (std::uint32_t c = node.firstChild; c < node.firstChild + node.childCount; ++c) {
                const double g = probe.SquaredGap(m_flat[c].box);
                if (g <= state.bound) Insert(children, kept, {g, c});
            }
        }
        for (int k = 0; k < kept; ++k) Prefetch(children[k].second);
        for (int k = 0; k < kept; ++k) {
            if (children[k].first > state.bound) continue;
            const std::uint32_t c = children[k].second;
            const ON_BoundingBox b = grid.Box(m_flat[c].box);
            // The cylinder only for what the box lets through, when it is its turn.
            if constexpr (kBounded)
                if (OutsideCylinder(m_flat[c].cylinder, b, p, state.bound)) continue;
            Search(c, b, p, state, depth + 1);
        }
    }

    // A node's own items, nearest bound first.
    void SearchItems(std::uint32_t n, ON_BoundingBox const& box, ON_3dPoint const& p, NearestState& state) const
    {
        FlatNode const& node = m_flat[n];
        const std::uint32_t count = node.itemEnd - node.itemBegin;
        if (!count) return;
        const Grid<ItemCode> grid(box);
        const Probe<ItemCode> probe(grid, p);
        if (count <= kSortedItems) {
            Ranked order[kSortedItems];
            int kept = 0;
            // Candidates gathered without a branch per item, then ordered.
            for (std::uint32_t i = node.itemBegin; i < node.itemEnd; ++i) {
                const double g = probe.SquaredGap(m_flatBoxes[i].box);
                order[kept] = {g, i};
                kept += g <= state.bound;
            }
            SortRanked(order, kept);
            if constexpr (kPacked)
                for (int k = 0; k < kept; ++k) PrefetchRange(&m_flatPacked[order[k].second], 1);
            for (int k = 0; k < kept && order[k].first <= state.bound; ++k)
                if (!BeyondCylinder(grid, order[k].second, p, state)) Offer(order[k].second, p, state);
        } else {
            for (std::uint32_t i = node.itemBegin; i < node.itemEnd; ++i)
                if (probe.SquaredGap(m_flatBoxes[i].box) <= state.bound && !BeyondCylinder(grid, i, p, state))
                    Offer(i, p, state);
        }
    }

    // Whether the item's cylinder is beyond the best distance: then its exact distance is not needed.
    bool BeyondCylinder(Grid<ItemCode> const& grid, std::uint32_t i, ON_3dPoint const& p,
                        NearestState const& state) const
    {
        if constexpr (kBounded) {
            const ON_BoundingBox b = grid.Box(m_flatBoxes[i].box);
            return OutsideCylinder(m_flatBoxes[i].cylinder, b, p, state.bound);
        }
        return false;
    }

    // The centre of a box, as cylinders are made and searched.
    static ON_3dPoint Mid(ON_BoundingBox const& b)
    {
        return ON_3dPoint(0.5 * (b.m_min.x + b.m_max.x), 0.5 * (b.m_min.y + b.m_max.y), 0.5 * (b.m_min.z + b.m_max.z));
    }

    // Down the nearest box at each level to a leaf, whose items are searched first.
    void Seed(std::uint32_t n, ON_3dPoint const& p, NearestState& state) const
    {
        ON_BoundingBox box = m_flatGridBoxes[n];
        for (int depth = 0; m_flat[n].childCount; ++depth) {
            FlatNode const& node = m_flat[n];
            const Grid<NodeCode> grid(box);
            const Probe<NodeCode> probe(grid, p);
            std::uint32_t nearest = node.firstChild;
            double gap = std::numeric_limits<double>::infinity();
            const bool noted = depth < NearestState::kPath;
            if (noted) {
                state.path[depth] = n;
                state.pathLength = depth + 1;
            }
            for (std::uint32_t c = node.firstChild; c < node.firstChild + node.childCount; ++c) {
                const double g = probe.SquaredGap(m_flat[c].box);
                if (noted) state.pathGaps[depth][c - node.firstChild] = g;
                if (g < gap) {
                    gap = g;
                    nearest = c;
                }
            }
            box = grid.Box(m_flat[nearest].box);
            n = nearest;
            // The nodes on this path are searched next: their own items are wanted soon.
            Prefetch(n);
        }
        SearchItems(n, box, p, state);
        state.seeded = n;
    }

    // The search touches few scattered lines per node: asking for them together overlaps their misses.
    template <class T>
    static void PrefetchRange(T const* first, std::size_t count)
    {
        char const* begin = reinterpret_cast<char const*>(first);
        char const* end = reinterpret_cast<char const*>(first + count);
        for (char const* line = begin; line < end; line += 64) __builtin_prefetch(line);
        if (count) __builtin_prefetch(end - 1);
    }

    // A node's item boxes and children, before it is searched.
    void Prefetch(std::uint32_t n) const
    {
        FlatNode const& f = m_flat[n];
        PrefetchRange(m_flatBoxes.data() + f.itemBegin, std::min<std::size_t>(f.itemEnd - f.itemBegin, kSortedItems));
        PrefetchRange(m_flat.data() + f.firstChild, f.childCount);
    }

    // A short list into ascending order; equal keys keep their order.
    static void SortRanked(Ranked* list, int size)
    {
        for (int j = 1; j < size; ++j) {
            const Ranked entry = list[j];
            int k = j;
            while (k > 0 && list[k - 1].first > entry.first) {
                list[k] = list[k - 1];
                --k;
            }
            list[k] = entry;
        }
    }

    // Insertion into a short list kept in ascending order; equal keys keep their arrival order.
    static void Insert(Ranked* list, int& size, Ranked entry)
    {
        int k = size++;
        while (k > 0 && list[k - 1].first > entry.first) {
            list[k] = list[k - 1];
            --k;
        }
        list[k] = entry;
    }

    void Offer(std::uint32_t i, ON_3dPoint const& p, NearestState& state) const
    {
        const double e = ItemDistance(i, p, state.best);
        if (e < state.best) {
            state.best = e;
            state.winner = i;
            state.Tighten();
        } else if (e == state.best && state.winner != kNone && Precedes(i, state.winner, p)) {
            state.winner = i;
        }
    }

    double ItemDistance(std::uint32_t i, ON_3dPoint const& p, double bound) const
    {
        if constexpr (kPacked)
            return Item::PackedDistance(m_source, m_flatPacked[i], p);
        else
            return Distance((*m_items)[m_flatItems[i]], p, bound);
    }

    // Whether search item a comes before b in the walk that FindNearest's ties follow.
    bool Precedes(std::uint32_t a, std::uint32_t b, ON_3dPoint const& p) const
    {
        std::uint32_t na = m_flatItemNode[a], nb = m_flatItemNode[b];
        if (na == nb) return a < b;
        // Up to the lowest common node, with the child each item is reached through (kNone: an own item).
        std::uint32_t ca = kNone, cb = kNone;
        while (m_flatDepth[na] > m_flatDepth[nb]) {
            ca = na;
            na = m_flatParent[na];
        }
        while (m_flatDepth[nb] > m_flatDepth[na]) {
            cb = nb;
            nb = m_flatParent[nb];
        }
        while (na != nb) {
            ca = na;
            na = m_flatParent[na];
            cb = nb;
            nb = m_flatParent[nb];
        }
        return WalkKey(ca, p) < WalkKey(cb, p);
    }

    // A branch's place among its node's branches in the walk.
    std::tuple<int, double, int> WalkKey(std::uint32_t child, ON_3dPoint const& p) const
    {
        if (child == kNone) return {1, 0.0, 0};
        const double g = SquaredGap(m_flatNodes[child]->box, p);
        const int octant = m_flatOctant[child];
        return g == 0.0 ? std::tuple<int, double, int>{0, 0.0, octant} : std::tuple<int, double, int>{2, g, octant};
    }

    // The search arrays: nodes depth first with each node's children side by side, items in node order.
    void Flatten()
    {
        m_flat.clear();
        m_flatGridBoxes.clear();
        m_flatNodes.clear();
        m_flatParent.clear();
        m_flatDepth.clear();
        m_flatOctant.clear();
        m_flatItems.clear();
        m_flatBoxes.clear();
        m_flatItemNode.clear();
        m_flatPacked.clear();
        m_magnitude = 0.0;
        if (!m_root) return;
        // Searches jump through these arrays at random: in huge pages they miss the TLB far less.
        const std::size_t n = m_items ? m_items->size() : 0;
        const std::size_t nodes = CountNodes(m_root);
        ReserveInHugePages(m_flat, nodes);
        ReserveInHugePages(m_flatGridBoxes, nodes);
        ReserveInHugePages(m_flatItems, n);
        ReserveInHugePages(m_flatBoxes, n);
        ReserveInHugePages(m_flatItemNode, n);
        if constexpr (kPacked) ReserveInHugePages(m_flatPacked, n);
        AddFlatNode(m_root, kNone, 0, 0);
        const ON_BoundingBox all = FlattenNode(0);
        if (all.m_min.x <= all.m_max.x)
            for (int k = 0; k < 3; ++k)
                m_magnitude = std::max({m_magnitude, std::abs(all.m_min[k]), std::abs(all.m_max[k])});
        // Boxes from the root down, each in steps of the one above as the search rebuilds them.
        const Grid<NodeCode> self(all);
        m_flat[0].box = self.Quantize(all);
        m_flatGridBoxes[0] = self.Box(m_flat[0].box);
        for (std::uint32_t n = 0; n < m_flat.size(); ++n) {
            FlatNode const& f = m_flat[n];
            const Grid<NodeCode> grid(m_flatGridBoxes[n]);
            for (std::uint32_t c = f.firstChild; c < f.firstChild + f.childCount; ++c) {
                m_flat[c].box = grid.Quantize(m_flatGridBoxes[c]);
                m_flatGridBoxes[c] = grid.Box(m_flat[c].box);
            }
            const Grid<ItemCode> items(m_flatGridBoxes[n]);
            for (std::uint32_t i = f.itemBegin; i < f.itemEnd; ++i)
                m_flatBoxes[i].box = items.Quantize(BoxOf(m_flatItems[i]));
        }
        if constexpr (kBounded) MakeCylinders();
    }

    // Each item's cylinder about its own normal, each node's about its items' mean normal.
    void MakeCylinders()
    {
        std::vector<std::uint32_t> subtreeEnd(m_flat.size());
        for (std::uint32_t n = static_cast<std::uint32_t>(m_flat.size()); n-- > 0;) {
            FlatNode const& f = m_flat[n];
            subtreeEnd[n] = f.childCount ? subtreeEnd[f.firstChild + f.childCount - 1] : f.itemEnd;
        }
        const auto count = static_cast<std::int64_t>(m_flat.size());
        const int threads = static_cast<int>(std::max(1u, m_taskLimit));
        // Below this many nodes a team costs more than the cylinders it shares (each reads its items, microseconds;
        // measured as the mesh loops beside busy threads).
        constexpr std::size_t kParallelCylinderNodes = 512;
#pragma omp parallel for schedule(dynamic, 64) \
    num_threads(threads) if (threads > 1 && Parallel::Worth(m_flat.size(), kParallelCylinderNodes))
        for (std::int64_t k = 0; k < count; ++k) {
            const auto n = static_cast<std::uint32_t>(k);
            FlatNode const& f = m_flat[n];
            ON_BoundingBox const& box = m_flatGridBoxes[n];
            // Large nodes span curved surface, their cylinders are wide: not worth reading all their items.
            if (subtreeEnd[n] - f.itemBegin <= kCylinderItems)
                m_flat[n].cylinder = MakeCylinder(f.itemBegin, subtreeEnd[n], Normal(f.itemBegin, subtreeEnd[n]),
                                                  Mid(box), CylinderUnit(box));
            else
                m_flat[n].cylinder = CylinderCode{{0, 0, 127}, kNoCylinder, 0, 0};
            const Grid<ItemCode> grid(box);
            for (std::uint32_t i = f.itemBegin; i < f.itemEnd; ++i) {
                ON_BoundingBox const b = grid.Box(m_flatBoxes[i].box);
                m_flatBoxes[i].cylinder = MakeCylinder(i, i + 1, Normal(i, i + 1), Mid(b), CylinderUnit(b));
            }
        }
    }

    static std::size_t CountNodes(Node const* node)
    {
        std::size_t count = 1;
        for (Node const* child : node->children)
            if (child) count += CountNodes(child);
        return count;
    }

    void AddFlatNode(Node* node, std::uint32_t parent, int depth, int octant)
    {
        node->flat = static_cast<std::uint32_t>(m_flat.size());
        m_flat.emplace_back();
        m_flatGridBoxes.emplace_back();
        m_flatNodes.push_back(node);
        m_flatParent.push_back(parent);
        m_flatDepth.push_back(static_cast<std::uint8_t>(depth));
        m_flatOctant.push_back(static_cast<std::uint8_t>(octant));
    }

    // Lays out the node's subtree; returns its tight box, kept in m_flatGridBoxes until quantized.
    ON_BoundingBox FlattenNode(std::uint32_t n)
    {
        Node* node = m_flatNodes[n];
        ON_BoundingBox tight;
        const auto begin = static_cast<std::uint32_t>(m_flatItems.size());
        for (std::uint32_t i : node->items) {
            m_flatItems.push_back(i);
            tight.Union(BoxOf(i));
            m_flatItemNode.push_back(n);
            if constexpr (kPacked) m_flatPacked.push_back((*m_items)[i].Pack(m_source));
        }
        const auto end = static_cast<std::uint32_t>(m_flatItems.size());
        const auto first = static_cast<std::uint32_t>(m_flat.size());
        for (int k = 0; k < 8; ++k)
            if (node->children[k]) AddFlatNode(node->children[k], n, m_flatDepth[n] + 1, k);
        const auto last = static_cast<std::uint32_t>(m_flat.size());
        for (std::uint32_t c = first; c < last; ++c) {
            m_flatGridBoxes[c] = FlattenNode(c);
            tight.Union(m_flatGridBoxes[c]);
        }
        FlatNode& f = m_flat[n];
        f.itemBegin = begin;
        f.itemEnd = end;
        f.firstChild = first;
        f.childCount = static_cast<std::uint8_t>(last - first);
        m_flatBoxes.resize(std::max<std::size_t>(m_flatBoxes.size(), end));
        return tight;
    }

    void BuildTree(std::vector<Item> const* items, double ratio, Source source, unsigned taskLimit)
    {
        m_items = items;
        m_source = std::move(source);
        m_taskLimit = taskLimit;
        m_builderThread = static_cast<std::uint32_t>(std::hash<std::thread::id>()(std::this_thread::get_id()));
        m_root = NewNode(m_lock);
        const std::size_t n = items ? items->size() : 0;
        std::vector<std::uint32_t> list(n);
        std::iota(list.begin(), list.end(), 0u);
        m_root->box = UnionBox(list);
        const double diagonal = m_root->box.Diagonal().Length() * ratio;
        std::atomic<std::size_t> running{0};
        BuildNode(m_root, diagonal * diagonal, list, m_lock, running, 0);
        Flatten();
    }

    Node* NewNode(std::mutex& lock)
    {
        std::lock_guard<std::mutex> guard(lock);
        Node* node = m_pool.construct();
        if (!node) throw std::bad_alloc();
        node->tree = this;
        return node;
    }

    ON_BoundingBox const& BoxOf(std::uint32_t i) const
    {
        return (*m_items)[i].GetBoundingBox();
    }

    ON_BoundingBox UnionBox(std::vector<std::uint32_t> const& list) const
    {
        ON_BoundingBox box;
        for (std::uint32_t i : list) box.Union(BoxOf(i));
        return box;
    }

    static void OctantBoxes(ON_BoundingBox const& box, ON_BoundingBox (&octants)[8])
    {
        const ON_3dPoint c = box.Center();
        const ON_3dVector v = box.Diagonal() / 2.0 * 0.1;
        for (int k = 0; k < 8; ++k)
            for (int axis = 0; axis < 3; ++axis) {
                if (k & (1 << axis)) {
                    octants[k].m_min[axis] = box.m_min[axis];
                    octants[k].m_max[axis] = c[axis] + v[axis];
                } else {
                    octants[k].m_min[axis] = c[axis] - v[axis];
                    octants[k].m_max[axis] = box.m_max[axis];
                }
            }
    }

    double Distance(Item const& item, ON_3dPoint const& p, double bound) const
    {
        if constexpr (std::is_same_v<Source, detail::NoSource>)
            return item.DistanceTo(p, bound);
        else
            return item.DistanceTo(m_source, p, bound);
    }

    Node* m_root = nullptr;
    std::vector<FlatNode> m_flat;
    // The boxes the search rebuilds from those, for searches from a node and box queries.
    std::vector<ON_BoundingBox> m_flatGridBoxes;
    // Per search node, read only to order equal distances.
    std::vector<Node*> m_flatNodes;
    std::vector<std::uint32_t> m_flatParent;
    std::vector<std::uint8_t> m_flatDepth;
    std::vector<std::uint8_t> m_flatOctant;
    // Per search item: its place in the item list, its box, its search node, its packed geometry.
    std::vector<std::uint32_t> m_flatItems;
    std::vector<FlatItem> m_flatBoxes;
    std::vector<std::uint32_t> m_flatItemNode;
    std::vector<Packed> m_flatPacked;
    // The largest coordinate of the items' boxes.
    double m_magnitude = 0.0;
    std::mutex m_lock;
    boost::object_pool<Node> m_pool{32};
    std::vector<Item> const* m_items = nullptr;
    std::uint32_t m_builderThread = 0;
    Source m_source{};
    unsigned m_taskLimit = 0;
};

}  // namespace Ky
