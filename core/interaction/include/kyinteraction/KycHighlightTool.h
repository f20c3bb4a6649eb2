#pragma once
// Ky::KycHighlightTool: shows points, polylines, curves and limited planes in a view with a message and waits in
// a modal pick for Enter (go on) or Esc (stop); the tool must be the view's current tool meanwhile.
#include <afxwin.h>

#include <opennurbs.h>

#include <utility>
#include <vector>

#include "kyinteraction/KycPickTool.h"
#include "kyrender/KyuLimitPlane.h"

namespace Ky {

class KycHighlightTool : public KycPickTool {
public:
    KycHighlightTool();
    ~KycHighlightTool() override;

    void AddPoint(const ON_3dPoint& point, const ON_Color& color);
    void AddPolyline(const std::vector<ON_3dPoint>& polyline, const ON_Color& color);
    // Curves are kept as their polyline approximation; one the conversion refuses is left out.
    void AddCurve(const ON_Curve& curve, const ON_Color& color);
    void AddUVCurve(const ON_Curve& uvCurve, const ON_Surface& surface, const ON_Color& color);
    void AddUVPolyline(const std::vector<ON_2dPoint>& uv, const ON_Surface& surface, const ON_Color& color);
    void AddPlane(const KyuLimitPlane& plane, const ON_Color& color);
    void Clear();
    // True when the user ended with Enter; false for Esc, a close request or a quit.
    bool Highlight(const CString& message);

    void OnDraw(KyvRenderingContext* rc) override;
    bool OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;

    const std::vector<std::pair<ON_3dPoint, ON_Color>>& GetPoints() const { return m_points; }
    const std::vector<std::pair<std::vector<ON_3dPoint>, ON_Color>>& GetPolylines() const { return m_polylines; }
    const std::vector<std::pair<KyuLimitPlane, ON_Color>>& GetPlanes() const { return m_planes; }

private:
    class WidgetBox;
    // One pass over everything; colours as given or with their alpha scaled.
    void DrawGeometry(KyvRenderingContext* rc, double alphaScale) const;

    std::vector<std::pair<ON_3dPoint, ON_Color>> m_points;
    std::vector<std::pair<std::vector<ON_3dPoint>, ON_Color>> m_polylines;
    std::vector<std::pair<KyuLimitPlane, ON_Color>> m_planes;
};

}  // namespace Ky
