#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "kytest/TempDir.h"
#include "opennurbs.h"

namespace {

// A model with two layers (the second with a render material), one material, a block and two objects.
void FillModel(ONX_Model& model)
{
    ON_Material& steel = model.m_material_table.AppendNew();
    steel.m_material_name = L"Steel";
    steel.m_diffuse = ON_Color(10, 20, 30);
    ON_CreateUuid(steel.m_material_id);
    for (const wchar_t* name : {L"Default", L"Parts \u30AE\u30A2"}) {
        ON_Layer& layer = model.m_layer_table.AppendNew();
        layer.m_name = name;
        layer.m_color = ON_Color(255, 0, 0);
        ON_CreateUuid(layer.m_layer_id);
    }
    model.m_layer_table[1].m_material_index = 0;
    model.m_settings.m_ModelUnitsAndTolerances.m_unit_system = ON::LengthUnitSystem::Millimeters;

    ON_InstanceDefinition& idef = model.m_idef_table.AppendNew();
    ON_CreateUuid(idef.m_uuid);
    idef.m_name = L"Bolt";
    ONX_Model_Object& member = model.m_object_table.AppendNew();
    member.m_object = new ON_Point(1, 2, 3);
    member.m_bDeleteObject = true;
    ON_CreateUuid(member.m_attributes.m_uuid);
    member.m_attributes.SetMode(ON::idef_object);
    idef.m_object_uuid.Append(member.m_attributes.m_uuid);

    ONX_Model_Object& ref = model.m_object_table.AppendNew();
    auto* r = new ON_InstanceRef();
    r->m_instance_definition_uuid = idef.m_uuid;
    ref.m_object = r;
    ref.m_bDeleteObject = true;
    ref.m_attributes.m_layer_index = 1;
    ref.m_attributes.m_name = L"Bolt 1";
    ON_CreateUuid(ref.m_attributes.m_uuid);
}

}  // namespace

class ModelTest : public KyTest::TempDirTest {};

TEST_F(ModelTest, Version4FileReadsBackWithItsTablesAndLookups)
{
    ONX_Model model;
    FillModel(model);
    const std::string path = (m_tmp / "model.3dm").string();
    std::string log_text;
    ON_TextLog log(log_text);
    ASSERT_TRUE(model.Write(path.c_str(), 4, "test", &log)) << log_text;

    ONX_Model back;
    ASSERT_TRUE(back.Read(path.c_str(), &log)) << log_text;
    EXPECT_EQ(back.m_3dm_file_version, 4);
    EXPECT_GE(back.m_3dm_opennurbs_version, 200912010u);
    ASSERT_EQ(back.m_layer_table.Count(), 2);
    EXPECT_EQ(back.m_layer_table[1].m_name, ON_wString(L"Parts \u30AE\u30A2"));
    EXPECT_EQ(back.m_layer_table[1].m_layer_index, 1);
    EXPECT_EQ(back.m_layer_table[0].m_layer_id, model.m_layer_table[0].m_layer_id);
    ASSERT_EQ(back.m_material_table.Count(), 1);
    EXPECT_EQ(back.m_material_table[0].m_material_name, ON_wString(L"Steel"));
    EXPECT_EQ(back.m_settings.m_ModelUnitsAndTolerances.m_unit_system, ON::LengthUnitSystem::Millimeters);
    EXPECT_EQ(back.m_settings.m_ModelUnitsAndTolerances.MetersPerUnit(), 0.001);
    ASSERT_EQ(back.m_object_table.Count(), 2);
    EXPECT_TRUE(back.m_object_table[0].m_attributes.IsInstanceDefinitionObject());
    EXPECT_EQ(back.m_object_table[1].m_attributes.m_name, ON_wString(L"Bolt 1"));
    EXPECT_EQ(back.m_object_table[1].m_object->ObjectType(), ON::instance_reference);

    EXPECT_EQ(back.IDefIndex(model.m_idef_table[0].m_uuid), 0);
    EXPECT_EQ(back.IDefIndex(ON_nil_uuid), -1);
    EXPECT_EQ(back.ObjectIndex(model.m_object_table[1].m_attributes.m_uuid), 1);
    const ON_InstanceDefinition& idef = back.m_idef_table[0];
    ASSERT_EQ(idef.m_object_uuid.Count(), 1);
    EXPECT_EQ(back.ObjectIndex(idef.m_object_uuid[0]), 0);

    // Material from the layer: layer 1 has Steel; layer 0 none, so the default material.
    ON_Material m;
    back.GetRenderMaterial(1, m);
    EXPECT_EQ(m.m_material_name, ON_wString(L"Steel"));
    back.GetRenderMaterial(0, m);
    EXPECT_EQ(m.m_material_index, -1);
    EXPECT_EQ(static_cast<unsigned int>(m.m_diffuse), static_cast<unsigned int>(ON_Color(250, 250, 250)));
}

TEST_F(ModelTest, OnlyVersion4IsWrittenAndAFailedWriteKeepsTheOldFile)
{
    const std::filesystem::path path = m_tmp / "keep.3dm";
    std::ofstream(path) << "old";
    ONX_Model model;
    FillModel(model);
    std::string log_text;
    ON_TextLog log(log_text);
    EXPECT_FALSE(model.Write(path.string().c_str(), 3, nullptr, &log));
    EXPECT_NE(log_text.find("version-4"), std::string::npos);
    std::ifstream in(path);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "old");
    // A model without layers gets a default one.
    ONX_Model empty;
    ON_Buffer buffer;
    ON_BinaryArchiveBuffer ar(ON::write3dm, &buffer);
    ASSERT_TRUE(empty.Write(ar, 4, &log));
    ON_BinaryArchiveBuffer rd(ON::read3dm, &buffer);
    ONX_Model back;
    ASSERT_TRUE(back.Read(rd, &log)) << log_text;
    EXPECT_EQ(back.m_layer_table.Count(), 1);
}
