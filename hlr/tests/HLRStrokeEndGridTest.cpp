#include <gtest/gtest.h>

#include <deque>
#include <limits>

#include "kyhlr/HLRError.h"
#include "kyhlr/HLRStrokeEndGrid.h"

using namespace KyHLR;

// Ends a degenerate view projected to NaN or infinity: the grid refuses them with its error, where the cell count
// would have been a NaN turned into an int.
TEST(HLRStrokeEndGrid, EndsWithoutAFiniteExtentAreAnError)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        HLRVector2D first, second;
    } cases[] = {
        {"NaN first", HLRVector2D(nan, 0.0), HLRVector2D(1.0, 1.0)},
        {"NaN y first", HLRVector2D(0.0, nan), HLRVector2D(1.0, 1.0)},
        {"infinite x", HLRVector2D(0.0, 0.0), HLRVector2D(inf, 1.0)},
        {"infinite y both ways", HLRVector2D(0.0, -inf), HLRVector2D(1.0, inf)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::deque<HLRShortStrokeEnd> ends;
        ends.emplace_back(c.first);
        ends.emplace_back(c.second);
        HLRStrokeEndGrid grid;
        EXPECT_THROW(grid.build({&ends[0], &ends[1]}), HLRError);
    }
    // A NaN end among finite ones has its cell still: the grid is built.
    std::deque<HLRShortStrokeEnd> ends;
    for (const HLRVector2D& p : {HLRVector2D(0.0, 0.0), HLRVector2D(nan, 1.0), HLRVector2D(1.0, 1.0)}) ends.emplace_back(p);
    HLRStrokeEndGrid grid;
    EXPECT_NO_THROW(grid.build({&ends[0], &ends[1], &ends[2]}));
}
