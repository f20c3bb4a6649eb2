// Print data: the work folder's files, the workbook copy opened by the program registered for its type (a desktop
// entry in the private XDG data folder), the parts-list folder in the shared memory, and the messages without
// template or opener.
#include <QString>

#include <afxwin.h>
#include <kyfoundation/PKZip.h>
#include <kyfoundation/Strings.h>
#include <kywin32/Process.h>
#include <kywin32/Utf16.h>

#include <minizip/zip.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "AppChild.h"
#include "kytest/TempDir.h"
#include "merovant/CTarvikDoc.h"
#include "merovant/CTarvikView.h"
#include "merovant/CommandResource.h"
#include "merovant/ExportExcelCommand.h"
#include "merovant/LoadSavePartsListCommand.h"
#include "merovant/PartsAssy.h"
#include "merovant/PartsListFile.h"
#include "merovant/PlaceInfoFile.h"
#include "merovant/SharedMemory.h"

using namespace AppTest;
namespace fs = std::filesystem;

namespace {

// The bytes come back unchanged, CR LF included; a file that cannot be opened gives an empty
// string.
std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A small macro-enabled workbook stand-in: a zip with the parts a workbook has.
void WriteWorkbook(const fs::path& path)
{
    Ky::PKZipWriter writer;
    void* zip = writer.OpenZip(path.wstring());
    ASSERT_NE(zip, nullptr);
    for (const auto& [name, text] : {std::pair<const char*, const char*>{"[Content_Types].xml", "<Types/>"},
                                     {"xl/workbook.xml", "<workbook/>"},
                                     {"xl/vbaProject.bin", "macros"}}) {
        ASSERT_EQ(zipOpenNewFileInZip(zip, name, nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6), ZIP_OK);
        zipWriteInFileInZip(zip, text, static_cast<unsigned>(std::strlen(text)));
        zipCloseFileInZip(zip);
    }
    writer.CloseZip();
}

// The opener: a desktop entry registered as the default program of the workbook's type; its program writes the
// path it was given into `record`.
void RegisterOpener(const fs::path& book, const fs::path& record, const fs::path& scriptFolder)
{
    const fs::path data = std::getenv("XDG_DATA_HOME");
    // The type is asked of the file itself, so the entry below is registered under the name this
    // machine's own type lookup gives the workbook.
    const std::string type = kywin32::ProgramOutput({L"xdg-mime", L"query", L"filetype", book.wstring()});
    ASSERT_FALSE(type.empty());
    const fs::path script = scriptFolder / "opener.sh";
    // The record is written under a temporary name and then renamed, so WaitForFile cannot see it
    // half written. The quotes around $1 keep a path with spaces in one piece.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << record.string() << ".tmp' && mv '"
                          << record.string() << ".tmp' '" << record.string() << "'\n";
    fs::permissions(script, fs::perms::owner_all);
    fs::create_directories(data / "applications");
    // %f hands over a single file path. The type is cut at its first semicolon: "application/zip;
    // charset=binary" would become "application/zip", and a type without a semicolon stays whole.
    std::ofstream(data / "applications" / "merovant-test-opener.desktop")
        << "[Desktop Entry]\nType=Application\nName=Test opener\nExec=" << script.string()
        << " %f\nMimeType=" << type.substr(0, type.find(';')) << ";\nNoDisplay=true\n";
    std::ofstream(data / "applications" / "mimeapps.list")
        << "[Default Applications]\n"
        << type.substr(0, type.find(';')) << "=merovant-test-opener.desktop\n";
}

// Without the default and without the entry: nothing takes the type.
void UnregisterOpener()
{
    const fs::path applications = fs::path(std::getenv("XDG_DATA_HOME")) / "applications";
    fs::remove(applications / "mimeapps.list");
    fs::remove(applications / "merovant-test-opener.desktop");
}

bool WaitForFile(const fs::path& path)
{
    // Up to 500 waits of 10 ms, about 5 seconds, and then one last look that decides the result.
    for (int i = 0; i < 500 && !fs::exists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return fs::exists(path);
}

// One part with one attribute, loaded from files in `folder` into the open document.
void OpenParts(const fs::path& folder)
{
    auto entry = std::make_shared<PartsAssy>();
    entry->m_id = L"parts1";
    entry->m_name = L"Bolt";
    entry->m_file = L"bolt.none";
    entry->m_attrs = {{L"Material", L"Steel"}};
    auto placed = std::make_shared<C3DPlaceData_Instance>();
    placed->m_partsId = L"parts1";
    placed->m_instanceId = L"instance1";
    placed->m_pPartsAssy = entry;
    const C3DPlaceDataList records{placed};
    ASSERT_TRUE(WritePartsListFile((folder / "PartsList.csv").wstring(), records, {L"Material"}, false));
    ASSERT_TRUE(WritePlaceInfoFile((folder / "PlaceInfo.csv").wstring(), records));
    // Loading through the command, not by setting the records, gives the document the parts-list
    // path that the shared-memory check relies on.
    LoadSavePartsListCommand load(true, (folder / "PartsList.csv").wstring(), (folder / "PlaceInfo.csv").wstring());
    load.DoCommand();
}

CTarvikDoc* Document()
{
    // Null without an active view, and also when the view's document is of another class.
    Ky::KyvView* view = GetActiveKyvView();
    return view ? dynamic_cast<CTarvikDoc*>(view->GetDocument()) : nullptr;
}

void UseTemplate(const std::wstring& path, std::vector<std::wstring> titles)
{
    // The current settings are read first, so that only the template and the titles change.
    AppSetting s = App().GetSettings();
    s.m_template_path = path;
    s.m_attr_titles = std::move(titles);
    SetAppSetting(s);
}

}  // namespace

// The steps build on each other: two full runs with an opener, then one without it, then one
// without a template. The later blocks reuse the work folder and the workbook path of the earlier
// ones.
APP_CHILD_TEST(PrintDataChild, WorkFolderWorkbookAndSharedMemory)
{
    ASSERT_TRUE(StartApp({}));
    KyTest::TempDir tmp;
    // The spaces in this folder and in the workbook's name check that paths reach the shared
    // memory and the opener whole.
    const fs::path parts = tmp / "parts folder";
    fs::create_directories(parts);
    OpenParts(parts);
    ASSERT_EQ(Document()->GetPartsListPath(), (parts / "PartsList.csv").wstring());
    const fs::path book = tmp / "Book Template.xlsm";
    WriteWorkbook(book);
    const fs::path record = tmp / "opened.txt";
    RegisterOpener(book, record, tmp.Path());
    UseTemplate(book.wstring(), {L"Material"});

    const fs::path work = fs::path(GetPrintDataFolder());
    EXPECT_EQ(work, fs::path(kywin32::RuntimeFolder()) / "Merovant");
    const fs::path copy = work / "Book Template.xlsm";
    // The second pass meets the files that the first one left, so overwriting is covered as well
    // as both states of the modified flag.
    for (bool modified : {true, false}) {
        SCOPED_TRACE(modified);
        MessageBoxes().texts.clear();
        // A record left from the pass before would satisfy WaitForFile at once.
        fs::remove(record);
        // A value other than the expected folder, so that the check below can only pass if the
        // command wrote the text.
        WriteSharedMemoryText("old");
        if (fs::exists(work)) std::ofstream(work / "PartsList.csv") << "stale";
        Document()->SetModifiedFlag(modified);
        ExportExcelCommand command;
        command.DoCommand();
        // The streamed part is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(MessageBoxes().texts.empty())
            << QString::fromStdWString(MessageBoxes().texts.front()).toStdString();
        // Work copies only: the document is as modified as it was.
        EXPECT_EQ(Document()->IsModified() != FALSE, modified);
        EXPECT_EQ(ReadBytes(copy), ReadBytes(book));
        EXPECT_NE(ReadBytes(work / "PartsList.csv").find("Steel"), std::string::npos);
        EXPECT_NE(ReadBytes(work / "PlaceInfo.csv").find("instance1"), std::string::npos);
        EXPECT_EQ(ReadBytes(work / "AttrTitle.csv"), "Material\r\n");
        EXPECT_EQ(GetSharedMemory()->ReadText(), parts.string());
        // The opener is a process of its own and may write its record after DoCommand has
        // returned.
        ASSERT_TRUE(WaitForFile(record));
        // The program is given the copy in the work folder, not the template.
        EXPECT_EQ(ReadBytes(record), copy.string());
    }

    {
        SCOPED_TRACE("no program for the workbook: said so; the files are there");
        UnregisterOpener();
        fs::remove(record);
        MessageBoxes().texts.clear();
        UseTemplate(book.wstring(), {});
        ExportExcelCommand command;
        command.DoCommand();
        ASSERT_EQ(MessageBoxes().texts.size(), 1u);
        // The message names the copy, so the user can find the workbook and open it by hand.
        EXPECT_NE(MessageBoxes().texts[0].find(copy.wstring()), std::wstring::npos);
        EXPECT_TRUE(fs::exists(copy));
        // An empty title list: an empty file.
        EXPECT_EQ(ReadBytes(work / "AttrTitle.csv"), "");
        // An opener started by mistake would need a moment to write its record; looking at once
        // could miss it.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_FALSE(fs::exists(record));
    }
    {
        SCOPED_TRACE("no template: messages 133 and 134, the data files but no copy, the shared memory as it was");
        fs::remove(copy);
        WriteSharedMemoryText("old");
        MessageBoxes().texts.clear();
        // The path is set but names no file, which differs from an empty template setting.
        UseTemplate((tmp / "missing.xlsm").wstring(), {L"Material"});
        ExportExcelCommand command;
        command.DoCommand();
        ASSERT_EQ(MessageBoxes().texts.size(), 2u);
        EXPECT_EQ(MessageBoxes().texts[0], Ky::LoadResourceString(IDS_NO_TEMPLATE));
        const std::wstring copyFailed = Ky::LoadResourceString(IDS_COPY_FAILED);
        // Only the text before the placeholder is compared, as the rest depends on what was filled
        // in. With "Copy failed: %s" that would be the first 13 characters. Taking both sides from
        // the resource keeps the check independent of the language.
        EXPECT_EQ(MessageBoxes().texts[1].substr(0, copyFailed.find(L"%s")),
                  copyFailed.substr(0, copyFailed.find(L"%s")));
        for (const char* name : {"PartsList.csv", "PlaceInfo.csv", "AttrTitle.csv"})
            EXPECT_TRUE(fs::exists(work / name));
        EXPECT_FALSE(fs::exists(work / "missing.xlsm"));
        // The text set before the command is still there, so the folder was not published for a
        // failed copy.
        EXPECT_EQ(GetSharedMemory()->ReadText(), "old");
    }
    StopApp();
}

TEST(PrintData, WorkFolderWorkbookAndSharedMemory)
{
    if (!HaveDisplay()) GTEST_SKIP() << "needs an X server (the opener is started for a display)";
    // An empty folder takes the place of the system's data folders; it is declared here so that it
    // outlives the RunChild call.
    KyTest::TempDir systemData;
    // No program of the machine's own takes the workbook.
    RunChild("PrintDataChild.WorkFolderWorkbookAndSharedMemory", {{"XDG_DATA_DIRS", systemData.Path().string()}});
}

TEST(PrintData, FolderOfAPath)
{
    EXPECT_EQ(FolderOfPath(L"/data/parts/PartsList.csv"), L"/data/parts");
    // Backslashes separate too, and a run of them goes as a whole: D:\parts\\PartsList.csv gives
    // D:\parts, with no backslash left at the end.
    EXPECT_EQ(FolderOfPath(L"D:\\parts\\\\PartsList.csv"), L"D:\\parts");
    // A bare file name has no folder, and the result is empty rather than ".".
    EXPECT_EQ(FolderOfPath(L"PartsList.csv"), L"");
}
