#pragma once
#include <vector>

#include "kyhlr/HLRBoundingBox.h"

namespace KyHLR {

// One cell of a bucket grid: its coded box and the objects filed into it (not owned).
class HLRBucket2D : public HLRBoundingBox2D {
public:
    HLRBucket2D() = default;
    HLRBucket2D(HLRVector2D const& low, HLRVector2D const& high) : HLRBoundingBox2D(low, high) {}
    std::vector<HLRBoundingBoxHolder2D*> m_objects;
};

// A g × g grid over a rectangle of the projection plane; cell (i, j) is element i × g + j.
class HLRBucketHolder2D {
public:
    HLRBucketHolder2D() = default;
    virtual ~HLRBucketHolder2D() = 0;

    // Lays the grid out once; a second call on a laid-out grid is refused.
    void setUpGrid(HLRBox2D const& area, int g);
    void addObject(HLRBoundingBoxHolder2D* object);
    std::vector<HLRBucket2D*>& findBuckets(HLRBoundingBox2D const& box);

    bool isGridReady() const { return m_bGridReady; }
    int cellsPerSide() const { return m_cellsPerSide; }
    std::vector<HLRBucket2D> const& buckets() const { return m_buckets; }
    HLRBox2D const& area() const { return m_area; }

protected:
    template <class Visit>
    void forEachOverlappingCell(HLRBoundingBox2D const& box, Visit visit);

    HLRBox2D m_area;
    bool m_bGridReady = false;
    std::vector<HLRBucket2D> m_buckets;
    std::vector<HLRBucket2D*> m_foundBuckets;
    int m_cellsPerSide = 0;
    double m_dCellWidth = 0.0;
    double m_dCellHeight = 0.0;
};

}  // namespace KyHLR
