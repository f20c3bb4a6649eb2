/*
 * Writes block definitions and materials field by field into a memory archive and checks what the
 * library's readers make of them. ReadBack wraps a writer in a class-data chunk and hands the same
 * archive version to the reader; Definition nests ModelAttributes inside its own chunk. The fields
 * carry no names, so the order of the write calls is the format, and each chunk begun has to be
 * ended before the one around it. Two damaged records check that the readers report failure.
 */
#include <gtest/gtest.h>

#include <functional>

#include "ChunkRoundTrip.h"
#include "opennurbs.h"

// Block definitions and materials as version-6 and newer files store them: the component's id, index and name
// first, in one of two attribute blocks, then the rest.

namespace {

// Writes `body` as the class data of an object in a version-`version` archive and reads it into `object`.
bool ReadBack(const std::function<void(ON_BinaryArchive&)>& body, ON_Object& object, int version = 70)
{
    // The result is true only if the object's Read succeeds and the surrounding chunk also closes
    // properly.
    return KyTest::ReadBackChunk(TCODE_OPENNURBS_CLASS_DATA, version, body,
                                 [&](ON_BinaryArchive& ar) { return object.Read(ar); });
}

// The two ids differ so that a reader which mixes up the component's id with another id is caught.
const ON_UUID kId = ON_UuidFromString("74CA337B-D7C2-094E-9444-230BF73EDCF2");
const ON_UUID kMember = ON_UuidFromString("2D1C5F33-3F54-8548-3594-4A5938C1A260");

// The model-attributes chunk: a status byte per group (serial numbers, id, type, index, name).
void ModelAttributes(ON_BinaryArchive& ar, unsigned char name_status)
{
    // Status 1 means the value follows and status 2 means unset, with nothing after it. The three
    // serial numbers share a single status byte.
    ar.BeginWrite3dmChunk(TCODE_MODEL_ATTRIBUTES_CHUNK, 1, 0);
    ar.WriteChar(static_cast<unsigned char>(1));
    for (int i = 0; i < 3; ++i) ar.WriteInt(7);
    ar.WriteChar(static_cast<unsigned char>(1));
    ar.WriteUuid(kId);
    ar.WriteChar(static_cast<unsigned char>(2));  // type: unset
    ar.WriteChar(static_cast<unsigned char>(1));
    ar.WriteInt(4);
    ar.WriteChar(name_status);
    // The string is written for status 1 only. With 2 the record is still well formed, while 5
    // makes it a damaged one.
    if (name_status == 1) ar.WriteString(ON_wString(L"M6 bolt"));
    ar.EndWrite3dmChunk();
}

// The linked flag drives three places that have to agree: the update type, the bool before the
// link data, and the link chunk itself.
void Definition(ON_BinaryArchive& ar, unsigned char name_status, bool linked)
{
    ar.BeginWrite3dmAnonymousChunk(0);
    ModelAttributes(ar, name_status);
    // The tests expect 3 to read back as linked_def and 1 as static_def.
    ar.WriteInt(linked ? 3u : 1u);
    ar.BeginWrite3dmAnonymousChunk(0);  // units: millimetres
    ar.WriteInt(2u);
    ar.WriteDouble(1.0);
    ar.WriteString(ON_wString());
    ar.EndWrite3dmChunk();
    ar.WriteString(ON_wString(L"a bolt"));
    ar.WriteString(ON_wString());
    ar.WriteString(ON_wString());
    ON_BoundingBox box(ON_3dPoint(-3, -3, -20), ON_3dPoint(3, 3, 4));
    ar.WriteBoundingBox(box);
    ar.WriteBool(true);
    // The member count comes before the ids, so adding a member means changing this number as
    // well.
    ar.WriteInt(1);
    ar.WriteUuid(kMember);
    ar.WriteBool(linked);
    if (linked) {
        ar.BeginWrite3dmAnonymousChunk(0);
        ar.BeginWrite3dmAnonymousChunk(1);  // file reference
        ar.WriteString(ON_wString(L"/parts/bolt.3dm"));
        ar.WriteString(ON_wString(L"bolt.3dm"));
        ar.EndWrite3dmChunk();
        // These are read back as the update depth, 1, and the appearance of linked components, 2.
        ar.WriteInt(1);
        ar.WriteInt(2u);
        ar.WriteBool(false);
        ar.EndWrite3dmChunk();
    }
    ar.EndWrite3dmChunk();
}

}  // namespace

TEST(ComponentForm, BlockDefinitionTakesItsIdNameAndMembers)
{
    ON_InstanceDefinition idef;
    ASSERT_TRUE(ReadBack([](ON_BinaryArchive& ar) { Definition(ar, 1, false); }, idef));
    EXPECT_EQ(idef.m_uuid, kId);
    EXPECT_EQ(idef.m_name, ON_wString(L"M6 bolt"));
    EXPECT_EQ(idef.m_description, ON_wString(L"a bolt"));
    EXPECT_EQ(idef.m_us_unit_system, 2u);
    ASSERT_EQ(idef.m_object_uuid.Count(), 1);
    EXPECT_EQ(idef.m_object_uuid[0], kMember);
    EXPECT_DOUBLE_EQ(idef.m_bbox.m_min.z, -20.0);
    EXPECT_EQ(idef.m_idef_update_type, ON_InstanceDefinition::static_def);
}

// Of the two paths in the file reference, the full one written first has to end up in
// m_source_archive, not the relative "bolt.3dm".
TEST(ComponentForm, LinkedBlockDefinitionKeepsItsFile)
{
    ON_InstanceDefinition idef;
    // An unset name leaves the definition unnamed.
    ASSERT_TRUE(ReadBack([](ON_BinaryArchive& ar) { Definition(ar, 2, true); }, idef));
    EXPECT_TRUE(idef.m_name.IsEmpty());
    EXPECT_EQ(idef.m_idef_update_type, ON_InstanceDefinition::linked_def);
    EXPECT_EQ(idef.m_source_archive, ON_wString(L"/parts/bolt.3dm"));
    EXPECT_EQ(idef.m_idef_update_depth, 1);
    EXPECT_EQ(idef.m_linked_component_appearance, 2u);
}

TEST(ComponentForm, DamagedAttributeBlocksFail)
{
    ON_InstanceDefinition idef;
    EXPECT_FALSE(ReadBack([](ON_BinaryArchive& ar) { Definition(ar, 5, false); }, idef));  // no such status
    ON_Material material;
    EXPECT_FALSE(ReadBack(
        [](ON_BinaryArchive& ar) {
            ar.BeginWrite3dmAnonymousChunk(0);
            ar.BeginWrite3dmAnonymousChunk(0);
            ar.WriteInt(0x08u);  // a name follows, but not all of it
            // The string announces 50 characters and the chunk ends straight after, so the reader
            // runs out of data and has to return false.
            ar.WriteInt(50);
            ar.EndWrite3dmChunk();
            ar.EndWrite3dmChunk();
        },
        material));
}

TEST(ComponentForm, MaterialTakesItsIdIndexAndName)
{
    const ON_UUID plugin = ON_UuidFromString("16592D58-4A2F-401D-BF5E-3B87741C1B1B");
    ON_Material material;
    ASSERT_TRUE(ReadBack(
        [&](ON_BinaryArchive& ar) {
            ar.BeginWrite3dmAnonymousChunk(0);
            ar.BeginWrite3dmAnonymousChunk(0);
            // Each bit announces a field, and the fields follow in bit order: 0x01 the id, 0x04
            // the index, 0x08 the name, 0x10 the two status numbers. Setting a bit without writing
            // its field would shift everything after it.
            ar.WriteInt(0x01u | 0x04u | 0x08u | 0x10u);
            ar.WriteUuid(kId);
            ar.WriteInt(3);
            ar.WriteString(ON_wString(L"Brass"));
            ar.WriteInt(0u);  // status mask and value
            ar.WriteInt(0u);
            ar.EndWrite3dmChunk();
            ar.WriteUuid(plugin);
            // The second of the six colours is the diffuse one. It differs from the others, so a
            // reader that is off by one colour fails the check.
            for (const ON_Color c : {ON_Color(1, 2, 3), ON_Color(200, 170, 60), ON_Color(0, 0, 0),
                                     ON_Color(255, 255, 255), ON_Color(255, 255, 255), ON_Color(255, 255, 255)})
                ar.WriteColor(c);
            // The first value comes back as the index of refraction, 1.5, and the third as the
            // shine, 128.
            for (double d : {1.5, 0.25, 128.0, 0.0}) ar.WriteDouble(d);
            ar.BeginWrite3dmAnonymousChunk(0);
            ar.WriteInt(0u);
            ar.EndWrite3dmChunk();
            ar.WriteInt(0);  // channels
            ar.WriteBool(true);
            ar.WriteBool(false);
            ar.WriteBool(true);
            // Only the last of these, 1.6, is checked, as the Fresnel index of refraction.
            for (double d : {0.5, 0.75, 1.6}) ar.WriteDouble(d);
            ar.WriteUuid(kMember);
            ar.WriteBool(true);
            ar.EndWrite3dmChunk();
        },
        material));
    EXPECT_EQ(material.m_material_id, kId);
    EXPECT_EQ(material.m_material_index, 3);
    EXPECT_EQ(material.m_material_name, ON_wString(L"Brass"));
    EXPECT_EQ(material.m_plugin_id, plugin);
    EXPECT_EQ(static_cast<unsigned int>(material.m_diffuse), static_cast<unsigned int>(ON_Color(200, 170, 60)));
    EXPECT_DOUBLE_EQ(material.m_index_of_refraction, 1.5);
    EXPECT_DOUBLE_EQ(material.m_shine, 128.0);
    EXPECT_TRUE(material.m_bShared);
    EXPECT_TRUE(material.m_bFresnelReflections);
    EXPECT_DOUBLE_EQ(material.m_fresnel_index_of_refraction, 1.6);
    EXPECT_EQ(material.m_rdk_material_instance_id, kMember);
    EXPECT_TRUE(material.m_bUseDiffuseTextureAlphaForObjectTransparencyTexture);
}
