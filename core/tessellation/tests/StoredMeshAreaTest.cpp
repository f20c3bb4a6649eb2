/*
 * Sets two readings of a sample file side by side: the render meshes stored in it, measured
 * directly with openNURBS, and the bodies the importer makes, tessellated here. Object ids are the
 * link between the two, so both sides are summed per id before they are compared. Stored measures
 * stay in file units until the comparison, where the unit scale enters squared for areas and cubed
 * for volumes. An object without a complete set of stored meshes never enters the stored map and
 * is therefore not compared.
 */
#include <gtest/gtest.h>

#include <kyexchange/KyxRhinoIO.h>
#include <kymodel/KymBody.h>
#include <kymodel/KymModel.h>
#include <opennurbs.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "TessellationFixture.h"
#include "kytest/BrepBodies.h"

using namespace KyTessellationTest;

namespace {

// Area and signed volume (about the origin) of render meshes, in file units; the volume only means something
// for a B-rep openNURBS calls solid.
struct Measure {
    double area = 0.0;
    double volume = 0.0;
    // Starts true because Add combines with &&: an empty sum must not turn solid members into an
    // open one.
    bool solid = true;

    // The linear factor is squared for areas, while cubic is already a volume factor and is used
    // as it is. For a uniform scale of 2 the call passes 2 and 8, giving four times the area and
    // eight times the volume.
    void Add(const Measure& other, double linear, double cubic)
    {
        area += other.area * linear * linear;
        volume += other.volume * cubic;
        solid = solid && other.solid;
    }
};

// Leaves solid at its default of true, so adding a face's measure does not change what
// StoredBrepMeasure took from IsSolid.
Measure StoredMeshMeasure(const ON_Mesh& mesh)
{
    // Stored vertices are single precision; widening them here lets the differences and products
    // below run in double.
    const auto at = [&mesh](int i) { return ON_3dPoint(mesh.m_V[i]); };
    Measure m;
    const auto triangle = [&m](const ON_3dPoint& a, const ON_3dPoint& b, const ON_3dPoint& c) {
        m.area += 0.5 * ON_CrossProduct(b - a, c - a).Length();
        // Signed volume of the tetrahedron between the origin and the triangle. Over a closed,
        // consistently facing mesh the parts outside the body cancel, which leaves the enclosed
        // volume wherever the origin lies.
        m.volume += ON_DotProduct(ON_3dVector(a), ON_CrossProduct(ON_3dVector(b), ON_3dVector(c))) / 6.0;
    };
    for (int f = 0; f < mesh.m_F.Count(); ++f) {
        const ON_MeshFace& face = mesh.m_F[f];
        triangle(at(face.vi[0]), at(face.vi[1]), at(face.vi[2]));
        // A quad is cut along its diagonal from corner 0 to corner 2. In openNURBS a triangle
        // repeats its third index as the fourth, so a second half would be degenerate.
        if (!face.IsTriangle()) triangle(at(face.vi[0]), at(face.vi[2]), at(face.vi[3]));
    }
    return m;
}

// The measure of the render meshes the modeller stored with the B-rep; none unless every face has one.
std::optional<Measure> StoredBrepMeasure(const ON_Brep& brep)
{
    // Without this a B-rep without faces would count as fully measured, with area 0.
    if (brep.m_F.Count() == 0) return std::nullopt;
    Measure measure;
    measure.solid = brep.IsSolid();
    for (int f = 0; f < brep.m_F.Count(); ++f) {
        const ON_Mesh* mesh = brep.m_F[f].Mesh(ON::render_mesh);
        if (!mesh) return std::nullopt;
        measure.Add(StoredMeshMeasure(*mesh), 1.0, 1.0);
    }
    return measure;
}

// Stored measure per object that the importer turns into bodies carrying the object's id: a B-rep, or a
// reference to a definition made of B-reps only (nested references are left out), scaled with the placement.
std::map<ON_UUID, Measure> StoredMeasuresById(const ONX_Model& onx)
{
    // Holds pointers into the object table, so the table must not change while the map is in use.
    std::map<ON_UUID, const ONX_Model_Object*> byId;
    for (int i = 0; i < onx.m_object_table.Count(); ++i)
        byId[onx.m_object_table[i].m_attributes.m_uuid] = &onx.m_object_table[i];
    std::map<ON_UUID, Measure> measures;
    for (int i = 0; i < onx.m_object_table.Count(); ++i) {
        const ONX_Model_Object& entry = onx.m_object_table[i];
        // Definition members are not placed in the model by themselves; they are measured through
        // the references below.
        if (entry.m_attributes.IsInstanceDefinitionObject()) continue;
        if (const ON_Brep* brep = ON_Brep::Cast(entry.m_object)) {
            if (const auto measure = StoredBrepMeasure(*brep)) measures[entry.m_attributes.m_uuid] = *measure;
            continue;
        }
        const ON_InstanceRef* ref = ON_InstanceRef::Cast(entry.m_object);
        if (!ref) continue;
        const ON_InstanceDefinition* definition = nullptr;
        for (int d = 0; d < onx.m_idef_table.Count(); ++d)
            if (onx.m_idef_table[d].Uuid() == ref->m_instance_definition_uuid) definition = &onx.m_idef_table[d];
        if (!definition || definition->m_object_uuid.Count() == 0) continue;
        // The determinant is the volume factor of the placement and keeps its sign; its cube root
        // is the length factor of a uniform scale. A determinant of 8 gives linear 2, so areas
        // grow by 4.
        const double cubic = ref->m_xform.Determinant();
        const double linear = std::cbrt(std::abs(cubic));
        std::optional<Measure> sum = Measure{};
        // One member that is no B-rep, or lacks a stored mesh, empties sum; that ends the loop and
        // drops the whole reference, since a partial sum could not match the imported bodies.
        for (int m = 0; sum && m < definition->m_object_uuid.Count(); ++m) {
            const auto member = byId.find(definition->m_object_uuid[m]);
            const ON_Brep* brep = member == byId.end() ? nullptr : ON_Brep::Cast(member->second->m_object);
            const auto measure = brep ? StoredBrepMeasure(*brep) : std::nullopt;
            if (measure)
                sum->Add(*measure, linear, cubic);
            else
                sum = std::nullopt;
        }
        if (sum) measures[entry.m_attributes.m_uuid] = *sum;
    }
    return measures;
}

}  // namespace

// The render meshes stored in the files are the modeller's own tessellation of each face: every body the import
// makes of them, tessellated at the program's values, has their area within 0.5 % and, for a solid, their volume
// within 1 %, in the import's millimetres.
TEST(RealBrepTessellation, BodyAreasAgreeWithTheStoredRenderMeshes)
{
    size_t files = 0, compared = 0, solids = 0;
    for (const auto& file : KyTest::AllVersionSampleFiles()) {
        ONX_Model onx;
        if (!onx.Read(file.c_str())) continue;
        const std::map<ON_UUID, Measure> stored = StoredMeasuresById(onx);
        if (stored.empty()) continue;
        SCOPED_TRACE(file.filename().string());
        ++files;
        const double scale = Ky::KyxRhinoIO::MillimetersPerUnit(onx.m_settings.m_ModelUnitsAndTolerances);

        auto model = Ky::KymModel::CreateModel();
        std::map<Ky::KymBody*, Ky::KyxRhinoIO::ExtraInfo> extra;
        std::vector<Ky::KyxRhinoIO::LayerInfo> layers;
        Ky::KyxRhinoIO reader(0.01, false, true, false, false);
        ASSERT_NO_THROW(reader.Import(file.wstring().c_str(), model, &extra, &layers));
        // Takes in all imported bodies, including those without stored meshes, because d follows
        // from the extent of the whole model.
        ON_BoundingBox box;
        for (const auto& [body, info] : extra) {
            ON_BoundingBox bodyBox;
            if (body->GetBoundingBox(bodyBox, false, false) && bodyBox.IsValid()) box.Union(bodyBox);
        }
        const ON_3dVector sides = box.Diagonal();
        const double d = 0.0002 * std::max({sides.x, sides.y, sides.z});

        std::map<ON_UUID, Measure> tessellated;
        for (const auto& [body, info] : extra) {
            const ON_UUID id = ON_UuidFromString(info.objectId.c_str());
            if (!stored.count(id)) continue;
            const auto shape = body->Tessellate(d, kCreaseAngle, kCurveTole, nullptr);
            ASSERT_TRUE(shape) << "no mesh for a body with stored meshes";
            // A reference to several B-reps can give several bodies with one id, so their areas
            // and volumes are added up, starting from the zeros that operator[] creates.
            Measure& measure = tessellated[id];
            measure.area += MeshArea(*shape->GetPrimitive());
            if (const auto* mesh = dynamic_cast<const Ky::KyaMeshBody*>(shape->GetPrimitive().get()))
                measure.volume += mesh->CalcVolume(ON_3dPoint::Origin);
        }
        for (const auto& [id, measure] : stored) {
            const auto found = tessellated.find(id);
            ON_wString text;
            SCOPED_TRACE(ON_UuidToString(id, text));
            ASSERT_NE(found, tessellated.end()) << "no body for an object with stored meshes";
            // Brings file units to millimetres: in a file in metres the scale is 1000, so an area
            // of 2 becomes 2,000,000.
            const double expected = measure.area * scale * scale;
            EXPECT_NEAR(found->second.area, expected, 0.005 * expected);
            ++compared;
            if (!measure.solid) continue;
            const double volume = measure.volume * scale * scale * scale;
            // The stored volume is signed, while the tolerance of EXPECT_NEAR must not be
            // negative, hence the absolute value.
            EXPECT_NEAR(found->second.volume, volume, 0.01 * std::abs(volume));
            ++solids;
        }
    }
    // Whether a file stores meshes is known only after reading it, so the skip has to come after
    // the loop.
    if (files == 0) GTEST_SKIP() << "no 3dm test file stores render meshes";
    EXPECT_GT(compared, 0u);
    RecordProperty("files", static_cast<int>(files));
    RecordProperty("bodies", static_cast<int>(compared));
    RecordProperty("solids", static_cast<int>(solids));
    EXPECT_GT(solids, 0u);
}
