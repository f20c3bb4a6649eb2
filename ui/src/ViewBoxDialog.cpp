/*
 * Clips a view to a box through a modeless dialog with an edit and a slider for every limit, plus
 * an optional R value. m_values is the centre: UpdateData moves numbers between it and the edits,
 * while EditToSlider and SliderToEdit move them between it and the sliders. After a change the
 * dialog calls OnUpdateClipPlane and redraws the view. ViewBoxAxisDialog measures the model along
 * the axes of a given plane for the bounds, and turns the values into six clip planes. m_bounds
 * and m_resolution must be filled before a position is worked out.
 */
#include "kyui/ViewBoxDialog.h"

#include <kyfoundation/Strings.h>
#include <kymodel/KymModel.h>
#include <kyrender/KyvModelDrawer.h>
#include <kyrender/KyvModelDrawerStatus.h>
#include <kyrender/KyvView.h>

#include <algorithm>

namespace KyUI {

namespace {

#define IDD_KYUI_VIEW_BOX 2121
#define IDC_KYUI_VIEW_BOX_APPLY 2122
#define IDC_KYUI_VIEW_BOX_TRIM 2119
#define IDC_KYUI_VIEW_BOX_R_LABEL 3011
#define IDC_KYUI_VIEW_BOX_R_MAX 1129
#define IDS_KYUI_VIEW_BOX_TRIM_CONFIRM 2117

// Edit fields and sliders of the values in order: X min, X max, Y min, Y max, Z min, Z max, R.
constexpr UINT kEdits[] = {1125, 1119, 1126, 1120, 1127, 1121, 1128};
// Both arrays share one index: index / 2 is the axis and an odd index is the upper limit. Index 3
// is Y max, with edit 1120 and slider 1214.
constexpr UINT kSliders[] = {1213, 1212, 1215, 1214, 1217, 1216, 1218};

const kywin32::StringResource kViewBoxStrings[] = {
    {IDS_KYUI_VIEW_BOX_TRIM_CONFIRM, L"The data will be changed. Are you sure you want to continue?",
     L"データを変更します。よろしいですか？"},
};
KY_REGISTER_STRING_TABLE(kViewBoxStrings);

// `minIndex` is the even index of an axis, and the upper limit follows at minIndex + 1: 2 gives
// the Y row with edits 1126 and 1120.
KyDlgItem AxisRow(const wchar_t* axis, int minIndex)
{
    using namespace KyDlg;
    const DWORD slider = TBS_NOTICKS | WS_TABSTOP;
    return Row({Label(IDC_STATIC, Text(axis)).MinSize(10, 8), Edit(kEdits[minIndex]).MinSize(50, 14),
                Column({Slider(kSliders[minIndex], slider).MinSize(130, 12),
                        Slider(kSliders[minIndex + 1], slider).MinSize(130, 12)})
                    .Stretched(),
                Edit(kEdits[minIndex + 1]).MinSize(50, 14)});
}

KyDialogTemplate ViewBoxTemplate()
{
    using namespace KyDlg;
    return KyDialogTemplate(
        Text(L"Clipping Setting", L"クリッピング設定"), WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
        Column({Row({Label(IDC_STATIC, Text(L"")).MinSize(10, 8),
                     Label(IDC_STATIC, Text(L"Min", L"最小値")).MinSize(50, 8), Stretch(),
                     Label(IDC_STATIC, Text(L"Max", L"最大値")).MinSize(50, 8)}),
                AxisRow(L"X", 0), AxisRow(L"Y", 2), AxisRow(L"Z", 4),
                Row({Label(IDC_KYUI_VIEW_BOX_R_LABEL, Text(L"R")).MinSize(10, 8), Edit(kEdits[6]).MinSize(50, 14),
                     Slider(kSliders[6], TBS_NOTICKS | WS_TABSTOP).MinSize(130, 12).Stretched(),
                     Edit(IDC_KYUI_VIEW_BOX_R_MAX, ES_READONLY).MinSize(50, 14)}),
                Row({Stretch(), DefPush(IDC_KYUI_VIEW_BOX_APPLY, Text(L"Apply Display Settings", L"表示適用")),
                     Push(IDCANCEL, Text(L"Cancel", L"キャンセル")),
                     Push(IDC_KYUI_VIEW_BOX_TRIM, Text(L"Execute Trimming", L"トリム実行"))})}),
        283, 221);
}
KY_REGISTER_DIALOG_TEMPLATE(IDD_KYUI_VIEW_BOX, ViewBoxTemplate);

}  // namespace

// The literal IDs repeat kEdits in its order, so an ID changed there has to change here as well.
BEGIN_TEMPLATE_MESSAGE_MAP(ViewBoxBaseDialog, T, ModelessWaitDialog)
ON_WM_HSCROLL()
KY_MAP_ENTRY(WM_COMMAND, EN_KILLFOCUS, 1125, 1125, nullptr, self->OnEnKillfocusEdit(0); return 1;)
KY_MAP_ENTRY(WM_COMMAND, EN_KILLFOCUS, 1119, 1119, nullptr, self->OnEnKillfocusEdit(1); return 1;)
KY_MAP_ENTRY(WM_COMMAND, EN_KILLFOCUS, 1126, 1126, nullptr, self->OnEnKillfocusEdit(2); return 1;)
KY_MAP_ENTRY(WM_COMMAND, EN_KILLFOCUS, 1120, 1120, nullptr, self->OnEnKillfocusEdit(3); return 1;)
KY_MAP_ENTRY(WM_COMMAND, EN_KILLFOCUS, 1127, 1127, nullptr, self->OnEnKillfocusEdit(4); return 1;)
KY_MAP_ENTRY(WM_COMMAND, EN_KILLFOCUS, 1121, 1121, nullptr, self->OnEnKillfocusEdit(5); return 1;)
ON_EN_KILLFOCUS(1128, &ThisClass::OnEnKillfocusEditR)
ON_BN_CLICKED(IDC_KYUI_VIEW_BOX_APPLY, &ThisClass::OnBnClickedApply)
ON_BN_CLICKED(IDC_KYUI_VIEW_BOX_TRIM, &ThisClass::OnBnClickedTrim)
END_MESSAGE_MAP()

template <class T>
ViewBoxBaseDialog<T>::ViewBoxBaseDialog(Ky::KyvView* view, ClipMode mode, CWnd* parent)
    : ModelessWaitDialog(IDD, parent), m_pView(view), m_clipMode(mode)
{
}

template <class T>
ViewBoxBaseDialog<T>::~ViewBoxBaseDialog()
{
    // DestroyWindow restores the flag it found, so setting it here keeps it true until the object
    // is gone.
    m_bClosing = true;
    if (m_hWnd) DestroyWindow();
}

template <class T>
BOOL ViewBoxBaseDialog<T>::DestroyWindow()
{
    const bool closing = m_bClosing;
    // Destroying the window can take the focus from an edit and send EN_KILLFOCUS. With the flag
    // set, the handlers do not read or write controls that are being torn down.
    m_bClosing = true;
    const BOOL done = ModelessWaitDialog::DestroyWindow();
    m_bClosing = closing;
    return done;
}

template <class T>
void ViewBoxBaseDialog<T>::DoDataExchange(CDataExchange* pDX)
{
    ModelessWaitDialog::DoDataExchange(pDX);
    for (int i = 0; i < VALUE_COUNT; ++i) {
        if (!GetDlgItem(static_cast<int>(kEdits[i]))) continue;  // the R row may be gone
        DDX_Text(pDX, static_cast<int>(kEdits[i]), m_values[static_cast<std::size_t>(i)]);
        DDX_Control(pDX, static_cast<int>(kSliders[i]), m_sliders[static_cast<std::size_t>(i)]);
    }
    if (GetDlgItem(IDC_KYUI_VIEW_BOX_R_MAX)) DDX_Text(pDX, IDC_KYUI_VIEW_BOX_R_MAX, m_bounds[VALUE_R]);
}

template <class T>
BOOL ViewBoxBaseDialog<T>::OnInitDialog()
{
    // The base call runs the data exchange that attaches the sliders, so it comes before any use
    // of them; OnInitBoundary then supplies the bounds and resolutions used below.
    ModelessWaitDialog::OnInitDialog();
    OnInitBoundary();
    for (int axis = 0; axis < 3; ++axis) {
        const int r = m_resolution[static_cast<std::size_t>(axis)];
        m_sliders[static_cast<std::size_t>(2 * axis)].SetRange(0, r);
        m_sliders[static_cast<std::size_t>(2 * axis + 1)].SetRange(0, r);
        // The pair starts at its two ends because EditToSlider limits each slider by its partner's
        // position. With both at 0, a lower limit could not leave 0.
        m_sliders[static_cast<std::size_t>(2 * axis)].SetPos(0);
        m_sliders[static_cast<std::size_t>(2 * axis + 1)].SetPos(r);
    }
    m_sliders[VALUE_R].SetRange(0, m_resolution[3]);
    m_sliders[VALUE_R].SetPos(0);
    for (int i = 0; i < VALUE_COUNT; ++i) EditToSlider(i);
    if (!(m_bounds[VALUE_R] > T(0))) HideRRow();
    ApplyClipMode();
    // Comes after EditToSlider, which may have corrected a value, so the edits show the numbers in
    // use.
    UpdateData(FALSE);
    OnUpdateClipPlane();
    RedrawForClipPlane();
    return TRUE;
}

template <class T>
void ViewBoxBaseDialog<T>::HideRRow()
{
    CRect r, z;
    GetDlgItem(static_cast<int>(kSliders[VALUE_R]))->GetWindowRect(&r);
    GetDlgItem(static_cast<int>(kSliders[5]))->GetWindowRect(&z);
    // The gap between the bottoms of the R slider and the Z max slider is the height to remove:
    // bottoms at 300 and 260 make the dialog 40 pixels shorter. It is measured before the controls
    // are destroyed.
    const int distance = r.bottom - z.bottom;
    // Hidden controls keep their place in this layer's layouts: the row's controls go, and the buttons move up
    // with the rest of the layout.
    m_sliders[VALUE_R].DestroyWindow();
    for (UINT id :
         {static_cast<UINT>(IDC_KYUI_VIEW_BOX_R_LABEL), kEdits[VALUE_R], static_cast<UINT>(IDC_KYUI_VIEW_BOX_R_MAX)})
        if (CWnd* control = GetDlgItem(static_cast<int>(id))) control->DestroyWindow();
    CRect self;
    GetWindowRect(&self);
    SetWindowPos(nullptr, 0, 0, self.Width(), self.Height() - distance, SWP_NOMOVE | SWP_NOZORDER);
}

template <class T>
void ViewBoxBaseDialog<T>::ApplyClipMode()
{
    CWnd* apply = GetDlgItem(IDC_KYUI_VIEW_BOX_APPLY);
    CWnd* trim = GetDlgItem(IDC_KYUI_VIEW_BOX_TRIM);
    switch (m_clipMode) {
        case ClipModeNone:
            trim->ShowWindow(SW_HIDE);
            break;
        case ClipModeApplyAndTrim:
            break;
        case ClipModeTrimOnly: {
            // This layer's layouts put a moved button back: the Apply button becomes the Trim button instead.
            CString text;
            trim->GetWindowText(text);
            trim->ShowWindow(SW_HIDE);
            // The hidden button gives up its ID first, so a lookup of the Trim ID finds one
            // control. Clicks on the former Apply button then reach OnBnClickedTrim.
            trim->SetDlgCtrlID(IDC_STATIC);
            apply->SetDlgCtrlID(IDC_KYUI_VIEW_BOX_TRIM);
            apply->SetWindowText(text);
            break;
        }
    }
}

// Maps a value to a slider step, cut towards zero. With bounds -50 and 150 and 1000 steps, the
// value 0 gives 50 * 1000 / 200 = 250. The product comes before the division, as whole-number
// values would otherwise lose their fraction. The result is not limited to the slider's range;
// callers do that.
template <class T>
int ViewBoxBaseDialog<T>::PositionOf(int index) const
{
    if (index == VALUE_R) {
        const T rMax = m_bounds[VALUE_R];
        if (!(rMax > T(0))) return 0;
        return static_cast<int>(static_cast<T>(m_resolution[3]) * m_values[VALUE_R] / rMax);
    }
    const int axis = index / 2;
    const T lo = m_bounds[static_cast<std::size_t>(2 * axis)], hi = m_bounds[static_cast<std::size_t>(2 * axis + 1)];
    // An axis without extent has one position, and dividing by its length would fail.
    if (hi == lo) return 0;
    return static_cast<int>((m_values[static_cast<std::size_t>(index)] - lo) * static_cast<T>(Resolution(index)) /
                            (hi - lo));
}

// Keeps a lower limit at least one step below its upper one. With bounds 0 to 1000, 1000 steps and
// the upper slider at 400, a typed minimum of 700 is cut to step 399.
template <class T>
void ViewBoxBaseDialog<T>::EditToSlider(int index)
{
    if (index == VALUE_R && !(m_bounds[VALUE_R] > T(0))) return;
    const int r = Resolution(index);
    int pos = PositionOf(index);
    const int wanted = pos;
    if (index == VALUE_R) {
        pos = std::clamp(pos, 0, r);
    } else if (index % 2 == 1) {
        pos = std::min(pos, r);
        pos = std::max(pos, m_sliders[static_cast<std::size_t>(index - 1)].GetPos() + 1);
    } else {
        pos = std::min(pos, m_sliders[static_cast<std::size_t>(index + 1)].GetPos() - 1);
        pos = std::max(pos, 0);
    }
    m_sliders[static_cast<std::size_t>(index)].SetPos(pos);
    // A value is rewritten from the slider when its position had to be moved. Otherwise the typed
    // number stays as it is and is not rounded to a slider step.
    if (pos != wanted) SliderToEdit(index);
}

template <class T>
void ViewBoxBaseDialog<T>::SliderToEdit(int index)
{
    const int r = Resolution(index);
    if (index == VALUE_R) {
        if (m_bounds[VALUE_R] > T(0) && r > 0)
            m_values[VALUE_R] = static_cast<T>(m_sliders[VALUE_R].GetPos()) * m_bounds[VALUE_R] / static_cast<T>(r);
        return;
    }
    const int axis = index / 2;
    CSliderCtrl& low = m_sliders[static_cast<std::size_t>(2 * axis)];
    CSliderCtrl& high = m_sliders[static_cast<std::size_t>(2 * axis + 1)];
    // The slider that was moved gives way and its partner stays, which keeps one step between
    // them.
    if (low.GetPos() + 1 >= high.GetPos()) {
        if (index % 2 == 1)
            high.SetPos(low.GetPos() + 1);
        else
            low.SetPos(high.GetPos() - 1);
    }
    if (r == 0) return;
    const T lo = m_bounds[static_cast<std::size_t>(2 * axis)], hi = m_bounds[static_cast<std::size_t>(2 * axis + 1)];
    const T pos = static_cast<T>(m_sliders[static_cast<std::size_t>(index)].GetPos());
    // A weighted mean of the bounds: step 0 gives the lower one and step r the upper one. With
    // bounds -50 and 150, step 250 of 1000 gives (750 * -50 + 250 * 150) / 1000 = 0.
    m_values[static_cast<std::size_t>(index)] = ((static_cast<T>(r) - pos) * lo + pos * hi) / static_cast<T>(r);
}

template <class T>
void ViewBoxBaseDialog<T>::UpdateClipPlane()
{
    OnUpdateClipPlane();
    RedrawForClipPlane();
}

template <class T>
void ViewBoxBaseDialog<T>::ClearClipPlane()
{
    OnClearClipPlane();
    RedrawForClipPlane();
}

template <class T>
void ViewBoxBaseDialog<T>::RedrawForClipPlane()
{
    if (!m_pView) return;
    if (Ky::KyvModelDrawer* drawer = m_pView->GetModelDrawer()) {
        // The changes are made on a copy of the status, which is then handed back to the drawer.
        std::shared_ptr<Ky::KyvModelDrawerStatus> status = drawer->CloneStatus();
        status->IncVolumeColorTableCount();
        drawer->SetStatus(status);
    }
    // RDW_UPDATENOW paints before the call returns, so the picture follows a slider while it is
    // dragged.
    m_pView->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

template <class T>
void ViewBoxBaseDialog<T>::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    // Reads the edits first, so text typed elsewhere is not overwritten by the write-back below.
    // Text that is not a number ends the handler here.
    if (m_bClosing || !UpdateData(TRUE)) return;
    const HWND moved = KyHwnd(reinterpret_cast<CWnd*>(pScrollBar));
    // The handle test keeps a slider without a window, such as R after HideRRow, from matching a
    // null handle.
    for (int i = 0; i < VALUE_COUNT; ++i)
        if (m_sliders[static_cast<std::size_t>(i)].GetSafeHwnd() &&
            m_sliders[static_cast<std::size_t>(i)].GetSafeHwnd() == moved)
            SliderToEdit(i);
    UpdateData(FALSE);
    ModelessWaitDialog::OnHScroll(nSBCode, nPos, pScrollBar);
    OnUpdateClipPlane();
    RedrawForClipPlane();
}

template <class T>
bool ViewBoxBaseDialog<T>::OnEnKillfocusEdit(int index)
{
    // On false nothing has been applied: the dialog is closing or an edit could not be read.
    if (m_bClosing || !UpdateData(TRUE)) return false;
    EditToSlider(index);
    UpdateData(FALSE);
    OnUpdateClipPlane();
    RedrawForClipPlane();
    return true;
}

template <class T>
void ViewBoxBaseDialog<T>::OnEnKillfocusEditR()
{
    if (m_bClosing || !UpdateData(TRUE)) return;
    const int r = m_resolution[3];
    if (m_bounds[VALUE_R] > T(0)) {
        const int pos = PositionOf(VALUE_R);
        // A position in range leaves the typed number alone. With an R maximum of 100 and 1000
        // steps, 150 gives position 1500, so the slider goes to 1000 and the value becomes 100.
        if (pos >= 0 && pos <= r) {
            m_sliders[VALUE_R].SetPos(pos);
        } else {
            m_sliders[VALUE_R].SetPos(pos < 0 ? 0 : r);
            SliderToEdit(VALUE_R);
        }
    }
    UpdateData(FALSE);
    OnUpdateClipPlane();
    RedrawForClipPlane();
}

template <class T>
void ViewBoxBaseDialog<T>::OnBnClickedApply()
{
    // Does not call OnClearClipPlane, unlike OnCancel, so the clipping set so far is left in
    // place.
    ModelessWaitDialog::OnOK();
}

template <class T>
void ViewBoxBaseDialog<T>::OnCancel()
{
    // Clears the clipping and repaints before the base class handles the cancel.
    OnClearClipPlane();
    RedrawForClipPlane();
    ModelessWaitDialog::OnCancel();
}

template <class T>
void ViewBoxBaseDialog<T>::OnBnClickedTrim()
{
    if (m_clipMode == ClipModeNone) return;
    if (AfxMessageBox(Ky::LoadResourceString(IDS_KYUI_VIEW_BOX_TRIM_CONFIRM).c_str(), MB_OKCANCEL) != IDOK) return;
    // Trims while the clipping is still set; OnCancel then clears it and ends the dialog.
    OnTrimVoxel();
    OnCancel();
}

// The member functions are defined in this source file, so another value type needs its own line
// here to link.
template class ViewBoxBaseDialog<int>;
template class ViewBoxBaseDialog<double>;

IMPLEMENT_DYNAMIC(ViewBoxAxisDialog, ModelessWaitDialog)

ViewBoxAxisDialog::ViewBoxAxisDialog(Ky::KyvView* view, const ON_Plane& frame, ClipMode mode, CWnd* parent)
    : ViewBoxBaseDialog<double>(view, mode, parent), m_frame(frame)
{
}

void ViewBoxAxisDialog::OnInitBoundary()
{
    // Set before the early returns, so the sliders have a range even without a view or model.
    m_resolution = {1000, 1000, 1000, 1000};
    if (!m_pView) return;
    const auto model = m_pView->GetModel();
    ON_BoundingBox box;
    if (!model || !model->GetBoundingBox(box, true, true)) return;
    // Widens the box by 0.1 percent of its size on every side, so 0 to 100 becomes about -0.1 to
    // 100.1. The small extra term gives a flat box some thickness, which keeps its bounds apart.
    const ON_3dVector grow = 0.001 * (box.Diagonal() + 1e-6 * ON_3dVector(1, 1, 1));
    box.m_min -= grow;
    box.m_max += grow;
    const ON_3dVector axes[3] = {m_frame.xaxis, m_frame.yaxis, m_frame.zaxis};
    for (int k = 0; k < 3; ++k) {
        double lo = 0, hi = 0;
        for (int c = 0; c < 8; ++c) {
            // The frame may be turned against the box, so all eight corners are projected on the
            // axis. The bits of c pick the corner: 5 is (1, 0, 1). The product of two vectors is
            // their dot product.
            const double offset = (box.Corner(c & 1, (c >> 1) & 1, (c >> 2) & 1) - m_frame.origin) * axes[k];
            lo = c == 0 ? offset : std::min(lo, offset);
            hi = c == 0 ? offset : std::max(hi, offset);
        }
        m_bounds[static_cast<std::size_t>(2 * k)] = lo;
        m_bounds[static_cast<std::size_t>(2 * k + 1)] = hi;
    }
    // Six zeros mean that no limits were given, and the values become the full bounds. Otherwise
    // the given limits are kept and cut to the bounds.
    const bool unset = std::all_of(m_values.begin(), m_values.begin() + 6, [](double v) { return v == 0.0; });
    for (int i = 0; i < 6; ++i) {
        const double lo = m_bounds[static_cast<std::size_t>(i / 2 * 2)],
                     hi = m_bounds[static_cast<std::size_t>(i / 2 * 2 + 1)];
        double& value = m_values[static_cast<std::size_t>(i)];
        value = unset ? m_bounds[static_cast<std::size_t>(i)] : std::clamp(value, lo, hi);
    }
}

// Call before the dialog is initialised, as OnInitBoundary limits these values and the sliders are
// set from them. Points come as min and max per axis, and just their offset along that axis
// counts.
void ViewBoxAxisDialog::SetBoundaryPoints(const std::array<ON_3dPoint, 6>& points)
{
    const ON_3dVector axes[3] = {m_frame.xaxis, m_frame.yaxis, m_frame.zaxis};
    for (int k = 0; k < 3; ++k) {
        m_values[static_cast<std::size_t>(2 * k)] =
            (points[static_cast<std::size_t>(2 * k)] - m_frame.origin) * axes[k];
        m_values[static_cast<std::size_t>(2 * k + 1)] =
            (points[static_cast<std::size_t>(2 * k + 1)] - m_frame.origin) * axes[k];
    }
}

std::array<ON_Plane, 6> ViewBoxAxisDialog::CalcClipPlane() const
{
    const ON_3dVector axes[3] = {m_frame.xaxis, m_frame.yaxis, m_frame.zaxis};
    std::array<ON_Plane, 6> planes;
    for (int k = 0; k < 3; ++k) {
        // Normals point into the box, along the axis at the lower limit and against it at the
        // upper. Each plane is shifted 1e-5 outwards, so geometry exactly on a limit stays inside:
        // limits 2 and 5 give planes at 1.99999 and 5.00001.
        planes[static_cast<std::size_t>(2 * k)].CreateFromNormal(
            m_frame.origin + (m_values[static_cast<std::size_t>(2 * k)] - 1e-5) * axes[k], axes[k]);
        planes[static_cast<std::size_t>(2 * k + 1)].CreateFromNormal(
            m_frame.origin + (m_values[static_cast<std::size_t>(2 * k + 1)] + 1e-5) * axes[k], -axes[k]);
    }
    return planes;
}

}  // namespace KyUI
