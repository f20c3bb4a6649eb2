// The edge merger over every B-rep body of the shared 3dm samples, built with one edge per trimming
// edge as the topology tests build them, merged at 0.01. "full" includes the polyline builds of the
// edge curves; "prebuilt" merges bodies whose curves already carry their polylines, so it costs the
// grouping and the comparison only. A polyline build is counted each time a curve's NURBS form is
// taken to make its cached curve: the merger should make one per curve of a group of two or more
// (an edge alone between its vertices is left as it is), none when the curves carry their polylines.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <vector>

#include "kybrep/CurvePolyline.h"
#include "kybrep/KyaEdgeMerger.h"
#include "kybrep/ModelElements.h"
#include "kymodel/KymFace.h"
#include "kytest/BrepBodies.h"

namespace {

constexpr double kTolerance = 0.01;

std::atomic<long long> g_builds{0};

// Counts the NURBS forms taken of it: one per cached curve made.
class CountingCurve : public ON_NurbsCurve {
public:
    explicit CountingCurve(ON_NurbsCurve const& curve) : ON_NurbsCurve(curve) {}
    int GetNurbForm(ON_NurbsCurve& nurbs, double tolerance, ON_Interval const* subDomain) const override
    {
        ++g_builds;
        return ON_NurbsCurve::GetNurbForm(nurbs, tolerance, subDomain);
    }
};

struct Samples {
    std::vector<boost::intrusive_ptr<Ky::KymModel>> models;
    std::vector<boost::intrusive_ptr<Ky::KymBody>> bodies;
    long long edges = 0;
    long long curves = 0;
    long long groupedCurves = 0;  // of edges that share their two vertices with another edge
};

Samples Load(bool prebuild)
{
    Samples samples;
    for (auto const& file : KyTest::BrepSampleFiles()) {
        auto model = Ky::KymModel::CreateModel();
        for (auto const& sample : KyTest::LoadBrepBodiesWithEdgePerTrim(*model, file)) {
            std::map<std::pair<Ky::KymVertex*, Ky::KymVertex*>, int> pairs;
            const auto edges = Ky::CollectEdgeUses(sample.body);
            auto key = [](Ky::KymEdge const& edge) {
                Ky::KymVertex* a = edge.GetVertex(0).get();
                Ky::KymVertex* b = edge.GetVertex(1).get();
                return std::make_pair(std::min(a, b), std::max(a, b));
            };
            for (auto const& edge : edges) ++pairs[key(*edge)];
            for (auto const& edge : edges) {
                ++samples.edges;
                auto curve = edge->GetCurve();
                if (!curve) continue;
                ++samples.curves;
                if (pairs[key(*edge)] > 1) ++samples.groupedCurves;
                if (auto const* nurbs = ON_NurbsCurve::Cast(curve->GetPrimitive().get()))
                    curve->SetPrimitive(std::make_shared<CountingCurve>(*nurbs));
                if (prebuild) Ky::GetPolylineAndUpdatePrimitive(kTolerance, 8.0, curve, nullptr, nullptr);
            }
            samples.bodies.push_back(sample.body);
        }
        samples.models.push_back(model);
    }
    return samples;
}

void Merge(benchmark::State& state, bool prebuild)
{
    long long edges = 0, curves = 0, grouped = 0, builds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto samples = std::make_unique<Samples>(Load(prebuild));
        if (samples->bodies.empty()) {
            state.SkipWithError("no 3dm samples with B-reps");
            break;
        }
        edges = samples->edges;
        curves = samples->curves;
        grouped = samples->groupedCurves;
        const long long before = g_builds;
        state.ResumeTiming();

        Ky::KyaEdgeMerger merger(kTolerance, 8.0);
        for (auto const& body : samples->bodies) merger(body);

        state.PauseTiming();
        builds += g_builds - before;
        samples.reset();
        state.ResumeTiming();
    }
    state.counters["edges"] = benchmark::Counter(double(edges));
    state.counters["edges/s"] = benchmark::Counter(double(edges), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["curves"] = benchmark::Counter(double(curves));
    state.counters["builds"] = benchmark::Counter(double(builds), benchmark::Counter::kAvgIterations);
    state.counters["grouped"] = benchmark::Counter(double(grouped));
    state.counters["builds/grouped"] =
        benchmark::Counter(grouped ? double(builds) / double(grouped) : 0.0, benchmark::Counter::kAvgIterations);
}

void BM_MergeFull(benchmark::State& state)
{
    Merge(state, false);
}
void BM_MergePrebuilt(benchmark::State& state)
{
    Merge(state, true);
}

}  // namespace

// Rates by CPU time: the merger runs on one thread, and the machine may be busy.
BENCHMARK(BM_MergeFull)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergePrebuilt)->Unit(benchmark::kMillisecond);
