// Curve and surface evaluation, surface-tree refinement and mesh grids: points (or nodes) per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "opennurbs.h"

namespace {

ON_NurbsCurve WavyCubic(int cv_count)
{
    ON_NurbsCurve c(3, false, 4, cv_count);
    for (int i = 0; i < cv_count; i++) c.SetCV(i, ON_3dPoint(i, std::sin(0.7 * i), std::cos(1.3 * i)));
    ON_MakeClampedUniformKnotVector(4, cv_count, c.m_knot);
    return c;
}

ON_NurbsSurface WavyBicubic(int n)
{
    ON_NurbsSurface s(3, false, 4, 4, n, n);
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) s.SetCV(i, j, ON_3dPoint(i, j, std::sin(0.9 * i) * std::cos(0.6 * j)));
    ON_MakeClampedUniformKnotVector(4, n, s.m_knot[0]);
    ON_MakeClampedUniformKnotVector(4, n, s.m_knot[1]);
    return s;
}

void EvaluateCurve(benchmark::State& state, const ON_Curve& c, int der_count)
{
    const ON_Interval d = c.Domain();
    const int n = 1000;
    double v[3 * 3];
    for (auto _ : state) {
        for (int i = 0; i < n; i++) {
            c.Evaluate(d.ParameterAt((i + 0.5) / n), der_count, 3, v);
            benchmark::DoNotOptimize(v);
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.SetLabel("points");
}

void EvaluateSurface(benchmark::State& state, const ON_Surface& s, int der_count)
{
    const ON_Interval U = s.Domain(0), V = s.Domain(1);
    const int n = 32;
    double v[6 * 3];
    for (auto _ : state) {
        for (int i = 0; i < n; i++)
            for (int j = 0; j < n; j++) {
                s.Evaluate(U.ParameterAt((i + 0.5) / n), V.ParameterAt((j + 0.5) / n), der_count, 3, v);
                benchmark::DoNotOptimize(v);
            }
    }
    state.SetItemsProcessed(state.iterations() * n * n);
    state.SetLabel("points");
}

void BM_CubicCurvePoint(benchmark::State& state)
{
    EvaluateCurve(state, WavyCubic(40), 0);
}

void BM_CubicCurveSecondDerivative(benchmark::State& state)
{
    EvaluateCurve(state, WavyCubic(40), 2);
}

void BM_RationalCircleFirstDerivative(benchmark::State& state)
{
    ON_NurbsCurve c;
    ON_Circle(ON_3dPoint(0, 0, 0), 2.0).GetNurbForm(c);
    EvaluateCurve(state, c, 1);
}

void BM_ArcCurveNative(benchmark::State& state)
{
    EvaluateCurve(state, ON_ArcCurve(ON_Circle(ON_3dPoint(0, 0, 0), 2.0)), 1);
}

void BM_BicubicSurfacePoint(benchmark::State& state)
{
    EvaluateSurface(state, WavyBicubic(12), 0);
}

void BM_BicubicSurfaceFirstDerivatives(benchmark::State& state)
{
    EvaluateSurface(state, WavyBicubic(12), 1);
}

void BM_RationalSphereFirstDerivatives(benchmark::State& state)
{
    ON_NurbsSurface s;
    ON_Sphere(ON_3dPoint(0, 0, 0), 3.0).GetNurbForm(s);
    EvaluateSurface(state, s, 1);
}

// Largest distance of a patch's CVs from the bilinear patch through its corner CVs, per direction.
void PatchDeviation(const ON_BezierSurface& b, double dev[2])
{
    ON_3dPoint c00, c10, c01, c11;
    const int n = b.Order(0) - 1, m = b.Order(1) - 1;
    b.GetCV(0, 0, c00);
    b.GetCV(n, 0, c10);
    b.GetCV(0, m, c01);
    b.GetCV(n, m, c11);
    dev[0] = dev[1] = 0.0;
    for (int i = 0; i <= n; i++)
        for (int j = 0; j <= m; j++) {
            const double s = double(i) / n, t = double(j) / m;
            const ON_3dPoint q = (1 - t) * ((1 - s) * c00 + s * c10) + t * ((1 - s) * c01 + s * c11);
            ON_3dPoint p;
            b.GetCV(i, j, p);
            const double d = p.DistanceTo(q);
            // Attribute the deviation to the direction whose row is less straight.
            ON_3dPoint a0, a1, e0, e1;
            b.GetCV(0, j, a0);
            b.GetCV(n, j, a1);
            b.GetCV(i, 0, e0);
            b.GetCV(i, m, e1);
            const double du = p.DistanceTo((1 - s) * a0 + s * a1), dv = p.DistanceTo((1 - t) * e0 + t * e1);
            if (du >= dv)
                dev[0] = std::max(dev[0], d);
            else
                dev[1] = std::max(dev[1], d);
        }
}

int Refine(ON_SurfaceTree& tree, ON_SurfaceTreeNode* node, double tol, int depth)
{
    if (!node || depth > 30) return 0;
    if (!node->IsLeaf())
        return Refine(tree, node->m_down[0], tol, depth + 1) + Refine(tree, node->m_down[1], tol, depth + 1);
    double dev[2];
    PatchDeviation(*node->m_bez, dev);
    if (std::max(dev[0], dev[1]) <= tol) return 1;
    node->m_split_dir = dev[0] >= dev[1] ? 0 : 1;
    if (!node->Split(&tree, 0.5)) return 1;
    ON_Delete(node->m_bez);
    node->m_bez = nullptr;
    return Refine(tree, node->m_down[0], tol, depth + 1) + Refine(tree, node->m_down[1], tol, depth + 1);
}

void RefineSurfaceTree(benchmark::State& state, const ON_NurbsSurface& s)
{
    const double tol = 1e-3;
    int leaves = 0;
    for (auto _ : state) {
        ON_SurfaceTree tree(s);
        leaves = Refine(tree, tree.Root(), tol, 0);
        benchmark::DoNotOptimize(leaves);
    }
    state.SetItemsProcessed(state.iterations() * leaves);
    state.counters["leaves"] = leaves;
    state.SetLabel("leaves at 1e-3");
}

void BM_SurfaceTreeRefineBicubic(benchmark::State& state)
{
    RefineSurfaceTree(state, WavyBicubic(12));
}

void BM_SurfaceTreeRefineSphere(benchmark::State& state)
{
    ON_NurbsSurface s;
    ON_Sphere(ON_3dPoint(0, 0, 0), 3.0).GetNurbForm(s);
    RefineSurfaceTree(state, s);
}

void BM_MeshGridSphere(benchmark::State& state)
{
    ON_NurbsSurface s;
    ON_Sphere(ON_3dPoint(0, 0, 0), 3.0).GetNurbForm(s);
    size_t points = 0;
    for (auto _ : state) {
        std::vector<double> u, v;
        s.GetMeshGrid(1e-3, u, v);
        points = u.size() * v.size();
        benchmark::DoNotOptimize(points);
    }
    state.SetItemsProcessed(state.iterations() * points);
    state.counters["grid_points"] = double(points);
    state.SetLabel("grid points at 1e-3 of the size");
}

}  // namespace

BENCHMARK(BM_CubicCurvePoint);
BENCHMARK(BM_CubicCurveSecondDerivative);
BENCHMARK(BM_RationalCircleFirstDerivative);
BENCHMARK(BM_ArcCurveNative);
BENCHMARK(BM_BicubicSurfacePoint);
BENCHMARK(BM_BicubicSurfaceFirstDerivatives);
BENCHMARK(BM_RationalSphereFirstDerivatives);
BENCHMARK(BM_SurfaceTreeRefineBicubic);
BENCHMARK(BM_SurfaceTreeRefineSphere);
BENCHMARK(BM_MeshGridSphere);
