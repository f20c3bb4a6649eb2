// Version-1 attribute chunks. A version-1 object carries its render material in its attributes (colour with shine,
// transparency, texture and bump maps, a render material name); the reader makes one material of each object that
// has any of them, in file order, as openNURBS builds the version-1 material table.
#include "V1Attributes.h"

#include <cstring>

#include "V1Body.h"

namespace {

constexpr unsigned int kObjectId = 0x0002FFFDu;
constexpr unsigned int kLayerRef = 0xA0000001u;            // TCODE_LAYERREF
constexpr unsigned int kColor = 0x80400001u;               // TCODE_RGB: the material's colour, shine in the top byte
constexpr unsigned int kTextureMap = 0x00400002u;          // TCODE_TEXTUREMAP
constexpr unsigned int kBumpMap = 0x00400003u;             // TCODE_BUMPMAP
constexpr unsigned int kTransparency = 0x80400004u;        // TCODE_TRANSPARENCY, 1 to 255
constexpr unsigned int kDisplayColor = 0x80400006u;        // TCODE_RGBDISPLAY
constexpr unsigned int kRenderMaterialName = 0x00400007u;  // TCODE_RENDER_MATERIAL_ID
constexpr unsigned int kWireDensity = 0x80400022u;         // TCODE_DISP_CPLINES
constexpr unsigned int kName = 0x02000001u;
constexpr unsigned int kXData = 0x40000001u;
// Compared with the whole 32-bit value, shine byte included, so white with a nonzero shine still
// counts as a material colour.
constexpr std::uint32_t kNoColor = 0xFFFFFF;

// A version-1 object without material chunks renders white.
ON_Material V1DefaultMaterial()
{
    // This is the base that the chunks then modify, so an object with only a texture chunk still
    // gets a white diffuse colour.
    ON_Material material;
    material.SetDiffuse(ON_Color(255, 255, 255));
    material.SetSpecular(ON_Color(255, 255, 255));
    material.SetAmbient(ON_Color(0, 0, 0));
    return material;
}

// The chunk holds two sizes, then an id and its data. An id that is not known here is read and
// dropped, which counts as success.
bool ReadXData(ON_BinaryArchive& ar, ON_V1Attributes& out)
{
    int id_size = 0, data_size = 0;
    if (!ar.ReadInt(&id_size) || !ar.ReadInt(&data_size)) return false;
    // The signs are tested first and the sum is formed in 64 bits, so two sizes near the int limit
    // cannot overflow and pass. All this comes before the strings are allocated.
    if (id_size < 0 || data_size < 0 || std::uint64_t(id_size) + std::uint64_t(data_size) > ar.BytesLeftInChunk()) {
        ar.ReportError("version-1 extra data of %d and %d bytes is longer than its chunk", id_size, data_size);
        return false;
    }
    std::string id(size_t(id_size), '\0'), data(size_t(data_size), '\0');
    if (!ar.ReadChar(id.size(), id.data()) || !ar.ReadChar(data.size(), data.data())) return false;
    // Cutting the id at its first zero byte drops a stored terminator, so that the comparison sees
    // only the name.
    id.resize(std::strlen(id.c_str()));
    data.resize(std::strlen(data.c_str()));
    auto is = [&](const char* name) { return ON_String(id.c_str()).CompareNoCase(name) == 0; };
    // A hidden or locked object names its earlier layer here; openNURBS keeps it on the layer it references.
    if (is("RhAnnotateDot")) {
        out.text_dot = true;
    } else if (is("RhAnnotateArrow") && data_size == 24) {
        std::memcpy(&out.arrow_head.x, data.data(), 3 * sizeof(double));
        // An arrow no longer than the tolerance is not marked as one, and ReadV1Point then keeps
        // the object as a plain point.
        out.arrow = out.arrow_head.Length() > ON_ZERO_TOLERANCE;
    }
    return true;
}

// A texture of the object's material from a file name chunk.
bool ReadTexture(ON_BinaryArchive& ar, ON_Texture::TYPE type, ON_V1Attributes& out)
{
    std::string file;
    if (!ON_ReadV1String(ar, file)) return false;
    // An empty name adds no texture and leaves has_material alone, so such a chunk by itself does
    // not give the object a material.
    if (file.empty()) return true;
    ON_Texture& texture = out.material.m_textures.AppendNew();
    texture.m_filename = ON_wString(file.c_str());
    texture.m_type = type;
    out.has_material = true;
    return true;
}

bool ReadRenderMaterialName(ON_BinaryArchive& ar, ON_V1Attributes& out)
{
    int flag = 0;
    if (!ar.ReadInt(&flag)) return false;
    // With another flag value no name is read; the caller closes the chunk and passes over what is
    // left of it.
    if (flag != 1) return true;
    std::string name;
    if (!ON_ReadV1String(ar, name)) return false;
    if (name.empty()) return true;
    out.material.SetMaterialName(ON_wString(name.c_str()).Array());
    out.has_material = true;
    return true;
}

// Handles one chunk that the caller has opened and will close. Some types carry their content in
// `value`, others have it read from the archive. False is kept for failed reads: an unknown type
// or a number out of range is ignored and the earlier setting stays.
bool ReadChunk(ON_BinaryArchive& ar, unsigned int tc, std::int64_t value, ON_V1Attributes& out)
{
    ON_3dmObjectAttributes& attributes = out.attributes;
    switch (tc) {
        case kObjectId:
            return ar.ReadUuid(attributes.m_uuid);
        case kLayerRef:
            // A reference out of range leaves the index as it was; SettleV1Layers later moves
            // indices outside the layer table to the first layer.
            if (value >= 0 && value < 0x7FFFFFFF) attributes.m_layer_index = int(value);
            return true;
        case kColor: {
            const auto u = static_cast<std::uint32_t>(value);
            if (u == kNoColor) return true;
            // The low three bytes are red, green and blue, and the top byte is the shine in
            // hundredths: 0x320000FF is pure red with a shine of 0x32 = 50, half of MaxShine.
            out.material.SetDiffuse(ON_V1Color(u));
            out.material.SetShine((u >> 24) / 100.0 * ON_Material::MaxShine());
            out.has_material = true;
            return true;
        }
        case kTransparency:
            // Zero does not make a material. A value of 51 gives 51 / 255 = 0.2, and 255 gives 1.
            if (value > 0 && value <= 255) {
                out.material.SetTransparency(double(value) / 255.0);
                out.has_material = true;
            }
            return true;
        case kTextureMap:
            return ReadTexture(ar, ON_Texture::bitmap_texture, out);
        case kBumpMap:
            return ReadTexture(ar, ON_Texture::bump_texture, out);
        case kRenderMaterialName:
            return ReadRenderMaterialName(ar, out);
        case kDisplayColor:
            // The display colour belongs to the attributes and not to the material, so
            // has_material is not set.
            attributes.m_color = ON_V1Color(static_cast<std::uint32_t>(value));
            return true;
        case kWireDensity:
            if (value > 0 && value <= 0x7FFFFFFF) attributes.m_wire_density = int(value);
            return true;
        case kName: {
            std::string name;
            if (!ON_ReadV1String(ar, name)) return false;
            if (!name.empty()) attributes.m_name = ON_wString(name.c_str());
            return true;
        }
        case kXData:
            return ReadXData(ar, out);
        default:
            return true;  // display settings and obsolete attributes
    }
}

}  // namespace

// Goes through the chunks one by one until an end condition is met. With a nonzero `stop`, running
// out of chunks is an error, since the object's data must still follow; with 0 it is a normal end.
// Only the material is reset here, so callers pass a fresh `out`.
bool ON_ReadV1Attributes(ON_BinaryArchive& ar, unsigned int stop, ON_V1Attributes& out)
{
    out.material = V1DefaultMaterial();
    for (;;) {
        if (ar.BytesLeftInChunk() == 0) {
            if (stop == 0) return true;
            ar.ReportError("version-1 object without its data chunk %08X", stop);
            return false;
        }
        unsigned int tc = 0;
        std::int64_t value = 0;
        if (stop != 0) {
            // Peeking leaves the archive in front of the chunk, so that the caller can open the
            // `stop` chunk itself.
            if (!ar.PeekAt3dmBigChunkType(&tc, &value)) return false;
            if (tc == stop) return true;
        }
        if (!ar.BeginRead3dmBigChunk(&tc, &value)) return false;
        const bool ok = ReadChunk(ar, tc, value, out);
        // The chunk is closed before the result is looked at, which keeps begin and end paired.
        // Passing true allows for the data that ReadChunk leaves unread, as it does for types it
        // does not know.
        if (!ar.EndRead3dmChunk(true) || !ok) return false;
        // Tested after closing, so the end mark has been consumed when the caller goes on.
        if (tc == TCODE_ENDOFTABLE && stop == 0) return true;
    }
}
