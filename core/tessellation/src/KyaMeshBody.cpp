#include "kytessellation/KyaMeshBody.h"

#include <kymodel/KymBody.h>
#include <kymodel/KymEdge.h>
#include <kymodel/KymFace.h>
#include <kymodel/KymLoop.h>
#include <kymodel/KymTEdge.h>
#include <kymodel/KymVertex.h>

#include <algorithm>
#include <new>
#include <stdexcept>

#include "TessellationStrings.h"

namespace Ky {

IMPLEMENT_SERIAL(KyaMeshBody, KyaMesh, VERSIONABLE_SCHEMA | 16)

KyaMeshBody::KyaMeshBody() = default;

KyaMeshBody::KyaMeshBody(boost::intrusive_ptr<KymBody> body, double distTole, double creaseAngle, double curveTole)
    : m_pBody(body.get()), m_dDistTole(distTole), m_dCurveTole(curveTole)
{
    SetCreaseAngle(creaseAngle);
}

KyaMeshBody::~KyaMeshBody()
{
    m_faces.clear();
}

bool KyaMeshBody::Tessellate(KyaTessellateObserver* observer)
{
    if (!TessellateFaces(observer)) return false;
    if (!Merge()) return false;
    Stitch();
    // The faces' parameter points serve the stitching alone: a stitched body's face meshes keep none.
    for (auto& [face, mesh] : m_faces) mesh->SetUVArray(nullptr);
    for (auto it = m_faces.begin(); it != m_faces.end();) {
        if (!it->second->IsEmpty()) {
            ++it;
            continue;
        }
        // Stitching merged the face away into the seams of its neighbours.
        if (observer) observer->OnFaceFailed(it->first, FaceIndex(it->first), KyaMeshFace::NoTriangle);
        it = m_faces.erase(it);
    }
    // Stitching appends split triangles and their normals, leaving arrays with up to twice their room.
    ShrinkArraysToFit();
    for (auto& [face, mesh] : m_faces) mesh->ShrinkArraysToFit();
    if (observer) observer->OnTessellated(m_dDistTole, m_pBody);
    return true;
}

namespace {

// A face narrower than the short-segment length can come out without a triangle, its short sides all merged
// away; it is meshed again with half that length, and then, where its boundary itself is too coarse, at half the
// tolerance; at most this many times each and not below the finest boundary tolerance.
constexpr int kMaxEmptyFaceRetries = 10;
constexpr double kFinestRetryTolerance = KyaMeshFace::kFinestBoundaryTolerance;

}  // namespace

std::vector<boost::intrusive_ptr<KymFace>> KyaMeshBody::CollectFaces() const
{
    std::vector<boost::intrusive_ptr<KymFace>> faces;
    if (m_pBody)
        for (const auto& shape : m_pBody->GetShapes())
            if (shape && shape->IsKindOf(RUNTIME_CLASS(KymFace)))
                faces.emplace_back(static_cast<KymFace*>(shape.get()));
    return faces;
}

int KyaMeshBody::FaceIndex(const KymFace* face) const
{
    const auto faces = CollectFaces();
    const auto it = std::find_if(faces.begin(), faces.end(), [face](const auto& f) { return f.get() == face; });
    return it == faces.end() ? -1 : static_cast<int>(it - faces.begin());
}

bool KyaMeshBody::TessellateFaces(KyaTessellateObserver* observer)
{
    const std::vector<boost::intrusive_ptr<KymFace>> faces = CollectFaces();
    const std::int64_t n = static_cast<std::int64_t>(faces.size());
    for (std::int64_t i = 0; i < n; ++i) {
        const boost::intrusive_ptr<KymFace>& f = faces[static_cast<std::size_t>(i)];
        boost::intrusive_ptr<KyaMeshFace> m;
        int status = KyaMeshFace::Success;
        bool fitted = false;
        double tolerance = m_dDistTole, length = 0.0;
        bool shorter = true;  // first shorter lengths at the body's tolerance, then finer tolerances
        for (int attempt = 0; attempt <= 2 * kMaxEmptyFaceRetries; ++attempt) {
            m.reset(new KyaMeshFace(f, tolerance, GetCreaseAngle(), m_dCurveTole));
            m->SetShortSegmentLength(length);
            // A face whose triangulation or fit throws is one failed face, not the end of the body; running out
            // of memory and the stop request still end the whole tessellation.
            try {
                status = m->Tessellate(nullptr);
                fitted = status == KyaMeshFace::Success && m->FitBoundaryOn3DCurve();
            } catch (const KymTessellationAbortException&) {
                throw;
            } catch (const std::bad_alloc&) {
                throw;
            } catch (const std::exception&) {
                status = KyaMeshFace::TriangulationFailed;
            }
            if (status != KyaMeshFace::Success || !fitted || !m->IsEmpty()) break;
            if (shorter) {
                length = 0.5 * m->GetShortSegmentLength();
                if (length >= kFinestRetryTolerance) continue;
                shorter = false;
                length = 0.0;
            }
            tolerance *= 0.5;
            if (tolerance < kFinestRetryTolerance) break;
        }
        if (status != KyaMeshFace::Success) {
            if (observer) {
                observer->OnMessage(LoadTessellationString(IDS_KYA_FAILED_TO_TESSELLATE_FACE));
                observer->OnFaceFailed(f.get(), static_cast<int>(i), status);
            }
            continue;
        }
        if (!fitted) continue;
        if (m->IsEmpty()) {
            if (observer) observer->OnFaceFailed(f.get(), static_cast<int>(i), KyaMeshFace::NoTriangle);
            continue;
        }
        m_faces[f.get()] = m;
        if (observer) {
            if (observer->m_stopRequest.load()) throw KymTessellationAbortException();
            observer->OnProgress(f.get(), static_cast<int>(i), n);
        }
    }
    KeepNarrowFaces(faces);
    return !m_faces.empty();
}

void KyaMeshBody::KeepNarrowFaces(const std::vector<boost::intrusive_ptr<KymFace>>& faces)
{
    // The edges of the faces meshed finer than the body that a neighbour's short-segment pass would merge into a
    // point (their ends closer than its length), with the finest such face's short-segment length.
    const double shortest = std::min(m_dDistTole, 0.01);
    std::map<const KymEdge*, double> narrowEdges;
    for (const auto& [face, mesh] : m_faces) {
        const double length = mesh->GetShortSegmentLength();
        if (length >= shortest) continue;
        for (const auto& loop : face->GetLoops())
            for (const auto& tedge : loop->GetTEdges())
                if (const auto edge = tedge->GetEdge()) {
                    const auto start = edge->GetVertex(0), end = edge->GetVertex(1);
                    if (start && end && start->GetPoint().DistanceTo(end->GetPoint()) >= shortest) continue;
                    const auto [it, added] = narrowEdges.emplace(edge.get(), length);
                    if (!added) it->second = std::min(it->second, length);
                }
    }
    if (narrowEdges.empty()) return;
    // Their neighbours are meshed again keeping the vertices along those edges apart; where that fails, the
    // first mesh stays.
    for (const auto& f : faces) {
        const auto stored = m_faces.find(f.get());
        if (stored == m_faces.end() || stored->second->GetShortSegmentLength() < shortest) continue;
        boost::intrusive_ptr<KyaMeshFace> m(new KyaMeshFace(f, m_dDistTole, GetCreaseAngle(), m_dCurveTole));
        bool touches = false;
        for (const auto& loop : f->GetLoops())
            for (const auto& tedge : loop->GetTEdges())
                if (const auto edge = tedge->GetEdge(); edge && narrowEdges.count(edge.get())) {
                    m->SetEdgeMergeLength(edge.get(), narrowEdges[edge.get()]);
                    touches = true;
                }
        if (!touches) continue;
        try {
            if (m->Tessellate(nullptr) == KyaMeshFace::Success && m->FitBoundaryOn3DCurve() && !m->IsEmpty())
                stored->second = m;
        } catch (const KymTessellationAbortException&) {
            throw;
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception&) {
        }
    }
}

bool KyaMeshBody::Merge()
{
    if (m_faces.empty()) return false;
    auto vertices = std::make_shared<VertexArray>();
    auto normals = std::make_shared<NormalArray>();
    auto colors = std::make_shared<ColorArray>();
    SetVertexArray(vertices);
    SetNormalArray(normals);
    SetColorArray(colors);
    // Sized once: appending face by face leaves up to half of each array unused.
    std::size_t vertexTotal = 0, normalTotal = 0, colorTotal = 0;
    for (const auto& [face, mesh] : m_faces) {
        if (const auto a = mesh->GetVertexArray()) vertexTotal += a->size();
        if (const auto a = mesh->GetNormalArray()) normalTotal += a->size();
        if (const auto a = mesh->GetColorArray()) colorTotal += a->size();
    }
    vertices->reserve(vertexTotal);
    normals->reserve(normalTotal);
    colors->reserve(colorTotal);
    const bool normalPerCorner = IsNormalPerVertex();
    const bool colorPerCorner = IsColorPerVertex();
    std::size_t vertexOffset = 0, normalOffset = 0, colorOffset = 0;

    // Shifts a face's normal or colour indices of the body's kind; a face of the other kind throws bad_get.
    const auto shift = [](IndexArray& indices, bool perCorner, std::size_t offset, std::size_t perCornerCount) {
        if (perCorner) {
            for (TriangleIndex& t : boost::get<std::vector<TriangleIndex>>(indices))
                for (std::size_t& i : t.index) i += offset;
            return perCornerCount;
        }
        auto& perTriangle = boost::get<std::vector<std::size_t>>(indices);
        for (std::size_t& i : perTriangle) i += offset;
        return perTriangle.size();
    };

    for (auto& [face, mesh] : m_faces) {
        KyaMeshFace& F = *mesh;
        const auto faceVertices = F.GetVertexArray();
        const auto faceNormals = F.GetNormalArray();
        const auto faceColors = F.GetColorArray();
        if (const auto triangles = F.GetModifiableVertexIndexArray()) {
            for (TriangleIndex& t : *triangles)
                for (std::size_t& i : t.index) i += vertexOffset;
            for (auto& [tedge, list] : F.GetModifiableEdgeLists())
                for (MeshVertex& entry : *list) entry.m_nIndex += vertexOffset;
            vertexOffset += faceVertices ? faceVertices->size() : 0;
        }
        if (const auto normalIndices = F.GetModifiableNormalIndexArray())
            normalOffset += shift(*normalIndices, normalPerCorner, normalOffset, faceNormals ? faceNormals->size() : 0);
        if (const auto colorIndices = F.GetModifiableColorIndexArray())
            colorOffset += shift(*colorIndices, colorPerCorner, colorOffset, faceColors ? faceColors->size() : 0);
        if (faceVertices) vertices->insert(vertices->end(), faceVertices->begin(), faceVertices->end());
        if (faceNormals) normals->insert(normals->end(), faceNormals->begin(), faceNormals->end());
        if (faceColors) colors->insert(colors->end(), faceColors->begin(), faceColors->end());
        F.SetVertexArray(vertices);
        F.SetNormalArray(normals);
        F.SetColorArray(colors);
    }
    return true;
}

boost::intrusive_ptr<const KyaMeshFace> KyaMeshBody::GetTessellatedFace(boost::intrusive_ptr<const KymFace> face) const
{
    const auto it = m_faces.find(const_cast<KymFace*>(face.get()));
    return it == m_faces.end() ? nullptr : it->second;
}

void KyaMeshBody::EraseTessellatedFace(boost::intrusive_ptr<const KymFace> face)
{
    m_faces.erase(const_cast<KymFace*>(face.get()));
}

}  // namespace Ky
