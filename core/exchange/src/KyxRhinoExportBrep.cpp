// The 3dm writer's B-rep topology: the faces of one group into one ON_Brep sharing its vertices and edges; loose
// edges and vertices as curves and points.
#include <iterator>

#include "kyexchange/KyxRhinoExporter.h"
#include "kymodel/KymCurve.h"
#include "kymodel/KymEdge.h"
#include "kymodel/KymFace.h"
#include "kymodel/KymLoop.h"
#include "kymodel/KymSurface.h"
#include "kymodel/KymTEdge.h"
#include "kymodel/KymUVCurve.h"
#include "kymodel/KymVertex.h"

namespace Ky {

namespace {

// The curve returned is a new heap object owned by the caller, who passes it on to the brep or to
// crit. Null stands for a null holder, a missing primitive or a failed conversion alike, so
// callers need one test.
template <class Geometry>
ON_NurbsCurve* NurbsOf(const Geometry& holder)
{
    const auto curve = holder ? holder->GetPrimitive() : nullptr;
    return curve ? curve->NurbsCurve(nullptr, 0.0, nullptr) : nullptr;
}

}  // namespace

// Returns the index of the new face in crit.brep, or -1. The brep is created only once a face has
// yielded a NURBS surface, so a group without such a face leaves crit.brep null and SetModelObject
// adds no brep for it.
int KyxRhinoExporter::ConvertKymFaceToRhino(boost::intrusive_ptr<const KymFace> face, RhinoExportCrit& crit)
{
    // A face without surface geometry is left out.
    const auto surface = face->GetSurface();
    const auto primitive = surface ? surface->GetPrimitive() : nullptr;
    ON_NurbsSurface* nurbs = primitive ? primitive->NurbsSurface(nullptr, 0.0) : nullptr;
    if (!nurbs) return -1;
    if (!crit.brep) crit.brep = ON_Brep::New();
    ON_Brep& brep = *crit.brep;
    const int si = brep.AddSurface(nurbs);
    const int fi = brep.m_F.Count();
    brep.NewFace(si);
    bool first = true;
    for (const auto& loop : face->GetLoops()) {
        // The first loop in the list becomes the outer boundary and the later ones become holes,
        // so the order of GetLoops matters.
        ConvertKymLoopToRhino(loop, crit, brep.m_F[fi], first ? ON_BrepLoop::outer : ON_BrepLoop::inner);
        first = false;
    }
    return fi;
}

int KyxRhinoExporter::ConvertKymLoopToRhino(boost::intrusive_ptr<const KymLoop> loop, RhinoExportCrit& crit,
                                            ON_BrepFace& face, ON_BrepLoop::TYPE type)
{
    ON_Brep& brep = *crit.brep;
    const int li = brep.m_L.Count();
    const int fi = face.m_face_index;
    brep.NewLoop(type, brep.m_F[fi]);
    for (const auto& tedge : loop->GetTEdges()) {
        // A tedge without a UV curve gives no trim, but the rest of the loop is still converted.
        ON_NurbsCurve* uv = NurbsOf(tedge->GetUVCurve());
        if (!uv) continue;
        const int c2i = brep.AddTrimCurve(uv);
        const auto edge = tedge->GetEdge();
        const int ei = edge ? ConvertKymEdgeToRhino(edge, crit) : ConvertKymDegenTEdgeToRhino(tedge, crit);
        if (ei < 0) continue;
        // Converting the edge may append to m_E and m_V and move their storage, so the edge is
        // looked up by index only now, after that call has returned.
        ON_BrepTrim& trim = brep.NewTrim(brep.m_E[ei], tedge->IsReverse3D(), brep.m_L[li], c2i);
        trim.m_tolerance[0] = trim.m_tolerance[1] = m_tolerance;
        trim.m_iso = ON_Surface::not_iso;
        if (c2i >= 0) {
            // The iso flag records whether the trim runs along a parameter line of the surface, or
            // along one of its sides. It is tested over the part of the 2D curve that the trim
            // uses.
            const ON_BrepFace& owner = brep.m_F[brep.m_L[trim.m_li].m_fi];
            const ON_Interval domain = trim.ProxyCurveDomain();
            trim.m_iso = brep.m_S[owner.m_si]->IsIsoparametric(*brep.m_C2[c2i], &domain);
        }
        if (tedge->IsDegenerate()) {
            trim.m_ei = -1;
            trim.m_type = ON_BrepTrim::singular;
        }
    }
    return li;
}

// Two tedges that refer to the same edge object get the same brep edge, which is what joins
// neighbouring faces. The edge keeps its own direction here; the direction of use goes to NewTrim
// through IsReverse3D.
int KyxRhinoExporter::ConvertKymEdgeToRhino(boost::intrusive_ptr<const KymEdge> edge, RhinoExportCrit& crit)
{
    if (const int found = GetEdgeIndex(edge, crit); found >= 0) return found;
    // An edge without curve or without both vertices gives no edge; its tedge is dropped.
    const auto v0 = edge->GetVertex(0), v1 = edge->GetVertex(1);
    if (!v0 || !v1) return -1;
    // The curve is made only after both vertices are known to exist, so the early return above has
    // nothing to free.
    ON_NurbsCurve* curve = NurbsOf(edge->GetCurve());
    if (!curve) return -1;
    ON_Brep& brep = *crit.brep;
    const int c3i = brep.AddEdgeCurve(curve);
    // Both vertices are converted before NewEdge takes references into m_V, because adding the
    // second could move the first. A closed edge with one vertex object at both ends gets vi0
    // equal to vi1.
    const int vi0 = ConvertRhinoVertexToKym(v0, crit);
    const int vi1 = ConvertRhinoVertexToKym(v1, crit);
    const int ei = brep.m_E.Count();
    ON_BrepEdge& e = brep.NewEdge(brep.m_V[vi0], brep.m_V[vi1], c3i, nullptr, ON_UNSET_VALUE);
    e.m_tolerance = m_tolerance;
    crit.edgeIndices[edge.get()] = ei;
    return ei;
}

// Finds the vertex at which a tedge without an edge sits, from its neighbours in the loop, and
// makes an edge without a 3D curve from that vertex to itself. Returns -1 when the tedge has no
// loop or no neighbour supplies a vertex.
int KyxRhinoExporter::ConvertKymDegenTEdgeToRhino(boost::intrusive_ptr<const KymTEdge> tedge, RhinoExportCrit& crit)
{
    const KymLoop* loop = tedge->GetLoop();
    if (!loop) return -1;
    const auto& tedges = loop->GetTEdges();
    if (tedges.size() < 2) return -1;
    auto it = tedges.begin();
    while (it != tedges.end() && it->get() != tedge.get()) ++it;
    if (it == tedges.end()) return -1;

    boost::intrusive_ptr<KymVertex> vertex;
    // The next tedge must start where this one sits. Its start is vertex 0, or vertex 1 when
    // reversed: an edge from A to B used backwards runs from B to A and so starts at B.
    if (auto next = std::next(it); next != tedges.end())
        if (auto edge = (*next)->GetEdge()) vertex = edge->GetVertex((*next)->IsReverse3D() ? 1 : 0);
    // The previous tedge is tried if the next gave nothing, as when this tedge is last in the
    // list. Its end is wanted, so the choice of vertex is the opposite one.
    if (!vertex && it != tedges.begin())
        if (auto prev = std::prev(it); auto edge = (*prev)->GetEdge())
            vertex = edge->GetVertex((*prev)->IsReverse3D() ? 0 : 1);
    if (!vertex) return -1;
    const int vi = ConvertRhinoVertexToKym(vertex, crit);
    ON_Brep& brep = *crit.brep;
    const int ei = brep.m_E.Count();
    ON_BrepEdge& e = brep.NewEdge(brep.m_V[vi], brep.m_V[vi], -1, nullptr, ON_UNSET_VALUE);
    e.m_tolerance = m_tolerance;
    return ei;
}

// Vertices are shared by object, not by position: two vertex objects at the same point become two
// brep vertices.
int KyxRhinoExporter::ConvertRhinoVertexToKym(boost::intrusive_ptr<const KymVertex> vertex, RhinoExportCrit& crit)
{
    if (const int found = GetVertexIndex(vertex, crit); found >= 0) return found;
    ON_Brep& brep = *crit.brep;
    const int vi = brep.m_V.Count();
    brep.NewVertex(vertex->GetPoint(), m_tolerance);
    crit.vertexIndices[vertex.get()] = vi;
    return vi;
}

// The map is keyed by plain addresses, which do not keep the edges alive. The shapes of the group
// must therefore outlive crit.
int KyxRhinoExporter::GetEdgeIndex(boost::intrusive_ptr<const KymEdge> edge, const RhinoExportCrit& crit)
{
    const auto it = crit.edgeIndices.find(edge.get());
    return it == crit.edgeIndices.end() ? -1 : it->second;
}

int KyxRhinoExporter::GetVertexIndex(boost::intrusive_ptr<const KymVertex> vertex, const RhinoExportCrit& crit)
{
    const auto it = crit.vertexIndices.find(vertex.get());
    return it == crit.vertexIndices.end() ? -1 : it->second;
}

void KyxRhinoExporter::ConvertKymEdgeUnderBodyToRhino(boost::intrusive_ptr<const KymEdge> edge, RhinoExportCrit& crit)
{
    // A loose edge without curve is left out.
    if (ON_NurbsCurve* curve = NurbsOf(edge->GetCurve())) crit.curves.emplace_back(curve, edge);
}

void KyxRhinoExporter::ConvertKymVertexUnderBodyToRhino(boost::intrusive_ptr<const KymVertex> vertex,
                                                        RhinoExportCrit& crit)
{
    crit.points.emplace_back(new ON_Point(vertex->GetPoint()), vertex);
}

}  // namespace Ky
