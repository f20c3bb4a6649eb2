#pragma once
// The program's settings record, kept in "AppSetting.xml" in the per-user settings folder, and the
// attribute titles handed to the workbook as "AttrTitle.csv".
#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace boost::serialization {
class access;
}

// The places of the six line records of AppSetting::m_svg_lines_attr6: the four kinds of line the hidden-line
// removal computes, the move lines, the balloons with their leaders.
enum LineRecord : std::size_t {
    kSilhouetteRecord,
    kHiddenRecord,
    kConcaveSharpRecord,
    kConvexSharpRecord,
    kMoveLineRecord,
    kBalloonRecord,
};

// One SVG line style; wsDisplay is copied with the record but never stored.
struct LineAttrs {
    bool bValid = false;
    std::wstring wsStroke = L"black";
    std::wstring wsStrokeWidth;
    std::wstring wsStrokeDashArray;
    std::wstring wsStrokeDashOffset;
    std::wstring wsStrokeLineCap;
    std::wstring wsStrokeLineJoin;
    std::wstring wsStrokeMiterLimit;
    std::wstring wsDisplay;
};

// The style of balloon text; wsDisplay is copied but never stored.
struct TextAttrs {
    std::wstring wsStroke = L"none";
    std::wstring wsFill = L"black";
    std::wstring wsFontFamily;
    std::wstring wsDisplay;
};

class AppSetting {
public:
    // The class version written; a stored version above it is refused.
    static constexpr unsigned int kClassVersion = 3;

    AppSetting() { Reset(); }

    // The defaults; the titles and the line styles' strings other than wsStroke stay.
    void Reset();
    // Reset, then "AppSetting.xml" of the settings folder; true when the whole record was read. A file
    // that exists but fails to load is moved aside ("AppSetting.xml.unread", numbered) so that the next
    // save does not overwrite it.
    bool Load();
    // The whole record, replacing the file only once it is written.
    bool Save() const;

    std::wstring m_program_mode;
    std::wstring m_template_path;
    double m_dViewRotateStep = 15.0;
    std::vector<std::wstring> m_attr_titles;
    double m_svg_sharp_edge_angle = 120.0;
    double m_svg_balloon_radius = 18.0;
    // By LineRecord.
    std::array<LineAttrs, 6> m_svg_lines_attr6;
    TextAttrs m_svg_balloon_text_attrs;

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned int version);
};

// $XDG_CONFIG_HOME/Orvane/Tarvik/ (the application-data folder), or "./" when there is none; created
// when missing; ends with a separator.
std::wstring GetSettingsFolder();

// The titles, one a line with CR LF, in the ANSI code page; false only when the file cannot be
// written (the old one then stays).
bool WriteAttrTitleFile(const AppSetting& setting, const std::wstring& path);
