#include "merovant/CalcSilhouetteCommand.h"

#include <afxwin.h>
#include <kyfoundation/RegistryUtil.h>
#include <kyfoundation/Strings.h>
#include <kyhlr/HLRCalcSilhouette.h>
#include <kyhlr/HLRError.h>
#include <kymodel/KyaVisitors.h>
#include <kymodel/KymBody.h>
#include <kymodel/KymModel.h>
#include <kymodel/KymPolyline.h>
#include <kyrender/KyvRenderingContext.h>
#include <kyrender/KyvView.h>
#include <kyui/TessellateUtil.h>
#include <kywin32/Termination.h>

#include <chrono>
#include <cmath>
#include <numbers>

#include "merovant/CTarvikView.h"
#include "merovant/CalcSilhouetteStrings.h"
#include "merovant/DrawingMeshes.h"
#include "merovant/ExternalControl.h"
#include "merovant/MessageMarks.h"
#include "merovant/MoveLines.h"
#include "merovant/SvgLineGroups.h"

namespace {

constexpr const wchar_t* kSvgSection = L"CalcSilhouetteCommand";
constexpr const wchar_t* kSvgFolderKey = L"OldFolder";
// Long enough for a window manager to give a new size; the drawing goes on in whatever state the view reached.
constexpr auto kWorkPlaneSettleLimit = std::chrono::seconds(5);

// The hidden-line removal goes on unless the program is told to end.
int GoOnUnlessEnding(long, long)
{
    return kywin32::IsTerminationRequested() ? 0 : 1;
}

// The message of the failure first, then what it met on the line after it.
void ShowSvgMessage(unsigned id, const std::wstring& cause = {})
{
    const std::wstring text = Ky::LoadResourceString(id) + (cause.empty() ? L"" : L"\n" + cause);
    AfxMessageBox(text.c_str(), MB_OK);
}

// "HLRModel.cpp:159: HLRModel::build(): Vertex index out of range."
std::wstring DescribeHLRError(const KyHLR::HLRError& error)
{
    std::wstring text;
    Ky::ConvertMBS2Unicode(error.File() + ":" + std::to_string(error.Line()) + ": " + error.what(), text);
    return text;
}

bool IsPathSeparator(wchar_t c)
{
    return c == L'/' || c == L'\\';
}

// One pass over the queue; false once the program is to quit (the quit message is put back for the main loop).
bool PumpQueueOnce()
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return true;
}

bool HasWorkPlaneCamera(const Ky::KyvView& view, const C3DPlaceData_WorkPlane& workPlane)
{
    return view.GetModelViewMatrix() == ON_Xform(workPlane.m_matrix) && view.GetScale() == workPlane.m_dScale &&
           view.GetViewAngle() == workPlane.m_dViewAngle;
}

// The record's camera at once: the angle first, so that the turn does not move the camera for a new angle.
void SetWorkPlaneCamera(Ky::KyvView& view, const C3DPlaceData_WorkPlane& workPlane)
{
    const std::uint64_t animation = view.GetAnimateTime();
    view.SetAnimateTime(0);
    view.SetViewAngle(workPlane.m_dViewAngle);
    view.ChangeViewDirection(ON_Xform(workPlane.m_matrix), workPlane.m_dScale, workPlane.m_dViewAngle);
    view.SetAnimateTime(animation);
}

bool HasWorkPlaneSize(const Ky::KyvView& view, const C3DPlaceData_WorkPlane& workPlane)
{
    CRect client;
    view.GetClientRect(&client);
    return client.Width() == workPlane.m_nWidth && client.Height() == workPlane.m_nHeight;
}

bool IsUsableReferenceDifference(double d)
{
    return std::isfinite(d) && d != 0.0;
}

// Adds the seconds from its construction to its end to `into`.
class AddSeconds {
public:
    explicit AddSeconds(double& into) : m_into(into) {}
    AddSeconds(const AddSeconds&) = delete;
    AddSeconds& operator=(const AddSeconds&) = delete;
    ~AddSeconds() { m_into += std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count(); }

private:
    double& m_into;
    const std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

}  // namespace

std::wstring SvgFolderOf(const std::wstring& path)
{
    std::size_t end = path.size();
    while (end > 0 && !IsPathSeparator(path[end - 1])) --end;  // the last element
    if (end == 0) return std::wstring();
    std::size_t folderEnd = end;
    while (folderEnd > 0 && IsPathSeparator(path[folderEnd - 1])) --folderEnd;
    // "/" and "C:\" keep their separator: without it they name another folder.
    if (folderEnd == 0 || (folderEnd == 2 && path[1] == L':')) return path.substr(0, folderEnd + 1);
    return path.substr(0, folderEnd);
}

void SettleViewOnWorkPlane(Ky::KyvView& view, const C3DPlaceData_WorkPlane& workPlane, bool resized)
{
    // What comes in meanwhile (the new size, a pending fit) may move the camera: it is set again until both hold.
    const auto deadline = std::chrono::steady_clock::now() + kWorkPlaneSettleLimit;
    for (;;) {
        const bool sized = !resized || HasWorkPlaneSize(view, workPlane);
        if (sized && !HasWorkPlaneCamera(view, workPlane)) SetWorkPlaneCamera(view, workPlane);
        if (sized && HasWorkPlaneCamera(view, workPlane)) break;
        if (std::chrono::steady_clock::now() >= deadline || !PumpQueueOnce()) break;
        ::Sleep(5);
    }
    // The resize's own messages (layout, paint) are through before the frame that sets the matrices.
    PumpQueueOnce();
    if (!HasWorkPlaneCamera(view, workPlane)) SetWorkPlaneCamera(view, workPlane);
    view.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
}

bool MakeRenderingContextCurrent(Ky::KyvView& view)
{
    auto isCurrent = [&view] {
        const Ky::KyvRenderingContext* rc = view.GetWindowRenderingContext();
        CRect viewport;
        ON_Xform projection(1.0);
        if (!rc || !view.OnCalcViewport(viewport, nullptr) ||
            !view.OnCalcProjectionMatrix(view.GetModelViewMatrix(), projection, viewport))
            return false;
        return rc->GetViewport() == viewport && rc->GetModelViewMatrix() == view.GetModelViewMatrix() &&
               rc->GetProjectionMatrix() == projection;
    };
    if (isCurrent()) return true;
    view.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    return isCurrent();
}

bool MapStrokesToWindow(std::vector<KyHLR::StrokeLine>& strokes, const CRect& client)
{
    if (strokes.empty() || strokes.front().m_points.size() != 2) return false;
    const ON_2dPoint r0 = strokes.front().m_points[0];
    const ON_2dPoint r1 = strokes.front().m_points[1];
    const double dx = r1.x - r0.x, dy = r1.y - r0.y;
    if (!IsUsableReferenceDifference(dx) || !IsUsableReferenceDifference(dy) || !std::isfinite(r0.x) ||
        !std::isfinite(r0.y))
        return false;
    strokes.erase(strokes.begin());
    const double sx = (client.right - client.left) / dx;
    const double sy = (client.bottom - client.top) / dy;
    for (KyHLR::StrokeLine& stroke : strokes)
        for (ON_2dPoint& p : stroke.m_points) {
            p.x = (p.x - r0.x) * sx + client.left;
            p.y = (p.y - r0.y) * sy + client.top;
        }
    return true;
}

void DropDotStrokes(std::vector<KyHLR::StrokeLine>& strokes)
{
    std::erase_if(strokes, [](const KyHLR::StrokeLine& stroke) {
        double length = 0.0;
        for (std::size_t i = 1; i < stroke.m_points.size() && length < kShortestDrawnStroke; ++i)
            length += stroke.m_points[i].DistanceTo(stroke.m_points[i - 1]);
        return !(length >= kShortestDrawnStroke);
    });
}

CalcSilhouetteCommand::CalcSilhouetteCommand(std::wstring path, std::wstring records)
    : m_path(std::move(path)), m_records(std::move(records))
{
}

std::wstring CalcSilhouetteCommand::AskSvgFilePath()
{
    std::wstring folder;
    Ky::RegistryUtil::Load(kSvgSection, kSvgFolderKey, folder);
    const std::wstring filter = Ky::LoadResourceString(IDS_SVG_FILE_FILTER);
    const std::wstring title = Ky::LoadResourceString(IDS_SVG_FILE_TITLE);
    CFileDialog dialog(FALSE, L"svg", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter.c_str(), nullptr, 0,
                       TRUE);
    dialog.m_ofn.lpstrInitialDir = folder.c_str();
    dialog.m_ofn.lpstrTitle = title.c_str();
    if (dialog.DoModal() != IDOK) return std::wstring();
    const std::wstring path = dialog.GetPathName().GetString();
    Ky::RegistryUtil::Save(kSvgSection, kSvgFolderKey, SvgFolderOf(path));
    return path;
}

void CalcSilhouetteCommand::OnCommand()
{
    if (m_path.empty()) m_path = AskSvgFilePath();
    if (m_path.empty()) return;

    std::vector<std::wstring> lines;
    SplitString(m_records, L"\n", lines);
    C3DPlaceData_WorkPlane workPlane;
    double radius = 0, sharpEdgeAngle = 0;
    std::array<LineAttrs, 6> lineAttrs;
    TextAttrs textAttrs;
    C3DPlaceDataList records;
    if (ParseBalloonMessage(lines, false, workPlane, radius, sharpEdgeAngle, lineAttrs, textAttrs, records)) {
        Ky::KyvView* view = GetActiveKyvView();
        if (!view) return;
        CRect client;
        view->GetClientRect(&client);
        const bool resized = workPlane.m_nWidth != client.Width() && workPlane.m_nHeight != client.Height();
        workPlane.ApplyToView(*view);
        SettleViewOnWorkPlane(*view, workPlane, resized);
    }
    // Every kind is computed; one switched off in the settings keeps its group, without style strings.
    for (LineAttrs& attrs : lineAttrs) attrs.bValid = true;
    CalcSilhouetteSvg(m_path, radius, sharpEdgeAngle, lineAttrs, textAttrs, records);
}

bool CalcSilhouetteCommand::CalcSilhouetteSvg(const std::wstring& path, double radius, double sharpEdgeAngle,
                                              const std::array<LineAttrs, 6>& lines, const TextAttrs& textAttrs,
                                              const C3DPlaceDataList& records)
{
    m_timings = Timings();
    const AddSeconds total(m_timings.total);
    KyHLR::ProjectorCriteria criteria;
    criteria.m_bSilhouette = lines[kSilhouetteRecord].bValid;
    criteria.m_bHiddenLine = lines[kHiddenRecord].bValid;
    criteria.m_bConcaveSharpEdge = lines[kConcaveSharpRecord].bValid;
    criteria.m_bConvexSharpEdge = lines[kConvexSharpRecord].bValid;
    criteria.m_bPerFaceMesh = false;
    criteria.m_dSharpEdgeAngle = sharpEdgeAngle;

    Ky::KyvView* view = GetActiveKyvView();
    if (!view) return false;
    const boost::intrusive_ptr<Ky::KymModel> model = view->GetModel();
    if (!model) return false;
    // The reference line needs an area to map by, and the rendering context the view's own matrices.
    CRect client;
    view->GetClientRect(&client);
    if (client.Width() <= 0 || client.Height() <= 0) {
        ShowSvgMessage(IDS_SVG_HLR_FAILED,
                       FillMessageMarks(Ky::LoadResourceString(IDS_SVG_NO_DRAWING_AREA),
                                        {std::to_wstring(client.Width()), std::to_wstring(client.Height())}));
        return false;
    }
    if (!MakeRenderingContextCurrent(*view)) {
        ShowSvgMessage(IDS_SVG_HLR_FAILED, Ky::LoadResourceString(IDS_SVG_NO_VIEW_MATRICES));
        return false;
    }

    const double tolerance = DrawingTolerance(*model);
    // A model without extent has nothing to tessellate, and a zero tolerance would never end.
    if (tolerance > 0.0 && std::isfinite(tolerance)) {
        // Only the caches matter: the meshes are taken from them below, placed once per path.
        std::vector<boost::intrusive_ptr<Ky::KymMesh>> unused;
        const AddSeconds tessellation(m_timings.tessellation);
        try {
            KyUI::TessellateUtil::CollectVisibleMeshes(tolerance, tolerance, std::numbers::pi / 12.0,
                                                       kDrawingBoundaryStep, model, unused);
        } catch (const Ky::KymTessellationAbortException&) {
            // Stopped by the user: the bodies not yet tessellated are drawn from their mesh shapes.
        }
    }
    const boost::intrusive_ptr<Ky::KymModel> scratch = Ky::KymModel::CreateModel();
    const std::vector<boost::intrusive_ptr<Ky::KymMesh>> meshes =
        CollectPlacedDrawingMeshes(*model, tolerance, *scratch);

    std::vector<KyHLR::UserPolyline> userLines;
    {
        std::vector<CPoint> corners{CPoint(client.left, client.top), CPoint(client.right, client.bottom)};
        std::vector<ON_3dPoint> world;
        view->GetWindowRenderingContext()->CalcScreenToWorld(corners, world);
        // Its kind is never drawn: the reference line is taken out once the strokes are mapped.
        userLines.push_back({world, kSilhouetteLine});
    }
    if (const boost::intrusive_ptr<Ky::KymBody> workBody = GetOrCreateChildBody(model, false))
        for (const auto& shape : workBody->GetShapes()) {
            if (!Ky::IsKindOfModelClass(*shape, RUNTIME_CLASS(Ky::KymPolyline)) || !shape->IsVisible()) continue;
            const auto& points = static_cast<const Ky::KymPolyline&>(*shape).GetPoints();
            if (points.size() == 2) userLines.push_back({points, kMoveLine});
        }

    std::vector<KyHLR::StrokeLine> strokes;
    bool computed = false;
    {
        const AddSeconds hiddenLine(m_timings.hiddenLine);
        try {
            computed = KyHLR::CalcSilhouette(criteria, view, meshes, userLines, strokes, &GoOnUnlessEnding);
        } catch (const KyHLR::HLRError& error) {
            // The library's message names the operation; where it was raised comes with it.
            ShowSvgMessage(IDS_SVG_HLR_FAILED, DescribeHLRError(error));
            return false;
        }
    }
    // Only the end of the program stops the removal; otherwise it fails for want of the view's projection.
    if (!computed) {
        if (kywin32::IsTerminationRequested()) return false;
        ShowSvgMessage(IDS_SVG_HLR_FAILED, Ky::LoadResourceString(IDS_SVG_NO_PROJECTION));
        return false;
    }
    if (strokes.empty()) {
        ShowSvgMessage(IDS_SVG_EMPTY_RESULT);
        return false;
    }
    if (!MapStrokesToWindow(strokes, client)) {
        ShowSvgMessage(IDS_SVG_HLR_FAILED, Ky::LoadResourceString(IDS_SVG_NO_REFERENCE_LINE));
        return false;
    }
    DropDotStrokes(strokes);

    std::vector<std::shared_ptr<Ky::SvgElement>> balloons;
    std::vector<std::shared_ptr<Ky::SvgTextElement>> balloonTexts;
    MakeBalloonElements(records, radius, balloons, balloonTexts);
    std::wstring cause;
    if (!SaveSvgFile(path, MakeLineKindAttrs(lines), client, strokes, balloons, lines[kBalloonRecord], balloonTexts,
                     textAttrs, &cause)) {
        ShowSvgMessage(IDS_SVG_SAVE_FAILED, path + L": " + cause);
        return false;
    }
    return true;
}
