// vrml-bench [--size-mb=N] [--dir=FOLDER] [Google Benchmark options]
// Writes a VRML file of about N MB (default 100): Transforms of face sets with per-vertex normals, colours and
// texture coordinates, plain and gzipped. Then times, on one thread and apart, the import of each (no-op
// observer), the conversion of the parsed scene into a model and the export of that model, with the bytes per
// second of the file (inflated bytes for gzip) and the peak resident memory of each step.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <omp.h>
#include <tbb/global_control.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "kyexchange/VRMLExporter.h"
#include "kyexchange/VRMLImporter.h"
#include "kyexchange/VRMLToKyModelConverter.h"
#include "kyfoundation/GZip.h"
#include "kymodel/KymInstance.h"
#include "kymodel/KymModel.h"

namespace {

namespace fs = std::filesystem;
using namespace Ky::VRMLImporterNS;

// The unit is MiB, since TheFiles shifts the value left by 20 bits. Both globals must be set
// before the first call of TheFiles, which reads them once.
std::size_t g_sizeMB = 100;
fs::path g_dir = fs::temp_directory_path() / "vrml-bench";

class NoProgress : public VRMLImporterProgressObserver {
public:
    bool OnProgress(const std::pair<std::uint64_t, std::uint64_t>&) override { return true; }
};

void Put(std::string& out, double v)
{
    // With six significant digits the longest result, such as -1.23457e-308, has 13 characters, so
    // 32 are enough and the error code of to_chars needs no check.
    char text[32];
    out.append(text, std::to_chars(text, text + sizeof(text), v, std::chars_format::general, 6).ptr);
}

// One Transform with a grid face set of n x n points, its quads as triangles.
void AppendPatch(std::string& out, int index, int n)
{
    // Patches stand in rows of 100, one unit apart: index 250 goes to x 50, y 2.
    out += "Transform { translation ";
    Put(out, index % 100);
    out += " ";
    Put(out, index / 100);
    out +=
        " 0 rotation 0 0 1 0.1 children [ Shape { appearance Appearance { material Material { diffuseColor 0.8 0.5 0.2 "
        "} }\n";
    out += "geometry IndexedFaceSet {\ncoord Coordinate { point [\n";
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // The small offset gives the coordinates more digits to write and parse: i = 99
            // becomes 0.990123 instead of 0.99.
            Put(out, i * 0.01 + 0.000123);
            out += ' ';
            Put(out, j * 0.01 + 0.000456);
            out += ' ';
            Put(out, 0.05 * std::sin(i * 0.3) * std::cos(j * 0.2));
            out += ",\n";
        }
    out += "] }\nnormal Normal { vector [\n";
    // One normal for each point, in the order of the points: no normalIndex is written, so
    // coordIndex picks the normals as well. The same holds for the colours and texture coordinates
    // below. The lengths stay between about 0.98 and 0.995.
    for (int k = 0; k < n * n; ++k) {
        Put(out, 0.1 * std::sin(k * 0.01));
        out += ' ';
        Put(out, 0.2 * std::cos(k * 0.01));
        out += " 0.974679,\n";
    }
    out += "] }\ncolor Color { color [\n";
    for (int k = 0; k < n * n; ++k) {
        Put(out, (k % 255) / 255.0);
        out += " 0.5 ";
        Put(out, ((k * 7) % 255) / 255.0);
        out += ",\n";
    }
    out += "] }\ntexCoord TextureCoordinate { point [\n";
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // Runs from 0 at the first column to exactly 1 at the last, so n must be at least 2.
            Put(out, i / double(n - 1));
            out += ' ';
            Put(out, j / double(n - 1));
            out += ",\n";
        }
    out += "] }\ncoordIndex [\n";
    for (int j = 0; j + 1 < n; ++j)
        for (int i = 0; i + 1 < n; ++i) {
            // The corners of one quad, split along the diagonal from a to c. For n = 100 the first
            // quad has a = 0, b = 1, c = 101, d = 100 and is written as 0,1,101,-1,0,101,100,-1,
            // where -1 ends a face.
            const int a = j * n + i, b = a + 1, c = a + n + 1, d = a + n;
            out += std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c) + ",-1," + std::to_string(a) +
                   "," + std::to_string(c) + "," + std::to_string(d) + ",-1,\n";
        }
    out += "]\ncreaseAngle 0.5\n} } ] }\n";
}

struct Files {
    fs::path plain, packed;
    // Size of the plain file, used for the packed one too, so that both rates count inflated
    // bytes.
    std::uint64_t bytes = 0;
};

const Files& TheFiles()
{
    // The static's initialiser writes the files on the first call; later calls return the same
    // paths. Callers make that first call ahead of their timing loop.
    static const Files files = [] {
        Files f;
        fs::create_directories(g_dir);
        f.plain = g_dir / "scene.wrl";
        f.packed = g_dir / "scene.wrz";
        std::ofstream out(f.plain, std::ios::binary);
        out << "#VRML V2.0 utf8\n";
        std::string chunk;
        // Whole patches are added until the target is reached, so the file exceeds it by less than
        // one patch. The count here leaves out the header line; the real file size replaces it
        // below.
        for (int k = 0; f.bytes < g_sizeMB << 20; ++k) {
            chunk.clear();
            AppendPatch(chunk, k, 100);
            out << chunk;
            f.bytes += chunk.size();
        }
        // Flushes the buffered rest; the size and the gzip copy would otherwise be taken from a
        // short file.
        out.close();
        f.bytes = fs::file_size(f.plain);
        Ky::GZipCompress(f.plain.string(), f.packed.string(), 6);
        return f;
    }();
    return files;
}

// Peak resident memory since the last reset (the kernel's high-water mark).
void ResetPeak()
{
    // Freed heap pages go back to the kernel first, so that memory of an earlier step does not
    // count in the new mark. Writing 5 to clear_refs then lowers the mark to the current resident
    // size.
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}
double PeakMB()
{
    std::ifstream in("/proc/self/status");
    // The kernel gives the value in kB: a line with 204800 kB yields 200. Without such a line the
    // result is 0.
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0.0;
}
double CurrentMB()
{
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0.0;
}

void Report(benchmark::State& state, std::uint64_t bytes, double baseMB, double peakMB)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
    // Growth over the baseline, from the last iteration, as callers overwrite both values in each
    // pass. A growth of 300 MB for a 100 MB file gives a peak_per_file of 3.
    state.counters["peak_MB"] = peakMB - baseMB;
    state.counters["peak_per_file"] = (peakMB - baseMB) / (static_cast<double>(bytes) / (1 << 20));
}

void BM_Import(benchmark::State& state)
{
    const Files& files = TheFiles();
    const fs::path& path = state.range(0) ? files.packed : files.plain;
    double base = 0, peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ResetPeak();
        base = CurrentMB();
        auto importer = std::make_unique<VRMLImporter>();
        state.ResumeTiming();
        NoProgress observer;
        if (!importer->Import(path.string().c_str(), observer)) state.SkipWithError("import failed");
        peak = PeakMB();
        state.PauseTiming();
        // The parsed scene is freed off the clock and before the next baseline is taken, which
        // would otherwise include it.
        importer.reset();
        state.ResumeTiming();
    }
    Report(state, files.bytes, base, peak);
}

const VRMLImporter& TheScene()
{
    static VRMLImporter importer;
    // A static initialiser again, so the plain file is parsed once and the conversion and export
    // benchmarks share the scene.
    static const bool read = [] {
        NoProgress observer;
        return importer.Import(TheFiles().plain.string().c_str(), observer);
    }();
    (void)read;
    return importer;
}

void BM_Convert(benchmark::State& state)
{
    // Fetched before the loop: the parse is not timed, and the scene's memory is part of the
    // baseline, so the peak shows what the conversion adds.
    const VRMLImporter& importer = TheScene();
    double base = 0, peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto model = Ky::KymModel::CreateModel();
        ResetPeak();
        base = CurrentMB();
        state.ResumeTiming();
        VRMLToKyModelConverter().Convert(&importer, model);
        peak = PeakMB();
        state.PauseTiming();
        model = nullptr;
        state.ResumeTiming();
    }
    Report(state, TheFiles().bytes, base, peak);
}

void BM_Export(benchmark::State& state)
{
    auto model = Ky::KymModel::CreateModel();
    // The model is built once, untimed, and serves every iteration.
    VRMLToKyModelConverter().Convert(&TheScene(), model);
    const fs::path out = g_dir / (state.range(0) ? "out.wrz" : "out.wrl");
    double base = 0, peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ResetPeak();
        base = CurrentMB();
        state.ResumeTiming();
        if (!Ky::VRMLExporter().Export(boost::intrusive_ptr<const Ky::KymModel>(model), out.wstring().c_str(), nullptr))
            state.SkipWithError("export failed");
        peak = PeakMB();
    }
    // The rate counts the bytes of the exported file, whose length can differ from that of the
    // source scene.
    Report(state, fs::file_size(state.range(0) ? g_dir / "out.wrl" : out), base, peak);
}

// The iteration count is fixed, so the library does not choose one itself. CPU time covers the
// whole process, while rates use wall time.
BENCHMARK(BM_Import)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("gzip")
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(2);
BENCHMARK(BM_Convert)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(2);
BENCHMARK(BM_Export)
    ->Arg(0)
    ->ArgName("gzip")
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(2);

}  // namespace

int main(int argc, char** argv)
{
    // Collects the arguments meant for the benchmark library, which expects the program name
    // first. This tool's own two options are kept out of it.
    std::vector<char*> rest{argv[0]};
    for (int k = 1; k < argc; ++k) {
        if (std::strncmp(argv[k], "--size-mb=", 10) == 0) {
            g_sizeMB = std::stoul(argv[k] + 10);
        } else if (std::strncmp(argv[k], "--dir=", 6) == 0) {
            g_dir = argv[k] + 6;
        } else if (std::strcmp(argv[k], "--help") == 0) {
            std::cout
                << "vrml-bench [--size-mb=N] [--dir=FOLDER] [Google Benchmark options]\n"
                   "  Writes FOLDER/scene.wrl of about N MB (default 100) and its gzip FOLDER/scene.wrz, then times\n"
                   "  on one thread the import of each (no-op observer), the conversion and the export, each\n"
                   "  with bytes per second of the (inflated) file and its peak resident memory (peak_MB, and\n"
                   "  peak_per_file: peak over the file size). FOLDER defaults to the temporary folder's\n"
                   "  vrml-bench.\n\n";
            // Passed on as well, so that the library prints its own options after this text and
            // exits.
            rest.push_back(argv[k]);
        } else {
            rest.push_back(argv[k]);
        }
    }
    omp_set_num_threads(1);
    // The limit holds only while this object lives, so it must stay in scope until the benchmarks
    // have run.
    tbb::global_control oneThread(tbb::global_control::max_allowed_parallelism, 1);
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
