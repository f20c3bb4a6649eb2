/*
 * Turns the bodies of a model into meshes in world position for the hidden-line removal, one set
 * per instance path. For each path a cached tessellation of the body is preferred, with the body's
 * own mesh shapes as the fallback. Only the vertices are computed anew for each placement; the
 * other arrays are shared between the copies and their source.
 */
#include "merovant/DrawingMeshes.h"

#include <kymodel/KyaVisitors.h>
#include <kymodel/KymBody.h>
#include <kymodel/KymInstance.h>

#include <algorithm>
#include <map>
#include <memory>

#include "merovant/InstancePath.h"

namespace {

// The arrays are never written through these: the hidden-line removal only reads them.
template <class T>
std::shared_ptr<T> SharedCachedArray(const std::shared_ptr<const T>& array)
{
    // The cast shares ownership instead of copying, so a write through the result would change the
    // source mesh too. A null array stays null.
    return std::const_pointer_cast<T>(array);
}

}  // namespace

double DrawingTolerance(const Ky::KymModel& model)
{
    ON_BoundingBox box;
    const auto root = model.GetRootInstance();
    // Zero means there is no extent to measure; CalcSilhouetteSvg then skips the tessellation.
    if (!root || !root->CalcBoundingBox(box, false, false) || !box.IsValid()) return 0.0;
    const ON_3dVector diagonal = box.m_max - box.m_min;
    // The longest side of the box sets the scale: 100 x 50 x 20 gives 0.02.
    return 0.0002 * std::max({diagonal.x, diagonal.y, diagonal.z});
}

boost::intrusive_ptr<Ky::KymMesh> MovedMeshCopy(const Ky::KyaMesh& source, const ON_Xform& xform, Ky::KymModel& scratch,
                                                const Ky::KyaMesh* arrays)
{
    // The vertices below still come from source, since they must be moved from their unplaced
    // position; arrays may already be placed and would be moved twice.
    const Ky::KyaMesh& from = arrays ? *arrays : source;
    boost::intrusive_ptr<Ky::KyaMesh> primitive(new Ky::KyaMesh);
    if (const auto vertices = source.GetVertexArray()) {
        auto moved = std::make_shared<Ky::KyaMeshPrimitive::VertexArray>();
        moved->reserve(vertices->size());
        // Order and count stay the same, so the shared index arrays still fit the moved vertices.
        for (const ON_3dPoint& p : *vertices) moved->push_back(xform * p);
        primitive->SetVertexArray(std::move(moved));
    }
    primitive->SetVertexIndexArray(SharedCachedArray(from.GetVertexIndexArray()));
    primitive->SetNormalArray(SharedCachedArray(from.GetNormalArray()));
    primitive->SetNormalIndexArray(SharedCachedArray(from.GetNormalIndexArray()));
    primitive->SetColorArray(SharedCachedArray(from.GetColorArray()));
    primitive->SetColorIndexArray(SharedCachedArray(from.GetColorIndexArray()));
    primitive->SetTextureUVArray(SharedCachedArray(from.GetTextureUVArray()));
    primitive->SetTextureUVIndexArray(SharedCachedArray(from.GetTextureUVIndexArray()));
    primitive->SetUVArray(SharedCachedArray(from.GetUVArray()));
    primitive->SetCreaseAngle(from.GetCreaseAngle());
    auto mesh = scratch.Create<Ky::KymMesh>();
    mesh->SetPrimitive(std::move(primitive));
    return mesh;
}

std::vector<boost::intrusive_ptr<Ky::KymMesh>> CollectPlacedDrawingMeshes(const Ky::KymModel& model, double tolerance,
                                                                          Ky::KymModel& scratch)
{
    Ky::KyaBodyCollectVisitor::Result bodies;
    Ky::KyaBodyCollectVisitor visitor(true, &bodies);
    model.Traverse(visitor);

    const Ky::ProxyMeshMapKey key(tolerance, kDrawingBoundaryStep);
    std::vector<boost::intrusive_ptr<Ky::KymMesh>> meshes;
    // The first copy of each source: further paths of the same body share its arrays.
    std::map<const Ky::KyaMesh*, boost::intrusive_ptr<const Ky::KyaMesh>> firstCopies;
    auto place = [&](const Ky::KyaMesh& source, const ON_Xform& placement) {
        const auto first = firstCopies.find(&source);
        meshes.push_back(
            MovedMeshCopy(source, placement, scratch, first == firstCopies.end() ? nullptr : first->second.get()));
        // The copy just added becomes the one that later paths to the same source take their
        // arrays from.
        if (first == firstCopies.end()) firstCopies.emplace(&source, meshes.back()->GetPrimitive());
    };
    for (const auto& [body, path] : bodies) {
        const ON_Xform placement = ComposeInstancePath(path);
        std::pair<Ky::ProxyMeshMapKey, boost::intrusive_ptr<Ky::KymMesh>> found(key, nullptr);
        // A mesh whose key is below the requested one in either part is turned down: with 0.02
        // asked for in m_dFirst, 0.01 does not count as cached.
        const bool cached = body->FindProxyMeshOfSatisfyTolerance(key, found) && found.second &&
                            !(found.first.m_dFirst < key.m_dFirst) && !(found.first.m_dSecond < key.m_dSecond);
        // The cached mesh stands for the whole body, so its mesh shapes are left out; adding them
        // as well would draw the body twice.
        if (cached) {
            if (const auto primitive = found.second->GetPrimitive()) place(*primitive, placement);
            continue;
        }
        for (const auto& shape : body->GetShapes()) {
            if (!Ky::IsKindOfModelClass(*shape, RUNTIME_CLASS(Ky::KymMesh))) continue;
            if (const auto primitive = static_cast<const Ky::KymMesh&>(*shape).GetPrimitive())
                place(*primitive, placement);
        }
    }
    return meshes;
}
