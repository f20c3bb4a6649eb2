// svg-timing: times the SVG line drawing of imported models in the program started in this process: each model drawn
// twice (tessellating, then from the filled caches), split into tessellation, hidden-line removal and the command's
// own work. It needs an X server. See --help.
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <afxwin.h>
#include <kywin32/MessageBox.h>
#include <kywin32/Utf16.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "InProcessProgram.h"
#include "kygl/OffscreenContext.h"
#include "merovant/CTarvikApp.h"
#include "merovant/CalcSilhouetteCommand.h"
#include "merovant/Import3DMCommand.h"

namespace fs = std::filesystem;

namespace {

// For each file main calls ImportAndOpen, which leaves the model open in the program, and then
// runs the drawing command twice on what is open. The command measures its own phases; main
// subtracts them from the total and checks that a drawing was written. A failure does not stop the
// run but shows in the exit status.
const char kUsage[] =
    "usage: svg-timing [--keep] [FILE.3dm ...]\n"
    "  Imports each 3dm file into part files, opens them in the program (started here, on $DISPLAY) and draws the\n"
    "  view as an SVG line drawing twice: first tessellating into the bodies' caches, then from them. Prints per\n"
    "  drawing the tessellation, the hidden-line removal and the command's own work (all the rest) in seconds, and\n"
    "  the own work as a share of the hidden-line time. Without files: the shared gearbox-v4 and big-mesh-v4\n"
    "  samples. Outputs go to a temporary folder, removed unless --keep.\n";

CTarvikApp theApp;

using InProcessProgram::PrintBox;
using InProcessProgram::Pump;

// The drawing command is given no model, only an output path, so this must succeed before each
// pair of drawings. After a failure the caller skips the file; otherwise it would draw whatever
// was open before.
bool ImportAndOpen(const fs::path& source, const fs::path& folder)
{
    Import3DMCommand command(kywin32::FromFsPath(source), kywin32::FromFsPath(folder));
    command.DoCommand();
    if (!command.GetError().empty()) {
        std::fprintf(stderr, "%s: %s\n", source.string().c_str(), kywin32::ToUtf8(command.GetError()).c_str());
        return false;
    }
    // Lets the events that opening the model has queued run now rather than during the first timed
    // drawing.
    Pump(300);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<fs::path> files;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (!std::strcmp(argv[i], "--keep"))
            keep = true;
        else
            files.emplace_back(argv[i]);
    }
    // The samples are used only when no file was named, and one that is absent is left out without
    // a message.
    if (files.empty())
        for (const char* name : {"gearbox-v4.3dm", "big-mesh-v4.3dm"}) {
            const fs::path sample = fs::path(KY_SOURCE_DIR) / "../shared/testdata/3dm/samples" / name;
            if (fs::exists(sample)) files.push_back(sample);
        }
    if (files.empty()) {
        std::fputs("svg-timing: no model to draw\n", stderr);
        return 2;
    }
    if (!std::getenv("DISPLAY")) {
        std::fputs("svg-timing: needs an X server ($DISPLAY)\n", stderr);
        return 2;
    }
    const fs::path work = fs::temp_directory_path() / ("svg-timing-" + std::to_string(::getpid()));
    fs::create_directories(work);

    ::setenv("QT_QPA_PLATFORM", "xcb", 0);
    // Has to precede the QApplication, as does the platform setting above, which is read when that
    // object is constructed.
    kygl::SetDefaultSurfaceFormat();
    int qtArgc = 1;
    char name[] = "svg-timing";
    char* qtArgv[] = {name, nullptr};
    QApplication qt(qtArgc, qtArgv);
    // In place before InitInstance, so that startup messages are printed and answered as well.
    kywin32::SetMessageBoxHook(&PrintBox);
    char* appArgv[] = {name, nullptr};
    theApp.KySetCommandLine(1, appArgv);
    if (!theApp.InitInstance()) return 1;
    Pump(200);

    int failed = 0;
    std::printf("%-22s %-8s %12s %12s %12s %10s\n", "model", "drawing", "tessellate s", "hidden s", "own s",
                "own/hidden");
    for (std::size_t i = 0; i < files.size(); ++i) {
        // Numbered rather than named after the model, so two files with the same name in different
        // folders keep apart.
        const fs::path folder = work / ("out-" + std::to_string(i));
        if (!ImportAndOpen(files[i], folder)) {
            ++failed;
            continue;
        }
        // The order matters: the second drawing finds the caches filled because the first one has
        // just tessellated the same open model.
        for (const char* pass : {"first", "cached"}) {
            const fs::path svg = folder / (std::string(pass) + ".svg");
            CalcSilhouetteCommand command(kywin32::FromFsPath(svg), std::wstring());
            command.DoCommand();
            // A reference into the command, to be read after DoCommand and while the command still
            // exists.
            const CalcSilhouetteCommand::Timings& t = command.GetTimings();
            // What remains after the two measured phases: a total of 2.0 s with 0.5 s of
            // tessellation and 1.2 s of hidden-line removal leaves 0.3 s, printed as 25.0%. With a
            // hidden-line time of 0 the share prints as 0.0 instead of dividing by zero.
            const double own = t.total - t.tessellation - t.hiddenLine;
            // Each pass has its own file name in a folder of this run, so the first drawing cannot
            // pass for the second.
            const bool written = fs::exists(svg);
            failed += written ? 0 : 1;
            std::printf("%-22s %-8s %12.3f %12.3f %12.4f %9.1f%%%s\n", files[i].filename().string().c_str(), pass,
                        t.tessellation, t.hiddenLine, own, t.hiddenLine > 0 ? 100.0 * own / t.hiddenLine : 0.0,
                        written ? "" : "  (no file)");
            std::fflush(stdout);
            Pump(50);
        }
    }
    // There may be no main window left, hence the test. Closing comes before ExitInstance, with
    // the loop run in between so that the messages of closing are handled.
    if (CWnd* main = AfxGetMainWnd()) main->SendMessage(WM_CLOSE);
    Pump(50);
    theApp.ExitInstance();
    if (!keep) fs::remove_all(work);
    // Counts failed imports once and missing drawings one by one; the caller sees only whether
    // there were any.
    return failed ? 1 : 0;
}
