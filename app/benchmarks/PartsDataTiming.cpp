// parts-timing: times the 3dm import (read, split, part and CSV files) apart from the load of the parts data it wrote
// (the part files read and tessellated, the model built and shown), in the program started in this process. It
// needs an X server. See --help. With --threads it runs itself once per thread count, on a quiet machine and beside
// busy threads it starts, and checks that no count is slower than one thread.
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <afxwin.h>
#include <kywin32/MessageBox.h>
#include <kywin32/Utf16.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <omp.h>

#include "InProcessProgram.h"
#include "kygl/OffscreenContext.h"
#include "merovant/CTarvikApp.h"
#include "merovant/Import3DMCommand.h"
#include "merovant/LoadSavePartsListCommand.h"

namespace fs = std::filesystem;

namespace {

// Control takes one of two ways through main. Without --threads, main starts the program here and
// TimeOne imports and loads the files one after another. With --threads, this process generates
// the models but does not start the program: Sweep has RunChild launch the same executable once
// per count, and the option --child, absent from this text, makes that run print bare result lines
// instead of a table. Each process has its own work folder, named by its process id, so a child
// does not write into its parent's.
const char kUsage[] =
    "usage: parts-timing [--layers N,N,...] [--bodies N,N,...] [--threads LIST [--load quiet|busy|both]] [--keep]\n"
    "                    [FILE.3dm ...]\n"
    "  Imports each 3dm file into part files and loads them in the program (started here, on $DISPLAY), timing the\n"
    "  import and the load (with the part files' tessellation) apart. Without files it times the shared gearbox\n"
    "  sample when present. --layers adds models that make-sample generates with N part layers (default 250,500,1000,\n"
    "  2000), to show the growth with the layer count. Outputs go to a temporary folder, removed unless --keep.\n"
    "  --bodies adds models of N small curved bodies (B-reps and meshes) on nested layers, from make-sample.\n"
    "  --threads 1,2,4,8,all times every model in a fresh process per thread count (OMP_NUM_THREADS; all = every\n"
    "  processor), on a quiet machine and then beside as many busy threads as processors (--load picks one; the busy\n"
    "  threads stop after the last run or after an hour). It prints import+open seconds per count and checks that no\n"
    "  count is slower than one thread; the exit status is 1 when one is.\n"
    "  Example: parts-timing --bodies 1200 --threads 1,2,4,8,all\n";

// Constructed before main runs, even for --help or a sweep; InitInstance is called on it only by a
// run that times models itself.
CTarvikApp theApp;

using InProcessProgram::PrintBox;
using InProcessProgram::Pump;

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

struct Timing {
    double import = 0, load = 0;
    // Set as the last result, so an import that throws leaves it false and both times at 0.
    bool ok = false;
};

// Calls the import steps itself and then loads the two CSV files through a separate command, so
// that each half has its own clock. The load reads what the import left in the same folder, hence
// the fixed order and one folder per model.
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
    // Built before the clock restarts, so its construction counts in neither time.
    LoadSavePartsListCommand load(true, kywin32::FromFsPath(folder / "PartsList.csv"),
                                  kywin32::FromFsPath(folder / "PlaceInfo.csv"));
    start = std::chrono::steady_clock::now();
    load.DoCommand();
    timing.load = Seconds(start);
    timing.ok = load.GetError().empty();
    // Events still queued run after both times are taken, so they add to neither figure and get
    // their turn before the next model starts.
    Pump(50);
    return timing;
}

// Splits at commas and converts with atoi: "250,500" gives 250 and 500. A word such as "all" gives
// 0, as does an empty item between two commas, while a trailing comma adds nothing.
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

// Busy threads, one per processor, each spinning until stopped or until its bound passes.
class BusyLoad {
public:
    explicit BusyLoad(unsigned threads, std::chrono::seconds bound)
    {
        // One deadline, computed before the first thread starts, is copied into each of them, so
        // they share the same end however long starting them takes.
        const auto until = std::chrono::steady_clock::now() + bound;
        for (unsigned i = 0; i < threads; ++i)
            m_threads.emplace_back([this, until] {
                // Volatile makes every step a real load and store; otherwise the compiler could
                // drop a loop whose result nobody reads.
                volatile double x = 1;
                // Flag and clock are looked at once per 100,000 steps, which keeps the thread
                // computing rather than asking for the time. Relaxed order is enough because the
                // flag hands over no other data.
                while (!m_stop.load(std::memory_order_relaxed) && std::chrono::steady_clock::now() < until)
                    for (int k = 0; k < 100000; ++k) x = x * 1.0000001 + 1e-9;
            });
    }
    ~BusyLoad()
    {
        // The flag must be set before the joins, or they would wait for the deadline. The threads
        // use this object's flag, so they have to end before it is destroyed.
        m_stop = true;
        for (std::thread& t : m_threads) t.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

struct SweepRow {
    std::string model, load, threads;
    double seconds = -1;
};

// Runs this tool on `models` in a child process with OMP_NUM_THREADS=threads; the import+open seconds per model,
// negative where a run failed.
std::vector<double> RunChild(const std::vector<fs::path>& models, int threads)
{
    // The variable is set for the child alone, and in a fresh process because the OpenMP runtime
    // reads it at startup. The path spells out this process's id since popen runs a shell, where
    // /proc/self would mean the shell or whatever it starts.
    std::string command =
        "OMP_NUM_THREADS=" + std::to_string(threads) + " /proc/" + std::to_string(::getpid()) + "/exe --child";
    for (const fs::path& m : models) command += " '" + m.string() + "'";
    // Starting at -1 means that a child that dies early, or cannot be started, leaves its
    // remaining models marked as failed.
    std::vector<double> out(models.size(), -1);
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        unsigned index = 0;
        double seconds = 0;
        int ok = 0;
        // Other output of the program on the same pipe does not match and is skipped. "child 0
        // 12.3456 1" stores 12.3456 for the first model; a last field of 0 leaves the -1. The
        // index follows the order of the paths on the command line, so both sides must keep that
        // order.
        if (std::sscanf(line, "child %u %lf %d", &index, &seconds, &ok) == 3 && index < out.size() && ok)
            out[index] = seconds;
    }
    ::pclose(pipe);
    return out;
}

int Sweep(const std::vector<fs::path>& models, const std::vector<int>& threads, bool quiet, bool busy)
{
    // hardware_concurrency may return 0 when the number is unknown; the busy pass then still gets
    // one thread.
    const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
    std::vector<SweepRow> rows;
    std::printf("%-24s %-6s %8s %12s %10s\n", "model", "load", "threads", "import+open s", "vs 1 thread");
    bool slower = false;
    for (int pass = 0; pass < 2; ++pass) {
        if ((pass == 0 && !quiet) || (pass == 1 && !busy)) continue;
        std::unique_ptr<BusyLoad> load;
        // Lives until the end of this pass, so the same busy threads run beside all of its
        // children.
        if (pass == 1) load = std::make_unique<BusyLoad>(processors, std::chrono::hours(1));
        std::vector<double> one;
        for (int t : threads) {
            const std::vector<double> seconds = RunChild(models, t);
            // The first count in the list is the baseline of the pass, so the list has to begin
            // with 1 for the last column to mean what its heading says. Each pass takes its own
            // baseline: busy runs are compared with busy runs.
            if (one.empty()) one = seconds;
            for (std::size_t m = 0; m < models.size(); ++m) {
                // There is no tolerance: against a baseline of 10.0 s, 10.1 s already counts as
                // slower. A failed run counts as worse too. Where the baseline itself failed,
                // nothing is compared and the ratio prints as 0.00.
                const bool worse = seconds[m] < 0 || (one[m] > 0 && seconds[m] > one[m]);
                slower = slower || worse;
                std::printf("%-24s %-6s %8d %12.3f %9.2fx%s\n", models[m].filename().string().c_str(),
                            pass ? "busy" : "quiet", t, seconds[m], one[m] > 0 ? seconds[m] / one[m] : 0.0,
                            seconds[m] < 0 ? "  (failed)"
                            : worse        ? "  (slower than one thread)"
                                           : "");
                std::fflush(stdout);
            }
        }
    }
    return slower ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<fs::path> files;
    std::vector<int> layers, bodies, threads;
    bool keep = false, layersGiven = false, child = false, quiet = true, busy = true;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (!std::strcmp(argv[i], "--layers") && i + 1 < argc) {
            layers = Counts(argv[++i]);
            layersGiven = true;
        } else if (!std::strcmp(argv[i], "--bodies") && i + 1 < argc) {
            bodies = Counts(argv[++i]);
            layersGiven = true;
        } else if (!std::strcmp(argv[i], "--threads") && i + 1 < argc) {
            // Zero or less, which is also what "all" converts to, stands for the processor count.
            for (int t : Counts(argv[++i])) threads.push_back(t > 0 ? t : omp_get_num_procs());
        } else if (!std::strcmp(argv[i], "--load") && i + 1 < argc) {
            const std::string mode = argv[++i];
            quiet = mode != "busy";
            busy = mode != "quiet";
        } else if (!std::strcmp(argv[i], "--child")) {
            child = true;
        } else if (!std::strcmp(argv[i], "--keep")) {
            keep = true;
        } else {
            files.emplace_back(argv[i]);
        }
    }
    // A child must time exactly the files it was handed, so the defaults are kept from it.
    if (files.empty() && !layersGiven && !child) {
        const fs::path gearbox = fs::path(KY_SOURCE_DIR) / "../shared/testdata/3dm/samples/gearbox-v4.3dm";
        if (fs::exists(gearbox)) files.push_back(gearbox);
        layers = {250, 500, 1000, 2000};
    }
    // Checked before any model is generated, and for a sweep as well, since its children inherit
    // the display.
    if (!std::getenv("DISPLAY")) {
        std::fputs("parts-timing: needs an X server ($DISPLAY)\n", stderr);
        return 2;
    }
    const fs::path work = fs::temp_directory_path() / ("parts-timing-" + std::to_string(::getpid()));
    fs::create_directories(work);
    for (int count : layers) {
        const fs::path model = work / ("layers-" + std::to_string(count) + ".3dm");
        const std::string command =
            std::string(KY_MAKE_SAMPLE_PATH) + " --layers " + std::to_string(count) + " " + model.string();
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "parts-timing: make-sample failed for %d layers\n", count);
            return 1;
        }
        files.push_back(model);
    }
    for (int count : bodies) {
        const fs::path model = work / ("bodies-" + std::to_string(count) + ".3dm");
        const std::string command =
            std::string(KY_MAKE_SAMPLE_PATH) + " --bodies " + std::to_string(count) + " " + model.string();
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "parts-timing: make-sample failed for %d bodies\n", count);
            return 1;
        }
        files.push_back(model);
        // The body count joins the layer counts so that both lists end in step with the files; the
        // per-layer column relies on this.
        layers.push_back(count);
    }
    if (!threads.empty()) {
        const int status = Sweep(files, threads, quiet, busy);
        if (!keep) fs::remove_all(work);
        return status;
    }

    ::setenv("QT_QPA_PLATFORM", "xcb", 0);
    // This and the platform choice above come before the QApplication, which picks its platform
    // plugin while it is constructed. A platform already set in the environment is kept.
    kygl::SetDefaultSurfaceFormat();
    // Qt holds on to the count and the array by reference, so both must outlive the QApplication.
    // This tool's own options are not passed on.
    int qtArgc = 1;
    char name[] = "parts-timing";
    char* qtArgv[] = {name, nullptr};
    QApplication qt(qtArgc, qtArgv);
    // Installed before InitInstance, so a box raised during startup is answered too.
    kywin32::SetMessageBoxHook(&PrintBox);
    char* appArgv[] = {name, nullptr};
    theApp.KySetCommandLine(1, appArgv);
    if (!theApp.InitInstance()) return 1;
    Pump(200);

    if (!child) std::printf("%-28s %10s %10s %14s\n", "model", "import s", "load s", "per layer ms");
    for (std::size_t i = 0; i < files.size(); ++i) {
        const Timing t = TimeOne(files[i], work / ("out-" + std::to_string(i)));
        if (child) {
            std::printf("child %zu %.4f %d\n", i, t.import + t.load, t.ok ? 1 : 0);
            std::fflush(stdout);
            continue;
        }
        // Generated models are the last files, so the counts are matched from the end. With the
        // gearbox and four layer models, file 0 gives 0 + 4 < 5 and no count, while file 1 gives
        // index 1 + 4 - 5 = 0, the first count. Adding before subtracting keeps the unsigned index
        // from wrapping.
        const int count = i + layers.size() >= files.size() ? layers[i + layers.size() - files.size()] : 0;
        if (count)
            std::printf("%-28s %10.3f %10.3f %6.3f %6.3f%s\n", files[i].filename().string().c_str(), t.import, t.load,
                        1000 * t.import / count, 1000 * t.load / count, t.ok ? "" : "  (failed)");
        else
            std::printf("%-28s %10.3f %10.3f %14s%s\n", files[i].filename().string().c_str(), t.import, t.load, "",
                        t.ok ? "" : "  (failed)");
        std::fflush(stdout);
    }
    // The window is closed and its messages are handled before ExitInstance; the folder goes last,
    // after the program has finished with the files.
    if (CWnd* main = AfxGetMainWnd()) main->SendMessage(WM_CLOSE);
    Pump(50);
    theApp.ExitInstance();
    if (!keep) fs::remove_all(work);
    return 0;
}
