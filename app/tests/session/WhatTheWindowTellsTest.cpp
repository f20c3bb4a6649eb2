// What the window tells its user, driven through the menus' keys on an X server of the test's own: the status line
// says what the model shown lacks (left out by the reader, faces not meshed) after every import and load, an error
// message names its file and its cause under its own text, and a pair saved into another folder takes its part files
// along so that it opens whole there.
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <afxwin.h>
#include <kyexchange/KyxLeftOut.h>
#include <kyfoundation/Strings.h>
#include <kymodel/KymBody.h>
#include <kyrender/KyvView.h>
#include <kytessellation/KyaMeshFace.h>
#include <kytessellation/KyaTessellateObserver.h>

#include <X11/keysym.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "Fixture3dm.h"
#include "RealInput.h"
#include "kytest/TempDir.h"
#include "kytest/TestData.h"
#include "merovant/BOMInstance.h"
#include "merovant/CMainFrame.h"
#include "merovant/CTarvikDoc.h"
#include "merovant/CalcSilhouetteStrings.h"
#include "merovant/ExternalControl.h"
#include "merovant/LoadSavePartsListCommand.h"
#include "merovant/MessageMarks.h"
#include "merovant/ModelNotesResource.h"

using namespace AppTest;
using PartsTest::Fixture3dm;
namespace fs = std::filesystem;

namespace {

std::wstring PathText(const fs::path& path)
{
    return path.wstring();
}

// Looks the document up afresh on each call, through the active view, so a test that calls it
// after an import or load gets the document shown at that moment. It is null without an active
// view or with a document of another class; the tests dereference it directly, so call it after an
// import or load has been asserted.
CTarvikDoc* ShownDocument()
{
    Ky::KyvView* view = GetActiveKyvView();
    return view ? dynamic_cast<CTarvikDoc*>(view->GetDocument()) : nullptr;
}

// The text in place of a missing frame keeps that case apart from a status line that is truly
// empty, which several checks expect.
std::wstring StatusLine()
{
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    return frame ? std::wstring(frame->GetStatusBar().GetPaneText(0).GetString()) : L"<no frame>";
}

// Binary mode keeps CR LF as it stands in the file, which the byte comparisons need. A file that
// cannot be opened reads as empty.
std::string Bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void ChooseFile(const fs::path& path)
{
    // The answer is only queued here and runs later, when the dialog opens, so the path is
    // captured by value. Queue answers before the keys are pressed and in the order in which the
    // command opens its dialogs: the cast takes it for granted that the dialog met is a file
    // dialog.
    KyQueueDialogAnswer(
        [path](CDialog& d) { EXPECT_TRUE(static_cast<CFileDialog&>(d).KyChoose(PathText(path).c_str())); });
}

void ChooseFolder(const fs::path& path)
{
    KyQueueDialogAnswer([path](CDialog& d) {
        EXPECT_TRUE(static_cast<CFolderPickerDialog&>(d).KyChooseFolder(PathText(path).c_str()));
    });
}

// The main window in front with the keyboard, as after a click on it.
bool FocusMainWindow()
{
    QWidget* window = AfxGetMainWnd() ? AfxGetMainWnd()->KyWidget() : nullptr;
    if (!window) return false;
    window->activateWindow();
    window->raise();
    // Activation is a request to the X server and comes into force later, so the event loop has to
    // run until the window really is active. Keys sent earlier could go elsewhere.
    return PumpUntil([window] { return window->isActiveWindow(); }, 5000);
}

// The menu's keys, with the dialogs they open answered from the queue; true once every answer was taken and the
// command is through.
bool PressMenuKeys(std::initializer_list<unsigned long> held, unsigned long key)
{
    // A dialog that no answer takes would wait for ever: after a while it is closed and the test goes on, failing.
    QTimer watchdog;
    // A modal dialog runs its own event loop, in which this timer still fires. It repeats, so a
    // second unanswered dialog is closed one interval later. The timer is local and ends with the
    // call.
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            ADD_FAILURE() << "a dialog without an answer: " << modal->windowTitle().toStdString();
            modal->close();
        }
    });
    watchdog.start(30000);
    // An open menu must keep the keyboard, as the key is meant for one of its items: the import by
    // menu arrives here with its popup open. Without a popup the main window needs the focus
    // first.
    if (!QApplication::activePopupWidget() && !FocusMainWindow()) return false;
    if (!RealInput::Key(held, key)) return false;
    // The answers were queued by the caller, so a queue that is still not empty after the time
    // limit means that the command opened fewer dialogs than expected, and the result is false.
    const bool taken = PumpUntil([] { return KyPendingDialogAnswers() == 0; }, 20000);
    // An empty queue says only that the dialogs got their answers. The extra time lets the command
    // finish its work and its updates of the window before the caller looks at them.
    Pump(300);
    return taken;
}

// Through the File menu and the item's mnemonic, or its accelerator Ctrl+Shift+3 (which X gives as Ctrl+Shift+#).
enum class KeyRoad { Menu, Accelerator };

bool ImportByKeys(const fs::path& source, const fs::path& folder, KeyRoad road = KeyRoad::Menu)
{
    // The picker takes folders that are there; an empty one asks nothing.
    fs::create_directories(folder);
    // The command asks for the source file first and for the target folder second; swapped, each
    // answer would meet a dialog of the wrong class.
    ChooseFile(source);
    ChooseFolder(folder);
    if (road == KeyRoad::Accelerator) return PressMenuKeys({XK_Control_L, XK_Shift_L}, XK_3);
    // Alt+F only opens the menu. The popup has to be there before the item's key is pressed, and
    // inside the menu that key goes without a modifier.
    if (!FocusMainWindow() || !RealInput::Key({XK_Alt_L}, XK_f)) return false;
    if (!PumpUntil([] { return QApplication::activePopupWidget() != nullptr; }, 5000)) return false;
    return PressMenuKeys({}, XK_3);
}

// The parts list is asked for before the place file. True means that both dialogs were answered,
// not that the pair was loaded: the tests use this with a broken pair too and then check the
// message.
bool OpenByKeys(const fs::path& folder)
{
    ChooseFile(folder / "PartsList.csv");
    ChooseFile(folder / "PlaceInfo.csv");
    return PressMenuKeys({XK_Control_L}, XK_o);
}

// As with opening, a save that the program refuses still gives true, so callers have to check the
// message boxes and the folder.
bool SaveAsByKeys(const fs::path& folder)
{
    ChooseFile(folder / "PartsList.csv");
    ChooseFile(folder / "PlaceInfo.csv");
    return PressMenuKeys({XK_Control_L, XK_Shift_L}, XK_s);
}

// The received-text form of a pair (lines by LF, fields by TAB) as a peer sends it with 12346.
std::wstring ReceivedPair(const fs::path& folder)
{
    // Drops CR, turns each comma into a TAB and cuts the line ends at the end of the text, so that
    // "2\r\np1,Gone,gone.3dm,\r\n" becomes "2", LF, "p1", TAB, "Gone", TAB, "gone.3dm", TAB. A
    // comma inside a field would be turned as well, and each byte becomes one character, so this
    // suits plain ASCII pairs.
    const auto form = [](const fs::path& path) {
        std::wstring out;
        for (const char c : Bytes(path))
            if (c != '\r') out += c == ',' ? L'\t' : static_cast<wchar_t>(c);
        while (!out.empty() && out.back() == L'\n') out.pop_back();
        return out;
    };
    // Four sections, both paths and then both contents, parted by one blank line. That is why the
    // contents must not end in line feeds of their own.
    return PathText(folder / "PartsList.csv") + L"\n\n" + PathText(folder / "PlaceInfo.csv") + L"\n\n" +
           form(folder / "PartsList.csv") + L"\n\n" + form(folder / "PlaceInfo.csv");
}

// The name of the first body under the part instance of that name.
std::wstring BodyNameOfPart(const std::wstring& part)
{
    // An instance of the right name without a body directly below it does not end the search; the
    // next instance of that name is tried.
    for (const auto& [id, instance] : ShownDocument()->GetInstancesById()) {
        if (instance->GetName() != part || !instance->GetChildAssembly()) continue;
        for (const auto& child : instance->GetChildAssembly()->GetChildInstances())
            if (child->GetChildBody()) return child->GetChildBody()->GetName();
    }
    return L"<no body>";
}

// A pair whose one part file is not there.
void WritePairMissingItsPart(const fs::path& folder)
{
    fs::create_directories(folder);
    // Names gone.3dm, which nothing here creates, while the place file refers to the same p1.
    // Loading the pair therefore has to look for that file and fail on it.
    std::ofstream(folder / "PartsList.csv", std::ios::binary) << "2\r\np1,Gone,gone.3dm,\r\n";
    std::ofstream(folder / "PlaceInfo.csv", std::ios::binary) << "1\r\n1,1,p1,i1,,1,0,0,0,1,0,0,0,1,0,0,0,1\r\n";
}

// The program started, and the X server takes made-up input.
bool StartForInput()
{
    return StartApp({}) && RealInput::Available();
}

// The recorded texts pile up until a test clears them, so this is the newest message, not
// necessarily one from the latest step.
std::wstring LastBox()
{
    return MessageBoxes().texts.empty() ? L"<no message>" : MessageBoxes().texts.back();
}

}  // namespace

// Before each step that should leave the status line empty, the file with a curve is imported
// again. The line then holds a text beforehand, and an empty one afterwards shows that the step
// itself cleared it.
APP_X_INPUT_TEST(WhatTheWindowTells, TheStatusLineDescribesTheModelShown)
{
    ASSERT_TRUE(StartForInput()) << "no program, or the X server takes no made-up input";
    KyTest::TempDir tmp;
    Fixture3dm curves;
    const int l = curves.Layer(L"L");
    curves.Cube(l);
    curves.Curve(l);
    ASSERT_TRUE(curves.Write(tmp / "curves.3dm"));
    Fixture3dm plain;
    plain.Cube(plain.Layer(L"P"));
    ASSERT_TRUE(plain.Write(tmp / "plain.3dm"));
    Fixture3dm faces;
    faces.Cube(faces.Layer(L"Box"));
    faces.CrossingLoopsFace(faces.Layer(L"Disc"));
    faces.CrossingLoopsFace(faces.Layer(L"Ring"), 2.0);
    ASSERT_TRUE(faces.Write(tmp / "faces.3dm"));
    // The expected text comes from the program's own class, filled with the single curve that
    // curves.3dm holds beside its cube, so the test does not depend on the wording.
    Ky::KyxLeftOut oneCurve;
    oneCurve.Add(Ky::KyxLeftOut::Kind::Curve);
    int folders = 0;
    const auto importCurves = [&] {
        // Each import gets a new folder (c1, c2, c3), so no run meets the files of the one before.
        ASSERT_TRUE(ImportByKeys(tmp / "curves.3dm", tmp / ("c" + std::to_string(++folders))));
        ASSERT_EQ(StatusLine(), oneCurve.Text());
    };
    // The loop at the end goes through all the messages since this point, so do not clear them in
    // between.
    MessageBoxes().texts.clear();

    importCurves();
    {
        SCOPED_TRACE("another file imported, nothing left out of it");
        ASSERT_TRUE(ImportByKeys(tmp / "plain.3dm", tmp / "plain", KeyRoad::Accelerator));
        // Shows that the new model has really taken the place of the old one; only then does the
        // empty status line speak for it.
        EXPECT_EQ(ShownDocument()->GetPlaceInfoPath(), PathText(tmp / "plain" / "PlaceInfo.csv"));
        EXPECT_EQ(StatusLine(), L"");
    }
    importCurves();
    {
        SCOPED_TRACE("a pair opened");
        ASSERT_TRUE(OpenByKeys(tmp / "plain"));
        EXPECT_EQ(ShownDocument()->GetPlaceInfoPath(), PathText(tmp / "plain" / "PlaceInfo.csv"));
        EXPECT_EQ(StatusLine(), L"");
    }
    importCurves();
    {
        SCOPED_TRACE("a pair received by message");
        ASSERT_TRUE(HandleControlMessage(kCodeLoadPartsData, ReceivedPair(tmp / "plain"), true));
        Pump(100);
        EXPECT_EQ(StatusLine(), L"");
    }
    {
        SCOPED_TRACE("faces that cannot be meshed: counted, their parts named, the first face's text, no box");
        ASSERT_TRUE(ImportByKeys(tmp / "faces.3dm", tmp / "faces"));
        // The parts Disc and Ring each have one face that fails, which gives the count 2 and both
        // names. The text of the first failure is that of face 0 of the body in Disc. The cube in
        // Box is meshed and must not appear.
        const std::wstring first = Ky::DescribeFailedFace(BodyNameOfPart(L"Disc"), 0, Ky::KyaMeshFace::LoopIntersected);
        const std::wstring told =
            FillMessageMarks(Ky::LoadResourceString(IDS_FACES_NOT_MESHED), {L"2", L"Disc, Ring", first});
        EXPECT_EQ(StatusLine(), told);
        ASSERT_TRUE(OpenByKeys(tmp / "faces"));
        EXPECT_EQ(StatusLine(), told) << "the same once loaded";
    }
    {
        SCOPED_TRACE("a load that fails keeps the model and what it says of it");
        WritePairMissingItsPart(tmp / "bad");
        // At this point the line still tells of the faces not meshed, so a failed load that
        // cleared or replaced it would be noticed.
        const std::wstring before = StatusLine();
        ASSERT_TRUE(OpenByKeys(tmp / "bad"));
        EXPECT_EQ(StatusLine(), before);
    }
    for (const std::wstring& text : MessageBoxes().texts)
        EXPECT_EQ(text.rfind(L"your file not found", 0), 0u) << "only the bad pair's message";
    StopApp();
}

APP_X_INPUT_TEST(WhatTheWindowTells, ErrorsNameTheirFileAndCause)
{
    ASSERT_TRUE(StartForInput()) << "no program, or the X server takes no made-up input";
    KyTest::TempDir tmp;
    Fixture3dm plain;
    plain.Cube(plain.Layer(L"P"));
    ASSERT_TRUE(plain.Write(tmp / "plain.3dm"));
    const std::string whole = Bytes(tmp / "plain.3dm");
    // The first half keeps the start of the file intact, so the reader recognises it and fails
    // only further on.
    std::ofstream(tmp / "truncated.3dm", std::ios::binary) << whole.substr(0, whole.size() / 2);

    struct Case {
        const char* what;
        fs::path file;
        std::wstring text;    // the first line
        std::wstring reason;  // what the line after it ends in: "<file>: <reason>"
    };
    std::vector<Case> cases = {
        {"a truncated version-4 file", tmp / "truncated.3dm", L"fail to read from a binary file",
         L"is longer than the rest of the file"},
        {"a missing file", tmp / "missing.3dm", L"your file not found", L"No such file or directory"},
    };
    // This case and the next depend on test data that may not be installed; without it the table
    // is simply shorter.
    if (const auto v8 = KyTest::FindTestData("3dm/V8/v8_caps_and_joins.3dm"))
        cases.push_back({"a version-8 file", *v8, L"cannot Load file", L"3dm version 8.0 is not supported"});
    if (const auto v5 = KyTest::FindTestData("3dm/V5/v5_my_brep.3dm")) {
        const std::string bytes = Bytes(*v5);
        std::ofstream(tmp / "truncated5.3dm", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
        // Only the beginning of the position note is compared, since the offset depends on the
        // file.
        cases.push_back({"a truncated version-5 file", tmp / "truncated5.3dm", L"cannot Load file", L"(at byte "});
    }
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MessageBoxes().texts.clear();
        ASSERT_TRUE(ImportByKeys(c.file, tmp / ("out" + std::to_string(++n))));
        // One failure must give exactly one box. The list was cleared just before the import, so
        // cases do not add up.
        ASSERT_EQ(MessageBoxes().texts.size(), 1u);
        const std::wstring text = LastBox();
        const std::wstring head = c.text + L"\n" + PathText(c.file) + L": ";
        EXPECT_EQ(text.rfind(head, 0), 0u) << QString::fromStdWString(text).toStdString();
        // The search starts after the path, so a file name that happened to contain the reason
        // could not satisfy it.
        EXPECT_NE(text.find(c.reason, head.size()), std::wstring::npos) << QString::fromStdWString(text).toStdString();
    }
    {
        SCOPED_TRACE("a part file missing beside its parts list: its folder named too");
        WritePairMissingItsPart(tmp / "pair");
        MessageBoxes().texts.clear();
        ASSERT_TRUE(OpenByKeys(tmp / "pair"));
        EXPECT_EQ(LastBox(),
                  L"your file not found\n" + PathText(tmp / "pair" / "gone.3dm") + L": No such file or directory");
    }
    {
        SCOPED_TRACE("a drawing into a missing folder: the path and why");
        // Puts a model on show first, so that there is something to draw.
        ASSERT_TRUE(ImportByKeys(tmp / "plain.3dm", tmp / "drawn"));
        MessageBoxes().texts.clear();
        const fs::path svg = tmp / "missing" / "out.svg";
        // The message counts as handled even though the drawing cannot be saved; the failure is
        // told by the box alone.
        ASSERT_TRUE(HandleControlMessage(kCodeDrawSvg, PathText(svg), false));
        EXPECT_EQ(LastBox(),
                  Ky::LoadResourceString(IDS_SVG_SAVE_FAILED) + L"\n" + PathText(svg) + L": No such file or directory");
    }
    StopApp();
}

// The blocks build on each other and cannot be reordered: the pair shown moves from A to B and
// then to C, while the refused saves to D and E leave it where it was.
APP_X_INPUT_TEST(WhatTheWindowTells, APairSavedElsewhereTakesItsPartFilesAlong)
{
    ASSERT_TRUE(StartForInput()) << "no program, or the X server takes no made-up input";
    KyTest::TempDir tmp;
    Fixture3dm model;
    model.Cube(model.Layer(L"P"));
    model.Cube(model.Layer(L"Q"), ON_3dPoint(2, 0, 0));
    ASSERT_TRUE(model.Write(tmp / "model.3dm"));
    ASSERT_TRUE(ImportByKeys(tmp / "model.3dm", tmp / "A"));
    const std::wstring place = PathText(tmp / "A" / "PlaceInfo.csv");
    ASSERT_EQ(ShownDocument()->GetPlaceInfoPath(), place);
    // Gives the bare names as a sorted set, so the order in which the file system lists them does
    // not matter. A folder that is not there counts as empty.
    const auto listing = [](const fs::path& folder) {
        std::set<std::string> names;
        if (fs::exists(folder))
            for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
        return names;
    };
    {
        SCOPED_TRACE("an empty folder: the pair and both part files, which open whole");
        fs::create_directories(tmp / "B");
        MessageBoxes().texts.clear();
        ASSERT_TRUE(SaveAsByKeys(tmp / "B"));
        EXPECT_TRUE(MessageBoxes().texts.empty()) << QString::fromStdWString(LastBox()).toStdString();
        EXPECT_EQ(listing(tmp / "B"), (std::set<std::string>{"P.3dm", "PartsList.csv", "PlaceInfo.csv", "Q.3dm"}));
        // Compared inside EXPECT_TRUE, so a difference does not print two whole binary files.
        EXPECT_TRUE(Bytes(tmp / "B" / "P.3dm") == Bytes(tmp / "A" / "P.3dm")) << "a copy";
        ASSERT_TRUE(OpenByKeys(tmp / "B"));
        EXPECT_TRUE(MessageBoxes().texts.empty()) << QString::fromStdWString(LastBox()).toStdString();
        EXPECT_EQ(ShownDocument()->GetPlaceInfoPath(), PathText(tmp / "B" / "PlaceInfo.csv"));
        EXPECT_EQ(ShownDocument()->GetInstancesById().size(), 2u);
    }
    {
        SCOPED_TRACE("a folder with the same part file: only the other one is copied");
        fs::create_directories(tmp / "C");
        // The copy is put there beforehand with the same content as the part file to be saved,
        // which is no conflict.
        fs::copy_file(tmp / "A" / "P.3dm", tmp / "C" / "P.3dm");
        ASSERT_TRUE(SaveAsByKeys(tmp / "C"));
        EXPECT_TRUE(MessageBoxes().texts.empty()) << QString::fromStdWString(LastBox()).toStdString();
        EXPECT_EQ(listing(tmp / "C"), (std::set<std::string>{"P.3dm", "PartsList.csv", "PlaceInfo.csv", "Q.3dm"}));
    }
    {
        SCOPED_TRACE("a folder holding another file of a part's name: refused, nothing written");
        fs::create_directories(tmp / "D");
        std::ofstream(tmp / "D" / "Q.3dm", std::ios::binary) << "another Q";
        ASSERT_TRUE(SaveAsByKeys(tmp / "D"));
        EXPECT_EQ(LastBox(),
                  L"the folder already holds a different file of this name\n" + PathText(tmp / "D" / "Q.3dm"));
        // P.3dm is missing here as well, though nothing stood in its way: the conflict over Q.3dm
        // has to be found before anything is written.
        EXPECT_EQ(listing(tmp / "D"), std::set<std::string>{"Q.3dm"});
        EXPECT_EQ(Bytes(tmp / "D" / "Q.3dm"), "another Q");
    }
    {
        SCOPED_TRACE("a part file that cannot be copied: refused, naming it");
        // Since the save to C the shown pair takes its part files from there, and the refused save
        // to D has not changed that. Removing Q.3dm in C therefore takes away the source of the
        // next copy, and the message names this path, not one in E.
        fs::remove(tmp / "C" / "Q.3dm");
        fs::create_directories(tmp / "E");
        MessageBoxes().texts.clear();
        ASSERT_TRUE(SaveAsByKeys(tmp / "E"));
        EXPECT_EQ(LastBox(),
                  L"cannot copy part file\n" + PathText(tmp / "C" / "Q.3dm") + L": No such file or directory");
        // P.3dm could still have been copied, but a refused save must leave nothing behind, not
        // even the parts that were available.
        EXPECT_TRUE(listing(tmp / "E").empty());
    }
    StopApp();
}
