// parts-timing: times the 3dm import (read, split, part and CSV files) apart from the load of the parts data it wrote
// (the part files read and tessellated, the model built and shown), in the program started in this process. It
// needs an X server. See --help.
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <afxwin.h>
#include <kywin32/MessageBox.h>
#include <kywin32/Utf16.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kygl/OffscreenContext.h"
#include "InProcessProgram.h"
#include "merovant/CTarvikApp.h"
#include "merovant/Import3DMCommand.h"
#include "merovant/LoadSavePartsListCommand.h"

namespace fs = std::filesystem;

namespace {

const char kUsage[] =
    "usage: parts-timing [--layers N,N,...] [--keep] [FILE.3dm ...]\n"
    "  Imports each 3dm file into part files and loads them in the program (started here, on $DISPLAY), timing the\n"
    "  import and the load (with the part files' tessellation) apart. Without files it times the shared gearbox\n"
    "  sample when present. --layers adds models that make-sample generates with N part layers (default 250,500,1000,\n"
    "  2000), to show the growth with the layer count. Outputs go to a temporary folder, removed unless --keep.\n";

CTarvikApp theApp;

using InProcessProgram::PrintBox;
using InProcessProgram::Pump;

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

struct Timing {
    double import = 0, load = 0;
    bool ok = false;
};

Timing TimeOne(const fs::path& source, const fs::path& folder)
{
    Timing timing;
    fs::create_directories(folder);
    Import3DMCommand import(kywin32::FromFsPath(source), kywin32::FromFsPath(folder));
    auto start = std::chrono::steady_clock::now();
    try {
        import.ReadImportSourceModel();
        import.MakeLayerNamesUnique();
        import.SplitModelIntoParts();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", source.string().c_str(), e.what());
        return timing;
    }
    timing.import = Seconds(start);
    LoadSavePartsListCommand load(true, kywin32::FromFsPath(folder / "PartsList.csv"),
                                  kywin32::FromFsPath(folder / "PlaceInfo.csv"));
    start = std::chrono::steady_clock::now();
    load.DoCommand();
    timing.load = Seconds(start);
    timing.ok = load.GetError().empty();
    Pump(50);
    return timing;
}

std::vector<int> Counts(const char* list)
{
    std::vector<int> out;
    for (const char* p = list; *p;) {
        out.push_back(std::atoi(p));
        while (*p && *p != ',') ++p;
        if (*p == ',') ++p;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<fs::path> files;
    std::vector<int> layers;
    bool keep = false, layersGiven = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (!std::strcmp(argv[i], "--layers") && i + 1 < argc) {
            layers = Counts(argv[++i]);
            layersGiven = true;
        } else if (!std::strcmp(argv[i], "--keep")) {
            keep = true;
        } else {
            files.emplace_back(argv[i]);
        }
    }
    if (files.empty() && !layersGiven) {
        const fs::path gearbox = fs::path(KY_SOURCE_DIR) / "../shared/testdata/3dm/samples/gearbox-v4.3dm";
        if (fs::exists(gearbox)) files.push_back(gearbox);
        layers = {250, 500, 1000, 2000};
    }
    if (!std::getenv("DISPLAY")) {
        std::fputs("parts-timing: needs an X server ($DISPLAY)\n", stderr);
        return 2;
    }
    const fs::path work = fs::temp_directory_path() / ("parts-timing-" + std::to_string(::getpid()));
    fs::create_directories(work);
    for (int count : layers) {
        const fs::path model = work / ("layers-" + std::to_string(count) + ".3dm");
        const std::string command = std::string(KY_MAKE_SAMPLE_PATH) + " --layers " + std::to_string(count) + " " +
                                    model.string();
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "parts-timing: make-sample failed for %d layers\n", count);
            return 1;
        }
        files.push_back(model);
    }

    ::setenv("QT_QPA_PLATFORM", "xcb", 0);
    kygl::SetDefaultSurfaceFormat();
    int qtArgc = 1;
    char name[] = "parts-timing";
    char* qtArgv[] = {name, nullptr};
    QApplication qt(qtArgc, qtArgv);
    kywin32::SetMessageBoxHook(&PrintBox);
    char* appArgv[] = {name, nullptr};
    theApp.KySetCommandLine(1, appArgv);
    if (!theApp.InitInstance()) return 1;
    Pump(200);

    std::printf("%-28s %10s %10s %14s\n", "model", "import s", "load s", "per layer ms");
    for (std::size_t i = 0; i < files.size(); ++i) {
        const Timing t = TimeOne(files[i], work / ("out-" + std::to_string(i)));
        const int count = i + layers.size() >= files.size() ? layers[i + layers.size() - files.size()] : 0;
        if (count)
            std::printf("%-28s %10.3f %10.3f %6.3f %6.3f%s\n", files[i].filename().string().c_str(), t.import, t.load,
                        1000 * t.import / count, 1000 * t.load / count, t.ok ? "" : "  (failed)");
        else
            std::printf("%-28s %10.3f %10.3f %14s%s\n", files[i].filename().string().c_str(), t.import, t.load, "",
                        t.ok ? "" : "  (failed)");
        std::fflush(stdout);
    }
    if (CWnd* main = AfxGetMainWnd()) main->SendMessage(WM_CLOSE);
    Pump(50);
    theApp.ExitInstance();
    if (!keep) fs::remove_all(work);
    return 0;
}
