#pragma once
#include <gtest/gtest.h>

#include <string>

namespace OpenNurbsTest {

// Each coordinate of a (a point or a vector) within tol of b's.
template <class A, class B>
void ExpectNear(const A& a, const B& b, double tol, const std::string& what = {})
{
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

}  // namespace OpenNurbsTest
