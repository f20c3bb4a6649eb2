#pragma once
#include <afx.h>
#include <opennurbs.h>

#include <memory>
#include <string>

#include "KyMeshExport.h"

namespace Ky {

// Wide strings: a 64-bit length in UTF-16 code units, then the code units; no terminator.
KY_MESH_API CArchive& operator<<(CArchive& ar, const std::wstring& s);
KY_MESH_API CArchive& operator>>(CArchive& ar, std::wstring& s);

// openNURBS values, written inline by openNURBS itself. A failed read throws CArchiveException.
KY_MESH_API CArchive& operator<<(CArchive& ar, const ON_2dPoint& v);
KY_MESH_API CArchive& operator>>(CArchive& ar, ON_2dPoint& v);
KY_MESH_API CArchive& operator<<(CArchive& ar, const ON_Color& v);
KY_MESH_API CArchive& operator>>(CArchive& ar, ON_Color& v);
KY_MESH_API CArchive& operator<<(CArchive& ar, const ON_Plane& v);
KY_MESH_API CArchive& operator>>(CArchive& ar, ON_Plane& v);
KY_MESH_API CArchive& operator<<(CArchive& ar, const ON_Arc& v);
KY_MESH_API CArchive& operator>>(CArchive& ar, ON_Arc& v);
KY_MESH_API CArchive& operator<<(CArchive& ar, const ON_Xform& v);
KY_MESH_API CArchive& operator>>(CArchive& ar, ON_Xform& v);

// openNURBS objects: stored when the archive stores, loaded when it loads. Curves and surfaces
// carry openNURBS's object record; an empty pointer cannot be stored (CArchiveException, nothing
// written). A material is written without a record; an empty one stores as the default material
// and loads into a new one.
KY_MESH_API CArchive& operator&(CArchive& ar, std::shared_ptr<ON_Curve>& p);
KY_MESH_API CArchive& operator&(CArchive& ar, std::shared_ptr<ON_Surface>& p);
KY_MESH_API CArchive& operator&(CArchive& ar, std::shared_ptr<ON_Material>& p);

}  // namespace Ky
