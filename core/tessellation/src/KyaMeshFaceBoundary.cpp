/*
 * Welds mesh vertices joined by short triangle edges and moves the points of the face's boundary
 * edges onto their 3D curves. Welding takes two steps: CreateShortSegmentMergeTable records groups
 * in two merge tables, one for vertices and one for normals, and leaves the mesh alone;
 * ApplyMergeTable then rewrites the indices. Merged points stay in the vertex array and merely
 * lose their references. The edge lists hold vertex indices too, so they are renumbered together
 * with the triangles.
 */
#include <kybrep/CurvePolyline.h>
#include <kygeometry/KyaNurbsCurve.h>
#include <kymodel/KymFace.h>

#include <algorithm>

#include "kytessellation/KyaMeshFace.h"
#include "kytessellation/MergeTable.h"

namespace Ky {

void KyaMeshFace::CreateShortSegmentMergeTable(double length, MergeTable& vertices, MergeTable& normals) const
{
    CreateShortSegmentMergeTable(length, vertices, normals, nullptr);
}

// Lengths are measured between the current roots, so earlier merges shift the ends of later edges
// and the result depends on triangle order. With rootLengths the smallest of length and the two
// roots' own limits applies: length 0.5 with limits 0.2 and 0.4 gives 0.2.
void KyaMeshFace::CreateShortSegmentMergeTable(double length, MergeTable& vertices, MergeTable& normals,
                                               std::vector<double>* rootLengths) const
{
    const auto triangles = GetVertexIndexArray();
    const auto normalIndices = GetNormalIndexArray();
    const auto points = GetVertexArray();
    if (!triangles || triangles->empty()) return;
    // Absent normal indices raise the same exception as boost::get does when the variant holds
    // another type.
    if (!normalIndices) throw boost::bad_get();
    const auto& corners = boost::get<std::vector<TriangleIndex>>(*normalIndices);
    for (std::size_t t = 0; t < triangles->size(); ++t) {
        const TriangleIndex& tri = (*triangles)[t];
        for (int k = 0; k < 3; ++k) {
            const int k1 = (k + 1) % 3;
            const std::size_t a = vertices.Root(tri.index[k]);
            const std::size_t b = vertices.Root(tri.index[k1]);
            const bool limited = rootLengths && a < rootLengths->size() && b < rootLengths->size();
            const double limit = limited ? std::min({length, (*rootLengths)[a], (*rootLengths)[b]}) : length;
            // Ends that already share a root have distance 0 and, given a positive limit, still go
            // on: the second triangle at a collapsed edge has its own normal indices to merge.
            if (points->at(a).DistanceTo(points->at(b)) >= limit) continue;
            if (a != b) {
                vertices.Merge(a, b);
                // The tighter of the two limits is carried on at the lower index, so a later edge
                // whose root is that index is measured against it.
                if (limited) (*rootLengths)[std::min(a, b)] = std::min((*rootLengths)[a], (*rootLengths)[b]);
            }
            const TriangleIndex& n = corners.at(t);
            if (n.index[k] != n.index[k1]) normals.Merge(n.index[k], n.index[k1]);
        }
    }
}

void KyaMeshFace::ApplyMergeTable(const MergeTable& vertexTable, const MergeTable& normalTable)
{
    // Declared constant for the callers; normalizing changes no group.
    MergeTable& vertices = const_cast<MergeTable&>(vertexTable);
    MergeTable& normals = const_cast<MergeTable&>(normalTable);
    // The loops below take a single Parent step per index, so the tables have to be flattened
    // first.
    vertices.Normalize();
    normals.Normalize();
    const auto triangles = GetModifiableVertexIndexArray();
    const auto normalIndices = GetModifiableNormalIndexArray();
    if (triangles) {
        std::vector<TriangleIndex>* corners =
            normalIndices ? &boost::get<std::vector<TriangleIndex>>(*normalIndices) : nullptr;
        for (std::size_t t = 0; t < triangles->size(); ++t)
            for (int k = 0; k < 3; ++k) {
                std::size_t& v = (*triangles)[t].index[k];
                // An index beyond the table is left as it is. A triangle whose corners become
                // equal is kept, not dropped.
                if (v < vertices.Size()) v = vertices.Parent(v);
                if (corners && t < corners->size()) {
                    std::size_t& n = (*corners)[t].index[k];
                    if (n < normals.Size()) n = normals.Parent(n);
                }
            }
    }
    for (auto& [tedge, list] : m_edgeLists)
        for (MeshVertex& entry : *list)
            if (entry.m_nIndex < vertices.Size()) entry.m_nIndex = vertices.Parent(entry.m_nIndex);
}

// Expects the entries of a list to run from the start of the curve to its end, since the first is
// pinned to parameter 0 and the last to 1. Edges without a usable curve are skipped, and the
// result is true even then.
bool KyaMeshFace::FitBoundaryOn3DCurve()
{
    const auto points = GetModifiableVertexArray();
    for (auto& [tedge, list] : m_edgeLists) {
        const auto edge = tedge ? tedge->GetEdge() : nullptr;
        const auto curve = edge ? edge->GetCurve() : nullptr;
        if (!curve) continue;
        if (!GetPolylineAndUpdatePrimitive(m_dDistTole, m_dCurveTole, curve, nullptr, nullptr)) continue;
        // Fetched after the polyline call, so that c is the primitive as that call leaves it.
        const auto geometry = curve->GetPrimitive();
        const KyaNurbsCurve* c = KyaNurbsCurve::Cast(geometry.get());
        if (!c || c->GetPolyline().empty() || list->size() < 2 || !points) continue;

        std::vector<MeshVertex*> entries;
        for (MeshVertex& e : *list) entries.push_back(&e);
        const std::size_t n = entries.size();
        // Accumulated chord length serves as a first guess for the parameters: chords of 3 and 1
        // give 0, 3, 4 and then the seeds 0, 0.75 and 1.
        entries[0]->m_dValue = 0.0;
        for (std::size_t i = 1; i < n; ++i)
            entries[i]->m_dValue = entries[i - 1]->m_dValue +
                                   points->at(entries[i - 1]->m_nIndex).DistanceTo(points->at(entries[i]->m_nIndex));
        // If the points all coincide the total would be 0 and the division below would fail, so
        // the positions in the list stand in: three entries give 0, 0.5, 1.
        if (entries[n - 1]->m_dValue == 0.0)
            for (std::size_t i = 0; i < n; ++i) entries[i]->m_dValue = static_cast<double>(i);
        const double total = entries[n - 1]->m_dValue;
        for (std::size_t i = 0; i + 1 < n; ++i) {
            const double seed = entries[i]->m_dValue / total;
            entries[i]->m_dValue = seed;
            c->CalcLocalClosestPointByBezier(0.1 * m_dDistTole, points->at(entries[i]->m_nIndex), seed,
                                             &entries[i]->m_dValue);
        }
        entries[0]->m_dValue = 0.0;
        entries[n - 1]->m_dValue = 1.0;
        if (n > 2) {
            // Two passes restore a strict order with gaps of 1e-6. The first lifts a value that
            // fell behind its predecessor: 0.5, 0.4 becomes 0.5, 0.500001. The second lowers
            // values that ran up to or past the end, so 1.2 before the final 1 becomes 0.999999.
            for (std::size_t i = 1; i + 1 < n; ++i)
                entries[i]->m_dValue = std::max(entries[i]->m_dValue, entries[i - 1]->m_dValue + 1e-6);
            for (std::size_t i = n - 1; i >= 2; --i)
                entries[i - 1]->m_dValue = std::min(entries[i - 1]->m_dValue, entries[i]->m_dValue - 1e-6);
        }
        for (std::size_t i = 0; i + 1 < n; ++i)
            points->at(entries[i]->m_nIndex) = c->GetPointByBezier(entries[i]->m_dValue);
        // The end points are taken from the polyline itself rather than evaluated, which replaces
        // the value the loop gave to the first one.
        points->at(entries[0]->m_nIndex) = c->GetPolyline().front();
        points->at(entries[n - 1]->m_nIndex) = c->GetPolyline().back();
    }
    return true;
}

}  // namespace Ky
