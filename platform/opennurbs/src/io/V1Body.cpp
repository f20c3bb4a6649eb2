// The body of a version-1 archive: layers, viewports, the current layer and the objects, each a top-level chunk.
// Objects carry their attributes as chunks inside them; their ids are made on reading, as openNURBS does.
#include "V1Body.h"

#include <cstring>
#include <memory>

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
constexpr unsigned int kV1ObjectId = 0x0002FFFDu;
constexpr unsigned int kV1LayerRef = 0xA0000001u;
constexpr unsigned int kV1DisplayColor = 0x80400006u;  // TCODE_RGBDISPLAY
constexpr unsigned int kV1Name = 0x02000001u;
constexpr unsigned int kV1XData = 0x40000001u;
constexpr unsigned int kV1Annotation = 0x00200000u;
// Curves, surfaces and B-reps of the toolkit that came before openNURBS.
constexpr unsigned int kV1ToolkitCurve = 0x00020008u;
constexpr unsigned int kV1ToolkitSurface = 0x00020009u;
constexpr unsigned int kV1ToolkitBrep = 0x0002000Bu;

ON_Color V1Color(std::int64_t value)
{
    const auto u = static_cast<std::uint32_t>(value);
    return ON_Color(int(u & 0xFF), int((u >> 8) & 0xFF), int((u >> 16) & 0xFF));
}

int V1LayerIndex(const ONX_Model& model, const std::string& name)
{
    const ON_wString wide(name.c_str());
    for (int i = 0; i < model.m_layer_table.Count(); ++i)
        if (model.m_layer_table[i].m_name.CompareNoCase(wide.Array()) == 0) return i;
    return -1;
}

bool ReadV1Layer(ON_BinaryArchive& ar, ONX_Model& model)
{
    ON_Layer layer;
    bool ok = true;
    while (ok && ar.BytesLeftInChunk() > 0) {
        unsigned int tc = 0;
        std::int64_t value = 0;
        if (!ar.BeginRead3dmBigChunk(&tc, &value)) return false;
        if (tc == kV1LayerName) {
            std::string name;
            ok = ON_ReadV1String(ar, name);
            if (ok) layer.SetLayerName(name.c_str());
        } else if (tc == kV1LayerColor) {
            layer.SetColor(V1Color(value));
        } else if (tc == kV1LayerState) {
            layer.SetVisible(value != 1);
            layer.SetLocked(value == 2);
        }
        if (!ar.EndRead3dmChunk(true)) ok = false;
        if (tc == TCODE_ENDOFTABLE) break;
    }
    if (!ok) return false;
    ON_CreateUuid(layer.m_layer_id);
    model.m_layer_table.Append(layer);
    return true;
}

// What the attribute chunks of an object say beyond the attributes themselves.
struct V1Extras {
    bool text_dot = false;
    bool arrow = false;
    ON_3dVector arrow_head;  // from the point
};

bool ReadV1XData(ON_BinaryArchive& ar, const ONX_Model& model, ON_3dmObjectAttributes& attributes, V1Extras& extras)
{
    int id_size = 0, data_size = 0;
    if (!ar.ReadInt(&id_size) || !ar.ReadInt(&data_size)) return false;
    if (id_size < 0 || data_size < 0 || std::uint64_t(id_size) + std::uint64_t(data_size) > ar.BytesLeftInChunk()) {
        ar.ReportError("version-1 extra data of %d and %d bytes is longer than its chunk", id_size, data_size);
        return false;
    }
    std::string id(size_t(id_size), '\0'), data(size_t(data_size), '\0');
    if (!ar.ReadChar(id.size(), id.data()) || !ar.ReadChar(data.size(), data.data())) return false;
    id.resize(std::strlen(id.c_str()));
    data.resize(std::strlen(data.c_str()));
    auto is = [&](const char* name) { return ON_String(id.c_str()).CompareNoCase(name) == 0; };
    if (is("RhHidePrevLayer") || is("RhFreezePrevLayer")) {
        // The object sits on a layer of its own; the real one is named here.
        const int layer = V1LayerIndex(model, data);
        if (layer >= 0) {
            attributes.m_layer_index = layer;
            if (is("RhHidePrevLayer")) attributes.SetVisible(false);
            else attributes.SetMode(ON::locked_object);
        }
    } else if (is("RhAnnotateDot")) {
        extras.text_dot = true;
    } else if (is("RhAnnotateArrow") && data_size == 24) {
        std::memcpy(&extras.arrow_head.x, data.data(), 3 * sizeof(double));
        extras.arrow = extras.arrow_head.Length() > ON_ZERO_TOLERANCE;
    }
    return true;
}

// Reads attribute chunks up to the chunk of `stop` (not entered), or to the end mark when `stop` is 0.
bool ReadV1Attributes(ON_BinaryArchive& ar, const ONX_Model& model, unsigned int stop, ON_3dmObjectAttributes& attributes,
                    V1Extras& extras)
{
    for (;;) {
        if (ar.BytesLeftInChunk() == 0) {
            if (stop == 0) return true;
            ar.ReportError("version-1 object without its data chunk %08X", stop);
            return false;
        }
        unsigned int tc = 0;
        std::int64_t value = 0;
        if (stop != 0) {
            if (!ar.PeekAt3dmBigChunkType(&tc, &value)) return false;
            if (tc == stop) return true;
        }
        if (!ar.BeginRead3dmBigChunk(&tc, &value)) return false;
        bool ok = true;
        switch (tc) {
        case kV1ObjectId: ok = ar.ReadUuid(attributes.m_uuid); break;
        case kV1LayerRef:
            if (value >= 0 && value < 0x7FFFFFFF) attributes.m_layer_index = int(value);
            break;
        case kV1DisplayColor: attributes.m_color = V1Color(value); break;
        case kV1Name: {
            std::string name;
            ok = ON_ReadV1String(ar, name);
            if (ok && !name.empty()) attributes.m_name = ON_wString(name.c_str());
            break;
        }
        case kV1XData: ok = ReadV1XData(ar, model, attributes, extras); break;
        default: break;  // materials, display settings and obsolete attributes
        }
        if (!ar.EndRead3dmChunk(true) || !ok) return false;
        if (tc == TCODE_ENDOFTABLE && stop == 0) return true;
    }
}

void AddV1Object(ONX_Model& model, ON_Object* object, const ON_3dmObjectAttributes& attributes)
{
    ONX_Model_Object& mo = model.m_object_table.AppendNew();
    mo.m_object = object;
    mo.m_bDeleteObject = true;
    mo.m_attributes = attributes;
}

// A point; text dots and arrows are points with extra data. Text dots are left out like the annotations of
// later versions; an arrow becomes the line from its tail to its head, as openNURBS turns it into.
bool ReadV1Point(ON_BinaryArchive& ar, ONX_Model& model)
{
    ON_3dPoint p;
    ON_3dmObjectAttributes attributes;
    V1Extras extras;
    if (!ar.ReadPoint(p) || !ReadV1Attributes(ar, model, 0, attributes, extras)) return false;
    if (extras.text_dot) return true;
    if (extras.arrow) AddV1Object(model, new ON_LineCurve(p, p + extras.arrow_head), attributes);
    else AddV1Object(model, new ON_Point(p), attributes);
    return true;
}

bool ReadV1Curve(ON_BinaryArchive& ar, ONX_Model& model)
{
    ON_3dmObjectAttributes attributes;
    V1Extras extras;
    if (!ReadV1Attributes(ar, model, kV1LegacyCurveData, attributes, extras)) return false;
    if (!ar.BeginRead3dmBigChunk(nullptr, nullptr)) return false;
    std::unique_ptr<ON_Curve> curve(ON_ReadV1CurveData(ar));
    if (!ar.EndRead3dmChunk() || !curve) return false;
    AddV1Object(model, curve.release(), attributes);
    return true;
}

// A trimmed surface or a polysurface, both as a B-rep.
bool ReadV1Brep(ON_BinaryArchive& ar, ONX_Model& model, bool shell)
{
    const unsigned int data = shell ? kV1LegacyShellData : kV1LegacyFaceData;
    ON_3dmObjectAttributes attributes;
    V1Extras extras;
    if (!ReadV1Attributes(ar, model, data, attributes, extras)) return false;
    if (!ar.BeginRead3dmBigChunk(nullptr, nullptr)) return false;
    auto brep = std::make_unique<ON_Brep>();
    const bool ok = brep->ReadV1Legacy(ar, shell);
    if (!ar.EndRead3dmChunk() || !ok) return false;
    AddV1Object(model, brep.release(), attributes);
    return true;
}

bool ReadV1Object(ON_BinaryArchive& ar, ONX_Model& model, unsigned int typecode)
{
    switch (typecode) {
    case kV1Point: return ReadV1Point(ar, model);
    case kV1LegacyCurve: return ReadV1Curve(ar, model);
    case kV1LegacyFace:
    case kV1LegacyShell: return ReadV1Brep(ar, model, typecode == kV1LegacyShell);
    case kV1Mesh: ar.ReportError("version-1 meshes are not read"); return false;
    default: ar.ReportError("version-1 objects of the old toolkit (chunk %08X) are not read", typecode); return false;
    }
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

bool ON_ReadV1Body(ON_BinaryArchive& ar, ONX_Model& model)
{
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
            ok = ReadV1Layer(ar, model);
        } else if (tc == kV1Viewport) {
            ++model.m_view_count;
        } else if (tc == kV1CurrentLayer) {
            model.m_settings.m_current_layer_index = int(value);
        } else if (tc == kV1Point || tc == kV1Mesh || tc == kV1LegacyShell || tc == kV1LegacyFace || tc == kV1LegacyCurve ||
                   tc == kV1ToolkitCurve || tc == kV1ToolkitSurface || tc == kV1ToolkitBrep) {
            ok = ReadV1Object(ar, model, tc);
        } else if ((tc & 0xFFFF0000u) == kV1Annotation) {
            // Text, leaders and dimensions are left out, as annotations are in later versions.
        }
        if (!ar.EndRead3dmChunk(true)) ok = false;
        if (!ok) return false;
    }
    // The current layer comes before the layers in the file.
    if (model.m_settings.m_current_layer_index < 0 || model.m_settings.m_current_layer_index >= model.m_layer_table.Count())
        model.m_settings.m_current_layer_index = 0;
    return true;
}
