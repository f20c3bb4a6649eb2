// make-sample [--layers N | --bodies N] OUT.3dm: writes the project's own sample assembly as a version-4 3dm file
// through our openNURBS. Without --layers it is a small gearbox: nested layers, a hollow housing of planar faces that
// holds shafts, a gear ring and bearings with curved faces, an oil plug mesh with a material, and bolts: two placed
// directly (one turned 45 degrees about Z) and two pairs through a block that references the bolt block (one pair
// turned 90 degrees).
// With --layers N it is a flat model of N part layers in groups of ten, one small body each, for timing the import.
// With --bodies N it is N small curved bodies (B-reps and meshes), one per part layer, on layers nested three deep.
// Ids are fixed: two files made alike differ only in the writer's time stamps.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "opennurbs.h"

namespace {

const char kUsage[] =
    "usage: make-sample [--layers N | --bodies N] OUT.3dm\n"
    "  Writes the project's sample gearbox assembly (nested layers, blocks with nested references, B-reps with\n"
    "  curved faces, a mesh, materials) as a version-4 3dm file.\n"
    "  --layers N  a flat model of N part layers (groups of ten under one top layer) instead, for timings\n"
    "  --bodies N  N small curved bodies instead (cylinders, rings, sphere meshes), one per part layer, on layers\n"
    "              nested three deep (assemblies of a hundred, groups of ten), for timings\n";

// Fixed ids, so that a file made again holds the same model.
ON_UUID SampleId(unsigned serial)
{
    char text[40];
    std::snprintf(text, sizeof text, "6d657276-616e-7400-0000-%012x", serial);
    return ON_UuidFromString(text);
}

class SampleWriter {
public:
    int AddMaterial(const wchar_t* name, ON_Color colour)
    {
        ON_Material& material = m_model.m_material_table.AppendNew();
        material.SetMaterialName(name);
        material.SetDiffuse(colour);
        material.m_material_id = SampleId(++m_serial);
        material.SetMaterialIndex(m_model.m_material_table.Count() - 1);
        return m_model.m_material_table.Count() - 1;
    }

    int AddLayer(const wchar_t* name, int parent, ON_Color colour, int material = -1)
    {
        ON_Layer& layer = m_model.m_layer_table.AppendNew();
        layer.SetLayerName(name);
        layer.m_layer_id = SampleId(++m_serial);
        layer.m_parent_layer_id = parent >= 0 ? m_model.m_layer_table[parent].m_layer_id : ON_nil_uuid;
        layer.SetColor(colour);
        layer.SetRenderMaterialIndex(material);
        layer.SetLayerIndex(m_model.m_layer_table.Count() - 1);
        return m_model.m_layer_table.Count() - 1;
    }

    // The object is handed over; `idef` >= 0 makes it a member of that block definition.
    void AddObject(ON_Object* object, int layer, const wchar_t* name, int idef = -1, int material = -1)
    {
        ONX_Model_Object& entry = m_model.m_object_table.AppendNew();
        entry.m_object = object;
        entry.m_bDeleteObject = true;
        entry.m_attributes.m_layer_index = layer;
        entry.m_attributes.m_name = name;
        entry.m_attributes.m_uuid = SampleId(++m_serial);
        if (material >= 0) {
            entry.m_attributes.m_material_index = material;
            entry.m_attributes.SetMaterialSource(ON::material_from_object);
        }
        if (idef >= 0) {
            entry.m_attributes.SetMode(ON::idef_object);
            m_model.m_idef_table[idef].m_object_uuid.Append(entry.m_attributes.m_uuid);
        }
    }

    int AddBlock(const wchar_t* name)
    {
        ON_InstanceDefinition& idef = m_model.m_idef_table.AppendNew();
        idef.m_name = name;
        idef.m_uuid = SampleId(++m_serial);
        return m_model.m_idef_table.Count() - 1;
    }

    // A reference to block `idef` placed by `xform`; its box is the block's members' box placed.
    ON_InstanceRef* Reference(int idef, const ON_Xform& xform, const ON_BoundingBox& blockBox)
    {
        auto* reference = new ON_InstanceRef;
        reference->m_instance_definition_uuid = m_model.m_idef_table[idef].m_uuid;
        reference->m_xform = xform;
        ON_BoundingBox box = blockBox;
        box.Transform(xform);
        reference->m_bbox = box;
        return reference;
    }

    void SetBlockBox(int idef, const ON_BoundingBox& box) { m_model.m_idef_table[idef].m_bbox = box; }

    bool Write(const char* path)
    {
        m_model.m_settings.m_ModelUnitsAndTolerances.m_unit_system = ON::LengthUnitSystem::Millimeters;
        return m_model.Write(path, 4, "Merovant sample");
    }

private:
    ONX_Model m_model;
    unsigned m_serial = 0;
};

// Brep builders: every face is the whole of one NURBS surface, so curved faces come from revolved profiles.
void AddSurfaceFace(ON_Brep& brep, const ON_Surface& surface)
{
    ON_NurbsSurface nurbs;
    if (surface.GetNurbForm(nurbs) && brep.NewFace(nurbs)) return;
    brep.NewFace(surface);
}

// The profile curve turned a full turn about the axis.
void AddRevolvedFace(ON_Brep& brep, ON_Curve* profile, const ON_Line& axis)
{
    ON_RevSurface revolved;
    revolved.Create(profile, axis);
    AddSurfaceFace(brep, revolved);
}

void AddPlaneFace(ON_Brep& brep, const ON_Plane& plane, double width, double height)
{
    ON_PlaneSurface surface(plane);
    surface.SetExtents(0, ON_Interval(0, width), true);
    surface.SetExtents(1, ON_Interval(0, height), true);
    AddSurfaceFace(brep, surface);
}

ON_Brep* Box(const ON_3dPoint& corner, double dx, double dy, double dz)
{
    auto* brep = new ON_Brep;
    const ON_3dPoint c = corner;
    const ON_3dVector X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    AddPlaneFace(*brep, ON_Plane(c, Y, X), dy, dx);
    AddPlaneFace(*brep, ON_Plane(c + dz * Z, X, Y), dx, dy);
    AddPlaneFace(*brep, ON_Plane(c, X, Z), dx, dz);
    AddPlaneFace(*brep, ON_Plane(c + dy * Y, Z, X), dz, dx);
    AddPlaneFace(*brep, ON_Plane(c, Z, Y), dz, dy);
    AddPlaneFace(*brep, ON_Plane(c + dx * X, Y, Z), dy, dz);
    brep->RecomputeBoundingBox();
    return brep;
}

// A capped cylinder from `base` along `direction` (unit) over `length`.
ON_Brep* Cylinder(const ON_3dPoint& base, const ON_3dVector& direction, double radius, double length)
{
    auto* brep = new ON_Brep;
    ON_3dVector side;
    side.PerpendicularTo(direction);
    side.Unitize();
    const ON_3dPoint top = base + length * direction;
    const ON_Line axis(base, top);
    AddRevolvedFace(*brep, new ON_LineCurve(base, base + radius * side), axis);
    AddRevolvedFace(*brep, new ON_LineCurve(base + radius * side, top + radius * side), axis);
    AddRevolvedFace(*brep, new ON_LineCurve(top + radius * side, top), axis);
    brep->RecomputeBoundingBox();
    return brep;
}

// A ring of tube radius `r` at distance `R` about an axis through `centre` along `direction`.
ON_Brep* Torus(const ON_3dPoint& centre, const ON_3dVector& direction, double R, double r)
{
    auto* brep = new ON_Brep;
    ON_3dVector side;
    side.PerpendicularTo(direction);
    side.Unitize();
    const ON_Plane tubePlane(centre + R * side, side, direction);
    AddRevolvedFace(*brep, new ON_ArcCurve(ON_Circle(tubePlane, r)), ON_Line(centre, centre + direction));
    brep->RecomputeBoundingBox();
    return brep;
}

// A UV sphere of quads (triangles at the poles) with vertex normals.
ON_Mesh* SphereMesh(const ON_3dPoint& centre, double radius, int rings, int segments)
{
    auto* mesh = new ON_Mesh;
    for (int i = 0; i <= rings; ++i) {
        const double v = ON_PI * i / rings;
        for (int j = 0; j < segments; ++j) {
            const double u = 2 * ON_PI * j / segments;
            const ON_3dVector n(std::sin(v) * std::cos(u), std::sin(v) * std::sin(u), std::cos(v));
            mesh->m_V.Append(ON_3fPoint(centre + radius * n));
            mesh->m_N.Append(ON_3fVector(n));
        }
    }
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            const int a = i * segments + j, b = i * segments + (j + 1) % segments;
            const int c = b + segments, d = a + segments;
            ON_MeshFace& face = mesh->m_F.AppendNew();
            if (i == 0)
                face.vi[0] = a, face.vi[1] = d, face.vi[2] = c, face.vi[3] = c;
            else if (i == rings - 1)
                face.vi[0] = a, face.vi[1] = d, face.vi[2] = b, face.vi[3] = b;
            else
                face.vi[0] = a, face.vi[1] = d, face.vi[2] = c, face.vi[3] = b;
        }
    return mesh;
}

ON_Xform Move(double x, double y, double z)
{
    ON_Xform xform;
    xform.Translation(x, y, z);
    return xform;
}

ON_Xform TurnAboutZ(double degrees)
{
    ON_Xform xform;
    xform.Rotation(degrees * ON_PI / 180.0, ON_3dVector(0, 0, 1), ON_3dPoint(0, 0, 0));
    return xform;
}

void MakeGearbox(SampleWriter& out)
{
    const int iron = out.AddMaterial(L"Cast iron", ON_Color(105, 110, 120));
    const int steel = out.AddMaterial(L"Steel", ON_Color(170, 170, 180));
    const int bronze = out.AddMaterial(L"Bronze", ON_Color(200, 140, 60));
    const int brass = out.AddMaterial(L"Brass", ON_Color(200, 170, 60));

    const int gearbox = out.AddLayer(L"Gearbox", -1, ON_Color(128, 128, 128));
    const int housing = out.AddLayer(L"Housing", gearbox, ON_Color(105, 110, 120), iron);
    const int input = out.AddLayer(L"Input shaft", gearbox, ON_Color(40, 90, 200));
    const int inputShaft = out.AddLayer(L"Shaft", input, ON_Color(170, 170, 180), steel);
    const int inputBearing = out.AddLayer(L"Bearing", input, ON_Color(60, 160, 60), steel);
    const int output = out.AddLayer(L"Output shaft", gearbox, ON_Color(200, 60, 60));
    const int outputShaft = out.AddLayer(L"Shaft", output, ON_Color(170, 170, 180), steel);
    const int gear = out.AddLayer(L"Gear ring", output, ON_Color(230, 180, 20), bronze);
    const int fasteners = out.AddLayer(L"Fasteners", gearbox, ON_Color(80, 80, 80));
    const int bolts = out.AddLayer(L"Bolt", fasteners, ON_Color(30, 30, 30), steel);
    const int plug = out.AddLayer(L"Oil plug", gearbox, ON_Color(200, 170, 60));

    const ON_3dVector alongY(0, 1, 0), alongZ(0, 0, 1);
    // A hollow housing of 200 x 120 x 92: front and rear walls 24 thick over the full length, side walls 26 thick
    // and the floor between them, the cover on top. The thicknesses differ so that no inner corner lines up with an
    // outer one in the view from the corner. The bearings sit in the front and rear walls, the bolts' shanks in the
    // walls under the cover and the oil plug in the front wall, as parts do in models without holes; the gear ring
    // sits on the output shaft, clear of the floor and the cover.
    out.AddObject(Box(ON_3dPoint(0, 0, 0), 200, 24, 80), housing, L"Front wall");
    out.AddObject(Box(ON_3dPoint(0, 96, 0), 200, 24, 80), housing, L"Rear wall");
    out.AddObject(Box(ON_3dPoint(0, 24, 0), 26, 72, 80), housing, L"Left wall");
    out.AddObject(Box(ON_3dPoint(174, 24, 0), 26, 72, 80), housing, L"Right wall");
    out.AddObject(Box(ON_3dPoint(26, 24, 0), 148, 72, 12), housing, L"Floor");
    out.AddObject(Box(ON_3dPoint(0, 0, 80), 200, 120, 12), housing, L"Cover");
    out.AddObject(Cylinder(ON_3dPoint(60, -25, 50), alongY, 10, 170), inputShaft, L"Input shaft");
    out.AddObject(Torus(ON_3dPoint(60, 8, 50), alongY, 16, 6), inputBearing, L"Input bearing front");
    out.AddObject(Torus(ON_3dPoint(60, 112, 50), alongY, 16, 6), inputBearing, L"Input bearing rear");
    out.AddObject(Cylinder(ON_3dPoint(130, -35, 50), alongY, 14, 190), outputShaft, L"Output shaft");
    out.AddObject(Torus(ON_3dPoint(130, 60, 50), alongY, 21, 7), gear, L"Gear ring");
    out.AddObject(SphereMesh(ON_3dPoint(100, 0, 15), 8, 12, 16), plug, L"Oil plug", -1, brass);

    // A bolt block, a block of two bolts, and two placements of the pair on the cover.
    const int bolt = out.AddBlock(L"M6 bolt");
    out.AddObject(Cylinder(ON_3dPoint(0, 0, 0), alongZ, 5, 4), bolts, L"M6 head", bolt);
    out.AddObject(Cylinder(ON_3dPoint(0, 0, -20), alongZ, 3, 20), bolts, L"M6 shank", bolt);
    const ON_BoundingBox boltBox(ON_3dPoint(-5, -5, -20), ON_3dPoint(5, 5, 4));
    out.SetBlockBox(bolt, boltBox);
    const int pair = out.AddBlock(L"Bolt pair");
    out.AddObject(out.Reference(bolt, Move(-30, 0, 0), boltBox), bolts, L"Left bolt", pair);
    out.AddObject(out.Reference(bolt, Move(30, 0, 0), boltBox), bolts, L"Right bolt", pair);
    const ON_BoundingBox pairBox(ON_3dPoint(-35, -5, -20), ON_3dPoint(35, 5, 4));
    out.SetBlockBox(pair, pairBox);
    out.AddObject(out.Reference(pair, Move(100, 12, 92), pairBox), bolts, L"Front bolts");
    out.AddObject(out.Reference(pair, Move(180, 60, 92) * TurnAboutZ(90), pairBox), bolts, L"Side bolts");
    out.AddObject(out.Reference(bolt, Move(12, 12, 92), boltBox), bolts, L"Corner bolt 1");
    out.AddObject(out.Reference(bolt, Move(188, 108, 92) * TurnAboutZ(45), boltBox), bolts, L"Corner bolt 2");
}

void MakeLayers(SampleWriter& out, int count)
{
    const int top = out.AddLayer(L"Model", -1, ON_Color(128, 128, 128));
    int group = -1;
    for (int i = 0; i < count; ++i) {
        if (i % 10 == 0)
            group = out.AddLayer((L"Group " + std::to_wstring(i / 10 + 1)).c_str(), top, ON_Color(90, 90, 90));
        const std::wstring name = L"Part " + std::to_wstring(i + 1);
        const int layer = out.AddLayer(name.c_str(), group, ON_Color(40 + i % 200, 90, 160));
        out.AddObject(Box(ON_3dPoint(20.0 * (i % 50), 20.0 * (i / 50), 0), 10, 10, 10), layer, name.c_str());
    }
}

// Cylinders and rings (B-reps of revolved faces) and sphere meshes in turn, each on its own part layer under
// Model / Assembly / Group.
void MakeBodies(SampleWriter& out, int count)
{
    const int top = out.AddLayer(L"Model", -1, ON_Color(128, 128, 128));
    int assembly = -1, group = -1;
    const ON_3dVector alongZ(0, 0, 1), alongX(1, 0, 0);
    for (int i = 0; i < count; ++i) {
        if (i % 100 == 0)
            assembly =
                out.AddLayer((L"Assembly " + std::to_wstring(i / 100 + 1)).c_str(), top, ON_Color(100, 100, 100));
        if (i % 10 == 0)
            group = out.AddLayer((L"Group " + std::to_wstring(i / 10 + 1)).c_str(), assembly, ON_Color(90, 90, 90));
        const std::wstring name = L"Part " + std::to_wstring(i + 1);
        const int layer = out.AddLayer(name.c_str(), group, ON_Color(40 + i % 200, 90, 160));
        const ON_3dPoint at(20.0 * (i % 40), 20.0 * (i / 40 % 40), 20.0 * (i / 1600));
        switch (i % 3) {
            case 0:
                out.AddObject(Cylinder(at, i % 2 ? alongX : alongZ, 3 + i % 4, 8), layer, name.c_str());
                break;
            case 1:
                out.AddObject(Torus(at, alongZ, 6, 1.5 + i % 3 * 0.5), layer, name.c_str());
                break;
            default:
                out.AddObject(SphereMesh(at, 4 + i % 5, 10, 16), layer, name.c_str());
                break;
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    int layers = 0, bodies = 0;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (!std::strcmp(argv[i], "--layers") && i + 1 < argc) {
            layers = std::atoi(argv[++i]);
            if (layers <= 0) {
                std::fputs("make-sample: --layers needs a positive count\n", stderr);
                return 2;
            }
        } else if (!std::strcmp(argv[i], "--bodies") && i + 1 < argc) {
            bodies = std::atoi(argv[++i]);
            if (bodies <= 0) {
                std::fputs("make-sample: --bodies needs a positive count\n", stderr);
                return 2;
            }
        } else if (!path && argv[i][0] != '-') {
            path = argv[i];
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (!path) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    ON::Begin();
    bool written = false;
    {
        SampleWriter out;
        if (bodies > 0)
            MakeBodies(out, bodies);
        else if (layers > 0)
            MakeLayers(out, layers);
        else
            MakeGearbox(out);
        written = out.Write(path);
    }
    ON::End();
    if (!written) {
        std::fprintf(stderr, "make-sample: cannot write %s\n", path);
        return 1;
    }
    return 0;
}
