#pragma once
// The value records that cross the library's border.
#include <array>
#include <cstdint>
#include <vector>

#include "opennurbs.h"

namespace KyHLR {

struct ProjectorCriteria {
    bool m_bSilhouette = false;
    bool m_bConcaveSharpEdge = false;
    bool m_bConvexSharpEdge = false;
    bool m_bHiddenLine = false;
    bool m_bPerFaceMesh = false;
    double m_dSharpEdgeAngle = 135.0;  // degrees
};

// One indexed triangle list; indices are zero-based into m_vertices and read as unsigned.
struct Polygon3D {
    using Triangle = std::array<std::int32_t, 3>;
    std::vector<ON_3dPoint> m_vertices;
    std::vector<Triangle> m_triangles;
};

struct UserPolyline {
    std::vector<ON_3dPoint> m_points;
    int m_type;
};

struct StrokeLine {
    std::vector<ON_2dPoint> m_points;
    int m_type;
};

}  // namespace KyHLR
