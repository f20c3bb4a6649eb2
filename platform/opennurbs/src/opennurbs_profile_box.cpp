#include "profile_box.h"

namespace {

void Add(ON_BoundingBox& box, const ON_BoundingBox& part)
{
    if (!part.IsValid()) return;
    if (box.IsValid())
        box.Union(part);
    else
        box = part;
}

}  // namespace

bool ON_ProfileBoundingBox(const ON_Curve& curve, ON_BoundingBox& box, bool bGrowBox)
{
    ON_BoundingBox result;
    if (bGrowBox) result = box;
    if (const ON_PolyCurve* poly = ON_PolyCurve::Cast(&curve)) {
        for (int i = 0; i < poly->Count(); ++i) {
            const ON_Curve* segment = poly->SegmentCurve(i);
            ON_BoundingBox part;
            if (!segment || !ON_ProfileBoundingBox(*segment, part, false)) return false;
            Add(result, part);
        }
    } else if (const ON_NurbsCurve* nurbs = ON_NurbsCurve::Cast(&curve)) {
        ON_BezierCurve bezier;
        // Span indices run over the control points; empty spans (repeated knots) are passed over.
        for (int span = 0; span <= nurbs->CVCount() - nurbs->Order(); ++span) {
            if (!(nurbs->Knot(span + nurbs->Order() - 2) < nurbs->Knot(span + nurbs->Order() - 1))) continue;
            if (!nurbs->ConvertSpanToBezier(span, bezier)) return false;
            // Euclidean control points: a rational span's box is that of its weighted points divided out.
            for (int i = 0; i < bezier.CVCount(); ++i) {
                ON_3dPoint p;
                if (!bezier.GetCV(i, p)) return false;
                Add(result, ON_BoundingBox(p, p));
            }
        }
    } else {
        Add(result, curve.BoundingBox());
    }
    if (!result.IsValid()) return false;
    box = result;
    return true;
}
