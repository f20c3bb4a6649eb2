/*
 * Drives a CameraDialog and its CameraTree through direct calls and window messages, and checks
 * that the tree's user folder and the list of saved cameras stay in step. A test calls Open,
 * reaches the parts through Tree and List, and uses Close followed by Open on the same preset file
 * as a restart. Name dialogs are answered by callbacks that have to be queued before the command
 * that opens the dialog. Message boxes go to a hook that stores their texts in the fixture through
 * a global pointer.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QMenu>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <cmath>

#include "ViewFixture.h"
#include "kyrender/WindowsHelpers.h"
#include "kytest/TempDir.h"
#include "kytest/TestData.h"
#include "kyui/CameraData.h"
#include "kyui/CameraDialog.h"
#include "kyui/CommonWorkspaceCamera.h"
#include "kywin32/MessageBox.h"

namespace {

using KyInteractionTest::ViewFixture;
using KyUI::CameraDialog;
using KyUI::CameraTree;

// Reaches the drop hooks.
class TestTree : public CameraTree {
public:
    using CameraTree::CameraTree;
    using CameraTree::OnCanDrag;
    using CameraTree::OnDrop;
};

// Walks only the direct children, in display order; a folder without children gives an empty
// vector.
std::vector<std::wstring> Texts(CTreeCtrl& tree, HTREEITEM parent)
{
    std::vector<std::wstring> texts;
    for (HTREEITEM item = tree.GetChildItem(parent); item; item = tree.GetNextSiblingItem(item))
        texts.push_back(tree.GetItemText(item).GetString());
    return texts;
}

// For a default camera the item data is its direction number, for a saved camera its index in the
// list. The tests compare it after each kind of change, because a stale index would point an item
// at the wrong camera.
std::vector<DWORD_PTR> Data(CTreeCtrl& tree, HTREEITEM parent)
{
    std::vector<DWORD_PTR> data;
    for (HTREEITEM item = tree.GetChildItem(parent); item; item = tree.GetNextSiblingItem(item))
        data.push_back(tree.GetItemData(item));
    return data;
}

// The names in list order, which must match what Texts gives for the user folder.
std::vector<std::wstring> ListNames(const KyUI::CommonWorkspaceCamera& list)
{
    std::vector<std::wstring> names;
    for (const auto& camera : list.GetData()) names.push_back(camera->sName);
    return names;
}

// Counts from 0 and gives null when the index is past the end: index 2 takes two steps from the
// first child, and the loop stops early if the siblings run out.
HTREEITEM Child(CTreeCtrl& tree, HTREEITEM parent, int index)
{
    HTREEITEM item = tree.GetChildItem(parent);
    while (item && index-- > 0) item = tree.GetNextSiblingItem(item);
    return item;
}

// The hook is a plain function with no context argument, so it finds the running test's vector
// through this pointer. It is null between tests, and RecordBox then drops the text.
std::vector<std::wstring>* g_boxes = nullptr;
// Answers OK at once, so a message box cannot block a test waiting for a user. A null text is
// stored as an empty string.
int RecordBox(HWND, LPCWSTR text, LPCWSTR, UINT)
{
    if (g_boxes) g_boxes->push_back(text ? text : L"");
    return IDOK;
}

class CameraPaletteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tests compare English texts such as "Default" and "Please enter a name.", so the
        // language is fixed before any window exists.
        SetThreadUILanguage(kywin32::kLangEnglish);
        m_fixture = std::make_unique<ViewFixture>(ViewFixture::KY_FRAMES);
        // A failure here leaves SetUp before the hook is set; googletest then skips the test body
        // but still runs TearDown, which copes with the null palette.
        ASSERT_NE(m_fixture->view, nullptr);
        kywin32::SetMessageBoxHook(&RecordBox);
        g_boxes = &m_boxes;
    }
    void TearDown() override
    {
        // The palette goes before the fixture whose frame is its parent. The hook stays until both
        // are gone, so a box raised while they close is still recorded and does not wait for an
        // answer.
        m_palette.reset();
        m_fixture.reset();
        kywin32::SetMessageBoxHook(nullptr);
        g_boxes = nullptr;
        SetThreadUILanguage(0);
    }
    CameraDialog& Open(CameraTree::DefaultCameraType type = CameraTree::DefaultCamera8)
    {
        // The new dialog is built before the assignment releases an old one, so a test that wants
        // a restart calls Close first to keep the two from overlapping on the same file.
        m_palette = std::make_unique<CameraDialog>(File(), type, m_fixture->frame);
        // The tree is replaced before Create, and it gets the same file and type as the dialog.
        // The cast in Tree relies on this replacement.
        m_palette->SetTree(new TestTree(File(), m_palette.get(), type));
        EXPECT_TRUE(m_palette->Create(CameraDialog::IDD, m_fixture->frame));
        m_palette->MoveWindow(0, 0, 220, 320);
        m_palette->ShowWindow(SW_SHOW);
        // Lets pending events run, so that layout and item positions are settled before a test
        // sends mouse messages.
        KyInteractionTest::Pump(20);
        return *m_palette;
    }
    void Close() { m_palette.reset(); }
    // Valid only between Open and Close; the static_cast is right because Open puts a TestTree
    // into each palette.
    TestTree& Tree() { return *static_cast<TestTree*>(m_palette->GetCameraTree()); }
    KyUI::CommonWorkspaceCamera& List() { return *Tree().GetCommonWorkspaceCamera(); }
    // The path is the same for each Open within a test, which is what lets names survive a
    // restart. Each test has its own fixture object and so its own directory, and starts without
    // saved cameras.
    std::wstring File() const { return (m_dir.Path() / "CameraPreset.xml").wstring(); }
    // Presses the add button and answers the name dialog with `name` (empty: keep the proposal) or Cancel.
    std::wstring Add(bool ok, const wchar_t* name = L"")
    {
        std::wstring proposal;
        // Queued before the click, because Click returns only after the dialog has ended. The
        // lambda refers to locals of this call, so it has to run within it. It reads the proposal
        // before writing the new name, or the proposal would be lost.
        KyQueueDialogAnswer([&](CDialog& d) {
            CString text;
            d.GetDlgItemText(2042, text);
            proposal = text.GetString();
            if (*name) d.SetDlgItemText(2042, name);
            d.SendMessage(WM_COMMAND, MAKEWPARAM(ok ? IDOK : IDCANCEL, BN_CLICKED), 0);
        });
        static_cast<CButton*>(m_palette->GetDlgItem(2013))->Click();
        return proposal;
    }

    // Declared first and so destroyed last: the directory outlives the palette and the view
    // fixture.
    KyTest::TempDir m_dir;
    std::unique_ptr<ViewFixture> m_fixture;
    std::unique_ptr<CameraDialog> m_palette;
    std::vector<std::wstring> m_boxes;
};

// First so that it sees the process's first proposal: two confirmed additions and a cancelled one leave the
// counter at 3; the cameras are the view's.
TEST_F(CameraPaletteTest, NameCounterAndAddButton)
{
    Open();
    // Set before the additions, so that the check of bPerspective below shows that the camera took
    // its state from the view.
    m_fixture->view->SetPerspectiveMode(true, false);
    // Each confirmed addition uses up a number, even when the proposal is replaced: "Mine" takes
    // the place of Camera2 and the next proposal is Camera3. A cancel uses none, so Camera3 is
    // proposed twice.
    EXPECT_EQ(Add(true), L"Camera1");
    EXPECT_EQ(Add(true, L"Mine"), L"Camera2");
    EXPECT_EQ(Add(false), L"Camera3");
    EXPECT_EQ(Add(false), L"Camera3");
    EXPECT_EQ(ListNames(List()), (std::vector<std::wstring>{L"Camera1", L"Mine"}));
    EXPECT_EQ(Texts(Tree(), Tree().GetUserFolder()), (std::vector<std::wstring>{L"Camera1", L"Mine"}));
    EXPECT_EQ(Data(Tree(), Tree().GetUserFolder()), (std::vector<DWORD_PTR>{0, 1}));
    // The list hands out a base type; the cast gives null for another kind of camera, hence the
    // assertion before the members are read. Index 1 is "Mine".
    const auto* camera = dynamic_cast<const KyUI::BasicCamera*>(List().GetNthData(1).get());
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(camera->bPerspective);
    EXPECT_EQ(camera->dViewAngle, m_fixture->view->GetViewAngle());

    // An ignored view gets no camera and no dialog.
    m_palette->SetIgnoreView(m_fixture->view);
    // Clicked directly and not through Add, since no dialog is expected and a queued answer would
    // be left over for a later one.
    static_cast<CButton*>(m_palette->GetDlgItem(2013))->Click();
    EXPECT_EQ(KyPendingDialogAnswers(), 0);
    EXPECT_EQ(List().GetCount(), 2u);
    m_palette->RemoveIgnoreView(m_fixture->view);
    EXPECT_TRUE(m_palette->GetIgnoreViews().empty());

    // Calling an empty std::function throws bad_function_call, and the exception passes through
    // the click up to the test. This comes last because the palette cannot make cameras
    // afterwards.
    m_palette->SetCameraFactor(nullptr);
    EXPECT_THROW(Add(true), std::bad_function_call);
}

// The folders and the default cameras of each type, in order, with their images and directions.
TEST_F(CameraPaletteTest, DefaultCameraTypes)
{
    // The three vectors run in parallel: entry i of each describes the same child of the default
    // folder.
    struct Case {
        CameraTree::DefaultCameraType type;
        std::vector<std::wstring> texts;
        std::vector<DWORD_PTR> directions;
        std::vector<int> images;
    };
    // In the first two types the image is the direction plus 1, for example "XYZ" with 6 and 7.
    // The standard type breaks that pattern, "Front" having direction 5 and image 5, so the images
    // are listed separately.
    const Case cases[] = {
        {CameraTree::DefaultCamera4, {L"XY", L"YZ", L"ZX", L"XYZ"}, {0, 2, 4, 6}, {1, 3, 5, 7}},
        {CameraTree::DefaultCamera8,
         {L"XY", L"YX", L"YZ", L"ZY", L"ZX", L"XZ", L"XYZ", L"YXZ"},
         {0, 1, 2, 3, 4, 5, 6, 7},
         {1, 2, 3, 4, 5, 6, 7, 8}},
        {CameraTree::DefaultCameraStandard,
         {L"Perspective+X/+Y", L"Perspective+X/-Y", L"Perspective-X/-Y", L"Perspective-X/+Y", L"Top", L"Bottom",
          L"Right", L"Left", L"Front", L"Back"},
         {8, 9, 10, 11, 0, 12, 2, 13, 5, 14},
         {13, 14, 15, 16, 1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Open(c.type);
        CameraTree& tree = Tree();
        // The default folder is the first top-level item and the user folder its next sibling,
        // even while no camera is saved.
        EXPECT_EQ(tree.GetRootItem(), tree.GetDefaultFolder());
        EXPECT_EQ(tree.GetNextSiblingItem(tree.GetDefaultFolder()), tree.GetUserFolder());
        EXPECT_EQ(tree.GetItemText(tree.GetDefaultFolder()), CString(L"Default"));
        EXPECT_EQ(tree.GetItemText(tree.GetUserFolder()), CString(L"User Setting"));
        EXPECT_EQ(tree.GetItemImage(tree.GetDefaultFolder()), 9);
        EXPECT_EQ(tree.GetItemImage(tree.GetUserFolder()), 10);
        EXPECT_EQ(Texts(tree, tree.GetDefaultFolder()), c.texts);
        EXPECT_EQ(Data(tree, tree.GetDefaultFolder()), c.directions);
        std::vector<int> images;
        for (HTREEITEM item = tree.GetChildItem(tree.GetDefaultFolder()); item; item = tree.GetNextSiblingItem(item))
            images.push_back(tree.GetItemImage(item));
        EXPECT_EQ(images, c.images);
        EXPECT_NE(tree.GetImageList()->GetSafeHandle(), nullptr);
        // 17 images give the indices 0 to 16; the highest one used above is 16, for
        // "Perspective-X/+Y".
        EXPECT_EQ(tree.GetImageList()->GetImageCount(), 17);
        Close();
    }
}

// Dragging the first of three cameras to the end; drops outside the user folder and drags of other items refused.
TEST_F(CameraPaletteTest, DragAndDrop)
{
    Open();
    for (const wchar_t* name : {L"A", L"B", L"C"}) {
        auto camera = KyUI::CreateBasicCamera(m_fixture->view);
        camera->sName = name;
        Tree().AddCamera(camera);
    }
    // Only the first drop uses the handle kept in `first`; the later steps look the items up again
    // by position.
    TestTree& tree = Tree();
    const HTREEITEM user = tree.GetUserFolder();
    const HTREEITEM first = Child(tree, user, 0);
    EXPECT_TRUE(tree.OnCanDrag(first));
    // Neither a default camera nor the user folder itself can be dragged, only the folder's
    // children.
    EXPECT_FALSE(tree.OnCanDrag(Child(tree, tree.GetDefaultFolder(), 0)));
    EXPECT_FALSE(tree.OnCanDrag(user));
    EXPECT_FALSE(tree.CanDrop(first, tree.GetDefaultFolder(), TVI_LAST));
    EXPECT_FALSE(tree.CanDrop(first, TVI_ROOT, TVI_LAST));
    EXPECT_FALSE(tree.CanDrop(first, user, TVI_FIRST));  // where it is already
    // CanDrop takes the item, the new parent and the sibling to insert after. Behind the last one,
    // A, B, C becomes B, C, A, and the item data is numbered again from 0 so that it still matches
    // the list.
    ASSERT_TRUE(tree.CanDrop(first, user, TVI_LAST));
    ASSERT_TRUE(tree.OnDrop(first, user, TVI_LAST, false, false));
    EXPECT_EQ(Texts(tree, user), (std::vector<std::wstring>{L"B", L"C", L"A"}));
    EXPECT_EQ(Data(tree, user), (std::vector<DWORD_PTR>{0, 1, 2}));
    EXPECT_EQ(ListNames(List()), (std::vector<std::wstring>{L"B", L"C", L"A"}));
    // Back to the front, then between.
    ASSERT_TRUE(tree.OnDrop(Child(tree, user, 2), user, TVI_FIRST, false, false));
    EXPECT_EQ(ListNames(List()), (std::vector<std::wstring>{L"A", L"B", L"C"}));
    // C, at position 2, goes behind the item at position 0, which is A: A, B, C becomes A, C, B.
    ASSERT_TRUE(tree.OnDrop(Child(tree, user, 2), user, Child(tree, user, 0), false, false));
    EXPECT_EQ(ListNames(List()), (std::vector<std::wstring>{L"A", L"C", L"B"}));
    EXPECT_EQ(Texts(tree, user), ListNames(List()));
    EXPECT_EQ(Data(tree, user), (std::vector<DWORD_PTR>{0, 1, 2}));
    // OnDrop refuses a default camera by itself, without relying on an earlier OnCanDrag.
    EXPECT_FALSE(tree.OnDrop(Child(tree, tree.GetDefaultFolder(), 0), user, TVI_LAST, false, false));
    EXPECT_EQ(List().GetCount(), 3u);
}

// In-place renaming of saved cameras only, an empty name refused, the name kept after a restart; the rename
// command with its dialog; Delete key and command.
TEST_F(CameraPaletteTest, RenameDeleteAndRestart)
{
    Open();
    for (const wchar_t* name : {L"One", L"Two", L"Three"}) {
        auto camera = KyUI::CreateBasicCamera(m_fixture->view);
        camera->sName = name;
        Tree().AddCamera(camera);
    }
    CameraTree& tree = Tree();
    // A null edit control means that editing was refused, as it is for a default camera.
    EXPECT_EQ(tree.EditLabel(Child(tree, tree.GetDefaultFolder(), 0)), nullptr);
    HTREEITEM second = Child(tree, tree.GetUserFolder(), 1);
    CEdit* edit = tree.EditLabel(second);
    ASSERT_NE(edit, nullptr);
    edit->SetWindowText(L"");
    // FALSE ends the edit by accepting the text, not by cancelling it. The empty name therefore
    // reaches the check, which shows the box and keeps "Two".
    tree.EndEditLabelNow(FALSE);
    EXPECT_EQ(m_boxes, (std::vector<std::wstring>{L"Please enter a name."}));
    EXPECT_EQ(tree.GetItemText(second), CString(L"Two"));
    edit = tree.EditLabel(second);
    ASSERT_NE(edit, nullptr);
    edit->SetWindowText(L"Zwei");
    tree.EndEditLabelNow(FALSE);
    EXPECT_EQ(tree.GetItemText(second), CString(L"Zwei"));
    // An accepted name must reach the list as well as the item, because the list is read
    // separately from the tree's texts.
    EXPECT_EQ(List().GetNthData(1)->sName, L"Zwei");

    // The rename command: its dialog refuses an empty name and stays open.
    tree.SelectItem(Child(tree, tree.GetUserFolder(), 2));
    bool stayedOpen = false;
    // The first OK carries an empty name and must not end the dialog, which KyModalDone tells
    // right after it. The second OK, with "Drei", ends it and lets the command below return.
    KyQueueDialogAnswer([&](CDialog& d) {
        CString text;
        d.GetDlgItemText(2042, text);
        EXPECT_EQ(text, CString(L"Three"));
        d.SetDlgItemText(2042, L"");
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        stayedOpen = !d.KyModalDone();
        d.SetDlgItemText(2042, L"Drei");
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    // The command acts on the selected item and returns only after the dialog has closed, so
    // stayedOpen can be read straight afterwards.
    tree.SendMessage(WM_COMMAND, 2106, 0);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(ListNames(List()), (std::vector<std::wstring>{L"One", L"Zwei", L"Drei"}));

    // Delete key on the first camera: the others move up.
    tree.SelectItem(Child(tree, tree.GetUserFolder(), 0));
    tree.SendMessage(WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ(ListNames(List()), (std::vector<std::wstring>{L"Zwei", L"Drei"}));
    // With "One" gone, "Zwei" moves from index 1 to 0 and "Drei" from 2 to 1.
    EXPECT_EQ(Data(tree, tree.GetUserFolder()), (std::vector<DWORD_PTR>{0, 1}));

    // The names come back after a restart.
    Close();
    Open();
    EXPECT_EQ(Texts(Tree(), Tree().GetUserFolder()), (std::vector<std::wstring>{L"Zwei", L"Drei"}));
    EXPECT_EQ(ListNames(List()), (std::vector<std::wstring>{L"Zwei", L"Drei"}));

    // Deleting the user folder removes every camera; a new one brings the folder back at the end.
    Tree().SelectItem(Tree().GetUserFolder());
    // The same command deletes a single camera or, with the folder selected, everything in it and
    // the folder too. GetUserFolder is null from then until a camera is added.
    Tree().SendMessage(WM_COMMAND, 2108, 0);
    EXPECT_EQ(List().GetCount(), 0u);
    EXPECT_EQ(Tree().GetUserFolder(), nullptr);
    auto camera = KyUI::CreateBasicCamera(m_fixture->view);
    camera->sName = L"Again";
    Tree().AddCamera(camera);
    ASSERT_NE(Tree().GetUserFolder(), nullptr);
    EXPECT_EQ(Tree().GetNextSiblingItem(Tree().GetDefaultFolder()), Tree().GetUserFolder());
    EXPECT_EQ(Texts(Tree(), Tree().GetUserFolder()), (std::vector<std::wstring>{L"Again"}));
    EXPECT_EQ(Data(Tree(), Tree().GetUserFolder()), (std::vector<DWORD_PTR>{0}));
}

// Compares element by element with an absolute tolerance of 1e-9, so that rounding on the way
// through the view does not count as a difference.
bool SameMatrix(const ON_Xform& a, const ON_Xform& b)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (std::fabs(a.m_xform[i][j] - b.m_xform[i][j]) > 1e-9) return false;
    return true;
}

// Double clicks put the active view into a camera, not an ignored view; folders only expand and collapse.
TEST_F(CameraPaletteTest, DoubleClickAppliesCameras)
{
    Open();
    Ky::KyvView* view = m_fixture->view;
    // The palette works on the active view, so the checks below mean something only if that is the
    // fixture's view.
    ASSERT_EQ(Ky::GetActiveKyView(), view);
    // The saved camera is taken at direction 6, so that turning to "YZ", direction 2, gives a
    // clearly different matrix.
    ASSERT_TRUE(view->ChangeViewDirection(Ky::EViewDirection(6)));
    auto saved = KyUI::CreateBasicCamera(view);
    saved->sName = L"Iso";
    Tree().AddCamera(saved);
    CameraTree& tree = Tree();
    // Clicks the middle of the item's text, in the client coordinates this message expects. A
    // failed assertion inside leaves only the lambda, not the test.
    auto doubleClick = [&](HTREEITEM item) {
        tree.SelectItem(item);
        CRect rc;
        ASSERT_TRUE(tree.GetItemRect(item, &rc, TRUE));
        const CPoint p = rc.CenterPoint();
        tree.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        KyInteractionTest::Pump(10);
    };
    // "YZ" (direction 2) turns the view.
    doubleClick(Child(tree, tree.GetDefaultFolder(), 2));
    const ON_Xform yz = view->GetModelViewMatrix();
    EXPECT_FALSE(SameMatrix(yz, static_cast<const KyUI::BasicCamera&>(*saved).matrix));
    // The saved camera brings the isometric view back.
    doubleClick(Child(tree, tree.GetUserFolder(), 0));
    EXPECT_TRUE(SameMatrix(view->GetModelViewMatrix(), static_cast<const KyUI::BasicCamera&>(*saved).matrix));
    // Ignored: nothing changes.
    m_palette->SetIgnoreView(view);
    // The view still has the saved camera's matrix here, so applying "YZ" by mistake would show as
    // a difference.
    doubleClick(Child(tree, tree.GetDefaultFolder(), 2));
    EXPECT_TRUE(SameMatrix(view->GetModelViewMatrix(), static_cast<const KyUI::BasicCamera&>(*saved).matrix));
    m_palette->RemoveIgnoreView(view);
    // A folder only toggles.
    const bool expanded = (tree.GetItemState(tree.GetDefaultFolder(), TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
    doubleClick(tree.GetDefaultFolder());
    EXPECT_NE((tree.GetItemState(tree.GetDefaultFolder(), TVIS_EXPANDED) & TVIS_EXPANDED) != 0, expanded);
    EXPECT_TRUE(SameMatrix(view->GetModelViewMatrix(), static_cast<const KyUI::BasicCamera&>(*saved).matrix));
}

// A right click selects the item under the cursor; only a saved camera opens the menu, whose Delete acts.
TEST_F(CameraPaletteTest, ContextMenu)
{
    Open();
    auto camera = KyUI::CreateBasicCamera(m_fixture->view);
    camera->sName = L"Only";
    Tree().AddCamera(camera);
    CameraTree& tree = Tree();
    // The menu is looked at once it runs its own loop: the timer starts right before the click, so a slow
    // machine cannot fire it before the menu opens and leave the menu waiting.
    auto rightClick = [&](HTREEITEM item, std::function<void(QMenu*)> onMenu) {
        // An item scrolled out of sight has no usable rectangle, so it is brought into view before
        // its position is asked for.
        tree.EnsureVisible(item);
        KyInteractionTest::Pump(10);
        CRect rc;
        tree.GetItemRect(item, &rc, TRUE);
        CPoint p = rc.CenterPoint();
        UINT flags = 0;
        // Makes sure that the point really lies on the item; otherwise a missing menu could be due
        // to a click beside it.
        EXPECT_EQ(tree.HitTest(p, &flags), item) << p.x << "," << p.y << " flags " << flags;
        // WM_CONTEXTMENU carries screen coordinates, unlike the double click. The way back is
        // checked too, so that a wrong conversion shows here and not as a wrong selection.
        tree.ClientToScreen(&p);
        CPoint back = p;
        tree.ScreenToClient(&back);
        EXPECT_EQ(back, rc.CenterPoint());
        // An open menu keeps SendMessage from returning, so a timer has to look at it and close
        // it. The callback is captured by value because, with no menu, the timer fires after this
        // lambda has returned.
        QTimer::singleShot(30, [onMenu] {
            if (QMenu* m = KyWin::TrackedPopup()) {
                onMenu(m);
                m->close();
            }
        });
        tree.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(tree.m_hWnd), MAKELPARAM(p.x, p.y));
    };
    bool menuShown = false;
    rightClick(Child(tree, tree.GetDefaultFolder(), 1), [&](QMenu*) { menuShown = true; });
    // Gives the 30 ms timer time to fire before menuShown is read; without this the check would
    // pass even if a menu were up.
    KyInteractionTest::Pump(60);
    EXPECT_FALSE(menuShown);
    EXPECT_EQ(tree.GetSelectedItem(), Child(tree, tree.GetDefaultFolder(), 1));

    std::vector<QString> texts;
    rightClick(Child(tree, tree.GetUserFolder(), 0), [&](QMenu* m) {
        menuShown = true;
        for (QAction* a : m->actions()) {
            texts.push_back(a->text());
            // The action's data holds the command id, and 2108 is the delete command used above.
            // It is triggered while the menu is still open, and the timer's callback closes the
            // menu afterwards.
            if (a->data().toUInt() == 2108) a->trigger();
        }
    });
    KyInteractionTest::Pump(60);
    EXPECT_TRUE(menuShown);
    // The menu's own texts: the string table's 2106 and 2108 are other texts of the library.
    EXPECT_EQ(texts, (std::vector<QString>{QStringLiteral("&Rename"), QStringLiteral("&Delete")}));
    EXPECT_EQ(List().GetCount(), 0u);
}

// The palette's picture (the user folder with two cameras) for a look.
TEST_F(CameraPaletteTest, Picture)
{
    Open();
    for (const wchar_t* name : {L"Front view", L"Detail"}) {
        auto camera = KyUI::CreateBasicCamera(m_fixture->view);
        camera->sName = name;
        Tree().AddCamera(camera);
    }
    KyInteractionTest::Pump(30);
    // Renders the widget into a pixmap. No reference picture is compared: only the width and the
    // success of saving are checked.
    const QPixmap picture = m_palette->KyWidget()->grab();
    EXPECT_GT(picture.width(), 100);
    EXPECT_TRUE(picture.save(QString::fromStdString((KyTest::BinaryDir() / "ui-camera-palette.png").string())));
}

}  // namespace
