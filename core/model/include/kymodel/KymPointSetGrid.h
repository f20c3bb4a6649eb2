#pragma once
#include <array>

#include "kymodel/KymPointSet.h"

namespace Ky {

// A point set whose points sit on or near a regular grid: an origin node and three axis vectors,
// the edges of one cell. The grid operations throw "invalid grid axis" unless the axes are
// linearly independent.
class KymPointSetGrid : public KymPointSet {
    DECLARE_SERIAL(KymPointSetGrid)
    friend class KymModel;

public:
    using Axes = std::array<ON_3dVector, 3>;

    ~KymPointSetGrid() override;

    const Axes& GetGridAxis() const { return m_gridAxis.Get(); }
    const ON_3dPoint& GetGridOrigin() const { return m_gridOrigin.Get(); }
    void SetGridAxis(const Axes& axes) { m_gridAxis = axes; }
    void SetGridOrigin(const ON_3dPoint& origin) { m_gridOrigin = origin; }

    // Every point's coordinates in the grid frame, in point order.
    std::vector<ON_3fPoint> GetGridCoords() const;
    // The grid node nearest to every point.
    std::vector<std::array<int, 3>> GetGrids() const;
    // Moves every point onto its nearest grid node.
    void FitGrid();
    // The origin from the points' mean offset from their nearest nodes.
    void AdjustGridOriginFromPoints();

    bool CalcBoundingBox(ON_BoundingBox& box) const override;
    std::wstring GetShapeName() const override { return L"PointSetGrid"; }
    bool Transform(const ON_Xform& xform, std::set<void*>& visited) override;

    bool DeepCopy(boost::intrusive_ptr<KymPointSetGrid> copy, KyuDuplicateMap& map) const;

protected:
    KymPointSetGrid() = default;
    void Serialize(CArchive& ar) override;
    boost::intrusive_ptr<KymModelObject> OnDuplicate(KyuDuplicateMap& map,
                                                     boost::intrusive_ptr<KymModel> model) const override;

private:
    ON_Xform WorldToGrid() const;

    KymMemberWrapper<Axes> m_gridAxis{this, Axes{ON_3dVector(0, 0, 0), ON_3dVector(0, 0, 0), ON_3dVector(0, 0, 0)}};
    KymMemberWrapper<ON_3dPoint> m_gridOrigin{this, ON_3dPoint(0, 0, 0)};
};

}  // namespace Ky
