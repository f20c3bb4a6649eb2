/*
 * Keeps the application's settings in an XML archive under the user's application data folder.
 * Load calls Reset first and then lets the archive overwrite what it contains, so members that an
 * older record lacks keep the values they had. One serialize function serves reading and writing,
 * which makes the order of its calls part of the file format. The attribute titles can also be
 * written on their own, one to a line, as a text file.
 */
#include "merovant/AppSetting.h"

#include <boost/archive/archive_exception.hpp>
#include <boost/archive/xml_wiarchive.hpp>
#include <boost/archive/xml_woarchive.hpp>
#include <boost/serialization/array.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>
#include <boost/serialization/version.hpp>
#include <filesystem>
#include <stdexcept>

#include "kyfoundation/BoostXmlArchive.h"
#include "kyfoundation/Path.h"
#include "kyfoundation/Strings.h"
#include "kyfoundation/TextFile.h"
#include "kywin32/Utf16.h"
#include "windows.h"

// This number is stored with the settings, and serialize gets it back on reading to know which
// members the record has. A new member needs a higher kClassVersion and a version test of its own.
BOOST_CLASS_VERSION(AppSetting, AppSetting::kClassVersion)

namespace boost::serialization {

// The names become the XML tags and the elements are read in the order they were written, so
// renaming or moving a call breaks the reading of existing files.
template <class Archive>
void serialize(Archive& ar, LineAttrs& attrs, unsigned int)
{
    ar& make_nvp("bValid", attrs.bValid);
    ar& make_nvp("wsStroke", attrs.wsStroke);
    ar& make_nvp("wsStrokeWidth", attrs.wsStrokeWidth);
    ar& make_nvp("wsStrokeDashArray", attrs.wsStrokeDashArray);
    ar& make_nvp("wsStrokeDashOffset", attrs.wsStrokeDashOffset);
    ar& make_nvp("wsStrokeLineCap", attrs.wsStrokeLineCap);
    ar& make_nvp("wsStrokeLineJoin", attrs.wsStrokeLineJoin);
    ar& make_nvp("wsStrokeMiterLimit", attrs.wsStrokeMiterLimit);
}

template <class Archive>
void serialize(Archive& ar, TextAttrs& attrs, unsigned int)
{
    ar& make_nvp("wsStroke", attrs.wsStroke);
    ar& make_nvp("wsFill", attrs.wsFill);
    ar& make_nvp("wsFontFamily", attrs.wsFontFamily);
}

}  // namespace boost::serialization

template <class Archive>
void AppSetting::serialize(Archive& ar, unsigned int version)
{
    using boost::serialization::make_nvp;
    // A newer program's record: nothing of it is taken.
    if (version > kClassVersion)
        throw boost::archive::archive_exception(boost::archive::archive_exception::unsupported_class_version);
    ar& make_nvp("m_program_mode", m_program_mode);
    ar& make_nvp("m_template_path", m_template_path);
    // A version 1 record, for example, gives the mode, the template path and the rotate step, and
    // the two blocks below are skipped. Writing goes through with the current version and so
    // stores everything.
    if (version >= 1) ar& make_nvp("m_dViewRotateStep", m_dViewRotateStep);
    if (version >= 2) ar& make_nvp("m_attr_titles", m_attr_titles);
    if (version >= 3) {
        ar& make_nvp("m_svg_sharp_edge_angle", m_svg_sharp_edge_angle);
        ar& make_nvp("m_svg_balloon_radius", m_svg_balloon_radius);
        ar& make_nvp("m_svg_lines_attr6", m_svg_lines_attr6);
        ar& make_nvp("m_svg_balloon_text_attrs", m_svg_balloon_text_attrs);
    }
}

namespace {

constexpr wchar_t kSettingsFile[] = L"AppSetting.xml";

// Hands the titles to the text file writer one at a time. It holds a reference, so the list must
// outlive it; WriteAttrTitleFile creates and uses it within one expression.
class AttrTitleLines : public Ky::KyuTextFileWriter {
public:
    explicit AttrTitleLines(const std::vector<std::wstring>& titles) : m_titles(titles) {}

protected:
    std::size_t OnGetLineNum() const override { return m_titles.size(); }
    std::string OnGetLine(std::size_t i) const override
    {
        std::string line;
        // The return value is the line itself, so an exception is the way to report a title that
        // cannot be converted.
        if (!Ky::ConvertUnicode2MBS(m_titles[i], line)) throw std::runtime_error("cannot convert title");
        return line;
    }

private:
    const std::vector<std::wstring>& m_titles;
};

}  // namespace

void AppSetting::Reset()
{
    m_program_mode = L"default";
    m_template_path.clear();
    m_dViewRotateStep = 15.0;
    m_svg_sharp_edge_angle = 120.0;
    m_svg_balloon_radius = 18.0;
    for (std::size_t i = 0; i < m_svg_lines_attr6.size(); ++i) {
        // The record at kHiddenRecord gets a stroke like the others but starts as not valid, and
        // ParseBalloonMessage then empties its strings.
        m_svg_lines_attr6[i].bValid = i != kHiddenRecord;
        m_svg_lines_attr6[i].wsStroke = L"black";
    }
    m_svg_balloon_text_attrs.wsStroke = L"none";
    m_svg_balloon_text_attrs.wsFill = L"black";
    m_svg_balloon_text_attrs.wsFontFamily = L"arial";
}

bool AppSetting::Load()
{
    Reset();
    const std::wstring path = GetSettingsFolder() + kSettingsFile;
    const bool loaded = Ky::LoadBoostXmlArchive(path, [this](boost::archive::xml_wiarchive& ar) {
        ar >> boost::serialization::make_nvp("app_setting", *this);
    });
    if (!loaded) Ky::KeepUnreadFile(path);
    return loaded;
}

bool AppSetting::Save() const
{
    return Ky::SaveBoostXmlArchive(GetSettingsFolder() + kSettingsFile, [this](boost::archive::xml_woarchive& ar) {
        ar << boost::serialization::make_nvp("app_setting", *this);
    });
}

// The result ends with a slash, so callers append a file name directly. The folder is requested on
// each call, which lets a first Save work without a separate setup step.
std::wstring GetSettingsFolder()
{
    wchar_t buffer[MAX_PATH] = {};
    // Stays the current directory when the shell gives no application data folder.
    std::wstring folder = L".";
    if (SHGetSpecialFolderPathW(nullptr, buffer, CSIDL_APPDATA, FALSE))
        folder = Ky::ConnectPath(buffer, L"Orvane/Tarvik");
    Ky::CreateDirectories(folder);
    return folder + L"/";
}

bool WriteAttrTitleFile(const AppSetting& setting, const std::wstring& path)
{
    std::string narrowPath;
    if (!Ky::ConvertUnicode2MBS(path, narrowPath)) return false;
    return AttrTitleLines(setting.m_attr_titles).Write(narrowPath);
}

// The template's body is in this source file, so both archive types are instantiated here for
// other sources to link against.
template void AppSetting::serialize(boost::archive::xml_wiarchive&, unsigned int);
template void AppSetting::serialize(boost::archive::xml_woarchive&, unsigned int);
