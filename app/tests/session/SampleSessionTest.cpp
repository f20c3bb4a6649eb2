// The program as a user meets it on the project's sample: imported through the program, driven through its
// window messages and, where the user's hand is the point, through input made by the X server.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QWindow>

#include <afxwin.h>
#include <kyfoundation/Path.h>
#include <kyrender/KycPickFilter.h>
#include <kyrender/KyvSelectionInfo.h>
#include <kyrender/KyvView.h>

#include <X11/keysym.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "RealInput.h"
#include "RenderTestSupport.h"
#include "ToolView.h"
#include "kytest/TempDir.h"
#include "merovant/BOMInstance.h"
#include "merovant/BOMInstancePickTool.h"
#include "merovant/BOMInstanceTree.h"
#include "merovant/BalloonTool.h"
#include "merovant/CMainFrame.h"
#include "merovant/Import3DMCommand.h"
#include "merovant/LoadSavePartsListCommand.h"
#include "merovant/MoveTool.h"
#include "merovant/PartsAssyCandidate.h"
#include "merovant/PlaceData.h"
#include "merovant/Resource.h"
#include "merovant/SelectPartsAssyDialog.h"
#include "merovant/UndoRedoBuffer.h"

using namespace AppTest;
namespace fs = std::filesystem;

namespace {

std::wstring Wide(const fs::path& path)
{
    return path.wstring();
}

// The view is looked up again at each call, so code that runs after a load does not keep an old
// pointer. It is null when no view is active or the active one is of another class.
CTarvikView* View()
{
    return dynamic_cast<CTarvikView*>(GetActiveKyvView());
}
// Reached through the active view, so it is null whenever View() is. The tests call it afresh
// after each load for the same reason.
CTarvikDoc* Doc()
{
    return View() ? dynamic_cast<CTarvikDoc*>(View()->GetDocument()) : nullptr;
}

// The error text is checked with EXPECT so that it shows in the test log, while the return value
// lets the caller stop with ASSERT. The placement file must exist as well: an empty error text
// alone does not count as success.
bool Import(const fs::path& folder)
{
    Import3DMCommand command(Wide(KY_SAMPLE_3DM), Wide(folder));
    command.DoCommand();
    EXPECT_EQ(command.GetError(), L"");
    return command.GetError().empty() && fs::exists(folder / "PlaceInfo.csv");
}

// Runs the command object directly, with no menu or file dialog; its first argument is true for a
// load and false in Save below. Nothing is returned, so a caller has to look at the document or
// the message boxes for the outcome.
void Open(const fs::path& folder)
{
    LoadSavePartsListCommand(true, Wide(folder / "PartsList.csv"), Wide(folder / "PlaceInfo.csv")).DoCommand();
}

void Save(const fs::path& folder)
{
    fs::create_directories(folder);
    LoadSavePartsListCommand(false, Wide(folder / "PartsList.csv"), Wide(folder / "PlaceInfo.csv")).DoCommand();
}

// Binary mode keeps the CR LF line ends, so that two saved files can be compared byte for byte. A
// file that cannot be opened reads as empty text.
std::string FileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Starts the program, imports the sample into `folder` and waits until the view is on screen.
bool StartWithSample(const fs::path& folder)
{
    if (!StartApp({})) return false;
    if (!Import(folder) || !View()) return false;
    View()->SetAnimateTime(0);
    // Gives the window at most 100 rounds of Pump(50) to show. The hosted window may still be null
    // at first, so it is tested before isExposed() is asked.
    for (int i = 0; i < 100 && !(View()->KyHostedWindow() && View()->KyHostedWindow()->isExposed()); ++i) Pump(50);
    ToolFixture::Paint(View());
    return true;
}

// SendMessage returns after the handler has run, including any modal dialog it opens, so answers
// must be queued before this call. The pump afterwards handles the events the command left behind.
void Command(CWnd* target, UINT id)
{
    target->SendMessage(WM_COMMAND, id, 0);
    Pump(50);
}

std::size_t CountOf(const CTarvikDoc& doc, int type)
{
    std::size_t n = 0;
    // Null records count as 0; the whole condition is a bool that adds 0 or 1.
    for (const auto& record : doc.GetPlaceData()) n += record && record->GetType() == type;
    return n;
}

// Every instance record of the document names an instance of the document's own model.
bool RecordsBelongToTheModel(const CTarvikDoc& doc)
{
    const auto model = doc.GetKymModel();
    for (const auto& record : doc.GetPlaceData()) {
        if (!record || record->GetType() != C3DPlaceData::TYPE_INSTANCE) continue;
        // The type test above is what makes this static_cast valid. A record without an instance
        // fails the check just like one whose instance lives in another model.
        const auto& instance = static_cast<const C3DPlaceData_Instance&>(*record).m_pInstance;
        if (!instance || instance->GetModel() != model.get()) return false;
    }
    return true;
}

// The balloon tool begun on the document as it is, its question answered Yes: it takes the document's records and
// adds its work plane.
void BeginBalloons()
{
    // The answer has to be in place before the command, because the question is asked and answered
    // while the message is being sent. It goes back to IDOK so that later boxes do not get a Yes.
    MessageBoxes().answer = IDYES;
    Command(View(), ID_TOOL_BALLOON);
    MessageBoxes().answer = IDOK;
    ASSERT_NE(dynamic_cast<BalloonTool*>(View()->GetCurrentTool().get()), nullptr);
}

// The first part instance of the document and its record.
C3DPlaceData_Instance* FirstPartRecord(const CTarvikDoc& doc)
{
    for (const auto& record : doc.GetPlaceData()) {
        if (!record || record->GetType() != C3DPlaceData::TYPE_INSTANCE) continue;
        // The pointer returned is the document's own record, not a copy. Fetch it again after a
        // load rather than carrying it over.
        auto* instance = static_cast<C3DPlaceData_Instance*>(record.get());
        const auto* part = dynamic_cast<const BOMInstance*>(instance->m_pInstance.get());
        // Assemblies are BOMInstance objects too, so the class alone is not enough. The cast gives
        // null for a null instance, which is then passed over.
        if (part && part->GetType() == BOMInstance::Part) return instance;
    }
    return nullptr;
}

// A client point whose front pick is a face or mesh of a part, nearest the middle of the view.
bool PointOnAPart(CTarvikView* view, CPoint& at, boost::intrusive_ptr<Ky::KymInstance>& part)
{
    CRect client;
    view->GetClientRect(&client);
    const CPoint middle = client.CenterPoint();
    Ky::KycPickFilter filter;
    filter.SetAll(false);
    filter.m_bFace = true;
    filter.m_bMesh = true;
    // Works outwards in rows: for each r from 0 to 294 in steps of 6 it tries the points r above
    // and r below the middle. With r = 12 these are dx = -12, -6, 0, 6 and 12 on both rows. The
    // first point that hits a part ends the search.
    for (int r = 0; r < 300; r += 6)
        for (int dx = -r; dx <= r; dx += 6)
            for (const int dy : {-r, r}) {
                const CPoint p(middle.x + dx, middle.y + dy);
                // In a window less than about 600 pixels high or wide, the later rows run past the
                // client area.
                if (!client.PtInRect(p)) continue;
                std::vector<Ky::KyvSelectionInfo> hits;
                if (!view->PickElements(CRect(p.x, p.y, p.x + 1, p.y + 1), &filter, hits, true, false) || hits.empty())
                    continue;
                // The instance path runs from the root to the innermost instance, so it is read
                // backwards: the first BOMInstance met is the closest one around the hit shape,
                // and inner instances of other classes are skipped.
                for (auto it = hits.front().GetInstancePath().rbegin(); it != hits.front().GetInstancePath().rend();
                     ++it)
                    if (*it && (*it)->IsKindOf(RUNTIME_CLASS(BOMInstance))) {
                        at = p;
                        part = *it;
                        return true;
                    }
            }
    return false;
}

QPoint ScreenOf(CWnd* window, CPoint client)
{
    // ClientToScreen changes the point in place; `client` is a by-value parameter, so the caller's
    // point stays in client coordinates.
    window->ClientToScreen(&client);
    return QPoint(client.x, client.y);
}

// The Tools menu opened with a real click on its title; the tick of each item, by command id.
std::map<UINT, bool> ToolMenuTicks()
{
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    auto* bar = frame ? qobject_cast<QMenuBar*>(frame->GetMenuBar().KyWidget()) : nullptr;
    std::map<UINT, bool> ticks;
    if (!bar) {
        ADD_FAILURE() << "no menu bar";
        return ticks;
    }
    QAction* tools = nullptr;
    // Only the start of the title is compared, so whatever follows the name, such as a shortcut
    // letter, does not matter.
    for (QAction* a : bar->actions())
        if (a->text().startsWith(QStringLiteral("ツール"))) tools = a;
    if (!tools) {
        ADD_FAILURE() << "no Tools menu";
        return ticks;
    }
    KyRenderTest::HoldXPointer();
    // actionGeometry is relative to the menu bar, while the made-up click needs a screen position.
    EXPECT_TRUE(RealInput::ClickAt(bar->mapToGlobal(bar->actionGeometry(tools).center())));
    // The click comes back as an event from the X server, so the menu need not be open yet when
    // ClickAt returns.
    PumpUntil([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }, 5000);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) {
        ADD_FAILURE() << "the Tools menu did not open";
        return ticks;
    }
    // The command id is kept in the action's data. Separators are left out, since an action
    // without data would be entered under id 0.
    for (QAction* a : menu->actions())
        if (!a->isSeparator()) ticks[a->data().toUInt()] = a->isChecked();
    // Escape closes the menu the way a user would; if a popup is still active after the pump it is
    // closed directly, so that it does not swallow the next input.
    RealInput::Key(XK_Escape);
    Pump(50);
    if (QApplication::activePopupWidget()) QApplication::activePopupWidget()->close();
    return ticks;
}

// Exactly one of the four tool items may be ticked: with ID_TOOL_MOVE current, that one must be
// true and the other three false.
void ExpectTicked(UINT ticked)
{
    const std::map<UINT, bool> ticks = ToolMenuTicks();
    for (const UINT id : {UINT(ID_TOOL_VIEW), UINT(ID_TOOL_MOVE), UINT(ID_TOOL_MOVE_LOCUS), UINT(ID_TOOL_BALLOON)}) {
        // Checked before at(), which would throw for an id that is absent. The empty map that
        // ToolMenuTicks returns on failure stops here at the first id.
        ASSERT_TRUE(ticks.count(id)) << id;
        EXPECT_EQ(ticks.at(id), id == ticked) << "item " << id << " with " << ticked << " current";
    }
}

}  // namespace

APP_X_INPUT_TEST(SampleSession, LoadingWhileBalloonsAreMadeKeepsTheNewDataAsRead)
{
    KyTest::TempDir tmp;
    ASSERT_TRUE(StartWithSample(tmp / "A"));
    // B: the same sample on its own; A gets a balloon session's work plane.
    ASSERT_TRUE(Import(tmp / "B"));
    // The import of B left B in the document, so A is opened again first. Its record count serves
    // for B and C as well, because all three come from the same sample.
    Open(tmp / "A");
    const std::size_t records = Doc()->GetPlaceData().size();
    const std::string placeB = FileText(tmp / "B" / "PlaceInfo.csv");

    {
        SCOPED_TRACE("the load command");
        BeginBalloons();
        // The load happens while the balloon tool is still current. Ending that tool must not put
        // its records, taken from A, over those just read from B.
        Open(tmp / "B");
        EXPECT_EQ(Doc()->GetPlaceInfoPath(), Wide(tmp / "B" / "PlaceInfo.csv"));
        EXPECT_NE(dynamic_cast<BOMInstancePickTool*>(View()->GetCurrentTool().get()), nullptr);
        EXPECT_EQ(CountOf(*Doc(), C3DPlaceData::TYPE_WORKPLANE), 0u) << "the balloon tool's copy came back";
        EXPECT_EQ(Doc()->GetPlaceData().size(), records);
        EXPECT_TRUE(RecordsBelongToTheModel(*Doc()));
        EXPECT_FALSE(Doc()->IsModified());
        // The document's path is B's by now, so the save goes over B's own file. Equal bytes show
        // that no record of A came along.
        Command(AfxGetMainWnd(), ID_FILE_SAVE_PARTS);
        EXPECT_EQ(FileText(tmp / "B" / "PlaceInfo.csv"), placeB) << "a save writes B as it was read";
    }
    {
        SCOPED_TRACE("the menu's import");
        Open(tmp / "A");
        BeginBalloons();
        EXPECT_EQ(CountOf(*Doc(), C3DPlaceData::TYPE_WORKPLANE), 0u) << "the tool holds it until it ends";
        // Both answers are queued before the command, in the order in which its dialogs open: the
        // file to import, then the target folder. The static_casts rely on that order.
        KyQueueDialogAnswer(
            [](CDialog& d) { EXPECT_TRUE(static_cast<CFileDialog&>(d).KyChoose(Wide(KY_SAMPLE_3DM).c_str())); });
        const fs::path c = tmp / "C";
        fs::create_directories(c);
        KyQueueDialogAnswer(
            [c](CDialog& d) { EXPECT_TRUE(static_cast<CFolderPickerDialog&>(d).KyChooseFolder(Wide(c).c_str())); });
        Command(AfxGetMainWnd(), ID_FILE_IMPORT_3DM);
        Pump(200);
        EXPECT_EQ(Doc()->GetPlaceInfoPath(), Wide(c / "PlaceInfo.csv"));
        EXPECT_EQ(CountOf(*Doc(), C3DPlaceData::TYPE_WORKPLANE), 0u) << "the balloon tool's copy came back";
        EXPECT_EQ(Doc()->GetPlaceData().size(), records);
        EXPECT_TRUE(RecordsBelongToTheModel(*Doc()));
    }
    {
        SCOPED_TRACE("a balloon session ended on its own document keeps its work plane");
        Open(tmp / "A");
        BeginBalloons();
        // The opposite case: with no load in between, leaving the tool hands its records back, so
        // the work plane that was absent during the session now counts 1.
        Command(View(), ID_TOOL_VIEW);
        EXPECT_EQ(CountOf(*Doc(), C3DPlaceData::TYPE_WORKPLANE), 1u);
    }
    // Each of the three BeginBalloons calls accounts for one text. A fourth would mean that a load
    // or the import showed a box of its own.
    EXPECT_TRUE(MessageBoxes().texts.size() <= 3u) << "only the three balloon questions";
    StopApp();
}

APP_X_INPUT_TEST(SampleSession, AFailedLoadEndsWithTheDefaultPickTool)
{
    KyTest::TempDir tmp;
    ASSERT_TRUE(StartWithSample(tmp / "A"));
    // D: A's pair over part files that are no 3dm files.
    fs::create_directories(tmp / "D");
    // The CSV files are copied as they are, so the pair itself reads well and the failure comes
    // from the part files.
    for (const auto& entry : fs::directory_iterator(tmp / "A")) {
        if (entry.path().extension() == ".3dm")
            std::ofstream(tmp / "D" / entry.path().filename(), std::ios::binary) << "not a 3dm file";
        else
            fs::copy_file(entry.path(), tmp / "D" / entry.path().filename());
    }
    // Another tool is made current first; otherwise the last check would pass even if the load
    // never touched the tool.
    Command(View(), ID_TOOL_MOVE);
    ASSERT_NE(dynamic_cast<MoveTool*>(View()->GetCurrentTool().get()), nullptr);
    const auto model = Doc()->GetKymModel();
    // Cleared so that any text found below comes from this load.
    MessageBoxes().texts.clear();
    Open(tmp / "D");
    EXPECT_FALSE(MessageBoxes().texts.empty()) << "the reader's failure is shown";
    EXPECT_EQ(Doc()->GetKymModel(), model) << "the document keeps its model";
    EXPECT_NE(dynamic_cast<BOMInstancePickTool*>(View()->GetCurrentTool().get()), nullptr)
        << "the default pick tool whatever the outcome";
    StopApp();
}

APP_X_INPUT_TEST(SampleSession, StepsUndoAndRedoMarkTheDocumentTheySaveInto)
{
    KyTest::TempDir tmp;
    ASSERT_TRUE(StartWithSample(tmp / "A"));
    // A part with two applied moves, as a saved exploded view loads.
    const C3DPlaceData_Instance* first = FirstPartRecord(*Doc());
    ASSERT_NE(first, nullptr);
    {
        // The records are appended to the imported file and name the part by its instance id. They
        // take effect with the Open below, after which the part has two applied moves.
        std::ofstream place(tmp / "A" / "PlaceInfo.csv", std::ios::binary | std::ios::app);
        const std::string id = CStringA(first->m_instanceId.c_str()).GetString();
        place << "6,1,m1,0,0,0,0,0,0,5,1," << id << "\r\n6,1,m2,0,0,0,5,0,0,9,1," << id << "\r\n";
    }
    Open(tmp / "A");
    C3DPlaceData_Instance* record = FirstPartRecord(*Doc());
    ASSERT_NE(record, nullptr);
    auto* part = dynamic_cast<BOMInstance*>(record->m_pInstance.get());
    ASSERT_EQ(part->GetAppliedMoveCount(), 2);
    const std::string saved = FileText(tmp / "A" / "PlaceInfo.csv");
    // The baseline for the cases below: a save with no change must give the same bytes, or a
    // differing file would prove nothing about the command.
    Save(tmp / "same");
    ASSERT_EQ(FileText(tmp / "same" / "PlaceInfo.csv"), saved) << "an unchanged document saves as it was read";

    // The target is a function, so the view is looked up when the command is sent and not when the
    // table is built.
    struct Case {
        const char* what;
        UINT id;
        CWnd* (*target)();
    };
    // The order matters, as each case starts from the state the one before left: undo needs a step
    // to take back, redo needs an undo, and step forward needs a move that is not applied.
    const Case cases[] = {
        {"step back", ID_TREE_STEP_BACK, [] { return static_cast<CWnd*>(View()); }},
        {"undo", ID_EDIT_UNDO_MOVE, [] { return static_cast<CWnd*>(View()); }},
        {"redo", ID_EDIT_REDO_MOVE, [] { return static_cast<CWnd*>(View()); }},
        {"step forward", ID_TREE_STEP_FORWARD, [] { return static_cast<CWnd*>(View()); }},
        {"reset", ID_TREE_RESET_MOVE, [] { return static_cast<CWnd*>(View()); }},
    };
    std::string before = saved;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared in every round, so that each command has to set the flag itself.
        Doc()->SetModifiedFlag(FALSE);
        // The tree's commands act on the part its popup menu was opened for. No menu is opened
        // here, so the part is set by hand.
        if (c.id >= ID_TREE_LOCUS && c.id <= ID_TREE_RESET_MOVE) GetBOMInstanceTree()->m_popupInstance = part;
        Command(c.target(), c.id);
        EXPECT_TRUE(Doc()->IsModified()) << "closing would ask";
        Save(tmp / c.what);
        const std::string after = FileText(tmp / c.what / "PlaceInfo.csv");
        // Compared with the save of the previous case, not with the first file: undoing the step
        // back may well restore the text in `saved`, yet it must differ from what the step back
        // wrote.
        EXPECT_NE(after, before) << "a save writes what it changed";
        before = after;
    }
    StopApp();
}

APP_X_INPUT_TEST(SampleSession, ARightClickOnAPartOpensThePartMenu)
{
    KyTest::TempDir tmp;
    ASSERT_TRUE(StartWithSample(tmp / "A"));
    ASSERT_TRUE(RealInput::Available()) << "the X server takes no made-up input";
    KyRenderTest::HoldXPointer();
    CPoint at;
    boost::intrusive_ptr<Ky::KymInstance> part;
    ASSERT_TRUE(PointOnAPart(View(), at, part)) << "no part shows in the view";

    for (const UINT tool : {UINT(ID_TOOL_VIEW), UINT(ID_TOOL_MOVE)}) {
        SCOPED_TRACE(tool);
        Command(View(), tool);
        // A new watcher for each tool, so the count starts at zero.
        PopupWatcher watcher;
        // Button 3 is the right button in X.
        ASSERT_TRUE(RealInput::ClickAt(ScreenOf(View(), at), 3));
        PumpUntil([&] { return !watcher.opened.empty(); }, 5000);
        // Leaves time for a second menu to appear, so that the count of one below means one and no
        // more.
        Pump(100);
        ASSERT_EQ(watcher.opened.size(), 1u) << "the part menu at (" << at.x << ", " << at.y << ")";
        ASSERT_FALSE(watcher.opened[0].empty());
        EXPECT_EQ(watcher.opened[0][0], L"プロパティ(&P)");
        EXPECT_EQ(View()->GetContextInstance(), part) << "the menu's part is the one under the pointer";
    }
    {
        SCOPED_TRACE("empty space opens nothing");
        PopupWatcher watcher;
        ASSERT_TRUE(RealInput::ClickAt(ScreenOf(View(), ToolFixture::EmptySpot(View())), 3));
        // There is no event to wait for when nothing should open, so a fixed time is given. The
        // move tool, last in the loop above, is still current here.
        Pump(300);
        EXPECT_TRUE(watcher.opened.empty());
    }
    StopApp();
}

APP_X_INPUT_TEST(SampleSession, TheToolsMenuTicksTheCurrentTool)
{
    KyTest::TempDir tmp;
    ASSERT_TRUE(StartWithSample(tmp / "A"));
    ASSERT_TRUE(RealInput::Available()) << "the X server takes no made-up input";
    {
        SCOPED_TRACE("after the load: the default pick tool");
        ExpectTicked(ID_TOOL_VIEW);
    }
    // Each tool differs from the one before it, starting from the view tool ticked after the load,
    // so the tick has to move in every round.
    for (const UINT tool : {UINT(ID_TOOL_MOVE), UINT(ID_TOOL_BALLOON), UINT(ID_TOOL_MOVE_LOCUS), UINT(ID_TOOL_VIEW)}) {
        SCOPED_TRACE(tool);
        // The balloon tool asks its question before it starts and needs a Yes, as in
        // BeginBalloons.
        MessageBoxes().answer = IDYES;
        Command(View(), tool);
        ExpectTicked(tool);
    }
    StopApp();
}

// Nothing is imported or loaded here, so the tick must already be right for the state the program
// starts in.
APP_X_INPUT_TEST(SampleSession, StartUpTicksTheViewTool)
{
    ASSERT_TRUE(StartApp({}));
    ASSERT_TRUE(RealInput::Available()) << "the X server takes no made-up input";
    ExpectTicked(ID_TOOL_VIEW);
    StopApp();
}

APP_X_INPUT_TEST(SampleSession, DeveloperDataOpensThePairBesideTheProgram)
{
    ASSERT_TRUE(StartApp({}));
    std::wstring folder, name;
    ASSERT_TRUE(Ky::GetModulePath(folder, name));
    // The folder may come with or without a final slash; exactly one is wanted, because the path
    // is searched for as text below.
    if (!folder.empty() && folder.back() != L'/') folder += L'/';
    MessageBoxes().texts.clear();
    // No menu item carries the command: it is sent.
    Command(AfxGetMainWnd(), ID_DEVELOPER_DATA);
    // Two levels above the program there is no such pair here: the placement reader, which reads first, says so.
    ASSERT_EQ(MessageBoxes().texts.size(), 1u);
    // The "../../" stays unresolved, since the message is expected to show the path as the program
    // put it together.
    const std::wstring place = folder + L"../../data/default/PartsList_PlaceInfo.csv";
    EXPECT_NE(MessageBoxes().texts[0].find(place), std::wstring::npos)
        << CStringA(MessageBoxes().texts[0].c_str()).GetString();
    StopApp();
}

namespace {

// The received-text form of a CSV file: lines by LF, fields by TAB, no line end after the last line.
std::wstring ReceivedForm(const fs::path& path)
{
    // The file's bytes are read as UTF-8.
    std::wstring text = QString::fromStdString(FileText(path)).toStdWString();
    std::wstring out;
    // "a,b" CR LF "c,d" CR LF becomes a TAB b LF c TAB d. Every comma turns into a TAB, quoted or
    // not, so this suits files whose fields hold no commas.
    for (const wchar_t c : text)
        if (c != L'\r') out += c == L',' ? L'\t' : c;
    while (!out.empty() && out.back() == L'\n') out.pop_back();
    return out;
}

// The lines of the move tool's level dialog for a click at `at`, and the tree's names of the instances they list.
void ExpectLevelLinesNamedAsTheTree(CPoint at)
{
    Command(View(), ID_TOOL_MOVE);
    auto* tool = dynamic_cast<MoveTool*>(View()->GetCurrentTool().get());
    ASSERT_NE(tool, nullptr);
    Ky::KycPickFilter filter;
    filter.SetAll(false);
    filter.m_bFace = true;
    filter.m_bMesh = true;
    std::vector<Ky::KyvSelectionInfo> hits;
    ASSERT_TRUE(View()->PickElements(CRect(at.x, at.y, at.x + 1, at.y + 1), &filter, hits, true, false));
    ASSERT_FALSE(hits.empty());
    std::vector<std::wstring> lines;
    std::vector<boost::intrusive_ptr<Ky::KymInstance>> listed;
    // Queued before ChooseTarget, which does not return until the dialog is closed. The answer
    // writes into the local vectors by reference and then cancels, so no target is taken.
    KyQueueDialogAnswer([&](CDialog& d) {
        auto& dialog = static_cast<SelectPartsAssyDialog&>(d);
        for (int i = 0; i < dialog.m_listBox.GetCount(); ++i) {
            CString line;
            dialog.m_listBox.GetText(i, line);
            lines.emplace_back(line.GetString());
        }
        // The dialog's rows are gathered in list order, so that listed[i] is the instance behind
        // lines[i].
        for (const PartsAssyCandidate& row : dialog.m_targets) listed.push_back(row.m_instance);
        d.EndDialog(IDCANCEL);
    });
    tool->ChooseTarget(hits);
    ASSERT_GE(lines.size(), 2u) << "a part inside an assembly: the dialog lists both";
    ASSERT_EQ(lines.size(), listed.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto items = ToolFixture::ItemsOf(ToolFixture::Tree(), listed[i].get());
        ASSERT_FALSE(items.empty());
        const std::wstring name = ToolFixture::Tree()->GetItemText(items.front()).GetString();
        EXPECT_FALSE(name.empty());
        // Cuts off the indent and the corner sign (U+2514): "    └ Input shaft(assy2 - instance2)"
        // becomes "Input shaft(assy2 - instance2)".
        const std::wstring line = lines[i].substr(lines[i].find_first_not_of(L" \u2514"));
        // rfind with position 0 tests for a prefix. The bracket belongs to it, so a tree name
        // "Input" would not pass for a line that begins "Input shaft(".
        EXPECT_EQ(line.rfind(name + L"(", 0), 0u) << CStringA(lines[i].c_str()).GetString();
    }
    // Back to the view tool, so that the next call starts the move tool anew.
    Command(View(), ID_TOOL_VIEW);
}

}  // namespace

APP_X_INPUT_TEST(SampleSession, LevelLinesBeginWithTheTreeNamesOnEveryLoad)
{
    KyTest::TempDir tmp;
    ASSERT_TRUE(StartWithSample(tmp / "A"));
    CPoint at;
    boost::intrusive_ptr<Ky::KymInstance> part;
    // The point is found once and used after all three loads; the helper asserts that it still
    // hits something each time.
    ASSERT_TRUE(PointOnAPart(View(), at, part));
    {
        SCOPED_TRACE("the import");
        ExpectLevelLinesNamedAsTheTree(at);
    }
    {
        SCOPED_TRACE("the load of the pair, as --open makes it");
        Open(tmp / "A");
        ExpectLevelLinesNamedAsTheTree(at);
    }
    {
        SCOPED_TRACE("the parts data received as text (12346)");
        // Four sections with an empty line between them: the two paths, then the two file
        // contents. This is why ReceivedForm drops the final line ends, which would otherwise add
        // empty lines.
        const std::wstring text =
            (tmp / "A" / "PartsList.csv").wstring() + L"\n\n" + (tmp / "A" / "PlaceInfo.csv").wstring() + L"\n\n" +
            ReceivedForm(tmp / "A" / "PartsList.csv") + L"\n\n" + ReceivedForm(tmp / "A" / "PlaceInfo.csv");
        MessageBoxes().texts.clear();
        // Both path arguments are empty, as the text carries the paths itself. The command is
        // given a pointer to `text`, which outlives the call.
        LoadSavePartsListCommand(true, L"", L"", &text).DoCommand();
        EXPECT_TRUE(MessageBoxes().texts.empty());
        ExpectLevelLinesNamedAsTheTree(at);
    }
    StopApp();
}

// The part under the pointer shows its highlight and its label; both go once the pointer leaves the view.
APP_X_INPUT_TEST(SampleSession, TheHoverHighlightGoesWhenThePointerLeavesTheView)
{
    KyTest::TempDir tmp;
    ASSERT_TRUE(StartWithSample(tmp / "A"));
    ASSERT_TRUE(RealInput::Available());
    KyRenderTest::HoldXPointer();
    CPoint at;
    boost::intrusive_ptr<Ky::KymInstance> part;
    ASSERT_TRUE(PointOnAPart(View(), at, part));
    ASSERT_NE(ToolFixture::Tree(), nullptr);
    // The tree lies outside the view but inside the program's window, so its centre serves as the
    // place to park the pointer.
    QWidget* tree = ToolFixture::Tree()->KyWidget();
    const QPoint outside = tree->mapToGlobal(tree->rect().center());
    // The pointer may already be over the view, so it is moved away before the picture without a
    // highlight is taken.
    ASSERT_TRUE(RealInput::MoveTo(outside));
    Pump(200);
    ToolFixture::Paint(View());
    const QImage plain = ToolFixture::Grab(View());
    ASSERT_TRUE(RealInput::MoveTo(ScreenOf(View(), at)));
    EXPECT_TRUE(PumpUntil([&] { return ToolFixture::Grab(View()) != plain; }, 5000))
        << "no highlight under the pointer";
    ASSERT_TRUE(RealInput::MoveTo(outside));
    // The whole picture must match the first one pixel for pixel, so a label or highlight left
    // anywhere in the view fails the test.
    EXPECT_TRUE(PumpUntil([&] { return ToolFixture::Grab(View()) == plain; }, 5000))
        << "the highlight stayed after the pointer left";
    StopApp();
}
