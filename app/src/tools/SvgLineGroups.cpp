/*
 * Builds an SVG drawing from stroke lines and balloon records and saves it to a file.
 * MakeLineKindAttrs turns the six line records of the settings into one record per line kind, and
 * MakeBalloonElements turns place data into circles, leader lines and texts. MakeSvgDocument
 * writes these as one group per line kind, then the balloons, then their texts. SaveSvgFile wraps
 * that step, writes through a temporary file and reports a failure as false with a cause instead
 * of throwing.
 */
#include "merovant/SvgLineGroups.h"

#include <kyfoundation/BinaryFile.h>
#include <kyfoundation/Strings.h>
#include <kyfoundation/TemporaryPath.h>
#include <kywin32/Utf16.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

// Indexed by LineKind, so the names must stay in the order of that enumeration. They become the
// group ids in the drawing.
const wchar_t* const LineKindNames[kLineKindCount] = {L"silhouette", L"hidden",  L"sunken_sharp", L"raised_sharp",
                                                      L"face",       L"unknown", L"move_line"};
// SVG paints later elements over earlier ones, so hidden lines lie under all others and move lines
// on top of the other kinds. A kind left out here would not be written at all.
const LineKind kLineKindWritingOrder[kLineKindCount] = {
    kHiddenLine, kConcaveSharpLine, kConvexSharpLine, kSilhouetteLine, kFaceLine, kUnknownLine, kMoveLine};

namespace {

// Throws when the conversion fails; SaveSvgFile catches this and turns it into its cause text.
std::string Utf8(const std::wstring& text)
{
    std::string out;
    if (!Ky::ConvertUnicode2UTF8(text, out)) throw std::runtime_error("cannot convert text to UTF-8");
    return out;
}

void AddIfSet(Ky::SvgElement& element, const char* name, const std::wstring& value)
{
    // An attribute left out takes the SVG default. For stroke that is none, so a group without it
    // draws no visible line unless an outer element sets one.
    if (!value.empty()) element.AddAttribute(name, Utf8(value));
}

}  // namespace

LineKindAttrs MakeLineKindAttrs(const std::array<LineAttrs, 6>& lines)
{
    // A record switched off loses its texts but is still marked valid, so MakeSvgDocument writes
    // its group without stroke attributes. The record is taken by value, which leaves the caller's
    // settings unchanged.
    auto computed = [](LineAttrs record) {
        if (!record.bValid)
            for (std::wstring* text :
                 {&record.wsStroke, &record.wsStrokeWidth, &record.wsStrokeDashArray, &record.wsStrokeDashOffset,
                  &record.wsStrokeLineCap, &record.wsStrokeLineJoin, &record.wsStrokeMiterLimit})
                text->clear();
        record.bValid = true;
        return record;
    };
    LineKindAttrs kinds;  // face and unknown stay new records, not valid
    // One index serves both sides, so these records must have the same numbers as their line
    // kinds. The move line has different numbers on the two sides and is copied separately below.
    for (std::size_t i = kSilhouetteRecord; i <= kConvexSharpRecord; ++i) kinds[i] = computed(lines[i]);
    kinds[kMoveLine] = computed(lines[kMoveLineRecord]);
    return kinds;
}

// Appends to both lists without clearing them. Circles and leaders share one list because they go
// into the same group; texts go apart as they need other attributes. Null records and other record
// types are passed over.
void MakeBalloonElements(const C3DPlaceDataList& records, double radius,
                         std::vector<std::shared_ptr<Ky::SvgElement>>& balloons,
                         std::vector<std::shared_ptr<Ky::SvgTextElement>>& balloonTexts)
{
    for (const auto& record : records) {
        if (const auto* balloon = dynamic_cast<const C3DPlaceData_Balloon*>(record.get())) {
            const ON_2dPoint centre(balloon->m_x, balloon->m_y);
            auto circle = std::make_shared<Ky::SvgCircleElement>();
            circle->SetCenter(centre);
            circle->SetRadius(radius);
            balloons.push_back(circle);
            auto text = std::make_shared<Ky::SvgTextElement>();
            // SVG places text by its baseline, and y grows downwards. A balloon centred at y 100
            // gets its baseline at 105.6, which brings the letters to about the middle of the
            // circle. The offset depends on the font size set in MakeTextGroup, so change the two
            // together.
            text->SetPoint(ON_2dPoint(centre.x, centre.y + 5.6));
            text->SetAnchor(Ky::SvgTextElement::AnchorMiddle);
            text->SetText(Utf8(balloon->m_text));
            balloonTexts.push_back(text);
        } else if (const auto* leader = dynamic_cast<const C3DPlaceData_Leader*>(record.get())) {
            std::vector<ON_2dPoint> points;
            points.reserve(leader->m_points.size());
            for (const auto& [x, y] : leader->m_points) points.emplace_back(x, y);
            auto polyline = std::make_shared<Ky::SvgPolylineElement>();
            polyline->SetPoints(points);
            balloons.push_back(polyline);
        }
    }
}

std::shared_ptr<Ky::SvgGroupElement> MakeLineGroup(const char* id, const LineAttrs& attrs)
{
    auto group = std::make_shared<Ky::SvgGroupElement>();
    group->SetID(id);
    // Without this, SVG would fill the area spanned by a polyline with black, even when the line
    // is open.
    group->AddAttribute("fill", "none");
    AddIfSet(*group, "stroke", attrs.wsStroke);
    AddIfSet(*group, "stroke-width", attrs.wsStrokeWidth);
    AddIfSet(*group, "stroke-dasharray", attrs.wsStrokeDashArray);
    AddIfSet(*group, "stroke-dashoffset", attrs.wsStrokeDashOffset);
    AddIfSet(*group, "stroke-linecap", attrs.wsStrokeLineCap);
    AddIfSet(*group, "stroke-linejoin", attrs.wsStrokeLineJoin);
    AddIfSet(*group, "stroke-miterlimit", attrs.wsStrokeMiterLimit);
    return group;
}

std::shared_ptr<Ky::SvgGroupElement> MakeTextGroup(const char* id, const TextAttrs& attrs)
{
    auto group = std::make_shared<Ky::SvgGroupElement>();
    group->SetID(id);
    AddIfSet(*group, "stroke", attrs.wsStroke);
    AddIfSet(*group, "fill", attrs.wsFill);
    AddIfSet(*group, "font-family", attrs.wsFontFamily);
    group->AddAttribute("font-size", "14");
    return group;
}

std::string MakeSvgDocument(const LineKindAttrs& attrs, const CRect& client,
                            const std::vector<KyHLR::StrokeLine>& strokes,
                            const std::vector<std::shared_ptr<Ky::SvgElement>>& balloons, const LineAttrs& balloonAttrs,
                            const std::vector<std::shared_ptr<Ky::SvgTextElement>>& balloonTexts,
                            const TextAttrs& textAttrs)
{
    // Holds pointers into strokes rather than copies of the points, so strokes must stay unchanged
    // until the groups are written.
    std::array<std::vector<const std::vector<ON_2dPoint>*>, kLineKindCount> byKind;
    for (const KyHLR::StrokeLine& stroke : strokes)
        if (stroke.m_type >= 0 && stroke.m_type < kLineKindCount)
            byKind[static_cast<std::size_t>(stroke.m_type)].push_back(&stroke.m_points);

    Ky::SvgExporter exporter;
    auto root = std::make_shared<Ky::SvgFileHeaderElement>();
    root->SetSize(CSize(client.right - client.left, client.bottom - client.top));
    {
        // The inner block ends the root's scope before the exported string is fetched below.
        Ky::SvgAutoPushPop rootScope(exporter, root);
        for (const LineKind kind : kLineKindWritingOrder) {
            const LineAttrs& record = attrs[static_cast<std::size_t>(kind)];
            // After MakeLineKindAttrs this applies to face and unknown lines, whose strokes are
            // then not written. A valid kind without strokes still gets an empty group.
            if (!record.bValid) continue;
            Ky::SvgAutoPushPop groupScope(exporter, MakeLineGroup(Utf8(LineKindNames[kind]).c_str(), record));
            for (const std::vector<ON_2dPoint>* points : byKind[static_cast<std::size_t>(kind)]) {
                auto polyline = std::make_shared<Ky::SvgPolylineElement>();
                polyline->SetPoints(*points);
                exporter.PushPopElement(polyline);
            }
        }
        if (balloonAttrs.bValid) {
            // This scope ends with the if block, so the text group below becomes a sibling of the
            // balloon group and not its child.
            Ky::SvgAutoPushPop groupScope(exporter, MakeLineGroup("balloon", balloonAttrs));
            for (const auto& element : balloons)
                if (element) exporter.PushPopElement(element);
        }
        Ky::SvgAutoPushPop textScope(exporter, MakeTextGroup("balloon_text", textAttrs));
        for (const auto& element : balloonTexts)
            if (element) exporter.PushPopElement(element);
    }
    return exporter.GetExportedString();
}

bool SaveSvgFile(const std::wstring& path, const LineKindAttrs& attrs, const CRect& client,
                 const std::vector<KyHLR::StrokeLine>& strokes,
                 const std::vector<std::shared_ptr<Ky::SvgElement>>& balloons, const LineAttrs& balloonAttrs,
                 const std::vector<std::shared_ptr<Ky::SvgTextElement>>& balloonTexts, const TextAttrs& textAttrs,
                 std::wstring* cause)
{
    std::filesystem::path temporary;
    const auto failed = [&](const std::string& why) {
        // The name is still empty if the failure came before a temporary file was chosen, and then
        // there is nothing to remove. The error-code form of remove keeps the clean-up from
        // throwing out of a catch block.
        if (!temporary.empty()) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
        }
        if (cause) Ky::ConvertMBS2Unicode(why, *cause);
        return false;
    };
    try {
        if (path.empty()) return failed("no file name");
        // The whole text is built before any file is touched, so a conversion error leaves the
        // disk as it was.
        const std::string text =
            MakeSvgDocument(attrs, client, strokes, balloons, balloonAttrs, balloonTexts, textAttrs);
        const std::filesystem::path target = kywin32::ToFsPath(path);
        // Lying beside the target, the temporary file can be renamed without crossing volumes, and
        // an existing drawing stays whole if writing fails.
        temporary = Ky::TemporaryPathBeside(target);
        {
            const auto file = Ky::BinaryFile::Open(temporary, Ky::BinaryFile::Mode::Write);
            Ky::BinaryFile::Write(file, text.data(), text.size());
            // Buffered data may reach the disk only here, so a full disk can first show up at this
            // call. The block then lets go of the file before the rename, because Windows can
            // refuse to rename an open file.
            if (std::fflush(file->m_stream) != 0) throw std::runtime_error(std::strerror(errno));
        }
        // rename() replaces a link at the target's name itself; a folder there makes it fail.
        std::filesystem::rename(temporary, target);
        return true;
    } catch (const std::filesystem::filesystem_error& e) {
        // Its what() repeats both paths; the message names the target already.
        return failed(e.code().message());
    } catch (const std::exception& e) {
        return failed(e.what());
    } catch (...) {
        return failed("unknown error");
    }
}
