/*
 * Gives the value that a Student t variable with dof degrees of freedom exceeds with probability
 * p.
 */
#include "kygeometry/StudentDistribution.h"

#include <boost/math/distributions/students_t.hpp>

namespace Ky {

double KyaCalcStudentDistribution(std::uint64_t dof, double p)
{
    const boost::math::students_t_distribution<double> distribution{static_cast<double>(dof)};
    return boost::math::quantile(boost::math::complement(distribution, p));
}

}  // namespace Ky
