#include "Fixture3dm.h"

#include <cstdio>

namespace PartsTest {

namespace {

ON_UUID FixtureId(unsigned serial)
{
    char text[40];
    std::snprintf(text, sizeof text, "7465737a-0000-4000-8000-%012x", serial);
    return ON_UuidFromString(text);
}

}  // namespace

Fixture3dm::Fixture3dm() { m_model.m_settings.m_ModelUnitsAndTolerances.m_unit_system = ON::LengthUnitSystem::Millimeters; }

int Fixture3dm::Layer(const std::wstring& name, int parent, bool visible)
{
    ON_Layer& layer = m_model.m_layer_table.AppendNew();
    layer.SetLayerName(name.c_str());
    layer.SetVisible(visible);
    layer.m_layer_id = FixtureId(++m_serial);
    layer.m_parent_layer_id = parent >= 0 ? m_model.m_layer_table[parent].m_layer_id : ON_nil_uuid;
    layer.SetLayerIndex(m_model.m_layer_table.Count() - 1);
    return m_model.m_layer_table.Count() - 1;
}

void Fixture3dm::SetParent(int layer, int parent)
{
    m_model.m_layer_table[layer].m_parent_layer_id = m_model.m_layer_table[parent].m_layer_id;
}

void Fixture3dm::Add(ON_Object* object, int layer, int block)
{
    ONX_Model_Object& entry = m_model.m_object_table.AppendNew();
    entry.m_object = object;
    entry.m_bDeleteObject = true;
    entry.m_attributes.m_layer_index = layer;
    entry.m_attributes.m_uuid = FixtureId(++m_serial);
    if (block >= 0) {
        entry.m_attributes.SetMode(ON::idef_object);
        m_model.m_idef_table[block].m_object_uuid.Append(entry.m_attributes.m_uuid);
    }
}

void Fixture3dm::Cube(int layer, const ON_3dPoint& corner, int block)
{
    auto* mesh = new ON_Mesh;
    for (int i = 0; i < 8; ++i)
        mesh->m_V.Append(ON_3fPoint(corner + ON_3dVector(i & 1, (i >> 1) & 1, (i >> 2) & 1)));
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& q : quads) {
        ON_MeshFace& face = mesh->m_F.AppendNew();
        for (int k = 0; k < 4; ++k) face.vi[k] = q[k];
    }
    Add(mesh, layer, block);
}

int Fixture3dm::Block(const std::wstring& name)
{
    ON_InstanceDefinition& idef = m_model.m_idef_table.AppendNew();
    idef.m_name = name.c_str();
    idef.m_uuid = FixtureId(++m_serial);
    return m_model.m_idef_table.Count() - 1;
}

void Fixture3dm::Reference(int block, int layer, const ON_Xform& xform, int inBlock)
{
    auto* reference = new ON_InstanceRef;
    reference->m_instance_definition_uuid = m_model.m_idef_table[block].m_uuid;
    reference->m_xform = xform;
    reference->m_bbox = ON_BoundingBox(ON_3dPoint(-100, -100, -100), ON_3dPoint(100, 100, 100));
    Add(reference, layer, inBlock);
}

bool Fixture3dm::Write(const std::filesystem::path& path) { return m_model.Write(path.string().c_str(), 4); }

ON_Xform Translation(double x, double y, double z)
{
    ON_Xform xform;
    xform.Translation(x, y, z);
    return xform;
}

ON_Xform RotationAboutZ(double degrees)
{
    ON_Xform xform;
    xform.Rotation(degrees * ON_PI / 180.0, ON_3dVector(0, 0, 1), ON_3dPoint(0, 0, 0));
    return xform;
}

}  // namespace PartsTest
