// The 3dm reader: meshes, meshed surfaces, points, point clouds and point grids. Coordinates are scaled to
// millimetres like those of B-reps; normals are directions and stay.
#include <algorithm>
#include <exception>
#include <limits>
#include <memory>
#include <vector>

#include "KyaMeshPrimitive.h"
#include "kyexchange/KyxRhinoIO.h"
#include "kyfoundation/ParallelPolicy.h"
#include "kymodel/KymBody.h"
#include "kymodel/KymInstance.h"
#include "kymodel/KymMaterial.h"
#include "kymodel/KymMesh.h"
#include "kymodel/KymModel.h"
#include "kymodel/KymPointSet.h"
#include "kymodel/KymVertex.h"

namespace Ky {

namespace {

using Triangles = KyaMeshPrimitive::TriangleArray;
using TriangleIndex = KyaMeshPrimitive::TriangleIndex;

bool FaceInRange(const ON_MeshFace& f, int vertexCount)
{
    const int corners = f.IsQuad() ? 4 : 3;
    for (int k = 0; k < corners; ++k)
        if (f.vi[k] < 0 || f.vi[k] >= vertexCount) return false;
    return true;
}

// Whether every face is a triangle (its last two corners the same) with its corners in range: the usual mesh, told
// by one pass in vector registers.
bool AllTrianglesInRange(const ON_Mesh& mesh, int vertexCount)
{
    const size_t faceCount = static_cast<size_t>(mesh.FaceCount());
    if (faceCount == 0) return true;
    const int* c = &mesh.m_F[0].vi[0];
    const auto n = static_cast<unsigned>(vertexCount);
    unsigned other = 0;
#pragma omp simd reduction(| : other)
    for (size_t f = 0; f < faceCount; ++f) {
        const int* v = c + 4 * f;
        other |= (static_cast<unsigned>(v[0]) >= n) | (static_cast<unsigned>(v[1]) >= n) |
                 (static_cast<unsigned>(v[2]) >= n) | (v[2] != v[3]);
    }
    return other == 0;
}

// Single precision, saturating beyond float's range (a plain conversion would be undefined there).
float Narrow(double v)
{
    constexpr double largest = 3.4028234663852886e38;
    return v > largest ? std::numeric_limits<float>::infinity()
                       : (v < -largest ? -std::numeric_limits<float>::infinity() : static_cast<float>(v));
}

template <class Out, class In>
Out Narrow3(const In& p)
{
    return Out(Narrow(p.x), Narrow(p.y), Narrow(p.z));
}

// The mesh loops are copies bound by memory, about 3 ns an item. Beside busy threads, waking a second thread costs
// 1.5-5 ms, so it pays only for a share of a million items or more (3 ms of serial copy): there a loop of 500,000
// vertices at two threads took 2.0-3.0 ms against 1.5 serial, and a million faces 2.7-4.3 ms against 2.7-2.9,
// though 1.4 against 2.4 on a quiet machine. A third or fourth thread adds little on a quiet machine (the million
// faces: 1.9 ms at four) and costs more than it saves on a busy one (5.0 ms at four: one more thread to start and
// to wait for); a team per 16,384 items took two to four times the serial time there. The loops hand out chunks as
// threads come, so that a thread still waiting for a core holds back no share of the work.
constexpr std::size_t kMeshItemsPerThread = 1000000;
constexpr int kMeshThreads = 2;
constexpr std::size_t kMeshChunkItems = 16384;
// Below this many grid points a team costs more than the copy it shares (bench_exchange BM_ConvertRhinoMesh beside
// busy threads: even at a thousand vertices a team loses).
constexpr std::size_t kParallelGridPoints = 16384;

// Two parts of a conversion go side by side, on two threads, when the smaller fills this many bytes or more: the
// first touch of fresh memory costs about a millisecond a megabyte (its page faults), waking the second thread
// 1.5-5 ms beside busy threads.
constexpr std::size_t kSideBySideBytes = std::size_t(8) << 20;

// Runs `a` and `b`, side by side where the smaller part's `bytes` pay for a second thread and the loop policy allows
// one; an exception of either reaches the caller once both have ended.
template <class A, class B>
void RunSideBySide(std::size_t bytes, const A& a, const B& b)
{
    if (!Parallel::Worth(bytes, kSideBySideBytes)) {
        a();
        b();
        return;
    }
    std::exception_ptr failure[2];
#pragma omp parallel sections num_threads(2) if (Parallel::Worth(bytes, kSideBySideBytes))
    {
#pragma omp section
        try {
            a();
        } catch (...) {
            failure[0] = std::current_exception();
        }
#pragma omp section
        try {
            b();
        } catch (...) {
            failure[1] = std::current_exception();
        }
    }
    for (const std::exception_ptr& f : failure)
        if (f) std::rethrow_exception(f);
}

// The file's colours keep transparency in their alpha, ours opacity.
ON_Color OpacityColor(ON_Color c)
{
    c.SetAlpha(255 - c.Alpha());
    return c;
}

}  // namespace

boost::intrusive_ptr<KyaMesh> KyxRhinoIO::ConvertRhinoMeshToKyaMesh(const ON_Mesh& mesh)
{
    boost::intrusive_ptr<KyaMesh> result(new KyaMesh);
    const int vertexCount = mesh.VertexCount();
    const int faceCount = mesh.FaceCount();
    const double scale = m_unitScale;

    // Faces with a corner outside the vertices are dropped; a quad gives two triangles. The first triangle of each
    // face is found by a running sum, so that the faces fill their triangles in parallel. While every face gives one
    // triangle (all of a plain triangle mesh) a face's first triangle is its own index, and the sums are not kept.
    std::vector<size_t> firstTriangle;
    const bool plain = AllTrianglesInRange(mesh, vertexCount);
    size_t triangleCount = plain ? static_cast<size_t>(faceCount) : 0;
    long long facesOutside = 0;
    for (int i = 0; !plain && i < faceCount; ++i) {
        const ON_MeshFace& f = mesh.m_F[i];
        const bool inRange = FaceInRange(f, vertexCount);
        facesOutside += inRange ? 0 : 1;
        const size_t count = inRange ? (f.IsQuad() ? 2 : 1) : 0;
        if (count != 1 && firstTriangle.empty()) {
            firstTriangle.resize(static_cast<size_t>(faceCount) + 1);
            for (size_t k = 0; k <= static_cast<size_t>(i); ++k) firstTriangle[k] = k;
        }
        triangleCount += count;
        if (!firstTriangle.empty()) firstTriangle[i + 1] = triangleCount;
    }
    const bool oneEach = firstTriangle.empty();
    m_leftOut.Add(KyxLeftOut::Kind::MeshFaceOutsideVertices, facesOutside);
    // Lists whose length matches neither the vertices nor (normals) the faces are not taken.
    const bool vertexNormalsLeft = mesh.m_N.Count() > 0 && !mesh.HasVertexNormals();
    const bool faceNormalsLeft = !mesh.HasVertexNormals() && mesh.m_FN.Count() > 0 && !mesh.HasFaceNormals();
    m_leftOut.Add(KyxLeftOut::Kind::MeshNormalList, (vertexNormalsLeft ? 1 : 0) + (faceNormalsLeft ? 1 : 0));
    if (mesh.m_C.Count() > 0 && !mesh.HasVertexColors()) m_leftOut.Add(KyxLeftOut::Kind::MeshColorList);
    if (mesh.m_T.Count() > 0 && !mesh.HasTextureCoordinates()) m_leftOut.Add(KyxLeftOut::Kind::MeshTexturePointList);
    const bool vertexNormals = mesh.HasVertexNormals();
    const bool faceNormals = !vertexNormals && mesh.HasFaceNormals();

    // The points (and vertex normals) and the triangles are two parts that share nothing; each fills arrays of its
    // own, and most of its time is the first touch of their fresh pages.
    std::shared_ptr<KyaMeshPrimitive::VertexArray> vertices;
    std::shared_ptr<KyaMeshPrimitive::NormalArray> normals;
    const auto vertexPart = [&] {
        const int team = Parallel::Team(static_cast<size_t>(vertexCount), kMeshItemsPerThread, kMeshThreads);
        vertices = std::make_shared<KyaMeshPrimitive::VertexArray>(static_cast<size_t>(vertexCount));
        auto& v = *vertices;
#pragma omp parallel for schedule(dynamic, kMeshChunkItems) num_threads(team) if (team > 1)
        for (int i = 0; i < vertexCount; ++i) v[i] = ON_3dPoint(mesh.m_V[i]) * scale;
        if (!vertexNormals) return;
        normals = std::make_shared<KyaMeshPrimitive::NormalArray>(static_cast<size_t>(vertexCount));
        auto& n = *normals;
#pragma omp parallel for schedule(dynamic, kMeshChunkItems) num_threads(team) if (team > 1)
        for (int i = 0; i < vertexCount; ++i) n[i] = ON_3dVector(mesh.m_N[i]);
    };
    Triangles corners;
    std::vector<size_t> faceOfTriangle;
    const auto trianglePart = [&] {
        const int team = Parallel::Team(static_cast<size_t>(faceCount), kMeshItemsPerThread, kMeshThreads);
        corners.resize(triangleCount);
        faceOfTriangle.resize(faceNormals ? triangleCount : 0);
        auto& t = corners;
#pragma omp parallel for schedule(dynamic, kMeshChunkItems) num_threads(team) if (team > 1)
        for (int i = 0; i < faceCount; ++i) {
            const size_t first = oneEach ? static_cast<size_t>(i) : firstTriangle[i];
            if (!oneEach && first == firstTriangle[i + 1]) continue;
            const ON_MeshFace& f = mesh.m_F[i];
            const size_t a = static_cast<size_t>(f.vi[0]), b = static_cast<size_t>(f.vi[1]),
                         c = static_cast<size_t>(f.vi[2]);
            t[first] = {{a, b, c}};
            if (faceNormals) faceOfTriangle[first] = static_cast<size_t>(i);
            if (f.IsQuad()) {
                t[first + 1] = {{a, c, static_cast<size_t>(f.vi[3])}};
                if (faceNormals) faceOfTriangle[first + 1] = static_cast<size_t>(i);
            }
        }
    };
    const size_t vertexBytes = static_cast<size_t>(vertexCount) * sizeof(ON_3dPoint) * (vertexNormals ? 2 : 1);
    const size_t triangleBytes = triangleCount * sizeof(KyaMeshPrimitive::TriangleIndex);
    RunSideBySide(std::min(vertexBytes, triangleBytes), vertexPart, trianglePart);
    result->SetVertexArray(vertices);

    // Vertex normals are indexed like the vertices: the normal indices are the triangles, held once.
    std::shared_ptr<Triangles> triangles;
    if (vertexNormals) {
        auto [view, normalIndices] = KyaMeshPrimitive::TrianglesWithNormalIndices(std::move(corners));
        triangles = std::move(view);
        result->SetNormalIndexArray(std::move(normalIndices));
        result->SetNormalArray(normals);
    } else {
        triangles = std::make_shared<Triangles>(std::move(corners));
    }
    result->SetVertexIndexArray(triangles);
    if (faceNormals) {
        result->SetNormalIndexArray(std::make_shared<KyaMeshPrimitive::IndexArray>(std::move(faceOfTriangle)));
        result->SetNormalArray(std::make_shared<KyaMeshPrimitive::NormalArray>(mesh.m_FN.begin(), mesh.m_FN.end()));
    }
    if (mesh.HasVertexColors()) {
        result->SetColorIndexArray(std::make_shared<KyaMeshPrimitive::IndexArray>(*triangles));
        auto colors = std::make_shared<KyaMeshPrimitive::ColorArray>();
        colors->reserve(static_cast<size_t>(vertexCount));
        for (const ON_Color& c : mesh.m_C) colors->push_back(OpacityColor(c));
        result->SetColorArray(colors);
    }
    if (mesh.HasTextureCoordinates()) {
        result->SetTextureUVIndexArray(triangles);
        result->SetTextureUVArray(std::make_shared<KyaMeshPrimitive::PointArray2d>(mesh.m_T.begin(), mesh.m_T.end()));
    }
    if (m_mergeMeshData) result->MergeSameData();
    return result;
}

boost::intrusive_ptr<KymInstance> KyxRhinoIO::ConvertRhinoMeshToKym(const ON_Mesh& mesh, const ON_Layer*,
                                                                    boost::intrusive_ptr<KymAssembly> assembly,
                                                                    const std::wstring& name)
{
    auto primitive = ConvertRhinoMeshToKyaMesh(mesh);
    if (!primitive) return nullptr;
    auto shape = assembly->GetModel()->Create<KymMesh>();
    shape->SetPrimitive(primitive);
    shape->SetMaterial(m_curMaterial);
    auto material = m_curMaterial->GetPrimitive(0);
    if (material && material->m_textures.Count() > 0) {
        ApplyTextureRule(*shape);
        m_curMaterial->GetModifiablePrimitive(0)->m_textures.Destroy();
    }
    auto instance = CreateInstance(assembly, name);
    instance->GetChildBody()->AddShape(shape);
    return instance;
}

boost::intrusive_ptr<KymInstance> KyxRhinoIO::ConvertRhinoSurfaceToKym(const ON_Surface& surface, const ON_Layer* layer,
                                                                       boost::intrusive_ptr<KymAssembly> assembly,
                                                                       const std::wstring& name)
{
    std::unique_ptr<ON_Mesh> mesh(surface.CreateMesh(ON_MeshParameters::Default, nullptr));
    if (!mesh) return nullptr;
    return ConvertRhinoMeshToKym(*mesh, layer, assembly, name);
}

boost::intrusive_ptr<KymInstance> KyxRhinoIO::ConvertRhinoPointToKym(const ON_Point& point,
                                                                     boost::intrusive_ptr<KymAssembly> assembly,
                                                                     const std::wstring& name)
{
    auto vertex = m_targetModel->Create<KymVertex>();
    vertex->SetPoint(point.point * m_unitScale);
    auto instance = CreateInstance(assembly, name);
    instance->GetChildBody()->AddShape(vertex);
    return instance;
}

boost::intrusive_ptr<KymInstance> KyxRhinoIO::ConvertRhinoPointCloudToKym(const ON_PointCloud& cloud,
                                                                          boost::intrusive_ptr<KymAssembly> assembly,
                                                                          const std::wstring& name)
{
    auto points = m_targetModel->Create<KymPointSet>();
    // A point without a flag is shown.
    auto shown = [&](int i) { return i >= cloud.m_H.Count() || !cloud.m_H[i]; };
    long long hidden = 0;
    for (int i = 0; i < cloud.m_P.Count(); ++i) hidden += shown(i) ? 0 : 1;
    m_leftOut.Add(KyxLeftOut::Kind::HiddenPoint, hidden);
    {
        auto& target = points->GetModifiablePoints();
        for (int i = 0; i < cloud.m_P.Count(); ++i)
            if (shown(i)) target.push_back(Narrow3<ON_3fPoint>(cloud.m_P[i] * m_unitScale));
    }
    {
        auto& target = points->GetModifiableNormals();
        for (int i = 0; i < cloud.m_N.Count(); ++i)
            if (shown(i)) target.push_back(Narrow3<ON_3fVector>(cloud.m_N[i]));
    }
    {
        auto& target = points->GetModifiableColors();
        for (int i = 0; i < cloud.m_C.Count(); ++i)
            if (shown(i)) {
                ON_Color c = cloud.m_C[i];
                c.SetAlpha(255);
                target.push_back(c);
            }
    }
    auto instance = CreateInstance(assembly, name);
    instance->GetChildBody()->AddShape(points);
    return instance;
}

boost::intrusive_ptr<KymInstance> KyxRhinoIO::ConvertRhinoPointGridToKym(const ON_PointGrid& grid,
                                                                         boost::intrusive_ptr<KymAssembly> assembly,
                                                                         const std::wstring& name)
{
    auto points = m_targetModel->Create<KymPointSet>();
    {
        auto& target = points->GetModifiablePoints();
        const int columns = grid.PointCount(1);
        const long long count = grid.PointCount();
        target.resize(static_cast<size_t>(count));
        const double scale = m_unitScale;
#pragma omp parallel for schedule(static) if (Parallel::Worth(target.size(), kParallelGridPoints))
        for (long long k = 0; k < count; ++k)
            target[static_cast<size_t>(k)] =
                Narrow3<ON_3fPoint>(grid.Point(static_cast<int>(k / columns), static_cast<int>(k % columns)) * scale);
    }
    auto instance = CreateInstance(assembly, name);
    instance->GetChildBody()->AddShape(points);
    return instance;
}

}  // namespace Ky
