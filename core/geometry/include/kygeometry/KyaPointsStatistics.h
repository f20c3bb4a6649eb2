#pragma once
// Statistics of a cloud of 3D points: mean, scatter matrix, standard error and confidence of the mean
// along the principal axes, and the confidence region as an ellipsoid.
#include <opennurbs.h>

#include <boost/noncopyable.hpp>

#include <array>
#include <memory>
#include <vector>

namespace Ky {

class KyaPointsStatistics : private boost::noncopyable {
public:
    // points is the caller's and must outlive this object; every query reads it anew.
    explicit KyaPointsStatistics(const std::vector<ON_3dPoint>* points) : m_points(points) {}
    virtual ~KyaPointsStatistics() = default;

    // Every query throws std::runtime_error "pointset is empty" for a null or empty point vector.
    ON_3dPoint GetMean() const;
    // Sums of the products of deviations from the mean, not divided by the count.
    ON_Matrix GetCovariance() const;
    // The standard errors along the principal axes, largest first, as a right-handed frame; zero
    // vectors for fewer than two points or a failed decomposition.
    std::array<ON_3dVector, 3> GetSem() const;
    // GetSem scaled by the two-sided Student critical value for the confidence in percent.
    std::array<ON_3dVector, 3> GetConfidenceInterval(double confidencePercent) const;
    // The ellipsoid around the mean with the confidence intervals as semi-axes; empty when they vanish.
    std::shared_ptr<ON_NurbsSurface> GetConfidenceSpheroid(double confidencePercent) const;

private:
    void CheckValidPointset() const;

    const std::vector<ON_3dPoint>* m_points;
};

}  // namespace Ky
