#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <utility>
#include <vector>

#include "kygeometry/DoublyConnectedEdgeList.h"
#include "opennurbs.h"

namespace DCEL = Ky::DoublyConnectedEdgeList;
using Traits = DCEL::Triangle_DoublyConnectedEdgeList_traits<ON_2dPoint>;
using Factory = DCEL::Factory<Traits>;
using HalfEdge = DCEL::HalfEdgeT<Traits>;
using Vertex = DCEL::VertexT<Traits>;

TEST(DoublyConnectedEdgeList, SingleAndBlockElementsShareOneNumbering)
{
    Factory f;
    EXPECT_TRUE(f.vertices.empty() && f.halfEdges.empty() && f.faces.empty());
    EXPECT_EQ(f.CreateVertices(0), nullptr);
    EXPECT_TRUE(f.vertices.empty());
    Vertex* block = f.CreateVertices(3);
    Vertex* single = f.CreateVertex(ON_2dPoint(1, 2));
    EXPECT_EQ(single->index, 3u);
    EXPECT_EQ(f.vertices[3], single);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(f.vertices[i], block + i);
        EXPECT_EQ(block[i].index, static_cast<size_t>(i));
        EXPECT_EQ(block[i].incident, nullptr);
        EXPECT_EQ(block[i].attribute, nullptr);
    }
    // Pointers stay put while the pools grow past several blocks.
    std::vector<HalfEdge*> made;
    for (int i = 0; i < 1000; ++i) made.push_back(f.CreateHalfEdge());
    HalfEdge* bulk = f.CreateHalfEdges(5);
    for (int i = 0; i < 1000; ++i) EXPECT_EQ(f.halfEdges[i], made[i]);
    EXPECT_EQ(bulk->index, 1000u);
    EXPECT_EQ(made[999]->attribute, 0);
    auto* face = f.CreateFace();
    EXPECT_FALSE(face->visited);
    // Unlisted half-edges number on from the listed ones, singly and in blocks.
    f.ListHalfEdges(false);
    EXPECT_EQ(f.CreateHalfEdge()->index, 1005u);
    EXPECT_EQ(f.CreateHalfEdges(3)[2].index, 1008u);
    EXPECT_EQ(f.halfEdges.size(), 1005u);
    EXPECT_EQ(f.HalfEdgeCount(), 1009u);
    f.ClearLists();
    EXPECT_TRUE(f.vertices.empty() && f.halfEdges.empty() && f.faces.empty());
    EXPECT_EQ(f.CreateVertex(ON_2dPoint())->index, 0u);
    // Cleared lists list every half-edge again, numbered from 0.
    EXPECT_TRUE(f.ListsHalfEdges());
    HalfEdge* first = f.CreateHalfEdge();
    EXPECT_EQ(first->index, 0u);
    ASSERT_EQ(f.halfEdges.size(), 1u);
    EXPECT_EQ(f.halfEdges[0], first);
    DCEL::Factory<DCEL::Polygon_DoublyConnectedEdgeList_traits<ON_3dPoint>> polygons;
    EXPECT_TRUE(polygons.CreateFace()->inners.empty());
}

// Unlisted faces are found by their number in the store, across its blocks, after earlier runs left faces in it.
TEST(DoublyConnectedEdgeList, UnlistedFacesAreFoundByNumber)
{
    using Face = DCEL::FaceT<Traits>;
    struct Case {
        int earlier;  // faces of a run before the lists were cleared
        int listed;   // faces listed before listing stops
        int unlisted;
    };
    for (Case const c : {Case{0, 1, 0}, Case{0, 1, 31}, Case{0, 0, 32}, Case{0, 1, 5000}, Case{31, 1, 100},
                         Case{33, 3, 2000}, Case{96, 0, 97}}) {
        SCOPED_TRACE(testing::Message() << c.earlier << " " << c.listed << " " << c.unlisted);
        Factory f;
        for (int i = 0; i < c.earlier; ++i) f.CreateFace();
        f.ClearLists();
        std::vector<Face*> made;
        for (int i = 0; i < c.listed; ++i) made.push_back(f.CreateFace());
        f.ListFaces(false);
        for (int i = 0; i < c.unlisted; ++i) made.push_back(f.CreateFace());
        EXPECT_EQ(f.faces.size(), static_cast<size_t>(c.listed));
        ASSERT_EQ(f.FaceCount(), made.size());
        for (size_t k = 0; k < made.size(); ++k) {
            ASSERT_EQ(f.FaceAt(k), made[k]) << k;
            EXPECT_EQ(made[k]->index, k);
        }
        // Faces in blocks have no number in the store's single order.
        EXPECT_THROW(f.CreateFaces(2), std::logic_error);
        f.ClearLists();
        EXPECT_EQ(f.FaceCount(), 0u);
        f.CreateFaces(2);
        EXPECT_EQ(f.FaceCount(), 2u);
    }
}

// Blocks past a huge page come from the large-block path: still default elements, contiguous and numbered, and
// polygon faces (with a list inside) are built and torn down one by one.
TEST(DoublyConnectedEdgeList, LargeBlocksHoldDefaultElements)
{
    Factory f;
    const size_t n = 200000;  // 8 MB of vertices
    Vertex* block = f.CreateVertices(n);
    ASSERT_EQ(f.vertices.size(), n);
    for (size_t i = 0; i < n; i += 997) {
        ASSERT_EQ(f.vertices[i], block + i);
        ASSERT_EQ(block[i].index, i);
        ASSERT_EQ(block[i].incident, nullptr);
        ASSERT_EQ(block[i].point.x, 0.0);
    }
    for (size_t i = 0; i < n; ++i) f.CreateHalfEdge()->attribute = int(i);
    EXPECT_EQ(f.halfEdges[n - 1]->attribute, int(n - 1));
    EXPECT_EQ(f.halfEdges[n - 1]->index, n - 1);
    DCEL::Factory<DCEL::Polygon_DoublyConnectedEdgeList_traits<ON_3dPoint>> polygons;
    auto* faces = polygons.CreateFaces(60000);
    faces[59999].inners.push_back(nullptr);
    for (int i = 0; i < 60000; ++i) polygons.CreateFace()->inners.push_back(nullptr);
    EXPECT_EQ(polygons.faces.size(), 120000u);
    EXPECT_TRUE(faces[0].inners.empty());
}

// A fan of n triangles around a centre vertex, closed or open (the last spoke has no twin then).
template <class T>
struct FanT {
    using V = DCEL::VertexT<T>;
    using H = DCEL::HalfEdgeT<T>;
    DCEL::Factory<T> f;
    V* centre;
    std::vector<H*> spokes;  // centre -> rim i
    FanT(int n, bool closed)
    {
        centre = f.CreateVertex(ON_2dPoint(0, 0));
        std::vector<V*> rim;
        const int rims = closed ? n : n + 1;
        for (int i = 0; i < rims; ++i) rim.push_back(f.CreateVertex(ON_2dPoint(std::cos(i * 1.0), std::sin(i * 1.0))));
        std::vector<H*> in(n);  // rim i+1 -> centre
        for (int i = 0; i < n; ++i) {
            auto* face = f.CreateFace();
            H* a = f.CreateHalfEdge();
            H* b = f.CreateHalfEdge();
            H* c = f.CreateHalfEdge();
            DCEL::SetOriginVertex(a, centre);
            DCEL::SetOriginVertex(b, rim[i]);
            DCEL::SetOriginVertex(c, rim[(i + 1) % rims]);
            a->next = b, b->next = c, c->next = a;
            if constexpr (!T::kPrevFromNext) a->prev = c, b->prev = a, c->prev = b;
            a->face = b->face = c->face = face;
            face->edge = a;
            spokes.push_back(a);
            in[i] = c;
        }
        for (int i = 0; i < n; ++i) {
            const int j = i + 1;
            if (j < n || closed) {
                in[i]->twin = spokes[j % n];
                spokes[j % n]->twin = in[i];
            }
        }
    }
};
using Fan = FanT<Traits>;

// The half-edges that walk round the centre, or none when the walk says the fan is open.
template <class T>
std::vector<uint32_t> AroundOrigin(FanT<T>& fan, int spoke)
{
    std::vector<uint32_t> seen;
    if (!DCEL::ForEachAroundOrigin(fan.spokes[spoke], [&](uint32_t i) {
            seen.push_back(i);
            return true;
        }))
        seen.clear();
    return seen;
}

TEST(DoublyConnectedEdgeList, ForEachAroundOriginOnClosedAndOpenFans)
{
    Fan closed(4, true);
    const std::vector<uint32_t> seen = AroundOrigin(closed, 0);
    ASSERT_EQ(seen.size(), 3u);
    for (uint32_t i : seen) EXPECT_EQ(closed.f.halfEdges[i]->origin, closed.centre);
    int calls = 0;
    EXPECT_FALSE(DCEL::ForEachAroundOrigin(closed.spokes[0], [&](uint32_t) { return ++calls < 2; }));
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(DCEL::ForEachAroundOrigin<Traits>(nullptr, [](uint32_t) { return true; }));

    Fan open(3, false);
    for (HalfEdge* h : open.spokes) EXPECT_FALSE(DCEL::ForEachAroundOrigin(h, [](uint32_t) { return true; }));
}

// Triangles that find the previous half-edge through the next one: a smaller record, and the same previous
// half-edges and walks round a vertex as the stored links give.
TEST(DoublyConnectedEdgeList, PreviousHalfEdgeFromTheNextMatchesTheStoredOne)
{
    using Derived = DCEL::Triangle_DoublyConnectedEdgeList_traits<ON_2dPoint, true>;
    static_assert(sizeof(DCEL::HalfEdgeT<Derived>) + 8 == sizeof(HalfEdge));
    for (auto [n, closed] : {std::pair(4, true), std::pair(7, true), std::pair(3, false), std::pair(1, false)}) {
        SCOPED_TRACE(testing::Message() << n << (closed ? " closed" : " open"));
        Fan stored(n, closed);
        FanT<Derived> derived(n, closed);
        ASSERT_EQ(stored.f.halfEdges.size(), derived.f.halfEdges.size());
        for (size_t i = 0; i < stored.f.halfEdges.size(); ++i)
            EXPECT_EQ(derived.f.halfEdges[i]->Prev()->index, stored.f.halfEdges[i]->Prev()->index) << i;
        for (int k = 0; k < n; ++k) EXPECT_EQ(AroundOrigin(derived, k), AroundOrigin(stored, k)) << k;
    }
    DCEL::HalfEdgeT<Derived> alone;
    EXPECT_EQ(alone.Prev(), nullptr);
}

TEST(DoublyConnectedEdgeList, SetOriginVertexMovesTheOldIncident)
{
    Fan closed(4, true);
    Vertex* other = closed.f.CreateVertex(ON_2dPoint(5, 5));
    HalfEdge* h = closed.spokes[1];
    closed.centre->incident = h;
    DCEL::SetOriginVertex(h, other);
    EXPECT_EQ(closed.centre->incident, closed.spokes[1]->twin->next);
    EXPECT_EQ(closed.centre->incident->origin, closed.centre);
    EXPECT_EQ(other->incident, h);
    EXPECT_EQ(h->origin, other);

    Fan open(2, false);
    HalfEdge* last = open.spokes[0];  // no twin in an open fan? the first spoke has none
    ASSERT_EQ(last->twin, nullptr);
    open.centre->incident = last;
    DCEL::SetOriginVertex(last, other);
    EXPECT_EQ(open.centre->incident, nullptr);
}
