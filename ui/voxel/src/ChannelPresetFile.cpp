// The records of the channel preset file are written through wrappers of their own, element for element as
// the standard serializers of the map, pair and array would, so that each level can refuse a newer class
// version (Boost itself no longer does).
#include "ChannelPresetFile.h"

#include <boost/archive/archive_exception.hpp>
#include <boost/archive/xml_wiarchive.hpp>
#include <boost/archive/xml_woarchive.hpp>
#include <boost/serialization/collection_size_type.hpp>
#include <boost/serialization/item_version_type.hpp>
#include <boost/serialization/library_version_type.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/split_member.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/tracking.hpp>

#include <array>
#include <stdexcept>

#include "kyfoundation/BoostXmlArchive.h"

namespace KyUI {

namespace {

using boost::serialization::make_nvp;
using ChannelPreset = VoxelChannelDialog::PresetData;
using ChannelPresetMap = VoxelChannelDialog::PresetMap;
using ChannelBlend = std::pair<bool, int>;

// Runs first in every serialize and in load, so a file with a newer class layout stops before its
// fields are read as if they had this one. No class version is declared for these records, so
// saving passes 0.
void CheckClassVersion(unsigned int version)
{
    if (version > 0)
        throw boost::archive::archive_exception(boost::archive::archive_exception::unsupported_class_version,
                                                "channel preset");
}

// One channel: ticked, and its value.
struct ChannelBlendRecord {
    // Borrowed, and set before the record reaches an archive: serialize follows it without a null
    // test, and the same pair is written out or filled in depending on the archive.
    ChannelBlend* blend = nullptr;
    template <class Archive>
    void serialize(Archive& ar, const unsigned int version)
    {
        CheckClassVersion(version);
        ar& make_nvp("first", blend->first);
        ar& make_nvp("second", blend->second);
    }
};

// The 16 channels as the array's "elems": a count, then that many channels.
struct ChannelBlendsRecord {
    std::array<ChannelBlend, VoxelChannelDialog::MaxChannels>* blends = nullptr;
    template <class Archive>
    void serialize(Archive& ar, const unsigned int version)
    {
        CheckClassVersion(version);
        // Each wrapper points at its pair before the archive sees the array, so loading writes
        // straight into the preset's channels. Boost stores an array's length ahead of its
        // elements and throws on loading when that length exceeds the array's.
        ChannelBlendRecord records[VoxelChannelDialog::MaxChannels];
        for (size_t i = 0; i < VoxelChannelDialog::MaxChannels; ++i) records[i].blend = &(*blends)[i];
        ar& make_nvp("elems", records);
    }
};

struct ChannelPresetRecord {
    ChannelPreset* preset = nullptr;
    template <class Archive>
    void serialize(Archive& ar, const unsigned int version)
    {
        CheckClassVersion(version);
        // This order and these tags are the file format: the XML archive reads elements in
        // sequence, so moving or renaming one makes existing files unreadable.
        ar& make_nvp("name", preset->name);
        ar& make_nvp("selected_channel", preset->selected_channel);
        // A named local, because make_nvp takes its value by non-const reference.
        ChannelBlendsRecord blends{&preset->blends};
        ar& make_nvp("blends", blends);
    }
};

// One entry of the table: the key as "first", the preset as "second".
struct ChannelPresetItem {
    std::wstring* key = nullptr;
    ChannelPreset* preset = nullptr;
    template <class Archive>
    void serialize(Archive& ar, const unsigned int version)
    {
        CheckClassVersion(version);
        ar& make_nvp("first", *key);
        ChannelPresetRecord record{preset};
        ar& make_nvp("second", record);
    }
};

// Saving and loading are separate here because map keys are const: an entry has to be built
// outside the map and then moved in.
struct ChannelPresetTable {
    ChannelPresetMap* presets = nullptr;

    template <class Archive>
    void save(Archive& ar, const unsigned int) const
    {
        const boost::serialization::collection_size_type count(presets->size());
        const boost::serialization::item_version_type itemVersion(0);
        ar << make_nvp("count", count);
        ar << make_nvp("item_version", itemVersion);
        for (auto& [key, preset] : *presets) {
            // The cast only satisfies the pointer type that loading needs; saving reads through it
            // and changes nothing.
            const ChannelPresetItem item{const_cast<std::wstring*>(&key), &preset};
            ar << make_nvp("item", item);
        }
    }

    template <class Archive>
    void load(Archive& ar, const unsigned int version)
    {
        CheckClassVersion(version);
        boost::serialization::collection_size_type count;
        boost::serialization::item_version_type itemVersion(0);
        ar >> make_nvp("count", count);
        // Archives of library version 3 and older carry no item_version element, and asking for it
        // there would meet the first item instead. For a version 18 file 3 < 18 holds, so it is
        // read, if only to step past it.
        if (boost::serialization::library_version_type(3) < ar.get_library_version())
            ar >> make_nvp("item_version", itemVersion);
        presets->clear();
        for (size_t i = 0; i < count; ++i) {
            // Fresh for each item, so channels that a short array leaves out keep their defaults
            // and not the previous preset's values.
            std::wstring key;
            ChannelPreset preset;
            ChannelPresetItem item{&key, &preset};
            ar >> make_nvp("item", item);
            presets->emplace(std::move(key), std::move(preset));  // a repeated key keeps its first preset
        }
    }
    BOOST_SERIALIZATION_SPLIT_MEMBER()
};

}  // namespace

}  // namespace KyUI

// Records on the stack: never tracked.
BOOST_CLASS_TRACKING(KyUI::ChannelBlendRecord, boost::serialization::track_never)
BOOST_CLASS_TRACKING(KyUI::ChannelBlendsRecord, boost::serialization::track_never)
BOOST_CLASS_TRACKING(KyUI::ChannelPresetRecord, boost::serialization::track_never)
BOOST_CLASS_TRACKING(KyUI::ChannelPresetItem, boost::serialization::track_never)
BOOST_CLASS_TRACKING(KyUI::ChannelPresetTable, boost::serialization::track_never)

namespace KyUI {

namespace detail {

void ReadChannelPresetFile(const std::wstring& path, std::wstring& current, VoxelChannelDialog::PresetMap& presets)
{
    // The text for a failure that throws nothing inside the callback; an exception caught there
    // replaces it.
    std::string error = "invalid channel preset file";
    // Both parts are read into locals and handed over together at the end, so a failure halfway
    // never pairs a new name with the old table.
    std::wstring name;
    ChannelPresetMap loaded;
    const bool read = Ky::LoadBoostXmlArchive(path, [&](boost::archive::xml_wiarchive& ar) {
        try {
            ar >> make_nvp("current", name);
            ChannelPresetTable table{&loaded};
            ar >> make_nvp("m_presets", table);
        } catch (const std::exception& e) {
            // The helper's result is only a bool, so the message is kept here, and the exception
            // goes on to let the helper see the failure.
            error = e.what();
            throw;
        }
    });
    if (!read) throw std::runtime_error(error);
    current = std::move(name);
    presets.swap(loaded);
}

void WriteChannelPresetFile(const std::wstring& path, const std::wstring& current,
                            const VoxelChannelDialog::PresetMap& presets)
{
    std::string error = "cannot write channel preset file";
    const bool written = Ky::SaveBoostXmlArchive(path, [&](boost::archive::xml_woarchive& ar) {
        try {
            const ChannelPresetTable table{const_cast<ChannelPresetMap*>(&presets)};
            // The name goes before the table, as the reader expects.
            ar << make_nvp("current", current);
            ar << make_nvp("m_presets", table);
        } catch (const std::exception& e) {
            error = e.what();
            throw;
        }
    });
    if (!written) throw std::runtime_error(error);
}

}  // namespace detail

}  // namespace KyUI
