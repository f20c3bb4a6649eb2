#pragma once
// The projected copy of a triangle model seen through a projector, and its hiding pass.
#include <cstdint>
#include <list>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "kyhlr/HLRHidingObject.h"
#include "kyhlr/HLRModel.h"
#include "kyhlr/HLRObservables.h"
#include "kyhlr/HLRProjectedTriangle.h"
#include "kyhlr/HLRProjectedTriangleEdge.h"
#include "kyhlr/HLRProjector.h"
#include "kyhlr/HLRWindowQueryTraits.h"
#include "kyhlr/WindowQuery.h"

namespace KyHLR {

// The allocator of the large projected arrays: sizing such a vector leaves its new elements unbuilt, so that they
// can be built afterwards on all threads, each exactly once, by whoever sized it. Every construct with arguments
// is the standard one. Large arrays live on large pages: fresh small pages cost a fault each.
template <class T>
struct HLRDeferredAllocator : WindowQuery::Imple::LargePageAllocator<T> {
    using value_type = T;
    template <class U>
    struct rebind {
        using other = HLRDeferredAllocator<U>;
    };
    HLRDeferredAllocator() = default;
    template <class U>
    HLRDeferredAllocator(HLRDeferredAllocator<U> const&) noexcept
    {
    }
    template <class U>
    void construct(U*) noexcept
    {
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    friend bool operator==(HLRDeferredAllocator const&, HLRDeferredAllocator const&) { return true; }
};

template <class T>
using HLRProjectedArray = std::vector<T, HLRDeferredAllocator<T>>;

class HLRProjectedFace : public HLRHidingObject, public HLRCompletionObservable {
public:
    void hide(HLRProjectedTriangleEdge& edge) override;
    void setBoundingBoxes(HLRBox2D& box2D, HLRBox3D& box3D) override;
    // Its triangles lie side by side in its triangle data, in the order of its source face: the data takes them in
    // that order, so a face needs no list of its own.
    std::span<HLRProjectedTriangle> m_triangles;
};

class HLRProjectedFreeEdgeData {
public:
    virtual ~HLRProjectedFreeEdgeData() = default;
    WindowQuery::Imple::LargeVector<HLRProjectedTriangleVertex> m_vertices;
    HLRProjectedArray<HLRProjectedTriangleEdge> m_edges;
    HLRProjectedEdgeArrays m_edgeArrays;  // what m_edges index
    HLRProjector const* m_pProjector = nullptr;
    HLRBox2D m_box2D;
};

class HLRProjectedTriangleData {
public:
    HLRProjectedTriangleData(HLRTriangleData const* source, HLRProjector const* projector, double creaseAngle);
    HLRProjectedTriangleData(HLRProjectedTriangleData const&) = delete;
    HLRProjectedTriangleData& operator=(HLRProjectedTriangleData const&) = delete;
    virtual ~HLRProjectedTriangleData() = default;

    HLRProjectedTriangle& addTriangle(HLRTriangle const* source);
    // Throws unless the source triangle is the one that the next appended triangle stands for.
    void checkNextTriangle(HLRTriangle const* source, std::size_t appended) const;

    HLRTriangleData const* m_pSource;
    HLRProjector const* m_pProjector;
    double m_dCreaseAngle;
    HLRBox2D m_box2D;
    WindowQuery::Imple::LargeVector<HLRProjectedTriangleVertex> m_vertices;
    HLRProjectedArray<HLRProjectedTriangle> m_triangles;
    HLRProjectedArray<HLRProjectedTriangleEdge> m_edges;
    HLRProjectedEdgeArrays m_edgeArrays;  // what m_edges index
    // Edges classified as no line and not kept (HLRProjectedModel::keepOnlyFeatureEdges).
    std::size_t m_droppedEdges = 0;
};

class HLRProjectedShell : public HLRHidingBucketHolder, public HLRCompletionObservableHidingObject {
public:
    HLRProjectedShell(HLRShell const* source, HLRProjectedTriangleData* data, HLRProjector const* projector);
    HLRProjectedShell(HLRProjectedShell const&) = delete;
    HLRProjectedShell& operator=(HLRProjectedShell const&) = delete;

    void hideEdge(HLRProjectedTriangleEdge& edge) override;
    void hide(HLRProjectedTriangleEdge& edge) override;
    void setBoundingBoxes(HLRBox2D& box2D, HLRBox3D& box3D) override;

    HLRShell const* m_pSource;
    HLRProjectedTriangleData* m_pTriangleData;
    std::list<HLRProjectedFace> m_faces;
    HLRProjectedFreeEdgeData m_freeEdgeData;
    HLRProjector const* m_pProjector;
};

// Visits the candidate triangles of the current edge during the hiding pass.
class HLRWindowQueryTraverser : public WindowQuery::Traverser<HLRWindowQueryTraits> {
public:
    bool visit(Slot element) override;
    HLRProjectedTriangleEdge* m_pEdge = nullptr;
};

class HLRProjectedModel : public HLRHidingBucketHolder, public HLRSequentExecutable {
public:
    HLRProjectedModel() = default;
    HLRProjectedModel(HLRModel const& model, HLRProjector const& projector, double creaseAngle, bool withFreeEdges,
                      short viewportWidth);
    HLRProjectedModel(HLRProjectedModel const&) = delete;
    HLRProjectedModel& operator=(HLRProjectedModel const&) = delete;
    ~HLRProjectedModel() override;

    void set(HLRModel const& model, HLRProjector const& projector, double creaseAngle, bool withFreeEdges,
             short viewportWidth);
    void build();
    // Has the triangle data keep only the edges that are feature lines once classified: no step after the
    // classification reads the others, and they are most edges of a smooth mesh. For a caller that reads only the
    // strokes; the edge count still counts every edge.
    void keepOnlyFeatureEdges() { m_bFeatureEdgesOnly = true; }
    void hideEdge(HLRProjectedTriangleEdge& edge) override;
    void preProcess() override;
    void mainProcess() override;
    void postProcess() override {}

    std::vector<std::unique_ptr<HLRProjectedShell>> const& shells() const { return m_shells; }
    std::vector<std::unique_ptr<HLRProjectedTriangleData>> const& triangleData() const { return m_triangleData; }
    HLRBox2D const& box2D() const { return m_area; }
    HLRBox3D const& box3D() const { return m_box3D; }
    std::uint32_t edgeCount() const { return m_edgeCount; }
    // Every edge that the hiding pass queries, in the order of their arrays.
    std::vector<HLRProjectedTriangleEdge*> edgesToHide() const;
    // Bytes held by the last hiding pass's window-query tree.
    std::size_t windowQueryMemory() const { return m_windowQueryMemory; }

private:
    void preBuild();
    void mainBuild();
    void postBuild();
    void project(HLRVector3D const& world, HLRProjectedTriangleVertex& out) const;
    // Calls take(array, k) for every edge that the pass queries, in its order.
    template <class Take>
    void forEachEdgeToHide(Take const& take) const;

    HLRModel const* m_pModel = nullptr;
    HLRProjector const* m_pProjector = nullptr;
    double m_dCreaseAngle = 0.0;
    bool m_bFreeEdges = false;
    bool m_bFeatureEdgesOnly = false;
    double m_dNearClippingZ = 0.0;
    HLRBox3D m_box3D;
    std::vector<std::unique_ptr<HLRProjectedShell>> m_shells;
    std::vector<std::unique_ptr<HLRProjectedTriangleData>> m_triangleData;
    std::uint32_t m_edgeCount = 0;
    std::size_t m_windowQueryMemory = 0;
};

}  // namespace KyHLR
