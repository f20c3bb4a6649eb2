// Boost XML archives as the Windows program shares them: bytes written, newer headers read, failures kept.
#include <gtest/gtest.h>

#include <array>
#include <boost/archive/xml_wiarchive.hpp>
#include <boost/archive/xml_woarchive.hpp>
#include <boost/serialization/array.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>
#include <boost/serialization/version.hpp>
#include <fstream>
#include <iterator>
#include <sstream>

#include "kyfoundation/BoostXmlArchive.h"
#include "kytest/TempDir.h"
#include "kywin32/Utf16.h"

namespace {

struct ArchiveSample {
    std::wstring name;
    double value = 0;
    std::vector<std::wstring> items;
    std::array<double, 3> triple{};

    template <class Archive>
    void serialize(Archive& ar, unsigned int version)
    {
        ar& boost::serialization::make_nvp("name", name);
        ar& boost::serialization::make_nvp("value", value);
        if (version >= 1) ar& boost::serialization::make_nvp("items", items);
        if (version >= 2) ar& boost::serialization::make_nvp("triple", triple);
    }
    bool operator==(const ArchiveSample&) const = default;
};

}  // namespace

BOOST_CLASS_VERSION(ArchiveSample, 2)

namespace {

std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

ArchiveSample MakeSample()
{
    ArchiveSample sample;
    sample.name = L"\u65e5\u672c\u8a9e <&> \u00e9";
    sample.value = 0.1;
    sample.items = {L"a", L"", L"line\nbreak"};
    sample.triple = {1.0 / 3.0, -2.5e-300, 15.0};
    return sample;
}

bool Save(const std::filesystem::path& path, const ArchiveSample& sample)
{
    return Ky::SaveBoostXmlArchive(kywin32::FromFsPath(path), [&](boost::archive::xml_woarchive& ar) {
        ar << boost::serialization::make_nvp("sample", sample);
    });
}

bool Load(const std::filesystem::path& path, ArchiveSample& sample)
{
    return Ky::LoadBoostXmlArchive(kywin32::FromFsPath(path), [&](boost::archive::xml_wiarchive& ar) {
        ar >> boost::serialization::make_nvp("sample", sample);
    });
}

class BoostXmlArchive : public KyTest::TempDirTest {};

TEST_F(BoostXmlArchive, WritesHeaderEighteenInUtf8WithCrLf)
{
    const auto path = m_tmp / "sample.xml";
    ASSERT_TRUE(Save(path, MakeSample()));
    const std::string bytes = ReadBytes(path);
    EXPECT_EQ(bytes.rfind(
                  "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\r\n<!DOCTYPE boost_serialization>\r\n"
                  "<boost_serialization signature=\"serialization::archive\" version=\"18\">\r\n",
                  0),
              0u)
        << bytes.substr(0, 200);
    EXPECT_NE(bytes.find("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e &lt;&amp;&gt; \xc3\xa9"), std::string::npos);
    EXPECT_NE(bytes.find("<value>1.00000000000000006e-01</value>"), std::string::npos) << "17 digits";
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n') {
            ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "a bare LF at " << i;
        }
    EXPECT_EQ(bytes.substr(bytes.size() - 24), "</boost_serialization>\r\n");
    for (const auto& entry : std::filesystem::directory_iterator(m_tmp.Path()))
        EXPECT_EQ(entry.path().filename(), "sample.xml") << "no temporary file stays";

    ArchiveSample back;
    ASSERT_TRUE(Load(path, back));
    EXPECT_EQ(back, MakeSample()) << "bit for bit, a line break in a string included";
}

// What the linked Boost (1.74) refuses, the helper reads as Boost's own; lower versions stay as they are.
TEST_F(BoostXmlArchive, NewerHeadersAreReadAsTheLinkedBoostsOwn)
{
    const auto path = m_tmp / "sample.xml";
    ASSERT_TRUE(Save(path, MakeSample()));
    const std::string bytes = ReadBytes(path);
    const std::wstring text = kywin32::FromUtf8(bytes);
    EXPECT_EQ(Ky::GetBoostXmlArchiveVersion(text), 18);
    for (unsigned int version : {19u, 20u, 21u}) {
        const std::wstring newer = Ky::SetBoostXmlArchiveVersion(text, version);
        EXPECT_EQ(Ky::GetBoostXmlArchiveVersion(newer), static_cast<int>(version));
        {
            // Boost on its own would run the record's code under the newer library version.
            std::wistringstream raw(newer);
            boost::archive::xml_wiarchive archive(raw, boost::archive::no_codecvt);
            EXPECT_EQ(archive.get_library_version(), boost::serialization::library_version_type(version));
        }
        WriteBytes(path, kywin32::ToUtf8(newer));
        ArchiveSample back;
        boost::serialization::library_version_type seen(0);
        ASSERT_TRUE(Ky::LoadBoostXmlArchive(kywin32::FromFsPath(path), [&](boost::archive::xml_wiarchive& ar) {
            seen = ar.get_library_version();
            ar >> boost::serialization::make_nvp("sample", back);
        })) << version;
        EXPECT_EQ(seen, boost::archive::BOOST_ARCHIVE_VERSION()) << version;
        EXPECT_EQ(back, MakeSample()) << version;
    }
    const std::wstring older = Ky::SetBoostXmlArchiveVersion(text, 7);
    EXPECT_EQ(Ky::AdaptBoostXmlArchiveHeader(older), older);
    EXPECT_EQ(Ky::AdaptBoostXmlArchiveHeader(Ky::SetBoostXmlArchiveVersion(text, 20)), text);
    EXPECT_EQ(Ky::GetBoostXmlArchiveVersion(L"<a version=\"3\">"), -1);
    EXPECT_EQ(
        Ky::GetBoostXmlArchiveVersion(L"<boost_serialization version = \"4\" signature=\"serialization::archive\">"),
        4);

    // Written by a Boost with LF line ends only: read the same.
    std::string lf;
    for (char c : bytes)
        if (c != '\r') lf += c;
    WriteBytes(path, lf);
    ArchiveSample back;
    ASSERT_TRUE(Load(path, back));
    EXPECT_EQ(back, MakeSample());
}

TEST_F(BoostXmlArchive, FailuresGiveFalseAndKeepTheOldFile)
{
    const auto path = m_tmp / "sample.xml";
    ArchiveSample back;
    EXPECT_FALSE(Load(path, back)) << "missing";
    ASSERT_TRUE(Save(path, MakeSample()));
    const std::string bytes = ReadBytes(path);

    struct Damage {
        const char* what;
        std::string bytes;
        bool loads;
    };
    const Damage damages[] = {
        {"empty", "", false},
        {"not xml", "hello", false},
        {"cut in the record", bytes.substr(0, bytes.find("<items")), false},
        {"cut after the record", bytes.substr(0, bytes.find("</boost_serialization>")), true},
        {"bad signature", std::string(bytes).replace(bytes.find("serialization::archive"), 22, "other::archive"),
         false},
    };
    for (const Damage& damage : damages) {
        WriteBytes(path, damage.bytes);
        ArchiveSample partial;
        EXPECT_EQ(Load(path, partial), damage.loads) << damage.what;
    }
    // Fields read before the failure keep what was read.
    WriteBytes(path, bytes.substr(0, bytes.find("<items")));
    ArchiveSample partial;
    EXPECT_FALSE(Load(path, partial));
    EXPECT_EQ(partial.name, MakeSample().name);

    WriteBytes(path, bytes);
    EXPECT_FALSE(Ky::SaveBoostXmlArchive(
        kywin32::FromFsPath(path), [](boost::archive::xml_woarchive&) { throw std::runtime_error("record broke"); }));
    EXPECT_EQ(ReadBytes(path), bytes) << "the old file stays";
    EXPECT_FALSE(Save(m_tmp / "missing" / "sample.xml", MakeSample()));
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(m_tmp.Path())) files += entry.is_regular_file();
    EXPECT_EQ(files, 1u);
}

TEST_F(BoostXmlArchive, UnreadFilesAreKeptAsideNumbered)
{
    const std::wstring path = kywin32::FromFsPath(m_tmp / "AppSetting.xml");
    std::wstring kept;
    EXPECT_FALSE(Ky::KeepUnreadFile(path, &kept)) << "nothing to keep";
    for (int n = 1; n <= 3; ++n) {
        WriteBytes(m_tmp / "AppSetting.xml", "damaged " + std::to_string(n));
        ASSERT_TRUE(Ky::KeepUnreadFile(path, &kept));
        EXPECT_EQ(kept, path + (n == 1 ? L".unread" : L".unread." + std::to_wstring(n)));
        EXPECT_FALSE(std::filesystem::exists(m_tmp / "AppSetting.xml"));
    }
    EXPECT_EQ(ReadBytes(m_tmp / "AppSetting.xml.unread"), "damaged 1");
    EXPECT_EQ(ReadBytes(m_tmp / "AppSetting.xml.unread.3"), "damaged 3");
}

}  // namespace
