#include "kymodel/KymPolyline.h"

#include "ModelSerialize.h"
#include "PointVectors.h"
#include "kymodel/KymModel.h"

namespace Ky {

IMPLEMENT_SERIAL(KymPolyline, KymShape, KymSchema)

void KymPolyline::SetPoints(const std::vector<ON_3dPoint>& points)
{
    AssignPoints(m_points, points);
}

void KymPolyline::CollectBoundingPoints(std::vector<ON_3fPoint>& points) const
{
    AppendAsFloatPoints(m_points.Get(), points);
}

bool KymPolyline::CalcBoundingBox(ON_BoundingBox& box) const
{
    const auto& points = m_points.Get();
    if (points.empty()) return false;
    box.Set(points.front(), false);
    for (size_t i = 1; i < points.size(); ++i) box.Set(points[i], true);
    return true;
}

bool KymPolyline::Transform(const ON_Xform& xform, std::set<void*>& visited)
{
    if (!visited.insert(this).second) return true;
    TransformEach(m_points.GetModifiable(), xform);
    return true;
}

bool KymPolyline::DeepCopy(boost::intrusive_ptr<KymPolyline> copy, KyuDuplicateMap& map) const
{
    const bool bOk = KymShape::DeepCopy(copy, map);
    copy->m_points = m_points.Get();
    copy->m_fLineWidth = m_fLineWidth.Get();
    return bOk;
}

boost::intrusive_ptr<KymModelObject> KymPolyline::OnDuplicate(KyuDuplicateMap& map,
                                                              boost::intrusive_ptr<KymModel> model) const
{
    return DuplicateAs<KymPolyline>(map, std::move(model));
}

void KymPolyline::Serialize(CArchive& ar)
{
    KymShape::Serialize(ar);
    SerializeValueVector(ar, m_points.GetUncounted());
    SerializeValue(ar, m_fLineWidth.GetUncounted());
}

}  // namespace Ky
