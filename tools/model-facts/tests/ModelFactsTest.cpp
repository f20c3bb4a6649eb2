#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "kytest/Process.h"
#include "kytest/TempDir.h"
#include "kytest/TestData.h"
#include "opennurbs.h"

namespace {

std::vector<std::string> Lines(const std::string& text, const char* prefix)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    return lines;
}

TEST(ModelFacts, Arguments)
{
    const auto help = KyTest::RunProcess({KY_MODEL_FACTS_TOOL, "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("usage: model-facts"), std::string::npos);
    EXPECT_EQ(KyTest::RunProcess({KY_MODEL_FACTS_TOOL}).exitCode, 2);
    EXPECT_EQ(KyTest::RunProcess({KY_MODEL_FACTS_TOOL, "--bogus", "a.3dm"}).exitCode, 2);
    EXPECT_EQ(KyTest::RunProcess({KY_MODEL_FACTS_TOOL, "a.3dm", "b.3dm"}).exitCode, 2);
    for (const char* seed : {"", "-1", "x", "4294967296", "1.5"})
        EXPECT_EQ(KyTest::RunProcess({KY_MODEL_FACTS_TOOL, "--seed", seed, "a.3dm"}).exitCode, 2) << seed;
    EXPECT_EQ(KyTest::RunProcess({KY_MODEL_FACTS_TOOL, "a.3dm", "--seed"}).exitCode, 2);
    EXPECT_EQ(KyTest::RunProcess({KY_MODEL_FACTS_TOOL, "--seed", "4294967295", "a.3dm"}).exitCode, 1);
}

TEST(ModelFacts, AFailedImportGivesItsMessage)
{
    KyTest::TempDir tmp;
    const auto file = tmp / "bad.3dm";
    std::ofstream(file) << "not a 3dm file at all, but long enough";
    const auto result = KyTest::RunProcess({KY_MODEL_FACTS_TOOL, file.string()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.errors, "this file may not 3dm file\n" + std::filesystem::absolute(file).string() + "\n");
    EXPECT_TRUE(result.output.empty());
}

// The gearbox: the work body and 25 bodies, each placed once; the bolt copies carry the reference's layer and sit
// where it puts them.
TEST(ModelFacts, Gearbox)
{
    KY_REQUIRE_TESTDATA(file, "3dm/samples/gearbox-v4.3dm");
    const auto result = KyTest::RunProcess({KY_MODEL_FACTS_TOOL, file.string()});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    const auto bodies = Lines(result.output, "body ");
    const auto instances = Lines(result.output, "instance ");
    ASSERT_EQ(bodies.size(), 26u);
    ASSERT_EQ(instances.size(), 26u);
    EXPECT_EQ(bodies[0],
              "body 0 name= layer=-1 shapes=0 faces=0 edges=0 vertices=0 mesh_vertices=0 triangles=0 "
              "bbox=none");
    EXPECT_EQ(instances[0], "instance 0 path=Work body body=0 xform=1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1");
    EXPECT_EQ(bodies[1],
              "body 1 name=Housing base layer=1 shapes=6 faces=6 edges=12 vertices=8 mesh_vertices=0 "
              "triangles=0 bbox=0,0,0,200,120,80");
    EXPECT_EQ(instances[2].rfind("instance 2 path=Housing (7c74) (2) body=2 ", 0), 0u) << instances[2];
    size_t bolt = 0, plug = 0;
    for (const auto& line : bodies) {
        if (line.find(" name=Bolt 1 layer=11 ") != std::string::npos) ++bolt;
        if (line.find(" name=Oil plug ") != std::string::npos) {
            ++plug;
            EXPECT_NE(line.find(" mesh_vertices=266 triangles=528 "), std::string::npos) << line;
        }
    }
    EXPECT_EQ(bolt, 2u);
    EXPECT_EQ(plug, 1u);
    EXPECT_NE(result.output.find(" name=Bolt 1 layer=11 shapes=3 faces=3 edges=3 vertices=2 mesh_vertices=0 "
                                 "triangles=0 bbox=7,7,92,17,17,96"),
              std::string::npos);
}

}  // namespace

namespace {

std::map<std::string, std::string> FieldsOf(const std::string& line)
{
    std::map<std::string, std::string> fields;
    std::istringstream in(line);
    std::string word;
    while (in >> word)
        if (const size_t eq = word.find('='); eq != std::string::npos) fields[word.substr(0, eq)] = word.substr(eq + 1);
    return fields;
}

// --tessellate appends the tessellation of every body, in any argument position: the housing box exactly, closed
// solids without free edges and of positive volume, the two gears whose end-face loops cross in the file with
// their failed faces and open borders, bodies without faces with no mesh.
TEST(ModelFacts, Tessellate)
{
    KY_REQUIRE_TESTDATA(file, "3dm/samples/gearbox-v4.3dm");
    const auto plain = KyTest::RunProcess({KY_MODEL_FACTS_TOOL, file.string()});
    const auto result = KyTest::RunProcess({KY_MODEL_FACTS_TOOL, "--tessellate", file.string()});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_EQ(KyTest::RunProcess({KY_MODEL_FACTS_TOOL, file.string(), "--tessellate"}).exitCode, 0);
    const auto bodies = Lines(result.output, "body ");
    const auto plainBodies = Lines(plain.output, "body ");
    ASSERT_EQ(bodies.size(), 26u);
    ASSERT_EQ(plainBodies.size(), bodies.size());
    EXPECT_EQ(Lines(result.output, "instance "), Lines(plain.output, "instance "));
    for (size_t i = 0; i < bodies.size(); ++i) {
        SCOPED_TRACE(bodies[i]);
        // The plain line, then the tessellation's fields in order.
        ASSERT_EQ(bodies[i].rfind(plainBodies[i] + " tess_triangles=", 0), 0u);
        const std::string tail = bodies[i].substr(plainBodies[i].size());
        const size_t f = tail.find(" failed_faces="), e = tail.find(" free_edges="), a = tail.find(" area="),
                     v = tail.find(" volume="), s = tail.find(" seconds=");
        EXPECT_TRUE(f < e && e < a && a < v && v < s && s != std::string::npos);
        auto fields = FieldsOf(bodies[i]);
        EXPECT_GE(std::stod(fields["seconds"]), 0.0);
        if (fields["faces"] == "0") {
            EXPECT_EQ(fields["tess_triangles"], "0");
            EXPECT_EQ(fields["area"], "0");
            continue;
        }
        EXPECT_GT(std::stoul(fields["tess_triangles"]), 0u);
        if (bodies[i].find(" name=Pinion z12 ") != std::string::npos ||
            bodies[i].find(" name=\xe3\x82\xae\xe3\x82\xa2 z30 ") != std::string::npos) {
            EXPECT_NE(fields["free_edges"], "0");
            continue;
        }
        EXPECT_EQ(fields["failed_faces"], "0");
        EXPECT_EQ(fields["free_edges"], "0");
        EXPECT_GT(std::stod(fields["volume"]), 0.0);
        EXPECT_GT(std::stod(fields["area"]), 0.0);
    }
    const auto housing = FieldsOf(bodies[1]);
    EXPECT_EQ(housing.at("name"), "Housing");  // the line's name field stops at the first blank
    EXPECT_EQ(housing.at("tess_triangles"), "12");
    EXPECT_EQ(housing.at("area"), "99200");
    EXPECT_EQ(housing.at("volume"), "1920000");
    size_t pinionFailed = 0;
    for (const auto& line : bodies)
        if (line.find(" name=Pinion z12 ") != std::string::npos)
            pinionFailed = std::stoul(FieldsOf(line)["failed_faces"]);
    EXPECT_EQ(pinionFailed, 2u);
}

}  // namespace

namespace {

// A dome of one face trimmed by a square inside its domain: the square's corners lie on one circle, so which diagonal
// the triangulation takes, and the order of its vertices, hang on the order the points go in.
bool WriteCocircularTrimFixture(const std::filesystem::path& path)
{
    ONX_Model model;
    ON_Layer& layer = model.m_layer_table.AppendNew();
    layer.SetLayerName(L"Dome");
    layer.m_layer_id = ON_UuidFromString("6d666163-7473-0000-0000-000000000001");
    layer.SetLayerIndex(0);
    ON_NurbsSurface dome(3, false, 3, 3, 3, 3);
    for (int k = 0; k < 4; ++k) {
        dome.SetKnot(0, k, k < 2 ? 0.0 : 1.0);
        dome.SetKnot(1, k, k < 2 ? 0.0 : 1.0);
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) dome.SetCV(i, j, ON_3dPoint(5.0 * i, 5.0 * j, i == 1 && j == 1 ? 10.0 : 0.0));
    auto* brep = new ON_Brep;
    ON_BrepFace& face = brep->NewFace(brep->AddSurface(new ON_NurbsSurface(dome)));
    const ON_2dPoint corner[4] = {{0.25, 0.25}, {0.75, 0.25}, {0.75, 0.75}, {0.25, 0.75}};
    int vertex[4];
    for (int k = 0; k < 4; ++k) vertex[k] = brep->NewVertex(dome.PointAt(corner[k].x, corner[k].y), 0.0).m_vertex_index;
    const int loop = brep->NewLoop(ON_BrepLoop::outer, face).m_loop_index;
    for (int k = 0; k < 4; ++k) {
        const ON_2dPoint p = corner[k], q = corner[(k + 1) % 4];
        auto* line = new ON_NurbsCurve(2, false, 2, 2);
        line->SetCV(0, ON_3dPoint(p.x, p.y, 0));
        line->SetCV(1, ON_3dPoint(q.x, q.y, 0));
        line->SetKnot(0, 0.0);
        line->SetKnot(1, 1.0);
        const int trimCurve = brep->AddTrimCurve(line);
        // South and east run with the surface's directions, north and west against them.
        const bool along = k % 2 == 0;
        const bool reversed = k >= 2;
        ON_Interval part(0.25, 0.75);
        ON_BrepEdge& edge =
            brep->NewEdge(brep->m_V[vertex[reversed ? (k + 1) % 4 : k]], brep->m_V[vertex[reversed ? k : (k + 1) % 4]],
                          brep->AddEdgeCurve(along ? dome.IsoCurve(0, p.y) : dome.IsoCurve(1, p.x)), &part, 0.0);
        ON_BrepTrim& trim = brep->NewTrim(edge, reversed, brep->m_L[loop], trimCurve);
        trim.m_tolerance[0] = trim.m_tolerance[1] = 0.0;
    }
    brep->SetTrimTypeFlags();
    brep->RecomputeBoundingBox();
    ONX_Model_Object& object = model.m_object_table.AppendNew();
    object.m_object = brep;
    object.m_bDeleteObject = true;
    object.m_attributes.m_layer_index = 0;
    object.m_attributes.m_uuid = ON_UuidFromString("6d666163-7473-0000-0000-000000000002");
    return model.Write(path.string().c_str(), 4);
}

// The lines of `model-facts --tessellate` without the wall time, under the given OMP_NUM_THREADS.
std::string TessellationLines(const std::filesystem::path& file, const char* threads)
{
    std::string old;
    const char* had = std::getenv("OMP_NUM_THREADS");
    if (had) old = had;
    ::setenv("OMP_NUM_THREADS", threads, 1);
    const auto result = KyTest::RunProcess({KY_MODEL_FACTS_TOOL, "--tessellate", file.string()});
    if (had)
        ::setenv("OMP_NUM_THREADS", old.c_str(), 1);
    else
        ::unsetenv("OMP_NUM_THREADS");
    static const std::regex seconds(R"( seconds=[0-9.]+)");
    return std::to_string(result.exitCode) + "\n" + std::regex_replace(result.output, seconds, "") + result.errors;
}

}  // namespace

// The same lines, the seconds aside, on three runs, at one thread and at eight: the cocircular fixture, the project's
// sample and every 3dm file of the shared test data (skipped when it is absent). With the shuffle seeded from the
// random device, the fixture's mesh digest changed from run to run, and so did those of 12 files of the test data.
TEST(ModelFacts, TessellationIsTheSameOnEveryRunAndAtEveryThreadCount)
{
    KyTest::TempDir tmp;
    const auto fixture = tmp / "cocircular-trim.3dm";
    ASSERT_TRUE(WriteCocircularTrimFixture(fixture));
    std::vector<std::filesystem::path> files{fixture, KY_SAMPLE_3DM};
    if (const auto folder = KyTest::FindTestData("3dm"))
        for (const auto& entry : std::filesystem::recursive_directory_iterator(*folder))
            if (entry.is_regular_file() && entry.path().extension() == ".3dm") files.push_back(entry.path());
    std::sort(files.begin() + 2, files.end());
    std::size_t read = 0;  // files that import (our reader turns version-1 archives away, with their message)
    for (const auto& file : files) {
        SCOPED_TRACE(file.string());
        const std::string first = TessellationLines(file, "1");
        read += first.find("\nbody ") != std::string::npos;
        EXPECT_EQ(TessellationLines(file, "8"), first);
        EXPECT_EQ(TessellationLines(file, "8"), first);
    }
    EXPECT_GE(read, 2u);
}
