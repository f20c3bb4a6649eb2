#include <gtest/gtest.h>

#include <string>

#include "opennurbs.h"

namespace {

// The marks openNURBS gives sub-layers when it writes a newer model as version 4, for the parents' ids.
TEST(V4LayerName, SubLayersCarryTheMarkOfTheirParent)
{
    struct Case {
        const char* parent;
        const wchar_t* name;
    } cases[] = {
        {"00000000-0000-0000-0000-000000000000", L"Part"},
        {"00000000-0000-0000-0000-000000000001", L"Part (0001)"},
        {"00000000-0000-0000-0000-000000000100", L"Part (0100)"},
        {"10000000-0000-0000-0000-000000000000", L"Part (553d)"},
        {"8a5e535f-804d-454f-82cb-8773037b218e", L"Part (7c74)"},
        {"cce712aa-4982-ca47-b776-469e56872a1a", L"Part (d141)"},
    };
    for (const Case& c : cases) {
        ON_Layer layer;
        layer.SetLayerName(L"Part");
        layer.m_parent_layer_id = ON_UuidFromString(c.parent);
        EXPECT_EQ(std::wstring(ON_V4LayerName(layer).Array()), std::wstring(c.name)) << c.parent;
    }
}

// Only a model read from a newer file gets the marks: a version-4 model keeps the names it has.
TEST(V4LayerName, OnlyNewerModelsAreRenamed)
{
    for (int version : {4, 70}) {
        ONX_Model model;
        model.m_3dm_file_version = version;
        ON_Layer& top = model.m_layer_table.AppendNew();
        top.SetLayerName(L"Top");
        top.m_layer_id = ON_UuidFromString("00000000-0000-0000-0000-000000000001");
        ON_Layer& sub = model.m_layer_table.AppendNew();
        sub.SetLayerName(L"Sub");
        sub.m_parent_layer_id = top.m_layer_id;
        ON_Buffer buffer;
        {
            ON_BinaryArchiveBuffer out(ON::write3dm, &buffer);
            ASSERT_TRUE(model.Write(out, 4));
        }
        ON_BinaryArchiveBuffer in(ON::read3dm, &buffer);
        ONX_Model back;
        ASSERT_TRUE(back.Read(in));
        ASSERT_EQ(back.m_layer_table.Count(), 2);
        EXPECT_EQ(std::wstring(back.m_layer_table[0].m_name.Array()), L"Top");
        EXPECT_EQ(std::wstring(back.m_layer_table[1].m_name.Array()), version >= 50 ? L"Sub (0001)" : L"Sub");
    }
}

}  // namespace
