// Version-4 archives cannot hold extrusions: they are written as the brep, sum surface or NURBS surface that
// openNURBS puts in their place. Everything else this library holds is written as it is.
#include <cstdio>
#include <memory>

#include "opennurbs.h"
#include "opennurbs_extrusion.h"

ON_Object* ON_V4ArchiveForm(const ON_Object& object)
{
    const ON_Extrusion* extrusion = ON_Extrusion::Cast(&object);
    if (!extrusion) return nullptr;
    if (extrusion->IsCapped() != 0 || extrusion->ProfileCount() >= 2)
        if (ON_Brep* brep = extrusion->BrepForm(nullptr, true)) return brep;
    if (ON_SumSurface* sum = extrusion->SumSurfaceForm()) return sum;
    std::unique_ptr<ON_NurbsSurface> nurbs(new ON_NurbsSurface());
    if (extrusion->GetNurbForm(*nurbs) > 0) return nurbs.release();
    return nullptr;
}

ON_wString ON_V4LayerName(const ON_Layer& layer)
{
    if (layer.m_parent_layer_id == ON_nil_uuid) return layer.m_name;
    const std::uint16_t mark = ON_CRC16(0, sizeof(ON_UUID), &layer.m_parent_layer_id);
    wchar_t suffix[16];
    std::swprintf(suffix, 16, L" (%04x)", static_cast<unsigned int>(mark));
    return layer.m_name + suffix;
}
