#pragma once
// Arrays of points with the geometric helpers openNURBS gives them.
#include "opennurbs_array.h"
#include "opennurbs_bounding_box.h"
#include "opennurbs_point.h"

class ON_Xform;

// Geometry shared by the point arrays; P is the point type.
template <class P>
class ON_PointArrayBase : public ON_SimpleArray<P> {
public:
    using ON_SimpleArray<P>::ON_SimpleArray;
    ON_BoundingBox BoundingBox() const
    {
        ON_BoundingBox bbox;
        GetBBox(&bbox.m_min.x, &bbox.m_max.x, false);
        return bbox;
    }
    bool GetBBox(double* boxmin, double* boxmax, bool bGrowBox = false) const
    {
        ON_BoundingBox bbox;
        if (bGrowBox) {
            bbox = ON_BoundingBox(ON_3dPoint::Origin, ON_3dPoint::Origin);
            // NOLINTNEXTLINE(misc-redundant-expression): P::dimension is 3 only for some point types
            for (int k = 0; k < P::dimension && k < 3; ++k) {
                bbox.m_min[k] = boxmin[k];
                bbox.m_max[k] = boxmax[k];
            }
        }
        for (int i = 0; i < this->Count(); ++i) bbox.Set(ON_3dPoint((*this)[i]), true);
        if (!bbox.IsValid()) return false;
        // NOLINTNEXTLINE(misc-redundant-expression): P::dimension is 3 only for some point types
        for (int k = 0; k < P::dimension && k < 3; ++k) {
            boxmin[k] = bbox.m_min[k];
            boxmax[k] = bbox.m_max[k];
        }
        return true;
    }
    bool Transform(const ON_Xform& xform)
    {
        for (P& p : *this) p.Transform(xform);
        return true;
    }
    void Reverse() { ON_SimpleArray<P>::Reverse(); }
    // Sum of segment lengths of the polyline through the points.
    double Length() const
    {
        double s = 0.0;
        for (int i = 1; i < this->Count(); ++i) s += (*this)[i - 1].DistanceTo((*this)[i]);
        return s;
    }
};

class ON_3dPointArray : public ON_PointArrayBase<ON_3dPoint> {
public:
    using ON_PointArrayBase::ON_PointArrayBase;
    ON_3dPointArray() = default;
    bool Rotate(double sin_angle, double cos_angle, const ON_3dVector& axis, const ON_3dPoint& center);
    bool Rotate(double angle, const ON_3dVector& axis, const ON_3dPoint& center);
    bool Translate(const ON_3dVector& delta);
    bool SwapCoordinates(int i, int j);
};

class ON_2dPointArray : public ON_PointArrayBase<ON_2dPoint> {
public:
    using ON_PointArrayBase::ON_PointArrayBase;
    ON_2dPointArray() = default;
    bool Translate(const ON_2dVector& delta);
};

class ON_3fPointArray : public ON_PointArrayBase<ON_3fPoint> {
public:
    using ON_PointArrayBase::ON_PointArrayBase;
    ON_3fPointArray() = default;
};
