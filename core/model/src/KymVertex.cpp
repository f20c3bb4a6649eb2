#include "kymodel/KymVertex.h"

#include <set>
#include <sstream>

#include "BackLinks.h"
#include "ModelSerialize.h"
#include "ModelStrings.h"
#include "kymodel/KymEdge.h"
#include "kymodel/KymModel.h"

namespace Ky {

IMPLEMENT_SERIAL(KymVertex, KymShape, KymSchema)

KymVertex::EdgeList::iterator KymVertex::OnSetParentEdge(KymEdge* pEdge)
{
    // A vertex is either an end of edges or a shape of a body.
    EraseFromParentBody();
    return AppendCounted(m_edges, pEdge);
}

void KymVertex::OnEraseFromParentEdge(EdgeList::iterator position)
{
    EraseCounted(m_edges, position);
}

void KymVertex::OnSetParentBody(KymBody* pBody, KymShapeList::iterator position)
{
    KymShape::OnSetParentBody(pBody, position);
    m_edges.CountChange();
    m_edges.CountChange();
    while (!m_edges.Get().empty()) {
        boost::intrusive_ptr<KymVertex> self(this);
        m_edges.Get().front()->EraseVertex(self);
    }
}

void KymVertex::OnParentIsChanged() const
{
    const auto& edges = m_edges.Get();
    if (edges.empty()) {
        SetBodyBelongTo(GetParentBody());
        return;
    }
    for (const KymEdge* pEdge : edges) {
        if (!pEdge) continue;
        SetBodyBelongTo(pEdge->GetBodyBelongTo());
        return;
    }
}

void KymVertex::CollectBoundingPoints(std::vector<ON_3fPoint>& points) const
{
    points.emplace_back(ON_3fPoint(m_point.Get()));
}

bool KymVertex::CalcBoundingBox(ON_BoundingBox& box) const
{
    box = ON_BoundingBox(m_point.Get(), m_point.Get());
    return true;
}

std::wstring KymVertex::GetLabelName() const
{
    const ON_3dPoint& p = m_point.Get();
    std::wostringstream label;
    label << LoadModelString(IDS_KYM_VERTEX) << L": (" << p.x << L", " << p.y << L", " << p.z << L")";
    return label.str();
}

bool KymVertex::Transform(const ON_Xform& xform, std::set<void*>& visited)
{
    if (!visited.insert(this).second) return true;
    m_point.GetModifiable().Transform(xform);
    return true;
}

bool KymVertex::DeepCopy(boost::intrusive_ptr<KymVertex> copy, KyuDuplicateMap& map) const
{
    KymShape::DeepCopy(copy, map);
    copy->m_point = m_point.Get();
    return true;
}

boost::intrusive_ptr<KymModelObject> KymVertex::OnDuplicate(KyuDuplicateMap& map,
                                                            boost::intrusive_ptr<KymModel> model) const
{
    return DuplicateAs<KymVertex>(map, std::move(model));
}

void KymVertex::OnFinishDeserialize()
{
    KymShape::OnFinishDeserialize();
    auto& edges = m_edges.GetModifiable();
    // An edge with both ends here has two entries: the first is its start, the second its end.
    std::set<const KymEdge*> seen;
    for (auto it = edges.begin(); it != edges.end(); ++it) {
        KymEdge* pEdge = *it;
        if (!pEdge) continue;
        for (size_t end = seen.count(pEdge) ? 1 : 0; end < 2; ++end) {
            if (pEdge->m_vertices.Get()[end] != this) continue;
            pEdge->m_vertexIterators.GetModifiable()[end] = it;
            seen.insert(pEdge);
            break;
        }
    }
}

void KymVertex::Serialize(CArchive& ar)
{
    KymShape::Serialize(ar);
    SerializeReferenceList(ar, m_edges.GetUncounted());
    SerializeElement(ar, m_point.GetUncounted());
}

}  // namespace Ky
