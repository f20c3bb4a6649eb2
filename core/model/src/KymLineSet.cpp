/*
 * Stores line segments as a shape that can report its end points and box, be transformed, copied
 * and saved. A copy takes lines, colours and width, so it can hold more than a line set read back
 * from an archive.
 */
#include "kymodel/KymLineSet.h"

#include "ModelSerialize.h"
#include "PointVectors.h"
#include "kymodel/KymModel.h"

namespace Ky {

IMPLEMENT_SERIAL(KymLineSet, KymShape, KymSchema)

KymLineSet::~KymLineSet() = default;

void KymLineSet::CollectBoundingPoints(std::vector<ON_3fPoint>& points) const
{
    // Points are appended, so 4 already there plus 3 lines reserve room for 10.
    points.reserve(points.size() + 2 * m_lines.Get().size());
    for (const ON_Line& line : m_lines.Get()) {
        points.emplace_back(ON_3fPoint(line.from));
        points.emplace_back(ON_3fPoint(line.to));
    }
}

bool KymLineSet::CalcBoundingBox(ON_BoundingBox& box) const
{
    const auto& lines = m_lines.Get();
    if (lines.empty()) return false;
    // Passing false starts the box afresh at one point, so nothing the caller's box held survives;
    // the loop then only grows it.
    box.Set(lines.front().from, false);
    for (const ON_Line& line : lines) {
        box.Set(line.from, true);
        box.Set(line.to, true);
    }
    return true;
}

bool KymLineSet::Transform(const ON_Xform& xform, std::set<void*>& visited)
{
    // A set reached twice in one pass moves once: a shift by 5 stays 5, not 10, and the repeat
    // still counts as success.
    if (!visited.insert(this).second) return true;
    TransformEach(m_lines.GetModifiable(), xform);
    return true;
}

bool KymLineSet::DeepCopy(boost::intrusive_ptr<KymLineSet> copy, KyuDuplicateMap& map) const
{
    KymShape::DeepCopy(copy, map);
    copy->m_lines = m_lines.Get();
    copy->m_colors = m_colors.Get();
    copy->m_fLineWidth = m_fLineWidth.Get();
    return true;
}

boost::intrusive_ptr<KymModelObject> KymLineSet::OnDuplicate(KyuDuplicateMap& map,
                                                             boost::intrusive_ptr<KymModel> model) const
{
    return DuplicateAs<KymLineSet>(map, std::move(model));
}

void KymLineSet::Serialize(CArchive& ar)
{
    KymShape::Serialize(ar);
    // The stored form has no colours: a loaded line set has none.
    SerializeValueVector(ar, m_lines.GetUncounted());
    SerializeValue(ar, m_fLineWidth.GetUncounted());
}

}  // namespace Ky
