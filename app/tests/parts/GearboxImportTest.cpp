// The import road as a script runs it: the program imports the shared gearbox and the project's own sample into part
// files, opens them and saves a screenshot; the part files hold the bodies, placed, that the source model shows.
#include <gtest/gtest.h>

#include <QImage>

#include <afxwin.h>
#include <kyui/AssemblyDialog.h>
#include <kyui/AssemblyTree.h>

#include <cmath>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "AppChild.h"
#include "Fixture3dm.h"
#include "PartsTestSupport.h"
#include "kytest/Process.h"
#include "kytest/TempDir.h"
#include "kytest/TestData.h"
#include "merovant/BOMInstance.h"
#include "merovant/CMainFrame.h"
#include "merovant/Import3DMCommand.h"
#include "opennurbs.h"

using namespace PartsTest;
namespace fs = std::filesystem;

namespace {

const char kSeal[] = "Seal (rubber\xEF\xBC\x8C 2x) ";

// The program under a UTF-8 locale, so that the comma's substitute is the full-width comma.
// Leading NAME=VALUE arguments go to the environment too.
KyTest::ProcessResult RunProgram(std::vector<std::string> args)
{
    auto program = args.begin();
    while (program != args.end() && program->find('=') != std::string::npos && program->rfind("--", 0) != 0) ++program;
    args.insert(program, KY_MEROVANT_PATH);
    args.insert(args.begin(), {"/usr/bin/env", "LC_ALL=C.UTF-8"});
    return KyTest::RunProcess(args);
}

struct Box {
    double v[6];
};

std::vector<double> Numbers(const std::string& text)
{
    std::vector<double> out;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) out.push_back(std::stod(item));
    return out;
}

// The boxes of the Brep and Mesh objects a facts listing holds, with the object names.
std::vector<std::pair<std::string, Box>> FactBoxes(const std::string& facts)
{
    std::vector<std::pair<std::string, Box>> out;
    const std::regex line(R"(object \d+ type=(Brep|Mesh|InstanceReference) .*name=(.*) bbox=([-0-9.e,]+))");
    std::stringstream in(facts);
    std::string text;
    while (std::getline(in, text)) {
        std::smatch m;
        if (!std::regex_search(text, m, line)) continue;
        const auto n = Numbers(m[3]);
        if (n.size() != 6) continue;
        Box box;
        std::copy(n.begin(), n.end(), box.v);
        out.emplace_back(m[1].str() + ":" + m[2].str(), box);
    }
    return out;
}

bool Near(double a, double b)
{
    return std::abs(a - b) <= 1e-6 * std::max({1.0, std::abs(a), std::abs(b)});
}

bool Inside(const Box& inner, const Box& outer)
{
    for (int i = 0; i < 3; ++i)
        if (inner.v[i] < outer.v[i] - 1e-6 * std::max(1.0, std::abs(outer.v[i])) ||
            inner.v[i + 3] > outer.v[i + 3] + 1e-6 * std::max(1.0, std::abs(outer.v[i + 3])))
            return false;
    return true;
}

// Every bolt box of the source holds exactly two bodies of the Bolt part, whose union is that box.
void ExpectHeadAndShankPairs(const std::vector<Box>& bolts, const std::vector<Box>& bodies, const char* reader)
{
    SCOPED_TRACE(reader);
    ASSERT_EQ(bolts.size(), 6u);
    EXPECT_EQ(bodies.size(), 12u);
    std::set<std::size_t> used;
    for (const Box& bolt : bolts) {
        std::vector<std::size_t> in;
        for (std::size_t i = 0; i < bodies.size(); ++i)
            if (Inside(bodies[i], bolt)) in.push_back(i);
        ASSERT_EQ(in.size(), 2u) << bolt.v[0] << "," << bolt.v[1] << "," << bolt.v[2];
        for (int k = 0; k < 3; ++k) {
            EXPECT_TRUE(Near(std::min(bodies[in[0]].v[k], bodies[in[1]].v[k]), bolt.v[k]));
            EXPECT_TRUE(Near(std::max(bodies[in[0]].v[k + 3], bodies[in[1]].v[k + 3]), bolt.v[k + 3]));
        }
        used.insert(in.begin(), in.end());
    }
    EXPECT_EQ(used.size(), 12u);
}

// The boxes of the B-reps and meshes of a 3dm file as our openNURBS reads it.
std::vector<Box> OurBoxes(const fs::path& file)
{
    ONX_Model model;
    std::vector<Box> out;
    if (!model.Read(file.string().c_str())) return out;
    for (const ONX_Model_Object& object : model.m_object_table) {
        if (!ON_Brep::Cast(object.m_object) && !ON_Mesh::Cast(object.m_object)) continue;
        const ON_BoundingBox b = ON_Geometry::Cast(object.m_object)->BoundingBox();
        out.push_back({{b.m_min.x, b.m_min.y, b.m_min.z, b.m_max.x, b.m_max.y, b.m_max.z}});
    }
    return out;
}

std::vector<Box> Boxes(const std::vector<std::pair<std::string, Box>>& named, const std::string& prefix)
{
    std::vector<Box> out;
    for (const auto& [name, box] : named)
        if (name.rfind(prefix, 0) == 0) out.push_back(box);
    return out;
}

const std::vector<std::string>& GearboxPartFiles()
{
    static const std::vector<std::string> files = {
        "Housing .3dm", "Shaft .3dm",     "Pinion .3dm", "Bearing .3dm",  "Shaft _1.3dm",
        "Layer 09.3dm", "Bearing _1.3dm", "Bolt .3dm",   "Oil plug .3dm", std::string(kSeal) + ".3dm"};
    return files;
}

// The share of pixels that differ between two pictures of one size.
double ChangedShare(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.isNull()) return 0.0;
    long changed = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) changed += a.pixel(x, y) != b.pixel(x, y);
    return static_cast<double>(changed) / (a.width() * a.height());
}

}  // namespace

TEST(GearboxImport, TheProgramImportsTheGearboxIntoTenPartsAndShowsIt)
{
    KY_REQUIRE_TESTDATA(source, "3dm/samples/gearbox-v4.3dm");
    if (!AppTest::HaveDisplay()) GTEST_SKIP() << "needs an X server";
    KyTest::TempDir tmp;
    const fs::path out = tmp / "OUT";
    const auto run =
        RunProgram({"--import", source.string(), out.string(), "--screenshot", (tmp / "OUT.png").string()});
    ASSERT_EQ(run.exitCode, 0) << run.output << run.errors;

    std::set<std::string> expected(GearboxPartFiles().begin(), GearboxPartFiles().end());
    expected.insert({"PartsList.csv", "PlaceInfo.csv"});
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(out)) found.insert(entry.path().filename().string());
    EXPECT_EQ(found, expected);

    EXPECT_EQ(
        FileLines(out / "PartsList.csv"),
        (std::vector<std::string>{
            "2", "assy1,Gearbox,,parts1;assy2;assy3;assy4;parts9;parts10", "parts1,Housing ,Housing .3dm,",
            "assy2,Input shaft ,,parts2;parts3;parts4", "parts2,Shaft ,Shaft .3dm,", "parts3,Pinion ,Pinion .3dm,",
            "parts4,Bearing ,Bearing .3dm,", "assy3,Output shaft ,,parts5;parts6;parts7",
            "parts5,Shaft _1,Shaft _1.3dm,", "parts6,Layer 09,Layer 09.3dm,", "parts7,Bearing _1,Bearing _1.3dm,",
            "assy4,Fasteners ,,parts8", "parts8,Bolt ,Bolt .3dm,", "parts9,Oil plug ,Oil plug .3dm,",
            std::string("parts10,") + kSeal + "," + kSeal + ".3dm,"}));
    const char* ids[] = {"assy1",  "parts1", "assy2",  "parts2", "parts3", "parts4", "assy3",
                         "parts5", "parts6", "parts7", "assy4",  "parts8", "parts9", "parts10"};
    const int parents[] = {0, 1, 1, 3, 3, 3, 1, 7, 7, 7, 1, 11, 1, 1};
    std::vector<std::string> place = {"1"};
    for (int i = 0; i < 14; ++i)
        place.push_back(std::string("1,1,") + ids[i] + ",instance" + std::to_string(i + 1) + "," +
                        (parents[i] ? "instance" + std::to_string(parents[i]) : std::string()) +
                        ",1,0,0,0,1,0,0,0,1,0,0,0,1");
    EXPECT_EQ(FileLines(out / "PlaceInfo.csv"), place);

    // 25 bodies in all, by our reader and by the oracle.
    std::size_t ours = 0;
    for (const std::string& file : GearboxPartFiles()) {
        std::map<Ky::KymBody*, Ky::KyxRhinoIO::ExtraInfo> bodies;
        ReadModel(out / file, &bodies);
        ours += bodies.size();
    }
    EXPECT_EQ(ours, 25u);

    std::ifstream factsFile(fs::path(source).replace_extension(".facts"));
    const std::string facts{std::istreambuf_iterator<char>(factsFile), {}};
    const std::vector<Box> bolts = Boxes(FactBoxes(facts), "InstanceReference:Bolt ");
    ExpectHeadAndShankPairs(bolts, OurBoxes(out / "Bolt .3dm"), "our openNURBS");

    if (const auto oracle = KyTest::OracleDir()) {
        std::size_t theirs = 0;
        for (const std::string& file : GearboxPartFiles()) {
            const auto dump =
                KyTest::RunProcess({"node", (*oracle / "oracle.js").string(), "dump", (out / file).string()});
            ASSERT_EQ(dump.exitCode, 0) << dump.errors;
            const auto boxes = FactBoxes(dump.output);
            theirs += boxes.size();
            if (file == "Bolt .3dm") ExpectHeadAndShankPairs(bolts, Boxes(boxes, ""), "the oracle");
        }
        EXPECT_EQ(theirs, 25u);
    } else {
        std::printf("the 3dm oracle is not installed: its checks are skipped\n");
    }

    // The screenshot shows the model: it differs from the empty program's.
    const auto empty = RunProgram({"--screenshot", (tmp / "empty.png").string()});
    ASSERT_EQ(empty.exitCode, 0) << empty.errors;
    EXPECT_GT(ChangedShare(QImage(QString::fromStdString((tmp / "OUT.png").string())),
                           QImage(QString::fromStdString((tmp / "empty.png").string()))),
              0.01);
}

// Both gearbox files: 25 bodies, none in a hidden file, and every part file reads back through the oracle.
TEST(GearboxImport, BothVersionsGiveTwentyFiveBodiesInVisibleFiles)
{
    if (!AppTest::HaveDisplay()) GTEST_SKIP() << "needs an X server";
    std::size_t seen = 0;
    for (const char* name : {"3dm/samples/gearbox-v4.3dm", "3dm/samples/gearbox-v7.3dm"}) {
        const auto source = KyTest::FindTestData(name);
        if (!source) continue;
        ++seen;
        SCOPED_TRACE(name);
        KyTest::TempDir tmp;
        const auto run = RunProgram(
            {"--import", source->string(), (tmp / "out").string(), "--screenshot", (tmp / "shot.png").string()});
        ASSERT_EQ(run.exitCode, 0) << run.output << run.errors;
        std::size_t ours = 0, theirs = 0, files = 0;
        const auto oracle = KyTest::OracleDir();
        for (const auto& entry : fs::directory_iterator(tmp / "out")) {
            const std::string file = entry.path().filename().string();
            EXPECT_NE(file.front(), '.') << file;
            if (entry.path().extension() != ".3dm") continue;
            ++files;
            std::map<Ky::KymBody*, Ky::KyxRhinoIO::ExtraInfo> bodies;
            ReadModel(entry.path(), &bodies);
            ours += bodies.size();
            if (!oracle) continue;
            const auto dump =
                KyTest::RunProcess({"node", (*oracle / "oracle.js").string(), "dump", entry.path().string()});
            EXPECT_EQ(dump.exitCode, 0) << file << ": " << dump.errors;
            theirs += FactBoxes(dump.output).size();
        }
        EXPECT_EQ(files, 10u);
        EXPECT_EQ(ours, 25u);
        if (oracle) {
            EXPECT_EQ(theirs, 25u);
        }
    }
    if (seen == 0) GTEST_SKIP() << "no gearbox samples";
}

// What the import leaves out of a file of curves, annotations, a hatch and lights is told on standard error in one
// line of kinds and counts, in the run's language: Japanese also under C.UTF-8, as the menus have no English.
TEST(GearboxImport, TheImportSaysWhatItLeftOut)
{
    KY_REQUIRE_TESTDATA(source, "3dm/V4/v4_example_file.3dm");
    if (!AppTest::HaveDisplay()) GTEST_SKIP() << "needs an X server";
    KyTest::TempDir tmp;
    const auto run =
        RunProgram({"--import", source.string(), (tmp / "out").string(), "--screenshot", (tmp / "shot.png").string()});
    ASSERT_EQ(run.exitCode, 0) << run.output << run.errors;
    EXPECT_NE(run.errors.find("読み込まなかったもの: 曲線 7、注釈 6、ハッチング 1、ライト 2\n"), std::string::npos)
        << run.errors;
}

// Faces that cannot be meshed are told once per load on standard error in a batch run: how many, of which parts,
// and the first face's own text; the import still succeeds.
TEST(GearboxImport, FacesThatCannotBeMeshedAreToldOnce)
{
    if (!AppTest::HaveDisplay()) GTEST_SKIP() << "needs an X server";
    KyTest::TempDir tmp;
    Fixture3dm file;
    file.Cube(file.Layer(L"Box"));
    file.CrossingLoopsFace(file.Layer(L"Disc"));
    file.CrossingLoopsFace(file.Layer(L"Ring"), 2.0);
    ASSERT_TRUE(file.Write(tmp / "faces.3dm"));
    const auto run = RunProgram({"--batch", "--import", (tmp / "faces.3dm").string(), (tmp / "out").string()});
    ASSERT_EQ(run.exitCode, 0) << run.output << run.errors;
    std::vector<std::string> told;
    std::stringstream lines(run.errors);
    for (std::string line; std::getline(lines, line);)
        if (line.find("Disc, Ring") != std::string::npos) told.push_back(line);
    ASSERT_EQ(told.size(), 1u) << run.errors;
    // The run speaks Japanese whatever the locale: the program has no English form of every text.
    EXPECT_EQ(told[0].rfind("Disc, Ring の 2 面はメッシュになりません。ボディ", 0), 0u) << told[0];
    EXPECT_NE(told[0].find("の面 0 はメッシュになりません: トリムループが交差しています。"), std::string::npos)
        << told[0];
    EXPECT_EQ(run.errors.find("Merovant:"), std::string::npos) << "no message box: " << run.errors;
}

// Version-1 files import like any other version: one part file object per B-rep, point and mesh of the facts,
// written as version 4 and read back by our reader and by the oracle. A file of curves only has nothing to place.
TEST(GearboxImport, Version1FilesImportIntoPartFilesThatReadBack)
{
    if (!KyTest::FindTestData("3dm/V1")) GTEST_SKIP() << "no version-1 test files";
    if (!AppTest::HaveDisplay()) GTEST_SKIP() << "needs an X server";
    const std::regex body(R"(^object \d+ type=(Brep|Point|Mesh) )");
    auto bodies = [&](const std::string& facts) {
        std::stringstream in(facts);
        std::size_t n = 0;
        for (std::string line; std::getline(in, line);) n += std::regex_search(line, body);
        return n;
    };
    KyTest::TempDir tmp;
    for (const char* name :
         {"3dm/V1/v1_DeformSpheres", "3dm/V1/v1_Stearman", "3dm/V1/v1_UntrimmedSurfaces", "3dm/V1/v1_five_solids",
          "3dm/V1/v1_three_points", "3dm/V1/v1_three_curves", "3dm-pending/V1/v1_Flow3"}) {
        SCOPED_TRACE(name);
        const auto found = KyTest::FindTestData(std::string(name) + ".3dm");
        if (!found) continue;
        const fs::path& source = *found;
        const std::string stem = source.stem().string();
        std::ifstream factsFile(fs::path(source).replace_extension(".facts"));
        const std::size_t expected = bodies(std::string{std::istreambuf_iterator<char>(factsFile), {}});
        const fs::path out = tmp / stem;
        const auto run =
            RunProgram({"--import", source.string(), out.string(), "--screenshot", (tmp / (stem + ".png")).string()});
        if (expected == 0) {
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_NE((run.output + run.errors).find("no body to import"), std::string::npos) << run.errors;
            continue;
        }
        ASSERT_EQ(run.exitCode, 0) << run.output << run.errors;
        std::size_t ours = 0, theirs = 0;
        const auto oracle = KyTest::OracleDir();
        for (const auto& entry : fs::directory_iterator(out)) {
            if (entry.path().extension() != ".3dm") continue;
            ONX_Model model;
            ASSERT_TRUE(model.Read(entry.path().string().c_str())) << entry.path();
            EXPECT_EQ(model.m_3dm_file_version, 4) << entry.path();
            for (int i = 0; i < model.m_object_table.Count(); ++i) {
                const ON_Object* o = model.m_object_table[i].m_object;
                ours += ON_Brep::Cast(o) || ON_Point::Cast(o) || ON_Mesh::Cast(o);
            }
            if (oracle) {
                const auto dump =
                    KyTest::RunProcess({"node", (*oracle / "oracle.js").string(), "dump", entry.path().string()});
                ASSERT_EQ(dump.exitCode, 0) << dump.errors;
                theirs += bodies(dump.output);
            }
        }
        EXPECT_EQ(ours, expected);
        if (oracle) {
            EXPECT_EQ(theirs, expected);
        }
    }
}

// A version-1 object's own material (here transparency and texture maps of four surfaces on one layer) travels
// into its part file: the layer's file holds the four materials, which the oracle reads too. Every B-rep of the
// file has its part file object (the oracle reads only the layer's file: 24 files would take it 10 s).
TEST(GearboxImport, Version1MaterialsReachThePartFiles)
{
    KY_REQUIRE_TESTDATA(source, "3dm-pending/V1/v1_Camera.3dm");
    if (!AppTest::HaveDisplay()) GTEST_SKIP() << "needs an X server";
    KyTest::TempDir tmp;
    const auto run = RunProgram(
        {"--import", source.string(), (tmp / "camera").string(), "--screenshot", (tmp / "camera.png").string()});
    ASSERT_EQ(run.exitCode, 0) << run.output << run.errors;
    EXPECT_NE(run.errors.find("読み込まなかったもの: 曲線 54、ライト 4\n"), std::string::npos) << run.errors;
    std::size_t breps = 0;
    for (const auto& entry : fs::directory_iterator(tmp / "camera")) {
        if (entry.path().extension() != ".3dm") continue;
        ONX_Model model;
        ASSERT_TRUE(model.Read(entry.path().string().c_str())) << entry.path();
        for (int i = 0; i < model.m_object_table.Count(); ++i)
            breps += ON_Brep::Cast(model.m_object_table[i].m_object) != nullptr;
    }
    EXPECT_EQ(breps, 41u);  // the facts' B-reps
    const fs::path part = tmp / "camera" / "34 finished body.3dm";
    ONX_Model model;
    ASSERT_TRUE(model.Read(part.string().c_str())) << part;
    ASSERT_EQ(model.m_material_table.Count(), 4);
    int transparent = 0, textured = 0;
    for (int i = 0; i < model.m_material_table.Count(); ++i) {
        transparent += std::abs(model.m_material_table[i].Transparency() - 140.0 / 255.0) < 1e-6;
        textured += model.m_material_table[i].m_textures.Count() > 0;
    }
    EXPECT_EQ(transparent, 1);
    EXPECT_EQ(textured, 2);
    if (const auto oracle = KyTest::OracleDir()) {
        const auto dump = KyTest::RunProcess({"node", (*oracle / "oracle.js").string(), "dump", part.string()});
        ASSERT_EQ(dump.exitCode, 0) << dump.errors;
        EXPECT_NE(dump.output.find(" materials=4 "), std::string::npos) << dump.output;
    }
}

TEST(GearboxImport, AMissingSourceEndsWithTheReadersText)
{
    KyTest::TempDir tmp;
    if (!AppTest::HaveDisplay()) GTEST_SKIP() << "needs an X server";
    const auto run = RunProgram({"--batch", "--import", (tmp / "missing.3dm").string(), (tmp / "OUT").string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.errors.find("your file not found"), std::string::npos) << run.errors;
    EXPECT_FALSE(fs::exists(tmp / "OUT" / "PartsList.csv"));
}

TEST(GearboxImport, TheProjectSampleImportsAndPlacesItsBolts)
{
    if (!AppTest::HaveDisplay()) GTEST_SKIP() << "needs an X server";
    ASSERT_TRUE(fs::exists(KY_SAMPLE_3DM));
    KyTest::TempDir tmp;
    const auto run = RunProgram(
        {"--import", KY_SAMPLE_3DM, (tmp / "gearbox").string(), "--screenshot", (tmp / "shot.png").string()});
    ASSERT_EQ(run.exitCode, 0) << run.output << run.errors;
    const auto lines = FileLines(tmp / "gearbox" / "PartsList.csv");
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[1], "assy1,Gearbox,,parts1;assy2;assy3;assy4;parts7");
    // The bolts placed directly, one turned 45 degrees about Z, and the two pairs, whose block places the bolt block
    // twice: the front pair shifted, the side pair turned 90 degrees about Z. Head and shank of each.
    EXPECT_EQ(CountBodies(*ReadModel(tmp / "gearbox" / "Bolt.3dm")), 12u);
    const auto boxes = OurBoxes(tmp / "gearbox" / "Bolt.3dm");
    ASSERT_EQ(boxes.size(), 12u);
    const auto heads = [&](double x, double y, double half) {
        return std::count_if(boxes.begin(), boxes.end(), [&](const Box& b) {
            return Near(b.v[0], x - half) && Near(b.v[1], y - half) && Near(b.v[3], x + half) && Near(b.v[2], 92) &&
                   Near(b.v[5], 96);
        });
    };
    EXPECT_EQ(heads(12, 12, 5), 1);
    EXPECT_EQ(heads(188, 108, 5 * std::sqrt(2.0)), 1);
    for (const auto& [x, y] : {std::pair{70.0, 12.0}, {130.0, 12.0}, {180.0, 30.0}, {180.0, 90.0}})
        EXPECT_EQ(heads(x, y, 5), 1) << x << "," << y;
    // Nothing is left out of the sample.
    EXPECT_EQ(run.errors.find("left out"), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find("読み込まなかったもの"), std::string::npos) << run.errors;
    const auto plug = MeshWorldBoxes(*ReadModel(tmp / "gearbox" / "Oil plug.3dm"));
    ASSERT_EQ(plug.size(), 1u);
    EXPECT_TRUE(SameBox(plug[0], ON_BoundingBox(ON_3dPoint(92, -8, 7), ON_3dPoint(108, 8, 23)), 1e-4));
    // The housing holds the gear ring: inside the housing's box and clear of its walls, its floor and its cover.
    const auto housing = OurBoxes(tmp / "gearbox" / "Housing.3dm");
    const auto ring = OurBoxes(tmp / "gearbox" / "Gear ring.3dm");
    ASSERT_EQ(ring.size(), 1u);
    ASSERT_FALSE(housing.empty());
    Box outer = housing[0];
    for (const Box& part : housing) {
        bool meets = true;
        for (int k = 0; k < 3; ++k) {
            outer.v[k] = std::min(outer.v[k], part.v[k]);
            outer.v[k + 3] = std::max(outer.v[k + 3], part.v[k + 3]);
            meets = meets && ring[0].v[k] < part.v[k + 3] && part.v[k] < ring[0].v[k + 3];
        }
        EXPECT_FALSE(meets) << "a housing body from " << part.v[0] << "," << part.v[1] << "," << part.v[2] << " to "
                            << part.v[3] << "," << part.v[4] << "," << part.v[5];
    }
    for (int k = 0; k < 3; ++k) {
        EXPECT_LT(outer.v[k], ring[0].v[k]) << k;
        EXPECT_GT(outer.v[k + 3], ring[0].v[k + 3]) << k;
    }
}

// Imports of the sample in five program runs, at one thread and at eight, write the same CSV files byte for byte
// and part files with the same facts: the bodies of a layer in the same order (not their addresses'), the fresh
// ids of layers and objects left out. Ordered by address, Housing.3dm came out one way or the other about half the
// time.
TEST(GearboxImport, TheSampleImportsAlikeOnEveryRunAndAtEveryThreadCount)
{
    if (!AppTest::HaveDisplay()) GTEST_SKIP() << "needs an X server";
    ASSERT_TRUE(fs::exists(KY_SAMPLE_3DM));
    KyTest::TempDir tmp;
    const std::regex id(R"( id=[-0-9a-f]+)");
    auto filesOf = [&](const fs::path& folder) {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (entry.path().extension() == ".csv") {
                std::ifstream in(entry.path(), std::ios::binary);
                std::stringstream bytes;
                bytes << in.rdbuf();
                files[name] = bytes.str();
            } else if (entry.path().extension() == ".3dm") {
                const auto facts = KyTest::RunProcess({KY_3DM_FACTS_TOOL, entry.path().string()});
                EXPECT_EQ(facts.exitCode, 0) << name << facts.errors;
                files[name] = std::regex_replace(facts.output, id, "");
            }
        }
        return files;
    };
    std::map<std::string, std::string> first;
    int run = 0;
    for (const char* threads : {"1", "8", "1", "8", "8"}) {
        SCOPED_TRACE(std::string("OMP_NUM_THREADS=") + threads);
        const fs::path out = tmp / ("import" + std::to_string(++run));
        const auto result = RunProgram({std::string("OMP_NUM_THREADS=") + threads, "--import", KY_SAMPLE_3DM,
                                        out.string(), "--screenshot", (tmp / "shot.png").string()});
        ASSERT_EQ(result.exitCode, 0) << result.output << result.errors;
        const auto files = filesOf(out);
        ASSERT_TRUE(files.count("PartsList.csv") && files.count("PlaceInfo.csv") && files.count("Housing.3dm"));
        if (first.empty()) {
            first = files;
            continue;
        }
        ASSERT_EQ(files.size(), first.size());
        for (const auto& [name, text] : files) EXPECT_EQ(text, first[name]) << name;
    }
}

APP_CHILD_TEST(GearboxChild, TheTreeShowsTheRootTheGearboxAndItsThirteenEntries)
{
    KY_REQUIRE_TESTDATA(source, "3dm/samples/gearbox-v4.3dm");
    ASSERT_TRUE(AppTest::StartApp({}));
    KyTest::TempDir tmp;
    Import3DMCommand command(Wide(source), Wide(tmp / "OUT"));
    command.DoCommand();
    EXPECT_EQ(command.GetError(), L"");
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    KyUI::AssemblyTree* tree = frame->GetAssemblyDialog()->GetTreeCtrl();
    const auto target = tree->GetTarget();
    ASSERT_NE(target, nullptr);
    const HTREEITEM root = tree->GetRootItem();
    ASSERT_NE(root, nullptr);
    const HTREEITEM gearbox = tree->GetChildItem(root);
    ASSERT_NE(gearbox, nullptr);
    EXPECT_EQ(std::wstring(tree->GetItemText(gearbox).GetString()), L"Gearbox");
    // The part and assembly instances below the Gearbox, with their parents' names.
    std::vector<std::pair<std::wstring, std::wstring>> entries;
    std::function<void(HTREEITEM, const std::wstring&)> walk = [&](HTREEITEM item, const std::wstring& parent) {
        for (HTREEITEM child = tree->GetChildItem(item); child; child = tree->GetNextSiblingItem(child)) {
            auto instance = target->TreeItemToInstance(child);
            if (!dynamic_cast<BOMInstance*>(instance.get())) continue;
            entries.emplace_back(instance->GetName(), parent);
            walk(child, instance->GetName());
        }
    };
    walk(gearbox, L"Gearbox");
    EXPECT_EQ(entries.size(), 13u);
    const std::pair<std::wstring, std::wstring> some[] = {{L"Housing ", L"Gearbox"},
                                                          {L"Pinion ", L"Input shaft "},
                                                          {L"Shaft _1", L"Output shaft "},
                                                          {L"Layer 09", L"Output shaft "},
                                                          {L"Bolt ", L"Fasteners "}};
    for (const auto& entry : some)
        EXPECT_NE(std::find(entries.begin(), entries.end(), entry), entries.end())
            << QString::fromStdWString(entry.first).toStdString();
    AppTest::StopApp();
}

TEST(GearboxImport, TheTreeShowsTheRootTheGearboxAndItsThirteenEntries)
{
    if (!AppTest::HaveDisplay()) GTEST_SKIP() << "needs an X server";
    AppTest::RunChild("GearboxChild.TheTreeShowsTheRootTheGearboxAndItsThirteenEntries");
}

TEST(GearboxImport, TheOpenSwitchLoadsAPairAndFailsOnABadOne)
{
    if (!AppTest::HaveDisplay()) GTEST_SKIP() << "needs an X server";
    KyTest::TempDir tmp;
    const fs::path out = tmp / "gearbox";
    ASSERT_EQ(RunProgram({"--import", KY_SAMPLE_3DM, out.string(), "--screenshot", (tmp / "a.png").string()}).exitCode,
              0);
    const auto open = RunProgram({"--open", (out / "PartsList.csv").string(), (out / "PlaceInfo.csv").string(),
                                  "--screenshot", (tmp / "b.png").string()});
    EXPECT_EQ(open.exitCode, 0) << open.errors;
    EXPECT_NE(open.output.find("screenshot:"), std::string::npos);
    const auto bad = RunProgram({"--open", (out / "missing.csv").string(), (out / "PlaceInfo.csv").string(),
                                 "--screenshot", (tmp / "c.png").string()});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.errors.find("cannot open file"), std::string::npos) << bad.errors;
    EXPECT_FALSE(fs::exists(tmp / "c.png"));
    const auto missingValue = RunProgram({"--open", (out / "PartsList.csv").string()});
    EXPECT_EQ(missingValue.exitCode, 2);
}
