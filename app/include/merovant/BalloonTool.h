#pragma once
// BalloonTool: numbered balloons with leaders from a part, in pixels of the view's client area. They only match the
// model for one camera and window size, which the document's first work-plane record keeps; the tool restores it
// when it starts and holds the camera still while it is current.
#include <kyrender/KycTool.h>
#include <kyrender/KyvSelectionInfo.h>

#include <opennurbs.h>

#include <boost/intrusive_ptr.hpp>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "merovant/PlaceData.h"

namespace Ky {
class KymModel;
class KyvRenderingContext;
}  // namespace Ky

// A new balloon record: type 3, empty id and text, kind 0, three empty lists, centre (0, 0).
std::shared_ptr<C3DPlaceData_Balloon> MakeBalloonRecord();

class BalloonTool : public Ky::KycTool {
public:
    // The grabbed-point index of a hit that grabbed no leader point.
    static constexpr std::size_t kNoPoint = static_cast<std::size_t>(-1);

    BalloonTool();
    ~BalloonTool() override;

    void OnBeginTool() override;
    void OnEndTool() override;
    void OnDraw(Ky::KyvRenderingContext* rc) override;
    bool OnMouseMove(UINT flags, CPoint pt) override;
    bool OnMouseWheel(UINT flags, short delta, CPoint pt) override;
    bool OnLButtonDown(UINT flags, CPoint pt) override;
    bool OnLButtonUp(UINT flags, CPoint pt) override;
    bool OnLButtonDblClk(UINT flags, CPoint pt) override;
    // The camera stays as the work plane set it: the other buttons and the keys are taken and do nothing.
    bool OnRButtonDown(UINT, CPoint) override { return true; }
    bool OnRButtonUp(UINT, CPoint) override { return true; }
    bool OnRButtonDblClk(UINT, CPoint) override { return true; }
    bool OnMButtonDown(UINT, CPoint) override { return true; }
    bool OnMButtonUp(UINT, CPoint) override { return true; }
    bool OnMButtonDblClk(UINT, CPoint) override { return true; }
    bool OnKeyDown(UINT, UINT, UINT) override { return true; }
    bool OnKeyUp(UINT, UINT, UINT) override { return true; }

    virtual std::wstring GetGuideText() const { return m_guideText; }
    virtual void ClearHighlightedElements() { m_highlightedElements.clear(); }

    // The front-most face or mesh within two pixels of the point; empty when there is none.
    Ky::KyvSelectionInfo PickElementAt(CPoint pt) const;
    // The projected centre of the picked part's box (the whole part's, not the face's) into m_anchorPoint.
    void CalcAnchorPoint();
    bool HitTestRecords(CPoint pt);
    bool HitTestBalloon(const std::shared_ptr<C3DPlaceData>& record, CPoint pt);
    bool HitTestLeader(const std::shared_ptr<C3DPlaceData>& record, CPoint pt);
    void CreateBalloon(CPoint pt);
    void MoveSelectedRecords(CPoint pt);
    std::wstring MakeNewBalloonId() const;
    std::wstring MakeNewLeaderId() const;
    std::wstring MakeNextBalloonNumber() const;
    void DrawBalloon(Ky::KyvRenderingContext* rc, const C3DPlaceData_Balloon& balloon, bool dragged) const;
    void DrawLeader(Ky::KyvRenderingContext* rc, const C3DPlaceData_Leader& leader, bool dragged) const;

    bool m_bCreating = false;
    bool m_bEditing = false;
    Ky::KyvSelectionInfo m_pickInfo;
    CPoint m_anchorPoint{0, 0};
    std::vector<std::shared_ptr<C3DPlaceData>> m_selectedRecords;
    std::size_t m_grabbedPointIndex = kNoPoint;
    CPoint m_dragStartPoint{0, 0};
    std::vector<std::shared_ptr<C3DPlaceData>> m_records;
    std::wstring m_guideText;
    double m_radius = 18.0;
    ON_Color m_highlightColor{255, 0, 0, 127};
    std::vector<Ky::KyvSelectionInfo> m_highlightedElements;

private:
    // The point where the line from the centre toward `toward` meets the circle; `fallback` when the two coincide.
    CPoint PointOnCircle(CPoint centre, CPoint toward, CPoint fallback) const;
    void InvalidateView() const;
    void SetDocumentModified() const;

    // The model of the document whose records the tool took: a load that replaced it makes them another's.
    boost::intrusive_ptr<Ky::KymModel> m_recordsModel;
};
