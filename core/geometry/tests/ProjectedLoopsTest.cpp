/*
 * Projects small meshes onto a plane and checks the outlines and the covered area that come back.
 * The helpers build the meshes and Loops turns a mesh list into polygons; CoveredArea then reduces
 * these to one number that can be compared with a hand-computed area. Later tests compare the
 * exact projected area with the one counted from pixels. The sign conventions matter throughout:
 * an outer ring runs clockwise and has a negative signed area, a hole runs counter-clockwise and
 * has a positive one. Tests that need a sample model skip themselves when it cannot be found.
 */
#include <gtest/gtest.h>
#include <kygeometry/ProjectedArea.h>
#include <kygeometry/ProjectedLoops.h>
#include <kyrender/ProjectedAreaRaster.h>

#include <algorithm>
#include <cmath>

#include "MeshFixtures.h"

namespace {

using Ky::GeometryImple::ProjectedMultiPolygon;
using MeshList = std::vector<boost::intrusive_ptr<const Ky::KyaMeshPrimitive>>;

const ON_Plane kXY(ON_3dPoint::Origin, ON_3dVector::ZAxis);

// Two counter-clockwise triangles over [x0, x1] x [y0, y1] at height z; `flip` turns them over.
boost::intrusive_ptr<Ky::KyaMesh> MakeRect(double x0, double y0, double x1, double y1, double z = 0.0,
                                           bool flip = false)
{
    std::vector<ON_3dPoint> p = {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
    // Both triangles share the diagonal from corner 0 to corner 2. Being interior, it must not
    // show up in a projected outline.
    KyTest::Triangles t = {{{0, 1, 2}}, {{0, 2, 3}}};
    // Swapping the last two indices of a triangle reverses its winding and so its normal, while
    // the covered region stays the same.
    if (flip) t = {{{0, 2, 1}}, {{0, 3, 2}}};
    return KyTest::MakeMesh(p, t);
}

// A flat ring of n segments between radii r and R, facing +z.
boost::intrusive_ptr<Ky::KyaMesh> MakeAnnulus(double r, double R, size_t n)
{
    std::vector<ON_3dPoint> p;
    KyTest::Triangles t;
    for (size_t i = 0; i < n; ++i) {
        // Vertices alternate between the circles: 2i is the inner point at angle a and 2i + 1 the
        // outer one. The index arithmetic of the second loop depends on this order.
        const double a = 2.0 * ON_PI * double(i) / double(n);
        p.emplace_back(r * std::cos(a), r * std::sin(a), 0.0);
        p.emplace_back(R * std::cos(a), R * std::sin(a), 0.0);
    }
    for (size_t i = 0; i < n; ++i) {
        // The wrap joins the last segment to the first; without it the ring would stay open and
        // have no separate inner boundary.
        const size_t j = (i + 1) % n;
        t.push_back({{2 * i, 2 * i + 1, 2 * j + 1}});
        t.push_back({{2 * i, 2 * j + 1, 2 * j}});
    }
    return KyTest::MakeMesh(p, t);
}

// A square [0, 4]^2 with the hole [1, 3]^2, as one mesh of eight triangles.
boost::intrusive_ptr<Ky::KyaMesh> MakeSquareWithHole()
{
    std::vector<ON_3dPoint> p = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0},
                                 {1, 1, 0}, {3, 1, 0}, {3, 3, 0}, {1, 3, 0}};
    KyTest::Triangles t;
    // Corners 0 to 3 are the outer square and 4 to 7 the inner one in the same order, so i, j, 4 +
    // j, 4 + i is the strip along one side, split into two triangles.
    for (size_t i = 0; i < 4; ++i) {
        const size_t j = (i + 1) % 4;
        t.push_back({{i, j, 4 + j}});
        t.push_back({{i, 4 + j, 4 + i}});
    }
    return KyTest::MakeMesh(p, t);
}

// Shoelace sum over consecutive points. The ring must repeat its first point at the end, because
// the loop does not join the last point to the first. The unit square gives 1 when run
// counter-clockwise and -1 when run clockwise.
double SignedArea(const std::vector<ON_2dPoint>& ring)  // counter-clockwise positive
{
    double s = 0.0;
    for (size_t i = 0; i + 1 < ring.size(); ++i) s += ring[i].x * ring[i + 1].y - ring[i + 1].x * ring[i].y;
    return 0.5 * s;
}

// Outer rings clockwise and holes counter-clockwise: the covered area.
double CoveredArea(const ProjectedMultiPolygon& polygons)
{
    double area = 0.0;
    for (const auto& polygon : polygons) {
        // Subtracting works for both kinds of ring. For the 4 x 4 square with its 2 x 2 hole it
        // gives -(-16) - 4 = 12.
        area -= SignedArea({polygon.outer().begin(), polygon.outer().end()});
        for (const auto& inner : polygon.inners()) area -= SignedArea({inner.begin(), inner.end()});
    }
    return area;
}

// A failed projection is reported but does not stop the caller, which still receives whatever
// `out` holds.
ProjectedMultiPolygon Loops(const MeshList& meshes, const ON_Plane& plane = kXY)
{
    ProjectedMultiPolygon out;
    EXPECT_TRUE(Ky::GeometryImple::KyaGetProjectedLoops(plane, meshes, out));
    return out;
}

TEST(ProjectedLoopsTest, FlatSquareGivesOneClosedClockwiseRing)
{
    const auto out = Loops({MakeRect(0, 0, 1, 1)});
    ASSERT_EQ(out.size(), 1u);
    const auto& ring = out[0].outer();
    // Four corners plus the repeated first one; a fifth distinct point would mean that a vertex
    // was added along a side.
    ASSERT_EQ(ring.size(), 5u);
    EXPECT_EQ(ring.front(), ring.back());
    EXPECT_DOUBLE_EQ(SignedArea({ring.begin(), ring.end()}), -1.0);
    EXPECT_TRUE(out[0].inners().empty());
}

TEST(ProjectedLoopsTest, EdgeOnNullAndEmptyMeshesAddNothing)
{
    // Seen along x the square is only a line segment, which encloses nothing, so success with no
    // polygon is expected instead of a failure.
    const ON_Plane side(ON_3dPoint::Origin, ON_3dVector::XAxis);
    EXPECT_TRUE(Loops({MakeRect(0, 0, 1, 1)}, side).empty());
    EXPECT_TRUE(Loops({nullptr, KyTest::MakeMesh({}, {})}).empty());
    EXPECT_TRUE(Loops({}).empty());
    // A null entry is passed over, and the mesh after it must still be projected.
    EXPECT_EQ(Loops({nullptr, MakeRect(0, 0, 1, 1)}).size(), 1u);
}

TEST(ProjectedLoopsTest, BoxAndOppositePairGiveOnePolygon)
{
    for (const MeshList& meshes :
         {MeshList{KyTest::MakeCube()}, MeshList{MakeRect(0, 0, 1, 1), MakeRect(0, 0, 1, 1, 1.0, true)}}) {
        const auto out = Loops(meshes);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_TRUE(out[0].inners().empty());
        // Top and bottom cover the same unit square, so the area must be 1 and not 2, whichever
        // way the faces point.
        EXPECT_NEAR(CoveredArea(out), 1.0, 1e-12);
    }
}

TEST(ProjectedLoopsTest, PictureFrameHasOneHole)
{
    // Four 4 x 1 bars that overlap in the four unit corners: 16 - 4 = 12 units covered, with the
    // hole [1, 3] x [1, 3] in the middle.
    const auto out = Loops({MakeRect(0, 0, 4, 1), MakeRect(3, 0, 4, 4), MakeRect(0, 3, 4, 4), MakeRect(0, 0, 1, 4)});
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(out[0].inners().size(), 1u);
    EXPECT_NEAR(CoveredArea(out), 12.0, 1e-12);
}

// The inner boundary of a single mesh is a hole, not a second filled polygon.
TEST(ProjectedLoopsTest, HolesOfOneMeshStayHoles)
{
    const double rMin = 1.0, rMax = 2.0;
    const size_t n = 64;
    // The ring is tried facing +z and facing -z. The winding of the result must not depend on the
    // winding of the input.
    for (bool flipped : {false, true}) {
        auto ring = MakeAnnulus(rMin, rMax, n);
        if (flipped)
            for (auto& t : *ring->GetModifiableVertexIndexArray()) std::swap(t.index[1], t.index[2]);
        const auto out = Loops({ring});
        ASSERT_EQ(out.size(), 1u);
        ASSERT_EQ(out[0].inners().size(), 1u);
        EXPECT_GT(SignedArea({out[0].inners()[0].begin(), out[0].inners()[0].end()}), 0.0);
        // The rings are regular 64-gons, not circles, so the exact area is that of the polygons:
        // about 9.410, where the circles would give 3 pi, about 9.425. With the tolerance of 1e-9
        // the circle formula would fail.
        const double polygonArea = 0.5 * n * std::sin(2.0 * ON_PI / n) * (rMax * rMax - rMin * rMin);
        EXPECT_NEAR(CoveredArea(out), polygonArea, 1e-9);
    }
    const auto out = Loops({MakeSquareWithHole()});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].inners().size(), 1u);
}

TEST(ProjectedLoopsTest, ExportedFormCopiesTheRings)
{
    // The three entries present before the call must be gone afterwards, which the size check
    // below proves.
    std::vector<Ky::TrimmedFace2D> faces(3);
    ASSERT_TRUE(Ky::KyaGetProjectedLoops(kXY, {MakeSquareWithHole()}, faces));
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(faces[0].m_outerLoop.size(), 5u);
    ASSERT_EQ(faces[0].m_innerLoops.size(), 1u);
    EXPECT_DOUBLE_EQ(SignedArea(faces[0].m_innerLoops[0]), 4.0);
    EXPECT_DOUBLE_EQ(SignedArea(faces[0].m_outerLoop), -16.0);
}

TEST(ProjectedLoopsTest, LargestClusterLabel)
{
    // The most frequent label wins: 2 occurs twice in the first case. On a tie the smaller label
    // is expected, as in {1, 0}, and no labels give 0. SIZE_MAX loses to 5 although both occur
    // once, yet it is returned when it is the only label there is.
    const std::pair<std::vector<size_t>, size_t> cases[] = {
        {{2, 0, 2, 1}, 2},  {{1, 0}, 0},           {{}, 0}, {{7, 1000000, 1000000}, 1000000},
        {{SIZE_MAX, 5}, 5}, {{SIZE_MAX}, SIZE_MAX}};
    for (const auto& [labels, expected] : cases) EXPECT_EQ(Ky::KyaGetLargestClusterLabel(labels), expected);
}

TEST(ProjectedLoopsTest, TorusAlongItsAxisHasOneHole)
{
    const auto torus = KyTest::ReadTorus();
    if (!torus) GTEST_SKIP() << "big-mesh-v4.3dm not found";
    const auto alongZ = Loops({torus});
    ASSERT_EQ(alongZ.size(), 1u);
    ASSERT_EQ(alongZ[0].inners().size(), 1u);
    // The shadow is the ring between radii 70 and 130. The mesh only approximates the circles, so
    // a relative error of 1e-4 is allowed, about 3.8 on an area of about 37699.
    const double expected = ON_PI * (130.0 * 130.0 - 70.0 * 70.0);
    EXPECT_NEAR(CoveredArea(alongZ), expected, 1e-4 * expected);

    const auto alongX = Loops({torus}, ON_Plane(ON_3dPoint::Origin, ON_3dVector::XAxis));
    ASSERT_EQ(alongX.size(), 1u);
    EXPECT_TRUE(alongX[0].inners().empty());
}

// The oil plug of the gearbox sample (a UV sphere of radius 8), quads split, or nothing when absent.
boost::intrusive_ptr<Ky::KyaMesh> ReadOilPlug()
{
    const auto file = KyTest::FindTestData("3dm/samples/gearbox-v4.3dm");
    if (!file) return nullptr;
    ONX_Model model;
    if (!model.Read(file->string().c_str())) return nullptr;
    for (int i = 0; i < model.m_object_table.Count(); ++i) {
        const ON_Mesh* on = ON_Mesh::Cast(model.m_object_table[i].m_object);
        // Objects that are not meshes make the cast return null; they are skipped just like meshes
        // with another name.
        if (!on || model.m_object_table[i].m_attributes.m_name != ON_wString(L"Oil plug")) continue;
        std::vector<ON_3dPoint> p;
        for (int v = 0; v < on->VertexCount(); ++v) p.emplace_back(on->m_V[v]);
        KyTest::Triangles t;
        for (int f = 0; f < on->FaceCount(); ++f) {
            const ON_MeshFace& face = on->m_F[f];
            t.push_back({{size_t(face.vi[0]), size_t(face.vi[1]), size_t(face.vi[2])}});
            // A quad becomes the triangles 0-1-2 and 0-2-3. A triangular face has only the first,
            // so adding the second without this test would give a degenerate triangle.
            if (face.IsQuad()) t.push_back({{size_t(face.vi[0]), size_t(face.vi[2]), size_t(face.vi[3])}});
        }
        return KyTest::MakeMesh(std::move(p), std::move(t));
    }
    return nullptr;
}

// The expected area comes from the mesh's own vertices: find the pole axis, pick the widest ring
// of vertices across it, order that ring by angle and take the area of the polygon. Both area
// functions are then held against this value, the exact one tightly and the raster one within an
// error that grows with the outline's length.
TEST(ProjectedAreaTest, SphereAlongItsPoleAxisGivesItsWidestRing)
{
    const auto sphere = ReadOilPlug();
    if (!sphere) GTEST_SKIP() << "gearbox-v4.3dm not found";
    const auto& points = *sphere->GetVertexArray();
    // The pole axis is the one along which the vertices take the fewest distinct values (one per ring).
    int axis = 0;
    size_t fewest = SIZE_MAX;
    for (int a = 0; a < 3; ++a) {
        std::vector<double> values;
        // Rounding to a millionth merges values that differ only by noise, so that one ring counts
        // once.
        for (const auto& p : points) values.push_back(std::round(p[a] * 1e6));
        // std::unique removes only neighbouring duplicates, so the values have to be sorted first.
        std::sort(values.begin(), values.end());
        const size_t distinct = size_t(std::unique(values.begin(), values.end()) - values.begin());
        if (distinct < fewest) fewest = distinct, axis = a;
    }
    ON_3dPoint centre(0, 0, 0);
    for (const auto& p : points) centre += p;
    centre /= double(points.size());
    // The cyclic choice keeps u, v and axis right-handed: for axis 2 they are x and y. Sorting by
    // angle then runs counter-clockwise and the area below comes out positive.
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    double widest = 0.0, ringLevel = 0.0;
    for (const auto& p : points) {
        const double r = std::hypot(p[u] - centre[u], p[v] - centre[v]);
        // The level of the widest vertex is remembered, so that the next loop can gather the other
        // vertices of the same ring.
        if (r > widest) widest = r, ringLevel = p[axis];
    }
    std::vector<std::pair<double, ON_2dPoint>> ring;
    for (const auto& p : points)
        if (std::abs(p[axis] - ringLevel) < 1e-6)
            ring.push_back({std::atan2(p[v] - centre[v], p[u] - centre[u]), ON_2dPoint(p[u], p[v])});
    std::sort(ring.begin(), ring.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    ASSERT_GE(ring.size(), 8u);
    double expected = 0.0, perimeter = 0.0;
    for (size_t i = 0; i < ring.size(); ++i) {
        const ON_2dPoint& a = ring[i].second;
        const ON_2dPoint& b = ring[(i + 1) % ring.size()].second;
        // Shoelace term taken about the centre; `% ring.size()` closes the polygon, as this ring
        // does not repeat its first point.
        expected += 0.5 * ((a.x - centre[u]) * (b.y - centre[v]) - (b.x - centre[u]) * (a.y - centre[v]));
        perimeter += a.DistanceTo(b);
    }
    EXPECT_NEAR(expected, ON_PI * 64.0, 0.03 * ON_PI * 64.0);  // an inscribed polygon of the radius-8 circle
    ON_3dVector direction(0, 0, 0);
    direction[axis] = 1.0;
    const MeshList meshes = {sphere};
    EXPECT_NEAR(Ky::KyaCalcProjectionArea(direction, meshes), expected, 1e-9 * expected);
    const CSize bitmap(400, 400);
    const double side = 2.0 * 8.0 / 400.0;  // a pixel's edge, the box being the sphere's 16 x 16 shadow
    // Only pixels along the outline can be counted wrongly, so the allowance is the perimeter
    // times two pixel widths: about 50 * 0.08, or 4, on an area near 200.
    EXPECT_NEAR(Ky::KyaCalcProjectionAreaByRasterize(bitmap, direction, meshes), expected, 2.0 * perimeter * side);
}

TEST(ProjectedAreaTest, ExactAndRasterAreas)
{
    const CSize bitmap(200, 200);
    const MeshList square = {MakeRect(0, 0, 1, 1)};
    EXPECT_NEAR(Ky::KyaCalcProjectionArea(ON_3dVector::ZAxis, square), 1.0, 1e-12);
    EXPECT_NEAR(Ky::KyaCalcProjectionAreaByRasterize(bitmap, ON_3dVector::ZAxis, square), 1.0, 1e-12);
    EXPECT_NEAR(Ky::KyaCalcProjectionArea(ON_3dVector::ZAxis, {MakeSquareWithHole()}), 12.0, 1e-12);

    EXPECT_EQ(Ky::KyaCalcProjectionArea(ON_3dVector::ZAxis, {}), 0.0);
    EXPECT_EQ(Ky::KyaCalcProjectionAreaByRasterize(bitmap, ON_3dVector::ZAxis, {}), 0.0);
    // The square is edge-on here, so its shadow has no extent in one direction; the result must be
    // exactly zero.
    EXPECT_EQ(Ky::KyaCalcProjectionAreaByRasterize(bitmap, ON_3dVector::XAxis, square), 0.0);

    boost::intrusive_ptr<Ky::KyaMesh> a(new Ky::KyaMesh()), b(new Ky::KyaMesh()), big(new Ky::KyaMesh());
    ASSERT_TRUE(a->SetDataAsBox(ON_BoundingBox(ON_3dPoint(0, 0, 0), ON_3dPoint(2, 2, 2))));
    ASSERT_TRUE(b->SetDataAsBox(ON_BoundingBox(ON_3dPoint(1, 1, 0), ON_3dPoint(3, 3, 1))));
    ASSERT_TRUE(big->SetDataAsBox(ON_BoundingBox(ON_3dPoint(0, 0, 0), ON_3dPoint(200, 120, 80))));
    // Two 2 x 2 shadows that share the unit square [1, 2] x [1, 2]: 4 + 4 - 1 = 7.
    EXPECT_NEAR(Ky::KyaCalcProjectionArea(ON_3dVector::ZAxis, {a, b}), 7.0, 1e-9);
    EXPECT_NEAR(Ky::KyaCalcProjectionArea(ON_3dVector::ZAxis, {big}), 24000.0, 1e-6);
    // The box's shadow fills the whole bitmap, so a pixel that is not square in model units costs
    // no accuracy: 40000 pixels of 0.6 each make 24000.
    EXPECT_NEAR(Ky::KyaCalcProjectionAreaByRasterize(bitmap, ON_3dVector::ZAxis, {big}), 24000.0, 1e-6);
    // Overlap counted once: 7 of the 9 units of the box, up to the pixels along the outline.
    EXPECT_NEAR(Ky::KyaCalcProjectionAreaByRasterize(bitmap, ON_3dVector::ZAxis, {a, b}), 7.0, 0.1);

    // 100 x 50 pixels over a 2 x 2 box: every pixel is worth 4 / 5000.
    const double small = Ky::KyaCalcProjectionAreaByRasterize(CSize(100, 50), ON_3dVector::ZAxis, {a});
    EXPECT_NEAR(small, 4.0, 1e-12);
    const MeshList triangle = {KyTest::MakeMesh({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {{{0, 1, 2}}})};
    const double pixels =
        Ky::KyaCalcProjectionAreaByRasterize(CSize(100, 50), ON_3dVector::ZAxis, triangle) / (4.0 / 5000.0);
    // Dividing the area by the worth of one pixel gives back the number of pixels, which has to be
    // whole.
    EXPECT_NEAR(pixels, std::round(pixels), 1e-9);
    // The triangle covers half of the 5000 pixels. More than 2500 are expected because pixels cut
    // by the slanted side may count in full.
    EXPECT_GT(pixels, 2500.0);
    EXPECT_LT(pixels, 2700.0);
}

}  // namespace
