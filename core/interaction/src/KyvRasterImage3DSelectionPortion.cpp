/*
 * Describes selected parts of a 3D raster image by segment ids when a segment table is present,
 * and otherwise by ids within the slice. The table lists segments in ascending id order, each with
 * the position of its first cell in a common cell array. A segment ends where the next one begins.
 * Derived portions receive the same plane, slice ids and table as their source.
 */
#include "kyinteraction/KyvRasterImage3DSelectionPortion.h"

#include <boost/range/adaptor/filtered.hpp>
#include <boost/range/iterator_range.hpp>

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace Ky {

using CellRange = KyvRasterImage3DSelectionPortion::CellRange;

// Example: with starts 0, 3 and 7 and 10 cells, index 1 covers positions 3 to 6 and index 2 covers
// 7 to 9. An index past the last segment gives an empty range.
CellRange KyvRasterImage3DSelectionPortion::SegmentTable::GetCellRange(size_t segmentIndex) const
{
    auto first = [&](size_t i) {
        return i < m_segments.size() ? std::min<size_t>(m_segments[i].second, m_cells.size()) : m_cells.size();
    };
    const size_t begin = first(segmentIndex);
    // Keeps the end from falling before the beginning, so starts that are out of order give an
    // empty range.
    const size_t end = std::max(begin, first(segmentIndex + 1));
    const auto cells = boost::make_iterator_range(m_cells.begin() + begin, m_cells.begin() + end);
    if (!m_filter) return cells;
    const std::shared_ptr<Filter> filter = m_filter;  // the range may outlive a later change of the table
    return cells | boost::adaptors::filtered([filter](unsigned int cell) { return (*filter)(cell); });
}

CellRange KyvRasterImage3DSelectionPortion::SegmentTable::FindCellRange(unsigned int segmentId) const
{
    const auto it = std::lower_bound(m_segments.begin(), m_segments.end(), segmentId,
                                     [](const auto& segment, unsigned int id) { return segment.first < id; });
    // lower_bound stops at the first id not below the wanted one, so an id that is absent needs
    // this test.
    if (it == m_segments.end() || it->first != segmentId) return CellRange();
    return GetCellRange(size_t(it - m_segments.begin()));
}

std::shared_ptr<KyvSelectionPortionCommonImpl<unsigned int>> KyvRasterImage3DSelectionPortion::OnNewPortion() const
{
    auto portion = std::make_shared<KyvRasterImage3DSelectionPortion>();
    portion->m_plane = m_plane;
    portion->m_sliceIds = m_sliceIds;
    portion->m_segmentTable = m_segmentTable;
    return portion;
}

size_t KyvRasterImage3DSelectionPortion::OnMaxID(boost::intrusive_ptr<const KymShape>) const
{
    if (!m_sliceIds) throw std::runtime_error("invalid KyvRasterImage3DSelectionPortion");
    return m_segmentTable ? m_segmentTable->m_segments.size() : m_sliceIds->num_elements();
}

std::shared_ptr<KyvSelectionPortion> KyvRasterImage3DSelectionPortion::SetReverse(
    boost::intrusive_ptr<const KymShape> shape) const
{
    const size_t max = OnMaxID(shape);
    auto result = OnNewPortion();
    if (!m_segmentTable) {
        FillReverse(max, *result);
        return result;
    }
    // Within the segments present in the slice.
    std::vector<unsigned int> segmentIds;
    segmentIds.reserve(m_segmentTable->m_segments.size());
    for (const auto& segment : m_segmentTable->m_segments) segmentIds.push_back(segment.first);
    auto& out = IdsOf(*result);
    // The sizes are unsigned, so the difference would wrap to a huge value if more ids were
    // selected than the table has.
    if (segmentIds.size() > m_ids.size()) out.reserve(segmentIds.size() - m_ids.size());
    // Segment ids may have gaps, so the complement is taken from the listed ids: with 2, 5 and 9
    // present and 5 selected, 2 and 9 remain. Both inputs must be sorted.
    std::set_difference(segmentIds.begin(), segmentIds.end(), m_ids.begin(), m_ids.end(), std::back_inserter(out));
    return result;
}

}  // namespace Ky
