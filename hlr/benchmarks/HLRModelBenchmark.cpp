// The triangle model's build from mesh shapes, where every part's repeated points are found: one terrain mesh
// with shared points, the same terrain with every cell on its own copies of its corners, and many UV spheres.
#include <benchmark/benchmark.h>

#include <cmath>

#include "HLRRepeatedPoints.h"
#include "HLRScenes.h"
#include "kyhlr/HLRModel.h"
#include "kymodel/KymMesh.h"
#include "kymodel/KymModel.h"

using namespace HLRTest;
using namespace KyHLR;

namespace {

std::vector<Polygon3D> meshesOf(int which)
{
    auto const terrain = [] {
        return gridMesh(708, -1.5, 4.0, [](double x, double y) { return 0.4 * std::sin(3 * x) * std::cos(2 * y); });
    };
    if (which == 0) return {terrain()};
    if (which == 1) return {facesApart(terrain(), 2, 0.0)};
    std::vector<Polygon3D> spheres;
    for (int k = 0; k < 256; ++k) spheres.push_back(uvSphere({k % 16 * 3.0, k / 16 * 3.0, 0}, 1.2, 32, 64));
    return spheres;
}

void ModelBuildFromMeshes(benchmark::State& state)
{
    boost::intrusive_ptr<Ky::KymModel> const model = Ky::KymModel::CreateModel();
    std::vector<boost::intrusive_ptr<Ky::KymMesh>> shapes;
    std::size_t triangles = 0;
    for (Polygon3D const& mesh : meshesOf(static_cast<int>(state.range(0)))) {
        shapes.push_back(model->Create<Ky::KymMesh>());
        shapes.back()->SetPrimitive(meshOf(mesh));
        triangles += mesh.m_triangles.size();
    }
    std::size_t vertices = 0;
    for (auto _ : state) {
        HLRModel m;
        m.build(shapes, false);
        vertices = m.triangleData().front().m_vertices.size();
        benchmark::DoNotOptimize(vertices);
    }
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["vertices"] = static_cast<double>(vertices);
}

}  // namespace

// Argument: the scene (0 terrain, 1 terrain of loose cells, 2 spheres).
BENCHMARK(ModelBuildFromMeshes)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
