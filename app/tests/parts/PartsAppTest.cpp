// The 3dm import, the load and the save of parts data and the parts data received as text, each run in the started
// program (a child process on the test run's X server) on small files made here.
#include <gtest/gtest.h>

#include <QString>

#include <afxwin.h>
#include <kyfoundation/RegistryUtil.h>
#include <kyrender/KyvView.h>

#include <omp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "AppChild.h"
#include "Fixture3dm.h"
#include "KyaMeshPrimitive.h"
#include "PartsTestSupport.h"
#include "kytest/TempDir.h"
#include "kytest/TestData.h"
#include "merovant/BOMInstance.h"
#include "merovant/CMainFrame.h"
#include "merovant/CTarvikDoc.h"
#include "merovant/CTarvikView.h"
#include "merovant/Import3DMCommand.h"
#include "merovant/LoadSavePartsListCommand.h"
#include "merovant/MoveLines.h"
#include "merovant/PartsAssy.h"

using namespace AppTest;
using namespace PartsTest;
namespace fs = std::filesystem;

namespace {

// Looks the document up through the active view on each call, so a caller needs a started program
// with a view. A pointer kept from an earlier call is used below across loads, because a load
// swaps the model inside the document.
CTarvikDoc* Doc()
{
    return dynamic_cast<CTarvikDoc*>(GetActiveKyvView()->GetDocument());
}

// Runs the import with both members set; the command's error text (empty on success).
std::wstring Import(const fs::path& source, const fs::path& folder)
{
    // With both paths given the command asks for nothing, so no dialog answers are queued here.
    // The dialog test uses the default constructor instead.
    Import3DMCommand command(Wide(source), Wide(folder));
    command.DoCommand();
    return command.GetError();
}

// Loads the pair under its two fixed names. An empty result does not prove that the pair was
// taken: a refused list can leave GetError() empty and report in a message box, so tests of
// refusals also look at MessageBoxes() and at the document's model.
std::wstring Open(const fs::path& folder)
{
    LoadSavePartsListCommand command(true, Wide(folder / "PartsList.csv"), Wide(folder / "PlaceInfo.csv"));
    command.DoCommand();
    return command.GetError();
}

// One placement row without its line ending. After the parent id come nine numbers of a 3x3
// identity, three of translation and a closing 1; the load test writes 5,0,0 in the translation's
// place and reads 5 back as the x shift. An empty parent puts the instance at the top.
std::string Identity(const std::string& parts, const std::string& id, const std::string& parent)
{
    return "1,1," + parts + "," + id + "," + parent + ",1,0,0,0,1,0,0,0,1,0,0,0,1";
}

// Writes the bytes as given, so the "\r\n" in the lists below reaches the file unchanged. The
// stream is a temporary that closes at the end of the statement, so the file is complete when the
// function returns. The folder must exist already.
void WriteText(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// The part and assembly instances under the root assembly of the document's model, by name.
std::vector<std::wstring> TopNames()
{
    std::vector<std::wstring> names;
    // Children that are not BOMInstance objects are passed over. The names keep the order of the
    // children, and the expectations rely on that order.
    for (const auto& child : Doc()->GetKymModel()->GetRootInstance()->GetChildAssembly()->GetChildInstances())
        if (dynamic_cast<BOMInstance*>(child.get())) names.push_back(child->GetName());
    return names;
}

// Exact comparison without a tolerance. It answers whether the camera was left alone, and a matrix
// that was worked out anew and came out slightly different must count as changed.
bool SameXform(const ON_Xform& a, const ON_Xform& b)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (a.m_xform[i][j] != b.m_xform[i][j]) return false;
    return true;
}

// The opened model as text: every instance (name, place) and body (name, shapes, every cached mesh with its key,
// vertices and triangles) in tree order, and the count of objects the model holds.
void Describe(const Ky::KymInstance& instance, std::string& out)
{
    // The longest double in this format takes 24 characters, as in -1.7976931348623157e+308; with
    // the space and the closing NUL that makes 26, so 32 is enough. Seventeen significant digits
    // tell any two different finite doubles apart, so equal text means equal values.
    char number[32];
    const auto add = [&](double value) {
        std::snprintf(number, sizeof number, "%.17g ", value);
        out += number;
    };
    out += "instance " + QString::fromStdWString(instance.GetName()).toStdString() + "\n";
    // An instance without a transform adds no numbers, so in the text it differs from one that
    // carries an identity.
    if (const auto& xform = instance.GetTransform())
        for (const auto& row : xform->m_xform)
            for (double value : row) add(value);
    if (const auto body = instance.GetChildBody()) {
        out += "\nbody " + QString::fromStdWString(body->GetName()).toStdString() + " shapes " +
               std::to_string(body->GetShapes().size()) + "\n";
        for (const auto& [key, mesh] : body->GetProxyMeshes()) {
            // The key is written before the mesh is looked at, so a cache entry without a usable
            // mesh still shows in the text and cannot vanish unnoticed between two runs.
            add(key.m_dFirst);
            add(key.m_dSecond);
            const auto primitive = mesh ? mesh->GetPrimitive() : nullptr;
            if (!primitive) continue;
            out += "mesh\n";
            // The arrays held here: a getter may hand out an array made for the call.
            const auto vertices = primitive->GetVertexArray();
            const auto triangles = primitive->GetVertexIndexArray();
            if (!vertices || !triangles) continue;
            for (const ON_3dPoint& p : *vertices) {
                add(p.x);
                add(p.y);
                add(p.z);
            }
            out += "\n";
            for (const auto& triangle : *triangles)
                for (std::size_t index : triangle.index) out += std::to_string(index) + " ";
            out += "\n";
        }
    }
    // Depth first, in child order. An assembly shared by several instances is written out once
    // under each of them.
    if (const auto assembly = instance.GetChildAssembly())
        for (const auto& child : assembly->GetChildInstances()) Describe(*child, out);
}

std::string DescribeOpenedModel()
{
    const auto model = Doc()->GetKymModel();
    // The count also covers registered objects that the walk from the root does not reach, so a
    // leftover object makes two descriptions differ even when their trees agree.
    std::string out = "objects " + std::to_string(model->GetRegisteredCount()) + "\n";
    Describe(*model->GetRootInstance(), out);
    return out;
}

// Compares only the start of the newest box, since a reader's cause may follow the heading. The
// texts pile up until a test clears them, so an old box can answer for a new call if the list was
// not cleared and nothing new was shown.
bool LastBoxSays(const std::wstring& start)
{
    const auto& texts = MessageBoxes().texts;
    return !texts.empty() && texts.back().rfind(start, 0) == 0;
}

}  // namespace

// Each block imports a small file into a folder of its own and reads the two lists back. Parts and
// assemblies are numbered separately from 1 in each import, while an instance takes the number of
// its layer, counted from 1 with skipped layers included.
APP_X_TEST(Parts, TheLayerTreeDecidesPartsAndAssemblies)
{
    ASSERT_TRUE(StartApp({}));
    KyTest::TempDir tmp;

    {
        SCOPED_TRACE("all bodies on one layer, a hidden one among them");
        Fixture3dm file;
        file.Layer(L"Empty", -1, false);
        const int l = file.Layer(L"L", -1, false);
        file.Cube(l);
        file.Cube(l, ON_3dPoint(2, 0, 0));
        ASSERT_TRUE(file.Write(tmp / "one.3dm"));
        EXPECT_EQ(Import(tmp / "one.3dm", tmp / "one"), L"");
        // The first line of a list is its version, 2 for the parts list and 1 for the placements.
        // A parts row then holds the id, the name, the file and the ids of the children.
        EXPECT_EQ(FileLines(tmp / "one" / "PartsList.csv"), (std::vector<std::string>{"2", "parts1,L,L.3dm,"}));
        // L is the second layer, so its instance is instance2 although the empty layer before it
        // gets no row. The part is still parts1, because that number counts only the parts listed.
        EXPECT_EQ(FileLines(tmp / "one" / "PlaceInfo.csv"),
                  (std::vector<std::string>{"1", Identity("parts1", "instance2", "")}));
        EXPECT_EQ(CountBodies(*ReadModel(tmp / "one" / "L.3dm")), 2u);
        // After a successful import the document holds the written pair, loaded back, and no
        // longer the source model.
        EXPECT_EQ(Doc()->GetPlaceInfoPath(), Wide(tmp / "one" / "PlaceInfo.csv"));
        EXPECT_EQ(TopNames(), std::vector<std::wstring>{L"L"});
    }
    {
        SCOPED_TRACE("a top layer with one kept and one empty sub-layer; a layer with bodies and sub-layers");
        Fixture3dm file;
        const int r = file.Layer(L"R");
        file.Cube(file.Layer(L"S1", r));
        // S2 has no bodies and no sub-layers, so it gets no row and no file. It still uses up a
        // number: the layers R, S1, S2, P and C give instances 1, 2, 4 and 5, with 3 left out.
        file.Layer(L"S2", r);
        const int p = file.Layer(L"P");
        file.Cube(p);
        file.Cube(file.Layer(L"C", p), ON_3dPoint(5, 0, 0));
        ASSERT_TRUE(file.Write(tmp / "tree.3dm"));
        EXPECT_EQ(Import(tmp / "tree.3dm", tmp / "tree"), L"");
        // R has only a sub-layer and P has a body as well, yet both become assemblies with an
        // empty file column. The rows follow the order of the layers, not parts first and
        // assemblies after.
        EXPECT_EQ(FileLines(tmp / "tree" / "PartsList.csv"),
                  (std::vector<std::string>{"2", "assy1,R,,parts1", "parts1,S1,S1.3dm,", "assy2,P,,parts2",
                                            "parts2,C,C.3dm,"}));
        EXPECT_EQ(FileLines(tmp / "tree" / "PlaceInfo.csv"),
                  (std::vector<std::string>{
                      "1", Identity("assy1", "instance1", ""), Identity("parts1", "instance2", "instance1"),
                      Identity("assy2", "instance4", ""), Identity("parts2", "instance5", "instance4")}));
        // The assembly layer's own bodies still get a file, which the list does not name.
        EXPECT_TRUE(fs::exists(tmp / "tree" / "P.3dm"));
        EXPECT_FALSE(fs::exists(tmp / "tree" / "S2.3dm"));
    }
    {
        SCOPED_TRACE("layer parents in a ring");
        Fixture3dm file;
        const int a = file.Layer(L"A");
        const int b = file.Layer(L"B", a);
        // B was made under A, so giving A the parent B closes the ring. A walk up the parents that
        // waits for a layer without one would not end here, and Self is the shortest such case.
        file.SetParent(a, b);
        file.Cube(file.Layer(L"C", a));
        file.Cube(b, ON_3dPoint(3, 0, 0));
        const int self = file.Layer(L"Self");
        file.SetParent(self, self);
        file.Cube(self, ON_3dPoint(6, 0, 0));
        ASSERT_TRUE(file.Write(tmp / "ring.3dm"));
        EXPECT_EQ(Import(tmp / "ring.3dm", tmp / "ring"), L"");
        // No layer with a body is lost to the rings. A is an assembly because C hangs under it,
        // while B and Self are listed as plain parts.
        EXPECT_EQ(FileLines(tmp / "ring" / "PartsList.csv"),
                  (std::vector<std::string>{"2", "assy1,A,,parts2", "parts1,B,B.3dm,", "parts2,C,C.3dm,",
                                            "parts3,Self,Self.3dm,"}));
        // B hangs under A only: the ring's members are top layers, so A got no parent.
        EXPECT_EQ(FileLines(tmp / "ring" / "PlaceInfo.csv"),
                  (std::vector<std::string>{
                      "1", Identity("assy1", "instance1", ""), Identity("parts1", "instance2", ""),
                      Identity("parts2", "instance3", "instance1"), Identity("parts3", "instance4", "")}));
    }
    {
        SCOPED_TRACE("no bodies at all: refused before anything is written");
        Fixture3dm file;
        file.Layer(L"Nothing");
        ASSERT_TRUE(file.Write(tmp / "none.3dm"));
        MessageBoxes().texts.clear();
        EXPECT_EQ(Import(tmp / "none.3dm", tmp / "none"), L"no body to import");
        // The output folder itself is not made either, so the refusal comes before the first step
        // that touches the disk.
        EXPECT_FALSE(fs::exists(tmp / "none"));
        // The imported model stays shown under the source's name.
        EXPECT_EQ(std::wstring(Doc()->GetTitle().GetString()), Wide(tmp / "none.3dm"));
    }
    StopApp();
}

APP_X_TEST(Parts, NamesAndFilesAgreeAndBlocksArePlacedCopies)
{
    ASSERT_TRUE(StartApp({}));
    KyTest::TempDir tmp;
    {
        SCOPED_TRACE("names with separators, an unnamed layer, repeated and bracketed names");
        Fixture3dm file;
        file.Cube(file.Layer(L"Seal (rubber, 2x) (7c74)"));
        file.Cube(file.Layer(L""), ON_3dPoint(2, 0, 0));
        file.Cube(file.Layer(L"A/B"), ON_3dPoint(4, 0, 0));
        file.Cube(file.Layer(L"AB"), ON_3dPoint(6, 0, 0));
        ASSERT_TRUE(file.Write(tmp / "names.3dm"));
        MessageBoxes().texts.clear();
        EXPECT_EQ(Import(tmp / "names.3dm", tmp / "names"), L"");
        EXPECT_TRUE(MessageBoxes().texts.empty())
            << (MessageBoxes().texts.empty() ? "" : QString::fromStdWString(MessageBoxes().texts.back()).toStdString());
        const auto lines = FileLines(tmp / "names" / "PartsList.csv");
        ASSERT_EQ(lines.size(), 5u);
        // A comma would split the row, so the name gets a full-width comma where the locale has
        // multibyte characters and an underscore otherwise. The bracketed group at the end is
        // dropped but the space before it stays, which is why the expected name ends in a space.
        // The last test of the file runs this one in a UTF-8 locale to reach the first form.
        const std::string seal = std::string("Seal (rubber") + (MB_CUR_MAX > 1 ? "\xEF\xBC\x8C" : "_") + " 2x) ";
        EXPECT_EQ(lines[1], "parts1," + seal + "," + seal + ".3dm,");
        // The unnamed layer reads as openNURBS reads it.
        EXPECT_EQ(lines[2], "parts2,Layer 02,Layer 02.3dm,");
        // A slash cannot stand in a file name, so it is left out of the file column while the name
        // column keeps it. That makes the file AB.3dm, and the layer really named AB has to give
        // way to AB_1.3dm in the next row.
        EXPECT_EQ(lines[3], "parts3,A/B,AB.3dm,");
        EXPECT_EQ(lines[4], "parts4,AB,AB_1.3dm,");
        EXPECT_TRUE(fs::exists(tmp / "names" / (seal + ".3dm")));
        // Every part loaded with its geometry, the unnamed layer's included.
        ASSERT_EQ(Doc()->GetInstancesByPartsEntry().size(), 4u);
        for (const auto& [id, instances] : Doc()->GetInstancesByPartsEntry()) {
            ASSERT_EQ(instances.size(), 1u);
            // A part instance holds its file's content as child instances of its assembly. An
            // empty list here would mean that the row's file name and the file on disk do not
            // agree.
            EXPECT_FALSE(instances.front()->GetChildAssembly()->GetChildInstances().empty())
                << QString::fromStdWString(id).toStdString();
        }
    }
    {
        SCOPED_TRACE("a block referenced three times, members on another layer; one unreferenced block");
        Fixture3dm file;
        const int l = file.Layer(L"L");
        const int m = file.Layer(L"M");
        const int block = file.Block(L"Cube");
        // The member cube lies on M but the references lie on L. The copies must land in the part
        // of the reference's layer, so M ends up without bodies.
        file.Cube(m, ON_3dPoint(0, 0, 0), block);
        const int unused = file.Block(L"Unused");
        file.Cube(m, ON_3dPoint(9, 9, 9), unused);
        // The copies stand at x = 0, 10 and 20.
        for (int k = 0; k < 3; ++k) file.Reference(block, l, Translation(10.0 * k, 0, 0));
        ASSERT_TRUE(file.Write(tmp / "block.3dm"));
        EXPECT_EQ(Import(tmp / "block.3dm", tmp / "block"), L"");
        EXPECT_FALSE(fs::exists(tmp / "block" / "M.3dm"));
        const auto boxes = MeshWorldBoxes(*ReadModel(tmp / "block" / "L.3dm"));
        ASSERT_EQ(boxes.size(), 3u);
        for (int k = 0; k < 3; ++k) {
            const ON_BoundingBox expected(ON_3dPoint(10.0 * k, 0, 0), ON_3dPoint(10.0 * k + 1, 1, 1));
            // Each expected box may match any of the copies, so their order in the file does not
            // matter. For k = 1 the box runs from (10,0,0) to (11,1,1). The tolerance is wider
            // than the 1e-9 used below for a model that never went through a file.
            EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), [&](const auto& b) {
                return SameBox(b, expected, 1e-5);
            })) << k;
        }
    }
    {
        SCOPED_TRACE("a shifted instance inside an assembly turned 90 degrees about Z");
        // The reader places block copies itself; this chain of transformed instances is the model the split meets
        // when the instances carry the transforms.
        auto source = Ky::KymModel::CreateModel();
        auto top = source->Create<Ky::KymAssembly>();
        source->GetRootInstance()->SetChildAssembly(top);
        auto turned = source->Create<Ky::KymInstance>();
        top->AddChildInstance(turned, false);
        turned->SetTransform(RotationAboutZ(90));
        auto assembly = source->Create<Ky::KymAssembly>();
        turned->SetChildAssembly(assembly);
        auto shifted = source->Create<Ky::KymInstance>();
        assembly->AddChildInstance(shifted, false);
        // The inner instance shifts first and the outer one turns the result, so the order in
        // which the split multiplies the two transforms decides where the cube ends up.
        shifted->SetTransform(Translation(10, 0, 0));
        auto body = source->Create<Ky::KymBody>();
        shifted->SetChildBody(body);
        auto cube = source->Create<Ky::KymMesh>();
        boost::intrusive_ptr<Ky::KyaMesh> primitive(new Ky::KyaMesh);
        primitive->SetDataAsBox(ON_BoundingBox(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 1, 1)));
        cube->SetPrimitive(primitive);
        body->AddShape(cube);
        // Where the drawer shows it: x' = R (T x).
        const ON_BoundingBox expected(ON_3dPoint(-1, 10, 0), ON_3dPoint(0, 11, 1));
        const auto shown = MeshWorldBoxes(*source);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(SameBox(shown[0], expected, 1e-9));

        // Calls the split alone, with no file read before it and no load after it. The members
        // that DoCommand() would otherwise have filled are set by hand: the folder, the layers and
        // the layer of each body.
        Import3DMCommand command;
        command.m_strOutputFolder = Wide(tmp / "turned");
        fs::create_directories(tmp / "turned");
        command.m_layers = {{L"layer", L"", L"Turned"}};
        // The map is keyed by the body's address, so the source model has to stay alive until the
        // split is done. The index 0 points at the single entry of m_layers.
        command.m_bodies[body.get()].layerIndex = 0;
        ASSERT_NO_THROW(command.SplitModelIntoParts());
        // What the split wrote: the part file and the two lists, no temporary file left.
        std::set<std::string> files;
        // The order of a directory listing is not fixed, so the names go into a set. Comparing the
        // whole set also catches a temporary file that was left over.
        for (const auto& entry : fs::directory_iterator(tmp / "turned")) files.insert(entry.path().filename().string());
        EXPECT_EQ(files, (std::set<std::string>{"Turned.3dm", "PartsList.csv", "PlaceInfo.csv"}));
        EXPECT_EQ(FileLines(tmp / "turned" / "PartsList.csv"),
                  (std::vector<std::string>{"2", "parts1,Turned,Turned.3dm,"}));
        // The placement is an identity although the cube was shifted and turned: both transforms
        // are worked into the geometry of the part file, which the box read from Turned.3dm checks
        // further down.
        EXPECT_EQ(FileLines(tmp / "turned" / "PlaceInfo.csv"),
                  (std::vector<std::string>{"1", Identity("parts1", "instance1", "")}));
        // And what it throws: a split without bodies writes nothing.
        Import3DMCommand empty;
        empty.m_strOutputFolder = Wide(tmp / "turned-empty");
        empty.m_layers = {{L"layer", L"", L"Turned"}};
        // The layer alone is not enough. No body points at it, so the split throws, and the
        // folder, which was not made beforehand this time, must still be absent.
        EXPECT_THROW(empty.SplitModelIntoParts(), std::runtime_error);
        EXPECT_FALSE(fs::exists(tmp / "turned-empty"));
        // The split copies: the source stays where it was.
        EXPECT_TRUE(SameBox(MeshWorldBoxes(*source).at(0), expected, 1e-9));
        const auto written = MeshWorldBoxes(*ReadModel(tmp / "turned" / "Turned.3dm"));
        ASSERT_EQ(written.size(), 1u);
        EXPECT_TRUE(SameBox(written[0], expected, 1e-5)) << written[0].m_min.x << "," << written[0].m_min.y << " "
                                                         << written[0].m_max.x << "," << written[0].m_max.y;
    }
    {
        SCOPED_TRACE("a block reference turned 90 degrees about Z, through the whole road");
        Fixture3dm file;
        const int l = file.Layer(L"Turned");
        const int block = file.Block(L"Cube");
        // The shift now sits in the member's own coordinates and the turn in the reference, so the
        // expected box is the same as in the block above.
        file.Cube(l, ON_3dPoint(10, 0, 0), block);
        file.Reference(block, l, RotationAboutZ(90));
        ASSERT_TRUE(file.Write(tmp / "turned.3dm"));
        const ON_BoundingBox expected(ON_3dPoint(-1, 10, 0), ON_3dPoint(0, 11, 1));
        // The box is checked at three stages: as the reader gives it, in the written part file and
        // in the loaded document. The first one that fails shows which step moved the cube.
        const auto shown = MeshWorldBoxes(*ReadModel(tmp / "turned.3dm"));
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(SameBox(shown[0], expected, 1e-5));
        EXPECT_EQ(Import(tmp / "turned.3dm", tmp / "turned-road"), L"");
        const auto written = MeshWorldBoxes(*ReadModel(tmp / "turned-road" / "Turned.3dm"));
        ASSERT_EQ(written.size(), 1u);
        EXPECT_TRUE(SameBox(written[0], expected, 1e-5));
        const auto loaded = MeshWorldBoxes(*Doc()->GetKymModel());
        ASSERT_EQ(loaded.size(), 1u);
        EXPECT_TRUE(SameBox(loaded[0], expected, 1e-5));
    }
    StopApp();
}

APP_X_TEST(Parts, FailedWritesAndReadsStopTheImportNamingTheFile)
{
    ASSERT_TRUE(StartApp({}));
    KyTest::TempDir tmp;
    Fixture3dm file;
    file.Cube(file.Layer(L"L"));
    ASSERT_TRUE(file.Write(tmp / "one.3dm"));

    // A folder where the part file should go.
    fs::create_directories(tmp / "blocked" / "L.3dm");
    const std::wstring partError = Import(tmp / "one.3dm", tmp / "blocked");
    // The file and why it could not be written.
    EXPECT_NE(partError.find(L"cannot write file\n" + Wide(tmp / "blocked" / "L.3dm") + L": Is a directory"),
              std::wstring::npos);
    // The part files are written ahead of the lists, so a part that fails must leave no list
    // naming it.
    EXPECT_FALSE(fs::exists(tmp / "blocked" / "PartsList.csv"));

    fs::create_directories(tmp / "csv" / "PlaceInfo.csv");
    const std::wstring csvError = Import(tmp / "one.3dm", tmp / "csv");
    EXPECT_NE(csvError.find(L"cannot write file\n" + Wide(tmp / "csv" / "PlaceInfo.csv") + L": Is a directory"),
              std::wstring::npos);
    // The part file that was written before is not left behind, under its name or a temporary one.
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp / "csv"), fs::directory_iterator()), 1);

    // A plain file where the folder should be: the folder is named, with why, and the file stays as it was.
    {
        // The block and the temporary stream both end before the import starts, so the text is on
        // disk by then.
        std::ofstream(tmp / "plain") << "kept";
    }
    const std::wstring folderError = Import(tmp / "one.3dm", tmp / "plain");
    EXPECT_NE(folderError.find(L"cannot write file\n" + Wide(tmp / "plain") + L": Not a directory"), std::wstring::npos)
        << QString::fromStdWString(folderError).toStdString();
    std::ifstream plain(tmp / "plain");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(plain), {}), "kept");

    // A missing source: the reader's text, and the document untouched.
    const std::wstring title = Doc()->GetTitle().GetString();
    const std::wstring missing = Import(tmp / "missing.3dm", tmp / "out");
    EXPECT_FALSE(missing.empty());
    EXPECT_EQ(std::wstring(Doc()->GetTitle().GetString()), title);
    StopApp();
}

// Every file of a folder, by name, with its bytes.
std::map<std::string, std::string> FolderBytes(const fs::path& folder)
{
    // Keyed by the path relative to the folder, so two snapshots are equal only if the same names
    // exist with the same bytes. A changed, missing or added file each shows up as a difference.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        files[fs::relative(entry.path(), folder).string()] = std::string{std::istreambuf_iterator<char>(in), {}};
    }
    return files;
}

// A refused import leaves a folder that holds parts data byte for byte as it was, and the folder still opens.
APP_X_TEST(Parts, ARefusedImportLeavesTheFolderAsItWas)
{
    ASSERT_TRUE(StartApp({}));
    KyTest::TempDir tmp;
    Fixture3dm good;
    good.Cube(good.Layer(L"L"));
    good.Cube(good.Layer(L"M"), ON_3dPoint(3, 0, 0));
    ASSERT_TRUE(good.Write(tmp / "good.3dm"));
    ASSERT_EQ(Import(tmp / "good.3dm", tmp / "out"), L"");
    // A file that is no parts data at all, to show that a refused import leaves strangers in the
    // folder alone too.
    WriteText(tmp / "out" / "notes.txt", "mine");
    const auto before = FolderBytes(tmp / "out");

    Fixture3dm cyclic;
    {
        const int l = cyclic.Layer(L"L");
        const int loop = cyclic.Block(L"Loop");
        cyclic.Cube(l, ON_3dPoint(0, 0, 0), loop);
        // The last argument is the block that receives the reference, so Loop holds a copy of
        // itself. The reference after it lies in the model and brings the block into use.
        cyclic.Reference(loop, l, Translation(2, 0, 0), loop);
        cyclic.Reference(loop, l, Translation(0, 0, 0));
    }
    ASSERT_TRUE(cyclic.Write(tmp / "cyclic.3dm"));
    Fixture3dm deep;
    {
        const int l = deep.Layer(L"L");
        std::vector<int> blocks;
        // One level more than the 64 allowed. All the blocks are made first because a reference
        // needs the index of the block it points at.
        for (int d = 0; d < 65; ++d) blocks.push_back(deep.Block(L"Level " + std::to_wstring(d + 1)));
        // Block d holds a reference to block d + 1, and the only cube sits in the last one.
        // Counting from Level 1, the first block past the limit is Level 65, which is the name the
        // message must give.
        for (int d = 0; d + 1 < 65; ++d) deep.Reference(blocks[d + 1], l, Translation(1, 0, 0), blocks[d]);
        deep.Cube(l, ON_3dPoint(0, 0, 0), blocks.back());
        deep.Reference(blocks[0], l, Translation(0, 0, 0));
    }
    ASSERT_TRUE(deep.Write(tmp / "deep.3dm"));
    Fixture3dm bodiless;
    bodiless.Layer(L"L");
    ASSERT_TRUE(bodiless.Write(tmp / "bodiless.3dm"));
    {
        std::ifstream in(tmp / "good.3dm", std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        // The first half of a real file, so the start reads as 3dm and the data breaks off later.
        WriteText(tmp / "truncated.3dm", bytes.substr(0, bytes.size() / 2));
    }
    // A message ending in a line feed is a heading that the source's path must follow. One without
    // it is the whole text and is compared exactly.
    const struct {
        const char* file;
        const wchar_t* message;
    } cases[] = {
        {"cyclic.3dm", L"block definition \"Loop\" contains itself\n"},
        {"deep.3dm", L"block definition \"Level 65\" is nested deeper than 64 levels\n"},
        {"bodiless.3dm", L"no body to import"},
        // A read's failure names the file and the reader's first error under its own text.
        {"truncated.3dm", L"fail to read from a binary file\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        MessageBoxes().texts.clear();
        const std::wstring error = Import(tmp / c.file, tmp / "out");
        // A conversion's failure names the file; a read's failure adds the reader's first error.
        if (std::wstring_view(c.message).ends_with(L'\n'))
            EXPECT_TRUE(error == c.message + Wide(tmp / c.file) ||
                        error.rfind(c.message + Wide(tmp / c.file) + L": ", 0) == 0)
                << QString::fromStdWString(error).toStdString();
        else
            EXPECT_EQ(error, c.message);
        // Compared inside EXPECT_TRUE, since EXPECT_EQ would print the binary contents of both
        // folders on a failure.
        EXPECT_TRUE(FolderBytes(tmp / "out") == before);
    }
    // Equal bytes are not the only thing asked for: the pair must also load again after the four
    // refusals, with both parts in their old order.
    EXPECT_EQ(Open(tmp / "out"), L"");
    EXPECT_EQ(TopNames(), (std::vector<std::wstring>{L"L", L"M"}));
    StopApp();
}

// In the window, what the import left out is one text in the status bar, never a message box; in the run's language,
// Japanese, as the menus are.
APP_X_TEST(Parts, WhatWasLeftOutGoesToTheStatusBar)
{
    KY_REQUIRE_TESTDATA(source, "3dm/V4/v4_example_file.3dm");
    ASSERT_TRUE(StartApp({}));
    KyTest::TempDir tmp;
    MessageBoxes().texts.clear();
    EXPECT_EQ(Import(source, tmp / "out"), L"");
    EXPECT_TRUE(MessageBoxes().texts.empty());
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    ASSERT_NE(frame, nullptr);
    // Pane 0 lists the kinds left out with their counts: 7 curves, 6 annotations, 1 hatching and 2
    // lights. The counts belong to this one sample file and change if it is replaced.
    EXPECT_EQ(std::wstring(frame->GetStatusBar().GetPaneText(0).GetString()),
              L"読み込まなかったもの: 曲線 7、注釈 6、ハッチング 1、ライト 2");
    StopApp();
}

APP_X_TEST(Parts, LoadBuildsSharedPartsAndHangsOrphansUnderTheRoot)
{
    ASSERT_TRUE(StartApp({}));
    KyTest::TempDir tmp;
    Fixture3dm file;
    file.Cube(file.Layer(L"P"));
    ASSERT_TRUE(file.Write(tmp / "P.3dm"));
    // Three kinds of part in one list: p1 with a real file, p2 with an ending no reader knows and
    // p3 with no file. The children of the assembly are separated by semicolons.
    WriteText(tmp / "PartsList.csv",
              "2\r\nassy1,Top,,p1;p2\r\np1,Part one,P.3dm,\r\np2,Odd,part.txt,\r\np3,Nameless,,\r\n");
    // i3 names a parent that does not exist, i5 and i6 name each other and i7 names itself. The
    // rows starting with 6 are move lines; their last field is the owner, here nobody and i2.
    WriteText(tmp / "PlaceInfo.csv", "1\r\n" + Identity("assy1", "i1", "") + "\r\n" + Identity("p1", "i2", "i1") +
                                         "\r\n" + "1,1,p1,i3,nobody,1,0,0,0,1,0,0,0,1,5,0,0,1\r\n" +
                                         Identity("p2", "i4", "i1") + "\r\n" + Identity("p3", "i5", "i6") + "\r\n" +
                                         Identity("p3", "i6", "i5") + "\r\n" + Identity("p3", "i7", "i7") +
                                         "\r\n6,1,loose,0,0,0,0,1,1,1,1,nobody\r\n6,1,owned,0,0,0,0,2,2,2,1,i2\r\n");
    MessageBoxes().texts.clear();
    EXPECT_EQ(Open(tmp.Path()), L"");
    EXPECT_TRUE(MessageBoxes().texts.empty());
    CTarvikDoc* doc = Doc();
    const auto& byId = doc->GetInstancesById();
    // The instances i1 to i7. The move lines are not counted among them.
    ASSERT_EQ(byId.size(), 7u);
    // One read of the part file, shared by both instances; each has its own place.
    EXPECT_EQ(byId.at(L"i2")->GetChildAssembly(), byId.at(L"i3")->GetChildAssembly());
    EXPECT_EQ(byId.at(L"i2")->GetChildAssembly()->GetChildInstances().size(), 1u);
    EXPECT_EQ(byId.at(L"i3")->GetTransform()->m_xform[0][3], 5.0);
    // An unknown kind of file or no file: an empty part.
    EXPECT_TRUE(byId.at(L"i4")->GetChildAssembly()->GetChildInstances().empty());
    EXPECT_TRUE(byId.at(L"i5")->GetChildAssembly()->GetChildInstances().empty());
    // A missing parent and rings of parents go under the root.
    EXPECT_EQ(TopNames(), (std::vector<std::wstring>{L"Top", L"Part one", L"Nameless", L"Nameless", L"Nameless"}));
    EXPECT_EQ(dynamic_cast<BOMInstance*>(byId.at(L"i1").get())->GetType(), BOMInstance::Assembly);
    EXPECT_EQ(dynamic_cast<BOMInstance*>(byId.at(L"i2").get())->GetType(), BOMInstance::Part);
    EXPECT_EQ(doc->GetInstancesByPartsEntry().at(L"p1").size(), 2u);
    // Move lines: one on its instance, one that belongs to none; both are shapes of the work body.
    const auto work = GetOrCreateChildBody(doc->GetKymModel(), false);
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(work->GetShapes().size(), 2u);
    auto* owner = dynamic_cast<BOMInstance*>(byId.at(L"i2").get());
    ASSERT_EQ(owner->GetMoveLines().size(), 1u);
    EXPECT_EQ(owner->GetMoveLines()[0]->GetName(), L"owned");
    EXPECT_EQ(owner->GetAppliedMoveCount(), 1);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(std::wstring(doc->GetTitle().GetString()), Wide(tmp / "PlaceInfo.csv"));
    // The load leaves the working directory at the folder of the lists. fs::equivalent compares
    // the directories themselves, so a different spelling of the same path still passes.
    EXPECT_TRUE(fs::equivalent(fs::current_path(), tmp.Path()));

    // The same pair again keeps the camera; a reader failure keeps the document and its changes.
    GetActiveKyvView()->ChangeViewDirection(Ky::VIEW_TOP);
    const ON_Xform camera = GetActiveKyvView()->GetModelViewMatrix();
    EXPECT_EQ(Open(tmp.Path()), L"");
    EXPECT_TRUE(SameXform(GetActiveKyvView()->GetModelViewMatrix(), camera));
    auto model = Doc()->GetKymModel();
    // A successful load clears this flag, as checked above. If it is still set after the refused
    // load, the document was not touched.
    Doc()->SetModifiedFlag(TRUE);
    fs::create_directories(tmp / "bad");
    WriteText(tmp / "bad" / "PartsList.csv", "2\r\np1,Part one,P.3dm,\r\n");
    WriteText(tmp / "bad" / "PlaceInfo.csv", "1\r\n" + Identity("p9", "i1", "") + "\r\n");
    EXPECT_EQ(Open(tmp / "bad"), L"");
    // The placement asks for p9 while the list has only p1. Open() returned an empty text just
    // before, so the box is the only place where the reason appears.
    EXPECT_TRUE(LastBoxSays(L"not found parts assy id:p9"));
    EXPECT_EQ(Doc()->GetKymModel(), model);
    EXPECT_TRUE(Doc()->IsModified());

    // A part file that cannot be read stops the build.
    WriteText(tmp / "bad" / "broken.stl", "solid x\nfacet oops\n");
    WriteText(tmp / "bad" / "PartsList.csv", "2\r\np1,Broken,broken.stl,\r\n");
    WriteText(tmp / "bad" / "PlaceInfo.csv", "1\r\n" + Identity("p1", "i1", "") + "\r\n");
    EXPECT_EQ(Open(tmp / "bad"), L"");
    // The reader's cause follows: the file, the line and what was wrong there.
    EXPECT_TRUE(LastBoxSays(L"cannot load stl file\nbroken.stl\n"));
    EXPECT_NE(MessageBoxes().texts.back().find(L"broken.stl: neither binary STL ("), std::wstring::npos);
    EXPECT_NE(MessageBoxes().texts.back().find(L"line 2: \"facet\" without \"normal\""), std::wstring::npos)
        << QString::fromStdWString(MessageBoxes().texts.back()).toStdString();
    EXPECT_EQ(Doc()->GetKymModel(), model);

    // What else a peer may hand over that no load takes: each refused with what names it, the document kept.
    fs::create_directories(tmp / "odd");
    // Opening a FIFO for reading waits until a writer turns up, and here none does. The kind of
    // file has to be checked before the opening, or the load would hang instead of failing.
    ASSERT_EQ(::mkfifo((tmp / "odd" / "Housing.3dm").c_str(), 0600), 0);
    std::string chain = "1\r\n";
    // Each instance hangs under the one before it: i1 is at the top, i2 under i1 and so on, which
    // puts i1001 one level past the limit of 1000. They all use p3, a part without a file, so no
    // reading gets in the way.
    for (int i = 1; i <= 1001; ++i)
        chain += Identity("p3", "i" + std::to_string(i), i > 1 ? "i" + std::to_string(i - 1) : "") + "\r\n";
    const struct {
        const char* what;
        std::string parts, place;
        std::wstring message;
    } refused[] = {
        {"a FIFO as part file", "2\r\np1,Housing,Housing.3dm,\r\n", "1\r\n" + Identity("p1", "i1", "") + "\r\n",
         L"Housing.3dm is not a regular file"},
        {"a ring of children", "2\r\nassy1,A,-,assy2\r\nassy2,B,-,assy1\r\n",
         "1\r\n" + Identity("assy1", "i1", "") + "\r\n", L"parts assy contains itself: assy1 > assy2 > assy1"},
        {"placements nested too deep", "2\r\np3,Nameless,,\r\n", chain,
         L"instance i1001 is nested deeper than 1000 levels"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        WriteText(tmp / "odd" / "PartsList.csv", c.parts);
        WriteText(tmp / "odd" / "PlaceInfo.csv", c.place);
        // Cleared for each case, so the last text below is known to come from this load and not
        // from the one before it.
        MessageBoxes().texts.clear();
        Open(tmp / "odd");
        ASSERT_FALSE(MessageBoxes().texts.empty());
        EXPECT_NE(MessageBoxes().texts.back().find(c.message), std::wstring::npos)
            << QString::fromStdWString(MessageBoxes().texts.back()).toStdString();
        EXPECT_EQ(Doc()->GetKymModel(), model);
    }
    StopApp();
}

// A later import into the folder removes what a killed one left (its writer is gone), and nothing else.
APP_X_TEST(Parts, AnImportRemovesTheTemporariesKilledWritersLeft)
{
    ASSERT_TRUE(StartApp({}));
    KyTest::TempDir tmp;
    Fixture3dm file;
    file.Cube(file.Layer(L"Cup"));
    ASSERT_TRUE(file.Write(tmp / "Cup.3dm"));
    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    // Waiting for the child also removes its entry from the process table. Without it the child
    // would stay as a zombie, and its number would still look like that of a running writer.
    waitpid(gone, nullptr, 0);
    fs::create_directories(tmp / "out");
    // The temporary name is the final name, ".~", the number of the writing process, a dash and
    // sixteen hexadecimal digits. The import can tell from the number whether the writer still
    // runs.
    const std::string left = "Cup.3dm.~" + std::to_string(gone) + "-0123456789abcdef";
    // The same name with this process's own number. Its writer is alive, so the file may still be
    // in use and must stay.
    const std::string held = "Cup.3dm.~" + std::to_string(getpid()) + "-0123456789abcdef";
    WriteText(tmp / "out" / left, "half");
    WriteText(tmp / "out" / held, "being written");
    EXPECT_EQ(Import(tmp / "Cup.3dm", tmp / "out"), L"");
    EXPECT_FALSE(fs::exists(tmp / "out" / left));
    EXPECT_TRUE(fs::exists(tmp / "out" / held));
    EXPECT_TRUE(fs::exists(tmp / "out" / "Cup.3dm"));
    StopApp();
}

APP_X_TEST(Parts, TheOpenedModelIsTheSameAtEveryThreadCount)
{
    ASSERT_TRUE(StartApp({}));
    KyTest::TempDir tmp;
    ASSERT_EQ(Import(KY_SAMPLE_3DM, tmp.Path()), L"");
    // Kept so that the loop's setting can be undone at the end.
    const int threads = omp_get_max_threads();
    std::string first;
    // Each count runs twice, so a difference between two runs at the same count is caught as well
    // as one between 1 and 8 threads. The first description, made with one thread, is what the
    // others are held against.
    for (int count : {1, 8, 1, 8}) {
        SCOPED_TRACE("threads " + std::to_string(count));
        omp_set_num_threads(count);
        ASSERT_EQ(Open(tmp.Path()), L"");
        const std::string described = DescribeOpenedModel();
        if (first.empty()) {
            first = described;
            // Several part files, each tessellated: the loop over them has something to share out.
            EXPECT_GE(Doc()->GetInstancesById().size(), 2u);
            // Guards against an empty success: without a cached mesh in the text, the later
            // comparisons would agree while saying nothing about the tessellation.
            EXPECT_NE(first.find("mesh\n"), std::string::npos);
            continue;
        }
        EXPECT_EQ(described, first);
    }
    omp_set_num_threads(threads);
    StopApp();
}

APP_X_TEST(Parts, SaveReportsFailedWritesAndKeepsTheModifiedFlag)
{
    ASSERT_TRUE(StartApp({}));
    KyTest::TempDir tmp;
    Fixture3dm file;
    file.Cube(file.Layer(L"P"));
    ASSERT_TRUE(file.Write(tmp / "model.3dm"));
    ASSERT_EQ(Import(tmp / "model.3dm", tmp / "out"), L"");
    CTarvikDoc* doc = Doc();
    // Set by hand, because the import leaves the document with nothing to save and the checks
    // below need a flag that a failed save could wrongly clear.
    doc->SetModifiedFlag(TRUE);

    // A file where the folder should be: the part file cannot go along, so nothing is written.
    WriteText(tmp / "blocker", "x");
    MessageBoxes().texts.clear();
    LoadSavePartsListCommand refused(false, Wide(tmp / "blocker" / "PartsList.csv"),
                                     Wide(tmp / "blocker" / "PlaceInfo.csv"));
    refused.DoCommand();
    EXPECT_FALSE(refused.Saved());
    // Exactly one box: the copying of the part files comes first, and its failure ends the save
    // before either list is tried.
    ASSERT_EQ(MessageBoxes().texts.size(), 1u);
    EXPECT_EQ(MessageBoxes().texts[0].rfind(L"cannot copy part file\n" + Wide(tmp / "blocker" / "P.3dm") + L": ", 0),
              0u);
    EXPECT_TRUE(doc->IsModified());
    // The paths must still name the old pair. If they moved to a place where nothing was written,
    // the next save would go there.
    EXPECT_EQ(doc->GetPartsListPath(), Wide(tmp / "out" / "PartsList.csv"));

    // Folders in the way of both files, the part file there already: each failed write is reported.
    fs::create_directories(tmp / "blocked" / "PartsList.csv");
    fs::create_directories(tmp / "blocked" / "PlaceInfo.csv");
    // With the part file in place, what fails here is the writing of the two lists.
    fs::copy_file(tmp / "out" / "P.3dm", tmp / "blocked" / "P.3dm");
    MessageBoxes().texts.clear();
    LoadSavePartsListCommand failing(false, Wide(tmp / "blocked" / "PartsList.csv"),
                                     Wide(tmp / "blocked" / "PlaceInfo.csv"));
    failing.DoCommand();
    EXPECT_FALSE(failing.Saved());
    // Two boxes, the placements first: a failure of the first list does not keep the second from
    // being tried.
    ASSERT_EQ(MessageBoxes().texts.size(), 2u);
    EXPECT_EQ(MessageBoxes().texts[0], L"cannot write file\n" + Wide(tmp / "blocked" / "PlaceInfo.csv"));
    EXPECT_EQ(MessageBoxes().texts[1], L"cannot write file\n" + Wide(tmp / "blocked" / "PartsList.csv"));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->GetPartsListPath(), Wide(tmp / "out" / "PartsList.csv"));

    // The workbook's copies leave the flag and the paths alone.
    fs::create_directories(tmp / "work");
    // The last argument marks the save as a copy. The files are written and Saved() is true, but
    // the document goes on belonging to its old pair and keeps its unsaved changes.
    LoadSavePartsListCommand copies(false, Wide(tmp / "work" / "PartsList.csv"), Wide(tmp / "work" / "PlaceInfo.csv"),
                                    nullptr, true);
    copies.DoCommand();
    EXPECT_TRUE(copies.Saved());
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->GetPartsListPath(), Wide(tmp / "out" / "PartsList.csv"));

    fs::create_directories(tmp / "saved");
    LoadSavePartsListCommand saving(false, Wide(tmp / "saved" / "PartsList.csv"),
                                    Wide(tmp / "saved" / "PlaceInfo.csv"));
    saving.DoCommand();
    EXPECT_TRUE(saving.Saved());
    // Only a full save to a new place clears the flag and moves the document's paths there.
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->GetPartsListPath(), Wide(tmp / "saved" / "PartsList.csv"));
    EXPECT_EQ(FileLines(tmp / "saved" / "PartsList.csv"), FileLines(tmp / "out" / "PartsList.csv"));
    EXPECT_EQ(FileLines(tmp / "saved" / "PlaceInfo.csv"), FileLines(tmp / "out" / "PlaceInfo.csv"));
    StopApp();
}

APP_X_TEST(Parts, ReceivedTextLoadsLikeTheFiles)
{
    ASSERT_TRUE(StartApp({}));
    KyTest::TempDir tmp;
    Fixture3dm file;
    file.Cube(file.Layer(L"P"));
    ASSERT_TRUE(file.Write(tmp / "P.3dm"));
    // The received text has four fields with an empty line between them: the path of the parts
    // list, the path of the placements, the text of the parts list and the text of the placements.
    // Inside the texts a tab stands where the files have a comma.
    const std::wstring lists = Wide(tmp / "PartsList.csv") + L"\n\n" + Wide(tmp / "PlaceInfo.csv") + L"\n\n";
    const std::wstring parts = L"2\np1\tPart\tP.3dm\t";
    const std::wstring place =
        L"1\n1\t1\tp1\ti1\t\t1\t0\t0\t0\t1\t0\t0\t0\t1\t0\t0\t0\t1\n\n;\n6\t1\tline\t0\t0\t0\t0\t1\t2\t3\t1\ti1";
    const auto send = [](const std::wstring& text) {
        // The paths stay empty because they come with the text. The command gets a pointer, and
        // the string it points to outlives the call.
        LoadSavePartsListCommand command(true, L"", L"", &text);
        command.DoCommand();
        return command.GetError();
    };
    MessageBoxes().texts.clear();
    const std::wstring good = lists + parts + L"\n\n" + place;
    EXPECT_EQ(send(good), L"");
    EXPECT_TRUE(MessageBoxes().texts.empty());
    CTarvikDoc* doc = Doc();
    EXPECT_EQ(doc->GetPlaceInfoPath(), Wide(tmp / "PlaceInfo.csv"));
    ASSERT_EQ(doc->GetPlaceData().size(), 2u);  // the blank and comment lines of the placement text stay skipped
    auto* instance = dynamic_cast<BOMInstance*>(doc->GetInstancesById().at(L"i1").get());
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->GetAppliedMoveCount(), 1);
    ASSERT_EQ(instance->GetMoveLines().size(), 1u);
    EXPECT_EQ(instance->GetMoveLines()[0]->GetName(), L"line");
    GetActiveKyvView()->ChangeViewDirection(Ky::VIEW_TOP);
    const ON_Xform camera = GetActiveKyvView()->GetModelViewMatrix();
    EXPECT_EQ(send(good), L"");
    EXPECT_TRUE(SameXform(GetActiveKyvView()->GetModelViewMatrix(), camera));
    EXPECT_NE(doc->GetInstancesById().at(L"i1").get(), instance);

    // Fetched after the second send, since that load built a new model. The refused texts below
    // must leave this one in place.
    const auto model = doc->GetKymModel();
    std::wstring crlf = good;
    // Stepping on by 4 skips the characters just put in. "\r\n\r\n" has no two line feeds in a
    // row, so the finished text contains no separator at all and is refused as a whole.
    for (std::size_t at = 0; (at = crlf.find(L"\n\n", at)) != std::wstring::npos; at += 4)
        crlf.replace(at, 2, L"\r\n\r\n");
    EXPECT_EQ(send(crlf), L"receive message error");
    // Three fields where four are needed.
    EXPECT_EQ(send(lists + parts), L"receive message error");
    // A parts-list text ending in a line feed before the separator: the placement text starts with an empty line.
    MessageBoxes().texts.clear();
    // The first two of the three line feeds are the separator and the third opens the placement
    // text. Its first line is then empty, and the version is read from it as 0.
    EXPECT_EQ(send(lists + parts + L"\n\n\n" + place), L"");
    EXPECT_TRUE(LastBoxSays(L"unknown file version 0\n"));
    EXPECT_EQ(doc->GetKymModel(), model);
    // A field ends at its first NUL.
    EXPECT_EQ(send(Wide(tmp / "PartsList.csv") + std::wstring(1, L'\0') + L"junk\n\n" + Wide(tmp / "PlaceInfo.csv") +
                   L"\n\n" + parts + L"\n\n" + place),
              L"");
    EXPECT_EQ(doc->GetPartsListPath(), Wide(tmp / "PartsList.csv"));
    StopApp();
}

APP_X_TEST(Parts, TheDialogsChooseAndRememberTheirFolders)
{
    ASSERT_TRUE(StartApp({}));
    KyTest::TempDir tmp;
    Fixture3dm file;
    file.Cube(file.Layer(L"P"));
    fs::create_directories(tmp / "models");
    ASSERT_TRUE(file.Write(tmp / "models" / "model.3dm"));
    fs::create_directories(tmp / "busy");
    WriteText(tmp / "busy" / "other.txt", "stays");
    // The answers are used up in the order they were queued, so the calls must follow the order in
    // which the command opens its dialogs. The path is captured by value because the answer runs
    // after this helper has returned.
    const auto chooseFile = [](const fs::path& path) {
        KyQueueDialogAnswer(
            [path](CDialog& dialog) { static_cast<CFileDialog&>(dialog).KyChoose(Wide(path).c_str()); });
    };
    const auto chooseFolder = [](const fs::path& path) {
        KyQueueDialogAnswer(
            [path](CDialog& dialog) { static_cast<CFolderPickerDialog&>(dialog).KyChooseFolder(Wide(path).c_str()); });
    };
    // The text stays empty when nothing was stored, which is how the checks below recognise a
    // folder that was not remembered.
    const auto value = [](const wchar_t* section, const wchar_t* key) {
        std::wstring text;
        Ky::RegistryUtil::Load(section, key, text);
        return text;
    };

    // The first dialog cancelled: nothing happens.
    KyQueueDialogAnswer([](CDialog&) {});
    Import3DMCommand().DoCommand();
    EXPECT_EQ(value(L"Import3DMCommand", L"Old3DMFolder"), L"");

    // A folder that holds files, and the question answered No: only the source's folder is remembered.
    chooseFile(tmp / "models" / "model.3dm");
    chooseFolder(tmp / "busy");
    // The reply to message boxes holds until it is set again, which is why the second round sets
    // IDYES.
    MessageBoxes().answer = IDNO;
    MessageBoxes().texts.clear();
    Import3DMCommand().DoCommand();
    // No answer left over means that both dialogs were opened, so the question came after the
    // folder had been chosen.
    EXPECT_EQ(KyPendingDialogAnswers(), 0);
    ASSERT_EQ(MessageBoxes().texts.size(), 1u);
    EXPECT_EQ(value(L"Import3DMCommand", L"Old3DMFolder"), Wide(tmp / "models"));
    EXPECT_EQ(value(L"Import3DMCommand", L"OldOutputFolder"), L"");
    EXPECT_FALSE(fs::exists(tmp / "busy" / "PartsList.csv"));

    // Yes: the files are written beside the other file, and both folders are remembered.
    chooseFile(tmp / "models" / "model.3dm");
    chooseFolder(tmp / "busy");
    MessageBoxes().answer = IDYES;
    Import3DMCommand().DoCommand();
    EXPECT_TRUE(fs::exists(tmp / "busy" / "PartsList.csv"));
    EXPECT_TRUE(fs::exists(tmp / "busy" / "other.txt"));
    EXPECT_EQ(value(L"Import3DMCommand", L"OldOutputFolder"), Wide(tmp / "busy"));
    // The import also sets the folder that the load and save dialogs remember.
    EXPECT_EQ(value(L"LoadSavePartsListCommand", L"OldFolder"), Wide(tmp / "busy"));

    // Save as into a new folder, then open that pair through the dialogs.
    fs::create_directories(tmp / "copy");
    // With empty paths the command asks twice, for the parts list first and then for the
    // placements. The file names are free: Parts.csv and Place.csv work as well as the usual pair.
    chooseFile(tmp / "copy" / "Parts.csv");
    chooseFile(tmp / "copy" / "Place.csv");
    LoadSavePartsListCommand(false, L"", L"").DoCommand();
    EXPECT_EQ(FileLines(tmp / "copy" / "Parts.csv"), FileLines(tmp / "busy" / "PartsList.csv"));
    EXPECT_EQ(Doc()->GetPlaceInfoPath(), Wide(tmp / "copy" / "Place.csv"));
    EXPECT_EQ(value(L"LoadSavePartsListCommand", L"OldFolder"), Wide(tmp / "copy"));
    chooseFile(tmp / "busy" / "PartsList.csv");
    chooseFile(tmp / "busy" / "PlaceInfo.csv");
    LoadSavePartsListCommand(true, L"", L"").DoCommand();
    EXPECT_EQ(std::wstring(Doc()->GetTitle().GetString()), Wide(tmp / "busy" / "PlaceInfo.csv"));
    KyClearDialogAnswers();
    StopApp();
}

TEST(Parts, NamesUnderAUtf8Locale)
{
    if (!HaveDisplay()) GTEST_SKIP() << "needs an X server";
    // setlocale returns null for a locale that is not installed. Asking here turns that case into
    // a skip, where the child would otherwise run in a locale without multibyte characters and
    // check the underscore again.
    if (!std::setlocale(LC_ALL, "C.UTF-8")) GTEST_SKIP() << "no UTF-8 locale";
    // Sets this process back to the "C" locale, so the tests that run after this one are not
    // affected by the try.
    std::setlocale(LC_ALL, "C");
    // The child takes its locale from the environment, so MB_CUR_MAX is above 1 there and the
    // names test expects the full-width comma.
    RunChild("PartsChild.NamesAndFilesAgreeAndBlocksArePlacedCopies", {{"LC_ALL", "C.UTF-8"}});
}
