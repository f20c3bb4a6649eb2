/*
 * Runs the commands that other programs send to the main window as copy-data messages. OnCopyData
 * turns the bytes into text, HandleControlMessage picks the action by its code, and whatever is
 * not handled goes on to the base class. Balloon data travels both ways: ParseBalloonMessage reads
 * work plane, balloon and leader lines from a message, while WriteBalloonsToSharedMemory writes
 * the current balloon tool's records out as lines of text.
 */
#include "merovant/ExternalControl.h"

#include <kyfoundation/Strings.h>
#include <kyrender/KyvView.h>

#include <cstring>
#include <exception>
#include <sstream>

#include "merovant/BOMInstancePickTool.h"
#include "merovant/BalloonTool.h"
#include "merovant/CMainFrame.h"
#include "merovant/CTarvikApp.h"
#include "merovant/CTarvikView.h"
#include "merovant/CalcSilhouetteCommand.h"
#include "merovant/CommandResource.h"
#include "merovant/FitCommand.h"
#include "merovant/HighlightCommand.h"
#include "merovant/LoadSavePartsListCommand.h"
#include "merovant/SharedMemory.h"
#include "merovant/TextFields.h"

namespace {

// A record of the line's kind that takes the line; null when it refuses it. A line whose parse throws (a count
// that cannot be) counts as refused: the text comes from another program.
template <class Record>
std::shared_ptr<Record> ParsedRecord(std::shared_ptr<Record> record, const FieldList& fields)
{
    try {
        return record->Parse(fields) ? record : nullptr;
    } catch (const std::exception&) {
        return nullptr;
    }
}

void ShowMessage(const std::wstring& text)
{
    AfxMessageBox(text.c_str(), MB_OK);
}

// The SVG path before the first LF, the balloon data after it.
void SplitDrawRequest(const std::wstring& text, std::wstring& path, std::wstring& balloonData)
{
    // Without an LF the whole text is the path, as substr(0, npos) takes everything. "M0 0\nabc"
    // gives the path "M0 0" and the data "abc"; further LFs stay in the data.
    const std::size_t lf = text.find(L'\n');
    path = text.substr(0, lf);
    balloonData = lf == std::wstring::npos ? std::wstring() : text.substr(lf + 1);
}

// Answered once the command has run; its failures are shown in message boxes.
bool DrawSvg(const std::wstring& text)
{
    std::wstring path, balloonData;
    SplitDrawRequest(text, path, balloonData);
    CalcSilhouetteCommand command(std::move(path), std::move(balloonData));
    command.DoCommand();
    return true;
}

// Mode 0: the balloon data out, then picking; mode 1: balloons, with the data lines after the mode line; any other
// mode leaves the view without a tool.
void SwitchTool(const std::wstring& text)
{
    std::vector<std::wstring> lines;
    SplitString(text, L"\n", lines);
    if (lines.empty()) return;
    const int mode = WToI(lines.front());
    Ky::KyvView* view = GetActiveKyvView();
    if (!view) return;
    std::shared_ptr<Ky::KycTool> tool;
    if (mode == 0) {
        // Must come before the tool is changed: the data is taken from the view's current balloon
        // tool, which SetCurrentTool below replaces.
        WriteBalloonsToSharedMemory();
        tool = std::make_shared<BOMInstancePickTool>();
    } else if (mode == 1) {
        auto balloons = std::make_shared<BalloonTool>();
        // With the mode line alone nothing is parsed, and the new tool keeps its own initial
        // radius and records.
        if (lines.size() >= 2) {
            C3DPlaceData_WorkPlane workPlane;
            // The angle, line and text attributes are filled because the parser has them as
            // outputs; the tool takes just the radius and the records.
            double sharpEdgeAngle = 0;
            std::array<LineAttrs, 6> lineAttrs;
            TextAttrs textAttrs;
            // The first line holds the mode, hence the skip. Radius and records go straight into
            // the tool even when the answer is false; the view is then not moved to a work plane.
            if (ParseBalloonMessage(lines, true, workPlane, balloons->m_radius, sharpEdgeAngle, lineAttrs, textAttrs,
                                    balloons->m_records))
                workPlane.ApplyToView(*view);
        }
        // The block gets an empty text in this mode, whether or not the message carried data
        // lines.
        WriteSharedMemoryText(std::string());
        tool = balloons;
    }
    view->SetCurrentTool(tool);
}

void ChangeViewDirection(const std::wstring& text)
{
    if (Ky::KyvView* view = GetActiveKyvView()) view->ChangeViewDirection(static_cast<Ky::EViewDirection>(WToI(text)));
}

}  // namespace

// Builds UTF-16 units from byte pairs, low byte first: 41 00 42 30 becomes 0x0041, 0x3042. cbData
// counts bytes, so an odd last byte is dropped and 5 bytes give 2 characters. Working byte by byte
// asks no alignment of the buffer. A null pointer gives an empty text whatever cbData says.
void CopyDataText(const COPYDATASTRUCT& data, std::wstring& text)
{
    text.assign(data.cbData / 2, L'\0');
    const auto* bytes = static_cast<const unsigned char*>(data.lpData);
    if (!bytes) {
        text.clear();
        return;
    }
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<wchar_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
}

// True means that the code was taken, not that its command succeeded; false lets the caller pass
// the message on. Outside viewer mode kCodeDrawSvg is the one code that is accepted.
bool HandleControlMessage(ULONG_PTR code, const std::wstring& text, bool viewerMode)
{
    // A new code outside these two bounds would be refused here before it reaches the switch, so
    // the bounds must move with it.
    if (code < kCodeShowMessage || code > kCodeSwitchTool) return false;
    if (!viewerMode && code != kCodeDrawSvg) return false;
    switch (code) {
        case kCodeShowMessage:
            ShowMessage(text);
            return true;
        case kCodeLoadPartsData: {
            // The text holds the file names and both files' lines; the command reads nothing from disk for the lists.
            LoadSavePartsListCommand command(true, std::wstring(), std::wstring(), &text);
            command.DoCommand();
            return true;
        }
        case kCodeFit: {
            FitCommand command;
            command.DoCommand();
            return true;
        }
        case kCodeDrawSvg:
            return DrawSvg(text);
        case kCodeHighlightParts:
        case kCodeHighlightInstances: {
            // Both highlight codes share one command; the flag tells it which of the two came.
            HighlightCommand command(text, code == kCodeHighlightInstances);
            command.DoCommand();
            return true;
        }
        case kCodeViewDirection:
            ChangeViewDirection(text);
            return true;
        case kCodeSwitchTool:
            SwitchTool(text);
            return true;
        default:
            return false;
    }
}

void WriteBalloonsToSharedMemory()
{
    Ky::KyvView* view = GetActiveKyvView();
    // With no view or with another tool the result is null, and the shared memory is left as it
    // was.
    const auto balloons = view ? std::dynamic_pointer_cast<BalloonTool>(view->GetCurrentTool()) : nullptr;
    if (!balloons) return;
    C3DPlaceData_WorkPlane workPlane;
    workPlane.CaptureFromView(*view);
    std::wostringstream out;
    // The work plane line goes first, then one line for each record that is not null.
    out << workPlane.ToText() << L'\n';
    for (const auto& record : balloons->m_records)
        if (record) out << record->ToText() << L'\n';
    std::string text;
    Ky::ConvertUnicode2MBS(out.str(), text);
    // A text past the block's end is cut at a whole character.
    WriteSharedMemoryText(text);
}

// The radius, angle and attributes come from the application settings and are set even when the
// answer is false; the lines supply only the work plane and the records. True needs a work plane
// line that parsed. A further work plane line after that one stops the reading with false, and the
// records taken so far stay in the list. Lines of other types and refused balloons or leaders are
// skipped.
bool ParseBalloonMessage(const std::vector<std::wstring>& lines, bool skipFirst, C3DPlaceData_WorkPlane& workPlane,
                         double& radius, double& sharpEdgeAngle, std::array<LineAttrs, 6>& lineAttrs,
                         TextAttrs& textAttrs, C3DPlaceDataList& records)
{
    const AppSetting& settings = TheTarvikApp().GetSettings();
    radius = settings.m_svg_balloon_radius;
    sharpEdgeAngle = settings.m_svg_sharp_edge_angle;
    lineAttrs = settings.m_svg_lines_attr6;
    for (LineAttrs& attrs : lineAttrs) {
        // A set that is not valid keeps its place in the array with its strings emptied, so the
        // indices still match those of the settings.
        if (attrs.bValid) continue;
        for (std::wstring* stroke :
             {&attrs.wsStroke, &attrs.wsStrokeWidth, &attrs.wsStrokeDashArray, &attrs.wsStrokeDashOffset,
              &attrs.wsStrokeLineCap, &attrs.wsStrokeLineJoin, &attrs.wsStrokeMiterLimit})
            stroke->clear();
    }
    textAttrs = settings.m_svg_balloon_text_attrs;
    records.clear();
    records.reserve(lines.size());

    bool workPlaneFound = false;
    FieldList fields;
    for (std::size_t i = skipFirst ? 1 : 0; i < lines.size(); ++i) {
        SplitFields(lines[i], L'\t', fields);
        if (fields.empty()) continue;
        switch (WToI(fields.front())) {
            case C3DPlaceData::TYPE_WORKPLANE: {
                if (workPlaneFound) return false;
                // Parsed into a local, so a refused line leaves the caller's plane untouched and a
                // later work plane line can still be used.
                C3DPlaceData_WorkPlane parsed;
                if (parsed.Parse(fields)) {
                    workPlane = parsed;
                    workPlaneFound = true;
                }
                break;
            }
            case C3DPlaceData::TYPE_BALLOON:
                if (auto balloon = ParsedRecord(MakeBalloonRecord(), fields)) records.push_back(balloon);
                break;
            case C3DPlaceData::TYPE_LEADER:
                if (auto leader = ParsedRecord(std::make_shared<C3DPlaceData_Leader>(), fields))
                    records.push_back(leader);
                break;
            default:
                break;
        }
    }
    if (workPlaneFound) return true;
    // Lines without a work plane and without any record end silently; the message is for balloons
    // or leaders that have no plane.
    if (!records.empty()) ShowMessage(Ky::LoadResourceString(IDS_NO_WORK_PLANE));
    return false;
}

BOOL CMainFrame::OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct)
{
    if (!pCopyDataStruct) return Ky::KywMDIFrameWnd::OnCopyData(pWnd, pCopyDataStruct);
    std::wstring text;
    // The text is copied out, as the sender's memory may be used only while this message is being
    // handled.
    CopyDataText(*pCopyDataStruct, text);
    if (HandleControlMessage(pCopyDataStruct->dwData, text, TheTarvikApp().IsViewerMode())) return TRUE;
    return Ky::KywMDIFrameWnd::OnCopyData(pWnd, pCopyDataStruct);
}
