// The 3dm reader: B-reps into faces, loops, trim edges, edges and vertices; curve objects into free edges.
#include <memory>
#include <stdexcept>
#include <string>

#include "kybrep/KyaEdgeMerger.h"
#include "kyexchange/KyxRhinoIO.h"
#include "kymodel/KymBody.h"
#include "kymodel/KymCurve.h"
#include "kymodel/KymEdge.h"
#include "kymodel/KymFace.h"
#include "kymodel/KymInstance.h"
#include "kymodel/KymLoop.h"
#include "kymodel/KymMaterial.h"
#include "kymodel/KymModel.h"
#include "kymodel/KymSurface.h"
#include "kymodel/KymTEdge.h"
#include "kymodel/KymUVCurve.h"
#include "kymodel/KymVertex.h"

namespace Ky {

namespace {

// Joins the parts into the path of the bad member: "m_F", 3 and ".m_si" give "ERROR: invalid
// brep.m_F[3].m_si". As it never returns, code after a failed check can rely on the index or
// pointer.
[[noreturn]] void ThrowInvalid(const std::string& table, int index, const std::string& what)
{
    throw std::runtime_error("ERROR: invalid brep." + table + "[" + std::to_string(index) + "]" + what + "\n");
}

// The negative test matters because openNURBS uses -1 for "none". For the pointer tables m_S and
// m_C2 an index in range may still lead to a null entry, which callers test separately.
template <class Array>
bool InTable(const Array& table, int index)
{
    return index >= 0 && index < table.Count();
}

// Follows trim to loop to face to surface and checks each index. A broken link gives null and no
// exception, since both callers have a way to go on without a surface.
const ON_Surface* TrimSurface(const ON_Brep& brep, const ON_BrepTrim& trim)
{
    if (!InTable(brep.m_L, trim.m_li)) return nullptr;
    const int fi = brep.m_L[trim.m_li].m_fi;
    if (!InTable(brep.m_F, fi)) return nullptr;
    const int si = brep.m_F[fi].m_si;
    return InTable(brep.m_S, si) ? brep.m_S[si] : nullptr;
}

}  // namespace

// Builds the faces in a temporary body, merges edges there, then hands the shapes to the child
// body of a new instance. An invalid index throws before the instance is created.
boost::intrusive_ptr<KymInstance> KyxRhinoIO::ConvertRhinoBrepToKym(const ON_Brep& brep,
                                                                    boost::intrusive_ptr<KymAssembly> assembly,
                                                                    const std::wstring& name)
{
    // One slot for each vertex and edge of this brep, found by its index. They must be reset for
    // each brep, or an index would fetch an element of the previous one.
    m_brepVertices.assign(static_cast<size_t>(brep.m_V.Count()), nullptr);
    m_brepEdges.assign(static_cast<size_t>(brep.m_E.Count()), nullptr);
    KymModel* model = assembly->GetModel();
    auto body = model->Create<KymBody>();
    for (int i = 0; i < brep.m_F.Count(); ++i) {
        const ON_BrepFace& face = brep.m_F[i];
        // The face converter indexes m_S without a range check and relies on this one.
        if (!InTable(brep.m_S, face.m_si)) ThrowInvalid("m_F", i, ".m_si");
        body->AddShape(ConvertRhinoBrepFaceToKym(brep, face));
    }
    // Runs after the loop so that it sees the edges of all faces together.
    KyaEdgeMerger(m_mergeTolerance, 8.0)(body);
    auto instance = CreateInstance(assembly, name);
    auto target = instance->GetChildBody();
    // A copy of the list, so the loop does not depend on the list of body while target takes the
    // shapes.
    const auto shapes = body->GetShapes();
    for (const auto& shape : shapes) target->AddShape(shape);
    return instance;
}

boost::intrusive_ptr<KymFace> KyxRhinoIO::ConvertRhinoBrepFaceToKym(const ON_Brep& brep, const ON_BrepFace& face)
{
    auto result = m_targetModel->Create<KymFace>();
    result->SetColor(m_defaultColor);
    const ON_Surface* surface = brep.m_S[face.m_si];
    if (!surface) ThrowInvalid("m_S", face.m_si, " is nullptr");
    auto converted = ConvertRhinoSurfaceToKym(surface);
    converted->SetMaterial(m_curMaterial);
    result->SetSurface(converted);
    ApplyTextureRule(*converted);
    // m_li holds indices into brep.m_L; the loops are added in that order.
    for (int k = 0; k < face.m_li.Count(); ++k) {
        const int li = face.m_li[k];
        if (!InTable(brep.m_L, li)) ThrowInvalid("m_F", face.m_face_index, ".m_li");
        result->AddLoop(ConvertRhinoBrepLoopToKym(brep, brep.m_L[li]));
    }
    // m_bRev means the face points against the natural normal of its surface. The reversal comes
    // last, when surface and loops are in place.
    if (face.m_bRev) result->Reverse();
    return result;
}

// Makes one trim edge for each trim, in the order of the loop: the curve in surface parameters if
// there is one, and a 3D edge or else the degenerate mark.
boost::intrusive_ptr<KymLoop> KyxRhinoIO::ConvertRhinoBrepLoopToKym(const ON_Brep& brep, const ON_BrepLoop& loop)
{
    auto result = m_targetModel->Create<KymLoop>();
    for (int k = 0; k < loop.m_ti.Count(); ++k) {
        const int ti = loop.m_ti[k];
        if (!InTable(brep.m_T, ti)) ThrowInvalid("m_L", loop.m_loop_index, ".m_ti");
        const ON_BrepTrim& trim = brep.m_T[ti];
        auto tedge = m_targetModel->Create<KymTEdge>();
        // A trim without a 2D curve is accepted and gets no UV curve; only a null entry at a valid
        // index throws.
        if (InTable(brep.m_C2, trim.m_c2i)) {
            const ON_Curve* curve = brep.m_C2[trim.m_c2i];
            if (!curve) ThrowInvalid("m_C2", trim.m_c2i, " is nullptr");
            tedge->SetUVCurve(ConvertRhinoUVCurveToKym(curve));
        }
        result->AddTEdge(tedge);
        // A 3D edge can be shared by several trims and has one direction, so each trim records
        // whether it runs against it.
        tedge->SetReverse3D(trim.m_bRev3d);
        boost::intrusive_ptr<KymEdge> edge;
        // -1 means the trim has no edge in the brep, so one is made from the surface border it
        // lies on.
        if (trim.m_ei == -1)
            edge = ConvertRhinoIsoEdgeToKym(brep, trim);
        else if (InTable(brep.m_E, trim.m_ei))
            edge = ConvertRhinoBrepEdgeToKym(brep, trim.m_ei, trim);
        else
            ThrowInvalid("m_T", ti, ".m_ei");
        // Both converters return null where the edge has shrunk to a point, as at the pole of a
        // sphere.
        if (edge)
            tedge->SetEdge(edge);
        else
            tedge->SetDegenerate(true);
    }
    return result;
}

// Returns the same edge to each trim that names edgeIndex, which is what joins neighbouring faces.
// The trim matters only when the edge has no 3D curve. The index must be in range, as the slots
// are read unchecked.
boost::intrusive_ptr<KymEdge> KyxRhinoIO::ConvertRhinoBrepEdgeToKym(const ON_Brep& brep, int edgeIndex,
                                                                    const ON_BrepTrim& trim)
{
    if (m_brepEdges[edgeIndex]) return m_brepEdges[edgeIndex];
    const ON_BrepEdge& brepEdge = brep.m_E[edgeIndex];
    // Measured before m_unitScale is applied, so the limit is in units of the file. Nothing is
    // stored in the slot, and each trim of such an edge comes to the same null.
    if (brepEdge.IsShort(1e-6)) return nullptr;
    auto edge = m_targetModel->Create<KymEdge>();
    edge->SetColor(m_defaultColor);
    boost::intrusive_ptr<KymCurve> curve;
    if (const ON_Curve* edgeCurve = brepEdge.EdgeCurveOf()) {
        curve = ConvertRhinoCurveToKym(edgeCurve);
    } else {
        const ON_Surface* surface = TrimSurface(brep, trim);
        const ON_Curve* curve2d = InTable(brep.m_C2, trim.m_c2i) ? brep.m_C2[trim.m_c2i] : nullptr;
        if (surface && curve2d) {
            // Without a 3D curve, the 2D curve of the trim is mapped onto the surface. The result
            // belongs to the caller and can be freed here, because ConvertRhinoCurveToKym makes
            // its own curve.
            std::unique_ptr<ON_Curve> pushed(surface->Pushup(*curve2d, 0.0));
            if (pushed) {
                // The mapped curve runs with the trim, but the edge is stored in its own
                // direction, so the two are brought into line.
                if (trim.m_bRev3d) pushed->Reverse();
                curve = ConvertRhinoCurveToKym(pushed.get());
            }
        }
    }
    boost::intrusive_ptr<KymVertex> vertices[2];
    for (int end = 0; end < 2; ++end) {
        const int vi = brepEdge.m_vi[end];
        if (vi == -1) continue;
        if (!InTable(brep.m_V, vi)) ThrowInvalid("m_E", edgeIndex, ".m_vi");
        vertices[end] = ConvertRhinoBrepVertexToKym(brep, vi);
    }
    if (curve) {
        // Moves the curve ends onto the vertex points, so that edges meeting at a vertex end at
        // the same point. Curve and points are both scaled by now.
        auto geometry = curve->GetModifiablePrimitive();
        if (vertices[0]) geometry->SetStartPoint(vertices[0]->GetPoint());
        if (vertices[1]) geometry->SetEndPoint(vertices[1]->GetPoint());
        edge->SetCurve(curve);
    }
    for (size_t end = 0; end < 2; ++end)
        if (vertices[end]) edge->SetVertex(end, vertices[end]);
    // Stored only once complete; an exception above leaves the slot empty.
    m_brepEdges[edgeIndex] = edge;
    return edge;
}

// Makes an edge from the surface border that m_iso names. Null, for a trim not on a border or a
// border shrunk to a point, makes the caller mark the trim degenerate. The edge is not stored in
// m_brepEdges, so each such trim gets its own.
boost::intrusive_ptr<KymEdge> KyxRhinoIO::ConvertRhinoIsoEdgeToKym(const ON_Brep& brep, const ON_BrepTrim& trim)
{
    const ON_Surface* surface = TrimSurface(brep, trim);
    if (!surface) return nullptr;
    // side is the number IsSingular expects, dir the parameter held constant and domainEnd the end
    // of its domain. For E_iso over a first domain of 0 to 5, that is side 1 and the curve at
    // first parameter 5, running along the second.
    int side = -1, dir = 0, domainEnd = 0;
    switch (trim.m_iso) {
        case ON_Surface::W_iso:
            side = 3;
            dir = 0;
            domainEnd = 0;
            break;
        case ON_Surface::S_iso:
            side = 0;
            dir = 1;
            domainEnd = 0;
            break;
        case ON_Surface::E_iso:
            side = 1;
            dir = 0;
            domainEnd = 1;
            break;
        case ON_Surface::N_iso:
            side = 2;
            dir = 1;
            domainEnd = 1;
            break;
        default:
            return nullptr;
    }
    if (surface->IsSingular(side)) return nullptr;
    // The curve of constant first parameter runs along the second one, and the other way round.
    const ON_Interval domain = surface->Domain(dir);
    std::unique_ptr<ON_Curve> iso(surface->IsoCurve(1 - dir, domainEnd == 0 ? domain.Min() : domain.Max()));
    if (!iso || iso->IsShort(1e-12)) return nullptr;
    auto edge = m_targetModel->Create<KymEdge>();
    auto curve = m_targetModel->Create<KymCurve>();
    iso->Scale(m_unitScale);
    // Ownership passes from the unique_ptr to the shared_ptr; iso is null afterwards, so the
    // scaling has to come before.
    curve->SetPrimitive(std::shared_ptr<ON_Curve>(iso.release()));
    edge->SetCurve(curve);
    for (int end = 0; end < 2; ++end) {
        const int vi = trim.m_vi[end];
        if (vi == -1) continue;
        if (!InTable(brep.m_V, vi)) ThrowInvalid("m_T", trim.m_trim_index, ".m_vi");
        edge->SetVertex(static_cast<size_t>(end), ConvertRhinoBrepVertexToKym(brep, vi));
    }
    return edge;
}

// Creates the vertex on first use and returns the same one afterwards, so edges that meet share it
// and its point is scaled once. Callers check the index.
boost::intrusive_ptr<KymVertex> KyxRhinoIO::ConvertRhinoBrepVertexToKym(const ON_Brep& brep, int vertexIndex)
{
    auto& slot = m_brepVertices[vertexIndex];
    if (!slot) {
        slot = m_targetModel->Create<KymVertex>();
        slot->SetPoint(brep.m_V[vertexIndex].point * m_unitScale);
    }
    return slot;
}

boost::intrusive_ptr<KymCurve> KyxRhinoIO::ConvertRhinoCurveToKym(const ON_Curve* curve)
{
    if (!curve) return nullptr;
    // NurbsCurve returns a new curve over the whole domain, so the scaling below does not touch
    // the source.
    std::shared_ptr<ON_Curve> nurbs(curve->NurbsCurve(nullptr, 0.0, nullptr));
    if (!nurbs) return nullptr;
    auto result = m_targetModel->Create<KymCurve>();
    nurbs->ClearBoundingBox();
    nurbs->Scale(m_unitScale);
    result->SetPrimitive(nurbs);
    return result;
}

// Not scaled, unlike the 3D curves: its points are surface parameters, and scaling a surface
// leaves its domain as it is. The curve must not be null.
boost::intrusive_ptr<KymUVCurve> KyxRhinoIO::ConvertRhinoUVCurveToKym(const ON_Curve* curve)
{
    auto result = m_targetModel->Create<KymUVCurve>();
    std::shared_ptr<ON_Curve> copy(curve->DuplicateCurve());
    if (copy) copy->ClearBoundingBox();
    result->SetPrimitive(copy);
    return result;
}

boost::intrusive_ptr<KymSurface> KyxRhinoIO::ConvertRhinoSurfaceToKym(const ON_Surface* surface)
{
    auto result = m_targetModel->Create<KymSurface>();
    result->SetColor(m_defaultColor);
    std::shared_ptr<ON_Surface> geometry;
    auto nurbs = std::make_shared<ON_NurbsSurface>();
    // GetNurbForm returns 0 when the surface has no NURBS form; a duplicate in its own class is
    // used then. Either way the source surface stays unscaled.
    if (surface->GetNurbForm(*nurbs, 0.0))
        geometry = nurbs;
    else
        geometry.reset(surface->DuplicateSurface());
    if (geometry) {
        geometry->ClearBoundingBox();
        geometry->Scale(m_unitScale);
    }
    result->SetPrimitive(geometry);
    return result;
}

boost::intrusive_ptr<KymInstance> KyxRhinoIO::ConvertRhinoCurveObjectToKym(const ON_Curve& curve,
                                                                           boost::intrusive_ptr<KymAssembly> assembly,
                                                                           const std::wstring& name)
{
    auto converted = ConvertRhinoCurveToKym(&curve);
    auto edge = m_targetModel->Create<KymEdge>();
    edge->SetCurve(converted);
    // A free edge takes the diffuse colour of the current material, where brep edges take
    // m_defaultColor. m_curMaterial must be set before the call.
    if (auto material = m_curMaterial->GetPrimitive(0)) edge->SetColor(material->m_diffuse);
    auto instance = CreateInstance(assembly, name);
    instance->GetChildBody()->AddShape(edge);
    return instance;
}

}  // namespace Ky
