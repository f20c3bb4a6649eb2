/*
 * Keeps a text, its position, a font height and a list of arrow head points, and answers a shape's
 * calls from them. Geometry comes from the points alone: text and font height affect neither the
 * box nor the transform. Copying and archiving take all four fields.
 */
#include "kymodel/KymAnnotation.h"

#include <cmath>

#include "ModelSerialize.h"
#include "ModelStrings.h"
#include "PointVectors.h"
#include "kymodel/KymModel.h"

namespace Ky {

IMPLEMENT_SERIAL(KymAnnotation, KymShape, KymSchema)

void KymAnnotation::SetArrowHeads(const std::vector<ON_3dPoint>& points)
{
    AssignPoints(m_arrowHeads, points);
}

// Existing points are kept and only the shortfall is added, or the list is cut to `count`. With
// count 4 and one point kept, the step is a quarter turn and the three new points are center + b,
// center + a and center - b. A count of zero takes the early return, so the division never sees
// it.
void KymAnnotation::CreateDefaultArrowHeads(size_t count, const ON_3dVector& a, const ON_3dVector& b)
{
    const size_t k = m_arrowHeads.Get().size();
    if (k >= count) {
        m_arrowHeads.GetModifiable().resize(count);
        return;
    }
    // The angles start at zero whatever is kept.
    const double step = 2.0 * ON_PI / static_cast<double>(count);
    const ON_3dPoint& center = m_textPosition.Get();
    for (size_t i = 0; i < count - k; ++i) {
        const double angle = static_cast<double>(i) * step;
        const ON_3dPoint point = center + std::sin(angle) * a + std::cos(angle) * b;
        m_arrowHeads.GetModifiable().push_back(point);
    }
}

bool KymAnnotation::CalcBoundingBox(ON_BoundingBox& box) const
{
    box.Set(m_textPosition.Get(), false);
    for (const ON_3dPoint& p : m_arrowHeads.Get()) box.Set(p, true);
    return true;
}

std::wstring KymAnnotation::GetShapeName() const
{
    return LoadModelString(IDS_KYM_ANNOTATION);
}

bool KymAnnotation::Transform(const ON_Xform& xform, std::set<void*>& visited)
{
    // An annotation reached twice in one pass moves once; the repeat still reports success.
    if (!visited.insert(this).second) return true;
    TransformEach(m_arrowHeads.GetModifiable(), xform);
    m_textPosition.GetModifiable().Transform(xform);
    return true;
}

bool KymAnnotation::DeepCopy(boost::intrusive_ptr<KymAnnotation> copy, KyuDuplicateMap& map) const
{
    const bool bOk = KymShape::DeepCopy(copy, map);
    // The fields are copied even when the base copy fails; only the result tells.
    copy->m_arrowHeads = m_arrowHeads.Get();
    copy->m_textPosition = m_textPosition.Get();
    copy->m_text = m_text.Get();
    copy->m_cFontHeight = m_cFontHeight.Get();
    return bOk;
}

boost::intrusive_ptr<KymModelObject> KymAnnotation::OnDuplicate(KyuDuplicateMap& map,
                                                                boost::intrusive_ptr<KymModel> model) const
{
    return DuplicateAs<KymAnnotation>(map, std::move(model));
}

void KymAnnotation::Serialize(CArchive& ar)
{
    KymShape::Serialize(ar);
    SerializeValueVector(ar, m_arrowHeads.GetUncounted());
    SerializeElement(ar, m_textPosition.GetUncounted());
    SerializeValue(ar, m_text.GetUncounted());
    SerializeValue(ar, m_cFontHeight.GetUncounted());
}

}  // namespace Ky
