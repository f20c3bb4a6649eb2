/*
 * Loads sample files from the test data and checks what ONX_Model makes of them. The first test
 * holds two models side by side and compares row i of one with row i of the other, so table order
 * matters as well as content. The second applies the same fixed expectations to one file after
 * another. ReadOrFail does the loading for both and shows the reader's log on failure, and Utf8
 * turns names into text for traces and comparisons.
 */
#include <gtest/gtest.h>

#include <string>

#include "kytest/TestData.h"
#include "opennurbs.h"

// The same models saved as different archive versions read into the same tables, attributes and render materials.

namespace {

// The result is a copy made before the temporary ON_String is destroyed, so it stays valid for the
// caller.
std::string Utf8(const ON_wString& s)
{
    return ON_String(s).Array();
}

// The model is an out parameter because ASSERT_TRUE needs a function returning void. A failure
// ends only this function: the caller goes on with whatever the model holds, and its own table
// checks follow.
void ReadOrFail(const std::filesystem::path& file, ONX_Model& model)
{
    std::string text;
    ON_TextLog log(text);
    ASSERT_TRUE(model.Read(file.string().c_str(), &log)) << file << ": " << text;
}

}  // namespace

TEST(ModelVersions, TheVersion7GearboxReadsAsItsVersion4Twin)
{
    KY_REQUIRE_TESTDATA(v4_file, "3dm/samples/gearbox-v4.3dm");
    KY_REQUIRE_TESTDATA(v7_file, "3dm/samples/gearbox-v7.3dm");
    ONX_Model v4, v7;
    ReadOrFail(v4_file, v4);
    ReadOrFail(v7_file, v7);
    EXPECT_EQ(v7.m_3dm_file_version, 70);
    EXPECT_GE(v7.m_3dm_opennurbs_version, 0x80000000u);
    EXPECT_EQ(v7.m_settings.m_ModelUnitsAndTolerances.m_unit_system, ON::LengthUnitSystem::Millimeters);
    EXPECT_DOUBLE_EQ(v7.m_settings.m_ModelUnitsAndTolerances.m_absolute_tolerance, 0.01);

    // Equal counts are asserted before the loop because v7's count also bounds the index into v4's
    // table.
    ASSERT_EQ(v7.m_material_table.Count(), v4.m_material_table.Count());
    for (int i = 0; i < v7.m_material_table.Count(); ++i) {
        const ON_Material& a = v4.m_material_table[i];
        const ON_Material& b = v7.m_material_table[i];
        // The trace adds the name to a failure in this pass of the loop, which would otherwise not
        // tell the row.
        SCOPED_TRACE(Utf8(b.m_material_name));
        EXPECT_EQ(b.m_material_name, a.m_material_name);
        EXPECT_EQ(b.m_material_id, a.m_material_id);
        // The stored index must equal the row, since layers and objects refer to materials by that
        // number.
        EXPECT_EQ(b.m_material_index, i);
        // The cast compares the packed channels of the colour in one step and prints them as a
        // number on failure.
        EXPECT_EQ(static_cast<unsigned int>(b.m_diffuse), static_cast<unsigned int>(a.m_diffuse));
        EXPECT_EQ(static_cast<unsigned int>(b.m_specular), static_cast<unsigned int>(a.m_specular));
        EXPECT_DOUBLE_EQ(b.m_shine, a.m_shine);
        EXPECT_DOUBLE_EQ(b.m_transparency, a.m_transparency);
    }

    // Layer names differ (the version-4 file holds sub-layer names made unique); everything else agrees.
    ASSERT_EQ(v7.m_layer_table.Count(), v4.m_layer_table.Count());
    for (int i = 0; i < v7.m_layer_table.Count(); ++i) {
        const ON_Layer& a = v4.m_layer_table[i];
        const ON_Layer& b = v7.m_layer_table[i];
        SCOPED_TRACE(Utf8(b.m_name));
        EXPECT_EQ(b.m_layer_id, a.m_layer_id);
        EXPECT_EQ(b.m_parent_layer_id, a.m_parent_layer_id);
        // Comparing bare indices is meaningful because the two material tables were found to agree
        // row by row above.
        EXPECT_EQ(b.RenderMaterialIndex(), a.RenderMaterialIndex());
        EXPECT_EQ(static_cast<unsigned int>(b.m_color), static_cast<unsigned int>(a.m_color));
        EXPECT_EQ(b.IsVisible(), a.IsVisible());
    }

    ASSERT_EQ(v7.m_idef_table.Count(), 1);
    ASSERT_EQ(v4.m_idef_table.Count(), 1);
    EXPECT_EQ(v7.m_idef_table[0].m_name, v4.m_idef_table[0].m_name);
    EXPECT_EQ(v7.m_idef_table[0].m_uuid, v4.m_idef_table[0].m_uuid);
    EXPECT_EQ(v7.m_idef_table[0].m_idef_update_type, ON_InstanceDefinition::static_def);
    ASSERT_EQ(v7.m_idef_table[0].m_object_uuid.Count(), 2);
    for (int k = 0; k < 2; ++k) {
        // The definition holds ids, and ObjectIndex turns each into a row. It gives -1 for an
        // unknown id, so the ASSERT below keeps a negative index away from the table.
        const int member = v7.ObjectIndex(v7.m_idef_table[0].m_object_uuid[k]);
        ASSERT_GE(member, 0);
        EXPECT_TRUE(v7.m_object_table[member].m_attributes.IsInstanceDefinitionObject());
    }

    ASSERT_EQ(v7.m_object_table.Count(), v4.m_object_table.Count());
    int object_materials = 0;
    for (int i = 0; i < v7.m_object_table.Count(); ++i) {
        const ON_3dmObjectAttributes& a = v4.m_object_table[i].m_attributes;
        const ON_3dmObjectAttributes& b = v7.m_object_table[i].m_attributes;
        SCOPED_TRACE(Utf8(b.m_name));
        EXPECT_EQ(b.m_uuid, a.m_uuid);
        EXPECT_EQ(b.m_name, a.m_name);
        EXPECT_EQ(b.m_layer_index, a.m_layer_index);
        EXPECT_EQ(b.Mode(), a.Mode());
        EXPECT_EQ(b.IsVisible(), a.IsVisible());
        EXPECT_EQ(b.ColorSource(), a.ColorSource());
        EXPECT_EQ(static_cast<unsigned int>(b.m_color), static_cast<unsigned int>(a.m_color));
        EXPECT_EQ(b.MaterialSource(), a.MaterialSource());
        EXPECT_EQ(b.m_material_index, a.m_material_index);
        EXPECT_EQ(b.m_linetype_index, a.m_linetype_index);
        EXPECT_EQ(b.m_wire_density, a.m_wire_density);
        ON_Material ma, mb;
        // Each model resolves the material through its own tables, so this tests the outcome of
        // source, layer and index together and not just the stored fields.
        v4.GetRenderMaterial(i, ma);
        v7.GetRenderMaterial(i, mb);
        EXPECT_EQ(mb.m_material_name, ma.m_material_name);
        EXPECT_EQ(mb.m_material_index, ma.m_material_index);
        // Looking at b alone is enough, as its source has just been compared with a's.
        if (b.MaterialSource() == ON::material_from_object) ++object_materials;
    }
    // The oil plug's brass is set on the object, the other materials come from the layers.
    EXPECT_EQ(object_materials, 1);
}

// The tutorial mesh with a material, in the three newer versions: the mesh takes the file's only material.
TEST(ModelVersions, TheMeshWithAMaterialResolvesItInEveryVersion)
{
    // Counts the files that were found. Absent ones are passed over, and if the count stays 0 the
    // test reports itself as skipped instead of passing without a check.
    int tested = 0;
    for (const char* name : {"3dm/V5/v5_my_mesh_with_material.3dm", "3dm/V6/my_mesh_with_material.3dm",
                             "3dm/V7/v7_my_mesh_with_material.3dm"}) {
        const auto file = KyTest::FindTestData(name);
        if (!file) continue;
        ++tested;
        SCOPED_TRACE(name);
        ONX_Model model;
        ReadOrFail(*file, model);
        // A failed ASSERT leaves the whole test, so the files after this one are then not
        // examined.
        ASSERT_EQ(model.m_object_table.Count(), 1);
        ASSERT_EQ(model.m_material_table.Count(), 1);
        ON_Material material;
        model.GetRenderMaterial(0, material);
        // Index 0 is the row in the file's table. The built-in default material would show -1
        // here.
        EXPECT_EQ(material.m_material_index, 0);
        EXPECT_EQ(Utf8(material.m_material_name), "my render material");
        EXPECT_FALSE(model.m_material_table[0].m_material_id == ON_nil_uuid);
    }
    if (tested == 0) GTEST_SKIP() << "no 3dm test files under " << KyTest::TestDataDir();
}
