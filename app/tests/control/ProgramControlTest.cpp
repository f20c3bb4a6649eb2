// The program as the workbook drives it: requests by merovant-send to `merovant /V --batch`, answers and the shared
// memory read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "BallAssembly.h"
#include "ControlledProgram.h"
#include "kytest/Process.h"
#include "kytest/TempDir.h"
#include "merovant/PartsAssy.h"
#include "merovant/PartsListFile.h"
#include "merovant/PlaceInfoFile.h"

namespace {

void UseAnyPlatform()
{
    if (!std::getenv("DISPLAY")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

}  // namespace

TEST(ProgramControl, ViewerModeTakesTheCodesAndEndsOnSigterm)
{
    UseAnyPlatform();
    ControlledProgram program({"/V", "--batch"});
    ASSERT_TRUE(program.WaitForReady(60));
    EXPECT_EQ(program.Send(12345, "hello"), "1\n");
    EXPECT_NE(program.Errors().find("hello"), std::string::npos) << program.Errors();
    EXPECT_EQ(program.Send(12347, "0"), "1\n");
    EXPECT_EQ(program.Send(12351, "0"), "1\n");
    // Outside the program's range: default handling.
    EXPECT_EQ(program.Send(12344, "x"), "0\n");
    EXPECT_EQ(program.Send(12353, "x"), "0\n");
    EXPECT_EQ(program.Send(0, ""), "0\n");
    EXPECT_TRUE(program.Terminate(30));
}

TEST(ProgramControl, OutsideViewerModeOnlyTheDrawingIsTaken)
{
    UseAnyPlatform();
    ControlledProgram program({"--batch"});
    ASSERT_TRUE(program.WaitForReady(60));
    EXPECT_EQ(program.Send(12345, "hello"), "0\n");
    EXPECT_EQ(program.Send(12347, "0"), "0\n");
    EXPECT_EQ(program.Errors().find("hello"), std::string::npos) << program.Errors();
    // Taken and split at its first LF: the empty document's drawing says so and writes nothing.
    KyTest::TempDir dir;
    const std::filesystem::path svg = dir / "out.svg";
    EXPECT_EQ(program.Send(12348, svg.string() + "\n2\t1"), "1\n");
    const std::string errors = program.Errors();
    EXPECT_TRUE(errors.find("The result is empty.") != std::string::npos ||
                errors.find("出力結果が空です") != std::string::npos)
        << errors;
    EXPECT_FALSE(std::filesystem::exists(svg));
    EXPECT_TRUE(program.Terminate(30));
}

// A work plane scaled by 1e300 (the drawing request of the control-message fuzz seeds): the strokes' ends land so far
// apart that no distance between two of them is finite. The drawing fails with its message and writes nothing, where
// it drew the balls from those ends and the repair of the stroke network went on for good on the project's sample
// (merovant-send's timeout then answered "failed").
TEST(ProgramControl, TheDrawingOfAnAbsurdlyScaledWorkPlaneFailsWithItsMessage)
{
    UseAnyPlatform();
    KyTest::TempDir dir;
    std::filesystem::create_directory(dir / "balls");
    ASSERT_TRUE(std::filesystem::exists(KY_SAMPLE_3DM));
    const auto import =
        KyTest::RunProcess({KY_MEROVANT_PATH, "--batch", "--import", KY_SAMPLE_3DM, (dir / "gearbox").string()});
    ASSERT_EQ(import.exitCode, 0) << import.errors;
    const std::pair<const char*, BallAssembly> models[] = {
        {"balls", WriteBallAssembly(dir / "balls", 4, 8, 3.0)},
        {"sample", {dir / "gearbox" / "PartsList.csv", dir / "gearbox" / "PlaceInfo.csv"}},
    };
    const std::string plane = "2\t1\t1\t0\t0\t0\t0\t1\t0\t0\t0\t0\t1\t-100\t0\t0\t0\t1\t1e300\t30\t640\t480";
    for (const auto& model : models) {
        SCOPED_TRACE(model.first);
        ControlledProgram program(
            {"/V", "--batch", "--open", model.second.partsList.string(), model.second.placeInfo.string()});
        ASSERT_TRUE(program.WaitForReady(60)) << program.Errors();
        const std::filesystem::path svg = dir / "out.svg";
        EXPECT_EQ(program.Send(12348, svg.string() + "\n" + plane), "1\n");
        const std::string errors = program.Errors();
        EXPECT_TRUE(errors.find("Hidden-line removal failed.") != std::string::npos ||
                    errors.find("隠線処理に失敗しました") != std::string::npos)
            << errors;
        EXPECT_NE(errors.find("Stroke ends without a finite extent."), std::string::npos) << errors;
        EXPECT_FALSE(std::filesystem::exists(svg));
        EXPECT_TRUE(program.Terminate(30));
    }
}

namespace {

// The UTF-8 text of `count` balloons with Japanese texts, fields separated by `separator`, each line ended by LF.
std::string Balloons(int count, char separator)
{
    std::string lines;
    for (int i = 1; i <= count; ++i) {
        std::string text;
        for (int k = 0; k < 40; ++k) text += "部品名称";
        const std::string s(1, separator);
        lines += "3" + s + "1" + s + "b" + std::to_string(i) + s + text + std::to_string(i) + s + "0" + s + "parts1" +
                 s + s + s + std::to_string(10 * i) + s + "20\n";
    }
    return lines;
}

}  // namespace

TEST(ProgramControl, BalloonToolDataThroughTheSharedMemory)
{
    UseAnyPlatform();
    // The ANSI code page of the program and of merovant-send: UTF-8.
    ::setenv("LC_ALL", "C.UTF-8", 1);
    ControlledProgram program({"/V", "--batch"});
    ASSERT_TRUE(program.WaitForReady(60));

    // Balloons without data: the shared memory is emptied.
    EXPECT_EQ(program.Send(12352, "1"), "1\n");
    EXPECT_EQ(program.SharedMemoryText(), "\n");
    // Back to picking: the balloon data, here the work plane alone.
    EXPECT_EQ(program.Send(12352, "0"), "1\n");
    const std::string plane = program.SharedMemoryText();
    EXPECT_EQ(plane.rfind("2,1,", 0), 0u) << plane;
    EXPECT_EQ(std::count(plane.begin(), plane.end(), '\n'), 2) << plane;
    // The pick tool is current: the shared memory keeps its text.
    EXPECT_EQ(program.Send(12352, "0"), "1\n");
    EXPECT_EQ(program.SharedMemoryText(), plane);

    // More balloon text than the block holds: cut at a whole character.
    const std::string workPlane = "2\t1\t1\t0\t0\t0\t0\t1\t0\t0\t0\t0\t1\t-100\t0\t0\t0\t1\t1\t30\t640\t480\n";
    const std::string balloons = Balloons(80, '\t');
    ASSERT_GT(balloons.size(), 32768u);
    EXPECT_EQ(program.Send(12352, "1\n" + workPlane + balloons), "1\n");
    EXPECT_EQ(program.Send(12352, "0"), "1\n");
    std::string text = program.SharedMemoryText();
    ASSERT_FALSE(text.empty());
    text.pop_back();  // merovant-send's line end
    EXPECT_LE(text.size(), 32767u);
    EXPECT_GT(text.size(), 32767u - 4);
    const std::size_t firstLine = text.find('\n');
    ASSERT_NE(firstLine, std::string::npos);
    EXPECT_EQ(text.rfind("2,1,", 0), 0u);
    const std::string written = Balloons(80, ',');
    const std::string rest = text.substr(firstLine + 1);
    EXPECT_EQ(written.compare(0, rest.size(), rest), 0) << rest.substr(rest.size() - 40);
    // Cut between two characters: what follows in the full text starts a character.
    ASSERT_LT(rest.size(), written.size());
    EXPECT_NE(static_cast<unsigned char>(written[rest.size()]) & 0xC0, 0x80);
    EXPECT_TRUE(program.Terminate(30));
    ::unsetenv("LC_ALL");
}

namespace {

// Standard error without Qt's own warnings: what the program itself said (its message boxes, in batch runs).
std::string ProgramLines(const std::string& errors)
{
    std::string kept;
    std::size_t start = 0;
    while (start < errors.size()) {
        std::size_t end = errors.find('\n', start);
        if (end == std::string::npos) end = errors.size();
        const std::string line = errors.substr(start, end - start);
        if (line.rfind("QBasicTimer::", 0) != 0 && line.rfind("qt.", 0) != 0) kept += line + "\n";
        start = end + 1;
    }
    return kept;
}

// The file's lines as a message carries them: LF, TAB between fields, without the CR.
std::string Received(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::string text(std::istreambuf_iterator<char>(in), {});
    std::string out;
    for (char c : text)
        if (c != '\r') out += c == ',' ? '\t' : c;
    return out;
}

}  // namespace

TEST(ProgramControl, PartsDataByMessage)
{
    UseAnyPlatform();
    KyTest::TempDir tmp;
    auto entry = std::make_shared<PartsAssy>();
    entry->m_id = L"parts1";
    entry->m_name = L"Bolt";
    entry->m_file = L"bolt.none";
    auto placed = std::make_shared<C3DPlaceData_Instance>();
    placed->m_partsId = L"parts1";
    placed->m_instanceId = L"instance1";
    placed->m_pPartsAssy = entry;
    ASSERT_TRUE(WritePartsListFile((tmp / "PartsList.csv").wstring(), {placed}, {}, false));
    ASSERT_TRUE(WritePlaceInfoFile((tmp / "PlaceInfo.csv").wstring(), {placed}));
    const std::string partsText = Received(tmp / "PartsList.csv"), placeText = Received(tmp / "PlaceInfo.csv");

    ControlledProgram program({"/V", "--batch"});
    ASSERT_TRUE(program.WaitForReady(60));
    const std::string before = ProgramLines(program.Errors());
    const std::string names = (tmp / "PartsList.csv").string() + "\n\n" + (tmp / "PlaceInfo.csv").string() + "\n\n";
    EXPECT_EQ(program.Send(12346, names + partsText + "\n" + placeText), "1\n");
    EXPECT_EQ(ProgramLines(program.Errors()), before);
    // CR LF between the fields: no two line feeds in a row.
    std::string crlf = names + partsText + "\n" + placeText;
    for (std::size_t at = crlf.find("\n\n"); at != std::string::npos; at = crlf.find("\n\n", at + 3))
        crlf.replace(at, 2, "\r\n\r\n");
    EXPECT_EQ(program.Send(12346, crlf), "1\n");
    EXPECT_NE(program.Errors().find("receive message error"), std::string::npos) << program.Errors();
    EXPECT_TRUE(program.Terminate(30));
}
