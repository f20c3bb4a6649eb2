#pragma once
// Ky::KyuGraphicalDebugger: lets algorithm code show curves, points, planes and polylines in a 3D view and wait
// until the developer ends the display with Enter (go on) or Esc (stop).
#include <afxwin.h>

#include <opennurbs.h>

#include <memory>
#include <vector>

namespace Ky {

class KyvView;
class KyuLimitPlane;
class KycHighlightTool;

class KyuGraphicalDebugger {
public:
    // Without a view, the active view of the main MDI frame's active child, when there is one.
    explicit KyuGraphicalDebugger(KyvView* view = nullptr);
    KyuGraphicalDebugger(const KyuGraphicalDebugger&) = default;
    KyuGraphicalDebugger& operator=(const KyuGraphicalDebugger&) = default;
    virtual ~KyuGraphicalDebugger();

    void AddCurve(const ON_Curve& curve, const ON_Color& color);
    void AddPlane(const KyuLimitPlane& plane, const ON_Color& color);
    void AddPoint(const ON_3dPoint& point, const ON_Color& color);
    void AddPolyline(const std::vector<ON_3dPoint>& polyline, const ON_Color& color);
    // Also marks the curve's start, taken as it stands in parameter space, in white.
    void AddUVCurve(const ON_Curve& uvCurve, const ON_Surface& surface, const ON_Color& color);
    void AddUVPolyline(const std::vector<ON_2dPoint>& uv, const ON_Surface& surface, const ON_Color& color);
    void Clear();

    // The caption formatted as CString::Format does; false without a view or when the developer stopped.
    template <class... Args>
    bool Display(const wchar_t* format, const Args&... args)
    {
        CString caption;
        caption.Format(format, args...);
        return DisplayCaption(caption);
    }

    std::shared_ptr<KycHighlightTool> GetHighlightTool() const { return m_highlightTool; }
    void SetHighlightTool(std::shared_ptr<KycHighlightTool> tool) { m_highlightTool = std::move(tool); }

private:
    bool DisplayCaption(const CString& caption);

    KyvView* m_view;
    std::shared_ptr<KycHighlightTool> m_highlightTool;
};

}  // namespace Ky
