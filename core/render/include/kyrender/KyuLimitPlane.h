#pragma once
// A rectangle in space: a plane with a width along its x axis and a height along its y axis, centred on its
// origin. Ordered, so that it can key ordered containers.
#include <opennurbs.h>

namespace Ky {

class KyuLimitPlane : public ON_Plane {
public:
    KyuLimitPlane() = default;
    KyuLimitPlane(const ON_Plane& plane) : ON_Plane(plane) {}
    KyuLimitPlane(const KyuLimitPlane&) = default;
    KyuLimitPlane& operator=(const KyuLimitPlane&) = default;
    virtual ~KyuLimitPlane();

    double Width() const { return m_width; }
    double Height() const { return m_height; }
    void SetWidth(double width) { m_width = width; }
    void SetHeight(double height) { m_height = height; }

    bool operator==(const KyuLimitPlane& other) const;
    bool operator!=(const KyuLimitPlane& other) const { return !(*this == other); }
    // Origin, x, y and z axes, width, height: the first that differs decides.
    bool operator<(const KyuLimitPlane& other) const;

    // The plane is transformed; the sizes scale by the lengths of the transformed world x and y axes.
    bool Transform(const ON_Xform& xform);

private:
    double m_width = 0.0;
    double m_height = 0.0;
};

}  // namespace Ky
