#pragma once
// The setting of the voxel dialog tests: an MDI frame with two documents and three views (the first and third
// share one model drawer), each document holding a 64^3 voxel volume, and a pane at the frame's left with the
// voxel dialog and the segment list as its child dialogs. Input is made as a user makes it, by Qt key and mouse
// events.
#include <gtest/gtest.h>

#include <QString>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "ViewFixture.h"
#include "kyui/SegmentDataDialog.h"
#include "kyui/VoxelDialog.h"
#include "kywin32/MessageBox.h"

namespace KyVoxelDialogTest {

// The dialog with its protected parts reachable.
class Dialog : public KyUI::VoxelDialog {
public:
    using VoxelDialog::PreTranslateMessage;
    using VoxelDialog::VoxelDialog;
};

class VoxelDialogFrame {
public:
    // With `sharedSlices` the first and third views (one drawer) show the slice through the middle once their first
    // frames are drawn, the second view the volume.
    explicit VoxelDialogFrame(bool sharedSlices = false);
    ~VoxelDialogFrame();
    VoxelDialogFrame(const VoxelDialogFrame&) = delete;
    VoxelDialogFrame& operator=(const VoxelDialogFrame&) = delete;

    // New dialogs in the pane: the voxel dialog first, then below it the segment list attached to it (when `segments`).
    void MakeDialogs(bool segments = true);
    void DropDialogs();

    CWnd& Item(UINT id) const { return *dialog->GetDlgItem(static_cast<int>(id)); }
    std::wstring Text(UINT id) const;
    bool Ticked(UINT id) const { return static_cast<CButton&>(Item(id)).GetCheck() == BST_CHECKED; }
    bool Enabled(UINT id) const { return Item(id).IsWindowEnabled() != FALSE; }
    CComboBox& Combo() const { return static_cast<CComboBox&>(Item(2078)); }
    std::vector<std::wstring> ComboItems() const;
    KyUI::VoxelDialog::PresetData Shown() const;

    // A mouse click on a button or check box.
    void Click(UINT id) const;
    // The focus to the control (as a click or Tab would put it there).
    void Focus(UINT id) const;
    // Types into an edit (its text selected first) and, with `enter`, presses Enter; without, the focus moves on to
    // `next` afterwards (the edit loses the focus).
    void Type(UINT id, const QString& text, bool enter, UINT next = 2078) const;
    // The preset combo's text as typed (the combo tells of the edit), and the choice of an entry in its list.
    void NamePreset(const wchar_t* text) const;
    void ChoosePreset(int index) const;
    // One click on the up or down arrow of an up-down control.
    void Step(UINT spin, bool up) const;
    // A key press and release on the control.
    void Key(UINT id, int qtKey) const;
    // Drags a slider's handle to a value through the given ones, by the mouse; `release` false keeps the button down.
    void Drag(UINT slider, const std::vector<int>& values, bool release = true) const;
    void Release(UINT slider) const;
    // Moves a slider's handle to a value with the button held (after Drag with `release` false).
    void Move(UINT slider, int value) const;

    // The message boxes shown, their texts.
    std::vector<std::wstring> boxes;

    // The width the pane asks of the frame.
    static constexpr int kPaneWidth = 310;
    KyInteractionTest::ViewFixture* fixture = nullptr;
    Ky::KyvView* view1 = nullptr;
    Ky::KyvView* view2 = nullptr;
    Ky::KyvView* view3 = nullptr;  // a second window onto the first document, with view1's drawer
    CExtControlBar* pane = nullptr;
    std::unique_ptr<Dialog> dialog;
    KyUI::SegmentDataDialog* segments = nullptr;  // owned by the frame

private:
    std::unique_ptr<KyUI::SegmentDataDialog> m_segments;
    QPoint SliderPoint(UINT slider, int value) const;
    kywin32::MessageBoxHook m_previous = nullptr;
};

// One frame for the whole test suite (its views are costly to make); each test gets new dialogs with English texts.
// Its redraws draw the slice in two contexts of one share group.
class DialogSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() { frame = new VoxelDialogFrame(true); }
    static void TearDownTestSuite()
    {
        delete frame;
        frame = nullptr;
    }
    void SetUp() override
    {
        SetThreadUILanguage(kywin32::kLangEnglish);
        f().MakeDialogs();
    }
    void TearDown() override
    {
        f().DropDialogs();
        SetThreadUILanguage(0);
    }
    static VoxelDialogFrame& f() { return *frame; }
    static KyUI::VoxelDialog& d() { return *frame->dialog; }

    inline static VoxelDialogFrame* frame = nullptr;
};

}  // namespace KyVoxelDialogTest
