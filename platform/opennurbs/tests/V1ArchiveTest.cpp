#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "DamagedCopies.h"
#include "kytest/TestData.h"
#include "opennurbs.h"

namespace {

using KyOpenNurbsTest::ReadBytes;
using KyOpenNurbsTest::ReadModel;

const char* const kV1Files[] = {"3dm/V1/v1_DeformSpheres.3dm",     "3dm/V1/v1_Stearman.3dm",
                                "3dm/V1/v1_UntrimmedSurfaces.3dm", "3dm/V1/v1_five_solids.3dm",
                                "3dm/V1/v1_three_curves.3dm",      "3dm/V1/v1_three_points.3dm",
                                "3dm-pending/V1/v1_Flow3.3dm",     "3dm-pending/V1/v1_Camera.3dm"};

std::uint32_t U32(const std::vector<unsigned char>& b, size_t at)
{
    std::uint32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// Where the top-level chunks end: a version-1 body has no end mark, so a copy cut there is a whole, shorter file.
std::set<size_t> TopLevelEnds(const std::vector<unsigned char>& b)
{
    std::set<size_t> ends = {32};
    size_t at = 32;
    while (at + 8 <= b.size()) {
        const std::uint32_t tc = U32(b, at);
        at += 8 + ((tc & 0x80000000u) ? 0 : U32(b, at + 4));
        ends.insert(at);
    }
    return ends;
}

using Bytes = std::vector<unsigned char>;

void Append(Bytes& b, const void* data, size_t size)
{
    const auto* p = static_cast<const unsigned char*>(data);
    b.insert(b.end(), p, p + size);
}

template <class T>
void Put(Bytes& b, T value)
{
    Append(b, &value, sizeof value);
}

Bytes Chunk(std::uint32_t typecode, const Bytes& content)
{
    Bytes b;
    Put(b, typecode);
    Put(b, std::uint32_t(content.size()));
    Append(b, content.data(), content.size());
    return b;
}

Bytes Short(std::uint32_t typecode, std::uint32_t value)
{
    Bytes b;
    Put(b, typecode);
    Put(b, value);
    return b;
}

Bytes operator+(Bytes a, const Bytes& b)
{
    Append(a, b.data(), b.size());
    return a;
}

Bytes Text(const std::string& text)
{
    Bytes b;
    Put(b, std::int32_t(text.size()));
    Append(b, text.data(), text.size());
    return b;
}

const Bytes kEnd = Short(0xFFFFFFFFu, 0);  // TCODE_ENDOFTABLE

Bytes Layer(const std::string& name, bool ended = true)
{
    return Chunk(0x00400010u, Chunk(0x00400011u, Text(name)) + (ended ? kEnd : Bytes()));
}

Bytes LayerRef(std::uint32_t index)
{
    return Short(0xA0000001u, index);
}

// Extra data that names the real layer of a hidden (or locked) object.
Bytes RealLayer(const std::string& name, bool hide = true)
{
    const std::string id = hide ? "RhHidePrevLayer" : "RhFreezePrevLayer";
    Bytes b;
    Put(b, std::int32_t(id.size()));
    Put(b, std::int32_t(name.size()));
    Append(b, id.data(), id.size());
    Append(b, name.data(), name.size());
    return Chunk(0x40000001u, b);
}

Bytes Point(const Bytes& attributes)
{
    Bytes b;
    for (double v : {1.0, 2.0, 3.0}) Put(b, v);
    return Chunk(0x00100001u, b + attributes + kEnd);
}

std::vector<unsigned char> Version1(std::vector<unsigned char> body)
{
    // The header, then an empty start section.
    std::string text = "3D Geometry File Format        1";
    text.append("\x01\0\0\0\0\0\0\0", 8);
    text.append(body.begin(), body.end());
    return {text.begin(), text.end()};
}

}  // namespace

// Every truncation inside a chunk fails with a message; every flipped byte is caught with a message or leaves a
// model that reads; none may crash or read past the end (run under ASan with build.sh --asan).
TEST(V1Archive, TruncatedAndByteFlippedCopiesFailCleanly)
{
    int tested = 0;
    for (const char* name : kV1Files) {
        const auto file = KyTest::FindTestData(name);
        if (!file) continue;
        ++tested;
        const std::vector<unsigned char> original = ReadBytes(*file);
        {
            std::string log;
            ONX_Model model;
            ASSERT_TRUE(ReadModel(original, log, model)) << name << ": " << log;
            EXPECT_EQ(model.m_3dm_file_version, 1) << name;
        }
        const std::set<size_t> ends = TopLevelEnds(original);
        KyOpenNurbsTest::ExpectDamagedCopiesFailCleanly(original, name, 20261219, ends);
    }
    if (tested == 0) GTEST_SKIP() << "no version-1 test files under " << KyTest::TestDataDir();
}

// A spline's data chunk ends with a 16-bit CRC: a changed control point or a changed CRC is an error.
TEST(V1Archive, ABadChunkCrcIsAnError)
{
    KY_REQUIRE_TESTDATA(file, "3dm/V1/v1_three_curves.3dm");
    const std::vector<unsigned char> original = ReadBytes(file);
    const unsigned char spline_data[4] = {0x09, 0x01, 0x01, 0x00};
    const auto found = std::search(original.begin(), original.end(), std::begin(spline_data), std::end(spline_data));
    ASSERT_NE(found, original.end());
    const size_t start = size_t(found - original.begin());
    const size_t end = start + 8 + U32(original, start + 4);
    struct Case {
        const char* what;
        size_t at;
    };
    const Case cases[] = {{"a byte of the last control point", end - 5}, {"a byte of the CRC", end - 1}};
    for (const Case& c : cases) {
        std::vector<unsigned char> bytes = original;
        bytes[c.at] ^= 0x10;
        std::string log;
        ONX_Model model;
        EXPECT_FALSE(ReadModel(bytes, log, model)) << c.what;
        EXPECT_NE(log.find("bad CRC in chunk 00010109"), std::string::npos) << c.what << ": " << log;
    }
}

TEST(V1Archive, AStartSectionAloneIsAnEmptyModel)
{
    std::string log;
    ONX_Model model;
    EXPECT_TRUE(ReadModel(Version1({}), log, model)) << log;
    EXPECT_EQ(model.m_3dm_file_version, 1);
    EXPECT_EQ(model.m_object_table.Count(), 0);
}

// Objects this reader does not take refuse the file by name: nothing is dropped silently.
TEST(V1Archive, ObjectsNotReadAreNamed)
{
    struct Case {
        const char* what;
        std::vector<unsigned char> chunk;
        const char* message;
    };
    const Case cases[] = {
        {"mesh without geometry", Chunk(0x00100015u, kEnd), "mesh without its geometry chunk (chunk FFFFFFFF)"},
        {"mesh of no faces", Chunk(0x00100015u, Chunk(0x00100017u, Bytes(64, 0))), "mesh of 0 vertices and 0 faces"},
        {"toolkit curve", {0x08, 0x00, 0x02, 0x00, 4, 0, 0, 0, 0, 0, 0, 0}, "old toolkit (chunk 00020008)"},
        {"curve without data", {0x08, 0x00, 0x01, 0x00, 0, 0, 0, 0}, "without its data chunk 00010108"},
        {"chunk past the end", {0x10, 0x00, 0x40, 0x00, 100, 0, 0, 0, 1, 2}, "longer than the rest of the file"},
        {"half a chunk header", {0x10, 0x00, 0x40}, "ends"},
    };
    for (const Case& c : cases) {
        std::string log;
        ONX_Model model;
        EXPECT_FALSE(ReadModel(Version1(c.chunk), log, model)) << c.what;
        EXPECT_NE(log.find(c.message), std::string::npos) << c.what << ": " << log;
        EXPECT_NE(log.find("(at byte"), std::string::npos) << c.what << ": " << log;
    }
}

// A mesh's vertices are 16-bit steps across its box; faces take 16-bit corners below 65,535 vertices; normals are
// signed bytes over 127 and texture points 16-bit fractions.
TEST(V1Archive, MeshesReadWithTheirVerticesFacesNormalsAndTexturePoints)
{
    Bytes geometry;
    for (std::int32_t v : {4, 2, 1, 1}) Put(geometry, v);  // vertices, faces, with normals, with texture points
    for (double v : {0.0, 0.0, 0.0, 65535.0, 131070.0, 1.0}) Put(geometry, v);
    for (std::uint16_t v : {0, 0, 0, 65535, 0, 0, 65535, 65535, 65535, 0, 65535, 0}) Put(geometry, v);
    for (std::uint16_t v : {0, 1, 2, 3, 0, 1, 2, 2}) Put(geometry, v);
    for (int i = 0; i < 4; ++i)
        for (signed char c : {127, 0, -127}) Put(geometry, c);
    for (std::uint16_t v : {0, 65535, 65535, 0, 65535, 65535, 0, 0}) Put(geometry, v);
    std::string log;
    ONX_Model model;
    ASSERT_TRUE(ReadModel(Version1(Chunk(0x00100015u, Chunk(0x00100017u, geometry) + LayerRef(0) + kEnd)), log, model))
        << log;
    ASSERT_EQ(model.m_object_table.Count(), 1);
    const ON_Mesh* mesh = ON_Mesh::Cast(model.m_object_table[0].m_object);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->m_V.Count(), 4);
    EXPECT_EQ(mesh->m_V[2].x, 65535.0f);
    EXPECT_EQ(mesh->m_V[2].y, 131070.0f);
    EXPECT_EQ(mesh->m_V[2].z, 1.0f);
    EXPECT_EQ(mesh->m_V[3].x, 0.0f);
    ASSERT_EQ(mesh->m_F.Count(), 2);
    EXPECT_EQ(mesh->m_F[0].vi[3], 3);
    EXPECT_EQ(mesh->m_F[1].vi[2], mesh->m_F[1].vi[3]);
    ASSERT_EQ(mesh->m_N.Count(), 4);
    EXPECT_EQ(mesh->m_N[1].x, 1.0f);
    EXPECT_EQ(mesh->m_N[1].z, -1.0f);
    ASSERT_EQ(mesh->m_T.Count(), 4);
    EXPECT_EQ(mesh->m_T[0].y, 1.0f);
    EXPECT_EQ(mesh->m_T[3].x, 0.0f);
}

// The objects with a colour, a transparency, a texture or a render material name of their own make the material
// table in file order; such an object renders with its material, the others with their layer's.
TEST(V1Archive, MaterialsComeFromTheObjectsThatHaveThem)
{
    const Bytes texture = Chunk(0x00400002u, Text("wood.bmp"));
    Bytes named;
    Put(named, std::int32_t(1));
    named = named + Text("Gold");
    const Bytes body = Point(Short(0x80400001u, 0x32FF8000u)) + Point(Short(0x80400001u, 0xFFFFFFu)) +
                       Point(Short(0x80400004u, 51)) + Point(texture) + Point(Chunk(0x00400007u, named));
    std::string log;
    ONX_Model model;
    ASSERT_TRUE(ReadModel(Version1(body), log, model)) << log;
    ASSERT_EQ(model.m_object_table.Count(), 5);
    ASSERT_EQ(model.m_material_table.Count(), 4);
    const int expected[] = {0, -1, 1, 2, 3};
    for (int i = 0; i < 5; ++i) {
        const ON_3dmObjectAttributes& a = model.m_object_table[i].m_attributes;
        EXPECT_EQ(a.m_material_index, expected[i]) << "object " << i;
        EXPECT_EQ(a.MaterialSource(), expected[i] < 0 ? ON::material_from_layer : ON::material_from_object);
    }
    const ON_Material& colored = model.m_material_table[0];
    EXPECT_EQ(colored.Diffuse(), ON_Color(0, 0x80, 0xFF));
    EXPECT_DOUBLE_EQ(colored.Shine(), 0.5 * ON_Material::MaxShine());
    EXPECT_EQ(colored.MaterialIndex(), 0);
    EXPECT_NEAR(model.m_material_table[1].Transparency(), 0.2, 1e-12);
    EXPECT_EQ(model.m_material_table[1].Diffuse(), ON_Color(255, 255, 255));
    ASSERT_EQ(model.m_material_table[2].m_textures.Count(), 1);
    EXPECT_EQ(model.m_material_table[2].m_textures[0].m_filename, ON_wString(L"wood.bmp"));
    EXPECT_EQ(model.m_material_table[3].MaterialName(), ON_wString(L"Gold"));
    ON_Material rendered;
    model.GetRenderMaterial(0, rendered);
    EXPECT_EQ(rendered.Diffuse(), ON_Color(0, 0x80, 0xFF));
}

// An object's layer is its reference, wherever the layer stands in the file; an index outside the layer table is
// the first layer, and so is the real layer that a hidden or locked object names (openNURBS does not look it up). A
// layer without its end mark ends the layer table. The cases were checked against the 3dm oracle.
TEST(V1Archive, AnObjectsLayerIsFoundAsOpenNurbsFindsIt)
{
    struct Case {
        const char* what;
        Bytes layers;
        Bytes attributes;
        int layer;
    };
    const Bytes ab = Layer("A") + Layer("B");
    const Case cases[] = {
        {"a reference", ab, LayerRef(1), 1},
        {"a reference past the table", ab, LayerRef(5), 0},
        {"a hidden object's real layer", ab, RealLayer("B"), 0},
        {"a locked object's real layer after its reference", ab, LayerRef(1) + RealLayer("A", false), 1},
        {"a layer without its end mark", Layer("A") + Layer("B", false) + Layer("C"), LayerRef(1), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool layersFirst : {true, false}) {
            const Bytes body = layersFirst ? c.layers + Point(c.attributes) : Point(c.attributes) + c.layers;
            std::string log;
            ONX_Model model;
            ASSERT_TRUE(ReadModel(Version1(body), log, model)) << log;
            ASSERT_EQ(model.m_object_table.Count(), 1);
            const ON_3dmObjectAttributes& a = model.m_object_table[0].m_attributes;
            EXPECT_EQ(a.m_layer_index, c.layer) << (layersFirst ? "layers first" : "object first");
            EXPECT_TRUE(a.IsVisible());
        }
    }
}

// Layer names are trimmed and made unique as openNURBS makes them (ignoring case, a number of its own counting on
// from its stem); a layer without a name keeps none.
TEST(V1Archive, LayerNamesAreMadeUniqueAsOpenNurbsMakesThem)
{
    const Bytes body = Layer("A") + Layer("a") + Layer("A") + Layer(" B  ") + Layer("") + Layer("a 01");
    std::string log;
    ONX_Model model;
    ASSERT_TRUE(ReadModel(Version1(body), log, model)) << log;
    const wchar_t* const expected[] = {L"A", L"a 01", L"A 02", L"B", L"", L"a 03"};
    ASSERT_EQ(model.m_layer_table.Count(), int(std::size(expected)));
    for (int i = 0; i < model.m_layer_table.Count(); ++i)
        EXPECT_EQ(model.m_layer_table[i].m_name, ON_wString(expected[i])) << "layer " << i;
}

// Spot lights are counted with the lights (their colour is no material of the table); annotations and text dots
// are counted as left out; the annotation settings are no object.
TEST(V1Archive, LightsAnnotationsAndTextDotsAreCounted)
{
    Bytes light;
    for (double v : {0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 2.0, 5.0, 0.5}) Put(light, v);
    Bytes dot;
    Put(dot, std::int32_t(13));
    Put(dot, std::int32_t(2));
    Append(dot, "RhAnnotateDot", 13);
    Append(dot, "hi", 2);
    const Bytes body = Chunk(0x00800001u, light + Short(0x80400001u, 0x123456u) + kEnd) +
                       Chunk(0x00200001u, Bytes(8, 0)) + Chunk(0x00200004u, Bytes(8, 0)) +
                       Chunk(0x00200006u, Bytes(8, 0)) + Point(Chunk(0x40000001u, dot));
    std::string log;
    ONX_Model model;
    ASSERT_TRUE(ReadModel(Version1(body), log, model)) << log;
    EXPECT_EQ(model.m_object_table.Count(), 0);
    EXPECT_EQ(model.m_material_table.Count(), 0);
    EXPECT_EQ(model.m_light_count, 1);
    const std::map<unsigned int, int> expected = {{ON::annotation_object, 2}, {ON::text_dot, 1}};
    EXPECT_EQ(model.m_unread_objects, expected);
}
