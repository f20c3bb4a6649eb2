/*
 * Checks that a camera list survives saving and loading to the last bit, and how loading treats
 * older, newer, empty and unreadable files. The tests build records with Camera and pass them
 * through CommonWorkspaceCamera to one XML file in a temporary folder. They then read that file as
 * raw bytes to check its form, or load it into a list to check its content. Replace turns saved
 * text into variants, and ExpectSame compares records by bit pattern.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "kytest/TempDir.h"
#include "kytest/TestData.h"
#include "kyui/CameraData.h"
#include "kyui/CommonWorkspaceCamera.h"

namespace {

using KyUI::BasicCamera;
using KyUI::CommonWorkspaceCamera;

std::string ReadBytes(const std::filesystem::path& path)
{
    // Binary mode keeps CR LF as it is in the file, which the line end check needs.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Changes the first occurrence only. A missing text fails the test and is not passed over, since
// the variant would otherwise equal the original.
std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

std::shared_ptr<BasicCamera> Camera(const wchar_t* name, bool perspective, double angle, double scale, double seed)
{
    auto camera = std::make_shared<BasicCamera>();
    camera->sName = name;
    camera->bPerspective = perspective;
    camera->dViewAngle = angle;
    camera->dScale = scale;
    // Fills the matrix row by row with 16 different values. A seed of 7 gives about 7/3 down to
    // 7/18, so entries that are swapped or rounded on the way show up.
    for (int k = 0; k < 16; ++k) camera->matrix.m_xform[k / 4][k % 4] = seed / (k + 3) - k * 1e-300;
    return camera;
}

// Compares the bytes, so 0.0 and -0.0 count as different, which == would not notice.
bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void ExpectSame(const KyUI::CameraData& actual, const BasicCamera& expected)
{
    const auto* camera = dynamic_cast<const BasicCamera*>(&actual);
    // The pointer is used right below. ASSERT leaves only this helper, so the calling test goes
    // on.
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->sName, expected.sName);
    EXPECT_EQ(camera->bPerspective, expected.bPerspective);
    EXPECT_TRUE(SameBits(camera->dViewAngle, expected.dViewAngle));
    EXPECT_TRUE(SameBits(camera->dScale, expected.dScale));
    for (int k = 0; k < 16; ++k)
        EXPECT_TRUE(SameBits(camera->matrix.m_xform[k / 4][k % 4], expected.matrix.m_xform[k / 4][k % 4])) << k;
}

// Every test has a folder of its own, so a file from one test can't be loaded by another.
class CameraListTest : public ::testing::Test {
protected:
    KyTest::TempDir m_dir;
    std::filesystem::path File() const { return m_dir.Path() / "CameraPreset.xml"; }
};

// Two cameras saved and read back bit for bit, in boost's form: header version 18, UTF-8, CR LF, the export key
// on the first camera only.
TEST_F(CameraListTest, TwoCamerasRoundTripBitForBit)
{
    // 1/3 and 0.1 have no exact binary form and would change if too few digits were written. The
    // second camera adds negative values and a small exponent.
    const auto first = Camera(L"正面 view", true, 1.0 / 3.0, 0.1, 7.0);
    const auto second = Camera(L"Top", false, 30.0, -2.5e-7, -1.0 / 7.0);
    CommonWorkspaceCamera list(File().wstring());
    list.AddData(first);
    list.AddData(second);
    ASSERT_TRUE(list.Save());

    const std::string bytes = ReadBytes(File());
    // Equal counts of CR and LF show that no line ends in a bare LF.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), std::count(bytes.begin(), bytes.end(), '\r'));
    EXPECT_NE(bytes.find("<boost_serialization signature=\"serialization::archive\" version=\"18\">"),
              std::string::npos);
    EXPECT_NE(bytes.find("<count>2</count>"), std::string::npos);
    const size_t key = bytes.find("class_name=\"KyUI::BasicCamera\"");
    EXPECT_NE(key, std::string::npos);
    // Starting one character further on skips the hit just found. A second one would mean that the
    // key is repeated for the second camera.
    EXPECT_EQ(bytes.find("class_name", key + 1), std::string::npos);
    EXPECT_NE(bytes.find("<sName>正面 view</sName>"), std::string::npos);
    EXPECT_NE(bytes.find("<bPerspective>1</bPerspective>"), std::string::npos);
    // 17 digits after the point are one more than a double needs to be read back exactly.
    EXPECT_NE(bytes.find("<dScale>1.00000000000000006e-01</dScale>"), std::string::npos);
    // Rising positions mean that the elements are written in just this order.
    const size_t order[] = {bytes.find("<CameraData"), bytes.find("<bPerspective>"), bytes.find("<dViewAngle>"),
                            bytes.find("<dScale>"),    bytes.find("<matrix"),        bytes.find("<elems>")};
    EXPECT_TRUE(std::is_sorted(std::begin(order), std::end(order)));

    CommonWorkspaceCamera loaded(File().wstring());
    // Load has to replace the list: with this record kept, the count would be 3.
    loaded.AddData(Camera(L"stale", false, 1, 1, 1));
    ASSERT_TRUE(loaded.Load());
    ASSERT_EQ(loaded.GetCount(), 2u);
    ExpectSame(*loaded.GetNthData(0), *first);
    ExpectSame(*loaded.GetNthData(1), *second);

    // The same file with the header version of a newer boost (20) reads the same.
    WriteBytes(File(), Replace(bytes, "version=\"18\"", "version=\"20\""));
    ASSERT_TRUE(loaded.Load());
    ASSERT_EQ(loaded.GetCount(), 2u);
    ExpectSame(*loaded.GetNthData(1), *second);
}

TEST_F(CameraListTest, EmptyListAndListEditing)
{
    CommonWorkspaceCamera list(File().wstring());
    ASSERT_TRUE(list.Save());
    EXPECT_NE(ReadBytes(File()).find("<count>0</count>"), std::string::npos);
    // The file holds an empty list, so loading it succeeds and drops this record.
    list.AddData(Camera(L"x", false, 1, 1, 1));
    ASSERT_TRUE(list.Load());
    EXPECT_EQ(list.GetCount(), 0u);

    const auto a = Camera(L"a", false, 1, 1, 1), b = Camera(L"b", false, 1, 1, 1), c = Camera(L"c", false, 1, 1, 1);
    list.AddData(a);
    // Inserting at 0 gives b, a. Position 2 then equals the count, so c goes to the end: b, a, c.
    list.InsertData(0, b);
    list.InsertData(2, c);
    EXPECT_EQ(list.GetData(), (std::vector<std::shared_ptr<KyUI::CameraData>>{b, a, c}));
    // Removing index 1 leaves b, c, and setting index 0 turns that into a, c.
    list.RemoveData(1);
    list.SetNthData(0, a);
    EXPECT_EQ(list.GetData(), (std::vector<std::shared_ptr<KyUI::CameraData>>{a, c}));
    CommonWorkspaceCamera copy = list;
    EXPECT_EQ(copy.GetNthData(1), c);  // copies share the records
    EXPECT_EQ(copy.GetPath(), list.GetPath());
    // The copy has a list of its own, so clearing the original leaves its two entries alone.
    list.ClearData();
    EXPECT_EQ(copy.GetCount(), 2u);
}

// The older form: plain records, read in parallel projection with an angle of 30; also under header version 20.
TEST_F(CameraListTest, OldFormFixture)
{
    const std::string old = ReadBytes(KyTest::SourceDir() / "ui/tests/camera/data/CameraPreset-old.xml");
    ASSERT_FALSE(old.empty());
    for (const std::string& bytes : {old, Replace(old, "version=\"18\"", "version=\"20\"")}) {
        WriteBytes(File(), bytes);
        CommonWorkspaceCamera list(File().wstring());
        ASSERT_TRUE(list.Load());
        ASSERT_EQ(list.GetCount(), 2u);
        const auto* first = dynamic_cast<const BasicCamera*>(list.GetNthData(0).get());
        const auto* second = dynamic_cast<const BasicCamera*>(list.GetNthData(1).get());
        // A failed cast must stop the test here, before the pointers are used.
        ASSERT_TRUE(first && second);
        EXPECT_EQ(first->sName, L"Front");
        EXPECT_EQ(second->sName, L"斜め");
        EXPECT_FALSE(first->bPerspective);
        EXPECT_EQ(first->dViewAngle, 30.0);
        EXPECT_EQ(first->dScale, 2.5);
        EXPECT_EQ(second->dScale, 0.125);
        EXPECT_EQ(first->matrix.m_xform[0][3], 10.0);
        EXPECT_EQ(first->matrix.m_xform[2][1], -1.0);
        EXPECT_EQ(second->matrix.m_xform[3][3], 1.0);
    }
    // A transform of 17 entries is refused by both forms.
    WriteBytes(File(), Replace(old, "<count>16</count>", "<count>17</count>"));
    CommonWorkspaceCamera list(File().wstring());
    EXPECT_FALSE(list.Load());
    // Only the first such count in the file was changed, yet no record at all is kept.
    EXPECT_EQ(list.GetCount(), 0u);
}

// A file that cannot be read is kept aside (numbered) before the list overwrites it; a missing file is not.
TEST_F(CameraListTest, UnreadableFileIsKeptAside)
{
    CommonWorkspaceCamera missing(File().wstring());
    EXPECT_FALSE(missing.Load());
    ASSERT_TRUE(missing.Save());
    EXPECT_FALSE(std::filesystem::exists(m_dir.Path() / "CameraPreset.xml.unread"));

    // In the second round the first name is already taken, so the file gets the number 2.
    for (const char* kept : {"CameraPreset.xml.unread", "CameraPreset.xml.unread.2"}) {
        // Overwrites the good file of the round before, so each round starts with one that can't
        // be read.
        WriteBytes(File(), "<not a camera file");
        CommonWorkspaceCamera list(File().wstring());
        EXPECT_FALSE(list.Load());
        EXPECT_EQ(list.GetCount(), 0u);
        list.AddData(Camera(L"new", false, 30, 1, 1));
        ASSERT_TRUE(list.Save());
        EXPECT_EQ(ReadBytes(m_dir.Path() / kept), "<not a camera file");
        // The list saved in its place is a valid file again.
        ASSERT_TRUE(list.Load());
        EXPECT_EQ(list.GetCount(), 1u);
        // Only the first save after the failed load moves the file.
        ASSERT_TRUE(list.Save());
    }
    // Two rounds with two saves each leave two kept files, not four.
    EXPECT_FALSE(std::filesystem::exists(m_dir.Path() / "CameraPreset.xml.unread.3"));
}

}  // namespace
