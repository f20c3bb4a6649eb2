// The big mesh sample into a model (directly and through the plug-in), and binary STL of its one-million-triangle
// torus: writing, reading the bytes alone and reading with the weld; the conversion of one mesh by its size and
// thread count, which measures where its loops start to pay for a team (run outside the test run).
#include <benchmark/benchmark.h>
#include <omp.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kyexchange/KyxRhinoIO.h"
#include "kyexchange/KyxStlExporter.h"
#include "kyexchange/KyxStlImporter.h"
#include "kymodel/KyaVisitors.h"
#include "kymodel/KymMesh.h"
#include "kymodel/KymModel.h"
#include "kywin32/Utf16.h"

namespace Ky {
// The benchmark's way to the mesh converter.
struct KyxRhinoIOTestAccess {
    // Lets the conversion run on a mesh built in memory, so neither a file read nor a model enters
    // the measurement.
    static boost::intrusive_ptr<KyaMesh> Convert(KyxRhinoIO& io, const ON_Mesh& mesh)
    {
        return io.ConvertRhinoMeshToKyaMesh(mesh);
    }
};
}  // namespace Ky

namespace {

// The environment variable wins over the path compiled in as KY_TESTDATA, so a built binary can
// run against samples kept elsewhere: KY_TESTDATA_DIR=/data gives /data/3dm/samples.
std::filesystem::path Samples()
{
    if (const char* p = std::getenv("KY_TESTDATA_DIR")) return std::filesystem::path(p) / "3dm/samples";
    return std::filesystem::path(KY_TESTDATA) / "3dm/samples";
}

// Linux reports ru_maxrss in kilobytes, so 2097152 becomes 2048. It is the high-water mark of the
// whole process and never falls: if one benchmark peaked at 900 MB and the next needs 700, the
// next still shows 900. Run a benchmark alone, by filter, to get its own peak.
double PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_ImportBigMesh(benchmark::State& state, const char* name)
{
    // Checked before the loop, so a checkout without the big samples reports a skipped benchmark
    // instead of timing a failed import.
    const auto file = Samples() / name;
    if (!std::filesystem::exists(file)) {
        state.SkipWithError((file.string() + " is absent").c_str());
        return;
    }
    const std::wstring path = kywin32::FromFsPath(file);
    for (auto _ : state) {
        auto model = Ky::KymModel::CreateModel();
        Ky::KyxRhinoIO reader(0.01, false, true, false, false);
        reader.Import(path.c_str(), model, nullptr, nullptr);
        benchmark::DoNotOptimize(model->GetRegisteredCount());
        // Dropping this handle to the model happens with the clock stopped, so that freeing a
        // large model does not count as import time.
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * std::filesystem::file_size(file)));
    state.counters["peak_MB"] = PeakMegabytes();
}
// A grid of side x side quads with vertex normals, converted at state.range(1) threads.
void BM_ConvertRhinoMesh(benchmark::State& state)
{
    // range(0) is the side and range(1) the thread count, in the order ArgsProduct lists them at
    // the registration.
    const int side = static_cast<int>(state.range(0));
    ON_Mesh mesh;
    for (int i = 0; i <= side; ++i)
        for (int j = 0; j <= side; ++j) {
            mesh.m_V.Append(ON_3fPoint(static_cast<float>(i), static_cast<float>(j), 0.0f));
            mesh.m_N.Append(ON_3fVector(0.0f, 0.0f, 1.0f));
        }
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
            // Vertices were appended row by row, side + 1 to a row, so (i, j) sits at i * (side +
            // 1) + j. With side 8, i = 1 and j = 2, a is 11 and the quad is 11, 20, 21, 12, that
            // is (1,2), (2,2), (2,3), (1,3): counter-clockwise seen from +z, which agrees with the
            // normals. Changing the loop order above breaks this index.
            const int a = i * (side + 1) + j;
            mesh.SetQuad(mesh.m_F.Count(), a, a + side + 1, a + side + 2, a + 1);
        }
    // The OpenMP thread count outlives this function, so it is put back after the loop; otherwise
    // the benchmarks that follow would run with the last count set here.
    const int saved = omp_get_max_threads();
    omp_set_num_threads(static_cast<int>(state.range(1)));
    Ky::KyxRhinoIO reader(0.01, false, true, false, false);
    // The reader is built once and reused. The returned pointer is a temporary, so letting go of
    // the converted mesh falls inside the timing, unlike in the import benchmark.
    for (auto _ : state) benchmark::DoNotOptimize(Ky::KyxRhinoIOTestAccess::Convert(reader, mesh));
    omp_set_num_threads(saved);
    // Items are vertices, (side + 1) squared per conversion: 81 for side 8 and 1,002,001 for side
    // 1000. This makes the rates of different sizes comparable.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * mesh.VertexCount());
}

BENCHMARK_CAPTURE(BM_ImportBigMesh, v4, "big-mesh-v4.3dm")->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_ImportBigMesh, v7_through_plugin, "big-mesh-v7.3dm")->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The torus as a mesh, read once.
boost::intrusive_ptr<const Ky::KyaMesh> Torus()
{
    // Initialised on the first call only, and a null result is kept as well: when the sample is
    // absent, each later call returns null without looking again. Callers therefore test the
    // pointer, and call this ahead of their timed loop so that the import is not measured.
    static boost::intrusive_ptr<const Ky::KyaMesh> torus = [] {
        boost::intrusive_ptr<const Ky::KyaMesh> mesh;
        const auto file = Samples() / "big-mesh-v4.3dm";
        if (!std::filesystem::exists(file)) return mesh;
        auto model = Ky::KymModel::CreateModel();
        Ky::KyxRhinoIO().Import(kywin32::FromFsPath(file).c_str(), model, nullptr, nullptr);
        Ky::KyaElementCollectVisitor<Ky::KymMesh> meshes;
        model->GetRootInstance()->Traverse(meshes);
        // Only the first mesh found in the traversal is used. The pointer holds the mesh after the
        // local model handle is gone.
        if (!meshes.m_elements.empty()) mesh = meshes.m_elements.front()->GetPrimitive();
        return mesh;
    }();
    return torus;
}

// One path shared by all the STL benchmarks. The two that read write the file themselves first, so
// they work under any filter or order of runs.
std::wstring StlPath()
{
    return kywin32::FromFsPath(std::filesystem::temp_directory_path() / "ky-bench-torus.stl");
}

void BM_StlWriteBinary(benchmark::State& state)
{
    auto torus = Torus();
    if (!torus) {
        state.SkipWithError("big-mesh-v4.3dm is absent");
        return;
    }
    const std::wstring path = StlPath();
    // From the second iteration on the file already exists, so this measures writing over it; the
    // variant below removes it each time.
    for (auto _ : state)
        if (!Ky::KyxStlExporter::ExportSTL_binary(path.c_str(),
                                                  std::vector<boost::intrusive_ptr<const Ky::KyaMesh>>{torus}))
            state.SkipWithError("write failed");
    state.SetBytesProcessed(
        static_cast<int64_t>(state.iterations() * std::filesystem::file_size(kywin32::ToFsPath(path))));
}
// Five sides by two thread counts make ten runs. Wall time is the basis because the main thread's
// CPU time would leave out the work of the other threads in the team.
BENCHMARK(BM_ConvertRhinoMesh)
    ->ArgNames({"side", "threads"})
    ->ArgsProduct({{8, 32, 100, 320, 1000}, {1, 8}})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
// CPU time is summed over all threads of the process while iterations and rates follow wall time,
// so a CPU figure above the wall figure shows parallel work.
BENCHMARK(BM_StlWriteBinary)->Unit(benchmark::kMillisecond)->MinTime(2.0)->MeasureProcessCPUTime()->UseRealTime();

// The same into a file that does not exist yet (removed outside the timing).
void BM_StlWriteBinaryNewFile(benchmark::State& state)
{
    auto torus = Torus();
    if (!torus) {
        state.SkipWithError("big-mesh-v4.3dm is absent");
        return;
    }
    const std::wstring path = StlPath();
    for (auto _ : state) {
        state.PauseTiming();
        // Removing a file that is not there only returns false, so the first iteration needs no
        // special case.
        std::filesystem::remove(kywin32::ToFsPath(path));
        state.ResumeTiming();
        if (!Ky::KyxStlExporter::ExportSTL_binary(path.c_str(),
                                                  std::vector<boost::intrusive_ptr<const Ky::KyaMesh>>{torus}))
            state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(
        static_cast<int64_t>(state.iterations() * std::filesystem::file_size(kywin32::ToFsPath(path))));
}
BENCHMARK(BM_StlWriteBinaryNewFile)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The bytes alone, as the reader takes them in: the part of the read that is not the weld.
void BM_StlReadBytes(benchmark::State& state)
{
    auto torus = Torus();
    const std::wstring path = StlPath();
    if (!torus || !Ky::KyxStlExporter::ExportSTL_binary(path.c_str(),
                                                        std::vector<boost::intrusive_ptr<const Ky::KyaMesh>>{torus})) {
        state.SkipWithError("no torus");
        return;
    }
    // Binary STL takes 84 bytes plus 50 per triangle, so 1,000,000 triangles come to 50,000,084
    // bytes.
    const auto size = std::filesystem::file_size(kywin32::ToFsPath(path));
    // Allocated once outside the loop and not zeroed, so allocation is not timed and only the
    // first pass touches fresh pages.
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[size]);
    for (auto _ : state) {
        FILE* fp = std::fopen(kywin32::ToFsPath(path).c_str(), "rb");
        benchmark::DoNotOptimize(std::fread(buffer.get(), 1, size, fp));
        std::fclose(fp);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_StlReadBytes)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_StlReadBinaryWithWeld(benchmark::State& state)
{
    auto torus = Torus();
    const std::wstring path = StlPath();
    if (!torus || !Ky::KyxStlExporter::ExportSTL_binary(path.c_str(),
                                                        std::vector<boost::intrusive_ptr<const Ky::KyaMesh>>{torus})) {
        state.SkipWithError("no torus");
        return;
    }
    size_t vertices = 0;
    for (auto _ : state) {
        std::vector<boost::intrusive_ptr<Ky::KyaMesh>> meshes;
        if (!Ky::KyxStlImporter::ImportSTL(path.c_str(), meshes)) state.SkipWithError("read failed");
        // Keeps the count of the last read for the counter below. STL stores three separate
        // corners per triangle, so a count near three times the triangles would mean that the weld
        // joined almost nothing.
        vertices = meshes.front()->GetVertexArray()->size();
        state.PauseTiming();
        // Emptied with the clock stopped; the vector's own destructor then has nothing left to
        // free inside the timing.
        meshes.clear();
        state.ResumeTiming();
    }
    state.counters["vertices"] = static_cast<double>(vertices);
    state.SetBytesProcessed(
        static_cast<int64_t>(state.iterations() * std::filesystem::file_size(kywin32::ToFsPath(path))));
}
BENCHMARK(BM_StlReadBinaryWithWeld)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace
