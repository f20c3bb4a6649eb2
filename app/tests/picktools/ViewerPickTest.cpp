// The default pick tool of the viewer mode: what a click tells the peer program through the shared memory, read
// back as the peer reads it (merovant-send) and from the block itself.
#include <KyaMeshPrimitive.h>
#include <kymodel/KymBody.h>

#include <windows.h>

#include "ToolView.h"
#include "merovant/BOMInstancePickTool.h"
#include "merovant/BOMInstanceTree.h"
#include "merovant/SharedMemory.h"

using namespace AppTest;
using namespace ToolFixture;

namespace {

std::string Shared()
{
    return GetSharedMemory()->ReadText();
}

// What the peer program prints of the block.
std::string PeerReads()
{
    const auto run = KyTest::RunProcess({KY_MEROVANT_SEND_PATH, "--shared-memory", "SharedMemory"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    std::string text = run.output;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

}  // namespace

APP_X_TEST(ViewerPick, ClicksThatChangeTheSelectionWriteTheIds)
{
    OpenGearbox o;
    ASSERT_TRUE(StartWithGearbox(o, {"/V"}));
    ASSERT_TRUE(App().IsViewerMode());
    const Gearbox& g = o.g;
    ASSERT_TRUE(dynamic_cast<BOMInstancePickTool*>(o.view->GetCurrentTool().get()));
    const CPoint pinion = CentreOf(o.view, g, g.pinion.get());

    Click(o.view, pinion);
    EXPECT_EQ(Shared(), "parts3,parts3;instance5,instance5");
    EXPECT_EQ(PeerReads(), "parts3,parts3;instance5,instance5");
    // The tree is never written in viewer mode.
    EXPECT_TRUE(SelectedInstances(Tree()).empty());

    // An unchanged selection writes nothing.
    ASSERT_TRUE(WriteSharedMemoryText("untouched"));
    Click(o.view, pinion);
    EXPECT_EQ(Shared(), "untouched");

    // Two parts, one with two shapes: three items in each list, in selection order.
    Click(o.view, CentreOf(o.view, g, g.bolts[2].get()), MK_SHIFT);
    EXPECT_EQ(Shared(), "parts3,parts3,parts6;instance5,instance5,instance10");

    // Empty space: the lists are empty; clicking there again changes nothing and writes nothing.
    Click(o.view, EmptySpot(o.view));
    EXPECT_EQ(Shared(), ";");
    EXPECT_EQ(PeerReads(), ";");
    ASSERT_TRUE(WriteSharedMemoryText("untouched"));
    Click(o.view, EmptySpot(o.view));
    EXPECT_EQ(Shared(), "untouched");

    // Bytes after the terminator keep what they held.
    ASSERT_TRUE(WriteSharedMemoryText(std::string(60, 'x')));
    Click(o.view, pinion);
    HANDLE mapping = OpenFileMappingW(FILE_MAP_READ, FALSE, L"SharedMemory");
    ASSERT_TRUE(mapping);
    const auto* bytes = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
    ASSERT_TRUE(bytes);
    const std::string written = "parts3,parts3;instance5,instance5";
    EXPECT_EQ(std::string(bytes), written);
    EXPECT_EQ(std::string(bytes + written.size() + 1, bytes + 60), std::string(60 - written.size() - 1, 'x'));
    UnmapViewOfFile(bytes);
    CloseHandle(mapping);

    // An instance missing from the maps gives empty items with the separators kept.
    o.doc->ResetLookups();
    Click(o.view, CentreOf(o.view, g, g.seal.get()));
    EXPECT_EQ(Shared(), ";");
    Click(o.view, pinion);
    EXPECT_EQ(Shared(), ",;,");
    StopApp();
}

APP_X_TEST(ViewerPick, OutsideViewerModeNothingIsWritten)
{
    OpenGearbox o;
    ASSERT_TRUE(StartWithGearbox(o));
    ASSERT_FALSE(App().IsViewerMode());
    ASSERT_TRUE(WriteSharedMemoryText("untouched"));
    Click(o.view, CentreOf(o.view, o.g, o.g.pinion.get()));
    EXPECT_EQ(PickToolSelectionSize(o.view), 2u);
    Click(o.view, EmptySpot(o.view));
    EXPECT_EQ(Shared(), "untouched");
    StopApp();
}

// A part of 3,000 shapes under a parts-list id of double-byte characters: the text is far longer than the block
// and ends at a whole character, its NUL within the block.
APP_X_TEST(ViewerPick, ALongSelectionIsCutAtAWholeCharacter)
{
    KySetAnsiCodePage(932);
    OpenGearbox o;
    ASSERT_TRUE(StartWithGearbox(o, {"/V"}));
    const Gearbox& g = o.g;
    const auto body = g.pinionGear->GetParentBody();
    for (int i = 0; i < 2998; ++i) {
        auto mesh = g.model->Create<Ky::KymMesh>();
        boost::intrusive_ptr<Ky::KyaMesh> box(new Ky::KyaMesh);
        box->SetDataAsBox(ON_BoundingBox(ON_3dPoint(45, -1, 25), ON_3dPoint(46, 1, 26)));
        mesh->SetPrimitive(box);
        body->AddShape(mesh);
    }
    const std::wstring partsId = L"歯車ピニオン部品";
    o.doc->SetInstancesByPartsEntry({{partsId, {g.pinion}}});
    o.doc->SetInstancesById({{L"instance5", g.pinion}});
    Paint(o.view);
    Click(o.view, CentreOf(o.view, g, g.pinion.get()));
    ASSERT_EQ(PickToolSelectionSize(o.view), 3000u);

    const std::string full =
        FormatPickedIds(std::vector<std::wstring>(3000, partsId), std::vector<std::wstring>(3000, L"instance5"));
    ASSERT_GT(full.size(), SharedMemory::kSize);
    HANDLE mapping = OpenFileMappingW(FILE_MAP_READ, FALSE, L"SharedMemory");
    ASSERT_TRUE(mapping);
    const auto* bytes = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
    ASSERT_TRUE(bytes);
    const std::string block(bytes, SharedMemory::kSize);
    UnmapViewOfFile(bytes);
    CloseHandle(mapping);
    const std::size_t end = block.find('\0');
    ASSERT_NE(end, std::string::npos);
    EXPECT_LE(end, SharedMemory::kSize - 1);
    EXPECT_GE(end + 2, SharedMemory::kSize - 1) << "at most one double-byte character left out";
    EXPECT_EQ(block.substr(0, end), full.substr(0, end));
    EXPECT_EQ(WholeCharacterPrefix(full, end), end) << "the cut ends on a whole character";
    // The ids are double-byte throughout: the text's bytes up to the cut pair up.
    std::size_t i = 0;
    while (i < end) i += static_cast<unsigned char>(full[i]) >= 0x81 ? 2 : 1;
    EXPECT_EQ(i, end);
    StopApp();
}
