// Body tessellation at the program's values: triangles per second over the B-reps of the test files and a
// generated set of solids, on one thread (bodies in order) and on eight (a model per task), and the cost per
// triangle of a sphere as its tolerance is made finer.
#include <benchmark/benchmark.h>

#include <kybrep/KyaEdgeMerger.h>
#include <kymodel/KymMesh.h>
#include <kymodel/KymModel.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

#include "kytessellation/KyaMeshBody.h"
#include "kytest/BrepBodies.h"
#include "kytest/SolidBodies.h"
#include "kytest/TestData.h"

namespace {

constexpr double kCreaseAngle = 0.2617993877991494;
constexpr double kCurveTole = 8.0;

// One tolerance serves all bodies of a model, as it is taken from their common extent and not from
// each body.
struct Model {
    boost::intrusive_ptr<Ky::KymModel> model;
    std::vector<boost::intrusive_ptr<Ky::KymBody>> bodies;
    double distTole = 0.0;
};

// The boxes are united before measuring, so gaps between bodies count towards the side. A body
// that gives no box is left out.
double LargestSide(const std::vector<boost::intrusive_ptr<Ky::KymBody>>& bodies)
{
    ON_BoundingBox box;
    for (const auto& body : bodies) {
        ON_BoundingBox b;
        if (body->GetBoundingBox(b, false, false)) box.Union(b);
    }
    const ON_3dVector d = box.Diagonal();
    return std::max({d.x, d.y, d.z});
}

// The B-reps of every test file as the importer makes them, a model per file, then 64 models of solids.
const std::vector<Model>& Models()
{
    // Built once, on the first call, and then shared read-only by the one-thread and eight-thread
    // runs. Both call Models() before their loops, which keeps loading and edge merging out of the
    // time.
    static const std::vector<Model> models = [] {
        std::vector<Model> out;
        const std::vector<std::filesystem::path> files = KyTest::AllVersionSampleFiles();
        for (const auto& file : files) {
            Model m{Ky::KymModel::CreateModel(), {}, 0.0};
            for (auto& b : KyTest::LoadBrepBodiesWithEdgePerTrim(*m.model, file)) m.bodies.push_back(b.body);
            // A file without bodies adds no model, so LargestSide is not asked for the extent of
            // an empty list.
            if (m.bodies.empty()) continue;
            m.distTole = 0.0002 * LargestSide(m.bodies);
            // The merger works with the model's own tolerance, so distTole has to be set first.
            for (const auto& body : m.bodies) Ky::KyaEdgeMerger(m.distTole, kCurveTole)(body);
            out.push_back(std::move(m));
        }
        for (int i = 0; i < 64; ++i) {
            Model m{Ky::KymModel::CreateModel(), {}, 0.0};
            // The size argument steps through 13 values from 1.0 to 5.44 and carries on from model
            // to model: i = 2, k = 2 gives 12 and so 5.44, and k = 3 gives 13 % 13 = 0 and so 1.0
            // again.
            for (int k = 0; k < 5; ++k)
                for (auto& solid :
                     KyTest::MakeSolidSet(*m.model, 1.0 + 0.37 * ((i * 5 + k) % 13), ON_3dVector(0, 40.0 * k, 0)))
                    m.bodies.push_back(solid.body);
            m.distTole = 0.0002 * LargestSide(m.bodies);
            out.push_back(std::move(m));
        }
        return out;
    }();
    return models;
}

// A body that yields no shape, or a shape without a triangle array, adds nothing to the count.
size_t TessellateModel(const Model& m)
{
    size_t triangles = 0;
    for (const auto& body : m.bodies)
        if (const auto shape = body->Tessellate(m.distTole, kCreaseAngle, kCurveTole, nullptr))
            if (const auto t = shape->GetPrimitive()->GetVertexIndexArray()) triangles += t->size();
    return triangles;
}

void BM_OneThread(benchmark::State& state)
{
    const auto& models = Models();
    size_t triangles = 0, bodies = 0;
    for (const auto& m : models) bodies += m.bodies.size();
    for (auto _ : state)
        for (const auto& m : models) triangles += TessellateModel(m);
    // triangles sums over all passes, so the rate divides it by the total time, while the plain
    // count below is divided by the iterations to give one pass.
    state.counters["triangles/s"] = benchmark::Counter(double(triangles), benchmark::Counter::kIsRate);
    state.counters["bodies"] = double(bodies);
    state.counters["triangles"] = double(triangles) / double(state.iterations());
}

void BM_EightThreads(benchmark::State& state)
{
    const auto& models = Models();
    size_t triangles = 0;
    for (auto _ : state) {
        // Each thread claims the next unclaimed index with next++, so a model goes to exactly one
        // thread and its bodies are never meshed by two at once. A thread stops at its first index
        // past the end.
        std::atomic<size_t> next{0}, total{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([&] {
                for (size_t i; (i = next++) < models.size();) total += TessellateModel(models[i]);
            });
        // The threads hold next and total by reference, so they must be joined before total is
        // read and before both leave scope.
        for (auto& t : threads) t.join();
        triangles += total;
    }
    state.counters["triangles/s"] = benchmark::Counter(double(triangles), benchmark::Counter::kIsRate);
}

// A sphere of radius 10 at the program's tolerance divided by the argument: time per triangle.
void BM_Sphere(benchmark::State& state)
{
    auto model = Ky::KymModel::CreateModel();
    const auto sphere = KyTest::MakeSphereSolid(*model, ON_3dPoint(0, 0, 0), 10.0);
    // A larger argument means a finer mesh: 100 gives a hundredth of the tolerance that 1 gives.
    const double d = 0.0002 * sphere.size / double(state.range(0));
    size_t triangles = 0;
    for (auto _ : state)
        if (const auto shape = sphere.body->Tessellate(d, kCreaseAngle, kCurveTole, nullptr))
            triangles += shape->GetPrimitive()->GetVertexIndexArray()->size();
    state.counters["triangles"] = double(triangles) / double(state.iterations());
    // kInvert turns triangles per second into seconds per triangle: 2,000,000 triangles in one
    // second give 5e-7, which is 500 ns.
    state.counters["ns/triangle"] =
        benchmark::Counter(double(triangles), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_OneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
// The main thread mostly waits in join, so its own CPU time would miss the work; wall-clock time
// is used instead.
BENCHMARK(BM_EightThreads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Sphere)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
