/*
 * Loads a 3dm archive into a model in memory, writes the model back as a version-4 archive, and
 * answers lookups in it. Reading empties the model, takes the start section and then one top-level
 * chunk at a time up to the end mark, except for version-1 files, whose body has its own reader.
 * After the tables, object ids are made unique, then indexed, and layers and materials are
 * renumbered to their table positions, which the lookups use as indices. Writing by file name goes
 * through a temporary file.
 */
#include "opennurbs.h"

#include "V1Body.h"
#include "kyfoundation/TemporaryName.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>

namespace {

// Stands for "no id": the id lookups refuse it, objects read with it get a fresh id, and so do
// layers when they are written.
constexpr ON_UUID kNilUuid{};

bool WriteShortChunk(ON_BinaryArchive& ar, unsigned int tc, std::int64_t value)
{
    return ar.BeginWrite3dmBigChunk(tc, value) && ar.EndWrite3dmChunk();
}

// Reads the records of one table: `each` reads the inside of a record chunk of `record_typecode` and returns false
// on damaged data. A chunk of another type at record level ends the table as damaged.
template <class Each>
bool ReadTable(ON_BinaryArchive& ar, unsigned int record_typecode, Each each)
{
    unsigned int tc = 0;
    std::int64_t value = 0;
    if (!ar.BeginRead3dmBigChunk(&tc, &value)) return false;
    bool ok = true;
    for (;;) {
        if (!ar.BeginRead3dmBigChunk(&tc, &value)) {
            ok = false;
            break;
        }
        // The end mark is what stops the loop; running out of chunks before it counts as damage.
        if (tc == TCODE_ENDOFTABLE) {
            ar.EndRead3dmChunk(true);
            break;
        }
        if (tc != record_typecode) {
            ar.ReportError("chunk %08X among the records of a table", tc);
            ar.EndRead3dmChunk(true);
            ok = false;
            break;
        }
        // The record is closed even when its contents were damaged, so that the last
        // EndRead3dmChunk closes the table and not the record.
        if (!each()) ok = false;
        if (!ar.EndRead3dmChunk()) ok = false;
        if (!ok) break;
    }
    return ar.EndRead3dmChunk(true) && ok;
}

// A table record holding one object of class T, appended to `table` in file order.
template <class T>
bool ReadComponentRecord(ON_BinaryArchive& ar, ON_ObjectArray<T>& table)
{
    // ReadObject gives 1 for an object that was read and 3 for a class it does not know. An object
    // of a known class that is not a T counts as damage.
    ON_Object* object = nullptr;
    const int rc = ar.ReadObject(&object);
    T* component = T::Cast(object);
    if (rc == 1 && component) {
        table.Append(*component);
        delete object;
        return true;
    }
    delete object;
    if (rc == 3) return true;  // unknown class: skipped
    ar.ReportError("damaged table record");
    return false;
}

// Takes the chunks inside one object record: type, object, attributes and end mark. Their order is
// not checked, and chunks of other types are stepped over. Nothing is appended before the end mark
// has been reached, so a damaged record leaves the table unchanged.
bool ReadObjectRecord(ON_BinaryArchive& ar, ON_ClassArray<ONX_Model_Object>& table, std::map<unsigned int, int>& unread)
{
    std::unique_ptr<ON_Object> object;
    ON_3dmObjectAttributes attributes;
    bool skipped = false;
    unsigned int type = ON::unknown_object_type;
    bool ok = true;
    for (;;) {
        unsigned int tc = 0;
        std::int64_t value = 0;
        // Only peeked at, because ReadObject opens the class chunk itself; the other chunks are
        // opened further down.
        if (!ar.PeekAt3dmBigChunkType(&tc, &value)) {
            ar.ReportError("object record without its end");
            return false;
        }
        if (tc == TCODE_OPENNURBS_CLASS) {
            ON_Object* read = nullptr;
            const int rc = ar.ReadObject(&read);
            // The unique_ptr takes over at once, so the object is freed on the early returns below
            // and replaced if a second class chunk follows.
            object.reset(read);
            if (rc == 3)
                skipped = true;
            else if (rc != 1)
                return false;
            continue;
        }
        if (!ar.BeginRead3dmBigChunk(&tc, &value)) return false;
        if (tc == TCODE_OBJECT_RECORD_TYPE) type = static_cast<unsigned int>(value);
        if (tc == TCODE_OBJECT_RECORD_ATTRIBUTES && !attributes.Read(ar)) {
            ar.ReportError("damaged object attributes");
            ok = false;
        }
        if (!ar.EndRead3dmChunk(tc != TCODE_OBJECT_RECORD_ATTRIBUTES)) ok = false;
        if (!ok || tc == TCODE_OBJECT_RECORD_END) break;
        if (tc == 0) {
            ar.ReportError("chunk of type 0 in an object record");
            return false;
        }
    }
    if (!ok) return false;
    // Without a type chunk in the record, type is still unknown_object_type, so such objects are
    // counted together under that key.
    if (skipped) ++unread[type];
    if (skipped || !object) return true;  // classes the system does not read are not in the table
    ONX_Model_Object& mo = table.AppendNew();
    // Ownership moves from the unique_ptr to the table entry; m_bDeleteObject makes the entry's
    // Destroy() delete the object.
    mo.m_object = object.release();
    mo.m_bDeleteObject = true;
    mo.m_attributes = attributes;
    return true;
}

// Counts the records of a table that the system keeps only as a number.
bool CountTable(ON_BinaryArchive& ar, int* count)
{
    unsigned int tc = 0;
    std::int64_t value = 0;
    if (!ar.BeginRead3dmBigChunk(&tc, &value)) return false;
    bool ok = true;
    for (;;) {
        if (!ar.BeginRead3dmBigChunk(&tc, &value)) {
            ok = false;
            break;
        }
        ar.EndRead3dmChunk(true);
        // Tested before the record bit, and not counted: three records and the mark raise *count
        // by 3. The number is added to, not reset, so Destroy() has to zero it before a read.
        if (tc == TCODE_ENDOFTABLE) break;
        if ((tc & TCODE_TABLEREC) == 0) {
            ar.ReportError("chunk %08X among the records of a table", tc);
            ok = false;
            break;
        }
        ++*count;
    }
    return ar.EndRead3dmChunk(true) && ok;
}

bool WriteEmptyTable(ON_BinaryArchive& ar, unsigned int table_typecode)
{
    return ar.BeginWrite3dmChunk(table_typecode, 0) && WriteShortChunk(ar, TCODE_ENDOFTABLE, 0) &&
           ar.EndWrite3dmChunk();
}

template <class T>
bool WriteComponentTable(ON_BinaryArchive& ar, unsigned int table_typecode, unsigned int record_typecode,
                         const ON_ObjectArray<T>& table)
{
    bool ok = ar.BeginWrite3dmChunk(table_typecode, 0);
    for (int i = 0; ok && i < table.Count(); ++i)
        ok = ar.BeginWrite3dmChunk(record_typecode, 0) && ar.WriteObject(table[i]) && ar.EndWrite3dmChunk();
    return ok && WriteShortChunk(ar, TCODE_ENDOFTABLE, 0) && ar.EndWrite3dmChunk();
}

// The class actually written for an object; its type goes into the record's type chunk.
bool WriteObjectRecord(ON_BinaryArchive& ar, const ONX_Model_Object& mo)
{
    // An entry without an object leaves no record but is not an error. Otherwise the type, the
    // object, the attributes and the end mark go out, the last of which ReadObjectRecord needs to
    // finish its loop.
    if (!mo.m_object) return true;
    return ar.BeginWrite3dmChunk(TCODE_OBJECT_RECORD, 0) &&
           WriteShortChunk(ar, TCODE_OBJECT_RECORD_TYPE, static_cast<unsigned int>(mo.m_object->ObjectType())) &&
           ar.WriteObject(*mo.m_object) && ar.BeginWrite3dmChunk(TCODE_OBJECT_RECORD_ATTRIBUTES, 0) &&
           mo.m_attributes.Write(ar) && ar.EndWrite3dmChunk() && WriteShortChunk(ar, TCODE_OBJECT_RECORD_END, 0) &&
           ar.EndWrite3dmChunk();
}

// Keeps the first object with an id; nil and repeated ids get new ones, as openNURBS does on reading.
void MakeObjectIdsUnique(ON_ClassArray<ONX_Model_Object>& table)
{
    auto less = [](const ON_UUID& a, const ON_UUID& b) { return std::memcmp(&a, &b, sizeof a) < 0; };
    std::set<ON_UUID, decltype(less)> seen(less);
    for (int i = 0; i < table.Count(); ++i) {
        ON_UUID& id = table[i].m_attributes.m_uuid;
        // insert() gives false in second when the id was seen already. With ids A, nil, A the
        // first object keeps A and the other two get new ids. id is a reference, so the table
        // itself changes.
        if (id == kNilUuid || !seen.insert(id).second) {
            ON_CreateUuid(id);
            seen.insert(id);
        }
    }
}

}  // namespace

ONX_Model_Object::ONX_Model_Object() = default;
ONX_Model_Object::~ONX_Model_Object()
{
    Destroy();
}

ONX_Model_Object::ONX_Model_Object(const ONX_Model_Object& src)
{
    *this = src;
}

ONX_Model_Object& ONX_Model_Object::operator=(const ONX_Model_Object& src)
{
    // Without this test, self-assignment would destroy an owned object and leave the entry empty.
    if (this == &src) return *this;
    Destroy();
    // An owned object is duplicated so that both entries own theirs; a borrowed one stays borrowed.
    m_bDeleteObject = src.m_bDeleteObject && src.m_object;
    m_object = m_bDeleteObject ? src.m_object->Duplicate() : src.m_object;
    m_attributes = src.m_attributes;
    return *this;
}

// Only an owned object is deleted. Pointer and flag are cleared afterwards, so a second call, as
// from the destructor, has no effect.
void ONX_Model_Object::Destroy()
{
    if (m_bDeleteObject) delete m_object;
    m_object = nullptr;
    m_bDeleteObject = false;
}

ONX_Model::ONX_Model() = default;
ONX_Model::~ONX_Model()
{
    Destroy();
}

// Puts back the empty state that Read() starts from. The id index goes together with the object
// table, since it holds positions in it.
void ONX_Model::Destroy()
{
    m_object_table.Destroy();
    m_idef_table.Destroy();
    m_layer_table.Destroy();
    m_material_table.Destroy();
    m_sStartSectionComments = ON_String();
    m_3dm_file_version = 0;
    m_3dm_opennurbs_version = 0;
    m_properties = ON_3dmProperties();
    m_settings = ON_3dmSettings();
    m_group_count = m_linetype_count = m_light_count = m_view_count = 0;
    m_unread_objects.clear();
    m_object_index.clear();
}

bool ONX_Model::Read(ON_BinaryArchive& ar, ON_TextLog* error_log)
{
    Destroy();
    // A log already set on the archive wins over error_log; the messages below go to whichever is
    // in force, which may be none.
    if (!ar.ErrorLog()) ar.SetErrorLog(error_log);
    ON_TextLog* const log = ar.ErrorLog();
    int version = 0;
    std::string comment;
    const bool started = ar.Read3dmStartSection(&version, comment);
    m_3dm_file_version = version;
    if (!started) return false;
    m_sStartSectionComments = comment.c_str();
    bool ok = true;
    bool have_end = false;
    if (ar.Archive3dmVersion() == 1) {
        ok = ON_ReadV1Body(ar, *this);
        have_end = true;  // a version-1 body ends with the file
    }
    while (ok && !have_end) {
        unsigned int tc = 0;
        std::int64_t value = 0;
        // Peeking leaves the chunk unopened, because the readers called below open and close their
        // chunk themselves. Tables are taken in whatever order they come.
        if (!ar.PeekAt3dmBigChunkType(&tc, &value)) {
            ar.ReportError("the file ends without its end mark");
            ok = false;
            break;
        }
        switch (tc) {
            case TCODE_PROPERTIES_TABLE:
                ok = m_properties.Read(ar);
                break;
            case TCODE_SETTINGS_TABLE:
                ok = m_settings.Read(ar);
                break;
            case TCODE_MATERIAL_TABLE:
                ok = ReadTable(ar, TCODE_MATERIAL_RECORD, [&] { return ReadComponentRecord(ar, m_material_table); });
                break;
            case TCODE_LAYER_TABLE:
                ok = ReadTable(ar, TCODE_LAYER_RECORD, [&] { return ReadComponentRecord(ar, m_layer_table); });
                break;
            case TCODE_INSTANCE_DEFINITION_TABLE:
                ok = ReadTable(ar, TCODE_INSTANCE_DEFINITION_RECORD,
                               [&] { return ReadComponentRecord(ar, m_idef_table); });
                break;
            case TCODE_OBJECT_TABLE:
                ok = ReadTable(ar, TCODE_OBJECT_RECORD,
                               [&] { return ReadObjectRecord(ar, m_object_table, m_unread_objects); });
                break;
            case TCODE_GROUP_TABLE:
                ok = CountTable(ar, &m_group_count);
                break;
            case TCODE_LINETYPE_TABLE:
                ok = CountTable(ar, &m_linetype_count);
                break;
            case TCODE_LIGHT_TABLE:
                ok = CountTable(ar, &m_light_count);
                break;
            case TCODE_ENDOFFILE:
            case TCODE_ENDOFFILE_GOO: {
                size_t length = 0;
                ok = ar.Read3dmEndMark(&length);
                // A length that differs from the bytes consumed only gives a warning; it does not
                // make the read fail.
                if (ok && log && length != ar.Position())
                    log->Print("WARNING: the end mark gives a file size of %zu\n", length);
                have_end = true;
                break;
            }
            default:
                // Bitmaps, texture mappings, fonts, dimension styles, hatch patterns, history, user tables and
                // anything unknown are skipped by length.
                ok = ar.SkipChunk();
                break;
        }
        if (have_end) break;
    }
    m_3dm_opennurbs_version = ar.ArchiveOpenNURBSVersion();
    // These steps also run after a failed table, so that the part already read can be looked up.
    // Ids have to be unique before IndexObjects() maps them to positions.
    MakeObjectIdsUnique(m_object_table);
    IndexObjects();
    // Objects refer to layers by position in this table, as GetRenderMaterial() shows, so a
    // different index from the file is replaced: the third layer gets 2.
    for (int i = 0; i < m_layer_table.Count(); ++i) m_layer_table[i].m_layer_index = i;
    for (int i = 0; i < m_material_table.Count(); ++i) m_material_table[i].m_material_index = i;
    if (ar.BadCRCCount() > 0 && log) log->Print("ERROR: %d chunks have bad CRCs\n", ar.BadCRCCount());
    // The model can be filled and the result still false: one bad CRC or critical error is enough,
    // as is a missing end mark.
    return ok && have_end && ar.BadCRCCount() == 0 && ar.CriticalErrorCount() == 0;
}

bool ONX_Model::Read(const char* filename, ON_TextLog* error_log)
{
    FILE* fp = ON::OpenFile(filename, "rb");
    if (!fp) {
        if (error_log) error_log->Print("ERROR: cannot open %s\n", filename ? filename : "");
        return false;
    }
    bool ok;
    {
        // The inner block ends the archive's life before fp is closed, so the archive is not left
        // holding a closed FILE.
        ON_BinaryFile file(ON::read3dm, fp);
        ok = Read(file, error_log);
    }
    ON::CloseFile(fp);
    return ok;
}

bool ONX_Model::Read(const wchar_t* filename, ON_TextLog* error_log)
{
    // The temporary ON_String lives until the end of the full expression, so its Array() pointer
    // stays valid during the whole inner Read(). A null name is passed on as null.
    return Read(filename ? ON_String(filename).Array() : nullptr, error_log);
}

bool ONX_Model::Write(ON_BinaryArchive& ar, int version, ON_TextLog* error_log) const
{
    return Write(ar, version, nullptr, error_log);
}

bool ONX_Model::Write(ON_BinaryArchive& ar, int version, const char* comment, ON_TextLog* error_log) const
{
    if (!ar.ErrorLog()) ar.SetErrorLog(error_log);
    if (version == 0) version = 4;
    if (version != 4) {
        if (error_log) error_log->Print("ERROR: only version-4 3dm archives are written, not version %d\n", version);
        return false;
    }
    if (!ar.WriteMode() || ar.Mode() != ON::write3dm) {
        if (error_log) error_log->Print("ERROR: the archive is not open for writing a 3dm file\n");
        return false;
    }
    // ok runs through the whole function: after the first failure nothing more is written, and the
    // end of the function logs it.
    bool ok = ar.Write3dmStartSection(version, comment) && m_properties.Write(ar) && m_settings.Write(ar);
    ok = ok && WriteEmptyTable(ar, TCODE_BITMAP_TABLE) && WriteEmptyTable(ar, TCODE_TEXTURE_MAPPING_TABLE);
    if (ok) {
        // Stored indices are table positions.
        ON_ObjectArray<ON_Material> materials = m_material_table;
        // The method is const, so the renumbering is done on a copy. A material at position 2 is
        // stored with index 2, whatever it held before.
        for (int i = 0; i < materials.Count(); ++i) materials[i].m_material_index = i;
        ok = WriteComponentTable(ar, TCODE_MATERIAL_TABLE, TCODE_MATERIAL_RECORD, materials);
    }
    ok = ok && WriteEmptyTable(ar, TCODE_LINETYPE_TABLE);
    if (ok) {
        // A model always has a layer.
        ON_ObjectArray<ON_Layer> layers = m_layer_table;
        if (layers.Count() == 0) {
            ON_Layer& layer = layers.AppendNew();
            layer.SetLayerName(L"Default");
        }
        for (int i = 0; i < layers.Count(); ++i) {
            layers[i].m_layer_index = i;
            // The version tested is that of the file the model was read from, not the one being
            // written; after Destroy() it is 0 and the names are left alone.
            if (m_3dm_file_version >= 50) layers[i].m_name = ON_V4LayerName(layers[i]);
            // The new id exists only in the copy, so such a layer gets a different one with each
            // write.
            if (layers[i].m_layer_id == kNilUuid) ON_CreateUuid(layers[i].m_layer_id);
        }
        ok = WriteComponentTable(ar, TCODE_LAYER_TABLE, TCODE_LAYER_RECORD, layers);
    }
    ok = ok && WriteEmptyTable(ar, TCODE_GROUP_TABLE) && WriteEmptyTable(ar, TCODE_FONT_TABLE) &&
         WriteEmptyTable(ar, TCODE_DIMSTYLE_TABLE) && WriteEmptyTable(ar, TCODE_LIGHT_TABLE) &&
         WriteEmptyTable(ar, TCODE_HATCHPATTERN_TABLE);
    ok = ok && WriteComponentTable(ar, TCODE_INSTANCE_DEFINITION_TABLE, TCODE_INSTANCE_DEFINITION_RECORD, m_idef_table);
    ok = ok && ar.BeginWrite3dmChunk(TCODE_OBJECT_TABLE, 0);
    for (int i = 0; ok && i < m_object_table.Count(); ++i) ok = WriteObjectRecord(ar, m_object_table[i]);
    ok = ok && WriteShortChunk(ar, TCODE_ENDOFTABLE, 0) && ar.EndWrite3dmChunk();
    ok = ok && WriteEmptyTable(ar, TCODE_HISTORYRECORD_TABLE) && ar.Write3dmEndMark();
    if (!ok && error_log) error_log->Print("ERROR: writing the 3dm archive failed\n");
    return ok;
}

namespace {

// Writes through a temporary file beside the target and renames it, so that a failed write loses nothing.
bool WriteModelFile(const ONX_Model& model, const std::string& path, const char* comment, ON_TextLog* log)
{
    // For /a/b.3dm the last slash is at 2 and nameStart is 3, which gives the directory /a/ and
    // the name b.3dm; a bare name gives an empty directory. The temporary file belongs in the same
    // directory because rename() does not work across file systems.
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::string temp = path.substr(0, nameStart) + Ky::TemporaryFileName(path.substr(nameStart));
    FILE* fp = ON::OpenFile(temp.c_str(), "wb");
    if (!fp) {
        if (log) log->Print("ERROR: cannot create %s\n", temp.c_str());
        return false;
    }
    bool ok;
    {
        ON_BinaryFile file(ON::write3dm, fp);
        ok = model.Write(file, 4, comment, log);
    }
    // Closing stands first in the expression so that it happens even after a failed write. Its
    // result counts because buffered data may reach the disk only now, and a full disk can show up
    // here.
    ok = ON::CloseFile(fp) == 0 && ok;
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
        if (log) log->Print("ERROR: cannot replace %s\n", path.c_str());
        ok = false;
    }
    // A failed rename ends here as well, so the temporary file is removed in that case too.
    if (!ok) std::remove(temp.c_str());
    return ok;
}

}  // namespace

bool ONX_Model::Write(const char* filename, int version, const char* comment, ON_TextLog* error_log) const
{
    if (!filename || !*filename || (version != 0 && version != 4)) {
        if (error_log) error_log->Print("ERROR: only version-4 3dm archives are written\n");
        return false;
    }
    return WriteModelFile(*this, std::string(filename), comment, error_log);
}

bool ONX_Model::Write(const wchar_t* filename, int version, const char* comment, ON_TextLog* error_log) const
{
    if (!filename || !*filename || (version != 0 && version != 4)) {
        if (error_log) error_log->Print("ERROR: only version-4 3dm archives are written\n");
        return false;
    }
    return WriteModelFile(*this, ON_String(filename).Array(), comment, error_log);
}

void ONX_Model::GetRenderMaterial(const ON_3dmObjectAttributes& attributes, ON_Material& material) const
{
    // -1 means no material. A layer is consulted only if its position is in range: with 3 layers,
    // a layer index of 3 or -1 leaves index at -1 and leads to the default below.
    int index = -1;
    switch (attributes.MaterialSource()) {
        case ON::material_from_layer:
            if (attributes.m_layer_index >= 0 && attributes.m_layer_index < m_layer_table.Count())
                index = m_layer_table[attributes.m_layer_index].RenderMaterialIndex();
            break;
        default:  // from the object, or from the parent (instance parents are not resolved)
            index = attributes.m_material_index;
            break;
    }
    if (index >= 0 && index < m_material_table.Count()) {
        material = m_material_table[index];
    } else {
        // The default material.
        material = ON_Material();
        material.m_material_index = -1;
        material.SetDiffuse(ON_Color(250, 250, 250));
        material.m_material_id = ON_UuidFromString("CF2BE1DE-B81C-4D69-9418-DDE91D266086");
    }
}

void ONX_Model::GetRenderMaterial(int object_index, ON_Material& material) const
{
    if (object_index >= 0 && object_index < m_object_table.Count()) {
        GetRenderMaterial(m_object_table[object_index].m_attributes, material);
    } else {
        // Default attributes go through the same rules, so a bad object index can still end in a
        // layer's material if those attributes name a valid layer.
        GetRenderMaterial(ON_3dmObjectAttributes(), material);
    }
}

int ONX_Model::IDefIndex(ON_UUID idef_uuid) const
{
    if (idef_uuid == kNilUuid) return -1;
    for (int i = 0; i < m_idef_table.Count(); ++i)
        if (m_idef_table[i].m_uuid == idef_uuid) return i;
    return -1;
}

int ONX_Model::IDefIndex(const wchar_t* idef_name) const
{
    if (!idef_name || !*idef_name) return -1;
    // Case is ignored, and the first of several equal names wins.
    for (int i = 0; i < m_idef_table.Count(); ++i)
        if (m_idef_table[i].m_name.CompareNoCase(idef_name) == 0) return i;
    return -1;
}

void ONX_Model::IndexObjects()
{
    m_object_index.clear();
    // emplace() keeps the first entry for an id, which agrees with the front-to-back search in
    // ObjectIndex().
    for (int i = 0; i < m_object_table.Count(); ++i) m_object_index.emplace(m_object_table[i].m_attributes.m_uuid, i);
}

int ONX_Model::ObjectIndex(ON_UUID object_uuid) const
{
    if (object_uuid == kNilUuid) return -1;
    const auto found = m_object_index.find(object_uuid);
    // The index is just a hint, because it does not follow later changes of m_object_table. A hit
    // counts only if the position exists and still holds the id; otherwise the table is searched,
    // which also finds objects added since.
    if (found != m_object_index.end() && found->second < m_object_table.Count() &&
        m_object_table[found->second].m_attributes.m_uuid == object_uuid)
        return found->second;
    for (int i = 0; i < m_object_table.Count(); ++i)
        if (m_object_table[i].m_attributes.m_uuid == object_uuid) return i;
    return -1;
}

int ONX_Model::LayerIndex(const wchar_t* layer_name) const
{
    if (!layer_name || !*layer_name) return -1;
    for (int i = 0; i < m_layer_table.Count(); ++i)
        if (m_layer_table[i].m_name.CompareNoCase(layer_name) == 0) return i;
    return -1;
}
