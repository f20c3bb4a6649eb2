#pragma once
// Eigen-decomposition of a real symmetric matrix (LAPACK's DSYEV).
#include <opennurbs.h>

#include <utility>
#include <vector>

namespace Ky {

// eigenvalues[k] = (k-th eigenvalue in ascending order, 0.0) as a real-imaginary pair; eigenvectors[k]
// its unit eigenvector. False for a matrix that is not square or when LAPACK fails.
bool SolveSymmetricEigen(const ON_Matrix& a, std::vector<std::pair<double, double>>& eigenvalues,
                         std::vector<std::vector<double>>& eigenvectors);

}  // namespace Ky
