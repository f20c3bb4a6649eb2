#pragma once
// The SVG document of a line drawing: one styled group per line kind with a polyline per stroke, the balloon
// circles and leaders, the balloon numbers, inside a root sized like the view's client area.
#include <kyexchange/SvgExporter.h>
#include <kyhlr/HLRCalcSilhouette.h>
#include <kyhlr/HLRRecords.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "merovant/AppSetting.h"
#include "merovant/PlaceData.h"

// A line kind, also the index of its group; a stroke's type is its kind. The hidden-line removal's own types
// (KyHLR::HLRStrokeType) with the two it never computes: "face", and the move lines it passes through as user lines.
enum LineKind : int {
    kSilhouetteLine = KyHLR::SILHOUETTE_LINE,
    kHiddenLine = KyHLR::HIDDEN_LINE,
    kConcaveSharpLine = KyHLR::CONCAVE_SHARP_LINE,
    kConvexSharpLine = KyHLR::CONVEX_SHARP_LINE,
    kFaceLine = 4,
    kUnknownLine = KyHLR::OTHER_LINE,
    kMoveLine = 6,
};
inline constexpr int kLineKindCount = 7;
// The records of the kinds the removal computes stand at their kinds' places.
static_assert(static_cast<int>(kSilhouetteRecord) == kSilhouetteLine &&
              static_cast<int>(kHiddenRecord) == kHiddenLine &&
              static_cast<int>(kConcaveSharpRecord) == kConcaveSharpLine &&
              static_cast<int>(kConvexSharpRecord) == kConvexSharpLine);
// The kinds' names, also the ids of their groups.
extern const wchar_t* const LineKindNames[kLineKindCount];
// Later groups paint over earlier ones: hidden, sunken_sharp, raised_sharp, silhouette, face, unknown, move_line.
extern const LineKind kLineKindWritingOrder[kLineKindCount];

using LineKindAttrs = std::array<LineAttrs, kLineKindCount>;

// The seven records of a drawing from the settings' six line records: every kind that the drawing computes is
// valid (a record switched off keeps its group but loses its style strings), "face" and "unknown" are never
// written, move lines take record 4.
LineKindAttrs MakeLineKindAttrs(const std::array<LineAttrs, 6>& lines);

// The balloon elements of the records in their order: a circle of the radius at each balloon's centre and its
// number at (x, y + 5.6) centred, a polyline through each leader's points; other records are skipped.
void MakeBalloonElements(const C3DPlaceDataList& records, double radius,
                         std::vector<std::shared_ptr<Ky::SvgElement>>& balloons,
                         std::vector<std::shared_ptr<Ky::SvgTextElement>>& balloonTexts);

// "fill" none, then each non-empty stroke string as it stands (the writer escapes).
std::shared_ptr<Ky::SvgGroupElement> MakeLineGroup(const char* id, const LineAttrs& attrs);
// Each non-empty text string, then "font-size" 14.
std::shared_ptr<Ky::SvgGroupElement> MakeTextGroup(const char* id, const TextAttrs& attrs);

// The document's text: the kinds whose record is valid in writing order, the balloon group when its record is
// valid, always the balloon text group. Strokes of a type outside the kinds are left out.
std::string MakeSvgDocument(const LineKindAttrs& attrs, const CRect& client,
                            const std::vector<KyHLR::StrokeLine>& strokes,
                            const std::vector<std::shared_ptr<Ky::SvgElement>>& balloons, const LineAttrs& balloonAttrs,
                            const std::vector<std::shared_ptr<Ky::SvgTextElement>>& balloonTexts,
                            const TextAttrs& textAttrs);

// Writes the document to a temporary file beside the target and renames it over the target: a link at that
// name is replaced, never written through, and a failure leaves neither a partial file nor the temporary one.
// False on any failure, with its cause ("Permission denied") in `cause` when given; nothing is shown here.
bool SaveSvgFile(const std::wstring& path, const LineKindAttrs& attrs, const CRect& client,
                 const std::vector<KyHLR::StrokeLine>& strokes,
                 const std::vector<std::shared_ptr<Ky::SvgElement>>& balloons, const LineAttrs& balloonAttrs,
                 const std::vector<std::shared_ptr<Ky::SvgTextElement>>& balloonTexts, const TextAttrs& textAttrs,
                 std::wstring* cause = nullptr);
