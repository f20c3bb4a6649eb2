#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kytest/Process.h"
#include "kytest/TempDir.h"
#include "kytest/TestData.h"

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
}

TEST(ModelFacts, AFailedImportGivesItsMessage)
{
    KyTest::TempDir tmp;
    const auto file = tmp / "bad.3dm";
    std::ofstream(file) << "not a 3dm file at all, but long enough";
    const auto result = KyTest::RunProcess({KY_MODEL_FACTS_TOOL, file.string()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.errors, "this file may not 3dm file\n");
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
    EXPECT_EQ(bodies[0], "body 0 name= layer=-1 shapes=0 faces=0 edges=0 vertices=0 mesh_vertices=0 triangles=0 "
                         "bbox=none");
    EXPECT_EQ(instances[0], "instance 0 path=Work body body=0 xform=1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1");
    EXPECT_EQ(bodies[1], "body 1 name=Housing base layer=1 shapes=6 faces=6 edges=12 vertices=8 mesh_vertices=0 "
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
