/*
 * Supplies default bounding box and motion behaviour for geometry classes. Box requests pass
 * through the point form of GetBoundingBox, which relies on Dimension and GetBBox for the numbers.
 * Translate, Rotate, Scale and SwapCoordinates each build a matrix and hand it to Transform, which
 * here moves just the user data, so a class with coordinates has to move them itself.
 */
#include "opennurbs_geometry_object.h"

#include <utility>

ON_VIRTUAL_OBJECT_IMPLEMENT(ON_Geometry, ON_Object, "4ED7D4DA-E947-11d3-BFE5-0010830122F0")

int ON_Geometry::Dimension() const
{
    return 3;
}
bool ON_Geometry::GetBBox(double*, double*, bool) const
{
    return false;
}

bool ON_Geometry::GetTightBoundingBox(ON_BoundingBox& tight_bbox, bool bGrowBox, const ON_Xform* xform) const
{
    // Without a tighter method: the transformed ordinary box.
    ON_BoundingBox box;
    // When growing, a failed query leaves a valid tight_bbox untouched and still counts as
    // success.
    if (!GetBoundingBox(box)) return bGrowBox && tight_bbox.IsValid();
    if (xform && !xform->IsIdentity()) box.Transform(*xform);
    if (bGrowBox && tight_bbox.IsValid())
        tight_bbox.Union(box);
    else
        tight_bbox = box;
    return tight_bbox.IsValid();
}

bool ON_Geometry::GetBoundingBox(ON_BoundingBox& bbox, bool bGrowBox) const
{
    return GetBoundingBox(bbox.m_min, bbox.m_max, bGrowBox);
}

bool ON_Geometry::GetBoundingBox(ON_3dPoint& bbox_min, ON_3dPoint& bbox_max, bool bGrowBox) const
{
    const int dim = Dimension();
    double bmin[3] = {bbox_min.x, bbox_min.y, bbox_min.z};
    double bmax[3] = {bbox_max.x, bbox_max.y, bbox_max.z};
    // An invalid starting box can't be grown, so it is replaced instead of merged.
    if (bGrowBox && !ON_BoundingBox(bbox_min, bbox_max).IsValid()) bGrowBox = false;
    bool rc = dim > 0 && dim <= 3 && GetBBox(bmin, bmax, bGrowBox);
    if (rc) {
        // Coordinates beyond the dimension are set to zero, so a 2d object gives a box at z = 0.
        for (int k = dim; k < 3; ++k) bmin[k] = bmax[k] = 0.0;
        bbox_min = ON_3dPoint(bmin);
        bbox_max = ON_3dPoint(bmax);
    } else if (!bGrowBox) {
        bbox_min = ON_BoundingBox::EmptyBoundingBox.m_min;
        bbox_max = ON_BoundingBox::EmptyBoundingBox.m_max;
    }
    return rc || bGrowBox;
}

ON_BoundingBox ON_Geometry::BoundingBox() const
{
    ON_BoundingBox bbox;
    if (!GetBoundingBox(bbox)) bbox.Destroy();
    return bbox;
}

bool ON_Geometry::Transform(const ON_Xform& xform)
{
    TransformUserData(xform);
    return true;
}

bool ON_Geometry::SwapCoordinates(int i, int j)
{
    if (i < 0 || i > 2 || j < 0 || j > 2) return false;
    if (i == j) return true;
    ON_Xform swap = ON_Xform::IdentityTransformation;
    // Exchanges two rows of the identity. With i = 0 and j = 1 the point (1,2,3) becomes (2,1,3).
    swap.m_xform[i][i] = swap.m_xform[j][j] = 0.0;
    swap.m_xform[i][j] = swap.m_xform[j][i] = 1.0;
    return Transform(swap);
}

bool ON_Geometry::Translate(const ON_3dVector& delta)
{
    if (delta.IsZero()) return true;
    return Transform(ON_Xform::TranslationTransformation(delta));
}

bool ON_Geometry::Rotate(double s, double c, const ON_3dVector& axis, const ON_3dPoint& center)
{
    // Sine 0 with cosine 1 is no rotation, so Transform is skipped.
    if (s == 0.0 && c == 1.0) return true;
    ON_Xform rot;
    rot.Rotation(s, c, axis, center);
    return Transform(rot);
}

bool ON_Geometry::Rotate(double angle, const ON_3dVector& axis, const ON_3dPoint& center)
{
    return Rotate(std::sin(angle), std::cos(angle), axis, center);
}

bool ON_Geometry::Scale(double s)
{
    if (s == 1.0) return true;
    return Transform(ON_Xform::DiagonalTransformation(s));
}
