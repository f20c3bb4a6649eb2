/*
 * Creates and owns the vertices, boundaries and cells of a tessellation in pools. On construction
 * it records the parameter lines of creases and collapsed sides, and each new vertex is classified
 * against them as degenerate, cusp or regular. Grid vertices come from splitting cells; free
 * vertices are also located in the tree. Boundaries later compare the cores of degenerate vertices
 * to recognise a side without length.
 */
#include "kygeometry/TessellatorFactory.h"

#include <algorithm>
#include <type_traits>

#include "kygeometry/SurfaceTree.h"

namespace Ky::Tessellator {

Factory::Factory(double creaseAngle, ON_NurbsSurface const& surface, std::vector<ON_3dPoint>* points,
                 std::vector<ON_3dVector>* normals)
    : m_creaseAngle(creaseAngle), m_points(points), m_normals(normals)
{
    // Both collections must be complete before the first vertex is made, since a vertex gets its
    // kind on creation and keeps it.
    CollectCreaseKnots(surface);
    CollectCollapsedSides(surface);
}

Factory::~Factory() = default;

template <template <class> class Variant>
Vertex* Factory::CreateVertex(ON_2dPoint const& uv)
{
    // The index is the place the vertex will have in the list. The callers append it, and no other
    // vertex may be created in between.
    const std::size_t index = m_vertices.size();
    // Room first, so that the append cannot fail once the vertex exists.
    if (m_vertices.size() == m_vertices.capacity())
        m_vertices.reserve(std::max<std::size_t>(64, 2 * m_vertices.capacity()));
    Vertex* vertex;
    // Collapse is tested before crease, so a vertex on both kinds of line becomes degenerate and
    // carries the shared core.
    if (VertexDegenCore* core = FindDegenCore(uv)) {
        // The pool is picked at compile time from the variant, grid or free; the other branch is
        // discarded.
        auto& pool = [this]() -> auto&
        {
            if constexpr (std::is_same_v<Variant<VertexDegen>, VertexDegenGrid>)
                return m_degenGrid;
            else
                return m_degenFree;
        }
        ();
        vertex = pool.Make(index, uv, core);
    } else if (IsCusp(uv)) {
        auto& pool = [this]() -> auto&
        {
            if constexpr (std::is_same_v<Variant<VertexCusp>, VertexCuspGrid>)
                return m_cuspGrid;
            else
                return m_cuspFree;
        }
        ();
        vertex = pool.Make(index, uv);
    } else {
        auto& pool = [this]() -> auto&
        {
            if constexpr (std::is_same_v<Variant<VertexRegular>, VertexRegularGrid>)
                return m_regularGrid;
            else
                return m_regularFree;
        }
        ();
        vertex = pool.Make(index, uv);
    }
    return vertex;
}

Vertex* Factory::CreateGridVertex(ON_2dPoint const& uv)
{
    Vertex* vertex = CreateVertex<VertexGrid>(uv);
    m_vertices.push_back(vertex);
    return vertex;
}

Vertex* Factory::CreateFreeVertex(ON_2dPoint const& uv, ON_SurfaceTreeNode const* root)
{
    Vertex* vertex = CreateVertex<VertexFree>(uv);
    // Located before the append, so a vertex in the list already knows its cell.
    vertex->LocateCell(root);
    m_vertices.push_back(vertex);
    return vertex;
}

Boundary* Factory::CreateBoundary(Vertex* start, Vertex* end)
{
    return m_boundaryPool.Make(start, end);
}

Cell* Factory::CreateCell(ON_SurfaceTreeNode* node)
{
    return m_cellPool.Make(node);
}

VertexDegenCore* Factory::FindDegenCore(ON_2dPoint const& uv) const
{
    // Lines of constant u are asked first, so at a corner where both lines are recorded the core
    // of the u line is used.
    auto u = m_degenU.Find(uv.x);
    if (u != m_degenU.end()) return u->second;
    auto v = m_degenV.Find(uv.y);
    return v != m_degenV.end() ? v->second : nullptr;
}

bool Factory::IsCusp(ON_2dPoint const& uv) const
{
    return m_cuspU.Contains(uv.x) || m_cuspV.Contains(uv.y);
}

void Factory::CollectCreaseKnots(ON_NurbsSurface const& surface)
{
    // Interior knots of full multiplicity: the surface is only C0 across their parameter lines.
    for (int dir = 0; dir < 2; ++dir) {
        const int degree = surface.Order(dir) - 1, count = surface.KnotCount(dir);
        double const* knots = surface.Knot(dir);
        if (!knots || degree < 1) continue;
        // The first and last degree knots belong to the ends of the domain and are skipped. For a
        // cubic with knots 0 0 0 1 1 1 2 2 2 the scan starts at index 3, counts three equal knots,
        // records 1 and stops at index 6.
        int i = degree;
        while (i < count - degree) {
            int m = 1;
            while (i + m < count && knots[i + m] == knots[i]) ++m;
            // With degree 1 a single interior knot is enough, so each polyline break counts as a
            // crease.
            if (m >= degree) (dir ? m_cuspV : m_cuspU).Insert(knots[i]);
            i += m;
        }
    }
}

VertexDegenCore* Factory::NewCore()
{
    return m_degenCores.Make();
}

void Factory::CollectCollapsedSides(ON_NurbsSurface const& surface)
{
    ON_SurfaceTree const* tree = surface.SurfaceTree();
    // The border parameters come from the root of the tree; without it no side is recorded as
    // collapsed.
    if (!tree || !tree->Root()) return;
    ON_Interval const& u = tree->Root()->m_domain[0];
    ON_Interval const& v = tree->Root()->m_domain[1];
    // The side numbers run south 0, east 1, north 2, west 3.
    const bool west = surface.IsSingular(3), east = surface.IsSingular(1);
    const bool south = surface.IsSingular(0), north = surface.IsSingular(2);
    const int count = int(west) + int(east) + int(south) + int(north);
    // Three collapsed sides are joined at their corners and so form one point; the four border
    // lines share a single core.
    if (count >= 3) {
        VertexDegenCore* core = NewCore();
        m_degenU.Insert(u[0], core), m_degenU.Insert(u[1], core);
        m_degenV.Insert(v[0], core), m_degenV.Insert(v[1], core);
    } else if (west && east) {
        m_degenU.Insert(u[0], NewCore());
        m_degenU.Insert(u[1], NewCore());
    } else if (south && north) {
        m_degenV.Insert(v[0], NewCore());
        m_degenV.Insert(v[1], NewCore());
    } else if (count > 0) {
        // One side, or two that meet at a corner and so collapse into the same point.
        VertexDegenCore* core = NewCore();
        if (west) m_degenU.Insert(u[0], core);
        if (east) m_degenU.Insert(u[1], core);
        if (south) m_degenV.Insert(v[0], core);
        if (north) m_degenV.Insert(v[1], core);
    }
}

}  // namespace Ky::Tessellator
