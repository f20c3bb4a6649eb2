#pragma once
// Operations the model's classes carry whose work lives in upper layers: a body's tessellation and the face meshes
// of a body mesh (tessellation/), the octree store of an octree shape (voxel/), and the image files of textures
// (render/, above the kernel: images are Qt's). Each upper layer installs its part when the library loads; see
// kyfoundation/KyuHook.h.
#include <KyaMeshPrimitive.h>
#include <opennurbs.h>

#include <boost/intrusive_ptr.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kyfoundation/KyuHook.h"

namespace ATL {
class CImage;
}

namespace Ky {

class KyaOctreeVoxel;
class KyaTessellateObserver;
class KymBody;
class KymFace;
namespace Stored {
struct Octant;
struct OctreeParamter;
}  // namespace Stored

// The body's mesh at the given tolerances, or null when no face gave a mesh; throws what the tessellation throws.
using KymBodyTessellation = boost::intrusive_ptr<KyaMesh>(KymBody& body, double distTole, double creaseAngle,
                                                          double curveTole, KyaTessellateObserver* observer);
KyuHook<KymBodyTessellation>& BodyTessellationHook();

// The face's mesh inside a body mesh; null when the primitive is not a body mesh or has no mesh of the face.
using KymFaceMeshInBody = boost::intrusive_ptr<const KyaMesh>(const KyaMesh& bodyMesh, const KymFace& face);
KyuHook<KymFaceMeshInBody>& FaceMeshInBodyHook();

// What an octree shape asks of its store.
class KymOctreeStore {
public:
    virtual ~KymOctreeStore() = default;
    virtual std::shared_ptr<KyaOctreeVoxel> Empty() const = 0;
    // The store of these octants and the frame it spans; throws what the store's construction throws.
    virtual std::shared_ptr<KyaOctreeVoxel> Build(const Stored::OctreeParamter& parameter,
                                                  const std::vector<Stored::Octant>& octants,
                                                  std::array<ON_3dVector, 3>& vectors, ON_3dPoint& origin) const = 0;
    virtual std::shared_ptr<KyaOctreeVoxel> Copy(const KyaOctreeVoxel& store) const = 0;
    virtual std::uint32_t LeafSize(const KyaOctreeVoxel& store) const = 0;
    // Both fill the store's shape cache.
    virtual std::array<std::size_t, 3> ShapeInVoxelView(KyaOctreeVoxel& store) const = 0;
    virtual std::array<std::size_t, 3> ShapeAtDepthMax(KyaOctreeVoxel& store) const = 0;
    virtual bool HasSegments(const KyaOctreeVoxel& store) const = 0;
    virtual std::array<std::size_t, 3> Position(std::uint64_t key) const = 0;
};
KyuHook<const KymOctreeStore&()>& OctreeStoreHook();

// The image of the file: TGA, or a format the image readers know; null when it cannot be read.
using KymImageFileReading = std::shared_ptr<const ATL::CImage>(const std::wstring& path);
KyuHook<KymImageFileReading>& ImageFileReadingHook();

// Writes the image to `path` in the format its extension names; false on failure.
using KymImageFileWriting = bool(const ATL::CImage& image, const std::wstring& path);
KyuHook<KymImageFileWriting>& ImageFileWritingHook();

}  // namespace Ky
