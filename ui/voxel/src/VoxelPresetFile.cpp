// The ".vop" preset file: a wide Boost XML archive of the current preset's name and the preset map, with
// the class versions of the records (PresetData 4, SegmentData 2) and the readers of every older version.
#include <boost/archive/archive_exception.hpp>
#include <boost/archive/xml_wiarchive.hpp>
#include <boost/archive/xml_woarchive.hpp>
#include <boost/serialization/map.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/split_free.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/utility.hpp>
#include <boost/serialization/vector.hpp>
#include <boost/serialization/version.hpp>

#include <cmath>
#include <stdexcept>

#include "VoxelDialogResourceIds.h"
#include "afxwin.h"
#include "kyfoundation/BoostXmlArchive.h"
#include "kyfoundation/Strings.h"
#include "kyui/VoxelDialog.h"
#include "kywin32/StringTable.h"

using SegmentData = KyUI::VoxelDialog::SegmentData;
using PresetData = KyUI::VoxelDialog::PresetData;

// These numbers are written into each archive. A new field needs a higher number here, the same
// limit in the CheckVersion call of the matching load, and a branch there for files without the
// field.
BOOST_CLASS_VERSION(SegmentData, 2)
BOOST_CLASS_VERSION(PresetData, 4)

namespace boost::serialization {

using boost::serialization::make_nvp;

// Boost no longer refuses a class version newer than the program's; the records' readers do.
inline void CheckVersion(unsigned int version, unsigned int supported, const char* name)
{
    if (version > supported)
        throw boost::archive::archive_exception(boost::archive::archive_exception::unsupported_class_version, name);
}

// The XML archive is read in sequence, so the order and the names of these elements are the file
// format; the version 2 branch of load repeats them exactly.
template <class Archive>
void save(Archive& ar, const SegmentData& s, const unsigned int)
{
    ar << make_nvp("id", s.id) << make_nvp("display_type", s.display_type) << make_nvp("opacity_type", s.opacity_type)
       << make_nvp("opacity", s.opacity) << make_nvp("color", s.color) << make_nvp("name", s.name)
       << make_nvp("lock", s.lock);
}

// Version 2 holds display and opacity apart, version 1 has one combined `type` plus the lock, and
// version 0 has `type` without the lock.
template <class Archive>
void load(Archive& ar, SegmentData& s, const unsigned int version)
{
    CheckVersion(version, 2, "VoxelDialog::SegmentData");
    if (version >= 2) {
        ar >> make_nvp("id", s.id) >> make_nvp("display_type", s.display_type) >>
            make_nvp("opacity_type", s.opacity_type) >> make_nvp("opacity", s.opacity) >> make_nvp("color", s.color) >>
            make_nvp("name", s.name) >> make_nvp("lock", s.lock);
        // Codes out of range would reach the drawer as other display codes, or as none it can decode.
        if (s.display_type > 2) throw std::runtime_error("invalid segment display type");
        if (s.opacity_type > 1) throw std::runtime_error("invalid segment opacity type");
        if (s.opacity > 100) throw std::runtime_error("invalid segment opacity");
        return;
    }
    int type = 0;
    ar >> make_nvp("id", s.id) >> make_nvp("type", type) >> make_nvp("color", s.color) >> make_nvp("name", s.name);
    // Splits the old combined code by table: 0 gives display 0, 1 gives display 1 with opacity
    // type 0, 2 gives display 1 with opacity type 1, and 3 gives display 2.
    static constexpr unsigned char kDisplay[] = {0, 1, 1, 2};
    static constexpr unsigned char kOpacity[] = {0, 0, 1, 0};
    // Must come before the lookups, since `type` comes from the file and indexes both four-entry
    // tables.
    if (type < 0 || type > 3) throw std::runtime_error("invalid segment display type");
    s.display_type = kDisplay[type];
    s.opacity_type = kOpacity[type];
    // Old records carry no opacity value, so they load with 100, the top of the range accepted
    // above.
    s.opacity = 100;
    // In a version 0 record the lock keeps the value it had before loading.
    if (version >= 1) ar >> make_nvp("lock", s.lock);
}

template <class Archive>
void save(Archive& ar, const PresetData& p, const unsigned int)
{
    std::vector<double> values;
    std::vector<ON_Color> colors;
    // A preset without a colour map writes two empty lists, which load turns back into a null
    // pointer.
    if (p.pColorMap) p.pColorMap->Get(values, colors);
    std::vector<unsigned int> words(colors.begin(), colors.end());
    // `range` and `colorP` are viewed as built-in arrays of two, so they are written in Boost's
    // array form of a count and items. load uses the same view and has to stay in step.
    ar << make_nvp("sName", p.sName) << make_nvp("bCheckV", p.bCheckV) << make_nvp("bCheckG", p.bCheckG)
       << make_nvp("bCheckM", p.bCheckM) << make_nvp("bReverse", p.bReverse) << make_nvp("nV", p.nV)
       << make_nvp("nS", p.nS) << make_nvp("nE", p.nE) << make_nvp("nAlphaS", p.nAlphaS)
       << make_nvp("nAlphaE", p.nAlphaE) << make_nvp("colorV", p.colorV) << make_nvp("colorS", p.colorS)
       << make_nvp("colorE", p.colorE) << make_nvp("range", *reinterpret_cast<const int(*)[2]>(p.range.data()))
       << make_nvp("brightness", p.brightness) << make_nvp("segments", p.segments) << make_nvp("nWidthB", p.nWidthB)
       << make_nvp("colorB", p.colorB) << make_nvp("nAlphaB", p.nAlphaB)
       << make_nvp("colorP", *reinterpret_cast<const unsigned long(*)[2]>(p.colorP.data()))
       << make_nvp("values", values) << make_nvp("colors", words);
}

// An old element held as an array of up to two; its first item, or `field` unchanged when it has none.
template <class Archive, class T>
void LoadFirstOfPair(Archive& ar, const char* name, T& field)
{
    // Both items start as the current field because the archive may hold fewer than two; Boost
    // throws when it holds more.
    T pair[2] = {field, field};
    ar >> make_nvp(name, pair);
    field = pair[0];
}

// Reads the fields in file order and stops where the file's version ends: version 0 after the
// segments, version 1 after nAlphaB, versions 2 and 3 after colorP. Fields that are not reached
// keep the values the record came with.
template <class Archive>
void load(Archive& ar, PresetData& p, const unsigned int version)
{
    CheckVersion(version, 4, "VoxelDialog::PresetData");
    ar >> make_nvp("sName", p.sName) >> make_nvp("bCheckV", p.bCheckV);
    if (version >= 4) {
        ar >> make_nvp("bCheckG", p.bCheckG) >> make_nvp("bCheckM", p.bCheckM) >> make_nvp("bReverse", p.bReverse) >>
            make_nvp("nV", p.nV) >> make_nvp("nS", p.nS) >> make_nvp("nE", p.nE) >> make_nvp("nAlphaS", p.nAlphaS) >>
            make_nvp("nAlphaE", p.nAlphaE) >> make_nvp("colorV", p.colorV) >> make_nvp("colorS", p.colorS) >>
            make_nvp("colorE", p.colorE);
    } else {
        // Before version 4 the check was stored as a pair; its first item becomes bCheckG, and
        // bCheckM has no counterpart, so it is set to 0.
        LoadFirstOfPair(ar, "bCheck", p.bCheckG);
        p.bCheckM = 0;
        ar >> make_nvp("bReverse", p.bReverse) >> make_nvp("nV", p.nV);
        // Version 0 has bReverse on both sides of nV. The second must be consumed to keep the
        // sequence, and its value is the one that stays.
        if (version == 0) ar >> make_nvp("bReverse", p.bReverse);
        LoadFirstOfPair(ar, "nS", p.nS);
        LoadFirstOfPair(ar, "nE", p.nE);
        LoadFirstOfPair(ar, "nAlphaS", p.nAlphaS);
        LoadFirstOfPair(ar, "nAlphaE", p.nAlphaE);
        ar >> make_nvp("colorV", p.colorV);
        LoadFirstOfPair(ar, "colorS", p.colorS);
        LoadFirstOfPair(ar, "colorE", p.colorE);
    }
    ar >> make_nvp("range", *reinterpret_cast<int(*)[2]>(p.range.data())) >> make_nvp("brightness", p.brightness) >>
        make_nvp("segments", p.segments);
    if (version == 0) return;
    // Versions 1 and 2 stored the border width as a double; it is rounded to the nearest whole
    // number, so 2.5 becomes 3.
    if (version <= 2) {
        double width = 0;
        ar >> make_nvp("dWidthB", width);
        p.nWidthB = int(std::lround(width));
    } else {
        ar >> make_nvp("nWidthB", p.nWidthB);
    }
    ar >> make_nvp("colorB", p.colorB) >> make_nvp("nAlphaB", p.nAlphaB);
    if (version == 1) return;
    ar >> make_nvp("colorP", *reinterpret_cast<unsigned long(*)[2]>(p.colorP.data()));
    if (version < 4) return;
    std::vector<double> values;
    std::vector<unsigned int> words;
    ar >> make_nvp("values", values) >> make_nvp("colors", words);
    // Drops any map the record already had, so that an empty list in the file really means no
    // colour map.
    p.pColorMap.reset();
    if (!values.empty()) {
        p.pColorMap = std::make_shared<KyUI::ColorMap>();
        p.pColorMap->Set(values, std::vector<ON_Color>(words.begin(), words.end()));
    }
}

}  // namespace boost::serialization

// Joins each save and load pair into the one serialize function Boost calls. The macro opens
// namespace boost::serialization itself, so it has to stand at global scope.
BOOST_SERIALIZATION_SPLIT_FREE(SegmentData)
BOOST_SERIALIZATION_SPLIT_FREE(PresetData)

namespace KyUI {

namespace {

const kywin32::StringResource kVoxelPresetFileStrings[] = {
    {IDS_KYUI_VOXEL_PRESET_FILTER, L"Preset file of voxels", L"ボクセルプリセットファイル"},
    {IDS_KYUI_VOXEL_PRESET_TITLE, L"Select a preset file of voxels", L"ボクセルプリセットファイルを選択"},
};
KY_REGISTER_STRING_TABLE(kVoxelPresetFileStrings);

void ShowError(const std::string& what)
{
    std::wstring text;
    // Text that cannot be converted is widened byte by byte, so the user still sees a message.
    if (!Ky::ConvertMBS2Unicode(what, text)) text.assign(what.begin(), what.end());
    AfxMessageBox(text.c_str());
}

// Values on which the dialog's validation, or the range notification, would fail at every later commit.
void CheckPreset(const PresetData& p)
{
    auto inside = [](int v, int lo, int hi) { return lo <= v && v <= hi; };
    // Limits are inclusive: 65534 passes for either end, 65535 for range[1] alone.
    if (!inside(p.range[0], 0, 65534) || !inside(p.range[1], 0, 65535))
        throw std::runtime_error("invalid preset range");
    if (!inside(p.brightness, 1, 5)) throw std::runtime_error("invalid preset brightness");
    if (!inside(p.nAlphaS, 0, 255) || !inside(p.nAlphaE, 0, 255) || !inside(p.nAlphaB, 0, 255))
        throw std::runtime_error("invalid preset opacity");
    if (!inside(p.nWidthB, 0, 10)) throw std::runtime_error("invalid preset border width");
}

// Runs `load` through the archive helper; the text of what failed goes to `error`.
bool LoadWith(const wchar_t* path, std::string& error, const std::function<void(boost::archive::xml_wiarchive&)>& load)
{
    // This text stands when the failure lies outside the callback, for example when the file
    // cannot be opened and `load` does not run.
    error = "invalid preset file";
    return Ky::LoadBoostXmlArchive(path, [&](boost::archive::xml_wiarchive& ar) {
        try {
            load(ar);
        } catch (const std::exception& e) {
            // The text is taken here because the helper hands back just a bool; rethrowing lets it
            // see that the load failed.
            error = e.what();
            throw;
        }
    });
}

}  // namespace

// Tries the current layout, a name and a map, then the older one with a single preset under
// "data". Everything is read into locals, so `current` and `presets` stay as they were on failure.
bool VoxelDialog::LoadPreset(const wchar_t* path, std::wstring& current, PresetMap& presets)
{
    std::string error;
    std::wstring name;
    PresetMap loaded;
    bool currentFormat = false;
    if (LoadWith(path, error, [&](boost::archive::xml_wiarchive& ar) {
            ar >> boost::serialization::make_nvp("current", name);
            // Set as soon as "current" has been read. If the map after it is broken, the function
            // reports that error instead of trying the older layout.
            currentFormat = true;
            ar >> boost::serialization::make_nvp("m_presets", loaded);
            // Checked inside the callback so that a value out of range fails the load just as a
            // malformed file does.
            for (const auto& entry : loaded) CheckPreset(entry.second);
        })) {
        current = std::move(name);
        // A file in the current layout replaces the whole map, whereas the older layout below adds
        // or overwrites one entry.
        presets.swap(loaded);
        return true;
    }
    // A file that begins as the current format cannot be the older one: its own error is the one to show.
    if (currentFormat) {
        ShowError(error);
        return false;
    }
    PresetData single;
    // Reads the file again from its start, because the first attempt has already consumed part of
    // its archive.
    if (!LoadWith(path, error, [&](boost::archive::xml_wiarchive& ar) {
            ar >> boost::serialization::make_nvp("data", single);
            CheckPreset(single);
        })) {
        ShowError(error);
        return false;
    }
    current = single.sName;
    // The key is looked up before the assignment moves the record's contents, so sName is still
    // intact when it is used.
    presets[single.sName] = std::move(single);
    return true;
}

// Writes the two elements in the order and under the names LoadPreset expects; renaming "current"
// or "m_presets" would make existing files unreadable as the current layout.
bool SaveVoxelPresetFile(const wchar_t* path, const std::wstring& current, const VoxelDialog::PresetMap& presets)
{
    // Shown when the failure comes from outside the callback, such as a file that cannot be
    // opened.
    std::string error = "cannot write preset file";
    const bool saved = Ky::SaveBoostXmlArchive(path, [&](boost::archive::xml_woarchive& ar) {
        try {
            ar << boost::serialization::make_nvp("current", current)
               << boost::serialization::make_nvp("m_presets", presets);
        } catch (const std::exception& e) {
            error = e.what();
            throw;
        }
    });
    if (!saved) ShowError(error);
    return saved;
}

}  // namespace KyUI
