/*
 * Gives tessellation vertices their indices into the factory's point and normal arrays, evaluating
 * the Bezier patch under a vertex on the first request and caching the index. A negative index
 * means nothing is stored yet. A regular vertex has one normal, a cusp vertex one entry per cell
 * its triangles fall in, and degenerate vertices share a point and a normal through their core.
 * When the array, cell or patch is absent, the index getters return 0 and cache nothing, so a
 * later call tries again.
 */
#include "kygeometry/TessellatorVertex.h"

#include <algorithm>
#include <cmath>

#include "kygeometry/BezierSurfaceFormulas.h"
#include "kygeometry/SurfaceTree.h"
#include "kygeometry/TessellatorFactory.h"

namespace Ky::Tessellator {

namespace {

// Point and unit normal at a parameter point on a cell's patch; false without cell or patch.
bool EvaluateOnCell(Cell const* cell, ON_2dPoint const& uv, ON_3dPoint* point, ON_3dVector* normal)
{
    if (!cell || !cell->m_node || !cell->m_node->m_bez) return false;
    ON_SurfaceTreeNode const& node = *cell->m_node;
    // The vertex carries surface parameters while the patch is evaluated on 0 to 1, so each
    // coordinate is rescaled by the node's domain: u = 3 in [2, 4] becomes 0.5.
    const ON_2dPoint local(node.m_domain[0].NormalizedParameterAt(uv.x), node.m_domain[1].NormalizedParameterAt(uv.y));
    CalcPointNormal(node.m_bez, local, point, nullptr, nullptr, normal);
    return true;
}

template <class Item>
int Append(std::vector<Item>* items, Item const& item)
{
    items->push_back(item);
    return int(items->size() - 1);
}

// Regular and cusp vertices own their point.
int OwnPointIndex(Factory& factory, Vertex const& vertex, int& index)
{
    if (index >= 0) return index;
    ON_3dPoint p;
    if (!factory.m_points || !EvaluateOnCell(vertex.GetCell(), vertex.m_uv, &p, nullptr)) return 0;
    index = Append(factory.m_points, p);
    return index;
}

// Overwriting in place keeps indices already given to triangles valid. Before the first request
// the point is appended instead, and GetPointIndex then returns it without evaluating the patch.
void SetOwnPoint(Factory& factory, int& index, ON_3dPoint const& p)
{
    if (!factory.m_points) return;
    if (index >= 0)
        factory.m_points->at(std::size_t(index)) = p;
    else
        index = Append(factory.m_points, p);
}

}  // namespace

Cell* FindLeafCell(ON_SurfaceTreeNode const* start, ON_2dPoint const& uv)
{
    return CellOf(FindLeafNodeInUV(uv, start));
}

Cell* FindGridCell(Boundary const* boundary, ON_2dPoint const& uv)
{
    if (!boundary || !boundary->m_cell || !boundary->m_cell->m_node) return nullptr;
    return FindLeafCell(boundary->m_cell->m_node, uv);
}

Cell* Vertex::GetTriangleCell(Vertex const* b, Vertex const* c) const
{
    if (!b || !c) return nullptr;
    Cell const* cell = GetCell();
    if (!cell) return nullptr;
    // A vertex on a border between cells belongs to several of them, but the centroid of a proper
    // triangle lies inside it: (0, 0), (3, 0), (0, 3) give (1, 1).
    const ON_2dPoint centroid((m_uv.x + b->m_uv.x + c->m_uv.x) / 3.0, (m_uv.y + b->m_uv.y + c->m_uv.y) / 3.0);
    return FindLeafCell(cell->m_node, centroid);
}

int VertexRegular::GetPointIndex(Factory& factory)
{
    return OwnPointIndex(factory, *this, m_pointIndex);
}

void VertexRegular::SetPoint(Factory& factory, ON_3dPoint const& p)
{
    SetOwnPoint(factory, m_pointIndex, p);
}

int VertexRegular::GetNormalIndex(Factory& factory, Vertex const*, Vertex const*)
{
    if (m_normalIndex >= 0) return m_normalIndex;
    ON_3dVector n;
    if (!factory.m_normals || !EvaluateOnCell(GetCell(), m_uv, nullptr, &n)) return 0;
    m_normalIndex = Append(factory.m_normals, n);
    return m_normalIndex;
}

int VertexCusp::GetPointIndex(Factory& factory)
{
    return OwnPointIndex(factory, *this, m_pointIndex);
}

void VertexCusp::SetPoint(Factory& factory, ON_3dPoint const& p)
{
    SetOwnPoint(factory, m_pointIndex, p);
}

int VertexCusp::GetNormalIndex(Factory& factory, Vertex const* b, Vertex const* c)
{
    // The triangle's centroid picks the patch on its own side of the crease line.
    Cell* cell = GetTriangleCell(b, c);
    if (!cell || !factory.m_normals) return 0;
    // One entry per cell. It stays -1 if the evaluation below fails, and the sharing loop skips
    // such entries.
    int& entry = m_normalIndices.try_emplace(cell, -1).first->second;
    if (entry >= 0) return entry;
    ON_3dVector n;
    if (!EvaluateOnCell(cell, m_uv, nullptr, &n)) return 0;
    // Cosine falls as the angle grows, so a dot product above the limit means a smaller angle than
    // the crease: for 60 degrees the limit is 0.5, and normals 45 degrees apart (0.707) share an
    // index. The first match found is taken, not the closest.
    const double limit = std::cos(factory.m_creaseAngle);
    for (auto const& [other, index] : m_normalIndices)
        // Unit normals: a dot product above 1 is rounding, so a crease angle of 0 shares nothing.
        if (other != cell && index >= 0 && std::min(n * (*factory.m_normals)[std::size_t(index)], 1.0) > limit) {
            entry = index;
            break;
        }
    if (entry < 0) entry = Append(factory.m_normals, n);
    return entry;
}

VertexDegen::VertexDegen(std::size_t index, ON_2dPoint const& uv, VertexDegenCore* core)
    : Vertex(index, uv), m_core(core)
{
    // The core keeps this address and reads the vertex later, so the vertex must not move while
    // the core is in use.
    m_core->m_members.push_back(this);
}

int VertexDegen::GetPointIndex(Factory& factory)
{
    return m_core->GetPointIndex(factory);
}

int VertexDegen::GetNormalIndex(Factory& factory, Vertex const* b, Vertex const* c)
{
    return m_core->GetNormalIndex(factory, b, c);
}

void VertexDegen::SetPoint(Factory& factory, ON_3dPoint const& p)
{
    m_core->SetPoint(factory, p);
}

int VertexDegenCore::GetPointIndex(Factory& factory)
{
    if (m_pointIndex >= 0) return m_pointIndex;
    if (m_members.empty() || !factory.m_points) return 0;
    ON_3dPoint p;
    Vertex const* first = m_members.front();
    if (!EvaluateOnCell(first->GetCell(), first->m_uv, &p, nullptr)) return 0;
    m_pointIndex = Append(factory.m_points, p);
    return m_pointIndex;
}

int VertexDegenCore::GetNormalIndex(Factory& factory, Vertex const*, Vertex const*)
{
    if (m_normalIndex >= 0) return m_normalIndex;
    if (!factory.m_normals) return 0;
    // The members' normals are averaged, since each patch may give its own at the shared point.
    // Unitize makes dividing by the count needless. Members added after the index is cached no
    // longer change it.
    ON_3dVector sum(0.0, 0.0, 0.0);
    bool any = false;
    for (VertexDegen const* member : m_members) {
        ON_3dVector n;
        if (EvaluateOnCell(member->GetCell(), member->m_uv, nullptr, &n)) {
            sum = sum + n;
            any = true;
        }
    }
    if (!any) return 0;
    sum.Unitize();
    m_normalIndex = Append(factory.m_normals, sum);
    return m_normalIndex;
}

void VertexDegenCore::SetPoint(Factory& factory, ON_3dPoint const& p)
{
    SetOwnPoint(factory, m_pointIndex, p);
}

}  // namespace Ky::Tessellator
