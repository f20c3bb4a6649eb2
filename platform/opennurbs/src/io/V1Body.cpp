// The body of a version-1 archive: layers, viewports, the current layer and the objects, each a top-level chunk.
// Objects carry their attributes as chunks inside them; their ids are made on reading, as openNURBS does.
#include "V1Body.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "V1Attributes.h"

namespace {

constexpr unsigned int kV1Layer = 0x00400010u;
constexpr unsigned int kV1LayerName = 0x00400011u;
constexpr unsigned int kV1LayerColor = 0x80400001u;  // TCODE_RGB
constexpr unsigned int kV1LayerState = 0x80400033u;  // 0 on, 1 off, 2 locked
constexpr unsigned int kV1CurrentLayer = 0x80400025u;
constexpr unsigned int kV1Viewport = 0x02000006u;
constexpr unsigned int kV1Point = 0x00100001u;
constexpr unsigned int kV1Mesh = 0x00100015u;
constexpr unsigned int kV1LegacyShell = 0x00010003u;
constexpr unsigned int kV1LegacyFace = 0x00010004u;
constexpr unsigned int kV1LegacyCurve = 0x00010008u;
constexpr unsigned int kV1LegacyCurveData = 0x00010108u;
constexpr unsigned int kV1LegacyShellData = 0x00010103u;
constexpr unsigned int kV1LegacyFaceData = 0x00010104u;
constexpr unsigned int kV1MeshGeometry = 0x00100017u;     // TCODE_COMPRESSED_MESH_GEOMETRY
constexpr unsigned int kV1SpotLight = 0x00800001u;        // TCODE_RH_SPOTLIGHT
constexpr unsigned int kV1TextBlock = 0x00200004u;        // the first annotation that is an object
constexpr unsigned int kV1RadialDimension = 0x00200008u;  // the last one
// Curves, surfaces and B-reps of the toolkit that came before openNURBS.
constexpr unsigned int kV1ToolkitCurve = 0x00020008u;
constexpr unsigned int kV1ToolkitSurface = 0x00020009u;
constexpr unsigned int kV1ToolkitBrep = 0x0002000Bu;

// The state of one body's reading.
struct V1Reader {
    ON_BinaryArchive& ar;
    ONX_Model& model;
    bool layers_ended = false;  // a layer without its end mark ends the layer table, as in openNURBS
};

bool LayerNameTaken(const ONX_Model& model, const std::wstring& name)
{
    for (int i = 0; i < model.m_layer_table.Count(); ++i)
        if (model.m_layer_table[i].m_name.CompareNoCase(name.c_str()) == 0) return true;
    return false;
}

// openNURBS trims a layer's name and makes it unique among the layers before it, ignoring case ("A", "a 01",
// "A 02"); a name that ends in a number of its own counts on from its stem.
std::wstring UniqueV1LayerName(const ONX_Model& model, const char* stored)
{
    ON_wString trimmed(stored);
    trimmed.TrimLeftAndRight();
    const std::wstring name = trimmed.Array();
    if (name.empty() || !LayerNameTaken(model, name)) return name;
    std::wstring stem = name;
    const size_t digits = stem.find_last_not_of(L"0123456789");
    if (digits != std::wstring::npos && digits + 1 < stem.size() && digits > 0 && stem[digits] == L' ')
        stem.resize(digits);
    for (int n = 1;; ++n) {
        wchar_t suffix[16];
        std::swprintf(suffix, 16, L" %02d", n);
        if (!LayerNameTaken(model, stem + suffix)) return stem + suffix;
    }
}

bool ReadV1Layer(V1Reader& r)
{
    ON_BinaryArchive& ar = r.ar;
    ON_Layer layer;
    std::string name;
    bool ended = false;
    while (ar.BytesLeftInChunk() > 0) {
        unsigned int tc = 0;
        std::int64_t value = 0;
        if (!ar.BeginRead3dmBigChunk(&tc, &value)) return false;
        bool ok = true;
        if (tc == kV1LayerName) {
            ok = ON_ReadV1String(ar, name);
        } else if (tc == kV1LayerColor) {
            layer.SetColor(ON_V1Color(static_cast<std::uint32_t>(value)));
        } else if (tc == kV1LayerState) {
            layer.SetVisible(value != 1);
            layer.SetLocked(value == 2);
        }
        if (!ar.EndRead3dmChunk(true) || !ok) return false;
        if (tc == TCODE_ENDOFTABLE) {
            ended = true;
            break;
        }
    }
    if (r.layers_ended) return true;
    if (!ended) {
        r.layers_ended = true;
        return true;
    }
    layer.SetLayerName(UniqueV1LayerName(r.model, name.c_str()).c_str());
    ON_CreateUuid(layer.m_layer_id);
    r.model.m_layer_table.Append(layer);
    return true;
}

// An object with its attributes; a material of its own becomes the next one of the table.
void AddV1Object(V1Reader& r, ON_Object* object, ON_V1Attributes& read)
{
    ONX_Model& model = r.model;
    if (read.has_material) {
        const int index = model.m_material_table.Count();
        ON_Material& material = model.m_material_table.AppendNew();
        material = read.material;
        material.SetMaterialIndex(index);
        ON_CreateUuid(material.m_material_id);
        read.attributes.m_material_index = index;
        // openNURBS keeps such an object's material source on its layer, which drops the material on import.
        read.attributes.SetMaterialSource(ON::material_from_object);
    }
    ONX_Model_Object& mo = model.m_object_table.AppendNew();
    mo.m_object = object;
    mo.m_bDeleteObject = true;
    mo.m_attributes = read.attributes;
}

void LeaveOut(ONX_Model& model, unsigned int object_type)
{
    ++model.m_unread_objects[object_type];
}

// A point; text dots and arrows are points with extra data. Text dots are left out like the annotations of
// later versions; an arrow becomes the line from its tail to its head, as openNURBS turns it into.
bool ReadV1Point(V1Reader& r)
{
    ON_3dPoint p;
    ON_V1Attributes read;
    if (!r.ar.ReadPoint(p) || !ON_ReadV1Attributes(r.ar, 0, read)) return false;
    if (read.text_dot) {
        LeaveOut(r.model, ON::text_dot);
        return true;
    }
    if (read.arrow)
        AddV1Object(r, new ON_LineCurve(p, p + read.arrow_head), read);
    else
        AddV1Object(r, new ON_Point(p), read);
    return true;
}

bool ReadV1Curve(V1Reader& r)
{
    ON_V1Attributes read;
    if (!ON_ReadV1Attributes(r.ar, kV1LegacyCurveData, read)) return false;
    if (!r.ar.BeginRead3dmBigChunk(nullptr, nullptr)) return false;
    std::unique_ptr<ON_Curve> curve(ON_ReadV1CurveData(r.ar));
    if (!r.ar.EndRead3dmChunk() || !curve) return false;
    AddV1Object(r, curve.release(), read);
    return true;
}

// A trimmed surface or a polysurface, both as a B-rep.
bool ReadV1Brep(V1Reader& r, bool shell)
{
    const unsigned int data = shell ? kV1LegacyShellData : kV1LegacyFaceData;
    ON_V1Attributes read;
    if (!ON_ReadV1Attributes(r.ar, data, read)) return false;
    if (!r.ar.BeginRead3dmBigChunk(nullptr, nullptr)) return false;
    auto brep = std::make_unique<ON_Brep>();
    const bool ok = brep->ReadV1Legacy(r.ar, shell);
    if (!r.ar.EndRead3dmChunk() || !ok) return false;
    AddV1Object(r, brep.release(), read);
    return true;
}

// A mesh: its geometry chunk first, then its attributes.
bool ReadV1Mesh(V1Reader& r)
{
    unsigned int tc = 0;
    std::int64_t value = 0;
    if (!r.ar.BeginRead3dmBigChunk(&tc, &value)) return false;
    if (tc != kV1MeshGeometry) {
        r.ar.ReportError("version-1 mesh without its geometry chunk (chunk %08X)", tc);
        r.ar.EndRead3dmChunk(true);
        return false;
    }
    std::unique_ptr<ON_Mesh> mesh(ON_ReadV1MeshData(r.ar));
    if (!r.ar.EndRead3dmChunk(true) || !mesh) return false;
    ON_V1Attributes read;
    if (!ON_ReadV1Attributes(r.ar, 0, read)) return false;
    AddV1Object(r, mesh.release(), read);
    return true;
}

// A spot light: its frame, radius, height and hot spot. The model keeps lights as a count; a light's colour is
// not a material of the table.
bool ReadV1Light(V1Reader& r)
{
    ON_3dPoint origin;
    ON_3dVector x, y;
    double values[3] = {};
    if (!r.ar.ReadPoint(origin) || !r.ar.ReadVector(x) || !r.ar.ReadVector(y) || !r.ar.ReadDouble(3, values))
        return false;
    ON_V1Attributes read;
    if (!ON_ReadV1Attributes(r.ar, 0, read)) return false;
    ++r.model.m_light_count;
    return true;
}

bool ReadV1Object(V1Reader& r, unsigned int typecode)
{
    switch (typecode) {
        case kV1Point:
            return ReadV1Point(r);
        case kV1LegacyCurve:
            return ReadV1Curve(r);
        case kV1LegacyFace:
        case kV1LegacyShell:
            return ReadV1Brep(r, typecode == kV1LegacyShell);
        case kV1Mesh:
            return ReadV1Mesh(r);
        case kV1SpotLight:
            return ReadV1Light(r);
        default:
            r.ar.ReportError("version-1 objects of the old toolkit (chunk %08X) are not read", typecode);
            return false;
    }
}

bool IsV1Object(unsigned int tc)
{
    return tc == kV1Point || tc == kV1Mesh || tc == kV1LegacyShell || tc == kV1LegacyFace || tc == kV1LegacyCurve ||
           tc == kV1SpotLight || tc == kV1ToolkitCurve || tc == kV1ToolkitSurface || tc == kV1ToolkitBrep;
}

// Text, leaders and dimensions; the annotation settings are none.
bool IsV1Annotation(unsigned int tc)
{
    return tc >= kV1TextBlock && tc <= kV1RadialDimension;
}

// The objects' layers once every layer of the body is read.
void SettleV1Layers(V1Reader& r)
{
    ONX_Model& model = r.model;
    const int layers = model.m_layer_table.Count();
    // openNURBS puts an object whose layer is not in the table on the first layer.
    for (int i = 0; i < model.m_object_table.Count(); ++i) {
        int& layer = model.m_object_table[i].m_attributes.m_layer_index;
        if (layer < 0 || layer >= layers) layer = 0;
    }
    // The current layer comes before the layers in the file.
    if (model.m_settings.m_current_layer_index < 0 || model.m_settings.m_current_layer_index >= layers)
        model.m_settings.m_current_layer_index = 0;
}

}  // namespace

bool ON_ReadV1String(ON_BinaryArchive& ar, std::string& s)
{
    s.clear();
    int length = 0;
    if (!ar.ReadInt(&length)) return false;
    if (length < 0 || std::uint64_t(length) > ar.BytesLeftInChunk()) {
        ar.ReportError("version-1 string of %d bytes is longer than its chunk", length);
        return false;
    }
    s.resize(size_t(length));
    if (!ar.ReadChar(s.size(), s.data())) return false;
    s.resize(std::strlen(s.c_str()));
    return true;
}

bool ON_BeginV1Chunk(ON_BinaryArchive& ar, unsigned int typecode)
{
    for (;;) {
        if (ar.BytesLeftInChunk() == 0) {
            ar.ReportError("version-1 chunk %08X is missing", typecode);
            return false;
        }
        unsigned int tc = 0;
        std::int64_t value = 0;
        if (!ar.BeginRead3dmBigChunk(&tc, &value)) return false;
        if (tc == typecode) return true;
        if (!ar.EndRead3dmChunk(true)) return false;
    }
}

ON_Color ON_V1Color(std::uint32_t u)
{
    return ON_Color(int(u & 0xFF), int((u >> 8) & 0xFF), int((u >> 16) & 0xFF));
}

bool ON_ReadV1Body(ON_BinaryArchive& ar, ONX_Model& model)
{
    V1Reader r{ar, model, false};
    // The body runs to the end of the file; an end mark, where there is one, closes it.
    while (ar.BytesLeftInChunk() > 0) {
        unsigned int tc = 0;
        std::int64_t value = 0;
        if (!ar.PeekAt3dmBigChunkType(&tc, &value)) {
            ar.ReportError("the file ends inside a chunk header");
            return false;
        }
        if (tc == TCODE_ENDOFFILE || tc == TCODE_ENDOFFILE_GOO) {
            size_t length = 0;
            if (!ar.Read3dmEndMark(&length)) return false;
            break;
        }
        if (!ar.BeginRead3dmBigChunk(&tc, &value)) return false;
        bool ok = true;
        if (tc == kV1Layer) {
            ok = ReadV1Layer(r);
        } else if (tc == kV1Viewport) {
            ++model.m_view_count;
        } else if (tc == kV1CurrentLayer) {
            model.m_settings.m_current_layer_index = int(value);
        } else if (IsV1Object(tc)) {
            ok = ReadV1Object(r, tc);
        } else if (IsV1Annotation(tc)) {
            // Text, leaders and dimensions are left out, as annotations are in later versions.
            LeaveOut(model, ON::annotation_object);
        }
        if (!ar.EndRead3dmChunk(true)) ok = false;
        if (!ok) return false;
    }
    SettleV1Layers(r);
    return true;
}
