/*
 * Solves the eigenproblem of a symmetric matrix with LAPACK's dsyev, which returns the eigenvalues
 * in ascending order and replaces the matrix with orthonormal eigenvectors.
 */
#include "kygeometry/SymmetricEigen.h"

#include <lapacke.h>

namespace Ky {

bool SolveSymmetricEigen(const ON_Matrix& a, std::vector<std::pair<double, double>>& eigenvalues,
                         std::vector<std::vector<double>>& eigenvectors)
{
    if (!a.IsSquare()) return false;
    const int n = a.RowCount();
    const std::size_t un = std::size_t(n);
    std::vector<double> m(un * un);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) m[std::size_t(j) * un + std::size_t(i)] = a[i][j];
    std::vector<double> w(un);
    // The routine needs at least 3n - 1 entries of workspace, 8 for n = 3.
    std::vector<double> work(3 * un);
    const lapack_int info =
        LAPACKE_dsyev_work(LAPACK_COL_MAJOR, 'V', 'L', n, m.data(), n, w.data(), work.data(), lapack_int(work.size()));
    eigenvalues.resize(un);
    eigenvectors.assign(un, std::vector<double>(un));
    for (std::size_t k = 0; k < un; ++k) {
        eigenvalues[k] = {w[k], 0.0};
        // Column k of the result belongs to eigenvalue k.
        for (std::size_t i = 0; i < un; ++i) eigenvectors[k][i] = m[k * un + i];
    }
    return info == 0;
}

}  // namespace Ky
