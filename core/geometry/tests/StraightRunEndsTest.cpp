/*
 * Feeds point lists to Ky::FindStraightRunEnds and compares the indices at which straight runs
 * begin and end. A table holds the tolerance, the points and the expected indices of each case.
 * Runs share their ends, so L gives 0, 5, 9 for two runs.
 */
#include <gtest/gtest.h>

#include <vector>

#include "kygeometry/StraightRunEnds.h"

TEST(StraightRunEnds, Cases)
{
    // East along five unit steps, then north: the corner is point 5.
    std::vector<ON_3dPoint> L;
    for (int i = 0; i <= 5; ++i) L.emplace_back(i, 0, 0);
    for (int i = 1; i <= 4; ++i) L.emplace_back(5, i, 0);
    std::vector<ON_3dPoint> zigzag;
    // The height alternates between 0 and 1, far above the tolerance of 0.1, so each point ends a
    // run.
    for (int i = 0; i <= 6; ++i) zigzag.emplace_back(i, (i % 2) * 1.0, 0);
    const std::vector<ON_3dPoint> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
    struct Case {
        const char* what;
        double tolerance;
        std::vector<ON_3dPoint> points;
        std::vector<size_t> ends;
    };
    const Case cases[] = {
        {"one point", 0.1, {{1, 2, 3}}, {0, 0}},
        {"two points", 0.1, {{0, 0, 0}, {1, 1, 1}}, {0, 1}},
        {"three collinear", 0.1, {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}}, {0, 2}},
        {"bend within the tolerance", 0.1, {{0, 0, 0}, {1, 0.05, 0}, {2, 0, 0}, {3, 0.08, 0}}, {0, 3}},
        {"L with its corner at 5", 0.1, L, {0, 5, 9}},
        {"L with a tolerance above the corner's offset", 10.0, L, {0, 9}},
        {"zig-zag", 0.1, zigzag, {0, 1, 2, 3, 4, 5, 6}},
        {"closed square", 0.1, square, {0, 1, 2, 3, 4}},
        {"a point back at the run's start", 0.1, {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}}, {0, 2, 3}},
        {"coincident points in a run", 0.1, {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}}, {0, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Stale values on purpose: the function must replace them and not append to them.
        std::vector<size_t> ends = {7, 7, 7};
        Ky::FindStraightRunEnds(c.tolerance, c.points, ends);
        EXPECT_EQ(ends, c.ends);
    }
}
