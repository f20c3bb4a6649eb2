#include "kymodel/ModelHooks.h"

namespace Ky {

KyuHook<KymBodyTessellation>& BodyTessellationHook()
{
    static constinit KyuHook<KymBodyTessellation> hook("the body tessellation");
    return hook;
}

KyuHook<KymFaceMeshInBody>& FaceMeshInBodyHook()
{
    static constinit KyuHook<KymFaceMeshInBody> hook("the face mesh lookup of a body mesh");
    return hook;
}

KyuHook<const KymOctreeStore&()>& OctreeStoreHook()
{
    static constinit KyuHook<const KymOctreeStore&()> hook("the octree store");
    return hook;
}

KyuHook<KymImageFileReading>& ImageFileReadingHook()
{
    static constinit KyuHook<KymImageFileReading> hook("the image file reader");
    return hook;
}

KyuHook<KymImageFileWriting>& ImageFileWritingHook()
{
    static constinit KyuHook<KymImageFileWriting> hook("the image file writer");
    return hook;
}

}  // namespace Ky
