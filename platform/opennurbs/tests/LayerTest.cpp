#include <gtest/gtest.h>

#include "opennurbs.h"

namespace {
TEST(Layer, DefaultsAndNames)
{
    ON_Layer layer;
    EXPECT_EQ(layer.LayerIndex(), ON_UNSET_INT_INDEX);
    EXPECT_EQ(layer.IgesLevel(), -1);
    EXPECT_EQ(layer.RenderMaterialIndex(), -1);
    EXPECT_EQ(layer.LinetypeIndex(), -1);
    EXPECT_EQ(layer.Color(), ON_Color(0, 0, 0));
    EXPECT_TRUE(layer.m_plot_color.IsUnset());
    EXPECT_EQ(layer.PlotColor(), layer.Color());
    EXPECT_EQ(layer.PlotWeight(), 0.0);
    EXPECT_TRUE(layer.IsVisible());
    EXPECT_FALSE(layer.IsLocked());
    EXPECT_TRUE(layer.m_bExpanded);
    EXPECT_TRUE(ON_UuidIsNil(layer.m_layer_id));
    EXPECT_TRUE(ON_UuidIsNil(layer.m_parent_layer_id));
    EXPECT_FALSE(layer.IsValid());
    EXPECT_EQ(layer.ObjectType(), ON::layer_object);

    EXPECT_TRUE(layer.SetLayerName(L"  Body 01 "));
    EXPECT_EQ(layer.LayerName(), L"Body 01");
    EXPECT_TRUE(layer.IsValid());
    EXPECT_FALSE(layer.SetLayerName(L"   "));
    layer.SetLayerName("\xE9\x83\xA8\xE5\x93\x81");  // UTF-8 in
    EXPECT_EQ(layer.LayerName().Length(), 2);
    layer.SetLayerIndex(4);
    EXPECT_EQ(layer.m_layer_index, 4);
    layer.SetPlotColor(ON_Color(1, 2, 3));
    EXPECT_EQ(layer.PlotColor(), ON_Color(1, 2, 3));
    layer.SetLocked(true);
    EXPECT_TRUE(layer.IsVisibleAndLocked());
    EXPECT_FALSE(layer.IsVisibleAndNotLocked());
}

TEST(Layer, ObjectArrayCopiesAndCasts)
{
    ON_ObjectArray<ON_Layer> layers;
    for (int i = 0; i < 3; ++i) {
        ON_Layer& l = layers.AppendNew();
        l.SetLayerIndex(i);
        ON_CreateUuid(l.m_layer_id);
        if (i > 0) l.m_parent_layer_id = layers[i - 1].m_layer_id;
    }
    const ON_ObjectArray<ON_Layer> copy = layers;
    ASSERT_EQ(copy.Count(), 3);
    EXPECT_EQ(copy[2].m_parent_layer_id, layers[1].m_layer_id);
    EXPECT_EQ(copy[2].ModelObjectId(), layers[2].m_layer_id);
    const ON_Object* o = &copy[1];
    EXPECT_EQ(ON_Layer::Cast(o), &copy[1]);
    EXPECT_EQ(ON_Material::Cast(o), nullptr);
}

TEST(ObjectAttributes, DefaultsModesAndSources)
{
    ON_3dmObjectAttributes a;
    EXPECT_TRUE(ON_UuidIsNil(a.m_uuid));
    EXPECT_EQ(a.m_layer_index, 0);
    EXPECT_EQ(a.m_linetype_index, -1);
    EXPECT_EQ(a.m_material_index, -1);
    EXPECT_EQ(a.m_color, ON_Color(0, 0, 0));
    EXPECT_EQ(a.m_plot_color, ON_Color(0, 0, 0));
    EXPECT_EQ(a.m_wire_density, 1);
    EXPECT_EQ(a.m_space, ON::model_space);
    EXPECT_EQ(a.m_object_decoration, ON::no_object_decoration);
    EXPECT_TRUE(a.m_rendering_attributes.m_bCastsShadows);
    EXPECT_TRUE(a.m_rendering_attributes.m_bReceivesShadows);
    EXPECT_TRUE(a.IsVisible());
    EXPECT_EQ(a.Mode(), ON::normal_object);
    EXPECT_EQ(a.ColorSource(), ON::color_from_layer);
    EXPECT_EQ(a.MaterialSource(), ON::material_from_layer);
    EXPECT_EQ(a.LinetypeSource(), ON::linetype_from_layer);
    EXPECT_EQ(a.PlotColorSource(), ON::plot_color_from_layer);
    EXPECT_EQ(a.PlotWeightSource(), ON::plot_weight_from_layer);

    a.SetMaterialSource(1);
    a.SetColorSource(ON::color_from_object);
    EXPECT_EQ(a.MaterialSource(), ON::material_from_object);
    EXPECT_EQ(a.ColorSource(), ON::color_from_object);
    a.SetMaterialSource(2);  // not a material source
    EXPECT_EQ(a.MaterialSource(), ON::material_from_layer);

    a.SetMode(ON::hidden_object);
    EXPECT_FALSE(a.IsVisible());
    a.SetVisible(true);
    EXPECT_EQ(a.Mode(), ON::normal_object);
    a.SetMode(ON::locked_object);
    a.SetVisible(false);
    EXPECT_EQ(a.Mode(), ON::hidden_object);
    a.SetMode(ON::idef_object);
    EXPECT_TRUE(a.IsInstanceDefinitionObject());
    a.SetVisible(false);
    EXPECT_EQ(a.Mode(), ON::idef_object);
    EXPECT_FALSE(a.IsVisible());
}

TEST(ObjectAttributes, GroupsCopyAndCompare)
{
    ON_3dmObjectAttributes a;
    a.AddToGroup(3);
    a.AddToGroup(1);
    a.AddToGroup(3);
    a.AddToGroup(-1);
    EXPECT_EQ(a.GroupCount(), 2);
    EXPECT_TRUE(a.IsInGroup(1));
    ON_3dmObjectAttributes b = a;
    EXPECT_TRUE(a == b);
    b.RemoveFromGroup(3);
    EXPECT_EQ(b.GroupCount(), 1);
    EXPECT_FALSE(a == b);
    ON_CreateUuid(b.m_uuid);
    b.m_layer_index = 2;
    EXPECT_TRUE(b.IsValid());
    b.RemoveFromAllGroups();
    EXPECT_EQ(b.GroupList(), nullptr);
}
}  // namespace
