#pragma once
// The projection, viewing and rotation builders of Matrix.h in double precision, as ON_Xform
// (m_xform[row][column], applied to column vectors): the same entries as their matrix44 forms.
#include "opennurbs.h"

namespace Ky {

ON_Xform TranslateMatrix(double x, double y, double z);
ON_Xform RotateRadMatrix(const ON_3dVector& axis, double angle);
// 'x', 'y' or 'z' in either case; another letter leaves the 3×3 block 0.
ON_Xform RotateRadMatrix(char axis, double angle);
// The rotation about the axis through `center`.
ON_Xform RotateRadMatrix(const ON_3dVector& center, const ON_3dVector& axis, double angle);
ON_Xform FrustumMatrix(double left, double right, double bottom, double top, double nearVal, double farVal);
ON_Xform OrthoMatrix(double left, double right, double bottom, double top, double nearVal, double farVal);
ON_Xform PerspectiveMatrix(double fovy, double aspect, double nearVal, double farVal);
ON_Xform LookAtMatrix(const ON_3dPoint& eye, const ON_3dPoint& center, const ON_3dVector& up);
ON_Xform OrthoNormalMatrix(const ON_3dVector& xAxis, const ON_3dVector& yAxis, const ON_3dVector& zAxis);

}  // namespace Ky
