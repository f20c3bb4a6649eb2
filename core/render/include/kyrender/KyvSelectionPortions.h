#pragma once
// The portions of meshes, point sets and line sets.
#include <vector>

#include "kyrender/KyvSelectionPortion.h"

namespace Ky {

class KyaMeshPrimitive;

// Triangles of a KymMesh.
class KyvMeshSelectionTrianglePortion : public KyvSelectionPortionUIntImpl {
public:
    size_t GetMinimumCountToUseVbo() const override { return 341; }

    // One per display-cache chunk.
    std::vector<KyvVboHolder> m_holders;
    std::vector<KyvVboHolder> m_screenedHolders;

protected:
    std::shared_ptr<KyvSelectionPortionCommonImpl<unsigned int>> OnNewPortion() const override;
    size_t OnMaxID(boost::intrusive_ptr<const KymShape> shape) const override;
};

// Edges of a KymMesh as (smaller, larger) vertex index.
class KyvMeshSelectionEdgePortion : public KyvSelectionPortionUIntPairImpl {
public:
    size_t GetMinimumCountToUseVbo() const override { return 512; }
    // The mesh's own edges (each triangle side once) without the own ids. Not every vertex pair: that is
    // quadratic in the mesh and holds pairs that are no edge.
    std::shared_ptr<KyvSelectionPortion> SetReverse(boost::intrusive_ptr<const KymShape> shape) const override;

protected:
    std::shared_ptr<KyvSelectionPortionCommonImpl<PairSorted<unsigned int>>> OnNewPortion() const override;
    size_t OnMaxID(boost::intrusive_ptr<const KymShape> shape) const override;
};

// Vertices of a KymMesh.
class KyvMeshSelectionVertexPortion : public KyvSelectionPortionUIntImpl {
public:
    size_t GetMinimumCountToUseVbo() const override { return 512; }

protected:
    std::shared_ptr<KyvSelectionPortionCommonImpl<unsigned int>> OnNewPortion() const override;
    size_t OnMaxID(boost::intrusive_ptr<const KymShape> shape) const override;
};

// Points of a KymPointSet.
class KyvPointSetSelectionPortion : public KyvSelectionPortionUIntImpl {
public:
    std::vector<KyvVboHolder> m_holders;
    std::vector<KyvVboHolder> m_screenedHolders;

protected:
    std::shared_ptr<KyvSelectionPortionCommonImpl<unsigned int>> OnNewPortion() const override;
    size_t OnMaxID(boost::intrusive_ptr<const KymShape> shape) const override;
};

// Lines of a KymLineSet.
class KyvLineSetSelectionPortion : public KyvSelectionPortionUIntImpl {
public:
    std::vector<KyvVboHolder> m_holders;
    std::vector<KyvVboHolder> m_screenedHolders;

protected:
    std::shared_ptr<KyvSelectionPortionCommonImpl<unsigned int>> OnNewPortion() const override;
    size_t OnMaxID(boost::intrusive_ptr<const KymShape> shape) const override;
};

// The distinct edges of a triangle list, each triangle side as (smaller, larger), ascending.
std::vector<PairSorted<unsigned int>> CollectMeshEdges(const KyaMeshPrimitive& mesh);

}  // namespace Ky
