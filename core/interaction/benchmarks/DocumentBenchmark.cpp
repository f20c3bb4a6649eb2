// Saving and reopening a document that holds the 1M-triangle mesh (temporary file and rename included), and
// the complement of a one-edge selection on that mesh. CPU time is the whole process's (the save and the
// open run on threads of their own).
#include <benchmark/benchmark.h>

#include <KymArchive.h>
#include <kymodel/KyaVisitors.h>
#include <kymodel/KymMesh.h>
#include <kymodel/KymModel.h>
#include <kyrender/KyvSelectionPortions.h>
#include <kyrender/KywDocument.h>

#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "kytest/TestData.h"

namespace {

namespace fs = std::filesystem;

// Loads straight from the file through a KymArchive. FALSE means only that the file could not be
// opened; an exception from Serialize passes through to the caller while the locals unwind.
class NativeDocument : public Ky::KywDocument {
public:
    BOOL OnOpenDocumentWithObserver(wchar_t const* path, Ky::KywSerializeObserver* observer) override
    {
        CFile file;
        if (!file.Open(path, CFile::modeRead)) return FALSE;
        // The archive keeps a pointer to the file, so the file is declared first and destroyed
        // last.
        Ky::KymArchive archive(&file, CArchive::load);
        // Has to precede Serialize, since objects being read can ask the archive for their
        // document.
        archive.m_pDocument = this;
        archive.SetObserver(observer);
        Serialize(archive);
        archive.Close();
        return TRUE;
    }
};

// The document with big-mesh-v4 imported, or null when the test data is absent.
Ky::KywDocument* BigMeshDocument()
{
    // The import runs once per process and all three benchmarks share the result. A null is kept
    // as well, so absent data is looked up only once, while a throw leaves the static unset and
    // the next call tries again.
    static Ky::KywDocument* doc = [] {
        const auto file = KyTest::FindTestData("3dm/samples/big-mesh-v4.3dm");
        if (!file) return static_cast<Ky::KywDocument*>(nullptr);
        auto* d = new Ky::KywDocument;
        if (!d->Read3DM(file->wstring().c_str())) throw std::runtime_error("big-mesh-v4.3dm did not import");
        return d;
    }();
    return doc;
}

// A folder of this run, removed at exit.
struct BenchFolder {
    // The process id keeps simultaneous runs out of each other's folder.
    fs::path path = fs::temp_directory_path() / ("ky-document-bench-" + std::to_string(::getpid()));
    BenchFolder() { fs::create_directories(path); }
    ~BenchFolder()
    {
        // With an error code remove_all reports failure instead of throwing, which in a destructor
        // would end the process.
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

fs::path SavedPath()
{
    // Created on the first call, so every caller gets the same path and the reopen benchmark can
    // find the file the save benchmark wrote.
    static const BenchFolder folder;
    return folder.path / "big-mesh.kyd";
}

// The first mesh in traversal order, or null if the model has none. Call it only after
// BigMeshDocument returned non-null.
boost::intrusive_ptr<Ky::KymMesh> BigMesh()
{
    Ky::KyaElementCollectVisitor<Ky::KymMesh> meshes;
    BigMeshDocument()->GetKymModel()->Traverse(meshes);
    return meshes.m_elements.empty() ? nullptr : meshes.m_elements.front();
}

void BM_SaveBigMesh(benchmark::State& state)
{
    auto* doc = BigMeshDocument();
    if (!doc) return state.SkipWithError("test data absent: big-mesh-v4.3dm");
    for (auto _ : state)
        if (!doc->OnSaveDocument(SavedPath().wstring().c_str())) return state.SkipWithError("save failed");
    state.counters["MB"] = double(fs::file_size(SavedPath())) / 1e6;
    // Each iteration overwrites the same file, so the total is its final size times the count: 40
    // MB over 5 iterations is 200 MB.
    state.SetBytesProcessed(int64_t(fs::file_size(SavedPath())) * state.iterations());
}

void BM_ReopenBigMesh(benchmark::State& state)
{
    auto* doc = BigMeshDocument();
    if (!doc) return state.SkipWithError("test data absent: big-mesh-v4.3dm");
    // Covers a run in which the save benchmark was filtered out; this save comes before the loop
    // and is not timed.
    if (!fs::exists(SavedPath()) && !doc->OnSaveDocument(SavedPath().wstring().c_str()))
        return state.SkipWithError("save failed");
    for (auto _ : state) {
        // A new document per iteration; its destruction falls inside the loop and is timed too.
        NativeDocument opened;
        if (!opened.OnOpenDocument(SavedPath().wstring().c_str())) return state.SkipWithError("open failed");
        benchmark::DoNotOptimize(opened.GetKymModel().get());
    }
    state.SetBytesProcessed(int64_t(fs::file_size(SavedPath())) * state.iterations());
}

void BM_OneEdgeComplement(benchmark::State& state)
{
    if (!BigMeshDocument()) return state.SkipWithError("test data absent: big-mesh-v4.3dm");
    const auto mesh = BigMesh();
    const auto triangles = mesh->GetPrimitive()->GetVertexIndexArray();
    const auto& t = triangles->front();
    auto portion = std::make_shared<Ky::KyvMeshSelectionEdgePortion>();
    // The selection is one edge, named by the first two vertex indices of the first triangle.
    portion->SetIds({{unsigned(t.index[0]), unsigned(t.index[1])}});
    size_t edges = 0;
    for (auto _ : state) {
        auto rest = portion->SetReverse(mesh);
        edges = static_cast<Ky::KyvMeshSelectionEdgePortion&>(*rest).GetIds().size();
        benchmark::DoNotOptimize(rest.get());
    }
    state.counters["triangles"] = double(triangles->size());
    state.counters["edges"] = double(edges);
    // The inverted rate is seconds per triangle: 1,000,000 triangles at 0.05 s per iteration give
    // 5e-8, printed as 50n.
    state.counters["ns/triangle"] = benchmark::Counter(
        double(triangles->size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

// Registration order puts the save before the reopen. Wall time is the reference because the work
// runs on other threads.
BENCHMARK(BM_SaveBigMesh)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(5);
BENCHMARK(BM_ReopenBigMesh)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(5);
BENCHMARK(BM_OneEdgeComplement)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(10);
