#include "kyhlr/HLRModel.h"

#include <unordered_map>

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
