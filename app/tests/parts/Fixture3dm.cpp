/*
 * Builds a 3dm model in memory and writes it to disk. Layers and blocks are appended to their
 * tables and handed back as indexes, which later calls use to place geometry, so a layer or block
 * must exist before something refers to it. Meshes, curves, B-reps and block references all pass
 * through one private method that files them under a layer and, where asked, a block. One running
 * serial supplies the ids of layers, objects and blocks, so the same calls in the same order give
 * the same ids.
 */
#include "Fixture3dm.h"

#include <cstdio>

namespace PartsTest {

namespace {

ON_UUID FixtureId(unsigned serial)
{
    char text[40];
    // The serial fills the last group as 12 hex digits, so 26 ends in 00000000001a. The text has
    // 36 characters and fits the buffer with its terminator.
    std::snprintf(text, sizeof text, "7465737a-0000-4000-8000-%012x", serial);
    return ON_UuidFromString(text);
}

}  // namespace

Fixture3dm::Fixture3dm()
{
    m_model.m_settings.m_ModelUnitsAndTolerances.m_unit_system = ON::LengthUnitSystem::Millimeters;
}

int Fixture3dm::Layer(const std::wstring& name, int parent, bool visible)
{
    ON_Layer& layer = m_model.m_layer_table.AppendNew();
    layer.SetLayerName(name.c_str());
    layer.SetVisible(visible);
    layer.m_layer_id = FixtureId(++m_serial);
    // The parent is stored by id, not by index, so `parent` must be the index of a layer added
    // earlier.
    layer.m_parent_layer_id = parent >= 0 ? m_model.m_layer_table[parent].m_layer_id : ON_nil_uuid;
    layer.SetLayerIndex(m_model.m_layer_table.Count() - 1);
    return m_model.m_layer_table.Count() - 1;
}

void Fixture3dm::SetParent(int layer, int parent)
{
    // A new layer can only name one that already exists, so a ring needs this second step: add A,
    // add B under A, then make B the parent of A.
    m_model.m_layer_table[layer].m_parent_layer_id = m_model.m_layer_table[parent].m_layer_id;
}

void Fixture3dm::Add(ON_Object* object, int layer, int block)
{
    ONX_Model_Object& entry = m_model.m_object_table.AppendNew();
    entry.m_object = object;
    // Hands ownership to the model, which deletes the object; callers pass a fresh heap object and
    // keep no claim to it.
    entry.m_bDeleteObject = true;
    entry.m_attributes.m_layer_index = layer;
    entry.m_attributes.m_uuid = FixtureId(++m_serial);
    if (block >= 0) {
        // Membership takes both steps: the mode marks the object as part of a definition, and the
        // definition lists its id.
        entry.m_attributes.SetMode(ON::idef_object);
        m_model.m_idef_table[block].m_object_uuid.Append(entry.m_attributes.m_uuid);
    }
}

void Fixture3dm::Cube(int layer, const ON_3dPoint& corner, int block)
{
    auto* mesh = new ON_Mesh;
    // The bits of i select the corner: 5 is binary 101, so it lies one unit along x and z from
    // `corner`.
    for (int i = 0; i < 8; ++i) mesh->m_V.Append(ON_3fPoint(corner + ON_3dVector(i & 1, (i >> 1) & 1, (i >> 2) & 1)));
    // The corners are ordered so that the face normals point outwards; {0, 2, 3, 1}, the bottom,
    // faces down.
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& q : quads) {
        ON_MeshFace& face = mesh->m_F.AppendNew();
        for (int k = 0; k < 4; ++k) face.vi[k] = q[k];
    }
    Add(mesh, layer, block);
}

void Fixture3dm::Curve(int layer, const ON_3dPoint& start)
{
    Add(new ON_LineCurve(start, start + ON_3dVector(1, 0, 0)), layer, -1);
}

void Fixture3dm::CrossingLoopsFace(int layer, double z)
{
    auto* brep = new ON_Brep;
    // The plane's parameters are its x and y, so a trim and its edge share their points.
    auto* plane = new ON_NurbsSurface(3, false, 2, 2, 2, 2);
    for (int i = 0; i < 2; ++i) {
        plane->SetKnot(0, i, 10.0 * i);
        plane->SetKnot(1, i, 10.0 * i);
        for (int j = 0; j < 2; ++j) plane->SetCV(i, j, ON_3dPoint(10.0 * i, 10.0 * j, z));
    }
    // Indices, not references: the tables grow below.
    const int faceIndex = brep->NewFace(brep->AddSurface(plane)).m_face_index;
    const auto addLoop = [&](const ON_2dPoint& center, double radius, ON_BrepLoop::TYPE type) {
        auto* trimCurve = new ON_NurbsCurve;
        ON_ArcCurve(ON_Circle(ON_3dPoint(center.x, center.y, 0), radius)).GetNurbForm(*trimCurve);
        // Outer loops run counter-clockwise, holes clockwise.
        if (type == ON_BrepLoop::inner) trimCurve->Reverse();
        // Copied after the reversal, so edge and trim run the same way and the trim can be created
        // as not reversed.
        auto* edgeCurve = new ON_NurbsCurve(*trimCurve);
        edgeCurve->Transform(Translation(0, 0, z));
        const int c2i = brep->AddTrimCurve(trimCurve);
        const int c3i = brep->AddEdgeCurve(edgeCurve);
        const int vertex = brep->NewVertex(edgeCurve->PointAtStart(), 0.0).m_vertex_index;
        // Each loop is a single closed circle, so its edge starts and ends at the same vertex.
        const int edge = brep->NewEdge(brep->m_V[vertex], brep->m_V[vertex], c3i, nullptr, 0.0).m_edge_index;
        const int loop = brep->NewLoop(type, brep->m_F[faceIndex]).m_loop_index;
        ON_BrepTrim& trim = brep->NewTrim(brep->m_E[edge], false, brep->m_L[loop], c2i);
        trim.m_type = ON_BrepTrim::boundary;
        trim.m_tolerance[0] = trim.m_tolerance[1] = 0.0;
    };
    addLoop(ON_2dPoint(5, 5), 4.0, ON_BrepLoop::outer);
    // The hole spans x from 7.05 to 9.05 while the rim ends at 9, so it sticks out by 0.05 and the
    // circles cross twice.
    addLoop(ON_2dPoint(5 + 3.05, 5), 1.0, ON_BrepLoop::inner);
    Add(brep, layer, -1);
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
    // A fixed box around the origin, not computed from the block's contents or from `xform`.
    reference->m_bbox = ON_BoundingBox(ON_3dPoint(-100, -100, -100), ON_3dPoint(100, 100, 100));
    Add(reference, layer, inBlock);
}

bool Fixture3dm::Write(const std::filesystem::path& path)
{
    return m_model.Write(path.string().c_str(), 4);
}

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
