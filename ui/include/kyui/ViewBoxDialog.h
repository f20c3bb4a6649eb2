#pragma once
// KyUI::ViewBoxBaseDialog<T>: a clipping box for a 3D view (minimum and maximum on three axes and a radius R, each
// an edit field with a slider), pushed to the view on every change; subclasses say what the box means.
// KyUI::ViewBoxAxisDialog measures the box along the axes of a plane.
#include <opennurbs.h>

#include <array>

#include "kyui/ModelessWaitDialog.h"

namespace Ky {
class KyvView;
}

namespace KyUI {

template <class T>
class ViewBoxBaseDialog : public ModelessWaitDialog {
public:
    // 0: no Trim button; 1: Apply and Trim; 2: Trim in the place of Apply.
    enum ClipMode { ClipModeNone = 0, ClipModeApplyAndTrim = 1, ClipModeTrimOnly = 2 };
    enum { IDD = 2121 };
    // Values and bounds in order: X min, X max, Y min, Y max, Z min, Z max, R (the bound: R maximum).
    enum { VALUE_R = 6, VALUE_COUNT = 7 };

    ViewBoxBaseDialog(Ky::KyvView* view, ClipMode mode, CWnd* parent);
    // The window goes before the member sliders do.
    ~ViewBoxBaseDialog() override;
    // Edits that lose the focus while the window goes change nothing.
    BOOL DestroyWindow() override;

    void UpdateClipPlane();
    void ClearClipPlane();
    void RedrawForClipPlane();
    void EditToSlider(int index);
    void SliderToEdit(int index);
    T GetValue(int index) const { return m_values[static_cast<std::size_t>(index)]; }
    T GetBound(int index) const { return m_bounds[static_cast<std::size_t>(index)]; }
    CSliderCtrl& GetSlider(int index) { return m_sliders[static_cast<std::size_t>(index)]; }

protected:
    virtual void OnInitBoundary() = 0;
    virtual void OnUpdateClipPlane() = 0;
    virtual void OnClearClipPlane() = 0;
    virtual void OnTrimVoxel() {}

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnCancel() override;
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    bool OnEnKillfocusEdit(int index);
    afx_msg void OnEnKillfocusEditR();
    afx_msg void OnBnClickedApply();
    afx_msg void OnBnClickedTrim();
    DECLARE_MESSAGE_MAP()

    // The slider range 0 .. resolution of the X, Y, Z and R sliders.
    std::array<int, 4> m_resolution{};
    std::array<T, VALUE_COUNT> m_bounds{};
    std::array<T, VALUE_COUNT> m_values{};
    std::array<CSliderCtrl, VALUE_COUNT> m_sliders;
    Ky::KyvView* m_pView;
    ClipMode m_clipMode;

private:
    // Set while the window goes (from the destructor the subclass's operations are gone too).
    bool m_bClosing = false;
    int Resolution(int index) const { return m_resolution[static_cast<std::size_t>(index < VALUE_R ? index / 2 : 3)]; }
    // The position of value `index` for its slider, unclamped.
    int PositionOf(int index) const;
    void ApplyClipMode();
    void HideRRow();
};

extern template class ViewBoxBaseDialog<int>;
extern template class ViewBoxBaseDialog<double>;

class ViewBoxAxisDialog : public ViewBoxBaseDialog<double> {
    DECLARE_DYNAMIC(ViewBoxAxisDialog)
public:
    ViewBoxAxisDialog(Ky::KyvView* view, const ON_Plane& frame, ClipMode mode, CWnd* parent);
    // Values 2k and 2k + 1 from the offsets of points 2k and 2k + 1 along axis k (X, Y, normal).
    void SetBoundaryPoints(const std::array<ON_3dPoint, 6>& points);
    const ON_Plane& GetFrame() const { return m_frame; }

protected:
    void OnInitBoundary() override;
    // X min, X max, Y min, Y max, Z min, Z max; the normals point into the box widened by 1e-5.
    std::array<ON_Plane, 6> CalcClipPlane() const;

    ON_Plane m_frame;
};

}  // namespace KyUI
