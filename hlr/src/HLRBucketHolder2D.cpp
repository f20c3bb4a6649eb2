#include "kyhlr/HLRBucketHolder2D.h"

namespace KyHLR {

HLRBucketHolder2D::~HLRBucketHolder2D() = default;

void HLRBucketHolder2D::setUpGrid(HLRBox2D const& area, int g)
{
    if (m_bGridReady) return;
    m_cellsPerSide = g;
    m_area.assign(area);
    if (g < 1) {
        m_bGridReady = true;
        return;
    }
    m_buckets.reserve(static_cast<std::size_t>(g) * static_cast<std::size_t>(g));
    double const x0 = m_area.min().x(), y0 = m_area.min().y();
    m_dCellWidth = (m_area.max().x() - x0) / g;
    m_dCellHeight = (m_area.max().y() - y0) / g;
    for (int i = 0; i < g; ++i)
        for (int j = 0; j < g; ++j) {
            double const x = x0 + i * m_dCellWidth, y = y0 + j * m_dCellHeight;
            m_buckets.emplace_back(HLRVector2D(x, y), HLRVector2D(x + m_dCellWidth, y + m_dCellHeight));
        }
    m_bGridReady = true;
}

// Whole columns are pruned with one coded test before their cells are tested.
template <class Visit>
void HLRBucketHolder2D::forEachOverlappingCell(HLRBoundingBox2D const& box, Visit visit)
{
    if (m_cellsPerSide < 1 || m_buckets.empty()) return;
    int const g = m_cellsPerSide;
    double const x0 = m_area.min().x();
    for (int i = 0; i < g; ++i) {
        double const x = x0 + i * m_dCellWidth;
        HLRBoundingBox2D const column(HLRVector2D(x, m_area.min().y()),
                                      HLRVector2D(x + m_dCellWidth, m_area.max().y()));
        if (!column.overlaps(box)) continue;
        for (int j = 0; j < g; ++j) {
            HLRBucket2D& cell = m_buckets[static_cast<std::size_t>(i) * g + j];
            if (cell.overlaps(box)) visit(cell);
        }
    }
}

void HLRBucketHolder2D::addObject(HLRBoundingBoxHolder2D* object)
{
    forEachOverlappingCell(object->m_box2D, [object](HLRBucket2D& cell) { cell.m_objects.push_back(object); });
}

std::vector<HLRBucket2D*>& HLRBucketHolder2D::findBuckets(HLRBoundingBox2D const& box)
{
    m_foundBuckets.clear();
    forEachOverlappingCell(box, [this](HLRBucket2D& cell) { m_foundBuckets.push_back(&cell); });
    return m_foundBuckets;
}

}  // namespace KyHLR
