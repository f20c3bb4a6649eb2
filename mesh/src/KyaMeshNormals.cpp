#include <boost/container/small_vector.hpp>

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <vector>

#include "KyaMeshIndexing.h"
#include "kyfoundation/ParallelPolicy.h"

namespace Ky {

using namespace MeshIndexing;

namespace {

using VertexArray = KyaMeshPrimitive::VertexArray;

// Below these counts a team costs more than the loop it shares (mesh-bench BM_MeshNormals beside busy threads):
// triangles of a mesh, and vertices for the vertex normals, which cost several times more each.
constexpr size_t kParallelNormalTriangles = 8192;
constexpr size_t kParallelNormalVertices = 2048;

size_t CornerOf(const TriangleIndex& t, size_t v)
{
    for (size_t k = 0; k < 3; ++k)
        if (t.index[k] == v) return k;
    throw std::runtime_error("conrer index not found");
}

// The angle of triangle t at its corner k, in radians.
double CornerAngle(const VertexArray& p, const TriangleIndex& t, size_t k)
{
    const ON_3dPoint& at = p[t.index[k]];
    const ON_3dVector e1 = p[t.index[(k + 2) % 3]] - at;
    const ON_3dVector e2 = p[t.index[(k + 1) % 3]] - at;
    const double l1 = e1.Length(), l2 = e2.Length();
    if (l1 == 0.0 || l2 == 0.0) return 0.0;
    const double x = (e2 * e1) / l2 / l1;
    if (x >= 1.0) return 0.0;
    if (x <= -1.0) return ON_PI;
    return std::acos(x);
}

// The box of the corners is the box of the vertices they use; marking those takes a byte per vertex in one pass over
// the triangles, far cheaper than reading each corner's point. It is taken only where it gives the corner loop's
// result bit for bit: every corner in range, every used coordinate finite and small enough that the corner loop's
// running sum cannot overflow, and no side at zero (whose sign the order of the corners decides).
bool UsedVerticesBox(const KyaMeshPrimitive::VertexArray& p, const KyaMeshPrimitive::TriangleArray& triangles,
                     ON_3dPoint& lo, ON_3dPoint& hi)
{
    constexpr double kLargest = 1e300;  // 9 x 1e7 corner coordinates of this size sum to less than DBL_MAX
    if (triangles.size() > 10000000) return false;
    const size_t vertexCount = p.size();
    std::vector<unsigned char> used(vertexCount);
    unsigned char* mark = used.data();
    for (const KyaMeshPrimitive::TriangleIndex& t : triangles) {
        const size_t a = t.index[0], b = t.index[1], c = t.index[2];
        if ((a >= vertexCount) | (b >= vertexCount) | (c >= vertexCount)) return false;
        mark[a] = mark[b] = mark[c] = 1;
    }
    // One branch-free pass in vector registers: an unused vertex enters as the empty box's bounds, so its
    // coordinates (even not-a-numbers) never reach the result, and a used coordinate out of bounds only sets a flag.
    // With every used coordinate finite, the minima and maxima are the same in any order but for the sign of a zero,
    // which is refused below. Two vertices are three registers: (x0 y0) (z0 x1) (y1 z1).
    static_assert(sizeof(ON_3dPoint) == 3 * sizeof(double));
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const double* d = &p.data()->x;
    const unsigned char* u = used.data();
    const size_t n = p.size();
    const __m128d inf = _mm_set1_pd(kInf), negInf = _mm_set1_pd(-kInf), largest = _mm_set1_pd(kLargest);
    const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFF));
    __m128d lo0 = inf, lo1 = inf, lo2 = inf, hi0 = negInf, hi1 = negInf, hi2 = negInf, out = _mm_setzero_pd();
    unsigned char any = 0;
    const auto take = [&](__m128d& l, __m128d& h, __m128d r, __m128d in) {
        l = _mm_min_pd(l, _mm_or_pd(_mm_and_pd(in, r), _mm_andnot_pd(in, inf)));
        h = _mm_max_pd(h, _mm_or_pd(_mm_and_pd(in, r), _mm_andnot_pd(in, negInf)));
        out = _mm_or_pd(out, _mm_andnot_pd(_mm_cmple_pd(_mm_and_pd(r, magnitude), largest), in));
    };
    size_t i = 0;
    for (; i + 1 < n; i += 2, d += 6) {
        const std::int64_t first = -std::int64_t(u[i]), second = -std::int64_t(u[i + 1]);
        any |= u[i] | u[i + 1];
        take(lo0, hi0, _mm_loadu_pd(d), _mm_castsi128_pd(_mm_set1_epi64x(first)));
        take(lo1, hi1, _mm_loadu_pd(d + 2), _mm_castsi128_pd(_mm_set_epi64x(second, first)));
        take(lo2, hi2, _mm_loadu_pd(d + 4), _mm_castsi128_pd(_mm_set1_epi64x(second)));
    }
    alignas(16) double l[6], h[6];
    _mm_store_pd(l, lo0), _mm_store_pd(l + 2, lo1), _mm_store_pd(l + 4, lo2);
    _mm_store_pd(h, hi0), _mm_store_pd(h + 2, hi1), _mm_store_pd(h + 4, hi2);
    double lx = std::min(l[0], l[3]), ly = std::min(l[1], l[4]), lz = std::min(l[2], l[5]);
    double hx = std::max(h[0], h[3]), hy = std::max(h[1], h[4]), hz = std::max(h[2], h[5]);
    bool bad = _mm_movemask_pd(out) != 0;
    if (i < n && u[i]) {  // the last of an odd count
        const double x = d[0], y = d[1], z = d[2];
        bad |= !(std::fabs(x) <= kLargest && std::fabs(y) <= kLargest && std::fabs(z) <= kLargest);
        any = 1;
        lx = std::min(lx, x), ly = std::min(ly, y), lz = std::min(lz, z);
        hx = std::max(hx, x), hy = std::max(hy, y), hz = std::max(hz, z);
    }
    if (bad || !any) return false;
    lo = ON_3dPoint(lx, ly, lz), hi = ON_3dPoint(hx, hy, hz);
    for (int k = 0; k < 3; ++k)
        if (lo[k] == 0.0 || hi[k] == 0.0) return false;
    return true;
}
}  // namespace

bool KyaMeshPrimitive::CreateNormalPerTriangle()
{
    const auto vertices = GetVertexArray();
    const auto triangles = GetVertexIndexArray();
    if (!vertices || !triangles) return true;
    const std::int64_t n = static_cast<std::int64_t>(triangles->size());
    auto normals = std::make_shared<NormalArray>(triangles->size());
    auto index = std::make_shared<IndexArray>(std::vector<size_t>(triangles->size(), 0));
    auto& perTriangle = boost::get<std::vector<size_t>>(*index);
    const VertexArray& p = *vertices;
#pragma omp parallel for schedule(static) if (Parallel::Worth(triangles->size(), kParallelNormalTriangles))
    for (std::int64_t t = 0; t < n; ++t) {
        const TriangleIndex& tri = (*triangles)[t];
        const ON_3dPoint& a = p[tri.index[0]];
        const ON_3dPoint& b = p[tri.index[1]];
        const ON_3dPoint& c = p[tri.index[2]];
        ON_3dVector normal = ON_CrossProduct(a - b, b - c);
        normal.Unitize();
        (*normals)[t] = normal;
        perTriangle[t] = static_cast<size_t>(t);
    }
    SetNormalArray(normals);
    SetNormalIndexArray(index);
    return true;
}

bool KyaMeshPrimitive::CreateNormalPerVertex()
{
    const auto vertices = GetVertexArray();
    const auto triangles = GetVertexIndexArray();
    if (!vertices || !triangles) return true;
    const VertexNormalWeightType weight = s_eVertexNormalWeightType;
    // Checked here: no exception may leave the parallel loop.
    if (weight != Area && weight != Angle) throw std::runtime_error("unsupported method");

    const VertexArray& p = *vertices;
    const TriangleArray& tris = *triangles;
    const size_t T = tris.size();
    std::vector<boost::container::small_vector<size_t, 32>> around(p.size());
    for (size_t t = 0; t < T; ++t)
        for (size_t v : tris[t].index) around[v].push_back(t);

    std::vector<ON_3dVector> raw(T), unit(T);
    const std::int64_t nT = static_cast<std::int64_t>(T);
#pragma omp parallel for schedule(static) if (Parallel::Worth(T, kParallelNormalTriangles))
    for (std::int64_t t = 0; t < nT; ++t) {
        const TriangleIndex& tri = tris[t];
        raw[t] = ON_CrossProduct(p[tri.index[1]] - p[tri.index[0]], p[tri.index[2]] - p[tri.index[1]]);
        unit[t] = raw[t];
        unit[t].Unitize();
    }

    // Each vertex's normals go to its own slots first (its share of the 3 T corners), numbered by rank; then they
    // are packed in vertex order, as a serial loop numbers them, so that the arrays are the same at every thread
    // count.
    std::vector<size_t> firstSlot(p.size() + 1, 0), normalCount(p.size(), 0);
    for (size_t v = 0; v < p.size(); ++v) firstSlot[v + 1] = firstSlot[v] + around[v].size();
    auto normals = std::make_shared<NormalArray>(firstSlot.back());
    constexpr size_t kUnset = ~size_t(0);
    auto index = std::make_shared<IndexArray>(std::vector<TriangleIndex>(T, TriangleIndex{{kUnset, kUnset, kUnset}}));
    auto& corners = boost::get<std::vector<TriangleIndex>>(*index);
    const double threshold = std::cos(m_dCreaseAngle) - 1e-12;
    const bool noCreases = m_dCreaseAngle < 0.0;
    const std::int64_t nV = static_cast<std::int64_t>(p.size());
#pragma omp parallel for schedule(static) if (Parallel::Worth(p.size(), kParallelNormalVertices))
    for (std::int64_t v = 0; v < nV; ++v) {
        auto& list = around[v];
        boost::container::small_vector<size_t, 32> group;
        while (!list.empty()) {
            group.clear();
            if (noCreases) {
                group.swap(list);
            } else {
                const ON_3dVector& seed = unit[list.front()];
                size_t kept = 0;
                for (size_t i = 0; i < list.size(); ++i) {
                    if (i == 0 || unit[list[i]] * seed > threshold)
                        group.push_back(list[i]);
                    else
                        list[kept++] = list[i];
                }
                list.resize(kept);
            }
            ON_3dVector sum(0, 0, 0);
            for (size_t t : group) {
                if (weight == Area)
                    sum += raw[t];
                else
                    sum += CornerAngle(p, tris[t], CornerOf(tris[t], v)) * unit[t];
            }
            sum.Unitize();
            const size_t rank = normalCount[v]++;
            (*normals)[firstSlot[v] + rank] = sum;
            for (size_t t : group) corners[t].index[CornerOf(tris[t], v)] = rank;
        }
    }
    // Packing moves every normal down or not at all, so one forward pass does it in place.
    std::vector<size_t> first(p.size(), 0);
    size_t packed = 0;
    for (size_t v = 0; v < p.size(); ++v) {
        first[v] = packed;
        for (size_t k = 0; k < normalCount[v]; ++k) (*normals)[packed++] = (*normals)[firstSlot[v] + k];
    }
    normals->resize(packed);
#pragma omp parallel for schedule(static) if (Parallel::Worth(T, kParallelNormalTriangles))
    for (std::int64_t t = 0; t < nT; ++t)
        for (size_t k = 0; k < 3; ++k) {
            size_t& c = corners[t].index[k];
            c = c == kUnset ? 0 : first[tris[t].index[k]] + c;
        }
    if (normals->capacity() > normals->size()) NormalArray(*normals).swap(*normals);
    SetNormalArray(normals);
    SetNormalIndexArray(index);
    return true;
}

double KyaMeshPrimitive::GetTriangleArea(size_t nTriangle) const
{
    const auto vertices = GetVertexArray();
    const auto triangles = GetVertexIndexArray();
    if (!vertices || !triangles || nTriangle >= triangles->size()) return -1.0;
    const TriangleIndex& t = (*triangles)[nTriangle];
    const VertexArray& p = *vertices;
    return 0.5 * ON_CrossProduct(p[t.index[1]] - p[t.index[0]], p[t.index[2]] - p[t.index[0]]).Length();
}

void KyaMeshPrimitive::ReverseFaces(bool bReverseNormals)
{
    const auto swapCorners = [](TriangleArray& a) {
        for (TriangleIndex& t : a) std::swap(t.index[1], t.index[2]);
    };
    if (auto triangles = GetModifiableVertexIndexArray()) swapCorners(*triangles);
    if (IsNormalPerVertex()) swapCorners(boost::get<TriangleArray>(*GetModifiableNormalIndexArray()));
    if (IsColorPerVertex() && GetModifiableColorIndexArray() != GetModifiableNormalIndexArray())
        swapCorners(boost::get<TriangleArray>(*GetModifiableColorIndexArray()));
    if (auto texture = GetModifiableTextureUVIndexArray(); texture && texture != GetModifiableVertexIndexArray())
        swapCorners(*texture);
    if (bReverseNormals)
        if (auto normals = GetModifiableNormalArray())
            for (ON_3dVector& n : *normals) n.Reverse();
}

bool KyaMeshPrimitive::Transform(const ON_Xform& xform, std::set<void*>& transformed)
{
    if (m_pNormalArray && transformed.insert(m_pNormalArray.get()).second) {
        ON_Xform normalXform = xform;
        if (!normalXform.Invert()) return false;
        normalXform.Transpose();
        for (ON_3dVector& n : *m_pNormalArray) {
            n.Transform(normalXform);
            n.Unitize();
        }
    }
    if (!m_pVertexArray) return true;
    if (transformed.insert(m_pVertexArray.get()).second)
        for (ON_3dPoint& p : *m_pVertexArray) p.Transform(xform);
    return true;
}

bool KyaMeshPrimitive::Scale(double dFactor)
{
    if (m_pVertexArray)
        for (ON_3dPoint& p : *m_pVertexArray) p *= dFactor;
    return true;
}

bool KyaMeshPrimitive::CalcBoundingBox(ON_BoundingBox& box) const
{
    const auto vertices = GetVertexArray();
    const auto triangles = GetVertexIndexArray();
    if (!vertices || !triangles || triangles->empty()) return false;
    const VertexArray& p = *vertices;
    ON_3dPoint lo, hi;
    if (UsedVerticesBox(p, *triangles, lo, hi)) {
        box.m_min = lo;
        box.m_max = hi;
        return true;
    }
    // Plain minima and maxima over the corners when every coordinate is valid; otherwise the growing box, whose
    // resets on an invalid box define the result. A not-a-number never enters the minima or maxima but makes the
    // sum one; an unset or infinite coordinate ends up in them.
    lo = p[triangles->front().index[0]], hi = lo;
    double sum = 0.0;
    for (const TriangleIndex& t : *triangles)
        for (size_t v : t.index)
            for (int k = 0; k < 3; ++k) {
                const double c = p[v][k];
                sum += c;
                lo[k] = c < lo[k] ? c : lo[k];
                hi[k] = c > hi[k] ? c : hi[k];
            }
    if (!std::isnan(sum) && lo.IsValid() && hi.IsValid()) {
        box.m_min = lo;
        box.m_max = hi;
        return true;
    }
    box.Set(p[triangles->front().index[0]], false);
    for (const TriangleIndex& t : *triangles)
        for (size_t v : t.index) box.Set(p[v], true);
    return true;
}

double KyaMeshPrimitive::CalcVolume(ON_3dPoint origin) const
{
    const auto vertices = GetVertexArray();
    const auto triangles = GetVertexIndexArray();
    if (!vertices || !triangles) return 0.0;
    const VertexArray& p = *vertices;
    double volume = 0.0;
    for (const TriangleIndex& t : *triangles) {
        const ON_3dPoint& a = p[t.index[0]];
        volume += ON_CrossProduct(p[t.index[1]] - a, p[t.index[2]] - a) * (a - origin) / 6.0;
    }
    return volume;
}

void KyaMeshPrimitive::GetFreeEdges(std::vector<std::pair<size_t, size_t>>& edges) const
{
    const auto triangles = GetVertexIndexArray();
    if (!triangles) return;
    std::set<std::pair<size_t, size_t>> open;
    for (const TriangleIndex& t : *triangles) {
        for (size_t k = 0; k < 3; ++k) {
            const size_t u = t.index[k], w = t.index[(k + 1) % 3];
            if (!open.erase({w, u})) open.insert({u, w});
        }
    }
    edges.insert(edges.end(), open.begin(), open.end());
}

}  // namespace Ky
