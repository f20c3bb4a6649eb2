#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "kygeometry/CurveBisection.h"

namespace {

// On the domain [0, 1].
ON_LineCurve* NewLine(const ON_3dPoint& a, const ON_3dPoint& b)
{
    return new ON_LineCurve(ON_Line(a, b), 0.0, 1.0);
}

std::shared_ptr<const ON_Curve> Line(const ON_3dPoint& a, const ON_3dPoint& b)
{
    return std::shared_ptr<const ON_Curve>(NewLine(a, b));
}

// (0,0,0)-(1,0,0) on [0, 1], then a jump to (2,0,0)-(10,0,0) on [1, 2].
std::shared_ptr<const ON_Curve> WithGap()
{
    auto curve = std::make_shared<ON_PolyCurve>();
    curve->Append(NewLine(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0)));
    curve->Append(NewLine(ON_3dPoint(2, 0, 0), ON_3dPoint(10, 0, 0)));
    return curve;
}

}  // namespace

TEST(CurveBisection, Cases)
{
    const auto unit = Line(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0));
    const auto huge = Line(ON_3dPoint(-1e20, 0, 0), ON_3dPoint(1e20, 0, 0));
    struct Case {
        const char* what;
        std::shared_ptr<const ON_Curve> curve;
        double tolerance;
        ON_3dPoint point;
        double t, slack;
    };
    const Case cases[] = {
        {"inside", unit, 1e-3, {0.3, 1, 0}, 0.3, 1e-3},
        {"nearest at the start", unit, 1e-6, {-1, 0.5, 0}, 0.0, 0.0},  // exactly the domain minimum
        {"nearest at the end", unit, 1e-6, {2, 0.5, 0}, 1.0, 0.0},
        // Without a tolerance the halving goes on until the two end distances compare equal.
        {"tolerance 0", unit, 0.0, {0.3, 1, 0}, 0.3, 1e-7},
        {"negative tolerance", unit, -1.0, {0.3, 1, 0}, 0.3, 1e-7},
        {"tolerance 0 at the start", unit, 0.0, {-1, 0.5, 0}, 0.0, 1e-15},
        // Neighbouring parameters lie about 2e4 apart here, far more than the tolerance.
        {"huge coordinates", huge, 1e-3, {1e19, 5, 0}, 0.55, 1e-9},
        // The halving closes in on the jump at t = 1, where the ends stay 1 apart.
        {"gap", WithGap(), 1e-3, {1.6, 0, 0}, 1.0, 1e-12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double t = Ky::CalcNearestCurveParmeterByBisection(c.tolerance, c.point, c.curve);
        if (c.slack == 0.0)
            EXPECT_EQ(t, c.t);
        else
            EXPECT_NEAR(t, c.t, c.slack);
    }
    EXPECT_EQ(Ky::CalcNearestCurveParmeterByBisection(1e-3, ON_3dPoint(0, 0, 0), nullptr), ON_UNSET_VALUE);
}
