/*
 * Drives MFC-style dialogs, buttons, control bars and tool tips through their window calls, then
 * checks the outcome on the Qt widgets behind them. CPalette is the dialog most tests share; one
 * layout serves it both as a popup and as a child pane inside a control bar. A modal colour dialog
 * is answered by a callback that has to be queued before the click that opens it, because the
 * click returns only once the dialog is done. Tool tips are tested by sending the help event
 * directly and reading the tip that results.
 */
#include <atlimage.h>
#include <QAbstractButton>
#include <QApplication>
#include <QDockWidget>
#include <QHelpEvent>
#include <QIcon>
#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QSizeGrip>
#include <QToolTip>
#include <QWidget>

#include "TestApp.h"

namespace {

// Values after IDC_TREE count up by one: IDC_ADD is 9202, IDC_NOTE 9203, IDC_COLOR 9204 and
// IDD_PANE 9205. An entry inserted in the middle shifts the later ones.
enum : UINT {
    IDD_PALETTE = 9200,
    IDC_TREE = 9201,
    IDC_ADD,
    IDC_NOTE,
    IDC_COLOR,
    IDD_PANE,
};

KyDialogTemplate PaletteTemplate()
{
    using namespace KyDlg;
    // In the column the list is the stretched item and takes the spare height. In the row the
    // stretch between the two buttons keeps the colour button at the left and Add at the right.
    return KyDialogTemplate(
        Text(L"Palette", L"パレット"), WS_POPUP | WS_CAPTION | WS_THICKFRAME,
        Column({Label(IDC_NOTE, Text(L"Parts", L"部品")), List(IDC_TREE).Stretched(),
                Row({Push(IDC_COLOR, Text(L"")), Stretch(), Push(IDC_ADD, Text(L"Add", L"追加"))})}),
        120, 160);
}
KY_REGISTER_DIALOG_TEMPLATE(IDD_PALETTE, PaletteTemplate);

// The same controls as a child window (a docked palette).
KyDialogTemplate PaneTemplate()
{
    KyDialogTemplate t = PaletteTemplate();
    // Assigns the whole style instead of adding to it, so WS_POPUP, the caption and the sizing
    // frame are gone. Layout and control ids stay the same, which lets CPalette work on either
    // template.
    t.m_dwStyle = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;
    return t;
}
KY_REGISTER_DIALOG_TEMPLATE(IDD_PANE, PaneTemplate);

class CPalette : public CExtResizableDialog {
public:
    // The id given here is the default. The tests also pass a template id to Create, and the frame
    // test passes IDD_PANE to get the child form.
    CPalette() : CExtResizableDialog(IDD_PALETTE) {}
    // Read once, in OnInitDialog, so it has to be set before Create; a later change has no effect.
    bool hideGrip = false;
    CExtColorButton m_color;
    std::vector<std::pair<WPARAM, LPARAM>> colours;
    // Binds m_color to the control the template made, so GetDlgItem(IDC_COLOR) returns this member
    // and its colour can be read directly.
    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, IDC_COLOR, m_color); }
    BOOL OnInitDialog() override
    {
        // Must come first: the base class runs the data exchange that attaches m_color, and the
        // colour lines below need an attached control.
        CExtResizableDialog::OnInitDialog();
        // Two opposite corners tie both edges of the list to the dialog, so it grows. The single
        // corner given for IDC_ADD only moves that button. IDC_NOTE and IDC_COLOR get no anchor.
        AddAnchor(IDC_TREE, __RDA_LT, __RDA_RB);
        AddAnchor(IDC_ADD, __RDA_RB);
        if (hideGrip) ShowSizeGrip(FALSE);
        // The colour dialog is expected to open on this value;
        // ColorButtonPicksAColorAndTellsTheParent compares against it.
        m_color.m_clrSelected = RGB(152, 251, 152);
        m_color.KyShowColor();
        return TRUE;
    }
    // The control that had the focus at each colour notification.
    std::vector<CWnd*> focused;
    // wParam carries the chosen colour and lParam the button's window handle. The focus has to be
    // read here, inside the notification, because by the time the test looks it may have moved on.
    LRESULT OnColorChanged(WPARAM wParam, LPARAM lParam)
    {
        colours.emplace_back(wParam, lParam);
        focused.push_back(CWnd::GetFocus());
        return 1;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPalette, CExtResizableDialog)
ON_REGISTERED_MESSAGE(CExtPopupColorMenuWnd::g_nMsgNotifyColorChangedFinally, &CPalette::OnColorChanged)
END_MESSAGE_MAP()

class ProfUISTest : public WindowTest {
protected:
    void TearDown() override
    {
        // Drops answers left queued when a test stops early, so that a dialog in the next test
        // does not consume them.
        KyClearDialogAnswers();
        WindowTest::TearDown();
    }
    // Qt gives this rectangle in the parent's coordinates, so a moved control shows up as a plain
    // translation.
    static QRect Geometry(CWnd* w) { return w->KyWidget()->geometry(); }
};

TEST_F(ProfUISTest, AnchoredControlsFollowTheDialogsGrowth)
{
    CPalette dlg;
    ASSERT_TRUE(dlg.Create(IDD_PALETTE));
    dlg.ShowWindow(SW_SHOW);
    // Lets the pending show and layout events run, so that the rectangles taken next are the
    // settled ones.
    Pump();
    const QRect tree = Geometry(dlg.GetDlgItem(IDC_TREE));
    const QRect add = Geometry(dlg.GetDlgItem(IDC_ADD));
    const QRect note = Geometry(dlg.GetDlgItem(IDC_NOTE));
    CRect rc;
    dlg.GetClientRect(&rc);
    // The new size is computed from the client rectangle and handed over as the window size. The
    // exact growth of 100 by 50 expected below therefore relies on the two being measured alike
    // here.
    dlg.SetWindowPos(nullptr, 0, 0, rc.Width() + 100, rc.Height() + 50, SWP_NOMOVE | SWP_NOZORDER);
    Pump();
    EXPECT_EQ(Geometry(dlg.GetDlgItem(IDC_TREE)), tree.adjusted(0, 0, 100, 50));  // both corners anchored: it grows
    EXPECT_EQ(Geometry(dlg.GetDlgItem(IDC_ADD)), add.translated(100, 50));        // bottom-right: it moves
    EXPECT_EQ(Geometry(dlg.GetDlgItem(IDC_NOTE)), note);                          // no anchor: it stays
    EXPECT_TRUE(dlg.IsSizeGripVisible());
    auto* grip = dlg.KyWidget()->findChild<QSizeGrip*>();
    ASSERT_NE(grip, nullptr);
    // The grip has to have followed the resize into the new corner, not merely exist.
    EXPECT_EQ(grip->geometry().bottomRight(), dlg.KyWidget()->rect().bottomRight());
    dlg.DestroyWindow();

    // A second dialog is needed because the first has already been initialised with its grip
    // shown.
    CPalette hidden;
    hidden.hideGrip = true;
    ASSERT_TRUE(hidden.Create(IDD_PALETTE));
    EXPECT_FALSE(hidden.IsSizeGripVisible());
    hidden.DestroyWindow();
}

TEST_F(ProfUISTest, ColorButtonPicksAColorAndTellsTheParent)
{
    CPalette dlg;
    ASSERT_TRUE(dlg.Create(IDD_PALETTE));
    EXPECT_EQ(dlg.GetDlgItem(IDC_COLOR), &dlg.m_color);
    // Queued before the click, since click() runs the modal dialog inside itself and the test gets
    // no control until it has closed. The callback receives that dialog and plays the user.
    KyQueueDialogAnswer([](CDialog& d) {
        auto& colour = static_cast<CColorDialog&>(d);
        EXPECT_EQ(colour.GetColor(), RGB(152, 251, 152));
        colour.KyChoose(RGB(255, 0, 255));
    });
    // On return the dialog has closed and the parent has been notified, so the checks can follow
    // without pumping messages.
    static_cast<QAbstractButton*>(dlg.m_color.KyWidget())->click();
    EXPECT_EQ(dlg.m_color.m_clrSelected, RGB(255, 0, 255));
    ASSERT_EQ(dlg.colours.size(), 1u);
    EXPECT_EQ(dlg.colours[0].first, static_cast<WPARAM>(RGB(255, 0, 255)));
    EXPECT_EQ(dlg.colours[0].second, reinterpret_cast<LPARAM>(dlg.m_color.m_hWnd));
    // Cancelled: no change, no message.
    KyQueueDialogAnswer([](CDialog& d) { d.EndDialog(IDCANCEL); });
    // The second answer ends with IDCANCEL: the colour stays at the one picked before and the
    // count of notifications stays at one.
    static_cast<QAbstractButton*>(dlg.m_color.KyWidget())->click();
    EXPECT_EQ(dlg.m_color.m_clrSelected, RGB(255, 0, 255));
    EXPECT_EQ(dlg.colours.size(), 1u);
    dlg.DestroyWindow();
}

TEST_F(ProfUISTest, ColorButtonHasTheFocusBackWhenItTells)
{
    CPalette dlg;
    ASSERT_TRUE(dlg.Create(IDD_PALETTE));
    // The dialog is shown and pumped first because a hidden window's controls cannot really hold
    // the keyboard focus.
    dlg.ShowWindow(SW_SHOW);
    Pump();
    // The colour dialog, or the user in it, moves the focus away; the parent must still see the button focused.
    KyQueueDialogAnswer([&dlg](CDialog& d) {
        // Puts the focus on another control while the colour dialog is open.
        // QAbstractButton::click() does not move the focus itself, so the colour button can only
        // have it again if its own code takes it back before notifying.
        dlg.GetDlgItem(IDC_ADD)->SetFocus();
        EXPECT_EQ(CWnd::GetFocus(), dlg.GetDlgItem(IDC_ADD));
        static_cast<CColorDialog&>(d).KyChoose(RGB(0, 0, 255));
    });
    static_cast<QAbstractButton*>(dlg.m_color.KyWidget())->click();
    ASSERT_EQ(dlg.focused.size(), 1u);
    EXPECT_EQ(dlg.focused[0], &dlg.m_color);
    dlg.DestroyWindow();
}

TEST_F(ProfUISTest, PictureButtonShowsItsImageAndOwnsIt)
{
    CPalette dlg;
    ASSERT_TRUE(dlg.Create(IDD_PALETTE));
    CMFCButton button;
    ASSERT_TRUE(button.Create(L"text", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 0, 80, 30), &dlg, 9300));
    auto* push = qobject_cast<QPushButton*>(button.KyWidget());
    ASSERT_NE(push, nullptr);
    EXPECT_TRUE(push->icon().isNull());

    // Builds a 40 by 10 picture split at x = 20: columns 0 to 19 get the left colour, 20 to 39 the
    // right one.
    auto picture = [](COLORREF left, COLORREF right) {
        ATL::CImage image;
        image.Create(40, 10, 32);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 40; ++x) image.SetPixel(x, y, x < 20 ? left : right);
        // Detach hands the bitmap to the caller. Without it the local CImage would delete the
        // bitmap on leaving the lambda and the returned handle would be dead.
        return image.Detach();
    };
    const HBITMAP first = picture(RGB(255, 0, 0), RGB(0, 0, 255));
    button.SetImage(first);
    EXPECT_EQ(button.KyImage(), first);
    ASSERT_FALSE(push->icon().isNull());
    EXPECT_EQ(push->iconSize(), QSize(40, 10));
    // Asking for the pixmap at the picture's own size avoids scaling, so single pixels can be
    // compared.
    const QImage shown = push->icon().pixmap(QSize(40, 10)).toImage();
    // The mask drops the alpha byte. Qt orders a pixel as red, green, blue from the high byte, so
    // red is 0xFF0000 here although RGB(255, 0, 0) is 0x0000FF as a COLORREF.
    EXPECT_EQ(shown.pixel(5, 5) & 0xFFFFFF, 0xFF0000u);  // upright, left half red
    EXPECT_EQ(shown.pixel(35, 5) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(push->text(), QStringLiteral("text"));

    // A new picture replaces the first, which the button owned and deletes.
    const HBITMAP second = picture(RGB(0, 255, 0), RGB(0, 255, 0));
    button.SetImage(second);
    // GetObjectType returns 0 for a handle that no longer names an object, which shows the bitmap
    // was deleted.
    EXPECT_EQ(GetObjectType(first), 0u);
    EXPECT_EQ(push->icon().pixmap(QSize(40, 10)).toImage().pixel(5, 5) & 0xFFFFFF, 0x00FF00u);
    // One the caller keeps is not deleted; null removes the picture.
    const HBITMAP kept = picture(RGB(0, 0, 0), RGB(0, 0, 0));
    // FALSE leaves ownership with the caller. The picture it replaces was handed over without that
    // argument, so that one still has to be deleted.
    button.SetImage(kept, FALSE);
    EXPECT_EQ(GetObjectType(second), 0u);
    // The cast selects the bitmap overload; a bare nullptr would not say which kind of image is
    // meant.
    button.SetImage(static_cast<HBITMAP>(nullptr));
    EXPECT_TRUE(push->icon().isNull());
    EXPECT_EQ(GetObjectType(kept), static_cast<DWORD>(OBJ_BITMAP));
    // The button never owned this one, so the test frees it, after checking that it outlived its
    // removal from the button.
    DeleteObject(kept);
    button.DestroyWindow();
    dlg.DestroyWindow();
}

// The bars and the palettes inside them are members, so they live exactly as long as the frame
// object.
class CBarFrame : public CFrameWnd {
public:
    CExtMenuControlBar menuBar;
    CExtStatusControlBar statusBar;
    CExtControlBar cameraBar;
    CExtControlBar assemblyBar;
    CPalette camera;
    CPalette assembly;
};

TEST_F(ProfUISTest, FrameBarsToggleTickAndKeepTheirStateInTheProfile)
{
    // Allocated with new because a CFrameWnd deletes itself when its window is destroyed. The
    // pointer must not be used after DestroyWindow at the end of the test.
    auto* frame = new CBarFrame;
    ASSERT_TRUE(frame->Create(nullptr, L"main", WS_OVERLAPPEDWINDOW));
    TheApp().m_pMainWnd = frame;
    ASSERT_TRUE(frame->menuBar.Create(nullptr, frame, 155));
    // The menu bar must wrap the one QMainWindow already has, not add a second widget.
    EXPECT_EQ(frame->menuBar.KyWidget(), frame->KyMainWindow()->menuBar());
    ASSERT_TRUE(frame->statusBar.Create(frame, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR));
    ASSERT_TRUE(frame->cameraBar.Create(L"Camera", frame, 32773));
    // The pane template is needed here: the palette becomes a child window that fills a bar
    // instead of a popup of its own.
    ASSERT_TRUE(frame->camera.Create(IDD_PANE, &frame->cameraBar));
    ASSERT_TRUE(frame->assemblyBar.Create(L"Assembly", frame, 32774));
    ASSERT_TRUE(frame->assembly.Create(IDD_PANE, &frame->assemblyBar));
    EXPECT_EQ(frame->camera.GetParent(), &frame->cameraBar);
    // Asks relative to the bar, because the frame itself has not been shown and isVisible() would
    // be false for anything inside it.
    EXPECT_TRUE(frame->camera.KyWidget()->isVisibleTo(frame->cameraBar.KyWidget()));
    // Docking is enabled on both bars and on the frame before either bar is docked. The camera bar
    // then has to be docked before the assembly bar can join it as a tab.
    frame->cameraBar.EnableDocking(CBRS_ALIGN_ANY);
    frame->assemblyBar.EnableDocking(CBRS_ALIGN_ANY);
    ASSERT_TRUE(CExtControlBar::FrameEnableDocking(frame));
    ASSERT_TRUE(CExtControlBar::FrameInjectAutoHideAreas(frame));
    frame->DockControlBar(&frame->cameraBar, AFX_IDW_DOCKBAR_LEFT);
    frame->DockControlBar(&frame->assemblyBar, AFX_IDW_DOCKBAR_LEFT);
    EXPECT_TRUE(frame->assemblyBar.DockControlBarIntoTabbedContainer(&frame->cameraBar));
    // Qt lists only the other docks of the tab group, so two tabbed bars give a size of 1.
    EXPECT_EQ(frame->KyMainWindow()->tabifiedDockWidgets(static_cast<QDockWidget*>(frame->cameraBar.KyWidget())).size(),
              1);

    // These are the menu bar, the status bar (AFX_IDW_STATUS_BAR is 59393) and the two dockable
    // bars. Each goes through the same round: hide, save, show, load, show.
    for (UINT id : {155u, 59393u, 32773u, 32774u}) {
        SCOPED_TRACE(id);
        CControlBar* bar = frame->GetControlBar(id);
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(bar->IsVisible());
        EXPECT_TRUE(CExtControlBar::DoFrameBarCheckCmd(frame, id, true));
        EXPECT_FALSE(bar->IsVisible());
        // Stands in for a menu item and catches the tick. Starting at -1 separates an update that
        // never called SetCheck from one that cleared the tick with 0.
        struct Probe : CCmdUI {
            int check = -1;
            void SetCheck(int n) override { check = n; }
        } probe;
        probe.m_nID = id;
        CExtControlBar::DoFrameBarCheckUpdate(frame, &probe, true);
        EXPECT_EQ(probe.check, 0);
        // Saved hidden, shown again, loaded: hidden.
        ASSERT_TRUE(CExtControlBar::ProfileBarStateSave(frame, L"KyTest", L"bars"));
        CExtControlBar::DoFrameBarCheckCmd(frame, id, true);
        CExtControlBar::DoFrameBarCheckUpdate(frame, &probe, true);
        EXPECT_EQ(probe.check, 1);
        ASSERT_TRUE(CExtControlBar::ProfileBarStateLoad(frame, L"KyTest", L"bars"));
        EXPECT_FALSE(bar->IsVisible());
        // The load left the bar hidden. Showing it again means the next round starts with all four
        // bars visible and saves a state in which just its own bar is hidden.
        CExtControlBar::DoFrameBarCheckCmd(frame, id, true);
    }
    // An id that belongs to none of the frame's bars must be reported as not handled.
    EXPECT_FALSE(CExtControlBar::DoFrameBarCheckCmd(frame, 4242, true));
    frame->DestroyWindow();
}

TEST_F(ProfUISTest, CommandManagerProfiles)
{
    // The zero closes the list, since no count is passed along with it.
    static const UINT basic[] = {32797, 32776, 0};
    EXPECT_TRUE(g_CmdManager->ProfileSetup(L"Tarvik-command-manager-profile"));
    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, L"w", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    EXPECT_TRUE(g_CmdManager->ProfileWndAdd(L"Tarvik-command-manager-profile", wnd.m_hWnd));
    // A profile that was never set up refuses the window, and the window keeps the profile it was
    // added to, as the next check shows.
    EXPECT_FALSE(g_CmdManager->ProfileWndAdd(L"missing", wnd.m_hWnd));
    EXPECT_EQ(g_CmdManager->ProfileNameFromWnd(wnd.m_hWnd), L"Tarvik-command-manager-profile");
    EXPECT_TRUE(g_CmdManager->SetBasicCommands(L"Tarvik-command-manager-profile", basic));
    EXPECT_TRUE(g_CmdManager->IsBasicCommand(L"Tarvik-command-manager-profile", 32776));
    EXPECT_FALSE(g_CmdManager->IsBasicCommand(L"Tarvik-command-manager-profile", 155));
    EXPECT_TRUE(g_CmdManager->ProfileWndRemove(wnd.m_hWnd));
    // The first removal already took the window out, so a second one has nothing to remove and
    // returns false.
    EXPECT_FALSE(g_CmdManager->ProfileWndRemove(wnd.m_hWnd));
    EXPECT_TRUE(g_PaintManager.InstallPaintManager(RUNTIME_CLASS(CExtPaintManagerOffice2010_R2_Silver)));
    EXPECT_TRUE(g_PaintManager->IsKindOf(RUNTIME_CLASS(CExtPaintManagerOffice2010_R2_Silver)));
    wnd.DestroyWindow();
}

}  // namespace

namespace {

// Supplies tip text on request and records the id of each request, so a test can see which control
// was asked about.
class CTipPalette : public CPalette {
public:
    std::vector<UINT_PTR> asked;
    BOOL OnToolTipText(UINT, NMHDR* pNMHDR, LRESULT* pResult)
    {
        // The notification header is the first member of NMTTDISPINFO, which is what makes this
        // cast valid.
        auto* info = reinterpret_cast<NMTTDISPINFO*>(pNMHDR);
        asked.push_back(info->hdr.idFrom);
        // idFrom holds a window handle only when TTF_IDISHWND is set; otherwise it is a plain
        // control id and must not be turned into a window.
        CWnd* tool =
            (info->uFlags & TTF_IDISHWND) ? CWnd::FromHandle(reinterpret_cast<HWND>(info->hdr.idFrom)) : nullptr;
        // Copies into the structure's fixed buffer, which the five characters fit easily. For
        // other controls the text is left alone, and with no text no tip appears.
        if (tool && tool->GetDlgCtrlID() == IDC_ADD) wcscpy(info->szText, L"部品を追加");
        *pResult = 0;
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTipPalette, CPalette)
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTW, 0, 0xFFFF, &CTipPalette::OnToolTipText)
END_MESSAGE_MAP()

QString TipOver(QWidget* target, QWidget* over)
{
    // A sentinel tip that a shown tip replaces and a refused one leaves (Qt hides tips with a delay).
    const QString sentinel = QStringLiteral("sentinel");
    QToolTip::showText(target->mapToGlobal(QPoint(1, 1)), sentinel, target);
    // Goes through the common top-level window, so it works both when one widget contains the
    // other and when they are the same. In the latter case the result is simply the widget's own
    // centre.
    const QPoint local = over->mapTo(target->window(), over->rect().center());
    const QPoint inTarget = target->mapFrom(target->window(), local);
    QHelpEvent help(QEvent::ToolTip, inTarget, target->mapToGlobal(inTarget));
    // sendEvent delivers at once, so the tip's state can be read on the next line.
    QCoreApplication::sendEvent(target, &help);
    // An empty result means the tip was refused: either nothing is visible or the sentinel is
    // still there.
    return QToolTip::isVisible() && QToolTip::text() != sentinel ? QToolTip::text() : QString();
}

TEST_F(ProfUISTest, ToolTipsAskTheWindowForTheirText)
{
    CTipPalette dlg;
    ASSERT_TRUE(dlg.Create(IDD_PALETTE));
    dlg.ShowWindow(SW_SHOW);
    Pump();
    ASSERT_TRUE(dlg.EnableToolTips(TRUE));
    CWnd* add = dlg.GetDlgItem(IDC_ADD);
    // The event goes to the dialog's widget with a point over the button, so the dialog has to
    // find the child under that point itself.
    EXPECT_EQ(TipOver(dlg.KyWidget(), add->KyWidget()), QStringLiteral("部品を追加"));
    ASSERT_EQ(dlg.asked.size(), 1u);
    EXPECT_EQ(dlg.asked[0], reinterpret_cast<UINT_PTR>(add->m_hWnd));
    // A control whose text is empty shows no tip.
    EXPECT_TRUE(TipOver(dlg.KyWidget(), dlg.GetDlgItem(IDC_NOTE)->KyWidget()).isEmpty());

    // From here the text is registered with a tool-tip control instead of being asked for by
    // notification, and the event goes straight to the list widget.
    CToolTipCtrl tips;
    ASSERT_TRUE(tips.Create(&dlg));
    CWnd* tree = dlg.GetDlgItem(IDC_TREE);
    ASSERT_TRUE(tips.AddTool(tree, L"Parts of the assembly"));
    EXPECT_EQ(tips.GetToolCount(), 1);
    EXPECT_EQ(TipOver(tree->KyWidget(), tree->KyWidget()), QStringLiteral("Parts of the assembly"));
    tips.UpdateTipText(L"Changed", tree);
    EXPECT_EQ(TipOver(tree->KyWidget(), tree->KyWidget()), QStringLiteral("Changed"));
    // Deactivated, the control must let the sentinel stand although the tool and its text are
    // still registered.
    tips.Activate(FALSE);
    EXPECT_TRUE(TipOver(tree->KyWidget(), tree->KyWidget()).isEmpty());
    dlg.DestroyWindow();
}

}  // namespace
