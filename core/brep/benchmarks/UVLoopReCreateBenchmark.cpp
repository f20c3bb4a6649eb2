// Forced re-creation of the UV curves of every loop of gearbox-v4, driven as the UI's UV-curve pass drives
// it (one re-creator per face, a wrong direction reversed and tried again), in loops and UV samples per
// second of CPU time; and the time per UV sample of a circle loop on a plane whose NURBS form has one span
// against one with 20 × 20 spans, where the searches should stay as local.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "kybrep/KyaUVLoopReCreator.h"
#include "kygeometry/KyaNurbsCurve.h"
#include "kymodel/KymFace.h"
#include "kytest/BrepBodies.h"
#include "kytest/TestData.h"

namespace {

using Ky::KyaUVLoopReCreator;

struct Count {
    long long loops = 0, samples = 0, failed = 0;
};

long long SamplesOf(Ky::KymLoop const& loop)
{
    long long samples = 0;
    for (auto const& tedge : loop.GetTEdges())
        if (auto uv = tedge->GetUVCurve())
            if (auto cached = std::dynamic_pointer_cast<Ky::KyaNurbsCurve const>(uv->GetPrimitive()))
                samples += static_cast<long long>(cached->GetPolyline().size());
    return samples;
}

void ReCreateFace(Ky::KymFace const& face, double tolerance, Count& count)
{
    auto nurbs = std::make_shared<ON_NurbsSurface>();
    if (!face.GetSurface() || !face.GetSurface()->GetPrimitive() ||
        !face.GetSurface()->GetPrimitive()->GetNurbForm(*nurbs))
        return;
    KyaUVLoopReCreator creator(true, false, tolerance, nurbs, 8.0);
    bool outer = true;
    for (auto const& loop : face.GetLoops()) {
        auto error = creator.Execute(outer, loop);
        if (error == KyaUVLoopReCreator::WrongDirection) {
            loop->Reverse();
            error = creator.Execute(outer, loop);
            if (error != KyaUVLoopReCreator::NoError) loop->Reverse();
        }
        ++count.loops;
        count.failed += error == KyaUVLoopReCreator::NoError ? 0 : 1;
        count.samples += SamplesOf(*loop);
        outer = false;
    }
}

void BM_ReCreateGearbox(benchmark::State& state)
{
    const auto file = KyTest::FindTestData("3dm/samples/gearbox-v4.3dm");
    if (!file) return state.SkipWithError("gearbox-v4.3dm is absent");
    Count count;
    for (auto _ : state) {
        state.PauseTiming();
        auto model = Ky::KymModel::CreateModel();
        auto bodies = KyTest::LoadBrepBodiesWithEdgePerTrim(*model, *file);
        count = Count();
        state.ResumeTiming();
        for (auto const& sample : bodies)
            for (auto const& shape : sample.body->GetShapes())
                if (auto* face = dynamic_cast<Ky::KymFace*>(shape.get())) ReCreateFace(*face, sample.tolerance, count);
        state.PauseTiming();
        bodies.clear();
        model.reset();
        state.ResumeTiming();
    }
    state.counters["loops"] = benchmark::Counter(double(count.loops));
    state.counters["failed"] = benchmark::Counter(double(count.failed));
    state.counters["samples"] = benchmark::Counter(double(count.samples));
    state.counters["loops/s"] = benchmark::Counter(double(count.loops), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["samples/s"] =
        benchmark::Counter(double(count.samples), benchmark::Counter::kIsIterationInvariantRate);
}

// The plane [0, 10]² as a cubic NURBS surface with `spans` × `spans` spans.
std::shared_ptr<ON_NurbsSurface> SpannedPlane(int spans)
{
    ON_PlaneSurface plane(ON_Plane::World_xy);
    plane.SetExtents(0, ON_Interval(0.0, 10.0), true);
    plane.SetExtents(1, ON_Interval(0.0, 10.0), true);
    auto nurbs = std::make_shared<ON_NurbsSurface>();
    plane.GetNurbForm(*nurbs);
    for (int dir = 0; dir < 2; ++dir) {
        nurbs->IncreaseDegree(dir, 3);
        for (int k = 1; k < spans; ++k) nurbs->InsertKnot(dir, 10.0 * k / spans, 1);
    }
    return nurbs;
}

void BM_CircleLoopPerSample(benchmark::State& state)
{
    const int spans = static_cast<int>(state.range(0));
    const auto surface = SpannedPlane(spans);
    auto model = Ky::KymModel::CreateModel();
    auto circle = std::make_shared<ON_ArcCurve>(ON_Circle(ON_Plane(ON_3dPoint(5, 5, 0), ON_3dVector(0, 0, 1)), 4.0));
    auto vertex = model->Create<Ky::KymVertex>();
    vertex->SetPoint(circle->PointAtStart());
    auto curve = model->Create<Ky::KymCurve>();
    curve->SetPrimitive(circle);
    auto edge = model->Create<Ky::KymEdge>();
    edge->SetCurve(curve);
    edge->SetVertex(0, vertex);
    edge->SetVertex(1, vertex);
    auto loop = model->Create<Ky::KymLoop>();
    auto tedge = model->Create<Ky::KymTEdge>();
    tedge->SetEdge(edge);
    loop->AddTEdge(tedge);
    KyaUVLoopReCreator creator(true, false, 1e-5, surface, 8.0);
    long long samples = 0;
    for (auto _ : state) {
        if (creator.Execute(true, loop) != KyaUVLoopReCreator::NoError)
            return state.SkipWithError("re-creation failed");
        samples = SamplesOf(*loop);
    }
    state.counters["spans"] = benchmark::Counter(double(spans) * spans);
    state.counters["samples"] = benchmark::Counter(double(samples));
    state.counters["s/sample"] = benchmark::Counter(
        double(samples), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

// Rates by CPU time: the re-creation runs on one thread, and the machine may be busy.
BENCHMARK(BM_ReCreateGearbox)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CircleLoopPerSample)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);
