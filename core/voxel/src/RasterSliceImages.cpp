// The creator's grayscale and colour images: the request built, then the shape's kind chosen and the image
// taken out of the request.
#include <kymodel/KymOctree.h>
#include <kymodel/KymRasterImage3D.h>

#include <stdexcept>

#include "kyvoxel/KyaRasterSliceImageCreator.h"
#include "kyvoxel/SliceVolumeSetup.h"
#include "kyvoxel/Slicer.h"
#include "kyvoxel/VoxelDowncast.h"

namespace Ky {

// The branches return nothing themselves; the image comes back through request.m_result. The final
// any_cast needs exactly this pointer type there and throws boost::bad_any_cast otherwise, which
// is also how a voxel of neither kind or an image without volumes ends when the request is new.
template <class Out>
std::shared_ptr<boost::multi_array<Out, 2>> KyaRasterSliceImageCreator::GetSliceImage_DispatchShapeType(
    Params& request, boost::intrusive_ptr<const KymIVoxel> voxel, Slice::ShapeType shapeType) const
{
    if (auto image = VoxelDowncast<KymRasterImage3D>(voxel)) {
        GetRasterImageSlice<Out>(request, std::move(image));
    } else if (auto octree = VoxelDowncast<KymOctree>(voxel)) {
        // Tested before the slicer, so a request with an axis slice is refused for an octree even
        // if it has a slicer too. Raster images take both forms of request.
        if (request.m_axisSlice) throw std::runtime_error("unsupported octree layer");
        if (request.m_slicer) SliceOctreeSetup<Out>(*this, request, std::move(octree), shapeType);
    }
    return boost::any_cast<std::shared_ptr<boost::multi_array<Out, 2>>>(request.m_result);
}

// Resolves the volume's element type at run time: the dispatch hands the typed volume to the
// visitor, which carries the creator, the request and the image. The visitor holds only a pointer
// to the request, which must stay alive until the dispatch returns.
template <class Out>
void KyaRasterSliceImageCreator::GetRasterImageSlice(Params& request,
                                                     boost::intrusive_ptr<const KymRasterImage3D> image) const
{
    // This shared pointer keeps the volume alive during the dispatch, even if the image is given
    // another one meanwhile.
    const std::shared_ptr<const KyaAnyVoxel> volume = image->GetAnyVolumes();
    if (!volume) return;
    const SliceVolumeVisitor<Out> visitor{this, &request, std::move(image)};
    SliceVolumeTypeDispatch<Out>(*volume, visitor);
}

// The template bodies are in this source file, so a further output type needs its own
// instantiations here or callers elsewhere fail to link.
template std::shared_ptr<boost::multi_array<Gray, 2>> KyaRasterSliceImageCreator::GetSliceImage_DispatchShapeType<Gray>(
    Params&, boost::intrusive_ptr<const KymIVoxel>, Slice::ShapeType) const;
template std::shared_ptr<boost::multi_array<Color, 2>>
KyaRasterSliceImageCreator::GetSliceImage_DispatchShapeType<Color>(Params&, boost::intrusive_ptr<const KymIVoxel>,
                                                                   Slice::ShapeType) const;
template void KyaRasterSliceImageCreator::GetRasterImageSlice<Gray>(Params&,
                                                                    boost::intrusive_ptr<const KymRasterImage3D>) const;
template void KyaRasterSliceImageCreator::GetRasterImageSlice<Color>(
    Params&, boost::intrusive_ptr<const KymRasterImage3D>) const;

// Gray has to be the same type as unsigned char, because the dispatch's pointer is returned
// without conversion. A voxel frame without volume makes the PlaneSlicer constructor throw before
// any sampling.
std::shared_ptr<boost::multi_array<unsigned char, 2>> KyaRasterSliceImageCreator::GetRasterSliceGrayScaleImage(
    const ON_Plane& plane, bool flip, boost::intrusive_ptr<const KymIVoxel> voxel, Slice::ShapeType shapeType) const
{
    Params request;
    // The slicer gets a copy of the pointer, since `voxel` is still needed for the dispatch, which
    // takes it over by move.
    request.m_slicer = std::make_shared<PlaneSlicer>(plane, voxel, shapeType);
    request.m_flip = flip;
    request.m_directConversion = true;
    return GetSliceImage_DispatchShapeType<Gray>(request, std::move(voxel), shapeType);
}

// Sets an axis and index in place of a slicer, so no plane raster is computed. Neither number is
// range-checked here.
std::shared_ptr<boost::multi_array<unsigned char, 2>> KyaRasterSliceImageCreator::GetRasterSliceGrayScaleImage(
    int axis, int index, bool flip, boost::intrusive_ptr<const KymRasterImage3D> image,
    Slice::ShapeType shapeType) const
{
    Params request;
    request.m_flip = flip;
    request.m_directConversion = true;
    request.m_axisSlice = std::pair{axis, index};
    return GetSliceImage_DispatchShapeType<Gray>(request, std::move(image), shapeType);
}

// Differs from the grayscale form in passing a drawer and leaving m_directConversion at its
// default. The drawer is a raw pointer that is not owned, so the caller must keep it alive for the
// whole call.
std::shared_ptr<boost::multi_array<ON_Color, 2>> KyaRasterSliceImageCreator::GetRasterSliceColorImage(
    const ON_Plane& plane, bool flip, boost::intrusive_ptr<const KymIVoxel> voxel, const KyvModelDrawer* drawer,
    Slice::ShapeType shapeType) const
{
    Params request;
    request.m_slicer = std::make_shared<PlaneSlicer>(plane, voxel, shapeType);
    request.m_flip = flip;
    request.m_drawer = drawer;
    return GetSliceImage_DispatchShapeType<Color>(request, std::move(voxel), shapeType);
}

std::shared_ptr<boost::multi_array<ON_Color, 2>> KyaRasterSliceImageCreator::GetRasterSliceColorImage(
    int axis, int index, bool flip, boost::intrusive_ptr<const KymRasterImage3D> image, const KyvModelDrawer* drawer,
    Slice::ShapeType shapeType) const
{
    Params request;
    request.m_flip = flip;
    request.m_drawer = drawer;
    // Only raster images can reach the dispatch with this set from here, as the parameter type
    // rules out octrees.
    request.m_axisSlice = std::pair{axis, index};
    return GetSliceImage_DispatchShapeType<Color>(request, std::move(image), shapeType);
}

}  // namespace Ky
