#pragma once
// Banded linear systems solved by LAPACK's banded LU (DGBSV), several right-hand sides at once.
#include <boost/numeric/ublas/banded.hpp>
#include <boost/numeric/ublas/matrix.hpp>

#include <vector>

namespace Ky {

// std::vector storage: zero-filled, and free of the allocator calls that C++20 removed.
using BandedMatrix =
    boost::numeric::ublas::banded_matrix<double, boost::numeric::ublas::row_major, std::vector<double>>;
// One row per unknown, one column per right-hand side, stored column by column as LAPACK reads it.
using RightHandSides = boost::numeric::ublas::matrix<double, boost::numeric::ublas::column_major, std::vector<double>>;

// Solves A X = B in place of B; false for a singular system or sizes that do not match (B then
// holds whatever LAPACK left in it).
bool SolveBandedSystem(BandedMatrix const& A, RightHandSides& B);

}  // namespace Ky
