/*
 * Lets the user create, move, relabel and delete balloons, circles with a text and leader lines,
 * on top of a view whose camera is to stay put. Outside viewer mode OnBeginTool takes the records
 * from the document and OnEndTool hands them back. A press grabs existing records through
 * HitTestRecords or picks an element for a new balloon; during the drag only the painting changes,
 * and the records follow on release. Positions are client pixels, and a balloon finds its leaders
 * through the ids in m_list2.
 */
#include "merovant/BalloonTool.h"

#include <kyfoundation/Strings.h>
#include <kyfoundation/Vector.h>
#include <kymodel/KymInstance.h>
#include <kymodel/KymShape.h>
#include <kyrender/KycPickFilter.h>
#include <kyrender/KyvRenderingContext.h>
#include <kyrender/KyvView.h>

#include <algorithm>
#include <cmath>

#include "merovant/BOMInstancePickTool.h"
#include "merovant/CTarvikApp.h"
#include "merovant/CTarvikDoc.h"
#include "merovant/CTarvikView.h"
#include "merovant/EditLabelDialog.h"
#include "merovant/InstancePath.h"
#include "merovant/PartsAssyCandidate.h"
#include "merovant/Resource.h"
#include "merovant/SelectPartsAssyDialog.h"
#include "merovant/TextFields.h"

namespace {

const Ky::vector4 kNormalColor(0.0f, 0.0f, 1.0f, 1.0f);
const Ky::vector4 kDraggedColor(1.0f, 0.0f, 0.0f, 1.0f);
const Ky::vector4 kRubberBandColor(0.0f, 0.0f, 0.0f, 1.0f);
const Ky::vector4 kCrossColor(1.0f, 0.0f, 0.0f, 1.0f);
const Ky::vector4 kGuideBandColor(0.15f, 0.15f, 0.5f, 0.5f);
const float kGuideTextColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};

bool InViewerMode()
{
    const auto* app = dynamic_cast<CTarvikApp*>(AfxGetApp());
    return app && app->IsViewerMode();
}

// The type tag is tested before the static_cast, so a null record or one of another type gives
// null. The pointer is borrowed from the record and must not outlive it.
C3DPlaceData_Balloon* AsBalloon(const std::shared_ptr<C3DPlaceData>& record)
{
    return record && record->GetType() == C3DPlaceData::TYPE_BALLOON ? static_cast<C3DPlaceData_Balloon*>(record.get())
                                                                     : nullptr;
}

C3DPlaceData_Leader* AsLeader(const std::shared_ptr<C3DPlaceData>& record)
{
    return record && record->GetType() == C3DPlaceData::TYPE_LEADER ? static_cast<C3DPlaceData_Leader*>(record.get())
                                                                    : nullptr;
}

// The link goes one way: a balloon lists its leaders' ids, and a leader does not name its balloon.
// Finding the balloon of a leader therefore means going through all records with this test.
bool Lists(const C3DPlaceData_Balloon& balloon, const std::wstring& leaderId)
{
    return std::find(balloon.m_list2.begin(), balloon.m_list2.end(), leaderId) != balloon.m_list2.end();
}

// The largest number after the prefix among the ids; an id shorter than its prefix counts as 0.
std::wstring NextId(const std::vector<std::wstring>& ids, const std::wstring& prefix)
{
    long long n = 0;
    for (const std::wstring& id : ids)
        n = std::max<long long>(n, id.size() < prefix.size() ? 0 : WToI(std::wstring_view(id).substr(prefix.size())));
    // With balloon_2 and balloon_7 present the next id is balloon_8, so gaps are not filled; with
    // no ids at all it is balloon_1.
    return prefix + std::to_wstring(n + 1);
}

void Move(std::pair<int, int>& point, CSize delta)
{
    point.first += delta.cx;
    point.second += delta.cy;
}

// The point a drag moves: the grabbed one, or the last when the index names none.
std::size_t MovedPointIndex(std::size_t grabbed, std::size_t count)
{
    // The count must not be 0, or count - 1 would wrap around; the callers ask for at least two
    // points first. After a balloon was grabbed the index is kNoPoint, and the last point, the one
    // at the circle, is moved.
    return grabbed < count ? grabbed : count - 1;
}

}  // namespace

std::shared_ptr<C3DPlaceData_Balloon> MakeBalloonRecord()
{
    return std::make_shared<C3DPlaceData_Balloon>();
}

BalloonTool::BalloonTool() : m_guideText(Ky::LoadResourceString(IDS_BALLOON_GUIDE)) {}

BalloonTool::~BalloonTool() = default;

void BalloonTool::OnBeginTool()
{
    // In viewer mode the records and the radius came with the message that installed the tool.
    if (InViewerMode()) return;
    Ky::KyvView* view = GetView();
    if (!view) return;
    if (const auto* doc = dynamic_cast<CTarvikDoc*>(view->GetDocument())) {
        m_records = doc->GetPlaceData();
        m_recordsModel = doc->GetKymModel();
    }
    // In pixels, like the positions of the records; both the drawing and the hit test use it.
    m_radius = 18.0;
    // A stored work plane means that balloons were begun earlier: the view is set from it and no
    // question is asked. Otherwise the current view is captured as the work plane once the user
    // agrees.
    for (const auto& record : m_records)
        if (record && record->GetType() == C3DPlaceData::TYPE_WORKPLANE) {
            static_cast<const C3DPlaceData_WorkPlane&>(*record).ApplyToView(*view);
            return;
        }
    if (AfxMessageBox(IDS_BALLOON_START, MB_YESNO) != IDYES) {
        CTarvikView* target = GetActiveTarvikView();
        if (!target) target = dynamic_cast<CTarvikView*>(view);
        // Replaces this tool at once; its OnEndTool hands back the records unchanged.
        if (target) SetDefaultPickTool(target);
        return;
    }
    auto plane = std::make_shared<C3DPlaceData_WorkPlane>();
    plane->CaptureFromView(*view);
    // Added to the tool's list only; it reaches the document with the other records in OnEndTool.
    m_records.push_back(plane);
}

void BalloonTool::OnEndTool()
{
    if (InViewerMode()) return;
    // Taken out of the member, so that the tool keeps no hold on the model after it has ended.
    const auto model = std::move(m_recordsModel);
    Ky::KyvView* view = GetView();
    auto* doc = view ? dynamic_cast<CTarvikDoc*>(view->GetDocument()) : nullptr;
    // After a load the document holds the new data's records; the copy belongs to the data that were replaced.
    if (doc && doc->GetKymModel() == model) doc->SetPlaceData(m_records);
}

bool BalloonTool::OnMouseMove(UINT, CPoint)
{
    // OnDraw reads the cursor position itself, so a repaint is all a drag needs. RDW_UPDATENOW
    // paints at once instead of waiting for the next paint message, which keeps the preview close
    // to the cursor.
    if (m_bCreating || m_bEditing)
        if (Ky::KyvView* view = GetView())
            view->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    return true;
}

// Leaves the view alone: the balloons are stored in pixels and would no longer sit at their parts
// after a zoom.
bool BalloonTool::OnMouseWheel(UINT, short, CPoint)
{
    return true;
}

// Without Ctrl, existing records come first, and an element is picked only where none was hit.
// With Ctrl a click deletes what the hit test selected, so a balloon takes its leaders along.
bool BalloonTool::OnLButtonDown(UINT flags, CPoint pt)
{
    if (!(flags & MK_CONTROL)) {
        Ky::KyvView* view = GetView();
        m_pickInfo.Reset();
        if (HitTestRecords(pt)) {
            m_dragStartPoint = pt;
            m_bEditing = true;
            if (view) view->SetCapture();
            return true;
        }
        m_pickInfo = PickElementAt(pt);
        if (!m_pickInfo.GetElement()) return true;
        CalcAnchorPoint();
        m_bCreating = true;
        // The view is not null here: PickElementAt gives an empty result without one, and the test
        // above has returned in that case.
        view->SetCapture();
        return true;
    }
    if (!HitTestRecords(pt)) return true;
    for (const auto& selected : m_selectedRecords) {
        const auto it = std::find(m_records.begin(), m_records.end(), selected);
        if (it != m_records.end()) m_records.erase(it);
    }
    m_selectedRecords.clear();
    InvalidateView();
    SetDocumentModified();
    return true;
}

// The capture is released first because CreateBalloon may open a message box or a dialog, which
// needs the mouse. The two mode flags are cleared last, so a paint during that dialog still shows
// the drag in progress.
bool BalloonTool::OnLButtonUp(UINT, CPoint pt)
{
    ::ReleaseCapture();
    const bool dragged = m_bCreating || m_bEditing;
    if (m_bCreating)
        CreateBalloon(pt);
    else if (m_bEditing)
        MoveSelectedRecords(pt);
    if (dragged) SetDocumentModified();
    m_bCreating = false;
    m_bEditing = false;
    return true;
}

bool BalloonTool::OnLButtonDblClk(UINT, CPoint pt)
{
    m_pickInfo.Reset();
    if (!HitTestRecords(pt)) return false;
    // A hit on the last point of a leader selects its balloon as well, so a double click there
    // edits the text too. A hit that brings no balloon is reported as not handled.
    const auto it = std::find_if(m_selectedRecords.begin(), m_selectedRecords.end(),
                                 [](const auto& record) { return AsBalloon(record) != nullptr; });
    if (it == m_selectedRecords.end()) return false;
    // The record stays alive through the dialog even if a paint empties the selection.
    const std::shared_ptr<C3DPlaceData> record = *it;
    C3DPlaceData_Balloon* balloon = AsBalloon(record);
    EditLabelDialog dialog;
    dialog.m_text = balloon->m_text.c_str();
    if (dialog.DoModal() == IDOK) {
        balloon->m_text = static_cast<LPCWSTR>(dialog.m_text);
        InvalidateView();
    }
    return true;
}

// Looks for a face or a mesh within two pixels to each side of the point. An empty result stands
// for no hit as well as for no view, so callers test GetElement().
Ky::KyvSelectionInfo BalloonTool::PickElementAt(CPoint pt) const
{
    Ky::KyvView* view = GetView();
    if (!view) return {};
    Ky::KycPickFilter filter;
    filter.SetAll(false);
    filter.m_bFace = true;
    filter.m_bMesh = true;
    std::vector<Ky::KyvSelectionInfo> hits;
    if (view->PickElements(CRect(pt.x - 2, pt.y - 2, pt.x + 2, pt.y + 2), &filter, hits, true, false) && !hits.empty())
        return hits.front();
    return {};
}

// The anchor is the projected centre of the picked instance's bounding box, not the point clicked,
// so in an unchanged view each balloon dragged from the same occurrence starts at the same pixel.
// With no instance path the shape's own box is used.
void BalloonTool::CalcAnchorPoint()
{
    Ky::KyvView* view = GetView();
    Ky::KyvRenderingContext* rc = view ? view->GetWindowRenderingContext() : nullptr;
    if (!rc) return;
    const auto& path = m_pickInfo.GetInstancePath();
    ON_BoundingBox box;
    if (path.empty()) {
        const boost::intrusive_ptr<Ky::KymShape> shape = m_pickInfo.GetElement();
        if (!shape || !shape->CalcBoundingBox(box)) return;
    } else if (!path.back() || !path.back()->CalcBoundingBox(box, false, true)) {
        return;
    }
    // The last instance's own transform is in its box already; the ones above it place the box.
    const std::vector<boost::intrusive_ptr<Ky::KymInstance>> above(path.begin(),
                                                                   path.empty() ? path.end() : path.end() - 1);
    // With path [A, B, C] the box comes from C and is placed by A and B together. Applying C here
    // too would count its transform twice.
    box.Transform(ComposeInstancePath(above));
    std::vector<ON_2dPoint> screen;
    rc->CalcWorldToScreen(std::vector<ON_3dPoint>{box.Center()}, screen);
    if (screen.empty()) return;
    m_anchorPoint = CPoint(static_cast<int>(screen.front().x), static_cast<int>(screen.front().y));
}

// The first record hit in list order wins. This is more than a query: it replaces
// m_selectedRecords and may change the grabbed point, and OnDraw calls it to find the hovered
// records.
bool BalloonTool::HitTestRecords(CPoint pt)
{
    m_selectedRecords.clear();
    for (const auto& record : m_records) {
        if (AsBalloon(record) && HitTestBalloon(record, pt)) return true;
        if (AsLeader(record) && HitTestLeader(record, pt)) return true;
    }
    return false;
}

bool BalloonTool::HitTestBalloon(const std::shared_ptr<C3DPlaceData>& record, CPoint pt)
{
    const C3DPlaceData_Balloon* balloon = AsBalloon(record);
    if (!balloon) return false;
    // Widened to 64 bits before subtracting, so that neither the difference nor the squares
    // overflow an int.
    const long long dx = static_cast<long long>(pt.x) - balloon->m_x, dy = static_cast<long long>(pt.y) - balloon->m_y;
    // The circle is enlarged by 3 pixels for grabbing. With radius 18 the limit is 21, or 441
    // squared: an offset of (14, 14) gives 392 and hits, (15, 15) gives 450 and misses.
    const double reach = m_radius + 3.0;
    if (static_cast<double>(dx * dx + dy * dy) > reach * reach) return false;
    m_selectedRecords.push_back(record);
    // No single leader point is grabbed; the leaders selected below then move with their last
    // point, the one at the circle.
    m_grabbedPointIndex = kNoPoint;
    for (const auto& other : m_records)
        if (const C3DPlaceData_Leader* leader = AsLeader(other); leader && Lists(*balloon, leader->m_id))
            m_selectedRecords.push_back(other);
    return true;
}

// Only the points of a leader can be grabbed, not the line between them. A point reacts within 6
// pixels in each direction, and the first one in range wins.
bool BalloonTool::HitTestLeader(const std::shared_ptr<C3DPlaceData>& record, CPoint pt)
{
    m_grabbedPointIndex = kNoPoint;
    const C3DPlaceData_Leader* leader = AsLeader(record);
    if (!leader) return false;
    const auto& points = leader->m_points;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (std::abs(static_cast<long long>(pt.x) - points[i].first) >= 7 ||
            std::abs(static_cast<long long>(pt.y) - points[i].second) >= 7)
            continue;
        m_selectedRecords.push_back(record);
        m_grabbedPointIndex = i;
        // The last point sits on the balloon's circle, so grabbing it takes the balloon along. Any
        // other point selects the leader alone, and the balloon stays in place when it is dragged.
        if (i + 1 == points.size())
            for (const auto& other : m_records)
                if (const C3DPlaceData_Balloon* balloon = AsBalloon(other); balloon && Lists(*balloon, leader->m_id))
                    m_selectedRecords.push_back(other);
        return true;
    }
    return false;
}

// Gives the point of the circle that faces another point. With centre (100, 100), toward (100, 50)
// and radius 18 the direction is (0, -1) and the result (100, 82).
CPoint BalloonTool::PointOnCircle(CPoint centre, CPoint toward, CPoint fallback) const
{
    ON_2dVector d(static_cast<double>(toward.x) - centre.x, static_cast<double>(toward.y) - centre.y);
    // No direction when the two coincide: the point stays where it was.
    if (!d.Unitize()) return fallback;
    return CPoint(static_cast<int>(centre.x + d.x * m_radius), static_cast<int>(centre.y + d.y * m_radius));
}

void BalloonTool::CreateBalloon(CPoint pt)
{
    // A release on the anchor itself creates nothing.
    if (pt == m_anchorPoint) return;
    Ky::KyvView* view = GetView();
    const auto* doc = view ? dynamic_cast<CTarvikDoc*>(view->GetDocument()) : nullptr;
    std::vector<PartsAssyCandidate> targets;
    if (doc) CollectBalloonTargets(*doc, m_pickInfo, targets);
    if (targets.empty()) {
        AfxMessageBox(IDS_BALLOON_NO_TARGET, MB_OK);
        return;
    }
    // Puts the outermost assembly first for the dialog. The index it returns applies to this
    // reversed order; a single target is taken without asking.
    std::reverse(targets.begin(), targets.end());
    std::size_t chosen = 0;
    if (targets.size() > 1) {
        SelectPartsAssyDialog dialog;
        dialog.m_title = Ky::LoadResourceString(IDS_BALLOON_TARGET_TITLE);
        dialog.m_targets = targets;
        if (dialog.DoModal() != IDOK || dialog.m_selectedIndex < 0 ||
            dialog.m_selectedIndex >= static_cast<int>(targets.size()))
            return;
        chosen = static_cast<std::size_t>(dialog.m_selectedIndex);
    }
    const std::wstring balloonId = MakeNewBalloonId();
    const std::wstring leaderId = MakeNewLeaderId();

    auto balloon = MakeBalloonRecord();
    balloon->m_id = balloonId;
    balloon->m_text = MakeNextBalloonNumber();
    balloon->m_nKind = 0;
    // m_list1 names the instance the balloon stands for, m_list2 its leaders. The leader's id has
    // to be the one given to the leader record below, or hit tests and moves would not find the
    // two together.
    balloon->m_list1 = {targets[chosen].m_instanceId};
    balloon->m_list2 = {leaderId};
    balloon->m_x = pt.x;
    balloon->m_y = pt.y;
    m_records.push_back(balloon);

    auto leader = std::make_shared<C3DPlaceData_Leader>();
    leader->m_id = leaderId;
    leader->m_nKind = 0;
    const CPoint end = PointOnCircle(pt, m_anchorPoint, pt);
    // The order is fixed: the first point is at the part and the last at the circle. HitTestLeader
    // and MoveSelectedRecords rely on the last one belonging to the balloon.
    leader->m_points = {{m_anchorPoint.x, m_anchorPoint.y}, {end.x, end.y}};
    m_records.push_back(leader);
    InvalidateView();
}

// Applies the whole drag in one step, then lets the affected leaders meet their circles again.
// That second pass runs after all shifts, since it needs the final positions of balloons and
// points.
void BalloonTool::MoveSelectedRecords(CPoint pt)
{
    const CSize delta(pt.x - m_dragStartPoint.x, pt.y - m_dragStartPoint.y);
    std::vector<C3DPlaceData_Balloon*> reattach;
    for (const auto& record : m_selectedRecords) {
        if (C3DPlaceData_Balloon* balloon = AsBalloon(record)) {
            balloon->m_x += delta.cx;
            balloon->m_y += delta.cy;
            reattach.push_back(balloon);
        } else if (C3DPlaceData_Leader* leader = AsLeader(record)) {
            // A leader without a line (loaded that way) stays as it is.
            const std::size_t count = leader->m_points.size();
            if (count < 2) continue;
            Move(leader->m_points[MovedPointIndex(m_grabbedPointIndex, count)], delta);
            // The point before the last sets the direction in which the leader meets the circle,
            // so moving either of the last two calls for a new end point. For a leader of two
            // points that is the case with both. kNoPoint, left by a grabbed balloon, passes the
            // test as well.
            if (m_grabbedPointIndex >= count - 2)
                for (const auto& other : m_records)
                    if (C3DPlaceData_Balloon* balloon = AsBalloon(other); balloon && Lists(*balloon, leader->m_id))
                        reattach.push_back(balloon);
        }
    }
    // A balloon moved with its leader is collected twice, once for itself and once through the
    // leader. Sorting the pointers brings equal ones together for unique; the order has no other
    // meaning.
    std::sort(reattach.begin(), reattach.end());
    reattach.erase(std::unique(reattach.begin(), reattach.end()), reattach.end());
    for (const C3DPlaceData_Balloon* balloon : reattach)
        for (const auto& record : m_records) {
            C3DPlaceData_Leader* leader = AsLeader(record);
            if (!leader || leader->m_points.size() < 2 || !Lists(*balloon, leader->m_id)) continue;
            auto& points = leader->m_points;
            const auto& before = points[points.size() - 2];
            // The end point is computed afresh from the balloon's position. Its shifted value
            // counts only as the fallback when the point before it coincides with the centre.
            const CPoint last = PointOnCircle(CPoint(balloon->m_x, balloon->m_y), CPoint(before.first, before.second),
                                              CPoint(points.back().first, points.back().second));
            points.back() = {last.x, last.y};
        }
    InvalidateView();
    m_selectedRecords.clear();
}

std::wstring BalloonTool::MakeNewBalloonId() const
{
    std::vector<std::wstring> ids;
    for (const auto& record : m_records)
        if (const C3DPlaceData_Balloon* balloon = AsBalloon(record)) ids.push_back(balloon->m_id);
    return NextId(ids, L"balloon_");
}

std::wstring BalloonTool::MakeNewLeaderId() const
{
    std::vector<std::wstring> ids;
    for (const auto& record : m_records)
        if (const C3DPlaceData_Leader* leader = AsLeader(record)) ids.push_back(leader->m_id);
    return NextId(ids, L"leader_");
}

// Goes by the texts, not the ids: after a balloon is relabelled 20, the next one gets 21 if no
// text is higher.
std::wstring BalloonTool::MakeNextBalloonNumber() const
{
    long long n = 0;
    for (const auto& record : m_records)
        if (const C3DPlaceData_Balloon* balloon = AsBalloon(record)) n = std::max<long long>(n, WToI(balloon->m_text));
    return std::to_wstring(n + 1);
}

// Paints from back to front: the records at rest, then the new line or the records being moved,
// then the guide band. While nothing is dragged, it also finds the records under the cursor.
void BalloonTool::OnDraw(Ky::KyvRenderingContext* rc)
{
    Ky::KyvView* view = GetView();
    if (!view || !rc) return;
    for (const Ky::KyvSelectionInfo& element : m_highlightedElements)
        view->DrawSelectedElement(element, m_highlightColor, rc, false, false);

    CPoint cursor;
    ::GetCursorPos(&cursor);
    view->ScreenToClient(&cursor);
    const bool dragging = m_bCreating || m_bEditing;
    // The hovered records are drawn in red where they are.
    if (!dragging && HitTestRecords(cursor)) m_dragStartPoint = cursor;

    const auto isSelected = [this](const std::shared_ptr<C3DPlaceData>& record) {
        return std::find(m_selectedRecords.begin(), m_selectedRecords.end(), record) != m_selectedRecords.end();
    };
    for (const auto& record : m_records) {
        if (isSelected(record)) continue;
        if (const C3DPlaceData_Balloon* balloon = AsBalloon(record))
            DrawBalloon(rc, *balloon, false);
        else if (const C3DPlaceData_Leader* leader = AsLeader(record))
            DrawLeader(rc, *leader, false);
    }

    if (m_bCreating) {
        rc->DrawScreenLines({{m_anchorPoint, cursor}}, {kRubberBandColor}, nullptr);
        rc->DrawScreenCrossPoint(m_anchorPoint, 4, {kCrossColor});
        rc->DrawScreenCrossPoint(cursor, 4, {kCrossColor});
    } else {
        // During a hover the start point was just set to the cursor, so the shift is zero and the
        // records are drawn in place. During a drag it is the distance covered so far.
        const CSize delta(cursor.x - m_dragStartPoint.x, cursor.y - m_dragStartPoint.y);
        for (const auto& record : m_selectedRecords) {
            if (const C3DPlaceData_Balloon* balloon = AsBalloon(record)) {
                // The shift goes to a copy; the record itself changes once, in
                // MoveSelectedRecords. Changing it here would add the shift again with each paint.
                C3DPlaceData_Balloon moved = *balloon;
                moved.m_x += delta.cx;
                moved.m_y += delta.cy;
                DrawBalloon(rc, moved, true);
            } else if (const C3DPlaceData_Leader* leader = AsLeader(record)) {
                C3DPlaceData_Leader moved = *leader;
                if (moved.m_points.size() >= 2)
                    Move(moved.m_points[MovedPointIndex(m_grabbedPointIndex, moved.m_points.size())], delta);
                DrawLeader(rc, moved, true);
            }
        }
    }
    // A hover lasts until this paint; a drag keeps its records until the release.
    if (!dragging) m_selectedRecords.clear();

    const std::wstring guide = GetGuideText();
    if (guide.empty()) return;
    CRect client;
    view->GetClientRect(&client);
    CRect measured;
    // The first call only measures. The band has to be filled before the text is drawn, or it
    // would cover it, and its height is known only after measuring.
    rc->DrawScreenTextInRect(guide.c_str(), client, kGuideTextColor, 0, true, &measured);
    measured.left = client.left;
    measured.right = client.right;
    rc->FillScreenRect(measured, kGuideBandColor);
    rc->DrawScreenTextInRect(guide.c_str(), client, kGuideTextColor, 0, false, nullptr);
}

void BalloonTool::DrawBalloon(Ky::KyvRenderingContext* rc, const C3DPlaceData_Balloon& balloon, bool dragged) const
{
    const Ky::vector4& color = dragged ? kDraggedColor : kNormalColor;
    constexpr int kSegments = 32;
    std::vector<CPoint> circle;
    circle.reserve(kSegments);
    for (int i = 0; i < kSegments; ++i) {
        // Steps of pi / 16 make 32 points for the full turn of 2 pi, so kSegments and this divisor
        // have to change together.
        const double angle = i * ON_PI / 16.0;
        circle.emplace_back(static_cast<int>(std::cos(angle) * m_radius + balloon.m_x),
                            static_cast<int>(std::sin(angle) * m_radius + balloon.m_y));
    }
    std::vector<std::pair<CPoint, CPoint>> segments;
    segments.reserve(kSegments);
    // The modulo closes the circle by joining point 31 to point 0.
    for (int i = 0; i < kSegments; ++i) segments.emplace_back(circle[i], circle[(i + 1) % kSegments]);
    rc->DrawScreenLines(segments, {color}, nullptr);

    const int r = static_cast<int>(m_radius);
    CRect square(balloon.m_x - r, balloon.m_y - r, balloon.m_x + r, balloon.m_y + r);
    CRect measured;
    // Passes the colour as an array of floats through the address of its first component, so the
    // four components must lie next to each other in memory.
    rc->DrawScreenTextInRect(balloon.m_text.c_str(), square, &color.x, 1, true, &measured);
    // Shifts the rectangle by the distance between its centre and the centre of the measured text,
    // so that the text lands in the middle of the circle. If the text was measured around y = 90
    // in a square around y = 100, the shift is 10 down.
    square.OffsetRect((square.left + square.right) / 2 - (measured.left + measured.right) / 2,
                      (square.top + square.bottom) / 2 - (measured.top + measured.bottom) / 2);
    rc->DrawScreenTextInRect(balloon.m_text.c_str(), square, &color.x, 1, false, nullptr);
}

void BalloonTool::DrawLeader(Ky::KyvRenderingContext* rc, const C3DPlaceData_Leader& leader, bool dragged) const
{
    const auto& points = leader.m_points;
    if (points.size() < 2) return;
    std::vector<std::pair<CPoint, CPoint>> segments;
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        segments.emplace_back(CPoint(points[i].first, points[i].second),
                              CPoint(points[i + 1].first, points[i + 1].second));
    rc->DrawScreenLines(segments, {dragged ? kDraggedColor : kNormalColor}, nullptr);
}

void BalloonTool::InvalidateView() const
{
    if (Ky::KyvView* view = GetView()) view->InvalidateRect(nullptr, TRUE);
}

void BalloonTool::SetDocumentModified() const
{
    if (Ky::KyvView* view = GetView())
        if (CDocument* doc = view->GetDocument()) doc->SetModifiedFlag(TRUE);
}
