#include "kyhlr/HLRModel.h"

#include <array>
#include <unordered_map>

#include "kymodel/KymMesh.h"

#include "kyhlr/HLRBoundingBox.h"
#include "kyhlr/HLRError.h"

namespace KyHLR {

std::size_t HLRShell::numberOfFreeEdgePoints() const
{
    std::size_t n = 0;
    for (HLRFreeEdge const& e : m_freeEdges) n += e.m_points.size();
    return n;
}

void HLRTriangleData::buildEdges()
{
    std::uint64_t const n = m_vertices.size();
    std::unordered_map<std::uint64_t, HLRTriangleEdge*> edges;
    edges.reserve(m_triangles.size() * 2);
    for (HLRTriangle& t : m_triangles) {
        int const i0 = t.m_pVertices[0]->index, i1 = t.m_pVertices[1]->index, i2 = t.m_pVertices[2]->index;
        if (i0 == i1 || i1 == i2 || i2 == i0) continue;
        for (int k = 0; k < 3; ++k) {
            HLRTriangleVertex* a = t.m_pVertices[k];
            HLRTriangleVertex* b = t.m_pVertices[(k + 1) % 3];
            std::uint64_t const lo = std::min(a->index, b->index), hi = std::max(a->index, b->index);
            auto const [it, added] = edges.try_emplace(lo * n + hi, nullptr);
            if (added) {
                it->second = &m_edges.emplace_back(a, b, &t);
            } else if (a->index == it->second->m_pStart->index) {
                it->second->m_pLeftTriangle = &t;
            } else {
                it->second->m_pRightTriangle = &t;
            }
        }
    }
}

void HLRModel::setUpProgressObservation(HLRProgressCallback callback)
{
    m_callback = callback;
    HLRProgressObservableProc* build = newSession("HLRModel::build", nullptr, 1.0);
    newSession("HLRModel::preBuildShellsAndTriangleData", build, 0.3);
    newSession("HLRModel::buildShells", build, 0.4);
    newSession("HLRModel::buildTriangleData", build, 0.3);
}

HLRShell& HLRModel::newShell(HLRTriangleData& data) { return m_shells.emplace_back(&data); }

HLRTriangleData& HLRModel::newTriangleData() { return m_triangleData.emplace_back(); }

void HLRModel::build(Polygon3D const& polygon)
{
    // Triangles point into the vertex vector: a second build would move it.
    if (!m_shells.empty()) throw HLRError("HLRModel::build(): Model already built.", "HLRModel", __LINE__);
    std::size_t const vertexCount = polygon.m_vertices.size();
    for (Polygon3D::Triangle const& t : polygon.m_triangles)
        for (std::int32_t i : t)
            if (static_cast<std::uint32_t>(i) >= vertexCount)
                throw HLRError("HLRModel::build(): Vertex index out of range.", "HLRModel", __LINE__);

    HLRProgressSession session("HLRModel::build", 1);
    if (m_triangleData.empty()) newTriangleData();
    HLRTriangleData& data = m_triangleData.front();
    HLRFace& face = newShell(data).m_faces.emplace_back();
    data.m_vertices.reserve(vertexCount);
    for (std::size_t k = 0; k < vertexCount; ++k) {
        ON_3dPoint const& p = polygon.m_vertices[k];
        data.m_vertices.push_back({p.x, p.y, p.z, static_cast<int>(k)});
    }
    HLRBox3D box;
    face.m_triangles.reserve(polygon.m_triangles.size());
    for (Polygon3D::Triangle const& t : polygon.m_triangles) {
        HLRTriangle& triangle = data.m_triangles.emplace_back();
        triangle.index = static_cast<int>(data.m_triangles.size() - 1);
        for (int c = 0; c < 3; ++c) {
            HLRTriangleVertex* v = &data.m_vertices[static_cast<std::uint32_t>(t[c])];
            triangle.m_pVertices[c] = v;
            box.add(HLRVector3D(v->x, v->y, v->z));
        }
        face.m_triangles.push_back(&triangle);
    }
    setFrame3D(box);
    buildTriangleData();
    session.end();
}

HLRModel::TessellatedFaces& HLRModel::tessellatedFaces()
{
    static TessellatedFaces faces = nullptr;
    return faces;
}

bool HLRModel::derivesFromClassNamed(CRuntimeClass const* cls, char const* name)
{
    CRuntimeClass const* const named = CRuntimeClass::FromName(name);
    return named && cls && cls->IsDerivedFrom(named);
}

bool HLRModel::isBodyMesh(Ky::KyaMesh const& primitive)
{
    // Looked up by name: the body mesh class lives in a library this one does not link.
    return derivesFromClassNamed(primitive.GetRuntimeClass(), "KyaMeshBody");
}

HLRMeshPart HLRModel::compactPart(HLRMeshPart const& part)
{
    auto vertices = std::make_shared<Ky::KyaMeshPrimitive::VertexArray>();
    auto triangles = std::make_shared<Ky::KyaMeshPrimitive::TriangleArray>();
    if (!part.vertices || !part.triangles) return {};
    std::unordered_map<std::size_t, std::size_t> renumbered;
    triangles->reserve(part.triangles->size());
    for (Ky::KyaMeshPrimitive::TriangleIndex const& t : *part.triangles) {
        Ky::KyaMeshPrimitive::TriangleIndex& out = triangles->emplace_back();
        for (int c = 0; c < 3; ++c) {
            if (t.index[c] >= part.vertices->size())
                throw HLRError("HLRModel::build(): Vertex index out of range.", "HLRModel", __LINE__);
            auto const [it, added] = renumbered.try_emplace(t.index[c], vertices->size());
            if (added) vertices->push_back((*part.vertices)[t.index[c]]);
            out.index[c] = it->second;
        }
    }
    return {std::move(vertices), std::move(triangles)};
}

namespace {

// The parts of one mesh shape: the whole mesh, or with the switch on the faces of a body mesh.
std::vector<HLRMeshPart> partsOf(Ky::KyaMesh const& primitive, bool perFace)
{
    HLRModel::TessellatedFaces const faces = HLRModel::tessellatedFaces();
    if (perFace && faces && HLRModel::isBodyMesh(primitive)) {
        std::vector<HLRMeshPart> parts;
        for (HLRMeshPart const& face : faces(primitive)) parts.push_back(HLRModel::compactPart(face));
        return parts;
    }
    return {{primitive.GetVertexArray(), primitive.GetVertexIndexArray()}};
}

}  // namespace

void HLRModel::build(std::vector<boost::intrusive_ptr<Ky::KymMesh>> const& meshes, bool perFace)
{
    if (!m_shells.empty()) throw HLRError("HLRModel::build(): Model already built.", "HLRModel", __LINE__);
    HLRProgressSession session("HLRModel::build", 1);
    std::vector<std::vector<HLRMeshPart>> shells;
    for (auto const& mesh : meshes) {
        boost::intrusive_ptr<Ky::KyaMesh const> const primitive = mesh ? mesh->GetPrimitive() : nullptr;
        if (!primitive) continue;
        std::vector<HLRMeshPart>& parts = shells.emplace_back();
        for (HLRMeshPart& part : partsOf(*primitive, perFace)) {
            if (!part.vertices || !part.triangles) continue;
            for (Ky::KyaMeshPrimitive::TriangleIndex const& t : *part.triangles)
                for (std::size_t i : t.index)
                    if (i >= part.vertices->size())
                        throw HLRError("HLRModel::build(): Vertex index out of range.", "HLRModel", __LINE__);
            parts.push_back(std::move(part));
        }
        if (parts.empty()) shells.pop_back();
    }

    HLRTriangleData& data = newTriangleData();
    // Corners hold vertex positions until the vertex vector is complete and its addresses are fixed.
    std::vector<std::array<std::size_t, 3>> corners;
    std::vector<std::size_t> modelVertex;
    HLRBox3D box;
    for (std::vector<HLRMeshPart> const& parts : shells) {
        HLRShell& shell = newShell(data);
        for (HLRMeshPart const& part : parts) {
            HLRFace& face = shell.m_faces.emplace_back();
            // Vertices are shared within one part only.
            modelVertex.assign(part.vertices->size(), ~std::size_t(0));
            face.m_triangles.reserve(part.triangles->size());
            for (Ky::KyaMeshPrimitive::TriangleIndex const& t : *part.triangles) {
                HLRTriangle& triangle = data.m_triangles.emplace_back();
                triangle.index = static_cast<int>(data.m_triangles.size() - 1);
                std::array<std::size_t, 3>& c = corners.emplace_back();
                for (int k = 0; k < 3; ++k) {
                    std::size_t& v = modelVertex[t.index[k]];
                    if (v == ~std::size_t(0)) {
                        ON_3dPoint const& p = (*part.vertices)[t.index[k]];
                        v = data.m_vertices.size();
                        data.m_vertices.push_back({p.x, p.y, p.z, static_cast<int>(v)});
                        box.add(HLRVector3D(p.x, p.y, p.z));
                    }
                    c[k] = v;
                }
                face.m_triangles.push_back(&triangle);
            }
        }
    }
    auto corner = corners.begin();
    for (HLRTriangle& t : data.m_triangles) {
        for (int k = 0; k < 3; ++k) t.m_pVertices[k] = &data.m_vertices[(*corner)[k]];
        ++corner;
    }
    if (!data.m_triangles.empty()) setFrame3D(box);
    buildTriangleData();
    session.end();
}

void HLRModel::buildTriangleData()
{
    HLRProgressSession session("HLRModel::buildTriangleData", static_cast<int>(m_triangleData.size()));
    for (HLRTriangleData& data : m_triangleData) {
        data.buildEdges();
        session.step();
    }
    session.end();
}

}  // namespace KyHLR
