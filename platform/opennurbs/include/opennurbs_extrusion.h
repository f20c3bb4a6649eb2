#pragma once
// ON_Extrusion: planar profiles swept along a line segment, with optional caps and mitred ends. The profile lies
// in its xy plane with (0,0) on the path; the surface parameters are (profile, path) unless transposed.
#include "opennurbs_line.h"
#include "opennurbs_surface.h"
#include "opennurbs_xform.h"

class ON_Brep;
class ON_Layer;
class ON_SumSurface;

class ON_Extrusion : public ON_Surface {
    ON_OBJECT_DECLARE(ON_Extrusion);

public:
    ON_Extrusion();
    ON_Extrusion(const ON_Extrusion& src);
    ON_Extrusion& operator=(const ON_Extrusion& src);
    ~ON_Extrusion() override;
    void Destroy();

    ON::object_type ObjectType() const override { return ON::extrusion_object; }
    bool IsValid(ON_TextLog* text_log = nullptr) const override;
    int Dimension() const override { return 3; }
    bool GetBBox(double* boxmin, double* boxmax, bool bGrowBox = false) const override;
    bool Transform(const ON_Xform& xform) override;
    bool Write(ON_BinaryArchive& archive) const override;
    bool Read(ON_BinaryArchive& archive) override;
    bool HasBrepForm() const override { return true; }

    // The path: the line, the part of it used and the profile's up direction.
    bool SetPathAndUp(ON_3dPoint A, ON_3dPoint B, ON_3dVector up);
    ON_3dPoint PathStart() const;
    ON_3dPoint PathEnd() const;
    ON_3dVector PathTangent() const;
    // 1 when the path runs along the surface's second parameter (not transposed), 0 otherwise.
    int PathParameter() const { return m_bTransposed ? 0 : 1; }
    int ProfileParameter() const { return m_bTransposed ? 1 : 0; }

    // Profiles: the first is the outer one; further ones are holes (closed, clockwise).
    int ProfileCount() const;
    // Takes ownership; the profile is made 2-dimensional.
    bool SetOuterProfile(ON_Curve* outer_profile, bool bCap);
    bool AddInnerProfile(ON_Curve* inner_profile);
    // Profile i (null when out of range); a pointer into m_profile.
    const ON_Curve* Profile(int profile_index) const;
    // 0 none, 1 bottom, 2 top, 3 both.
    int IsCapped() const;
    // Bit 1: the start is mitred; bit 2: the end is mitred.
    int IsMitered() const;
    bool IsSolid() const { return IsCapped() == 3; }

    // The transformation from profile coordinates to world coordinates at path fraction s in [0,1].
    bool GetProfileTransformation(double s, ON_Xform& xform) const;
    // The rotation part (frame and mitre rotation) and the 2-D mitre scale of one end (0 start, 1 end).
    bool GetEndTransformations(int end, ON_Xform& rot3d, ON_Xform& scale2d) const;

    // Surface interface.
    ON_Interval Domain(int dir) const override;
    bool SetDomain(int dir, double t0, double t1) override;
    int SpanCount(int dir) const override;
    bool GetSpanVector(int dir, double* span_vector) const override;
    int Degree(int dir) const override;
    bool IsClosed(int dir) const override;
    bool IsPeriodic(int dir) const override;
    bool Reverse(int dir) override;
    bool Transpose() override;
    bool Evaluate(double s, double t, int der_count, int v_stride, double* v, int quadrant = 0,
                  int* hint = nullptr) const override;
    int GetNurbForm(ON_NurbsSurface& nurbs_surface, double tolerance = 0.0) const override;
    int HasNurbForm() const override;

    // The sum surface of the profile and the path; null when mitred or without a profile. The caller owns it.
    ON_SumSurface* SumSurfaceForm(ON_SumSurface* sum_surface = nullptr) const;
    // The brep: one side face per smooth piece of each profile, and the caps. The caller owns it.
    ON_Brep* BrepForm(ON_Brep* brep = nullptr, bool bSmoothFaces = true) const;

    ON_Line m_path;
    ON_Interval m_t = ON_Interval(0.0, 1.0);
    ON_3dVector m_up = ON_3dVector(0.0, 0.0, 0.0);
    bool m_bHaveN[2] = {false, false};
    ON_3dVector m_N[2] = {ON_3dVector(0.0, 0.0, 0.0), ON_3dVector(0.0, 0.0, 0.0)};
    ON_Interval m_path_domain = ON_Interval(0.0, 1.0);
    bool m_bTransposed = false;
    ON_Curve* m_profile = nullptr;
    int m_profile_count = 0;
    bool m_bCap[2] = {false, false};

private:
    bool GetEndFrame(int end, ON_Xform& frame) const;
};

// What a version-4 archive holds in place of an object that version 4 does not know (an extrusion becomes its
// brep, sum surface or NURBS surface); null when the object is written as it is. The caller owns the result.
ON_Object* ON_V4ArchiveForm(const ON_Object& object);

// The name a layer gets in a version-4 archive written from a newer model: version 4 has no layer tree, so a
// sub-layer's name carries a four-digit mark of its parent, "NAME (xxxx)".
ON_wString ON_V4LayerName(const ON_Layer& layer);
