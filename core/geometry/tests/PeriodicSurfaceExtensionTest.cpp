/*
 * Checks that extending a closed NURBS surface in one direction gives three periods of it, and
 * that a surface open in that direction is refused and left unchanged. Shapes() gathers a
 * cylinder, a hand-built periodic band and, if the sample model is found, some closed faces from
 * it. The first test extends each shape in place, one listed direction after the other, and
 * compares it with a copy taken just before. The second runs the same calls on directions that do
 * not close.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kygeometry/PeriodicSurfaceExtension.h"
#include "kytest/TestData.h"
#include "opennurbs_3dm_model.h"

namespace {

struct Shape {
    std::string name;
    ON_NurbsSurface surface;
    std::vector<int> dirs;  // extended one after the other
};

// Cubic in u with uniform knots and wrapped control points: closed without clamped ends.
ON_NurbsSurface PeriodicBand()
{
    // Order 4 with 7 control points gives 9 knots, 0 to 4 in steps of 0.5, and the domain runs
    // from knot 2 to knot 6, so [1, 3]. The 7 points are 4 distinct ones and then the first 3
    // again, as many as the degree, which is what closes the band smoothly.
    ON_NurbsSurface s(3, true, 4, 2, 7, 2);
    for (int k = 0; k < s.KnotCount(0); ++k) s.SetKnot(0, k, 0.5 * k);
    s.SetKnot(1, 0, 0.0);
    s.SetKnot(1, 1, 1.0);
    const ON_3dPoint ring[4] = {{2, 0, 0}, {0, 2, 0.5}, {-2, 0, 0}, {0, -2, -0.5}};
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 2; ++j) {
            const ON_3dPoint p = ring[i % 4] + ON_3dVector(0, 0, 3.0 * j);
            const double w = 1.0 + 0.25 * (i % 4);
            // The 4D point is homogeneous, so x, y and z carry the weight. The weight has to wrap
            // with i % 4 just as the points do, or the ends would not meet.
            s.SetCV(i, j, ON_4dPoint(p.x * w, p.y * w, p.z * w, w));
        }
    return s;
}

std::vector<Shape> Shapes()
{
    std::vector<Shape> shapes;
    Shape cylinder{"cylinder", {}, {0}};
    EXPECT_TRUE(ON_Cylinder(ON_Circle(ON_Plane(ON_3dPoint(1, 2, 3), ON_3dVector(1, 1, 0)), 2.0), 5.0)
                    .GetNurbForm(cylinder.surface));
    shapes.push_back(std::move(cylinder));
    shapes.push_back({"periodic band", PeriodicBand(), {0}});
    auto file = KyTest::FindTestData("3dm/samples/gearbox-v4.3dm");
    // Without the sample file the two built shapes are still tested, and the torus and shaft
    // counts below are not checked.
    if (!file) return shapes;
    ONX_Model model;
    EXPECT_TRUE(model.Read(file->c_str()));
    int tori = 0, shafts = 0;
    for (int i = 0; i < model.m_object_table.Count(); ++i)
        if (ON_Brep const* brep = ON_Brep::Cast(model.m_object_table[i].m_object))
            for (int s = 0; s < brep->m_S.Count(); ++s) {
                ON_NurbsSurface nurbs;
                if (!brep->m_S[s] || !brep->m_S[s]->GetNurbForm(nurbs)) continue;
                const bool closed[2] = {nurbs.IsClosed(0), nurbs.IsClosed(1)};
                const std::string name = "gearbox " + std::to_string(i) + "/" + std::to_string(s);
                // Up to 3 faces of each kind are taken. One closed both ways is extended in u and
                // then in v, one closed a single way just in that direction.
                if (closed[0] && closed[1] && tori < 3) {
                    shapes.push_back({name + " torus", nurbs, {0, 1}});
                    ++tori;
                } else if (closed[0] != closed[1] && shafts < 3) {
                    shapes.push_back({name + " shaft", nurbs, {closed[0] ? 0 : 1}});
                    ++shafts;
                }
            }
    EXPECT_GT(tori, 0) << "no torus faces in the gearbox";
    EXPECT_GT(shafts, 0) << "no shaft faces in the gearbox";
    return shapes;
}

ON_3dPoint At(const ON_NurbsSurface& s, int dir, double t, double other)
{
    return dir == 0 ? s.PointAt(t, other) : s.PointAt(other, t);
}

}  // namespace

TEST(PeriodicSurfaceExtension, ClosedSurfacesBecomeThreePeriods)
{
    for (Shape& shape : Shapes()) {
        ON_NurbsSurface& s = shape.surface;
        const double size = s.BoundingBox().Diagonal().Length();
        const double tol = 1e-9 * size;
        for (int dir : shape.dirs) {
            const std::string name = shape.name + " dir " + std::to_string(dir);
            // Copied anew for each direction: on a torus the v pass starts from a surface already
            // tripled in u and must be compared with that one.
            const ON_NurbsSurface before = s;
            const ON_Interval D = s.Domain(dir);
            const double period = D.Length();
            // Clamped ends keep their control-point count; the periodic band gains the clamping ones.
            ON_NurbsSurface clamped = s;
            ASSERT_TRUE(clamped.ClampEnd(dir, 2)) << name;
            const int n = clamped.CVCount(dir);
            EXPECT_FALSE(Ky::IsExtendPeriodicSurface(tol, dir, s)) << name;
            EXPECT_EQ(Ky::GetBaseDomain(tol, dir, s), D) << name;

            ASSERT_TRUE(Ky::ExtendPeriodicSurface(tol, dir, s)) << name;
            EXPECT_TRUE(s.IsValid()) << name;
            // Three copies joined end to end share one control point at each of the two joints, so
            // n = 9 gives 27 - 2 = 25.
            EXPECT_EQ(s.CVCount(dir), 3 * n - 2) << name;
            EXPECT_EQ(s.CVCount(1 - dir), before.CVCount(1 - dir)) << name;
            // One period is added on each side: the band's [1, 3] has period 2 and becomes [-1,
            // 5].
            EXPECT_NEAR(s.Domain(dir)[0], D[0] - period, 1e-12 * period) << name;
            EXPECT_NEAR(s.Domain(dir)[1], D[1] + period, 1e-12 * period) << name;
            EXPECT_EQ(s.Domain(1 - dir), before.Domain(1 - dir)) << name;
            // Fractions 0 and 1 put samples on the joints and, once shifted by a period, on the
            // new outer ends.
            for (double f : {0.0, 0.13, 0.5, 0.77, 1.0})
                for (double g : {0.0, 0.31, 0.9}) {
                    const double t = D.ParameterAt(f);
                    const double o = before.Domain(1 - dir).ParameterAt(g);
                    const ON_3dPoint p = At(before, dir, t, o);
                    for (double shift : {-period, 0.0, period})
                        EXPECT_LE(At(s, dir, t + shift, o).DistanceTo(p), 1e-9 * size)
                            << name << " at " << f << " shifted " << shift;
                }
            EXPECT_TRUE(Ky::IsExtendPeriodicSurface(tol, dir, s)) << name;
            const ON_Interval base = Ky::GetBaseDomain(tol, dir, s);
            EXPECT_NEAR(base[0], D[0], 1e-12 * period) << name;
            EXPECT_NEAR(base[1], D[1], 1e-12 * period) << name;
            // A second call finds it extended and leaves it alone.
            const int count = s.CVCount(dir);
            EXPECT_FALSE(Ky::ExtendPeriodicSurface(tol, dir, s)) << name;
            EXPECT_EQ(s.CVCount(dir), count) << name;
        }
    }
}

TEST(PeriodicSurfaceExtension, OpenSurfacesAreLeftAlone)
{
    ON_NurbsSurface cylinder;
    ASSERT_TRUE(ON_Cylinder(ON_Circle(ON_Plane::World_xy, 1.0), 2.0).GetNurbForm(cylinder));
    ON_NurbsSurface plane(3, false, 2, 3, 2, 3);
    for (int k = 0; k < plane.KnotCount(0); ++k) plane.SetKnot(0, k, k);
    for (int k = 0; k < plane.KnotCount(1); ++k) plane.SetKnot(1, k, k < 2 ? 0.0 : 1.0);
    // The z value i * j twists the patch, so it is not flat; its opposite edges lie apart in both
    // directions.
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) plane.SetCV(i, j, ON_3dPoint(i, j, i * j));
    struct Case {
        const char* name;
        ON_NurbsSurface surface;
        int dir;
    };
    // Elements of a braced list are const, so each case is copied to give the call a surface it
    // may modify.
    for (Case c :
         {Case{"cylinder along its axis", cylinder, 1}, Case{"plane in u", plane, 0}, Case{"plane in v", plane, 1}}) {
        const ON_NurbsSurface before = c.surface;
        EXPECT_FALSE(Ky::ExtendPeriodicSurface(1e-9, c.dir, c.surface)) << c.name;
        EXPECT_EQ(c.surface.CVCount(c.dir), before.CVCount(c.dir)) << c.name;
        EXPECT_EQ(c.surface.Domain(c.dir), before.Domain(c.dir)) << c.name;
        EXPECT_EQ(Ky::GetBaseDomain(1e-9, c.dir, c.surface), before.Domain(c.dir)) << c.name;
    }
}
