/*
 * Builds a frame with two small voxel volumes in three views, places the voxel dialog and the
 * segment list in a side pane, and plays a user's input into them. The constructor makes the
 * costly views once, while MakeDialogs and DropDialogs renew the dialogs between tests. The input
 * methods look a control up by id, send events or messages straight to its window, and mostly pump
 * the event loop so that a caller sees the result on return. They need a living dialog, so
 * MakeDialogs comes first. Message boxes are answered by a hook that notes their texts in the
 * frame's `boxes`.
 */
#include "VoxelDialogFrame.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolButton>

#include <algorithm>
#include <cmath>

#include "kymodel/KymBody.h"
#include "kymodel/KymInstance.h"
#include "kymodel/KymModel.h"
#include "kymodel/KymRasterImage3D.h"
#include "kyrender/KySliceTypes.h"
#include "kyrender/KyvModelDrawer.h"
#include "kyrender/KywDocument.h"
#include "kyvoxel/KyaVoxel.h"

namespace KyVoxelDialogTest {

namespace {

// The hook is a plain function with no context argument, so it finds the frame's list through this
// pointer. It holds one list, hence one frame at a time.
std::vector<std::wstring>* g_boxes = nullptr;

// Returns at once with the button picked from `type`, so a message box can't hold up a test. A
// null text is noted as an empty string.
int RecordBox(HWND, LPCWSTR text, LPCWSTR, UINT type)
{
    if (g_boxes) g_boxes->push_back(text ? text : L"");
    return kywin32::DefaultMessageBoxButton(type);
}

// A 64^3 ball of unsigned short values falling from 60000 at the middle to 0 at radius 30, segment 1 in the
// middle cube.
boost::intrusive_ptr<Ky::KymModel> VolumeModel()
{
    constexpr std::size_t n = 64;
    auto model = Ky::KymModel::CreateModel();
    auto body = model->Create<Ky::KymBody>();
    auto instance = model->Create<Ky::KymInstance>();
    instance->SetChildBody(body);
    model->GetRootInstance()->GetChildAssembly()->AddChildInstance(instance, false);
    auto image = model->Create<Ky::KymRasterImage3D>();
    // The box runs from -1 to 1 on each axis, so the world xy plane used for the shared slice cuts
    // the volume through its middle.
    image->SetOrigin(ON_3dPoint(-1, -1, -1));
    image->SetVectors(ON_3dVector(2, 0, 0), ON_3dVector(0, 2, 0), ON_3dVector(0, 0, 2));
    auto volume = Ky::MakeVoxel<unsigned short, 1>();
    volume->Resize({n, n, n});
    auto segments = Ky::MakeVoxel<unsigned char, 1>();
    segments->Resize({n, n, n});
    for (std::size_t z = 0; z < n; ++z)
        for (std::size_t y = 0; y < n; ++y)
            for (std::size_t x = 0; x < n; ++x) {
                const double c = n / 2.0;
                // Distances are taken from voxel centres, and the middle (32) lies between voxels
                // 31 and 32. Voxel (31,31,31) has r = 0.87 and the value 58267, so 60000 itself is
                // not reached. The r < 30 test also keeps negative numbers out of the unsigned
                // cast.
                const double r = std::sqrt((x + 0.5 - c) * (x + 0.5 - c) + (y + 0.5 - c) * (y + 0.5 - c) +
                                           (z + 0.5 - c) * (z + 0.5 - c));
                volume->GetArray()[x][y][z] = r < 30 ? static_cast<unsigned short>(60000 * (1 - r / 30)) : 0;
                // Voxels 24 to 39 on each axis. The cube's corners are 12.99 from the middle, so
                // segment 1 lies wholly within the ball, with values of about 34000 and up.
                const bool cube = x >= 24 && x < 40 && y >= 24 && y < 40 && z >= 24 && z < 40;
                segments->GetArray()[x][y][z] = cube ? 1 : 0;
            }
    image->SetAnyVolumes(volume);
    image->SetAnySegments(segments);
    body->AddShape(image);
    return model;
}

QWidget* Widget(const CWnd& wnd)
{
    return wnd.KyWidget();
}

void SendKey(QWidget* target, int qtKey, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, qtKey, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

// `at` is in the target's own coordinates. `held` is the button state after the event: left for a
// press, none for a release. A move has no causing button, which Qt expects as NoButton.
void SendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButtons held)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

}  // namespace

VoxelDialogFrame::VoxelDialogFrame(bool sharedSlices)
{
    // The list and the hook are set before any window is made, so boxes raised during the set-up
    // are recorded too.
    g_boxes = &boxes;
    m_previous = kywin32::SetMessageBoxHook(&RecordBox);
    fixture = new KyInteractionTest::ViewFixture(KyInteractionTest::ViewFixture::KY_FRAMES, false);
    CDocument* first = nullptr;
    view1 = fixture->OpenView<KyInteractionTest::TestView>(VolumeModel(), &first);
    view2 = fixture->OpenView<KyInteractionTest::TestView>(VolumeModel());
    // A second window onto the first document, drawing with the first view's drawer.
    CFrameWnd* third = fixture->docTemplate->CreateNewFrame(first, nullptr);
    POSITION pos = first->GetFirstViewPosition();
    while (pos)
        if (CView* v = first->GetNextView(pos); v != view1) view3 = static_cast<Ky::KyvView*>(v);
    // Done before InitialUpdateFrame, so the third view already has the shared drawer when its
    // first update comes.
    view3->ShareGLResource(view1);
    fixture->docTemplate->InitialUpdateFrame(third, first);
    // Small views of few layers: the tests count updates and read the drawers' tables, and a software rasteriser
    // spends a second on a frame of three larger volumes. The picture test sets its own.
    for (Ky::KyvView* v : {view1, view2, view3}) {
        KyRenderTest::SizeViewClient(v, 64, 48, 0);
        v->GetModelDrawer()->SetVoxelLayerNum(16);
    }
    if (sharedSlices) {
        // The first view has drawn the volume, the third view has not drawn yet: the volume's GL objects, made in
        // the first view's context, are let go in the third one's.
        view1->GetModelDrawer()->SetDrawSliceType(Ky::Slice::Type{0});
        view1->GetModelDrawer()->SetDrawSliceRasterImage3DPlane(ON_Plane::World_xy, Ky::Slice::Axis{2});
    }
    pane = new CExtControlBar;
    pane->SetInitDesiredSizeVertical(CSize(kPaneWidth, 880));
    pane->Create(L"Voxel", fixture->frame, 0xE901);
    pane->EnableDocking(CBRS_ALIGN_ANY);
    KyInteractionTest::Pump(60);
}

// Children go before their parents: the dialogs live in the pane and the pane in the fixture's
// frame. The hook is put back last, so boxes raised while closing are still answered and don't
// block.
VoxelDialogFrame::~VoxelDialogFrame()
{
    DropDialogs();
    if (pane && pane->m_hWnd) pane->DestroyWindow();
    delete pane;
    delete fixture;
    kywin32::SetMessageBoxHook(m_previous);
    g_boxes = nullptr;
}

void VoxelDialogFrame::MakeDialogs(bool withSegments)
{
    DropDialogs();
    dialog = std::make_unique<Dialog>(pane);
    dialog->Create(KyUI::VoxelDialog::IDD, pane);
    // As wide as the pane, as tall as its controls need, at least 560 pixels.
    CRect client;
    pane->GetClientRect(&client);
    // A pane that has no client width yet falls back to its desired width.
    const int width = client.Width() > 0 ? client.Width() : kPaneWidth;
    // A hint of 480 gives 560, a hint of 700 stays 700. The segment list starts at this height,
    // right below the dialog.
    const int height = std::max(560, dialog->KyWidget()->sizeHint().height());
    dialog->SetWindowPos(nullptr, 0, 0, width, height, SWP_NOZORDER);
    if (withSegments) {
        m_segments = std::make_unique<KyUI::SegmentDataDialog>(pane);
        segments = m_segments.get();
        // The two dialogs are linked both ways: the list learns of the voxel dialog before its
        // window is created, and the voxel dialog gets the list once that window exists.
        segments->SetVoxelDialog(dialog.get());
        segments->Create(KyUI::SegmentDataDialog::IDD, pane);
        segments->SetWindowPos(nullptr, 0, height, width, 300, SWP_NOZORDER);
        dialog->SetSegmentDataDialog(segments);
    }
    fixture->frame->KyWidget()->activateWindow();
    KyInteractionTest::Pump(30);
    // Last, so a test finds just the boxes that its own actions raise.
    boxes.clear();
}

// Can be called with no dialogs present, as MakeDialogs does the first time. Afterwards `dialog`
// is null, and Item must not be used until MakeDialogs has run again.
void VoxelDialogFrame::DropDialogs()
{
    // The focus leaves the dialogs while they are whole.
    if (dialog && view1) view1->SetFocus();
    // The voxel dialog lets go of the list before the list is destroyed, so it keeps no dangling
    // pointer.
    if (dialog) dialog->SetSegmentDataDialog(nullptr);
    segments = nullptr;
    m_segments.reset();
    dialog.reset();
    KyClearDialogAnswers();
}

std::wstring VoxelDialogFrame::Text(UINT id) const
{
    CString text;
    Item(id).GetWindowText(text);
    return text.GetString();
}

std::vector<std::wstring> VoxelDialogFrame::ComboItems() const
{
    std::vector<std::wstring> items;
    for (int i = 0; i < Combo().GetCount(); ++i) {
        CString text;
        Combo().GetLBText(i, text);
        items.emplace_back(text.GetString());
    }
    return items;
}

KyUI::VoxelDialog::PresetData VoxelDialogFrame::Shown() const
{
    KyUI::VoxelDialog::PresetData p;
    dialog->GetParameter(p);
    return p;
}

// A disabled button ignores the click, as it does for a user, and a control that is no button is
// passed over silently.
void VoxelDialogFrame::Click(UINT id) const
{
    // Qt's own click of the button (an automatic check box changes its tick first).
    if (auto* button = qobject_cast<QAbstractButton*>(Widget(Item(id)))) button->click();
    KyInteractionTest::Pump(0);
}

void VoxelDialogFrame::Focus(UINT id) const
{
    Item(id).SetFocus();
    KyInteractionTest::Pump(0);
}

void VoxelDialogFrame::Type(UINT id, const QString& text, bool enter, UINT next) const
{
    Focus(id);
    // Selecting all and deleting empties the edit first, so an empty `text` leaves it blank.
    static_cast<CEdit&>(Item(id)).SetSel(0, -1);
    QWidget* w = Widget(Item(id));
    SendKey(w, Qt::Key_Delete);
    for (const QChar c : text) {
        // Qt's codes for digits and Latin letters equal their upper-case characters: '7' gives
        // Key_7 and 'a' gives Key_A, while the event's text keeps the 'a' as typed.
        const int key = c.isDigit() ? int(Qt::Key_0) + c.digitValue()
                        : c == u'-' ? int(Qt::Key_Minus)
                                    : int(c.toUpper().unicode());
        SendKey(w, key, QString(c));
    }
    if (enter)
        SendKey(w, Qt::Key_Return, QStringLiteral("\r"));
    else
        Focus(next);
    KyInteractionTest::Pump(0);
}

void VoxelDialogFrame::NamePreset(const wchar_t* text) const
{
    Item(2078).SetWindowText(text);
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(2078, CBN_EDITCHANGE), reinterpret_cast<LPARAM>(Item(2078).m_hWnd));
}

void VoxelDialogFrame::ChoosePreset(int index) const
{
    Combo().SetCurSel(index);
    // SetCurSel sends no notification of its own, so the message a user's choice would cause is
    // sent by hand: control id in the low word, code in the high word. SendMessage returns after
    // the dialog has handled it.
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(2078, CBN_SELCHANGE), reinterpret_cast<LPARAM>(Item(2078).m_hWnd));
}

void VoxelDialogFrame::Step(UINT spin, bool up) const
{
    // The arrows are found by their object names within the up-down control. If none is found,
    // nothing is clicked.
    auto* button = Widget(Item(spin))->findChild<QToolButton*>(up ? QStringLiteral("up") : QStringLiteral("down"));
    if (button) button->click();
    KyInteractionTest::Pump(0);
}

// Carries no text, so it suits keys such as arrows rather than typing. Unlike Type, it neither
// moves the focus nor pumps.
void VoxelDialogFrame::Key(UINT id, int qtKey) const
{
    SendKey(Widget(Item(id)), qtKey);
}

// Asks the style where the handle would sit at `value`, without moving the slider. The point is in
// the control's coordinates, and callers map it to the inner slider. Where the range has more
// values than the groove has pixels, neighbouring values share a point: with 1000 values on 200
// pixels a drag lands within about 5 of the one asked for.
QPoint VoxelDialogFrame::SliderPoint(UINT slider, int value) const
{
    QWidget* w = Widget(Item(slider));
    auto* s = qobject_cast<QSlider*>(w);
    // The control is either the slider itself or a widget that contains one; it must be one of the
    // two.
    if (!s) s = w->findChild<QSlider*>();
    QStyleOptionSlider option;
    option.initFrom(s);
    option.orientation = s->orientation();
    option.minimum = s->minimum();
    option.maximum = s->maximum();
    option.sliderPosition = value;
    option.sliderValue = value;
    const QRect handle = s->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, s);
    return s->mapTo(w, handle.center());
}

void VoxelDialogFrame::Drag(UINT slider, const std::vector<int>& values, bool release) const
{
    QWidget* w = Widget(Item(slider));
    auto* s = qobject_cast<QSlider*>(w);
    if (!s) s = w->findChild<QSlider*>();
    // The press falls on the handle's centre, so the slider takes it as a grab, and later points,
    // also handle centres, carry the handle to their values.
    const QPoint start = s->mapFrom(w, SliderPoint(slider, s->sliderPosition()));
    SendMouse(s, QEvent::MouseButtonPress, start, Qt::LeftButton);
    for (int value : values) SendMouse(s, QEvent::MouseMove, s->mapFrom(w, SliderPoint(slider, value)), Qt::LeftButton);
    if (release) Release(slider);
    KyInteractionTest::Pump(0);
}

// Continues a drag that Drag left open; without that press the slider has no grabbed handle to
// move.
void VoxelDialogFrame::Move(UINT slider, int value) const
{
    QWidget* w = Widget(Item(slider));
    auto* s = qobject_cast<QSlider*>(w);
    if (!s) s = w->findChild<QSlider*>();
    SendMouse(s, QEvent::MouseMove, s->mapFrom(w, SliderPoint(slider, value)), Qt::LeftButton);
    KyInteractionTest::Pump(0);
}

void VoxelDialogFrame::Release(UINT slider) const
{
    QWidget* w = Widget(Item(slider));
    auto* s = qobject_cast<QSlider*>(w);
    if (!s) s = w->findChild<QSlider*>();
    // Let go at the handle's present place, so the release itself doesn't shift the value.
    SendMouse(s, QEvent::MouseButtonRelease, s->mapFrom(w, SliderPoint(slider, s->sliderPosition())), Qt::NoButton);
    KyInteractionTest::Pump(0);
}

}  // namespace KyVoxelDialogTest
