/*
 * Exercises the STL importer and exporter through real files in a temporary folder. Input is built
 * as exact bytes, either by BinaryStl or as literal text, written with WriteBytes and read back as
 * meshes whose triangle, vertex and normal arrays are then compared. Export goes the other way:
 * MakeMesh builds a small mesh, the exporter writes it, and ReadBytes gives the bytes to compare.
 * The round trip tests join both directions on meshes taken from 3dm samples. The tests share no
 * state beyond the m_tmp member of their fixture, and the one that changes the process locale puts
 * it back before asserting.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "kyexchange/KyxRhinoIO.h"
#include "kyexchange/KyxStlExporter.h"
#include "kyexchange/KyxStlImporter.h"
#include "kymodel/KyaVisitors.h"
#include "kymodel/KymMesh.h"
#include "kymodel/KymModel.h"
#include "kytest/TempDir.h"
#include "kytest/TestData.h"
#include "kytest/WidePath.h"
#include "kywin32/Utf16.h"

namespace {

namespace fs = std::filesystem;
using Ky::KyaMesh;
using Ky::KyaMeshPrimitive;
using MeshList = std::vector<boost::intrusive_ptr<KyaMesh>>;
using ConstMeshList = std::vector<boost::intrusive_ptr<const KyaMesh>>;

using KyTest::Wide;

// Binary mode keeps each "\n" and "\r\n" as given, which the line end and file size cases depend
// on. An existing file is truncated, and the stream closes on return, so a reader called next sees
// all the bytes.
void WriteBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Stream buffer iterators skip no white space, so the result is byte for byte the file. A file
// that cannot be opened gives an empty string.
std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Twelve floats without padding: BinaryStl copies `n` as 12 bytes and `v` as 36, corner after
// corner, straight into the file record.
struct Facet {
    float n[3];
    float v[3][3];
};

// The count is a separate argument so that a test can make it disagree with the facets. The layout
// is 80 zero bytes, 4 count bytes, then 50 bytes per facet (12 + 36 + 2), so two facets make 184
// bytes. Numbers go out in the machine's own byte order.
std::string BinaryStl(const std::vector<Facet>& facets, std::uint32_t count)
{
    std::string bytes(80, '\0');
    bytes.append(reinterpret_cast<const char*>(&count), 4);
    for (const Facet& f : facets) {
        bytes.append(reinterpret_cast<const char*>(f.n), 12);
        bytes.append(reinterpret_cast<const char*>(f.v), 36);
        bytes.append(2, '\0');
    }
    return bytes;
}

std::string BinaryStl(const std::vector<Facet>& facets)
{
    return BinaryStl(facets, static_cast<std::uint32_t>(facets.size()));
}

// A mesh of `triangles` over `points`, optionally with one normal per triangle.
boost::intrusive_ptr<KyaMesh> MakeMesh(const std::vector<ON_3dPoint>& points,
                                       const std::vector<KyaMeshPrimitive::TriangleIndex>& triangles,
                                       const std::vector<ON_3dVector>* faceNormals = nullptr)
{
    boost::intrusive_ptr<KyaMesh> mesh(new KyaMesh);
    mesh->SetVertexArray(std::make_shared<KyaMeshPrimitive::VertexArray>(points));
    mesh->SetVertexIndexArray(std::make_shared<KyaMeshPrimitive::TriangleArray>(triangles));
    // With normals given, the index is the identity, so triangle i takes normal i and
    // `faceNormals` needs an entry for every triangle. Without them both normal arrays stay unset,
    // and the exporter has to compute the normal from the corners.
    if (faceNormals) {
        mesh->SetNormalArray(std::make_shared<KyaMeshPrimitive::NormalArray>(*faceNormals));
        std::vector<size_t> index(triangles.size());
        for (size_t i = 0; i < index.size(); ++i) index[i] = i;
        mesh->SetNormalIndexArray(std::make_shared<KyaMeshPrimitive::IndexArray>(index));
    }
    return mesh;
}

// The normal has length 2 on purpose: a reader that unitizes turns it into 0 0 1, which shows the
// difference.
const std::string kOneFacet =
    "solid one\nfacet normal 0 0 2\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nendloop\nendfacet\n"
    "endsolid one\n";

// A missing array counts as 0, so an expected {0, 0} holds whether the mesh has empty arrays or
// none.
size_t TriangleCount(const KyaMesh& mesh)
{
    return mesh.GetVertexIndexArray() ? mesh.GetVertexIndexArray()->size() : 0;
}
size_t VertexCount(const KyaMesh& mesh)
{
    return mesh.GetVertexArray() ? mesh.GetVertexArray()->size() : 0;
}

// Every edge case of the reader in one table: the file's bytes, whether it reads, and the triangle and vertex
// counts of each mesh it gives.
struct ReadCase {
    const char* what;
    // A std::string rather than a C string, because binary cases contain zero bytes.
    std::string bytes;
    // Independent of `meshes`: a file that fails part way may still have given meshes.
    bool reads;
    std::vector<std::pair<size_t, size_t>> meshes;  // triangles, vertices
};

class StlTest : public KyTest::TempDirTest {};

TEST_F(StlTest, ReadCases)
{
    // `a` and `b` share the edge from (1,0,0) to (0,1,0), so their six corners are four distinct
    // points.
    const Facet a{{0, 0, 1}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}};
    const Facet b{{0, 0, 1}, {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}};
    // Differs from `b` only in the sign of one zero coordinate.
    const Facet signedZero{{0, 0, 1}, {{1, -0.0f, 0}, {1, 1, 0}, {-0.0f, 1, 0}}};
    // A NaN equals nothing, itself included. Of the six corners in `withNaN` and `withNaN2` only
    // (0,1,0) is shared, which leaves five vertices: two with a NaN and three without.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Facet withNaN{{0, 0, 1}, {{nan, 0, 0}, {1, 1, 0}, {0, 1, 0}}};
    const Facet withNaN2{{0, 0, 1}, {{nan, 0, 0}, {1, 0, 0}, {0, 1, 0}}};

    // One facet makes 134 bytes, while a count of 2 calls for 184.
    std::string countMismatch = BinaryStl({a}, 2);
    std::string asciiWithBinarySize;
    {
        // An ASCII text whose size is 84 + 50 n for the number its bytes 80..83 hold: read as binary.
        std::string text = "solid x\n" + std::string(72, ' ');
        // The text before this is 8 + 72 = 80 bytes, so the count lands at offset 80. With the 50
        // bytes that follow, the size is 134 = 84 + 50 * 1.
        const std::uint32_t n = 1;
        text.append(reinterpret_cast<const char*>(&n), 4);
        // Every coordinate gets the same four bytes, which form an ordinary finite float and not a
        // NaN. The three corners are therefore equal and weld to one vertex.
        text.append(50, 'z');
        asciiWithBinarySize = text;
    }
    // The expected counts tell apart results that look alike: a binary file with count 0 gives one
    // mesh without triangles, an empty file gives no mesh at all, and both succeed. Each ASCII
    // solid gives its own mesh, so the corner (0,0,0) of two solids is stored in both. In the
    // unreadable number case `1 nan 0` becomes (1,0,0) and `-inf 1 0` becomes (0,1,0), so three
    // distinct points remain.
    const std::vector<ReadCase> cases = {
        {"binary: corners weld, one mesh", BinaryStl({a, b}), true, {{2, 4}}},
        {"binary: 0.0 and -0.0 weld", BinaryStl({a, signedZero}), true, {{2, 4}}},
        {"binary: a NaN welds with nothing", BinaryStl({withNaN, withNaN2}), true, {{2, 5}}},
        {"binary: 84 bytes with count 0", BinaryStl({}), true, {{0, 0}}},
        {"binary: size and count disagree, not ASCII either", countMismatch, false, {}},
        {"83 bytes are tried as ASCII", std::string(83, '\0'), false, {}},
        {"ASCII text of binary size reads as binary", asciiWithBinarySize, true, {{1, 1}}},
        {"empty file: no mesh", "", true, {}},
        {"ASCII: one facet", kOneFacet, true, {{1, 3}}},
        {"ASCII: CR LF line ends",
         "solid a\r\nfacet normal 0 0 1\r\nouter loop \r\nvertex 0 0 0\r\nvertex 1 0 0\r\n"
         "vertex 0 1 0\r\nendloop\r\nendfacet\r\nendsolid a\r\n",
         true,
         {{1, 3}}},
        {"ASCII: any letter case, blanks before keywords",
         "  SOLID a\n\tFaCeT NoRmAl 0 0 1\n  OUTER LOOP\n   VERTEX 0 0 0\n   Vertex 1 0 0\n   vertex 0 1 0\n"
         "  ENDLOOP\n ENDFACET\nENDSOLID a\n",
         true,
         {{1, 3}}},
        {"ASCII: two solids share no vertices",
         kOneFacet + "solid two\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 1 1 0\nendloop\n"
                     "endfacet\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 1 0\nvertex 0 1 0\nendloop\n"
                     "endfacet\nendsolid two\n",
         true,
         {{1, 3}, {2, 4}}},
        {"ASCII: blank lines after endsolid are skipped", kOneFacet + "\n  \r\n\n", true, {{1, 3}}},
        {"ASCII: a blank line inside a solid fails",
         "solid a\nfacet normal 0 0 1\n\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nendloop\nendfacet\n"
         "endsolid a\n",
         false,
         {}},
        {"ASCII: an unterminated solid fails", "solid a\nfacet normal 0 0 1\nouter loop\n", false, {}},
        {"ASCII: a mesh read before a failure stays", kOneFacet + "solid b\nbogus\n", false, {{1, 3}}},
        {"ASCII: no solid keyword", "hello\n", false, {}},
        {"ASCII: unreadable numbers count as 0",
         "solid a\nfacet normal x y z\nouter loop\nvertex 0 0 0\nvertex 1 nan 0\nvertex -inf 1 0\nendloop\n"
         "endfacet\nendsolid\n",
         true,
         {{1, 3}}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = m_tmp / "case.stl";
        WriteBytes(file, c.bytes);
        MeshList meshes;
        EXPECT_EQ(Ky::KyxStlImporter::ImportSTL(Wide(file).c_str(), meshes), c.reads);
        // Has to stop the test on a mismatch, since the loop below indexes c.meshes by the
        // position in `meshes`.
        ASSERT_EQ(meshes.size(), c.meshes.size());
        for (size_t i = 0; i < meshes.size(); ++i) {
            EXPECT_EQ(TriangleCount(*meshes[i]), c.meshes[i].first) << i;
            EXPECT_EQ(VertexCount(*meshes[i]), c.meshes[i].second) << i;
        }
    }
}

// ImportSTL answers false for a missing file, while the two single form readers throw.
TEST_F(StlTest, MissingFiles)
{
    MeshList meshes;
    const std::wstring missing = Wide(m_tmp / "none.stl");
    EXPECT_FALSE(Ky::KyxStlImporter::ImportSTL(missing.c_str(), meshes));
    EXPECT_THROW(Ky::KyxStlImporter::TryToReadSTLAsBinary(missing.c_str(), meshes), std::runtime_error);
    // Caught by hand because EXPECT_THROW compares only the type, and here the text matters too.
    try {
        Ky::KyxStlImporter::TryToReadSTLAsAscii(missing.c_str(), meshes);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "cannot open STL file.");
    }
}

// A failed import says why: the file, then where in it (the size for the binary form, the line for the text form)
// and what was wrong there.
TEST_F(StlTest, FailuresCarryTheirCause)
{
    const std::string facet =
        "facet normal 0 0 1\n outer loop\n  vertex 0 0 0\n  vertex 1 0 0\n  vertex 0 1 0\n"
        " endloop\nendfacet\n";
    // Lines are counted from 1 and blank ones count too. The binary causes follow from the sizes:
    // 80 + 4 + 10 = 94 bytes, against 84 + 2 * 50 = 184 for a count of 2. That count is built with
    // an explicit length because it contains zero bytes.
    const struct {
        const char* name;
        std::string bytes;
        const char* cause;
    } cases[] = {
        {"facet.stl", "solid x\nfacet oops\n", "line 2: \"facet\" without \"normal\""},
        {"word.stl", "solid x\nvertex 0 0 0\n", "line 2: \"facet normal\" or \"endsolid\" expected"},
        {"loop.stl", "solid x\nfacet normal 0 0 1\nloop\n", "line 3: \"outer loop\" expected"},
        {"corner.stl", "solid x\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertx 1 0 0\n",
         "line 5: \"vertex\" expected"},
        {"open.stl", "solid x\n" + facet, "end of file after line 8: the solid has no \"endsolid\""},
        {"blank.stl", "solid x\n\n" + facet + "endsolid x\n", "line 2: \"facet normal\" or \"endsolid\" expected"},
        {"text.stl", "hello\n", "line 1: \"solid\" expected"},
        {"short.stl", std::string(83, 'x'), "83 bytes, shorter than the 84 bytes of a binary header"},
        {"count.stl", std::string(80, '\0') + std::string("\x02\0\0\0", 4) + std::string(10, '\0'),
         "94 bytes, not the 184 of the 2 binary facets that offset 80 counts"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(m_tmp / c.name, c.bytes);
        MeshList meshes;
        std::string cause;
        EXPECT_FALSE(Ky::KyxStlImporter::ImportSTL(Wide(m_tmp / c.name).c_str(), meshes, cause));
        // rfind with position 0 matches only at the start, so this means "begins with".
        EXPECT_EQ(cause.rfind((m_tmp / c.name).string() + ": neither binary STL (", 0), 0u) << cause;
        // Searched for anywhere, since the message can hold the reason against the binary form as
        // well as the one against the text form.
        EXPECT_NE(cause.find(c.cause), std::string::npos) << cause;
    }
    MeshList meshes;
    std::string cause;
    EXPECT_FALSE(Ky::KyxStlImporter::ImportSTL(Wide(m_tmp / "none.stl").c_str(), meshes, cause));
    EXPECT_EQ(cause.rfind((m_tmp / "none.stl").string() + ": ", 0), 0u) << cause;
    WriteBytes(m_tmp / "good.stl", "solid x\n" + facet + "endsolid x\n");
    // A successful import leaves the string alone, so callers must go by the returned bool and not
    // by whether the cause is empty.
    cause = "untouched";
    EXPECT_TRUE(Ky::KyxStlImporter::ImportSTL(Wide(m_tmp / "good.stl").c_str(), meshes, cause));
    EXPECT_EQ(cause, "untouched");
}

TEST_F(StlTest, AsciiReadUnitizesNormalsAndSharesPoints)
{
    const fs::path file = m_tmp / "one.stl";
    WriteBytes(file, kOneFacet);
    MeshList meshes;
    ASSERT_TRUE(Ky::KyxStlImporter::TryToReadSTLAsAscii(Wide(file).c_str(), meshes));
    ASSERT_EQ(meshes.size(), 1u);
    const auto normals = meshes[0]->GetNormalArray();
    ASSERT_EQ(normals->size(), 1u);
    EXPECT_DOUBLE_EQ((*normals)[0].z, 1.0);
    // One normal per triangle, not one per corner.
    EXPECT_FALSE(meshes[0]->IsNormalPerVertex());
}

TEST_F(StlTest, BinaryWeldOrdersPointsAndKeepsCornerOrder)
{
    // The corners run in descending x, the reverse of the order the weld sorts points into. An
    // index triple of {2, 1, 0} thus shows that sorting the points did not reorder the triangle's
    // corners. The facet is written twice, so six corners have to weld to three points.
    const Facet f{{0, 0, 3}, {{2, 0, 0}, {1, 0, 0}, {0, 1, 0}}};
    const fs::path file = m_tmp / "w.stl";
    WriteBytes(file, BinaryStl({f, f}));
    MeshList meshes;
    ASSERT_TRUE(Ky::KyxStlImporter::TryToReadSTLAsBinary(Wide(file).c_str(), meshes));
    const auto& points = *meshes[0]->GetVertexArray();
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0], ON_3dPoint(0, 1, 0));
    EXPECT_EQ(points[1], ON_3dPoint(1, 0, 0));
    EXPECT_EQ(points[2], ON_3dPoint(2, 0, 0));
    const auto& triangles = *meshes[0]->GetVertexIndexArray();
    for (const auto& t : triangles) EXPECT_EQ(t, (KyaMeshPrimitive::TriangleIndex{{2, 1, 0}}));
    // Normals come as stored, not unitized.
    EXPECT_EQ((*meshes[0]->GetNormalArray())[1], ON_3dVector(0, 0, 3));
}

// The weld over many facets whose corners repeat a small set of points, with signed zeros and NaNs among them:
// every corner keeps its point, equal points share one vertex, a corner with a NaN has its own, and vertices
// ascend by x, then y, then z.
TEST_F(StlTest, BinaryWeldOfManyRepeatedPoints)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Special values: both zeros, a denormal float, a large negative number and a NaN. With the 25
    // half steps from -6 to 6 there are 30 entries but only 27 distinct numbers, so at most 27^3 =
    // 19683 points without a NaN for 90000 corners, which forces many repeats.
    std::vector<float> values = {0.0f, -0.0f, 3.0e-39f, -1.0e30f, nan};
    for (int k = -12; k <= 12; ++k) values.push_back(0.5f * static_cast<float>(k));
    std::vector<Facet> facets(30000);
    // A fixed seed gives the same facets on every run, so a failure can be repeated.
    std::uint32_t state = 12345;
    auto next = [&] {
        state = state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short periods, so they are dropped before
        // the modulo. Unsigned arithmetic makes the wrap at 32 bits well defined.
        return state >> 8;
    };
    auto value = [&] { return values[next() % values.size()]; };
    for (auto& f : facets) {
        f.n[0] = f.n[1] = 0.0f;
        f.n[2] = static_cast<float>(next() % 5);
        for (auto& v : f.v)
            for (float& x : v) x = value();
    }
    const fs::path file = m_tmp / "many.stl";
    WriteBytes(file, BinaryStl(facets));
    MeshList meshes;
    ASSERT_TRUE(Ky::KyxStlImporter::TryToReadSTLAsBinary(Wide(file).c_str(), meshes));
    const auto& points = *meshes[0]->GetVertexArray();
    const auto& triangles = *meshes[0]->GetVertexIndexArray();
    ASSERT_EQ(triangles.size(), facets.size());

    // Takes two NaNs as equal, which == would not, and 0.0 as equal to -0.0, which the weld may
    // exchange.
    auto same = [](double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; };
    auto hasNaN = [](const ON_3dPoint& p) { return std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z); };
    // Holds only points without a NaN. A NaN has no place in the order a std::set needs, so those
    // corners are counted instead.
    std::set<std::tuple<double, double, double>> distinct;
    size_t nanCorners = 0;
    std::vector<int> uses(points.size(), 0);
    for (size_t t = 0; t < facets.size(); ++t)
        for (int c = 0; c < 3; ++c) {
            const size_t i = triangles[t].index[c];
            // Must come before `uses` and `points` are indexed with i.
            ASSERT_LT(i, points.size());
            ++uses[i];
            const float* v = facets[t].v[c];
            ASSERT_TRUE(same(points[i].x, v[0]) && same(points[i].y, v[1]) && same(points[i].z, v[2])) << t;
            if (std::isnan(v[0]) || std::isnan(v[1]) || std::isnan(v[2]))
                ++nanCorners;
            else
                distinct.insert({v[0] + 0.0, v[1] + 0.0, v[2] + 0.0});
        }
    // These two lower bounds guard the test itself: they fail if the generated data stops
    // containing enough NaNs or distinct points to mean anything.
    EXPECT_GT(nanCorners, 100u);
    EXPECT_GT(distinct.size(), 5000u);
    // Exact in both directions: a missed weld makes the left side larger, a wrong merge makes it
    // smaller.
    EXPECT_EQ(points.size(), distinct.size() + nanCorners);
    // A NaN coordinate sorts after every number; points equal up to NaNs may come in either order.
    auto key = [](const ON_3dPoint& p) {
        // Pairs make NaNs comparable: a number v becomes (0, v) and a NaN (1, 0), so a NaN follows
        // every number and equals another NaN.
        auto k = [](double v) { return std::isnan(v) ? std::make_pair(1, 0.0) : std::make_pair(0, v + 0.0); };
        return std::make_tuple(k(p.x), k(p.y), k(p.z));
    };
    for (size_t i = 0; i < points.size(); ++i) {
        if (hasNaN(points[i])) {
            EXPECT_EQ(uses[i], 1) << i;
        }
        if (i == 0) continue;
        // Strict order between plain points also proves that none occurs twice. With a NaN,
        // equality must be allowed: two corners (NaN, 1, 1) stay separate vertices but have the
        // same key.
        if (hasNaN(points[i]) || hasNaN(points[i - 1]))
            ASSERT_LE(key(points[i - 1]), key(points[i])) << i;
        else
            ASSERT_LT(key(points[i - 1]), key(points[i])) << i;
    }
}

// The binary facet normal of corner normals is the unitized sum exactly as the library unitizes, also for sums
// that are tiny, denormal, huge or zero.
TEST_F(StlTest, CornerNormalsUnitizeAsTheLibraryDoes)
{
    const std::vector<ON_3dVector> sums = {{0.3, -0.4, 12.0},     {1e-310, 2e-310, 0}, {1e-160, 0, 1e-170},
                                           {1e300, 1e300, 1e300}, {0, 0, 0},           {-3, 1e-20, 5}};
    std::vector<ON_3dPoint> points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // The same triangle for every sum, as only the normals matter here.
    std::vector<KyaMeshPrimitive::TriangleIndex> triangles(sums.size(), {{0, 1, 2}});
    std::vector<ON_3dVector> normals;
    std::vector<KyaMeshPrimitive::TriangleIndex> corners;
    for (const auto& s : sums) {
        // Three corner normals whose sum is exactly s.
        const size_t base = normals.size();
        // Adding two zero vectors causes no rounding, so the exporter's sum has the very value of
        // `s`, even for denormals. Each triangle takes three consecutive normals, the third one 6,
        // 7 and 8.
        normals.push_back(s);
        normals.push_back(ON_3dVector(0, 0, 0));
        normals.push_back(ON_3dVector(0, 0, 0));
        corners.push_back({{base, base + 1, base + 2}});
    }
    boost::intrusive_ptr<KyaMesh> mesh(new KyaMesh);
    mesh->SetVertexArray(std::make_shared<KyaMeshPrimitive::VertexArray>(points));
    mesh->SetVertexIndexArray(std::make_shared<KyaMeshPrimitive::TriangleArray>(triangles));
    mesh->SetNormalArray(std::make_shared<KyaMeshPrimitive::NormalArray>(normals));
    // Index triples, unlike the single indices in MakeMesh, give each corner its own normal.
    mesh->SetNormalIndexArray(std::make_shared<KyaMeshPrimitive::IndexArray>(corners));
    const fs::path file = m_tmp / "n.stl";
    ASSERT_TRUE(Ky::KyxStlExporter::ExportSTL_binary(Wide(file).c_str(), ConstMeshList{mesh}));
    const std::string bytes = ReadBytes(file);
    ASSERT_EQ(bytes.size(), 84 + 50 * sums.size());
    for (size_t t = 0; t < sums.size(); ++t) {
        ON_3dVector u = sums[t];
        u.Unitize();
        // Unitized in double and only then narrowed; doing it in float would lose the tiny and
        // huge sums.
        const float expected[3] = {float(u.x), float(u.y), float(u.z)};
        // Compares bits, so the sign of a zero counts as well. The normal opens each 50-byte
        // record: facet 2 starts at 84 + 100 = 184.
        EXPECT_EQ(std::memcmp(bytes.data() + 84 + 50 * t, expected, 12), 0) << t;
    }
}

TEST_F(StlTest, ExportWritesTheFormsExactly)
{
    const std::vector<ON_3dPoint> points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const std::vector<ON_3dVector> normals = {{0, 0, 2}};
    auto withNormal = MakeMesh(points, {{{0, 1, 2}}}, &normals);
    // The corners are taken in reversed order, so the computed normal is (0,1,0) x (1,0,0) =
    // (0,0,-1).
    auto computed = MakeMesh(points, {{{0, 2, 1}}});
    auto empty = MakeMesh(points, {});
    // The mesh without triangles stands in the middle to show that it adds neither to the count
    // nor to the records: the second facet follows directly at 84 + 50 = 134.
    const ConstMeshList meshes = {withNormal, empty, computed};

    const fs::path binary = m_tmp / "b.stl";
    ASSERT_TRUE(Ky::KyxStlExporter::ExportSTL_binary(Wide(binary).c_str(), meshes));
    const std::string bytes = ReadBytes(binary);
    ASSERT_EQ(bytes.size(), 84u + 2 * 50u);
    EXPECT_EQ(bytes.substr(0, 17), "stl binary output");
    EXPECT_EQ(bytes.substr(17, 63), std::string(63, '\0'));
    std::uint32_t count = 0;
    std::memcpy(&count, bytes.data() + 80, 4);
    EXPECT_EQ(count, 2u);
    float n[3];
    std::memcpy(n, bytes.data() + 84, 12);
    EXPECT_EQ(n[2], 2.0f);  // stored, not unitized
    std::memcpy(n, bytes.data() + 134, 12);
    EXPECT_EQ(n[2], -1.0f);  // the cross product of the reversed triangle

    const fs::path text = m_tmp / "t.stl";
    ASSERT_TRUE(Ky::KyxStlExporter::ExportSTL_text(Wide(text).c_str(), ConstMeshList{withNormal}, L"part"));
    // The stored normal (0,0,2) appears as 0 0 1: the text form unitizes where the binary form
    // does not. The blank after "outer loop" and the CR LF ends are part of the expected bytes.
    EXPECT_EQ(ReadBytes(text),
              "solid part\r\nfacet normal 0 0 1\r\nouter loop \r\nvertex 0 0 0\r\nvertex 1 0 0\r\nvertex 0 1 0\r\n"
              "endloop\r\nendfacet\r\nendsolid part\r\n");
}

// Coordinates beyond float's range are written as infinities of their sign.
TEST_F(StlTest, HugeCoordinatesBecomeInfinities)
{
    auto mesh = MakeMesh({{1e300, 0, 0}, {-1e300, 0, 0}, {0, 1, 0}}, {{{0, 1, 2}}});
    const fs::path file = m_tmp / "huge.stl";
    ASSERT_TRUE(Ky::KyxStlExporter::ExportSTL_binary(Wide(file).c_str(), ConstMeshList{mesh}));
    MeshList meshes;
    ASSERT_TRUE(Ky::KyxStlImporter::ImportSTL(Wide(file).c_str(), meshes));
    const auto& points = *meshes[0]->GetVertexArray();
    ASSERT_EQ(points.size(), 3u);
    // Infinities compare normally, unlike NaNs, so they sort to the two ends with x = 0 between
    // them.
    EXPECT_EQ(points[0].x, -std::numeric_limits<double>::infinity());
    EXPECT_EQ(points[2].x, std::numeric_limits<double>::infinity());
    // Only the written text is examined. Reading it back would not restore the points, because the
    // ASCII reader takes such words as 0.
    ASSERT_TRUE(Ky::KyxStlExporter::ExportSTL_text(Wide(file).c_str(), ConstMeshList{mesh}, L"huge"));
    EXPECT_NE(ReadBytes(file).find("vertex inf 0 0\r\n"), std::string::npos);
}

TEST_F(StlTest, NumbersAreClassicWhateverTheLocale)
{
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, because a later setlocale call may overwrite the string that `previous`
    // points to.
    const std::string saved = previous ? previous : "C";
    // A successful call has already switched the locale. If both fail nothing changed, so skipping
    // here needs no restore.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma";
    auto mesh = MakeMesh({{0.5, 0, 0}, {1, 0, 0}, {0, 1.25, 0}}, {{{0, 1, 2}}});
    const fs::path text = m_tmp / "t.stl";
    const bool written = Ky::KyxStlExporter::ExportSTL_text(Wide(text).c_str(), ConstMeshList{mesh}, L"x");
    MeshList meshes;
    const bool read = Ky::KyxStlImporter::ImportSTL(Wide(text).c_str(), meshes);
    // Restored before the first ASSERT: one that fails returns at once and would leave the decimal
    // comma to the tests that follow. That is why both results are kept in variables.
    std::setlocale(LC_NUMERIC, saved.c_str());
    ASSERT_TRUE(written);
    EXPECT_NE(ReadBytes(text).find("vertex 0.5 0 0\r\n"), std::string::npos);
    ASSERT_TRUE(read);
    // The ASCII form keeps the points in file order here; sorted as in the binary form, this one
    // would come first.
    EXPECT_EQ((*meshes[0]->GetVertexArray())[2], ON_3dPoint(0, 1.25, 0));
}

// Failures answer false: a folder that cannot be written, a write that fails at the close, a triangle that
// names no vertex.
TEST_F(StlTest, ExportFailures)
{
    auto mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{{0, 1, 2}}});
    const std::wstring noFolder = Wide(m_tmp / "no" / "such.stl");
    EXPECT_FALSE(Ky::KyxStlExporter::ExportSTL_binary(noFolder.c_str(), ConstMeshList{mesh}));
    EXPECT_FALSE(Ky::KyxStlExporter::ExportSTL_text(noFolder.c_str(), ConstMeshList{mesh}, L"x"));
    // This device opens normally but refuses the data, so for a small file the error shows only
    // when the buffer is flushed. Systems without it leave this part out.
    if (fs::exists("/dev/full")) {
        EXPECT_FALSE(Ky::KyxStlExporter::ExportSTL_text(L"/dev/full", ConstMeshList{mesh}, L"x"));
        EXPECT_FALSE(Ky::KyxStlExporter::ExportSTL_binary(L"/dev/full", ConstMeshList{mesh}));
    }
    // One point only, so indices 1 and 2 are out of range.
    auto broken = MakeMesh({{0, 0, 0}}, {{{0, 1, 2}}});
    const fs::path file = m_tmp / "broken.stl";
    EXPECT_FALSE(Ky::KyxStlExporter::ExportSTL_binary(Wide(file).c_str(), ConstMeshList{broken}));
    EXPECT_FALSE(Ky::KyxStlExporter::ExportSTL_text(Wide(file).c_str(), ConstMeshList{broken}, L"x"));
    // A refused mesh must leave no partial file behind.
    EXPECT_FALSE(fs::exists(file));
}

// An existing file is written over: longer or shorter, it ends with the bytes of a fresh export.
TEST_F(StlTest, ExportOverAnExistingFileGivesTheBytesOfAFreshOne)
{
    auto one = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{{0, 1, 2}}});
    auto three = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}}, {{{0, 1, 2}}, {{1, 3, 2}}, {{0, 3, 1}}});
    for (const auto& mesh : {one, three}) {
        const fs::path fresh = m_tmp / "fresh.stl";
        // Needed in the second round, when the file of the first is still there and the export
        // would not be a fresh one.
        fs::remove(fresh);
        ASSERT_TRUE(Ky::KyxStlExporter::ExportSTL_binary(Wide(fresh).c_str(), ConstMeshList{mesh}));
        const std::string expected = ReadBytes(fresh);
        // The exports are 134 and 234 bytes, so the old contents are longer than both, shorter
        // than both, and empty.
        for (const std::string& old : {std::string(10000, 'x'), std::string(90, 'y'), std::string()}) {
            const fs::path file = m_tmp / "over.stl";
            WriteBytes(file, old);
            ASSERT_TRUE(Ky::KyxStlExporter::ExportSTL_binary(Wide(file).c_str(), ConstMeshList{mesh}));
            EXPECT_EQ(ReadBytes(file), expected) << old.size();
        }
        // Written over itself.
        ASSERT_TRUE(Ky::KyxStlExporter::ExportSTL_binary(Wide(fresh).c_str(), ConstMeshList{one}));
        // In the second round the file goes from 234 bytes to 134 and back, so it both shrinks and
        // grows.
        ASSERT_TRUE(Ky::KyxStlExporter::ExportSTL_binary(Wide(fresh).c_str(), ConstMeshList{mesh}));
        EXPECT_EQ(ReadBytes(fresh), expected);
    }
}

// A triangle count past the 32-bit field is refused before anything is written. The arrays are shared, so the
// mesh list costs one small mesh.
TEST_F(StlTest, ACountPastThirtyTwoBitsIsRefused)
{
    auto mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, std::vector<KyaMeshPrimitive::TriangleIndex>(1 << 16));
    // The list repeats one pointer. A total kept in 32 bits would wrap to 65536 and look like a
    // valid count.
    const ConstMeshList meshes(65537, mesh);  // 65537 * 65536 triangles = 2^32 + 2^16
    const fs::path file = m_tmp / "big.stl";
    EXPECT_FALSE(Ky::KyxStlExporter::ExportSTL_binary(Wide(file).c_str(), meshes));
    EXPECT_FALSE(fs::exists(file));
}

// Gives null when the imported tree has no mesh, so callers assert the result first. The returned
// pointer keeps the mesh alive after the local model is gone.
boost::intrusive_ptr<const KyaMesh> FirstMeshOf(const fs::path& file)
{
    auto model = Ky::KymModel::CreateModel();
    Ky::KyxRhinoIO().Import(Wide(file).c_str(), model, nullptr, nullptr);
    Ky::KyaElementCollectVisitor<Ky::KymMesh> meshes;
    model->GetRootInstance()->Traverse(meshes);
    return meshes.m_elements.empty() ? nullptr : meshes.m_elements.front()->GetPrimitive();
}

// Both forms give back the triangles' corners in order; the binary one also welds exactly to the distinct
// float points.
void ExpectRoundTrip(const KyaMesh& original, const fs::path& folder, size_t& welded)
{
    const auto& points = *original.GetVertexArray();
    const auto& triangles = *original.GetVertexIndexArray();
    std::set<std::tuple<float, float, float>> distinct;
    // Narrowed to float first, because points that differ only as doubles can become the same
    // point in the file.
    for (const auto& p : points) distinct.insert({float(p.x), float(p.y), float(p.z)});
    // Handed out by reference, as the ASSERT macros need a void function, and set before the first
    // of them so that the caller gets it even after a failure.
    welded = distinct.size();
    for (const bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "ASCII");
        const fs::path file = folder / (binary ? "b.stl" : "a.stl");
        // Wraps the address in a counting pointer, so the caller must itself hold `original` by
        // one; otherwise the release of this list would delete it.
        const ConstMeshList list = {&original};
        ASSERT_TRUE(binary ? Ky::KyxStlExporter::ExportSTL_binary(Wide(file).c_str(), list)
                           : Ky::KyxStlExporter::ExportSTL_text(Wide(file).c_str(), list, L"round trip"));
        MeshList meshes;
        ASSERT_TRUE(Ky::KyxStlImporter::ImportSTL(Wide(file).c_str(), meshes));
        ASSERT_EQ(meshes.size(), 1u);
        const auto& readPoints = *meshes[0]->GetVertexArray();
        const auto& readTriangles = *meshes[0]->GetVertexIndexArray();
        ASSERT_EQ(readTriangles.size(), triangles.size());
        // Holds for meshes in which triangles use every point, since an unused point never reaches
        // the file.
        EXPECT_EQ(readPoints.size(), distinct.size());
        // ASCII keeps six digits: the corners agree within the printed precision.
        const double tolerance = binary ? 0.0 : 1e-5 * 300;
        // Samples large meshes: a million triangles give a step of 244 and about 4100 checks,
        // while 528 give 0, raised to 1 so that the loop advances and visits each.
        for (size_t t = 0; t < triangles.size(); t += std::max<size_t>(1, triangles.size() / 4096))
            for (int c = 0; c < 3; ++c) {
                const ON_3dPoint& p = points[triangles[t].index[c]];
                const ON_3dPoint expected(float(p.x), float(p.y), float(p.z));
                ASSERT_LE(readPoints[readTriangles[t].index[c]].DistanceTo(expected), tolerance) << t << " " << c;
            }
    }
}

TEST_F(StlTest, OilPlugRoundTrips)
{
    KY_REQUIRE_TESTDATA(file, "3dm/samples/gearbox-v4.3dm");
    auto plug = FirstMeshOf(file);
    ASSERT_TRUE(plug);
    EXPECT_EQ(plug->GetVertexIndexArray()->size(), 48u + 2 * 240u);
    size_t welded = 0;
    ExpectRoundTrip(*plug, m_tmp.Path(), welded);
}

TEST_F(StlTest, TorusRoundTripsWithHalfAMillionWeldedVertices)
{
    KY_REQUIRE_TESTDATA(file, "3dm/samples/big-mesh-v4.3dm");
    auto torus = FirstMeshOf(file);
    ASSERT_TRUE(torus);
    EXPECT_EQ(torus->GetVertexIndexArray()->size(), 1000000u);
    size_t welded = 0;
    ExpectRoundTrip(*torus, m_tmp.Path(), welded);
    // On a closed torus V - E + F = 0 and E = 3F / 2, so a million triangles have 500000 vertices.
    // Meeting that number shows that narrowing to float merged no two of them.
    EXPECT_EQ(welded, 500000u);
}

}  // namespace
