#pragma once
// Cells or segments of one slice of a voxel volume.
#include <kyrender/KyuLimitPlane.h>

#include <boost/multi_array.hpp>
#include <boost/range/any_range.hpp>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "kyrender/KyvSelectionPortion.h"

namespace Ky {

class KyvRasterImage3DSelectionPortion : public KyvSelectionPortionUIntImpl {
public:
    using CellRange = boost::any_range<unsigned int, boost::forward_traversal_tag, const unsigned int&, std::ptrdiff_t>;

    // The cells of every segment of a slice, shared by the portions of that slice.
    struct SegmentTable {
        // Which cells count; no filter lets every cell pass.
        class Filter {
        public:
            virtual ~Filter() = default;
            virtual bool operator()(unsigned int cell) const = 0;
        };

        std::shared_ptr<Filter> m_filter;
        // The cells of all segments, segment after segment.
        std::vector<unsigned int> m_cells;
        // (segment id, index of its first cell in m_cells), ascending by id.
        std::vector<std::pair<unsigned int, unsigned int>> m_segments;

        // The cells of segment `segmentId`; empty when the slice has no such segment.
        CellRange FindCellRange(unsigned int segmentId) const;
        // The cells of the segment at `segmentIndex` in m_segments.
        CellRange GetCellRange(size_t segmentIndex) const;
    };

    std::shared_ptr<KyvSelectionPortion> SetReverse(boost::intrusive_ptr<const KymShape> shape) const override;

    KyuLimitPlane m_plane;
    std::shared_ptr<boost::multi_array<std::uint64_t, 2>> m_sliceIds;
    std::shared_ptr<SegmentTable> m_segmentTable;
    std::vector<KyvVboHolder> m_holders;

protected:
    std::shared_ptr<KyvSelectionPortionCommonImpl<unsigned int>> OnNewPortion() const override;
    // The segments of the table when there is one, else the cells of the slice image.
    size_t OnMaxID(boost::intrusive_ptr<const KymShape> shape) const override;
};

}  // namespace Ky
