/*
 * Describes a voxel block by an origin and three edge vectors, with an offset and channel names
 * beside them. The vectors need not be perpendicular, so the box and the transform work on corner
 * points. Copying takes all of these fields.
 */
#include "kymodel/KymIVoxel.h"

#include <stdexcept>

#include "ModelSerialize.h"
#include "kymodel/KymModel.h"

namespace Ky {

KY_IMPLEMENT_SERIAL_ABSTRACT(KymIVoxel, KymShape, KymSchema)

void KymIVoxel::SetOrigin(const ON_3dPoint& origin)
{
    // Taken before the notice, which may change what `origin` refers to.
    const ON_3dPoint value = origin;
    m_origin = value;
}

void KymIVoxel::SetVectors(const ON_3dVector& x, const ON_3dVector& y, const ON_3dVector& z)
{
    m_vectorX = x;
    m_vectorY = y;
    m_vectorZ = z;
}

void KymIVoxel::SetChannelNames(const std::vector<std::wstring>& names)
{
    m_channelNames.CountChange();
    // Assigning the list to itself is skipped, but still counts as a change.
    if (&names != &m_channelNames.Get()) m_channelNames.GetUncounted() = names;
}

bool KymIVoxel::CalcBoundingBox(ON_BoundingBox& box) const
{
    const ON_3dPoint& o = m_origin.Get();
    const ON_3dVector &x = m_vectorX.Get(), &y = m_vectorY.Get(), &z = m_vectorZ.Get();
    box = ON_BoundingBox(o, o);
    // All eight corners matter, as the block may be skew. With origin (0, 0, 0) and vectors (2, 1,
    // 0), (-1, 2, 0) and (0, 0, 3), the box runs from (-1, 0, 0) to (2, 3, 3).
    for (const ON_3dPoint& corner : {o + x, o + y, o + z, o + x + y, o + y + z, o + z + x, o + x + y + z})
        box.Set(corner, true);
    return true;
}

bool KymIVoxel::Transform(const ON_Xform& xform, std::set<void*>& visited)
{
    if (!visited.insert(this).second) return true;
    const ON_3dPoint& o = m_origin.Get();
    // End points are moved instead of vectors, so a shift cancels out in the differences below.
    // All four are computed before m_origin changes, because `o` refers to it.
    ON_3dPoint p0 = o, px = o + m_vectorX.Get(), py = o + m_vectorY.Get(), pz = o + m_vectorZ.Get();
    for (ON_3dPoint* p : {&p0, &px, &py, &pz}) p->Transform(xform);
    m_origin = p0;
    m_vectorX = px - p0;
    m_vectorY = py - p0;
    m_vectorZ = pz - p0;
    // A vector flattened to exactly zero gives false, though the new values are already stored.
    for (const auto* v : {&m_vectorX.Get(), &m_vectorY.Get(), &m_vectorZ.Get()})
        if (v->x == 0 && v->y == 0 && v->z == 0) return false;
    return true;
}

bool KymIVoxel::DeepCopy(boost::intrusive_ptr<KymIVoxel> copy, KyuDuplicateMap& map) const
{
    const bool bOk = KymShape::DeepCopy(copy, map);
    copy->m_origin = m_origin.Get();
    copy->m_vectorX = m_vectorX.Get();
    copy->m_vectorY = m_vectorY.Get();
    copy->m_vectorZ = m_vectorZ.Get();
    copy->m_nOffset = m_nOffset.Get();
    copy->m_channelNames = m_channelNames.Get();
    return bOk;
}

boost::intrusive_ptr<KymModelObject> KymIVoxel::OnDuplicate(KyuDuplicateMap& map,
                                                            boost::intrusive_ptr<KymModel> model) const
{
    return DuplicateAs<KymIVoxel>(map, std::move(model));
}

void KymIVoxel::Serialize(CArchive& ar)
{
    KymShape::Serialize(ar);
    throw std::runtime_error("KymIVoxel::Serialize() is not implemented.");
}

}  // namespace Ky
