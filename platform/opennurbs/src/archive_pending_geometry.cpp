// Archive forms of the curve and surface classes: written by the 3dm archive code.
#include "opennurbs_geometry.h"

#define ON_GEOMETRY_ARCHIVE_PENDING(cls)                        \
    bool cls::Write(ON_BinaryArchive&) const { return false; } \
    bool cls::Read(ON_BinaryArchive&) { return false; }

ON_GEOMETRY_ARCHIVE_PENDING(ON_NurbsCurve)
ON_GEOMETRY_ARCHIVE_PENDING(ON_NurbsSurface)
ON_GEOMETRY_ARCHIVE_PENDING(ON_PolyCurve)
ON_GEOMETRY_ARCHIVE_PENDING(ON_LineCurve)
ON_GEOMETRY_ARCHIVE_PENDING(ON_PolylineCurve)
ON_GEOMETRY_ARCHIVE_PENDING(ON_ArcCurve)
ON_GEOMETRY_ARCHIVE_PENDING(ON_PlaneSurface)
ON_GEOMETRY_ARCHIVE_PENDING(ON_SumSurface)
ON_GEOMETRY_ARCHIVE_PENDING(ON_RevSurface)
ON_GEOMETRY_ARCHIVE_PENDING(ON_CurveOnSurface)
