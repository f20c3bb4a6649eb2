// OBJ writing and reading of the big mesh sample's one-million-triangle torus (the parse on 1 and 8 threads), and
// the 3dm export of the imported sample. CPU time is the whole process's, wall time the run's.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ObjParse.h"
#include "kyexchange/KyxObjExporter.h"
#include "kyexchange/KyxObjImporter.h"
#include "kyexchange/KyxRhinoExporter.h"
#include "kyexchange/KyxRhinoIO.h"
#include "kyfoundation/Strings.h"
#include "kyfoundation/TextFile.h"
#include "kymodel/KyaVisitors.h"
#include "kymodel/KymMesh.h"
#include "kymodel/KymModel.h"
#include "kywin32/Utf16.h"

namespace {

namespace fs = std::filesystem;

// KY_TESTDATA_DIR, when set, replaces the compiled-in root; the rest of the path stays the same.
fs::path BigMesh()
{
    if (const char* p = std::getenv("KY_TESTDATA_DIR")) return fs::path(p) / "3dm/samples/big-mesh-v4.3dm";
    return fs::path(KY_TESTDATA) / "3dm/samples/big-mesh-v4.3dm";
}

// The 3dm export takes the model and the OBJ benchmarks take the meshes, so both are kept from a
// single import.
struct Sample {
    boost::intrusive_ptr<Ky::KymModel> model;
    std::vector<boost::intrusive_ptr<Ky::KymMesh>> meshes;
};

// Imports on the first call and hands out the same object afterwards. If the file is absent the
// model is null and the list empty, and that result is kept for the whole run. The benchmarks
// share this sample, so one that altered its meshes would change what the later ones measure.
const Sample& TheSample()
{
    static const Sample sample = [] {
        Sample s;
        if (!fs::exists(BigMesh())) return s;
        s.model = Ky::KymModel::CreateModel();
        Ky::KyxRhinoIO(0.01, false, true, false, false)
            .Import(kywin32::FromFsPath(BigMesh()).c_str(), s.model, nullptr, nullptr);
        Ky::KyaElementCollectVisitor<Ky::KymMesh> meshes;
        s.model->GetRootInstance()->Traverse(meshes);
        s.meshes = meshes.m_elements;
        return s;
    }();
    return sample;
}

// Each benchmark passes its own name, so none reads or overwrites the output of another.
fs::path Temp(const char* name)
{
    return fs::temp_directory_path() / name;
}

// Call it after the loop, once the file exists: this form of file_size throws when the file is
// missing. The rate is file bytes times iterations over the measured time, and file_MB is decimal,
// so 50,000,000 bytes show as 50.
void SetMegabytes(benchmark::State& state, const fs::path& file)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fs::file_size(file)));
    state.counters["file_MB"] = static_cast<double>(fs::file_size(file)) / 1e6;
}

void BM_ObjWrite(benchmark::State& state)
{
    const auto& s = TheSample();
    if (s.meshes.empty()) return state.SkipWithError("big-mesh-v4.3dm is absent");
    const fs::path file = Temp("ky-bench-torus.obj");
    const std::wstring path = kywin32::FromFsPath(file);
    // The argument picks the export mode: 1 passes true for keeping the arrays, 0 passes false.
    // Both modes write the same path, so file_MB shows how the choice changes the size.
    for (auto _ : state)
        if (!Ky::KyxObjExporter().Export(path.c_str(), s.meshes, state.range(0) != 0, nullptr))
            state.SkipWithError("write failed");
    SetMegabytes(state, file);
}
BENCHMARK(BM_ObjWrite)
    ->ArgName("keepArrays")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->MinTime(2.0);

void BM_ObjRead(benchmark::State& state)
{
    const auto& s = TheSample();
    if (s.meshes.empty()) return state.SkipWithError("big-mesh-v4.3dm is absent");
    const fs::path file = Temp("ky-bench-torus-read.obj");
    const std::wstring path = kywin32::FromFsPath(file);
    // Written once, before the thread count is changed, so both runs read a file made the same way
    // and the export stays out of the timing. Returning here needs no restoring, since nothing has
    // been set yet.
    if (!Ky::KyxObjExporter().Export(path.c_str(), s.meshes, true, nullptr)) return state.SkipWithError("write failed");
    const int saved = omp_get_max_threads();
    omp_set_num_threads(static_cast<int>(state.range(0)));
    size_t triangles = 0;
    for (auto _ : state) {
        auto model = Ky::KymModel::CreateModel();
        std::vector<boost::intrusive_ptr<Ky::KymMesh>> meshes;
        if (!Ky::KyxObjImporter().Import(path.c_str(), model, meshes)) state.SkipWithError("read failed");
        // Counts the index entries of the first mesh only, one per triangle; further meshes are
        // not added. Zero means that the file gave no mesh.
        triangles = meshes.empty() ? 0 : meshes.front()->GetPrimitive()->GetVertexIndexArray()->size();
        // The meshes and the model are released with the clock stopped, so only building them
        // counts.
        state.PauseTiming();
        meshes.clear();
        model.reset();
        state.ResumeTiming();
    }
    // Restores the process-wide setting, so the benchmarks registered after this one do not
    // inherit 1 or 8 threads.
    omp_set_num_threads(saved);
    state.counters["triangles"] = static_cast<double>(triangles);
    SetMegabytes(state, file);
}
BENCHMARK(BM_ObjRead)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->MinTime(2.0);

// The parallel parse alone (the lines read anew, outside the timing, since the parse ends tokens in place).
void BM_ObjParse(benchmark::State& state)
{
    const auto& s = TheSample();
    if (s.meshes.empty()) return state.SkipWithError("big-mesh-v4.3dm is absent");
    const fs::path file = Temp("ky-bench-torus-parse.obj");
    if (!Ky::KyxObjExporter().Export(kywin32::FromFsPath(file).c_str(), s.meshes, true, nullptr))
        return state.SkipWithError("write failed");
    const int saved = omp_get_max_threads();
    omp_set_num_threads(static_cast<int>(state.range(0)));
    // Each iteration needs a fresh reader, because a second parse over the same lines would find
    // them already cut into tokens. Only the parse is meant to be compared between thread counts,
    // so the file read is paused out.
    for (auto _ : state) {
        state.PauseTiming();
        Ky::KyuTextFileReader reader;
        if (!reader.Read(file.string())) state.SkipWithError("read failed");
        state.ResumeTiming();
        auto records = Ky::ObjParse::Parse(reader);
        // Using the face count keeps the compiler from dropping the parse as unused work.
        benchmark::DoNotOptimize(records.faces.size());
        state.PauseTiming();
        // Assigning an empty value frees the large record arrays here, while the clock is stopped.
        records = {};
        state.ResumeTiming();
    }
    omp_set_num_threads(saved);
    // The rate relates the whole file's size to the parse, so it can be set against the rate of
    // the full read in BM_ObjRead.
    SetMegabytes(state, file);
}
BENCHMARK(BM_ObjParse)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->MinTime(2.0);

void BM_RhinoExport(benchmark::State& state)
{
    const auto& s = TheSample();
    // Tests the model rather than the mesh list, since the export walks the model and does not use
    // the list.
    if (!s.model) return state.SkipWithError("big-mesh-v4.3dm is absent");
    const fs::path file = Temp("ky-bench-torus.3dm");
    const std::wstring path = kywin32::FromFsPath(file);
    for (auto _ : state)
        if (!Ky::KyxRhinoExporter().Export(s.model, path, 4, nullptr, false)) state.SkipWithError("export failed");
    SetMegabytes(state, file);
}
// CPU time covers the whole process and wall time sets the iteration count, as for the OBJ
// benchmarks, so the figures can be compared directly.
BENCHMARK(BM_RhinoExport)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->MinTime(2.0);

}  // namespace
