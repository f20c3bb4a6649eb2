// The stamps of the creator's position and leaf-id images.
#include "kyvoxel/SliceGeometryStamp.h"

#include "kyvoxel/Slicer.h"

namespace Ky {

namespace {

// Reduces a slicer to values that can be compared later: its class, shape, image size and
// encoding, plus its geometry. A plane slicer is told by its raster origin and pixel steps, an
// axis slicer by axis and index, and other classes by object identity. The leaf stamp likewise
// pairs a store's identity with a depth.
template <int K>
bool StampAxisSlicer(const ISlicer& slicer, SliceGeometryStamp& stamp)
{
    const auto* axis = dynamic_cast<const AxisSlicer<K>*>(&slicer);
    if (!axis) return false;
    stamp.axis = K;
    stamp.index = axis->GetIndex();
    return true;
}

}  // namespace

SliceGeometryStamp SliceGeometryStamp::Of(const std::shared_ptr<const ISlicer>& slicer, SlicePositionEncoding encoding)
{
    SliceGeometryStamp stamp;
    // The slicer must not be null. A type_info lives until the program ends, so its address can be
    // kept.
    stamp.slicerClass = &typeid(*slicer);
    stamp.shape = slicer->m_shape;
    stamp.width = slicer->m_width;
    stamp.height = slicer->m_height;
    stamp.encoding = encoding;
    if (const auto* plane = dynamic_cast<const PlaneSlicer*>(slicer.get())) {
        const ON_3dPoint& o = plane->GetRasterOrigin();
        const ON_3dVector& u = plane->GetPixelStepX();
        const ON_3dVector& v = plane->GetPixelStepY();
        stamp.frame = {o.x, o.y, o.z, u.x, u.y, u.z, v.x, v.y, v.z};
    } else if (!StampAxisSlicer<0>(*slicer, stamp) && !StampAxisSlicer<1>(*slicer, stamp) &&
               !StampAxisSlicer<2>(*slicer, stamp)) {
        // A slicer of another class is known only by itself.
        stamp.byIdentity = true;
        stamp.slicer = slicer;
    }
    return stamp;
}

bool SliceGeometryStamp::operator==(const SliceGeometryStamp& other) const
{
    // A stamp without a class equals nothing, not even itself.
    if (!slicerClass || !other.slicerClass || *slicerClass != *other.slicerClass) return false;
    // The frame must match exactly, with no tolerance.
    if (shape != other.shape || width != other.width || height != other.height || frame != other.frame ||
        axis != other.axis || index != other.index || encoding != other.encoding)
        return false;
    if (byIdentity != other.byIdentity) return false;
    if (!byIdentity) return true;
    // Neither owner ordering before the other means both share one control block. The expiry tests
    // come first because two empty references would also pass that check.
    return !slicer.expired() && !other.slicer.expired() && !slicer.owner_before(other.slicer) &&
           !other.slicer.owner_before(slicer);
}

bool SliceLeafStamp::Matches(const std::shared_ptr<const KyaOctreeVoxel>& current, unsigned char currentDepth) const
{
    // A null current store or an expired stamped one never matches.
    return current && !store.expired() && !store.owner_before(current) && !current.owner_before(store) &&
           depth == currentDepth;
}

}  // namespace Ky
