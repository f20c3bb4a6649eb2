// The channel dialog in an MDI frame with three views, two of which share one model drawer: channel rows,
// edit commits, modes, one blender per drawer, presets and their files, and a picture for a look.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <array>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ChannelPresetFile.h"
#include "ViewFixture.h"
#include "VoxelElementBlenderSelectChannel.h"
#include "VoxelElementBlenderWeightChannel.h"
#include "kyfoundation/RegistryUtil.h"
#include "kyrender/KyvModelDrawer.h"
#include "kyrender/KyvModelDrawerStatus.h"
#include "kytest/TempDir.h"
#include "kyui/VoxelChannelDialog.h"
#include "kywin32/MessageBox.h"
#include "kywin32/StringTable.h"

// Named, not anonymous: the test folder compiles in unity batches.
namespace voxel_channel_dialog_test {

using KyInteractionTest::ViewFixture;
using KyUI::VoxelChannelDialog;
using Preset = VoxelChannelDialog::PresetData;

// The five bases from kCheck on belong to the rows: row i has its controls at base + i, so with 16
// rows the check boxes take 3700 to 3715 and the edit boxes 3900 to 3915.
enum : UINT {
    kSingle = 2118,
    kBlend = 2119,
    kBlendGroup = 2129,
    kChannelList = 2133,
    kPresetBox = 2134,
    kRegister = 3600,
    kDelete = 3601,
    kImport = 3602,
    kExport = 3603,
    kCheck = 3700,
    kSlider = 3800,
    kEdit = 3900,
    kSpin = 4000,
};

// Static because RecordBox is a free function with no access to the running test. SetUp empties
// the list, so a count in a test covers that test alone.
std::vector<std::wstring>& Boxes()
{
    static std::vector<std::wstring> texts;
    return texts;
}

// Stands in for the message box, so a test does not stop to wait for a click: the text is kept and
// the default button for the type is the answer. A null text is stored as an empty string, which
// keeps the count right.
int RecordBox(HWND, LPCWSTR text, LPCWSTR, UINT type)
{
    Boxes().push_back(text ? text : L"");
    return kywin32::DefaultMessageBoxButton(type);
}

// The dialog with its view update reachable.
class ChannelDialog : public VoxelChannelDialog {
public:
    using VoxelChannelDialog::PreTranslateMessage;
    using VoxelChannelDialog::UpdateView;
    using VoxelChannelDialog::VoxelChannelDialog;
};

// The frame and its three views live for the whole suite, while the dialog, the temporary folder
// and the recorded boxes start anew for each test. Blenders sit in the drawers and so outlast a
// dialog, which is why SetUp takes them out.
class VoxelChannelDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        fixture = new ViewFixture(ViewFixture::KY_FRAMES);
        view1 = fixture->view;
        CDocument* document = view1->GetDocument();
        view2 = fixture->Open();
        // A third window onto the first document, drawing with the first view's drawer.
        CFrameWnd* third = fixture->docTemplate->CreateNewFrame(document, nullptr);
        // CreateNewFrame returns the frame and not its view, so the new view is found by walking
        // the document's views and passing over view1. If there were several others, the last in
        // the list would win.
        POSITION pos = document->GetFirstViewPosition();
        while (pos)
            if (CView* v = document->GetNextView(pos); v != view1) view3 = static_cast<Ky::KyvView*>(v);
        // Done before InitialUpdateFrame, so the third view's first update already runs with the
        // shared drawer.
        view3->ShareGLResource(view1);
        fixture->docTemplate->InitialUpdateFrame(third, document);
        KyInteractionTest::Pump(60);
        (void)third;
    }
    static void TearDownTestSuite()
    {
        delete fixture;
        fixture = nullptr;
    }

    void SetUp() override
    {
        // The tests rest on this layout: view1 and view3 on one drawer, view2 on another. A fatal
        // failure in SetUp keeps the test body from running on a wrong setup.
        ASSERT_NE(view3, nullptr);
        ASSERT_EQ(view3->GetModelDrawer(), view1->GetModelDrawer());
        ASSERT_NE(view2->GetModelDrawer(), view1->GetModelDrawer());
        m_previous = kywin32::SetMessageBoxHook(&RecordBox);
        Boxes().clear();
        SetThreadUILanguage(kywin32::kLangEnglish);
        // Two views are enough, as view3 uses view1's drawer. This comes before Make, so a blender
        // found afterwards was handed over by this test's dialog.
        for (Ky::KyvView* v : {view1, view2}) v->GetModelDrawer()->SetVoxelBlender(nullptr);
        Make();
    }
    void TearDown() override
    {
        // The dialog goes first, while the message box hook is still in place. Answers left in the
        // queue are then dropped, or the next test's file dialog would receive them.
        dialog.reset();
        KyClearDialogAnswers();
        SetThreadUILanguage(0);
        kywin32::SetMessageBoxHook(m_previous);
    }

    // The dialog takes its texts in the thread's language at the time of this call, so the
    // language must be set before it. A failed ASSERT here leaves this helper but not the test
    // that called it.
    void Make()
    {
        dialog = std::make_unique<ChannelDialog>(fixture->frame);
        ASSERT_TRUE(dialog->Create(VoxelChannelDialog::IDD, fixture->frame));
        dialog->SetWindowPos(nullptr, 0, 0, 300, 640, SWP_NOZORDER);
        dialog->ShowWindow(SW_SHOW);
    }

    // What the message loop does before each message: the dialog's pre-translation.
    void Idle() const
    {
        // WM_NULL asks for nothing itself, so what changes is the dialog's own work during
        // pre-translation. Tests that measure the blend group call this first, because its height
        // is brought up to date there.
        MSG idle{};
        idle.hwnd = dialog->m_hWnd;
        idle.message = WM_NULL;
        dialog->PreTranslateMessage(&idle);
    }
    // The result of GetDlgItem is dereferenced unchecked, so the id must be one the dialog has.
    // Controls of hidden rows still exist and can be read this way.
    CWnd& Item(UINT id) const { return *dialog->GetDlgItem(static_cast<int>(id)); }
    std::wstring Text(UINT id) const
    {
        CString text;
        Item(id).GetWindowText(text);
        return text.GetString();
    }
    bool Ticked(UINT id) const { return static_cast<CButton&>(Item(id)).GetCheck() == BST_CHECKED; }
    bool Enabled(UINT id) const { return Item(id).IsWindowEnabled() != FALSE; }
    // Shown on the dialog, whether or not the dialog is on display.
    bool Shown(UINT id) const { return !Item(id).KyWidget()->isHidden(); }
    CComboBox& Combo(UINT id) const { return static_cast<CComboBox&>(Item(id)); }
    // The trackbar keeps its position within its range, so this can differ from the edit text: an
    // imported 5000 reads as 1000 here.
    int Slider(size_t i) const { return static_cast<CSliderCtrl&>(Item(kSlider + static_cast<UINT>(i))).GetPos(); }
    // GetPos32 gives the plain signed value. The older GetPos puts an error flag in the high word,
    // which would spoil negative values.
    int Spin(size_t i) const { return static_cast<CSpinButtonCtrl&>(Item(kSpin + static_cast<UINT>(i))).GetPos32(); }
    // A user's click on a button or check box (an automatic check box changes its tick first).
    void Click(UINT id) const { static_cast<QAbstractButton*>(Item(id).KyWidget())->click(); }
    // Setting a text or a selection from code does not send the notification a user's action
    // would, so the helpers below make the change and then send the matching code through here.
    void Command(UINT id, UINT code) const
    {
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(Item(id).m_hWnd));
    }
    // Plays a user who types and leaves the box. The dialog takes the value on EN_KILLFOCUS, so
    // the text has to be in place before that is sent; the real focus does not move.
    void Commit(size_t row, const wchar_t* text) const
    {
        Item(kEdit + static_cast<UINT>(row)).SetWindowText(text);
        Command(kEdit + static_cast<UINT>(row), EN_KILLFOCUS);
    }
    void ChooseChannel(int index) const
    {
        Combo(kChannelList).SetCurSel(index);
        Command(kChannelList, CBN_SELCHANGE);
    }
    void ChoosePreset(int index) const
    {
        Combo(kPresetBox).SetCurSel(index);
        Command(kPresetBox, CBN_SELCHANGE);
    }
    // CBN_EDITCHANGE has to come before the click: Register is disabled while there is no name,
    // and click() on a disabled Qt button does nothing.
    void Register(const wchar_t* name) const
    {
        Item(kPresetBox).SetWindowText(name);
        Command(kPresetBox, CBN_EDITCHANGE);
        Click(kRegister);
    }
    std::vector<std::wstring> Items(UINT id) const
    {
        std::vector<std::wstring> items;
        for (int i = 0; i < Combo(id).GetCount(); ++i) {
            CString text;
            Combo(id).GetLBText(i, text);
            items.emplace_back(text.GetString());
        }
        return items;
    }
    // Returns an owning pointer. A test that holds on to it keeps the old blender alive, so a
    // later equal pointer means the same object and not a new one at a reused address.
    static std::shared_ptr<const Ky::VoxelElementBlender> BlenderOf(Ky::KyvView* v)
    {
        return v->GetModelDrawer()->GetVoxelBlender();
    }
    // Null when the drawer has no blender or one of the other kind, so a non-null result also
    // shows that blend mode reached the view. The raw pointer does not own: it is good just as
    // long as the drawer, or someone else, keeps that blender.
    static const Ky::VoxelElementBlenderWeightChannel* Weight(Ky::KyvView* v)
    {
        return dynamic_cast<const Ky::VoxelElementBlenderWeightChannel*>(BlenderOf(v).get());
    }
    // The counterpart for single mode, with the same limit on how long the pointer may be used.
    static const Ky::VoxelElementBlenderSelectChannel* Select(Ky::KyvView* v)
    {
        return dynamic_cast<const Ky::VoxelElementBlenderSelectChannel*>(BlenderOf(v).get());
    }

    static ViewFixture* fixture;
    static Ky::KyvView* view1;
    static Ky::KyvView* view2;
    static Ky::KyvView* view3;
    std::unique_ptr<ChannelDialog> dialog;
    kywin32::MessageBoxHook m_previous = nullptr;
    KyTest::TempDir dir;
};

ViewFixture* VoxelChannelDialogTest::fixture = nullptr;
Ky::KyvView* VoxelChannelDialogTest::view1 = nullptr;
Ky::KyvView* VoxelChannelDialogTest::view2 = nullptr;
Ky::KyvView* VoxelChannelDialogTest::view3 = nullptr;

TEST_F(VoxelChannelDialogTest, StartsWithOneChannelInSingleModeAndHandsNoBlender)
{
    EXPECT_EQ(Items(kChannelList), std::vector<std::wstring>{L"Channel 0"});
    EXPECT_EQ(Combo(kChannelList).GetCurSel(), 0);
    EXPECT_TRUE(Ticked(kSingle));
    EXPECT_FALSE(Ticked(kBlend));
    EXPECT_TRUE(Shown(kCheck));
    EXPECT_FALSE(Shown(kCheck + 1));
    // In single mode the row controls are locked, even the check box. Register waits for a name,
    // Delete for a chosen preset and Export for a preset in the table, while Import needs none of
    // these.
    EXPECT_FALSE(Enabled(kCheck));
    EXPECT_FALSE(Enabled(kEdit));
    EXPECT_FALSE(Enabled(kRegister));
    EXPECT_FALSE(Enabled(kDelete));
    EXPECT_TRUE(Enabled(kImport));
    EXPECT_FALSE(Enabled(kExport));
    EXPECT_EQ(Text(kEdit), L"0");
    EXPECT_EQ(Text(kCheck), L"Channel 0");
    const std::vector<std::pair<UINT, const wchar_t*>> english = {{kRegister, L"Register"}, {kDelete, L"Delete"},
                                                                  {kImport, L"Import"},     {kExport, L"Export"},
                                                                  {kSingle, L"Single"},     {kBlend, L"Blend"}};
    for (const auto& [id, text] : english) EXPECT_EQ(Text(id), text) << id;
    // Creating the dialog must leave the drawers alone; a blender is handed over once a setting is
    // changed.
    EXPECT_EQ(BlenderOf(view1), nullptr);
    EXPECT_EQ(BlenderOf(view2), nullptr);
    // The blend group ends 10 pixels below the lowest visible row.
    Idle();
    CRect edit, group;
    Item(kEdit).GetWindowRect(&edit);
    Item(kBlendGroup).GetWindowRect(&group);
    EXPECT_EQ(group.bottom, edit.bottom + 10);
}

TEST_F(VoxelChannelDialogTest, LimitChannelNamesTheRowsAndRefusesOtherCounts)
{
    struct Refused {
        std::function<void()> call;
        const char* message;
    };
    // 0 and 17 lie just outside the accepted counts of 1 to 16. The overload taking a number and
    // the one taking names each refuse with a message of their own.
    const std::vector<Refused> refused = {
        {[&] { dialog->LimitChannel(size_t(0)); }, "unsupported voxel channel"},
        {[&] { dialog->LimitChannel(size_t(17)); }, "unsupported voxel channel"},
        {[&] { dialog->LimitChannel(std::vector<std::wstring>{}); }, "unsupported channel size"},
        {[&] { dialog->LimitChannel(std::vector<std::wstring>(17, L"x")); }, "unsupported channel size"},
    };
    dialog->LimitChannel(16);
    std::vector<std::wstring> expected;
    // The generated names count in upper-case hexadecimal, so channel 10 is "Channel A" and
    // channel 15 is "Channel F".
    for (const wchar_t* n :
         {L"0", L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8", L"9", L"A", L"B", L"C", L"D", L"E", L"F"})
        expected.push_back(std::wstring(L"Channel ") + n);
    EXPECT_EQ(Items(kChannelList), expected);
    for (size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(Text(kCheck + static_cast<UINT>(i)), expected[i]);
        EXPECT_TRUE(Shown(kSlider + static_cast<UINT>(i)));
    }
    // Runs while 16 rows are set up, so a refusal that came after part of the work was done would
    // show in the list.
    for (const Refused& r : refused) {
        try {
            r.call();
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), r.message);
        }
        EXPECT_EQ(Items(kChannelList).size(), 16u);  // nothing changed
    }

    // A ticked row with a value, and a preset; then three named channels.
    Click(kBlend);
    // Needs the click on Blend before it, since the check boxes are disabled in single mode and a
    // click on them would be lost.
    Click(kCheck + 5);
    Commit(5, L"700");
    Register(L"p");
    ASSERT_EQ(dialog->GetPresets().size(), 1u);
    // A new channel count starts over in part: the presets go, the mode returns to single and the
    // channel to 0, whereas the rows keep their ticks and values.
    dialog->LimitChannel(std::vector<std::wstring>{L"R", L"G", L"B"});
    EXPECT_EQ(Items(kChannelList), (std::vector<std::wstring>{L"R", L"G", L"B"}));
    EXPECT_EQ(Combo(kChannelList).GetCurSel(), 0);
    EXPECT_EQ(Text(kCheck), L"R");
    EXPECT_EQ(Text(kCheck + 2), L"B");
    for (UINT i = 3; i < 16; ++i)
        for (UINT base : {kCheck, kSlider, kEdit, kSpin}) EXPECT_FALSE(Shown(base + i)) << base + i;
    EXPECT_TRUE(dialog->GetPresets().empty());
    EXPECT_TRUE(Items(kPresetBox).empty());
    EXPECT_TRUE(Ticked(kSingle));
    EXPECT_FALSE(Ticked(kBlend));
    // The hidden row keeps its tick and value.
    EXPECT_TRUE(Ticked(kCheck + 5));
    EXPECT_EQ(Slider(5), 700);
    Idle();
    CRect edit, group;
    // Row 2 is now the lowest visible one, so the group must have shrunk to 10 pixels below it.
    Item(kEdit + 2).GetWindowRect(&edit);
    Item(kBlendGroup).GetWindowRect(&group);
    EXPECT_EQ(group.bottom, edit.bottom + 10);
}

TEST_F(VoxelChannelDialogTest, EditTextsCommitAsIntegersWithinTheRange)
{
    dialog->LimitChannel(3);
    Click(kBlend);
    Click(kCheck);
    Commit(0, L"100");
    struct Case {
        const wchar_t* text;
        int value;
        const wchar_t* shown;
    };
    // The order matters, because a refused text leaves the value of the case before it. " 5",
    // "2.5", "" and "abc" therefore fall back to the 25 set by "+25", and "--3" to the 0 set by
    // "-0". Whole numbers such as 1500 are clamped to 1000, but 99999999999 does not fit an int
    // and is refused, not clamped. The box is rewritten with the value in force.
    const std::vector<Case> cases = {
        {L"1500", 1000, L"1000"},  {L"-2000", -1000, L"-1000"},
        {L"+25", 25, L"25"},       {L" 5", 25, L"25"},
        {L"2.5", 25, L"25"},       {L"", 25, L"25"},
        {L"abc", 25, L"25"},       {L"-0", 0, L"0"},
        {L"99999999999", 0, L"0"}, {L"--3", 0, L"0"},
        {L"-999", -999, L"-999"},
    };
    for (const Case& c : cases) {
        Commit(0, c.text);
        EXPECT_EQ(Slider(0), c.value) << c.text;
        EXPECT_EQ(Spin(0), c.value) << c.text;
        EXPECT_EQ(Text(kEdit), c.shown) << c.text;
    }
    // Enter commits the edit box that has the focus.
    fixture->frame->KyWidget()->activateWindow();
    KyInteractionTest::Pump(30);
    Item(kEdit).SetFocus();
    KyInteractionTest::Pump(20);
    // The Enter key acts on the focused edit box, so the test stops here if the window system did
    // not give it the focus.
    ASSERT_EQ(CWnd::GetFocus(), &Item(kEdit));
    // No EN_KILLFOCUS follows this text, so the 500 below can come from the Enter key alone.
    Item(kEdit).SetWindowText(L"500");
    MSG enter{};
    enter.hwnd = Item(kEdit).m_hWnd;
    enter.message = WM_KEYDOWN;
    enter.wParam = VK_RETURN;
    // TRUE tells the message loop that the key is used up and must not be dispatched further.
    EXPECT_TRUE(dialog->PreTranslateMessage(&enter));
    EXPECT_EQ(Slider(0), 500);
    // Only row 0 ticked, at 500: weight 0.5 for channel 0, 0 elsewhere.
    const auto* weight = Weight(view1);
    ASSERT_NE(weight, nullptr);
    // There are 16 weights whatever the channel count. A value is divided by 1000, so 500 becomes
    // 0.5, which a float holds exactly and can be compared with ==.
    std::array<float, 16> expected{};
    expected[0] = 0.5f;
    EXPECT_EQ(weight->GetWeights(), expected);
    EXPECT_EQ(weight->GetChangedCount(), 2u);

    // The same value again: the views keep their blender, the preset selection goes.
    Register(L"half");
    EXPECT_EQ(Combo(kPresetBox).GetCurSel(), 0);
    const auto before = BlenderOf(view1);
    // A commit counts as an edit even when the value stays the same: the preset is no longer the
    // chosen one and its name leaves the box, but no new blender is made.
    Commit(0, L"500");
    EXPECT_EQ(BlenderOf(view1), before);
    EXPECT_EQ(Combo(kPresetBox).GetCurSel(), CB_ERR);
    EXPECT_EQ(Text(kPresetBox), L"");
    // Refused texts are put right silently, without a message box.
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(VoxelChannelDialogTest, ModesAndOneBlenderPerDrawer)
{
    dialog->LimitChannel(3);
    // Taken before the change, so the later + 1 shows that the drawer shared by view1 and view3
    // was changed once and not once per view.
    const auto status1 = view1->GetModelDrawer()->GetStatus()->GetChangedCount();
    ChooseChannel(2);
    const auto* select1 = Select(view1);
    const auto* select2 = Select(view2);
    ASSERT_NE(select1, nullptr);
    ASSERT_NE(select2, nullptr);
    EXPECT_NE(select1, select2);  // a blender of its own per drawer
    EXPECT_EQ(select1->GetChannel(), 2u);
    EXPECT_EQ(select2->GetChannel(), 2u);
    EXPECT_EQ(select1->GetChangedCount(), 1u);
    EXPECT_EQ(BlenderOf(view3), BlenderOf(view1));
    // The shared drawer was served once.
    EXPECT_EQ(view1->GetModelDrawer()->GetStatus()->GetChangedCount(), status1 + 1);

    // Blend: the rows become editable while ticked; the channel list is off.
    Click(kBlend);
    EXPECT_TRUE(Ticked(kBlend));
    EXPECT_FALSE(Ticked(kSingle));
    EXPECT_FALSE(Enabled(kChannelList));
    EXPECT_TRUE(Enabled(kCheck + 1));
    // A row's slider, edit box and spin need both blend mode and the row's own tick; row 1 is not
    // ticked yet.
    EXPECT_FALSE(Enabled(kSlider + 1));
    Click(kCheck + 1);
    EXPECT_TRUE(Enabled(kSlider + 1));
    EXPECT_TRUE(Enabled(kEdit + 1));
    EXPECT_TRUE(Enabled(kSpin + 1));
    EXPECT_FALSE(Enabled(kSlider));
    ASSERT_NE(Weight(view2), nullptr);
    EXPECT_EQ(Weight(view2)->GetChangedCount(), 2u);
    // Clicking Single again: exactly one of the two stays ticked.
    Click(kBlend);
    // Blend was ticked already, so the click took its tick away and Single came on in its place.
    // The click on Single below does the same the other way round.
    EXPECT_TRUE(Ticked(kSingle));
    EXPECT_FALSE(Ticked(kBlend));
    EXPECT_FALSE(Enabled(kSlider + 1));
    Click(kSingle);
    EXPECT_TRUE(Ticked(kBlend));

    // A hidden ticked row shifts the bias with an offset, its weight stays out of the sum.
    dialog->LimitChannel(16);
    Click(kBlend);
    Click(kCheck + 5);
    Commit(5, L"1000");
    // Hides row 5, which stays ticked at 1000, and returns to single mode, so Blend has to be
    // clicked again.
    dialog->LimitChannel(1);
    Click(kBlend);
    Click(kCheck);
    dialog->SetOffset(100);
    Commit(0, L"1000");
    const auto* weight = Weight(view2);
    ASSERT_NE(weight, nullptr);
    EXPECT_EQ(weight->GetOffset(), 100);
    // Rows 0 and 5 both have weight 1, so with offset 100 the bias is 100 - 2 * 100 = -100. The
    // one visible channel then blends 150 to 1 * 150 - 100 = 50. With row 0 alone the bias would
    // have been 0.
    EXPECT_FLOAT_EQ(weight->GetBias(), -100.0f);
    EXPECT_EQ(weight->Blend(static_cast<unsigned char>(150)), 50);

    // The spin and the trackbar move the value and the edit box with them.
    CSpinButtonCtrl& spin = static_cast<CSpinButtonCtrl&>(Item(kSpin));
    // Moving the control from code sends no scroll message, so the test sends it, with the
    // control's handle to tell which row is meant.
    spin.SetPos32(999);
    dialog->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 999), reinterpret_cast<LPARAM>(spin.m_hWnd));
    EXPECT_EQ(Slider(0), 999);
    EXPECT_EQ(Text(kEdit), L"999");
    CSliderCtrl& slider = static_cast<CSliderCtrl&>(Item(kSlider));
    slider.SetPos(-250);
    // The position in the message is 0, yet -250 is expected: the dialog must read the trackbar
    // itself and not the message.
    dialog->SendMessage(WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 0), reinterpret_cast<LPARAM>(slider.m_hWnd));
    EXPECT_EQ(Spin(0), -250);
    EXPECT_EQ(Text(kEdit), L"-250");
    EXPECT_FLOAT_EQ(Weight(view1)->GetWeights()[0], -0.25f);

    // Under a main window that is not an MDI frame no drawer is reached.
    CWinApp& app = KyInteractionTest::TheApp();
    CWnd* main = app.m_pMainWnd;
    // The dialog finds the views through the application's main window, and a view in that place
    // leads to none. The real window is put back right after the commit because the suite shares
    // the application object.
    app.m_pMainWnd = view1;
    const auto kept = BlenderOf(view1);
    Commit(0, L"10");
    app.m_pMainWnd = main;
    EXPECT_EQ(BlenderOf(view1), kept);
}

TEST_F(VoxelChannelDialogTest, PresetsAreRegisteredDeletedAndApplied)
{
    dialog->LimitChannel(3);
    Register(L"a");
    Click(kBlend);
    Click(kCheck + 1);
    Commit(1, L"300");
    Register(L"B");
    // The order goes by code unit and not by alphabet: B is 66 and a is 97, so B comes first
    // although it was registered second.
    EXPECT_EQ(Items(kPresetBox), (std::vector<std::wstring>{L"B", L"a"}));  // UTF-16 order
    EXPECT_EQ(Combo(kPresetBox).GetCurSel(), 0);
    EXPECT_TRUE(Enabled(kDelete));
    EXPECT_TRUE(Enabled(kExport));
    Preset b = dialog->GetPresets().at(L"B");
    EXPECT_EQ(b.name, L"B");
    // A selected_channel of -1 marks a preset saved in blend mode; from 0 up it is the channel of
    // single mode. Each entry of blends holds a row's tick and its value.
    EXPECT_EQ(b.selected_channel, -1);
    EXPECT_EQ(b.blends[1], std::make_pair(true, 300));
    EXPECT_EQ(dialog->GetPresets().at(L"a").selected_channel, 0);

    // The same name again keeps one preset with the newer settings.
    Commit(1, L"-40");
    Register(L"a");
    EXPECT_EQ(dialog->GetPresets().size(), 2u);
    EXPECT_EQ(dialog->GetPresets().at(L"a").selected_channel, -1);
    EXPECT_EQ(dialog->GetPresets().at(L"a").blends[1], std::make_pair(true, -40));
    EXPECT_EQ(Combo(kPresetBox).GetCurSel(), 1);

    // Choosing B applies it.
    ChoosePreset(0);
    // Row 1 stood at -40 from the commit before, so 300 can come only from the preset.
    EXPECT_EQ(Slider(1), 300);
    EXPECT_EQ(Weight(view2)->GetWeights()[1], 0.3f);

    Click(kDelete);
    EXPECT_EQ(Items(kPresetBox), std::vector<std::wstring>{L"a"});
    EXPECT_EQ(dialog->GetPresets().count(L"B"), 0u);
    // Deleting leaves nothing selected instead of moving on to "a". The name box is empty too,
    // which disables Register as well as Delete.
    EXPECT_EQ(Combo(kPresetBox).GetCurSel(), CB_ERR);
    EXPECT_FALSE(Enabled(kDelete));
    EXPECT_FALSE(Enabled(kRegister));
}

TEST_F(VoxelChannelDialogTest, ImportAppliesTheCurrentPresetAndFallsBackToChannelZero)
{
    dialog->LimitChannel(3);
    VoxelChannelDialog::PresetMap presets;
    auto add = [&](const wchar_t* name, int selected, std::pair<bool, int> row0) {
        Preset p;
        p.name = name;
        p.selected_channel = selected;
        p.blends[0] = row0;
        p.blends[9] = {true, 1000};  // a row the volume lacks
        presets[name] = p;
    };
    // With three channels the valid selections are 0 to 2, and -1 for blend mode. Both -5 and 7
    // fall outside and must end at channel 0. The 5000 lies beyond the trackbar's range on
    // purpose.
    add(L"blend", -1, {true, 5000});
    add(L"minus five", -5, {false, 0});
    add(L"seven", 7, {false, 0});
    add(L"two", 2, {false, 0});
    struct Case {
        const wchar_t* current;
        bool blend;
        int channel;
    };
    const std::vector<Case> cases = {
        {L"blend", true, 0}, {L"minus five", false, 0}, {L"seven", false, 0}, {L"two", false, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.current, c.current + std::wcslen(c.current)));
        const auto path = dir / "in.chp";
        KyUI::detail::WriteChannelPresetFile(path.wstring(), c.current, presets);
        // None of the cases expects channel 1, so an import that left the list alone would be
        // noticed.
        ChooseChannel(1);  // something else first
        ASSERT_TRUE(dialog->ImportPreset(path.wstring().c_str()));
        EXPECT_EQ(Items(kPresetBox), (std::vector<std::wstring>{L"blend", L"minus five", L"seven", L"two"}));
        EXPECT_EQ(Text(kPresetBox), c.current);
        EXPECT_EQ(Ticked(kBlend), c.blend);
        EXPECT_EQ(Combo(kChannelList).GetCurSel(), c.channel);
        // Row 9 is hidden with three channels, but the preset still sets its tick, and in blend
        // mode its weight reaches the blender as well.
        EXPECT_TRUE(Ticked(kCheck + 9));
        if (c.blend) {
            // Shown as stored; the trackbar clamps, and its position is what the blender uses.
            EXPECT_EQ(Text(kEdit), L"5000");
            EXPECT_EQ(Slider(0), 1000);
            ASSERT_NE(Weight(view1), nullptr);
            EXPECT_EQ(Weight(view1)->GetWeights()[0], 1.0f);
            EXPECT_EQ(Weight(view1)->GetWeights()[9], 1.0f);
        } else {
            ASSERT_NE(Select(view1), nullptr);
            EXPECT_EQ(Select(view1)->GetChannel(), static_cast<size_t>(c.channel));
            ASSERT_NE(Select(view2), nullptr);
            EXPECT_EQ(Select(view2)->GetChannel(), static_cast<size_t>(c.channel));
        }
    }

    // A current name that names no preset: the table and list are replaced, nothing else.
    const auto path = dir / "none.chp";
    // The preset is filed under "only" while its name field still says "two"; the list is expected
    // to show the key.
    KyUI::detail::WriteChannelPresetFile(path.wstring(), L"nobody", {{L"only", presets.at(L"two")}});
    ChooseChannel(1);
    const auto kept = BlenderOf(view1);
    ASSERT_TRUE(dialog->ImportPreset(path.wstring().c_str()));
    EXPECT_EQ(Items(kPresetBox), std::vector<std::wstring>{L"only"});
    EXPECT_EQ(Combo(kPresetBox).GetCurSel(), CB_ERR);
    EXPECT_EQ(Combo(kChannelList).GetCurSel(), 1);
    EXPECT_EQ(BlenderOf(view1), kept);

    // A refused file: the message, false, the table as it was.
    std::string broken =
        "<?xml version=\"1.0\"?><boost_serialization signature=\"serialization::archive\" "
        "version=\"18\"><current>x</current>";
    // The stream is a temporary that closes at the end of this statement, so the cut-off archive
    // is fully on disk before the import opens it.
    std::ofstream(dir / "broken.chp", std::ios::binary) << broken;
    EXPECT_FALSE(dialog->ImportPreset((dir / "broken.chp").wstring().c_str()));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_FALSE(Boxes()[0].empty());
    EXPECT_EQ(Items(kPresetBox), std::vector<std::wstring>{L"only"});
    EXPECT_EQ(dialog->GetPresets().size(), 1u);
}

TEST_F(VoxelChannelDialogTest, ExportWritesTheTableAndTheNameBoxAsCurrent)
{
    dialog->LimitChannel(2);
    // An empty table is not worth a message: export returns false, writes no file and shows no
    // box.
    EXPECT_FALSE(dialog->ExportPreset((dir / "empty.chp").wstring().c_str()));
    EXPECT_FALSE(std::filesystem::exists(dir / "empty.chp"));
    EXPECT_TRUE(Boxes().empty());
    Click(kBlend);
    Click(kCheck + 1);
    Commit(1, L"-1000");
    Register(L"骨");
    // Not a registered name, and no edit notification is sent: export takes whatever the box holds
    // at that moment. Import copes with such a name by selecting nothing.
    Item(kPresetBox).SetWindowText(L"typed");
    const auto path = dir / "out.chp";
    ASSERT_TRUE(dialog->ExportPreset(path.wstring().c_str()));
    std::wstring current;
    VoxelChannelDialog::PresetMap read;
    KyUI::detail::ReadChannelPresetFile(path.wstring(), current, read);
    EXPECT_EQ(current, L"typed");
    EXPECT_EQ(read, dialog->GetPresets());
    // A folder that is not there: the message and false.
    EXPECT_FALSE(dialog->ExportPreset((dir / "none" / "out.chp").wstring().c_str()));
    EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(VoxelChannelDialogTest, FileButtonsAskForAChannelPresetFileAndRememberTheFolder)
{
    // The dialog was built in English by SetUp, yet the file dialog must come up in Japanese, so
    // its title and filter are looked up when the button is clicked.
    SetThreadUILanguage(kywin32::kLangJapanese);
    dialog->LimitChannel(2);
    Register(L"p");
    const auto path = dir / "chosen.chp";
    CString folderSeen;
    // Queued before the click, because the click does not return until the file dialog has been
    // answered.
    KyQueueDialogAnswer([&](CDialog& d) {
        auto& file = static_cast<CFileDialog&>(d);
        EXPECT_FALSE(file.m_bOpenFileDialog);
        EXPECT_EQ(file.KyQtFilters(),
                  (std::vector<CString>{L"チャンネルプリセットファイル (*.chp) (*.chp)", L"All Files (*.*) (*.*)"}));
        EXPECT_EQ(CString(file.m_ofn.lpstrTitle), CString(L"チャンネルプリセットファイルを選択"));
        EXPECT_TRUE(file.KyChoose(path.wstring().c_str()));
    });
    Click(kExport);
    ASSERT_TRUE(std::filesystem::exists(path));
    std::wstring folder;
    ASSERT_TRUE(Ky::RegistryUtil::Load(L"VoxelChannelDialog", L"OldFolder", folder));
    // The folder is stored with a separator at its end. Comparing as paths still notices a missing
    // one, as "a" and "a/" are different paths.
    EXPECT_EQ(std::filesystem::path(folder), std::filesystem::path(path.parent_path().wstring() + L"/"));

    // Empties the preset table, so the "p" expected below must have come from the file.
    dialog->LimitChannel(2);
    KyQueueDialogAnswer([&](CDialog& d) {
        auto& file = static_cast<CFileDialog&>(d);
        EXPECT_TRUE(file.m_bOpenFileDialog);
        folderSeen = file.KyInitialFolder();
        EXPECT_TRUE(file.KyChoose(path.wstring().c_str()));
    });
    Click(kImport);
    EXPECT_EQ(std::wstring(folderSeen.GetString()), folder);
    EXPECT_EQ(Items(kPresetBox), std::vector<std::wstring>{L"p"});
    // Cancel imports nothing.
    dialog->LimitChannel(2);
    KyQueueDialogAnswer([](CDialog& d) { d.EndDialog(IDCANCEL); });
    Click(kImport);
    EXPECT_TRUE(Items(kPresetBox).empty());
    // Nothing is left in the queue, so the cancelled import did open its dialog and did not merely
    // do nothing.
    EXPECT_EQ(KyPendingDialogAnswers(), 0);
}

TEST_F(VoxelChannelDialogTest, JapanesePicture)
{
    // Destroyed and made again because the labels were loaded in English when SetUp created the
    // dialog.
    dialog.reset();
    SetThreadUILanguage(kywin32::kLangJapanese);
    Make();
    dialog->LimitChannel(std::vector<std::wstring>{L"赤", L"緑", L"青", L"Channel 3"});
    Register(L"プリセット1");
    Click(kBlend);
    Click(kCheck);
    Commit(0, L"500");
    Click(kCheck + 2);
    Commit(2, L"-250");
    EXPECT_EQ(Text(kBlend), L"ブレンド");
    EXPECT_EQ(Text(kSingle), L"シングル");
    EXPECT_EQ(Text(kRegister), L"登録");
    EXPECT_EQ(Text(kExport), L"エクスポート");
    KyInteractionTest::Pump(60);
    // Brings the blend group to its height for four rows before the picture is taken.
    Idle();
    const QImage image = dialog->KyWidget()->grab().toImage();
    // The picture is for a person to look at; the test checks that it could be saved, not what it
    // shows. The folder macro must be a string literal, as it is joined to the file name at
    // compile time.
    EXPECT_TRUE(image.save(QStringLiteral(KY_SCREENSHOT_DIR "/voxel-channel-ja.png")));
    // The blend group ends below the fourth row and above the hidden fifth.
    CRect group, fourth, fifth;
    Item(kBlendGroup).GetWindowRect(&group);
    Item(kEdit + 3).GetWindowRect(&fourth);
    Item(kEdit + 4).GetWindowRect(&fifth);
    EXPECT_EQ(group.bottom, fourth.bottom + 10);
    // Hidden rows keep their place in the layout, so the fifth row's rectangle can still serve as
    // the lower limit.
    EXPECT_LT(group.bottom, fifth.bottom);
}

}  // namespace voxel_channel_dialog_test
