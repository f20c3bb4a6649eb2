/*
 * Builds small models in memory, writes them to a path or into an ON_Buffer, reads them into a
 * fresh ONX_Model and compares tables, settings and lookups. FillModel supplies the common
 * content, and the tests rely on the order in which it appends: material 0, layers 0 and 1,
 * definition 0, objects 0 and 1. The fixture tests put their files in m_tmp, and most pass a text
 * log whose contents are printed when a read or write fails. The adapter test needs no model: it
 * runs an archive over part of a shared buffer and checks that the values around it survive.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "kytest/SpecialFiles.h"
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
    // Layers refer to materials by table row, and row 0 is Steel. Layer 0 keeps its default index,
    // which the render material lookups below depend on.
    model.m_layer_table[1].m_material_index = 0;
    model.m_settings.m_ModelUnitsAndTolerances.m_unit_system = ON::LengthUnitSystem::Millimeters;

    ON_InstanceDefinition& idef = model.m_idef_table.AppendNew();
    ON_CreateUuid(idef.m_uuid);
    idef.m_name = L"Bolt";
    ONX_Model_Object& member = model.m_object_table.AppendNew();
    member.m_object = new ON_Point(1, 2, 3);
    // This flag hands the heap object to the model, which then deletes it. Without it the point
    // would leak.
    member.m_bDeleteObject = true;
    ON_CreateUuid(member.m_attributes.m_uuid);
    // The mode marks the point as part of a definition, and the id list below ties it to this one.
    // Both are needed for the block to be consistent.
    member.m_attributes.SetMode(ON::idef_object);
    // Definitions list their members by id, so the id has to be created before it is appended
    // here.
    idef.m_object_uuid.Append(member.m_attributes.m_uuid);

    // The reference named member is not used past this append, because a growing table can move
    // its elements. The reference idef points into another table and stays usable.
    ONX_Model_Object& ref = model.m_object_table.AppendNew();
    auto* r = new ON_InstanceRef();
    // The link to the block is the definition's id, not its row, so it holds whatever order the
    // tables are stored in.
    r->m_instance_definition_uuid = idef.m_uuid;
    ref.m_object = r;
    ref.m_bDeleteObject = true;
    ref.m_attributes.m_layer_index = 1;
    ref.m_attributes.m_name = L"Bolt 1";
    ON_CreateUuid(ref.m_attributes.m_uuid);
}

}  // namespace

// The base class supplies m_tmp, the directory the tests write into.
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
    // FillModel never sets m_layer_index, so this expects the index to agree with the table row
    // after the round trip.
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

    // The ids come from the written model and the search runs in the read one, so a hit also shows
    // that the id survived the file. An id that is not found gives -1.
    EXPECT_EQ(back.IDefIndex(model.m_idef_table[0].m_uuid), 0);
    EXPECT_EQ(back.IDefIndex(ON_nil_uuid), -1);
    EXPECT_EQ(back.ObjectIndex(model.m_object_table[1].m_attributes.m_uuid), 1);
    const ON_InstanceDefinition& idef = back.m_idef_table[0];
    ASSERT_EQ(idef.m_object_uuid.Count(), 1);
    // The id stored in the definition leads back to object 0, the point.
    EXPECT_EQ(back.ObjectIndex(idef.m_object_uuid[0]), 0);

    // Material from the layer: layer 1 has Steel; layer 0 none, so the default material.
    ON_Material m;
    // The argument is an object row: object 1 is the block reference on layer 1, object 0 the
    // point, whose layer index FillModel leaves at its default.
    back.GetRenderMaterial(1, m);
    EXPECT_EQ(m.m_material_name, ON_wString(L"Steel"));
    // Here m still holds Steel, so the call must overwrite it, index included, for the checks on
    // the default material to pass.
    back.GetRenderMaterial(0, m);
    EXPECT_EQ(m.m_material_index, -1);
    EXPECT_EQ(static_cast<unsigned int>(m.m_diffuse), static_cast<unsigned int>(ON_Color(250, 250, 250)));
    EXPECT_EQ(m.m_material_id, ON_UuidFromString("CF2BE1DE-B81C-4D69-9418-DDE91D266086"));
}

TEST_F(ModelTest, OnlyVersion4IsWrittenAndAFailedWriteKeepsTheOldFile)
{
    const std::filesystem::path path = m_tmp / "keep.3dm";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before Write is tried on the same path.
    std::ofstream(path) << "old";
    ONX_Model model;
    FillModel(model);
    std::string log_text;
    ON_TextLog log(log_text);
    EXPECT_FALSE(model.Write(path.string().c_str(), 3, nullptr, &log));
    // The refusal also has to say in the log which version can be written.
    EXPECT_NE(log_text.find("version-4"), std::string::npos);
    std::ifstream in(path);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "old");
    // A model without layers gets a default one.
    ONX_Model empty;
    // Both archives take the buffer by pointer, so it is declared first and outlives them.
    ON_Buffer buffer;
    ON_BinaryArchiveBuffer ar(ON::write3dm, &buffer);
    ASSERT_TRUE(empty.Write(ar, 4, &log));
    ON_BinaryArchiveBuffer rd(ON::read3dm, &buffer);
    ONX_Model back;
    ASSERT_TRUE(back.Read(rd, &log)) << log_text;
    EXPECT_EQ(back.m_layer_table.Count(), 1);
}

// A file name at the file system's limit (255 bytes) is written through a temporary name that fits beside it, also
// when the target is itself a temporary name of a longer one; nothing is left beside the target.
TEST_F(ModelTest, NamesAtTheLimitAreWrittenThroughTemporariesThatFit)
{
    ONX_Model model;
    FillModel(model);
    for (const std::size_t length : {std::size_t(200), std::size_t(230), std::size_t(255)}) {
        SCOPED_TRACE(length);
        // The four characters of the extension count towards the limit: for 255 the stem is 251
        // letters, which leaves no room to add a suffix to the name.
        const std::filesystem::path path = m_tmp / (std::string(length - 4, 'M') + ".3dm");
        std::string log_text;
        ON_TextLog log(log_text);
        ASSERT_TRUE(model.Write(path.string().c_str(), 4, nullptr, &log)) << log_text;
        ONX_Model back;
        EXPECT_TRUE(back.Read(path.string().c_str(), &log)) << log_text;
        // With the target removed, whatever is still in the directory would be a leftover
        // temporary.
        std::filesystem::remove(path);
        EXPECT_TRUE(std::filesystem::is_empty(m_tmp.Path()));
    }
}

// A FIFO, socket or folder named as a model is refused at once, not waited on.
TEST_F(ModelTest, OnlyRegularFilesAreRead)
{
    for (const KyTest::SpecialFile& special : KyTest::MakeSpecialFiles(m_tmp.Path())) {
        SCOPED_TRACE(special.kind);
        std::string log_text;
        ON_TextLog log(log_text);
        // Starting from true means that the check below passes only if the call ran and returned
        // false.
        bool read = true;
        ONX_Model back;
        ASSERT_TRUE(KyTest::ReturnsWithoutWaiting(special, [&] { read = back.Read(special.path.c_str(), &log); }));
        EXPECT_FALSE(read);
        EXPECT_NE(log_text.find(special.path.string()), std::string::npos) << log_text;
    }
}

TEST_F(ModelTest, CustomUnitsKeepTheirScaleAndName)
{
    ONX_Model model;
    FillModel(model);
    // This is a reference into the model, so the assignments below change what Write stores.
    ON_3dmUnitsAndTolerances& units = model.m_settings.m_ModelUnitsAndTolerances;
    units.m_unit_system = ON::LengthUnitSystem::CustomUnits;
    units.m_custom_unit_scale = 250.0;  // custom units per metre
    units.m_custom_unit_name = L"quarter mm";
    units.m_absolute_tolerance = 0.05;
    ON_Buffer buffer;
    std::string log_text;
    ON_TextLog log(log_text);
    {
        // The inner scope ends the writing archive before another one is opened on the same
        // buffer.
        ON_BinaryArchiveBuffer ar(ON::write3dm, &buffer);
        ASSERT_TRUE(model.Write(ar, 4, &log)) << log_text;
    }
    ON_BinaryArchiveBuffer ar(ON::read3dm, &buffer);
    ONX_Model back;
    ASSERT_TRUE(back.Read(ar, &log)) << log_text;
    const ON_3dmUnitsAndTolerances& u = back.m_settings.m_ModelUnitsAndTolerances;
    EXPECT_EQ(u.m_unit_system, ON::LengthUnitSystem::CustomUnits);
    EXPECT_EQ(u.m_custom_unit_scale, 250.0);
    EXPECT_EQ(u.m_custom_unit_name, ON_wString(L"quarter mm"));
    // The comparison is exact although 0.05 has no exact binary form, so the archive has to keep
    // the double bit for bit.
    EXPECT_EQ(u.m_absolute_tolerance, 0.05);
    // The scale counts units per metre, so metres per unit is its reciprocal: 1 / 250 = 0.004.
    EXPECT_EQ(u.MetersPerUnit(), 1.0 / 250.0);
}

// An archive that serves a stretch of a larger stream, as the document archive's adapter does: positions count from
// its start, and its bytes sit between the stream's own without framing.
class OffsetArchive : public ON_BinaryArchive {
public:
    // The start is the buffer's position at construction, so the buffer must already stand at the
    // first byte of the stretch, for reading as for writing.
    OffsetArchive(ON::archive_mode mode, ON_Buffer& buffer)
        : ON_BinaryArchive(mode), m_buffer(buffer), m_start(buffer.CurrentPosition())
    {
    }
    // With the stretch starting at byte 8, buffer position 8 is reported as 0. Chunk code then
    // sees the same offsets wherever the stretch lies.
    std::uint64_t CurrentPosition() const override { return m_buffer.CurrentPosition() - m_start; }
    // A relative move is the same in both coordinate systems, so m_start plays no part.
    bool SeekFromCurrentPosition(std::int64_t offset) override { return m_buffer.SeekFromCurrentPosition(offset); }
    bool SeekFromStart(std::uint64_t offset) override
    {
        return m_buffer.SeekFromStart(static_cast<std::int64_t>(m_start + offset));
    }
    // This tells the end of the whole buffer, not of the stretch: bytes that the host wrote behind
    // the stretch still count as data ahead.
    bool AtEnd() const override { return m_buffer.AtEnd(); }

protected:
    size_t Read(size_t count, void* p) override { return static_cast<size_t>(m_buffer.Read(count, p)); }
    size_t Write(size_t count, const void* p) override { return static_cast<size_t>(m_buffer.Write(count, p)); }
    bool Flush() override { return true; }

private:
    // Held by reference, so the buffer must outlive the archive. Both move the same position,
    // which is what lets host and archive take turns.
    ON_Buffer& m_buffer;
    std::uint64_t m_start;
};

TEST(ModelAdapter, ObjectsAndValuesInterleaveWithTheHostStream)
{
    ON_Buffer buffer;
    const double before = 1.5, after = -2.25;
    buffer.Write(8, &before);
    ON_Xform xform = ON_Xform::IdentityTransformation;
    // An off-diagonal entry shows a mix-up of rows and columns: in a transposed matrix the 7 would
    // sit at [3][1].
    xform.m_xform[1][3] = 7.0;
    ON_LineCurve line(ON_3dPoint(0, 0, 0), ON_3dPoint(3, 4, 0));
    {
        OffsetArchive ar(ON::write, buffer);
        ASSERT_TRUE(ar.WriteXform(xform));
        ASSERT_TRUE(ar.WriteObject(line));  // chunk lengths are patched by seeking inside the stretch
    }
    // The archive left the buffer position behind the object, so this value follows its last byte
    // directly.
    buffer.Write(8, &after);
    buffer.SeekFromStart(0);
    double d = 0;
    // Reading the eight bytes of the first value brings the buffer to the place where the writing
    // archive started, as the next OffsetArchive needs.
    ASSERT_EQ(buffer.Read(8, &d), 8u);
    EXPECT_EQ(d, before);
    ON_Object* object = nullptr;
    {
        OffsetArchive ar(ON::read, buffer);
        ON_Xform x;
        ASSERT_TRUE(ar.ReadXform(x));
        EXPECT_EQ(x.m_xform[1][3], 7.0);
        ASSERT_EQ(ar.ReadObject(&object), 1);
        EXPECT_EQ(ar.BadCRCCount(), 0);
    }
    // ReadObject allocates the object and the caller owns it, so the pointer takes over before the
    // next ASSERT can leave the test.
    std::unique_ptr<ON_Object> keep(object);
    ASSERT_NE(ON_LineCurve::Cast(object), nullptr);
    EXPECT_EQ(ON_LineCurve::Cast(object)->m_line.to, ON_3dPoint(3, 4, 0));
    // This succeeds only if the object's reader stopped exactly at the end of its chunk.
    ASSERT_EQ(buffer.Read(8, &d), 8u);
    EXPECT_EQ(d, after);
}
