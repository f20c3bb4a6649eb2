// libFuzzer target: any bytes as a request a peer sends to the running program, handed to the frame's dispatcher
// as its message socket does. Byte 0 picks the code (12344 to 12353, two of them outside the range) and, by its top
// bit, a program outside viewer mode; the rest is the text, UTF-16LE. So the parts data (12346) is split and its
// model built from the part files beside it, the drawing's path is split from its balloon data (12348), the id
// lists (12349, 12350) are looked up, and so on. The program runs once, in viewer mode, on the offscreen platform.
// KY_FUZZ_WRITE_SEEDS=<folder> writes one request of each code there (the parts data from the program's own
// writers), then exits.
#include <QApplication>

#include <afxwin.h>
#include <kywin32/MessageBox.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "merovant/CTarvikApp.h"
#include "merovant/ExternalControl.h"
#include "merovant/PartsAssy.h"
#include "merovant/PartsListFile.h"
#include "merovant/PlaceData.h"
#include "merovant/PlaceInfoFile.h"

namespace {

namespace fs = std::filesystem;

CTarvikApp theApp;
fs::path g_work;  // the part files, and the folder where the drawings go

int Answer(HWND, LPCWSTR, LPCWSTR, UINT type)
{
    return kywin32::DefaultMessageBoxButton(type);
}

void WriteText(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Two part files the parts data names: a tetrahedron as ASCII STL, a triangle as OBJ.
void WriteParts(const fs::path& folder)
{
    WriteText(folder / "a.stl",
              "solid a\n"
              "facet normal 0 0 -1\nouter loop\nvertex 0 0 0\nvertex 0 1 0\nvertex 1 0 0\nendloop\nendfacet\n"
              "facet normal 0 -1 0\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 0 1\nendloop\nendfacet\n"
              "facet normal -1 0 0\nouter loop\nvertex 0 0 0\nvertex 0 0 1\nvertex 0 1 0\nendloop\nendfacet\n"
              "facet normal 1 1 1\nouter loop\nvertex 1 0 0\nvertex 0 1 0\nvertex 0 0 1\nendloop\nendfacet\n"
              "endsolid a\n");
    WriteText(folder / "b.obj", "v 0 0 0\nv 2 0 0\nv 0 2 0\nvn 0 0 1\nf 1//1 2//1 3//1\n");
}

// A file's lines as a request carries them: LF, TAB between fields, no CR.
std::wstring Received(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    std::wstring out;
    for (char c : text)
        if (c != '\r') out += c == ',' ? L'\t' : static_cast<wchar_t>(static_cast<unsigned char>(c));
    return out;
}

// The parts data of an assembly holding both parts, one of them placed twice.
std::wstring PartsData(const fs::path& folder)
{
    auto a = std::make_shared<PartsAssy>();
    a->m_id = L"p1";
    a->m_name = L"Tetra";
    a->m_file = L"a.stl";
    auto b = std::make_shared<PartsAssy>();
    b->m_id = L"p2";
    b->m_name = L"Plate";
    b->m_file = L"b.obj";
    auto assy = std::make_shared<PartsAssy>();
    assy->m_id = L"p3";
    assy->m_name = L"Unit";
    assy->m_childIds = {L"p1", L"p2"};
    assy->m_children = {a, b};
    C3DPlaceDataList records;
    const auto place = [&](const std::shared_ptr<PartsAssy>& entry, const wchar_t* id, const wchar_t* parent,
                           double x) {
        auto record = std::make_shared<C3DPlaceData_Instance>();
        record->m_partsId = entry->m_id;
        record->m_instanceId = id;
        record->m_parentId = parent;
        record->m_pPartsAssy = entry;
        record->m_xform = ON_Xform::TranslationTransformation(x, 0, 0);
        records.push_back(record);
    };
    place(assy, L"i1", L"", 0);
    place(a, L"i2", L"i1", 0);
    place(a, L"i3", L"i1", 3);
    place(b, L"i4", L"i1", 0);
    auto line = std::make_shared<C3DPlaceData_MoveLine>();
    line->m_name = L"move";
    line->m_end[0] = 5;
    line->m_instanceId = L"i3";
    records.push_back(line);
    WritePartsListFile((folder / "PartsList.csv").wstring(), records, {}, false);
    WritePlaceInfoFile((folder / "PlaceInfo.csv").wstring(), records);
    return L"./PartsList.csv\n\n./PlaceInfo.csv\n\n" + Received(folder / "PartsList.csv") + L"\n" +
           Received(folder / "PlaceInfo.csv");
}

void WriteRequest(const fs::path& path, std::uint8_t how, const std::wstring& text)
{
    std::string bytes(1, static_cast<char>(how));
    for (wchar_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>((c >> 8) & 0xFF);
    }
    WriteText(path, bytes);
}

void WriteSeeds(const fs::path& folder)
{
    const fs::path scratch = fs::temp_directory_path() / ("ky-fuzz-control-seeds-" + std::to_string(getpid()));
    fs::create_directories(scratch);
    const std::wstring parts = PartsData(scratch);
    fs::remove_all(scratch);
    C3DPlaceData_WorkPlane plane;
    plane.m_dScale = 2;
    plane.m_nWidth = 640;
    plane.m_nHeight = 480;
    C3DPlaceData_Balloon balloon;
    balloon.m_id = L"b1";
    balloon.m_text = L"部品";
    balloon.m_list1 = {L"p1"};
    balloon.m_x = 10;
    balloon.m_y = 20;
    C3DPlaceData_Leader leader;
    leader.m_id = L"b1";
    leader.m_points = {{1, 2}, {3, 4}};
    std::wstring balloons = plane.ToText() + L"\n" + balloon.ToText() + L"\n" + leader.ToText() + L"\n";
    for (wchar_t& c : balloons)
        if (c == L',') c = L'\t';
    const std::vector<std::pair<int, std::wstring>> requests = {{12345, L"message"},
                                                                {12346, parts},
                                                                {12347, L""},
                                                                {12348, L"drawing.svg"},
                                                                {12348, L"drawing.svg\n" + balloons},
                                                                {12349, L"p1,p2,none"},
                                                                {12350, L"i2,i3,,i1"},
                                                                {12351, L"6"},
                                                                {12352, L"0"},
                                                                {12352, L"1\n" + balloons}};
    int n = 0;
    for (const auto& [code, text] : requests)
        WriteRequest(folder / ("request-" + std::to_string(code) + "-" + std::to_string(n++)),
                     static_cast<std::uint8_t>(code - 12344), text);
}

void Pump()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* folder = std::getenv("KY_FUZZ_WRITE_SEEDS")) {
        WriteSeeds(folder);
        std::exit(0);
    }
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "merovant";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    kywin32::SetMessageBoxHook(&Answer);
    g_work = fs::temp_directory_path() / ("ky-fuzz-control-" + std::to_string(getpid()));
    fs::create_directories(g_work);
    WriteParts(g_work);
    fs::current_path(g_work);
    static char viewer[] = "/V";
    static char* args[] = {name, viewer, nullptr};
    theApp.KySetCommandLine(2, args);
    if (!theApp.InitInstance()) std::abort();
    Pump();
    // A model to highlight, draw and move in: the parts data of the seeds.
    HandleControlMessage(kCodeLoadPartsData, PartsData(g_work), true);
    Pump();
    // The program is never shut down: at the end of the run the process ends as it is, before the static objects
    // (the application among them) are destroyed in an order the program does not expect.
    std::atexit([] { std::_Exit(0); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const ULONG_PTR code = 12344 + data[0] % 10;
    const bool viewerMode = !(data[0] & 0x80);
    COPYDATASTRUCT copy{code, static_cast<DWORD>(size - 1), const_cast<std::uint8_t*>(data + 1)};
    std::wstring text;
    CopyDataText(copy, text);
    // The drawing is written where its path says: only names inside the work folder are taken.
    if (code == kCodeDrawSvg && text.substr(0, text.find(L'\n')).find_first_of(L"/\\") != std::wstring::npos) return 0;
    // The parts data enters the parts list's folder.
    std::error_code error;
    fs::current_path(g_work, error);
    HandleControlMessage(code, text, viewerMode);
    Pump();
    if (code == kCodeDrawSvg) {
        for (const auto& entry : fs::directory_iterator(g_work, error)) {
            const fs::path name = entry.path().filename();
            if (name != "a.stl" && name != "b.obj") fs::remove_all(entry.path(), error);
        }
    }
    return 0;
}
