#pragma once
// Rigid transforms as a translation and a rotation quaternion, in both orders, and their interpolation.
#include "kyfoundation/Quaternion.h"
#include "opennurbs.h"

namespace Ky {

// out = Translation(t) × Rotation(q): rotate first, then translate.
void ComposeMatrixTranslateAfterRotate(const ON_3dVector& t, const quaternion& q, ON_Xform& out);
// out = Rotation(q) × Translation(t): translate first, then rotate.
void ComposeMatrixRotateAfterTranslate(const ON_3dVector& t, const quaternion& q, ON_Xform& out);
// The inverses of the compositions for rigid matrices (scale is not removed).
void DecomposeMatrixTranslateAfterRotate(const ON_Xform& m, ON_3dVector& t, quaternion& q);
void DecomposeMatrixRotateAfterTranslate(const ON_Xform& m, ON_3dVector& t, quaternion& q);
// Linear in the translations, spherical in the rotations, composed as Translation × Rotation.
void Interpol(double s, const ON_Xform& from, const ON_Xform& to, ON_Xform& out);

}  // namespace Ky
