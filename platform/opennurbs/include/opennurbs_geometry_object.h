#pragma once
// ON_Geometry: the base of every object with a place in space.
#include "opennurbs_bounding_box.h"
#include "opennurbs_object.h"

class ON_Geometry : public ON_Object {
    ON_OBJECT_DECLARE(ON_Geometry);

public:
    ON_Geometry() = default;
    ON_Geometry(const ON_Geometry&) = default;
    ON_Geometry& operator=(const ON_Geometry&) = default;
    ~ON_Geometry() override = default;

    // 3 unless a class says otherwise (2-D curves say 2).
    virtual int Dimension() const;
    // Box of the object; grows boxmin/boxmax when bGrowBox is true and they hold a valid box.
    virtual bool GetBBox(double* boxmin, double* boxmax, bool bGrowBox = false) const;
    virtual bool GetTightBoundingBox(ON_BoundingBox& tight_bbox, bool bGrowBox = false,
                                     const ON_Xform* xform = nullptr) const;
    bool GetBoundingBox(ON_BoundingBox& bbox, bool bGrowBox = false) const;
    bool GetBoundingBox(ON_3dPoint& bbox_min, ON_3dPoint& bbox_max, bool bGrowBox = false) const;
    ON_BoundingBox BoundingBox() const;
    // Forgets a cached box, so that the next box query computes it anew; classes without a cache do nothing.
    virtual void ClearBoundingBox() {}

    // Derived classes transform their data, then call ON_Geometry::Transform for the user data.
    virtual bool Transform(const ON_Xform& xform);
    virtual bool IsDeformable() const { return false; }
    virtual bool MakeDeformable() { return false; }
    virtual bool SwapCoordinates(int i, int j);
    bool Translate(const ON_3dVector& translation_vector);
    bool Rotate(double sin_angle, double cos_angle, const ON_3dVector& rotation_axis,
                const ON_3dPoint& rotation_center);
    bool Rotate(double rotation_angle, const ON_3dVector& rotation_axis, const ON_3dPoint& rotation_center);
    bool Scale(double scale_factor);
    virtual bool HasBrepForm() const { return false; }
};
