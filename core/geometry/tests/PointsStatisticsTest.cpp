/*
 * Checks the statistics of a point set (mean, scatter matrix, standard error axes, confidence
 * intervals and ellipsoid), together with the Student quantile and the symmetric eigenvalue
 * solver. Small sets worked out by hand pin exact numbers; seeded random clouds pin relations,
 * such as an interval being the standard error times t. A statistics object is built from a
 * pointer to the points and then queried, so a null or empty set is reported by the query, not by
 * the constructor.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <stdexcept>

#include "kygeometry/KyaPointsStatistics.h"
#include "kygeometry/StudentDistribution.h"
#include "kygeometry/SymmetricEigen.h"

namespace {

void ExpectVector(const ON_3dVector& v, const ON_3dVector& expected, double tol, const std::string& what)
{
    EXPECT_LE((v - expected).Length(), tol) << what << ": (" << v.x << ", " << v.y << ", " << v.z << ")";
}

// Along an axis, the sign of an eigenvector is LAPACK's choice.
void ExpectAxis(const ON_3dVector& v, const ON_3dVector& expected, double tol, const std::string& what)
{
    ExpectVector(v * (v * expected < 0.0 ? -1.0 : 1.0), expected, tol, what);
}

// Points spread about (5, -2, 1) with deviations near 3, 1 and 0.3 along three distinct
// directions, so the order of the axes is clear. A seed repeats within one standard library, but
// std::normal_distribution may differ between libraries, so tests should not pin coordinates taken
// from here.
std::vector<ON_3dPoint> Cloud(int n, unsigned seed)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> normal;
    std::vector<ON_3dPoint> points;
    for (int i = 0; i < n; ++i) {
        // Separate declarators draw a, b and c in this order; as arguments of one call their order
        // would be unspecified.
        const double a = 3.0 * normal(random), b = 1.0 * normal(random), c = 0.3 * normal(random);
        points.emplace_back(5 + 0.6 * a - 0.8 * b, -2 + 0.8 * a + 0.6 * b, 1 + c + 0.1 * a);
    }
    return points;
}

}  // namespace

TEST(PointsStatistics, SmallCloudsOfKnownShape)
{
    {
        // One point leaves n - 1 = 0 degrees of freedom, which the quantile function refuses with
        // std::domain_error. The statistics must answer with zero vectors and a null ellipsoid
        // instead.
        const std::vector<ON_3dPoint> one = {ON_3dPoint(1, 2, 3)};
        Ky::KyaPointsStatistics stats(&one);
        EXPECT_EQ(stats.GetMean(), ON_3dPoint(1, 2, 3));
        const ON_Matrix c = stats.GetCovariance();
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) EXPECT_EQ(c[i][j], 0.0);
        for (auto const& v : stats.GetSem()) EXPECT_TRUE(v.IsZero());
        for (auto const& v : stats.GetConfidenceInterval(95)) EXPECT_TRUE(v.IsZero());
        EXPECT_FALSE(stats.GetConfidenceSpheroid(95));
    }
    {
        const std::vector<ON_3dPoint> cross = {{1, 0, 0}, {-1, 0, 0}, {0, 2, 0}, {0, -2, 0}};
        Ky::KyaPointsStatistics stats(&cross);
        EXPECT_EQ(stats.GetMean(), ON_3dPoint(0, 0, 0));
        const ON_Matrix c = stats.GetCovariance();
        // The matrix holds sums of squared deviations, not divided by the count: 1 + 1 = 2 in x
        // and 4 + 4 = 8 in y.
        const double expected[3][3] = {{2, 0, 0}, {0, 8, 0}, {0, 0, 0}};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) EXPECT_DOUBLE_EQ(c[i][j], expected[i][j]) << i << "," << j;
        const auto sem = stats.GetSem();
        // The standard error is sqrt(sum / (n (n - 1))), with 4 * 3 = 12 here. The larger sum, 8,
        // puts y before x.
        ExpectAxis(sem[0], ON_3dVector(0, std::sqrt(8.0 / 12.0), 0), 1e-12, "first");
        ExpectAxis(sem[1], ON_3dVector(std::sqrt(2.0 / 12.0), 0, 0), 1e-12, "second");
        ExpectVector(sem[2], ON_3dVector(0, 0, 0), 1e-12, "third");
    }
    {
        // Collinear points scatter along their line only.
        std::vector<ON_3dPoint> line;
        for (int i = 0; i < 6; ++i) line.emplace_back(1 + 2.0 * i, 1 - 1.0 * i, 3 + 2.0 * i);
        Ky::KyaPointsStatistics stats(&line);
        const auto sem = stats.GetSem();
        // The points lie 0.5, 1.5 and 2.5 steps to either side of their mean: 2 * (0.25 + 2.25 +
        // 6.25) = 17.5, times the squared step of 9.
        const double scatter = 17.5 * 9.0;  // sum of squared deviations along the line (length 3 per step)
        ExpectAxis(sem[0], ON_3dVector(2, -1, 2) / 3.0 * std::sqrt(scatter / 6.0 / 5.0), 1e-12, "line");
        // The root enlarges rounding: an error of 1e-14 in a zero sum, divided by 30, becomes
        // about 2e-8 in the length, so 1e-12 would be too strict.
        ExpectVector(sem[1], ON_3dVector(0, 0, 0), 1e-6, "across 1");
        ExpectVector(sem[2], ON_3dVector(0, 0, 0), 1e-6, "across 2");
    }
}

TEST(PointsStatistics, TenPointsAtNinetyFivePercent)
{
    const std::vector<ON_3dPoint> points = Cloud(10, 7);
    Ky::KyaPointsStatistics stats(&points);
    const auto sem = stats.GetSem();
    const auto interval = stats.GetConfidenceInterval(95.0);
    // 95 % leaves 5 % outside, half of it in the upper tail, hence 0.025; ten points give 9
    // degrees of freedom.
    const double t = Ky::KyaCalcStudentDistribution(9, 0.025);
    EXPECT_NEAR(t, 2.2621571627409915, 1e-9);
    for (int k = 0; k < 3; ++k) ExpectVector(interval[std::size_t(k)], sem[std::size_t(k)] * t, 1e-14, "interval");
    // Largest first, perpendicular, right-handed.
    EXPECT_GT(sem[0].Length(), sem[1].Length());
    EXPECT_GT(sem[1].Length(), sem[2].Length());
    EXPECT_NEAR(sem[0] * sem[1], 0.0, 1e-14);
    EXPECT_NEAR(sem[1] * sem[2], 0.0, 1e-14);
    EXPECT_GT(ON_CrossProduct(sem[0], sem[1]) * sem[2], 0.0);
}

TEST(PointsStatistics, FramesAreRightHanded)
{
    // An eigenvector may come with either sign, so a frame taken straight from a solver can be
    // left-handed. Clouds of 6 to 25 points make a pass by luck unlikely.
    for (unsigned seed = 1; seed <= 20; ++seed) {
        const std::vector<ON_3dPoint> points = Cloud(5 + int(seed), seed);
        Ky::KyaPointsStatistics stats(&points);
        const auto r = stats.GetSem();
        EXPECT_GT(ON_CrossProduct(r[0], r[1]) * r[2], 0.0) << seed;
    }
}

TEST(PointsStatistics, SpheroidIsTheEllipsoidOfTheIntervals)
{
    const std::vector<ON_3dPoint> points = Cloud(30, 3);
    Ky::KyaPointsStatistics stats(&points);
    const auto r = stats.GetConfidenceInterval(90.0);
    const ON_3dPoint m = stats.GetMean();
    auto spheroid = stats.GetConfidenceSpheroid(90.0);
    ASSERT_TRUE(spheroid);
    for (int i = 0; i <= 16; ++i)
        for (int j = 0; j <= 16; ++j) {
            const ON_3dVector d = spheroid->PointAt(spheroid->Domain(0).ParameterAt(i / 16.0),
                                                    spheroid->Domain(1).ParameterAt(j / 16.0)) -
                                  m;
            double sum = 0.0;
            // The axis carries its half length, so d * axis / |axis|^2 is the coordinate in units
            // of that half axis; d equal to one axis gives 1 + 0 + 0.
            for (auto const& axis : r) sum += std::pow(d * axis / axis.LengthSquared(), 2);
            EXPECT_NEAR(sum, 1.0, 1e-9) << i << "," << j;
        }
}

TEST(PointsStatistics, FailuresOfTheDistributionAndEmptySets)
{
    // The second argument is the upper tail probability: 0.5 gives the median 0, larger values
    // give negative t, and at 0 or 1 t would be infinite, which is reported as overflow.
    EXPECT_EQ(Ky::KyaCalcStudentDistribution(4, 0.5), 0.0);
    EXPECT_LT(Ky::KyaCalcStudentDistribution(4, 0.9), 0.0);
    EXPECT_THROW(Ky::KyaCalcStudentDistribution(0, 0.1), std::domain_error);
    EXPECT_THROW(Ky::KyaCalcStudentDistribution(3, 1.5), std::domain_error);
    EXPECT_THROW(Ky::KyaCalcStudentDistribution(3, -0.1), std::domain_error);
    EXPECT_THROW(Ky::KyaCalcStudentDistribution(3, 0.0), std::overflow_error);
    EXPECT_THROW(Ky::KyaCalcStudentDistribution(3, 1.0), std::overflow_error);

    const std::vector<ON_3dPoint> points = Cloud(10, 1);
    Ky::KyaPointsStatistics stats(&points);
    // 100 % leaves a tail of 0, so the quantile's overflow reaches the caller.
    EXPECT_THROW(stats.GetConfidenceInterval(100.0), std::overflow_error);
    EXPECT_THROW(stats.GetConfidenceSpheroid(100.0), std::overflow_error);

    const std::vector<ON_3dPoint> none;
    for (const std::vector<ON_3dPoint>* p : {static_cast<const std::vector<ON_3dPoint>*>(nullptr), &none}) {
        Ky::KyaPointsStatistics empty(p);
        auto expectEmpty = [](auto&& query) {
            try {
                query();
                ADD_FAILURE() << "no exception";
            } catch (std::runtime_error const& e) {
                // std::overflow_error is a std::runtime_error too, so the type alone would not
                // tell the two failures apart.
                EXPECT_STREQ(e.what(), "pointset is empty");
            }
        };
        expectEmpty([&] { empty.GetMean(); });
        expectEmpty([&] { empty.GetCovariance(); });
        expectEmpty([&] { empty.GetSem(); });
        expectEmpty([&] { empty.GetConfidenceInterval(95); });
        expectEmpty([&] { empty.GetConfidenceSpheroid(95); });
    }
}

TEST(SymmetricEigen, AscendingValuesWithUnitVectors)
{
    ON_Matrix a(3, 3);
    const double values[3][3] = {{4, 1, -2}, {1, 2, 0.5}, {-2, 0.5, 3}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) a[i][j] = values[i][j];
    // Values ascend, the reverse of the order GetSem returns, and eigenvectors[k] belongs to
    // eigenvalues[k].
    std::vector<std::pair<double, double>> eigenvalues;
    std::vector<std::vector<double>> eigenvectors;
    ASSERT_TRUE(Ky::SolveSymmetricEigen(a, eigenvalues, eigenvectors));
    ASSERT_EQ(eigenvalues.size(), 3u);
    ASSERT_EQ(eigenvectors.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(eigenvalues[k].second, 0.0);
        if (k > 0) {
            EXPECT_LE(eigenvalues[k - 1].first, eigenvalues[k].first);
        }
        double norm = 0.0;
        for (int i = 0; i < 3; ++i) {
            double av = 0.0;
            for (int j = 0; j < 3; ++j) av += a[i][j] * eigenvectors[k][std::size_t(j)];
            EXPECT_NEAR(av, eigenvalues[k].first * eigenvectors[k][std::size_t(i)], 1e-12) << k << "," << i;
            norm += eigenvectors[k][std::size_t(i)] * eigenvectors[k][std::size_t(i)];
        }
        EXPECT_NEAR(norm, 1.0, 1e-12);
    }
    EXPECT_FALSE(Ky::SolveSymmetricEigen(ON_Matrix(2, 3), eigenvalues, eigenvectors));
}
