/*
 * Solves A X = B for a band matrix by packing the band into LAPACK's column-major layout and
 * calling dgbsv, which overwrites B with the solution.
 */
#include "kygeometry/BandedSystem.h"

#include <lapacke.h>

#include <algorithm>
#include <vector>

namespace Ky {

bool SolveBandedSystem(BandedMatrix const& A, RightHandSides& B)
{
    const std::size_t n = A.size1();
    if (n == 0 || A.size2() != n || B.size1() != n || B.size2() == 0) return false;
    const std::size_t kl = A.lower();
    const std::size_t ku = A.upper();
    // The first kl rows of the band storage stay free for the fill-in of row interchanges.
    const std::size_t ldab = 2 * kl + ku + 1;
    std::vector<double> ab(ldab * n, 0.0);
    for (std::size_t j = 0; j < n; ++j) {
        const std::size_t i0 = j > ku ? j - ku : 0;
        const std::size_t i1 = std::min(n - 1, j + kl);
        // With kl = ku = 1, ldab is 4 and the diagonal entry A(2, 2) goes to 2 * 4 + 2 = 10.
        for (std::size_t i = i0; i <= i1; ++i) ab[j * ldab + kl + ku + i - j] = A(i, j);
    }
    std::vector<lapack_int> pivots(n, 0);
    const lapack_int info =
        LAPACKE_dgbsv(LAPACK_COL_MAJOR, lapack_int(n), lapack_int(kl), lapack_int(ku), lapack_int(B.size2()), ab.data(),
                      lapack_int(ldab), pivots.data(), B.data().data(), lapack_int(n));
    // A positive info means an exactly zero pivot: no solution was computed.
    return info == 0;
}

}  // namespace Ky
