#pragma once
// Closed B-rep bodies with outward faces built the way the 3dm importer builds them (NURBS surfaces, UV trim
// curves, shared edges and vertices, reversed faces turned with KymFace::Reverse), for the tessellation tests.
#include <kymodel/KymBody.h>
#include <kymodel/KymModel.h>

#include <functional>
#include <string>
#include <vector>

namespace KyTest {

struct SolidBody {
    std::string name;
    boost::intrusive_ptr<Ky::KymBody> body;
    // The largest side of the body's bounding box.
    double size = 0.0;
    // The distance of a point from the exact surface (a lower bound for the box with holes).
    std::function<double(const ON_3dPoint&)> distance;
    // The exact surface area, and the smallest radius of curvature (0 for a body of planes).
    double area = 0.0;
    double radius = 0.0;
    // Whether the area bound exact * (1 - 3d/r) <= A <= exact is promised for this body.
    bool areaChecked = false;
};

struct Hole {
    double x, y, radius;  // the axis (parallel to z) relative to the box's corner, and the radius
};

SolidBody MakeBoxSolid(Ky::KymModel& model, const ON_3dPoint& corner, const ON_3dVector& sides);
// Axis along z from base.
SolidBody MakeCylinderSolid(Ky::KymModel& model, const ON_3dPoint& base, double radius, double height);
SolidBody MakeSphereSolid(Ky::KymModel& model, const ON_3dPoint& center, double radius);
// Axis along z; major radius R, minor radius r.
SolidBody MakeTorusSolid(Ky::KymModel& model, const ON_3dPoint& center, double R, double r);
// Cylindrical holes through the box along z.
SolidBody MakeBoxWithHolesSolid(Ky::KymModel& model, const ON_3dPoint& corner, const ON_3dVector& sides,
                                const std::vector<Hole>& holes);

// One of each kind, scaled by size and moved to offset.
std::vector<SolidBody> MakeSolidSet(Ky::KymModel& model, double size, const ON_3dVector& offset);

}  // namespace KyTest
