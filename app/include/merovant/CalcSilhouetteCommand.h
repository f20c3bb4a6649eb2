#pragma once
// The File menu's "SVGを書き出し" (32781) and the peer's drawing request (12348): the active view's hidden-line drawing
// with the move lines, the balloons and their leaders, written as an SVG file.
#include <kyhlr/HLRRecords.h>
#include <kyinteraction/KycCommand.h>

#include <array>
#include <string>
#include <vector>

#include "merovant/AppSetting.h"
#include "merovant/PlaceData.h"

namespace Ky {
class KyvView;
}

class CalcSilhouetteCommand : public Ky::KycUninterruptCommand {
public:
    // Seconds spent by the last drawing, for the benchmark: the whole of CalcSilhouetteSvg and its two big parts.
    struct Timings {
        double total = 0, tessellation = 0, hiddenLine = 0;
    };

    // An empty path makes the command ask for the file; `records` holds placement lines (work plane, balloons,
    // leaders), one a line.
    CalcSilhouetteCommand(std::wstring path, std::wstring records);

    // The chosen file, empty when the user cancels; its folder is kept for the next time.
    static std::wstring AskSvgFilePath();
    // True when the file was written; every failure is shown in a message box.
    bool CalcSilhouetteSvg(const std::wstring& path, double radius, double sharpEdgeAngle,
                           const std::array<LineAttrs, 6>& lines, const TextAttrs& textAttrs,
                           const C3DPlaceDataList& records);
    const Timings& GetTimings() const { return m_timings; }

protected:
    void OnCommand() override;

private:
    std::wstring m_path;
    std::wstring m_records;
    Timings m_timings;
};

// The folder remembered for a chosen file: the path without its last element and the separators before it; a root
// ("/", "C:\") stays whole.
std::wstring SvgFolderOf(const std::wstring& path);

// After a work plane was applied: waits, a bounded time, until the view's client area has the record's size (when
// the window was to change) and its camera the record's, then draws the view once so that its rendering context
// holds the matrices the screen-to-world step uses.
void SettleViewOnWorkPlane(Ky::KyvView& view, const C3DPlaceData_WorkPlane& workPlane, bool resized);
// Whether the view's rendering context holds the view's current matrices and client area; draws the view once when
// it does not. False when even that leaves them stale.
bool MakeRenderingContextCurrent(Ky::KyvView& view);

// Window pixels from the strokes of the hidden-line removal: the first stroke is the projected diagonal of the
// client area (its corners (left, top) and (right, bottom)); it is taken out and every other point is mapped by
// it. False, with the strokes left alone, when the first stroke is not two points with finite non-zero
// differences.
bool MapStrokesToWindow(std::vector<KyHLR::StrokeLine>& strokes, const CRect& client);

// Strokes shorter than this, in window pixels along their points, draw nothing: an edge seen end-on gives a stroke
// whose points all lie on one spot.
inline constexpr double kShortestDrawnStroke = 0.01;
// Takes out the strokes, in window pixels, whose length along their points is below kShortestDrawnStroke; the
// others keep their order.
void DropDotStrokes(std::vector<KyHLR::StrokeLine>& strokes);
