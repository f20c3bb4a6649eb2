/*
 * Builds small breps in code and checks their topology, solidity, bounding boxes, copying and
 * archive forms. The builders at the top supply a closed box, a single plane face and a cylinder
 * side; most round trips go through one in-memory write and read, whose result is compared with
 * the source by index. A hand-written stream stands in for the legacy form, which the reader has
 * to complete with vertices, trim types and iso flags. The last test writes a model to disk and
 * compares it with what an external Node.js program reports, and is skipped without it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "kytest/Process.h"
#include "kytest/TempDir.h"
#include "kytest/TestData.h"
#include "opennurbs.h"

namespace {

// A box solid: eight vertices, twelve line edges shared by six plane faces whose loops run counter-clockwise
// seen from outside.
std::unique_ptr<ON_Brep> Box(double dx, double dy, double dz)
{
    auto b = std::make_unique<ON_Brep>();
    const ON_3dPoint p[8] = {{0, 0, 0},  {dx, 0, 0},  {dx, dy, 0},  {0, dy, 0},
                             {0, 0, dz}, {dx, 0, dz}, {dx, dy, dz}, {0, dy, dz}};
    for (const ON_3dPoint& q : p) b->NewVertex(q, 0.0);
    const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    // Maps the start and end vertex of an edge, in the direction of its first use, to the edge's
    // index.
    std::map<std::pair<int, int>, int> edges;
    const ON_Surface::ISO iso[4] = {ON_Surface::S_iso, ON_Surface::E_iso, ON_Surface::N_iso, ON_Surface::W_iso};
    for (const auto& f : faces) {
        // The plane's axes follow the first and last side of the face, so its normal points out of
        // the box. For face 0, x runs along +y and y along +x, and their cross product is -z, the
        // outside of the bottom.
        const ON_3dVector x = p[f[1]] - p[f[0]], y = p[f[3]] - p[f[0]];
        const double lx = x.Length(), ly = y.Length();
        auto* plane = new ON_PlaneSurface(ON_Plane(p[f[0]], x, y));
        plane->SetExtents(0, ON_Interval(0, lx), true);
        plane->SetExtents(1, ON_Interval(0, ly), true);
        ON_BrepFace& face = b->NewFace(b->AddSurface(plane));
        const int li = b->NewLoop(ON_BrepLoop::outer, face).m_loop_index;
        const ON_2dPoint uv[4] = {{0, 0}, {lx, 0}, {lx, ly}, {0, ly}};
        for (int k = 0; k < 4; ++k) {
            const int a = f[k], c = f[(k + 1) % 4];
            bool rev = false;
            int ei;
            // Neighbouring faces run along a common edge in opposite directions, so the second one
            // finds it under the swapped key. Face 0 makes edge 0 from vertex 0 to 3; face 5 later
            // goes from 3 to 0, finds {0, 3} and gets a reversed trim. This yields 12 edges for 24
            // trims.
            if (auto it = edges.find({c, a}); it != edges.end()) {
                ei = it->second, rev = true;
            } else {
                ei = b->NewEdge(b->m_V[a], b->m_V[c], b->AddEdgeCurve(new ON_LineCurve(p[a], p[c])), nullptr, 0.0)
                         .m_edge_index;
                edges[{a, c}] = ei;
            }
            ON_BrepTrim& t =
                b->NewTrim(b->m_E[ei], rev, b->m_L[li], b->AddTrimCurve(new ON_LineCurve(uv[k], uv[(k + 1) % 4])));
            // Side k of the parameter rectangle is south, east, north, west in that order,
            // matching the iso table.
            t.m_iso = iso[k];
            t.m_tolerance[0] = t.m_tolerance[1] = 0.0;
        }
    }
    // Stores the solid answer, which IsSolid then returns without examining the faces; tests of
    // the computed answer have to clear it.
    b->m_is_solid = 1;
    return b;
}

std::unique_ptr<ON_Brep> TrimmedFace()
{
    auto b = std::make_unique<ON_Brep>();
    // The surface is a local, so the brep keeps its own copy. With the origin at (1, 2, 3) and
    // these extents, the face covers x from -1 to 3 and y from 1 to 3.
    ON_PlaneSurface plane(ON_Plane(ON_3dPoint(1, 2, 3), ON_3dVector(0, 0, 1)));
    plane.SetExtents(0, ON_Interval(-2, 2), true);
    plane.SetExtents(1, ON_Interval(-1, 1), true);
    EXPECT_NE(b->NewFace(plane), nullptr);
    return b;
}

std::unique_ptr<ON_Brep> CylinderSide()
{
    auto b = std::make_unique<ON_Brep>();
    ON_NurbsSurface srf;
    ON_Cylinder cylinder(ON_Circle(ON_3dPoint(0, 0, 0), 2.0), 5.0);
    // The surface goes all the way round and closes on itself, which is what makes NewFace build a
    // seam.
    EXPECT_TRUE(cylinder.GetNurbForm(srf));
    EXPECT_NE(b->NewFace(srf), nullptr);
    return b;
}

// Writes the brep as one object record and reads it back with the same version settings. Null
// means that writing failed, reading failed or the object was not a brep; the refusal tests rely
// on this.
std::unique_ptr<ON_Brep> RoundTrip(const ON_Brep& brep, int version = 4)
{
    ON_Buffer buffer;
    {
        ON_BinaryArchiveBuffer ar(ON::write, &buffer);
        ar.SetArchive3dmVersion(version);
        ar.SetArchiveOpenNURBSVersion(200712190);
        if (!ar.WriteObject(brep)) return nullptr;
    }
    ON_BinaryArchiveBuffer ar(ON::read, &buffer);
    ar.SetArchive3dmVersion(version);
    ar.SetArchiveOpenNURBSVersion(200712190);
    ON_Object* o = nullptr;
    if (ar.ReadObject(&o) != 1) return nullptr;
    return std::unique_ptr<ON_Brep>(ON_Brep::Cast(o));
}

void ExpectSameTopology(const ON_Brep& a, const ON_Brep& b)
{
    // The counts are asserted first because the loops below index both breps with the counts of a.
    // A failed assertion leaves only this helper, not the calling test.
    ASSERT_EQ(a.m_V.Count(), b.m_V.Count());
    ASSERT_EQ(a.m_E.Count(), b.m_E.Count());
    ASSERT_EQ(a.m_T.Count(), b.m_T.Count());
    ASSERT_EQ(a.m_L.Count(), b.m_L.Count());
    ASSERT_EQ(a.m_F.Count(), b.m_F.Count());
    // Points and domains are compared exactly, since an archive stores doubles without rounding.
    // Loops are compared by count alone.
    for (int i = 0; i < a.m_V.Count(); ++i) EXPECT_EQ(a.m_V[i].point, b.m_V[i].point);
    for (int i = 0; i < a.m_E.Count(); ++i) {
        EXPECT_EQ(a.m_E[i].m_vi[0], b.m_E[i].m_vi[0]);
        EXPECT_EQ(a.m_E[i].m_vi[1], b.m_E[i].m_vi[1]);
        EXPECT_EQ(a.m_E[i].Domain(), b.m_E[i].Domain());
        EXPECT_EQ(a.m_E[i].PointAtEnd(), b.m_E[i].PointAtEnd());
    }
    for (int i = 0; i < a.m_T.Count(); ++i) {
        EXPECT_EQ(a.m_T[i].m_type, b.m_T[i].m_type);
        EXPECT_EQ(a.m_T[i].m_iso, b.m_T[i].m_iso);
        EXPECT_EQ(a.m_T[i].m_bRev3d, b.m_T[i].m_bRev3d);
        EXPECT_EQ(a.m_T[i].m_ei, b.m_T[i].m_ei);
    }
    for (int i = 0; i < a.m_F.Count(); ++i) EXPECT_EQ(a.m_F[i].m_bRev, b.m_F[i].m_bRev);
    EXPECT_EQ(a.m_is_solid, b.m_is_solid);
}

}  // namespace

TEST(Brep, BoxIsAValidSolid)
{
    const auto box = Box(2, 3, 4);
    std::string log_text;
    ON_TextLog log(log_text);
    EXPECT_TRUE(box->IsValid(&log)) << log_text;
    EXPECT_EQ(box->FaceCount(), 6);
    EXPECT_EQ(box->EdgeCount(), 12);
    EXPECT_EQ(box->VertexCount(), 8);
    EXPECT_TRUE(box->IsSolid());
    // Mated means that two trims of different loops share the edge, as they do everywhere on a
    // closed box.
    for (const ON_BrepTrim& t : box->m_T) EXPECT_EQ(t.m_type, ON_BrepTrim::mated);
    const ON_BoundingBox bb = box->BoundingBox();
    EXPECT_EQ(bb.m_min, ON_3dPoint(0, 0, 0));
    EXPECT_EQ(bb.m_max, ON_3dPoint(2, 3, 4));
    for (const ON_BrepLoop& l : box->m_L) EXPECT_EQ(box->ComputeLoopType(l), ON_BrepLoop::outer);
}

TEST(Brep, ManifoldOrientationDecidesSolid)
{
    struct Want {
        bool manifold, oriented, boundary, solid;
    };
    auto expect = [](const ON_Brep& b, Want want) {
        // Both outputs start as the opposite of what is wanted, so the check fails if IsManifold
        // leaves one unwritten.
        bool oriented = !want.oriented, boundary = !want.boundary;
        EXPECT_EQ(b.IsManifold(&oriented, &boundary), want.manifold);
        EXPECT_EQ(oriented, want.oriented);
        EXPECT_EQ(boundary, want.boundary);
        EXPECT_EQ(b.IsSolid(), want.solid);
    };
    // Boxes without the stored answer that Box() gives them.
    auto box = [] {
        auto b = Box(2, 3, 4);
        // Zero means that no answer is stored, so IsSolid has to work it out from the trims and
        // face directions.
        b->m_is_solid = 0;
        return b;
    };
    {
        SCOPED_TRACE("box");
        expect(*box(), {true, true, false, true});
    }
    {
        SCOPED_TRACE("box with one face turned");
        auto b = box();
        // Along the four edges of the turned face both neighbours now run the same way. Each edge
        // still has two trims, so the brep stays manifold without a boundary but loses its
        // orientation.
        b->m_F[2].m_bRev = !b->m_F[2].m_bRev;
        expect(*b, {true, false, false, false});
        // A stored answer still comes first.
        b->m_is_solid = 1;
        EXPECT_TRUE(b->IsSolid());
    }
    {
        SCOPED_TRACE("box with every face turned");
        auto b = box();
        // Turning all faces keeps each pair of neighbours opposed, so the box still counts as
        // solid although its normals now point inwards.
        for (ON_BrepFace& f : b->m_F) f.m_bRev = !f.m_bRev;
        expect(*b, {true, true, false, true});
    }
    {
        SCOPED_TRACE("one face");
        expect(*TrimmedFace(), {true, true, true, false});
    }
    {
        SCOPED_TRACE("cylinder side");
        expect(*CylinderSide(), {true, true, true, false});
    }
    {
        SCOPED_TRACE("an edge of three trims");
        auto b = box();
        // Edge 0 now lists a third trim, borrowed from edge 1. More than two trims on an edge is
        // not manifold, and the other two answers are then expected to be false as well.
        b->m_E[0].m_ti.Append(b->m_E[1].m_ti[0]);
        expect(*b, {false, false, false, false});
    }
}

TEST(Brep, NewFaceBuildsAFourSidedOuterLoop)
{
    const auto face = TrimmedFace();
    std::string log_text;
    ON_TextLog log(log_text);
    EXPECT_TRUE(face->IsValid(&log)) << log_text;
    EXPECT_EQ(face->EdgeCount(), 4);
    EXPECT_EQ(face->VertexCount(), 4);
    EXPECT_FALSE(face->IsSolid());
    const ON_BoundingBox bb = face->BoundingBox();
    // The plane's origin is (1, 2, 3): 1 - 2 gives the least x, and 2 + 1 the greatest y.
    EXPECT_NEAR(bb.m_min.x, -1, 1e-12);
    EXPECT_NEAR(bb.m_max.y, 3, 1e-12);
    // openNURBS's iso rule agrees with the sides NewFace assigned.
    auto copy = std::make_unique<ON_Brep>(*face);
    // The flags are computed anew on a copy, so those set by NewFace remain to be compared with.
    copy->SetTrimIsoFlags();
    for (int i = 0; i < face->m_T.Count(); ++i) EXPECT_EQ(copy->m_T[i].m_iso, face->m_T[i].m_iso) << i;
}

TEST(Brep, CylinderSideHasASeam)
{
    const auto cyl = CylinderSide();
    std::string log_text;
    ON_TextLog log(log_text);
    EXPECT_TRUE(cyl->IsValid(&log)) << log_text;
    EXPECT_EQ(cyl->FaceCount(), 1);
    EXPECT_EQ(cyl->EdgeCount(), 3);  // two circles and the seam
    int seams = 0;
    // The single seam edge is used twice by the same loop, once up and once down, so two of the
    // four trims are seams.
    for (const ON_BrepTrim& t : cyl->m_T) seams += t.m_type == ON_BrepTrim::seam ? 1 : 0;
    EXPECT_EQ(seams, 2);
}

// A face on srf whose outer loop is the parameter rectangle [u0,u1]x[v0,v1] (trims without edges: only the box
// is asked of it).
std::unique_ptr<ON_Brep> FaceWithLoop(ON_Surface* srf, double u0, double u1, double v0, double v1)
{
    auto b = std::make_unique<ON_Brep>();
    // The brep takes over srf, so callers pass a surface made with new and not held by another
    // brep.
    ON_BrepFace& face = b->NewFace(b->AddSurface(srf));
    ON_BrepLoop& loop = b->NewLoop(ON_BrepLoop::outer, face);
    const ON_2dPoint uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    for (int k = 0; k < 4; ++k) b->NewTrim(false, loop, b->AddTrimCurve(new ON_LineCurve(uv[k], uv[(k + 1) % 4])));
    return b;
}

void ExpectBox(const ON_BoundingBox& bb, const ON_3dPoint& mn, const ON_3dPoint& mx)
{
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(bb.m_min[k], mn[k], 1e-9) << "min " << k;
        EXPECT_NEAR(bb.m_max[k], mx[k], 1e-9) << "max " << k;
    }
}

TEST(Brep, FaceBoxIsItsSurfaceCutToTheOuterLoopWidenedByATenthPerSide)
{
    auto* plane = new ON_PlaneSurface(ON_Plane(ON_3dPoint(0, 0, 0), ON_3dVector(0, 0, 1)));
    plane->SetExtents(0, ON_Interval(0, 10), true);
    plane->SetExtents(1, ON_Interval(0, 10), true);
    // The loop spans 2 in u and 6 in v: each side widens by its own tenth.
    const auto planar = FaceWithLoop(plane, 2, 4, 2, 8);
    // In u the span is 2, so 0.2 is added per side: 1.8 to 4.2. In v it is 6, so 0.6 is added: 1.4
    // to 8.6.
    ExpectBox(planar->BoundingBox(), ON_3dPoint(1.8, 1.4, 0), ON_3dPoint(4.2, 8.6, 0));
    // A loop that reaches the domain's sides after widening leaves the surface uncut.
    auto* whole = new ON_PlaneSurface(*plane);
    // The span of 9 widens by 0.9 to the range -0.4 to 10.4, which covers the domain 0 to 10 on
    // both sides.
    ExpectBox(FaceWithLoop(whole, 0.5, 9.5, 0.5, 9.5)->BoundingBox(), ON_3dPoint(0, 0, 0), ON_3dPoint(10, 10, 0));

    // A revolved face cut in angle: boxed as arcs swept by the profile, not by its NURBS control points.
    auto* rev = new ON_RevSurface();
    rev->m_curve = new ON_LineCurve(ON_3dPoint(2, 0, 0), ON_3dPoint(2, 0, 5));
    rev->m_axis = ON_Line(ON_3dPoint(0, 0, 0), ON_3dPoint(0, 0, 1));
    rev->m_angle.Set(0, 2 * ON_PI);
    // The parameter range equals the angle range, so the loop's u values are angles in radians.
    rev->m_t = rev->m_angle;
    // A quarter turn widened by its own tenth ends at 0.55 pi. The lower end would fall below 0
    // and is held at the start of the domain. The least x is therefore 2 cos(0.55 pi), about
    // -0.313, while y still peaks at 2 where the arc crosses a quarter turn.
    const double a1 = 0.5 * ON_PI + 0.1 * 0.5 * ON_PI;
    const auto quarter = FaceWithLoop(rev, 0, 0.5 * ON_PI, 0, 5);
    ExpectBox(quarter->BoundingBox(), ON_3dPoint(2 * std::cos(a1), 0, 0), ON_3dPoint(2, 2, 5));
}

TEST(Brep, InvalidReferencesAreReported)
{
    auto box = Box(1, 1, 1);
    // Vertex 7 exists, so this is no range error: trim 3 runs from vertex 1 to vertex 0, and its
    // end no longer agrees with its edge.
    box->m_T[3].m_vi[1] = 7;
    std::string log_text;
    ON_TextLog log(log_text);
    EXPECT_FALSE(box->IsValid(&log));
    EXPECT_NE(log_text.find("ON_Brep.IsValid() = false"), std::string::npos) << log_text;
}

TEST(Brep, CopiesAndTransformsOwnTheirGeometry)
{
    auto box = Box(1, 2, 3);
    ON_Brep copy(*box);
    // Destroying the source first shows that the copy shares no curves or surfaces with it.
    box.reset();
    EXPECT_TRUE(copy.IsValid());
    ON_Xform move = ON_Xform::IdentityTransformation;
    // The last column of the matrix holds the translation, here 10 along x.
    move.m_xform[0][3] = 10;
    ASSERT_TRUE(copy.Transform(move));
    EXPECT_TRUE(copy.IsValid());
    EXPECT_EQ(copy.BoundingBox().m_min, ON_3dPoint(10, 0, 0));
    // Edge 0 starts at vertex 0, so its curve has to have moved from x = 0 to 10 along with the
    // vertices.
    EXPECT_EQ(copy.m_E[0].PointAtStart().x, 10);
    std::unique_ptr<ON_Brep> dup(copy.Duplicate());
    ExpectSameTopology(copy, *dup);
}

TEST(Brep, BuiltBrepsRoundTripThroughVersion4)
{
    // The unary plus turns each lambda into a plain function pointer; without it the three would
    // have different types and could not form one list.
    for (auto make : {+[] { return Box(2, 3, 4); }, +[] { return TrimmedFace(); }, +[] { return CylinderSide(); }}) {
        const auto brep = make();
        const auto read = RoundTrip(*brep);
        ASSERT_NE(read, nullptr);
        EXPECT_TRUE(read->IsValid());
        ExpectSameTopology(*brep, *read);
        EXPECT_EQ(read->IsSolid(), brep->IsSolid());
    }
}

TEST(Brep, ReadRefusesIndicesBeyondTheArrays)
{
    auto box = Box(1, 1, 1);
    // The box has 24 trims and 12 edge curves, so 500 here and 99 below lie beyond their arrays.
    // Reading has to refuse them before anything follows the index.
    box->m_L[2].m_ti[1] = 500;
    EXPECT_EQ(RoundTrip(*box), nullptr);
    box = Box(1, 1, 1);
    box->m_E[4].m_c3i = 99;
    EXPECT_EQ(RoundTrip(*box), nullptr);
}

// The quad a plane face renders as.
ON_Mesh* QuadMesh(double z)
{
    // The mesh belongs to the caller, which hands it to a face through SetMesh. The height z lets
    // tests tell one mesh from another.
    auto* m = new ON_Mesh();
    const double p[4][2] = {{-2, -1}, {2, -1}, {2, 1}, {-2, 1}};
    for (int i = 0; i < 4; ++i) m->SetVertex(i, ON_3dPoint(p[i][0], p[i][1], z));
    m->SetQuad(0, 0, 1, 2, 3);
    m->ComputeVertexNormals();
    return m;
}

TEST(Brep, FaceMeshesAreKeptCopiedMovedAndWritten)
{
    auto face = TrimmedFace();
    // The two kinds get different heights, so a mix-up between render and analysis mesh would show
    // in the vertex comparison.
    face->m_F[0].SetMesh(ON::render_mesh, QuadMesh(3));
    face->m_F[0].SetMesh(ON::analysis_mesh, QuadMesh(4));
    const auto read = RoundTrip(*face);
    ASSERT_NE(read, nullptr);
    for (ON::mesh_type mt : {ON::render_mesh, ON::analysis_mesh}) {
        const ON_Mesh* m = read->m_F[0].Mesh(mt);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->QuadCount(), 1);
        EXPECT_EQ(m->m_V[2], face->m_F[0].Mesh(mt)->m_V[2]);
    }
    // A moved copy moves its own meshes, not the original's.
    ON_Brep copy(*read);
    ON_Xform up = ON_Xform::IdentityTransformation;
    up.m_xform[2][3] = 10;
    ASSERT_TRUE(copy.Transform(up));
    // The render mesh lies at z = 3, so the copy's is at 13 and the one it was copied from stays
    // at 3. Both values are exact in float.
    EXPECT_EQ(copy.m_F[0].Mesh(ON::render_mesh)->m_V[0].z, 13.0f);
    EXPECT_EQ(read->m_F[0].Mesh(ON::render_mesh)->m_V[0].z, 3.0f);
    copy.m_F[0].DestroyMesh(ON::any_mesh);
    EXPECT_EQ(copy.m_F[0].Mesh(ON::default_mesh), nullptr);
}

// The box's two regions: outside (its faces' normals point into it) and inside.
ON_BrepRegionTopology* BoxRegions(const ON_Brep& box)
{
    auto* t = new ON_BrepRegionTopology();
    for (int r = 0; r < 2; ++r) {
        ON_BrepRegion& region = t->m_R.AppendNew();
        region.m_region_index = r;
        region.m_type = r;
    }
    t->m_R[1].m_bbox = box.BoundingBox();
    // Each face has two consecutive sides: side 2f faces along the surface normal into region 0,
    // side 2f + 1 against it into region 1. Side 7 thus belongs to face 3 with direction -1 and
    // region 1. Region and side have to name each other, hence the Append.
    for (int i = 0; i < 2 * box.m_F.Count(); ++i) {
        ON_BrepFaceSide& fs = t->m_FS.AppendNew();
        fs.m_faceside_index = i, fs.m_fi = i / 2, fs.m_srf_dir = i % 2 ? -1 : 1, fs.m_ri = i % 2;
        t->m_R[i % 2].m_fsi.Append(i);
    }
    return t;
}

TEST(Brep, RegionTopologyIsKeptAndWrittenFromVersion60On)
{
    auto box = Box(2, 3, 4);
    // An empty topology is refused because each face needs its two sides.
    EXPECT_FALSE(box->SetRegionTopology(new ON_BrepRegionTopology()));  // no sides for the faces
    ASSERT_TRUE(box->SetRegionTopology(BoxRegions(*box)));
    const auto v60 = RoundTrip(*box, 60);
    ASSERT_NE(v60, nullptr);
    ASSERT_NE(v60->RegionTopology(), nullptr);
    const ON_BrepRegionTopology& t = *v60->RegionTopology();
    ASSERT_EQ(t.m_FS.Count(), 12);
    ASSERT_EQ(t.m_R.Count(), 2);
    EXPECT_EQ(t.m_FS[7].m_fi, 3);
    EXPECT_EQ(t.m_FS[7].m_srf_dir, -1);
    EXPECT_EQ(t.m_FS[7].m_ri, 1);
    EXPECT_EQ(t.m_R[1].m_fsi.Count(), 6);
    EXPECT_EQ(t.m_R[1].m_bbox.m_max, ON_3dPoint(2, 3, 4));
    ExpectSameTopology(*box, *v60);
    // Copies keep it; version 4 has no place for it.
    EXPECT_NE(ON_Brep(*box).RegionTopology(), nullptr);
    const auto v4 = RoundTrip(*box, 4);
    ASSERT_NE(v4, nullptr);
    EXPECT_EQ(v4->RegionTopology(), nullptr);
}

TEST(Brep, ReadsTheFormsOfLaterArchiveVersions)
{
    // Versions 50 to 70 carry 8-byte chunk lengths; 70 adds per-face colours after the face ids.
    for (int version : {50, 60, 70}) {
        auto box = Box(2, 3, 4);
        // Faces 2 and 4 get the marked values and face 3 stays unset, so values landing on the
        // wrong face would be noticed.
        box->m_F[2].m_per_face_color = ON_Color(10, 20, 30, 0);
        box->m_F[4].m_face_uuid = ON_UUID{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
        const auto read = RoundTrip(*box, version);
        ASSERT_NE(read, nullptr) << version;
        ExpectSameTopology(*box, *read);
        EXPECT_EQ(read->m_F[4].m_face_uuid, box->m_F[4].m_face_uuid);
        // The colour is lost without an error below version 70, while the face id above survives
        // in all three versions.
        EXPECT_EQ(read->m_F[2].m_per_face_color, version >= 70 ? ON_Color(10, 20, 30, 0) : ON_Color::UnsetColor);
        EXPECT_EQ(read->m_F[3].m_per_face_color, ON_Color::UnsetColor);
    }
}

TEST(Brep, RegionTopologyRecordsWithoutObjectsBeforeVersion60)
{
    const auto box = Box(1, 1, 1);
    // The topology is never given to a brep here, so the test owns it and writes it directly,
    // without an enclosing object record.
    std::unique_ptr<ON_BrepRegionTopology> t(BoxRegions(*box));
    ON_Buffer buffer;
    {
        ON_BinaryArchiveBuffer ar(ON::write, &buffer);
        ar.SetArchive3dmVersion(50);
        ASSERT_TRUE(t->Write(ar));
    }
    ON_BinaryArchiveBuffer ar(ON::read, &buffer);
    ar.SetArchive3dmVersion(50);
    ON_BrepRegionTopology back;
    ASSERT_TRUE(back.Read(ar));
    EXPECT_EQ(back.m_FS.Count(), 12);
    EXPECT_EQ(back.m_R[0].m_fsi.Count(), 6);
    // The argument is the number of faces, since the topology is read here without a brep to count
    // them from.
    EXPECT_TRUE(back.IsValid(6));
}

TEST(Brep, ReadRefusesRegionTopologyReferringOutsideItself)
{
    auto box = Box(1, 1, 1);
    ON_BrepRegionTopology* t = BoxRegions(*box);
    ASSERT_TRUE(box->SetRegionTopology(t));
    // The brep kept this very object, so the change through t reaches it. Only sides 0 to 11
    // exist, and SetRegionTopology would have refused the value 40.
    t->m_R[0].m_fsi[2] = 40;  // set after the check, as damage in a file would be
    EXPECT_EQ(RoundTrip(*box, 60), nullptr);
}

// Two unit squares side by side in the legacy brep form: the edge x = 1 is shared, used backwards by the second.
// bad_edge, when set, is stored as the first trim's edge, owned or not.
bool WriteLegacySquares(ON_BinaryArchive& ar, int bad_edge = -1, bool owned = true)
{
    const ON_3dPoint p[6] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}};
    const int edge_ends[7][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {1, 4}, {4, 5}, {5, 2}};
    // The second square goes round the corners 1, 4, 5, 2 and closes from 2 to 1. Edge 1 runs from
    // 1 to 2, so that last use alone is marked reversed.
    const int face_edges[2][4] = {{0, 1, 2, 3}, {4, 5, 6, 1}};
    const bool face_rev[2][4] = {{false, false, false, false}, {false, false, false, true}};
    const int corners[2][4] = {{0, 1, 2, 3}, {1, 4, 5, 2}};
    // Writes a segment as a polycurve of one line, which the polycurve owns and deletes. Trim
    // curves are reduced to two dimensions first.
    auto poly = [&](const ON_3dPoint& a, const ON_3dPoint& b, int dim) {
        ON_PolyCurve pc;
        auto* line = new ON_LineCurve(a, b);
        if (dim == 2) line->ChangeDimension(2);
        pc.Append(line);
        return pc.Write(ar);
    };
    // The 2, 7, 2 and 8 match the faces, edges, loops and trims that follow. Once a write fails,
    // ok stays false and later writes are skipped.
    bool ok = ar.Write3dmChunkVersion(2, 0) && ar.WriteInt(2) && ar.WriteInt(7) && ar.WriteInt(2) && ar.WriteInt(8) &&
              ar.WriteInt(1) && ar.WriteBoundingBox(ON_BoundingBox(p[0], p[5]));
    for (int f = 0; f < 2; ++f)
        for (int k = 0; k < 4; ++k) ok = ok && poly(p[corners[f][k]], p[corners[f][(k + 1) % 4]], 2);
    for (const auto& e : edge_ends) ok = ok && poly(p[e[0]], p[e[1]], 3);
    for (int f = 0; f < 2; ++f) {
        ON_PlaneSurface plane(ON_Plane(ON_3dPoint(0, 0, 0), ON_3dVector(0, 0, 1)));
        // The second square's domain is 1 to 2, not 0 to 1, to keep its parameters equal to world
        // coordinates.
        plane.SetExtents(0, ON_Interval(f, f + 1), true);
        plane.SetExtents(1, ON_Interval(0, 1), true);
        ON_NurbsSurface nurbs;
        ok = ok && plane.GetNurbForm(nurbs) && nurbs.Write(ar);
    }
    for (int f = 0; ok && f < 2; ++f) {
        ok = ar.WriteInt(f) && ar.WriteInt(-1) && ar.WriteInt(0) && ar.WriteInt(0) &&
             ar.WriteBoundingBox(ON_BoundingBox(ON_3dPoint(f, 0, 0), ON_3dPoint(f + 1, 1, 0))) && ar.WriteInt(1);
        const double box2d[4] = {double(f), 0, double(f + 1), 1};
        ok = ok && ar.WriteInt(0) && ar.WriteInt(0) && ar.WriteDouble(4, box2d) && ar.WriteInt(4);
        for (int k = 0; ok && k < 4; ++k) {
            // Only the first trim of the first face can receive the bad edge; a negative value
            // keeps the regular table.
            const int ei = f == 0 && k == 0 && bad_edge >= 0 ? bad_edge : face_edges[f][k];
            // The two tolerances at the end come back as the edge's tolerance, 0.001, and the
            // trim's, 1e-5.
            ok = ar.WriteInt(4 * f + k) && ar.WriteInt(-1) && ar.WriteChar(static_cast<unsigned char>(owned ? 1 : 0)) &&
                 ar.WriteInt(ei) && ar.WriteInt(face_rev[f][k] ? 1 : 0) && ar.WriteInt(0) && ar.WriteInt(0) &&
                 ar.WriteDouble(0.001) && ar.WriteDouble(1e-5);
        }
    }
    return ok && ar.WriteChar(static_cast<unsigned char>(0)) && ar.WriteChar(static_cast<unsigned char>(0));
}

std::vector<unsigned char> LegacySquaresImage(int bad_edge = -1, bool owned = true)
{
    ON_Buffer buffer;
    {
        ON_BinaryArchiveBuffer ar(ON::write, &buffer);
        ar.SetArchive3dmVersion(2);
        // A failed write gives an empty image, which cannot be read as a brep, so the tests report
        // it as a failed read.
        if (!WriteLegacySquares(ar, bad_edge, owned)) return {};
    }
    std::vector<unsigned char> bytes(size_t(buffer.Size()));
    buffer.SeekFromStart(0);
    buffer.Read(bytes.size(), bytes.data());
    return bytes;
}

// The brep in a legacy image; the brep data run to the end of the image, as they would to their chunk's end.
std::unique_ptr<ON_Brep> ReadLegacyImage(const std::vector<unsigned char>& bytes)
{
    ON_Buffer buffer;
    buffer.Write(bytes.size(), bytes.data());
    buffer.SeekFromStart(0);
    ON_BinaryArchiveBuffer ar(ON::read, &buffer);
    ar.SetArchive3dmVersion(2);
    auto b = std::make_unique<ON_Brep>();
    // Read is called on the brep itself because the image holds bare brep data, without the object
    // record that RoundTrip uses.
    return b->Read(ar) ? std::move(b) : nullptr;
}

std::unique_ptr<ON_Brep> ReadLegacySquares(int bad_edge = -1, bool owned = true)
{
    return ReadLegacyImage(LegacySquaresImage(bad_edge, owned));
}

TEST(Brep, LegacyFormDerivesVerticesTypesIsoFlagsAndTolerances)
{
    const auto b = ReadLegacySquares();
    ASSERT_NE(b, nullptr);
    std::string log_text;
    ON_TextLog log(log_text);
    EXPECT_TRUE(b->IsValid(&log)) << log_text;
    EXPECT_EQ(b->FaceCount(), 2);
    EXPECT_EQ(b->EdgeCount(), 7);
    ASSERT_EQ(b->VertexCount(), 6);
    // Numbered as the trims first reach them; the shared edge joins both faces' corners.
    const ON_3dPoint expected[6] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}};
    // The first loop reaches vertices 0 to 3. The second starts at the shared corner 1 and adds
    // only 4 and 5, so the six vertices come out in the order of the points written.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(b->m_V[i].point, expected[i]) << i;
    EXPECT_EQ(b->m_E[1].m_ti.Count(), 2);
    EXPECT_EQ(b->m_T[1].m_type, ON_BrepTrim::mated);
    EXPECT_EQ(b->m_T[7].m_type, ON_BrepTrim::mated);
    EXPECT_EQ(b->m_T[0].m_type, ON_BrepTrim::boundary);
    EXPECT_EQ(b->m_T[7].m_iso, ON_Surface::W_iso);
    EXPECT_EQ(b->m_T[5].m_iso, ON_Surface::E_iso);
    // Trim 7 uses edge 1 backwards, so its vertices are those of the edge swapped: 2, then 1.
    EXPECT_EQ(b->m_T[7].m_vi[0], 2);
    EXPECT_EQ(b->m_T[7].m_vi[1], 1);
    EXPECT_EQ(b->m_E[1].m_tolerance, 0.001);
    EXPECT_EQ(b->m_T[3].m_tolerance[1], 1e-5);
    EXPECT_EQ(b->m_V[2].m_tolerance, 0.001);
    // The corner (1, 1, 0) is where edges 1, 2 and 6 meet.
    EXPECT_EQ(b->m_V[2].m_ei.Count(), 3);
    EXPECT_FALSE(b->IsSolid());
    ExpectBox(b->BoundingBox(), ON_3dPoint(0, 0, 0), ON_3dPoint(2, 1, 0));
    // Written again it is a version-3 brep.
    const auto again = RoundTrip(*b);
    ASSERT_NE(again, nullptr);
    ExpectSameTopology(*b, *again);
}

TEST(Brep, LegacyFormRefusesAnOwnedEdgeBeyondTheEdges)
{
    // The valid edges are 0 to 6, so 9 is out of range, and as an owned reference it makes the
    // whole read fail.
    EXPECT_EQ(ReadLegacySquares(9, true), nullptr);
    // Not owned, the reference is dropped: the trim becomes singular and the brep invalid, but it reads.
    const auto b = ReadLegacySquares(9, false);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->m_T[0].m_ei, -1);
    EXPECT_FALSE(b->IsValid());
}

TEST(Brep, LegacyFormDamagedCopiesFailCleanly)
{
    const std::vector<unsigned char> original = LegacySquaresImage();
    // Reading the intact image first also rules out an empty one, for which size() - 1 below would
    // wrap round.
    ASSERT_NE(ReadLegacyImage(original), nullptr);
    std::mt19937 random(20261216);
    std::uniform_int_distribution<size_t> position(0, original.size() - 1);
    for (int i = 0; i < 60; ++i) {
        const size_t cut = position(random);
        // Even a cut that drops just the last byte has to be refused, since the form has no
        // optional end.
        EXPECT_EQ(ReadLegacyImage({original.begin(), original.begin() + static_cast<long>(cut)}), nullptr) << cut;
    }
    for (int i = 0; i < 200; ++i) {
        std::vector<unsigned char> flipped = original;
        flipped[position(random)] ^= static_cast<unsigned char>(0x81u << (i % 2));
        ReadLegacyImage(flipped);  // may read or fail, but must not crash
    }
}

class BrepOracleTest : public KyTest::TempDirTest {};

TEST_F(BrepOracleTest, TheOracleSeesTheSameFacesEdgesVerticesAndSolidity)
{
    const auto oracle = KyTest::OracleDir();
    if (!oracle) GTEST_SKIP() << "the 3dm oracle is not installed";
    ONX_Model model;
    std::vector<std::unique_ptr<ON_Brep>> breps;
    breps.push_back(Box(2, 3, 4));
    breps.push_back(TrimmedFace());
    breps.back()->m_F[0].SetMesh(ON::render_mesh, QuadMesh(3));
    breps.push_back(CylinderSide());
    model.m_layer_table.AppendNew().m_name = L"Default";
    for (const auto& b : breps) {
        ONX_Model_Object& mo = model.m_object_table.AppendNew();
        mo.m_object = b.get();
        // The breps belong to the vector, so the model must not delete them as well.
        mo.m_bDeleteObject = false;
    }
    const std::string file = (m_tmp / "breps.3dm").string();
    ASSERT_TRUE(model.Write(file.c_str(), 4));
    // The vector is declared after the model and is destroyed before it; clearing the pointers
    // keeps the model from holding deleted breps.
    for (ONX_Model_Object& mo : model.m_object_table) mo.m_object = nullptr;
    const auto dump = KyTest::RunProcess({"node", (*oracle / "oracle.js").string(), "dump", file});
    ASSERT_EQ(dump.exitCode, 0) << dump.errors;
    EXPECT_NE(dump.output.find("faces=6 edges=12 vertices=8 solid=true"), std::string::npos) << dump.output;
    EXPECT_NE(dump.output.find("faces=1 edges=4 vertices=4 solid=false"), std::string::npos) << dump.output;
    // The cylinder side has two vertices, one on each circle, where the seam meets it.
    EXPECT_NE(dump.output.find("faces=1 edges=3 vertices=2 solid=false"), std::string::npos) << dump.output;
    // openNURBS finds the trimmed face's render mesh.
    const char* script =
        "const m3 = require(process.argv[1] + '/node_modules/rhino3dm');"
        "m3().then((m) => {"
        "  const doc = m.File3dm.fromByteArray(new Uint8Array(require('fs').readFileSync(process.argv[2])));"
        "  const mesh = doc.objects().get(1).geometry().faces().get(0).getMesh(m.MeshType.Render);"
        "  console.log(mesh ? `verts=${mesh.vertices().count} faces=${mesh.faces().count}` : 'none');"
        "});";
    // With -e there is no script path among the arguments, so argv[1] is the oracle directory and
    // argv[2] the file. The script asks for object 1, the trimmed face, because it alone was given
    // a render mesh.
    const auto face_mesh = KyTest::RunProcess({"node", "-e", script, oracle->string(), file});
    ASSERT_EQ(face_mesh.exitCode, 0) << face_mesh.errors;
    EXPECT_EQ(face_mesh.output, "verts=4 faces=1\n");
}
