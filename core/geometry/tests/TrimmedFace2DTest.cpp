/*
 * Checks that a face with an outer loop and one hole reports the right box and survives copying
 * and moving. The first face is never changed after it is filled, so it serves as the reference
 * for each later comparison.
 */
#include <gtest/gtest.h>

#include <utility>

#include "kygeometry/TrimmedFace2D.h"

TEST(TrimmedFace2D, ValueSemanticsAndBox)
{
    Ky::TrimmedFace2D face;
    EXPECT_TRUE(face.m_outerLoop.empty());
    EXPECT_TRUE(face.m_innerLoops.empty());
    EXPECT_FALSE(face.CalcBoundingBox().IsValid());

    face.m_outerLoop = {{0, 0}, {0, 3}, {4, 3}, {4, -1}, {0, 0}};
    face.m_innerLoops = {{{1, 1}, {2, 1}, {2, 2}, {1, 1}}};
    // The outer loop alone sets these limits, x from 0 to 4 and y from -1 to 3, as the hole lies
    // within it; z is 0.
    const ON_BoundingBox box = face.CalcBoundingBox();
    EXPECT_EQ(box.m_min, ON_3dPoint(0, -1, 0));
    EXPECT_EQ(box.m_max, ON_3dPoint(4, 3, 0));

    Ky::TrimmedFace2D copy(face);
    EXPECT_EQ(copy.m_outerLoop, face.m_outerLoop);
    EXPECT_EQ(copy.m_innerLoops, face.m_innerLoops);
    Ky::TrimmedFace2D assigned;
    assigned = face;
    EXPECT_EQ(assigned.m_innerLoops, face.m_innerLoops);

    Ky::TrimmedFace2D moved(std::move(copy));
    EXPECT_EQ(moved.m_outerLoop, face.m_outerLoop);
    EXPECT_TRUE(copy.m_outerLoop.empty());  // NOLINT(bugprone-use-after-move): the moved-from state is tested
    EXPECT_TRUE(copy.m_innerLoops.empty());
    Ky::TrimmedFace2D target;
    // Gives the target old contents, so the move assignment has something to replace.
    target.m_outerLoop = {{9, 9}};
    target = std::move(moved);
    EXPECT_EQ(target.m_innerLoops, face.m_innerLoops);
    EXPECT_TRUE(moved.m_outerLoop.empty());  // NOLINT(bugprone-use-after-move): the moved-from state is tested
    EXPECT_TRUE(moved.m_innerLoops.empty());
}
