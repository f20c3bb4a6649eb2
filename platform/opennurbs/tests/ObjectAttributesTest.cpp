#include <gtest/gtest.h>

#include <functional>

#include "ChunkRoundTrip.h"
#include "opennurbs.h"

// The item list that version-5 and newer files store for object attributes.

namespace {

// Writes `body` inside an attributes chunk of an archive of `version`, then reads the attributes back.
bool ReadBack(int version, const std::function<void(ON_BinaryArchive&)>& body, ON_3dmObjectAttributes& attributes)
{
    return KyTest::ReadBackChunk(TCODE_OBJECT_RECORD_ATTRIBUTES, version, body,
                                 [&](ON_BinaryArchive& ar) { return attributes.Read(ar); });
}

const ON_UUID kId = ON_UuidFromString("2D1C5F33-3F54-8548-3594-4A5938C1A260");

void Header(ON_BinaryArchive& ar, int minor, int layer)
{
    ar.Write3dmChunkVersion(2, minor);
    ar.WriteUuid(kId);
    ar.WriteInt(layer);
}

}  // namespace

TEST(ObjectAttributes, ItemsOverrideTheDefaultsInOrder)
{
    ON_3dmObjectAttributes a;
    ASSERT_TRUE(ReadBack(
        70,
        [](ON_BinaryArchive& ar) {
            Header(ar, 1, 3);
            ar.WriteChar(static_cast<unsigned char>(1));
            ar.WriteString(ON_wString(L"Oil plug"));
            ar.WriteChar(static_cast<unsigned char>(4));  // material index
            ar.WriteInt(2);
            ar.WriteChar(static_cast<unsigned char>(6));  // colour
            ar.WriteColor(ON_Color(10, 20, 30));
            ar.WriteChar(static_cast<unsigned char>(11));  // visible
            ar.WriteBool(false);
            ar.WriteChar(static_cast<unsigned char>(13));  // colour source: object
            ar.WriteChar(static_cast<unsigned char>(1));
            ar.WriteChar(static_cast<unsigned char>(16));  // material source: object
            ar.WriteChar(static_cast<unsigned char>(1));
            ar.WriteChar(static_cast<unsigned char>(18));  // groups
            ar.WriteInt(2);
            ar.WriteInt(4);
            ar.WriteInt(7);
            ar.WriteChar(static_cast<unsigned char>(19));  // page space
            ar.WriteChar(static_cast<unsigned char>(2));
            ar.WriteChar(static_cast<unsigned char>(22));  // display order
            ar.WriteInt(-5);
            ar.WriteChar(static_cast<unsigned char>(0));
        },
        a));
    EXPECT_EQ(a.m_uuid, kId);
    EXPECT_EQ(a.m_layer_index, 3);
    EXPECT_EQ(a.m_name, ON_wString(L"Oil plug"));
    EXPECT_EQ(a.m_material_index, 2);
    EXPECT_EQ(static_cast<unsigned int>(a.m_color), static_cast<unsigned int>(ON_Color(10, 20, 30)));
    EXPECT_FALSE(a.IsVisible());
    EXPECT_EQ(a.ColorSource(), ON::color_from_object);
    EXPECT_EQ(a.MaterialSource(), ON::material_from_object);
    ASSERT_EQ(a.GroupCount(), 2);
    EXPECT_EQ(a.GroupList()[1], 7);
    EXPECT_EQ(a.m_space, ON::page_space);
    EXPECT_EQ(a.m_display_order, -5);
    // Defaults of the items left out.
    EXPECT_EQ(a.m_linetype_index, -1);
    EXPECT_EQ(a.m_wire_density, 1);
    EXPECT_EQ(a.Mode(), ON::normal_object);
}

TEST(ObjectAttributes, ABlockMemberKeepsItsModeAndNewerItemsEndTheList)
{
    ON_3dmObjectAttributes a;
    ASSERT_TRUE(ReadBack(
        70,
        [](ON_BinaryArchive& ar) {
            Header(ar, 13, 1);
            ar.WriteChar(static_cast<unsigned char>(12));  // mode: block member
            ar.WriteChar(static_cast<unsigned char>(3));
            ar.WriteChar(static_cast<unsigned char>(33));  // a newer item (linetype pattern scale)...
            ar.WriteDouble(2.0);
            ar.WriteChar(static_cast<unsigned char>(0));  // ...and the rest are skipped with the chunk
        },
        a));
    EXPECT_TRUE(a.IsInstanceDefinitionObject());
    EXPECT_TRUE(a.IsVisible());
    EXPECT_EQ(a.m_layer_index, 1);

    // Minor 0 knows no display order: it ends the list there.
    ASSERT_TRUE(ReadBack(
        50,
        [](ON_BinaryArchive& ar) {
            Header(ar, 0, 0);
            ar.WriteChar(static_cast<unsigned char>(22));
            ar.WriteInt(9);
            ar.WriteChar(static_cast<unsigned char>(0));
        },
        a));
    EXPECT_EQ(a.m_display_order, 0);
}

TEST(ObjectAttributes, DamagedItemsFail)
{
    ON_3dmObjectAttributes a;
    // A name longer than the chunk.
    EXPECT_FALSE(ReadBack(
        60,
        [](ON_BinaryArchive& ar) {
            Header(ar, 1, 0);
            ar.WriteChar(static_cast<unsigned char>(1));
            ar.WriteInt(1000);
        },
        a));
    // The list runs past the chunk without its end.
    EXPECT_FALSE(ReadBack(
        60,
        [](ON_BinaryArchive& ar) {
            Header(ar, 1, 0);
            ar.WriteChar(static_cast<unsigned char>(10));
            ar.WriteInt(2);
        },
        a));
}
