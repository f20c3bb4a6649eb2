#include "kymodel/KymPointSet.h"

#include <algorithm>

#include "ModelSerialize.h"
#include "PointVectors.h"
#include "kymodel/KymModel.h"

namespace Ky {

IMPLEMENT_SERIAL(KymPointSet, KymShape, KymSchema)

KymPointSet::~KymPointSet() = default;

namespace {

// One pass in step with the ascending index list: an entry behind the current position (out of
// order, or repeated) is never met again and removes nothing.
template <class T>
void RemoveAtAscendingIndices(std::vector<T>& values, const std::vector<size_t>& indices)
{
    size_t next = 0, kept = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        if (next < indices.size() && indices[next] == i) {
            ++next;
            continue;
        }
        if (kept != i) values[kept] = values[i];
        ++kept;
    }
    values.resize(kept);
}

}  // namespace

size_t KymPointSet::DeletePoints(const std::vector<size_t>& indices)
{
    RemoveAtAscendingIndices(m_points.GetModifiable(), indices);
    if (!m_normals.Get().empty()) RemoveAtAscendingIndices(m_normals.GetModifiable(), indices);
    if (!m_colors.Get().empty()) RemoveAtAscendingIndices(m_colors.GetModifiable(), indices);
    if (m_segments.Get().size() >= 2) RemoveAtAscendingIndices(m_segments.GetModifiable(), indices);
    return m_points.Get().size();
}

void KymPointSet::CollectBoundingPoints(std::vector<ON_3fPoint>& points) const
{
    points.insert(points.end(), m_points.Get().begin(), m_points.Get().end());
}

bool KymPointSet::CalcBoundingBox(ON_BoundingBox& box) const
{
    const auto& points = m_points.Get();
    if (points.empty()) return false;
    ON_3fPoint lo = points.front(), hi = points.front();
    for (const ON_3fPoint& p : points) {
        lo.x = std::min(lo.x, p.x), lo.y = std::min(lo.y, p.y), lo.z = std::min(lo.z, p.z);
        hi.x = std::max(hi.x, p.x), hi.y = std::max(hi.y, p.y), hi.z = std::max(hi.z, p.z);
    }
    box = ON_BoundingBox(ON_3dPoint(lo), ON_3dPoint(hi));
    return true;
}

bool KymPointSet::Transform(const ON_Xform& xform, std::set<void*>& visited)
{
    if (!visited.insert(this).second) return true;
    TransformEach(m_points.GetModifiable(), xform);
    TransformEach(m_normals.GetModifiable(), xform);
    return true;
}

bool KymPointSet::DeepCopy(boost::intrusive_ptr<KymPointSet> copy, KyuDuplicateMap& map) const
{
    const bool bOk = KymShape::DeepCopy(copy, map);
    copy->m_points = m_points.Get();
    copy->m_normals = m_normals.Get();
    copy->m_colors = m_colors.Get();
    copy->m_segments = m_segments.Get();
    return bOk;
}

boost::intrusive_ptr<KymModelObject> KymPointSet::OnDuplicate(KyuDuplicateMap& map,
                                                              boost::intrusive_ptr<KymModel> model) const
{
    return DuplicateAs<KymPointSet>(map, std::move(model));
}

void KymPointSet::Serialize(CArchive& ar)
{
    KymShape::Serialize(ar);
    SerializeValueVector(ar, m_points.GetUncounted());
    SerializeValueVector(ar, m_normals.GetUncounted());
    SerializeValueVector(ar, m_colors.GetUncounted());
    SerializeValueVector(ar, m_segments.GetUncounted());
}

}  // namespace Ky
