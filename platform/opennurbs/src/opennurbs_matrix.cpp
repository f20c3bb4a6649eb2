/*
 * Stores a dense matrix row by row in one block, m_data, with m_rows holding a pointer to the
 * start of each row. Those pointers lead into the object's own block, so Bind has to run again
 * whenever the block is replaced or resized. Operations that combine or reshape matrices build the
 * result in a temporary and assign it at the end, which lets an operand be the target itself.
 */
#include "opennurbs_matrix.h"

#include <cmath>
#include <utility>

#include "opennurbs_defines.h"
#include "opennurbs_xform.h"

ON_Matrix::ON_Matrix(int row_count, int col_count)
{
    Create(row_count, col_count);
}
ON_Matrix::ON_Matrix(const ON_Xform& xform)
{
    *this = xform;
}
ON_Matrix::ON_Matrix(const ON_Matrix& src)
{
    *this = src;
}

ON_Matrix& ON_Matrix::operator=(const ON_Matrix& src)
{
    if (this != &src) {
        m_row_count = src.m_row_count;
        m_col_count = src.m_col_count;
        m_data = src.m_data;
        // The copied block lives at a new address, so the row pointers are rebuilt here and not
        // copied from src.
        Bind();
    }
    return *this;
}

ON_Matrix& ON_Matrix::operator=(const ON_Xform& xform)
{
    Create(4, 4);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) (*this)[i][j] = xform.m_xform[i][j];
    return *this;
}

void ON_Matrix::Bind()
{
    m_rows.resize(size_t(m_row_count));
    // Row i starts i * m_col_count values into the block. With 3 rows of 4 columns, row 2 starts
    // at value 8.
    for (int i = 0; i < m_row_count; ++i) m_rows[size_t(i)] = m_data.data() + size_t(i) * size_t(m_col_count);
}

bool ON_Matrix::Create(int row_count, int col_count)
{
    // Clearing first means a rejected size leaves an empty 0 by 0 matrix, not the old contents.
    Destroy();
    if (row_count <= 0 || col_count <= 0) return false;
    m_row_count = row_count;
    m_col_count = col_count;
    m_data.assign(size_t(row_count) * size_t(col_count), 0.0);
    Bind();
    return true;
}

void ON_Matrix::Destroy()
{
    m_row_count = m_col_count = 0;
    m_data.clear();
    m_rows.clear();
}

void ON_Matrix::Zero()
{
    std::fill(m_data.begin(), m_data.end(), 0.0);
}

void ON_Matrix::SetDiagonal(double d)
{
    Zero();
    for (int i = 0; i < MinCount(); ++i) (*this)[i][i] = d;
}

bool ON_Matrix::Transpose()
{
    if (!IsValid()) return false;
    ON_Matrix t(m_col_count, m_row_count);
    for (int i = 0; i < m_row_count; ++i)
        for (int j = 0; j < m_col_count; ++j) t[j][i] = (*this)[i][j];
    *this = t;
    return true;
}

bool ON_Matrix::SwapRows(int r0, int r1)
{
    if (r0 < 0 || r1 < 0 || r0 >= m_row_count || r1 >= m_row_count) return false;
    // Values are exchanged, not row pointers, so m_data stays in row order. Add depends on that
    // when it pairs entries by flat index.
    for (int j = 0; j < m_col_count; ++j) std::swap((*this)[r0][j], (*this)[r1][j]);
    return true;
}

bool ON_Matrix::SwapCols(int c0, int c1)
{
    if (c0 < 0 || c1 < 0 || c0 >= m_col_count || c1 >= m_col_count) return false;
    for (int i = 0; i < m_row_count; ++i) std::swap((*this)[i][c0], (*this)[i][c1]);
    return true;
}

bool ON_Matrix::Scale(double s)
{
    for (double& v : m_data) v *= s;
    return IsValid();
}

bool ON_Matrix::Multiply(const ON_Matrix& a, const ON_Matrix& b)
{
    // The inner sizes must agree: 2 by 3 times 3 by 4 gives 2 by 4.
    if (!a.IsValid() || !b.IsValid() || a.m_col_count != b.m_row_count) return false;
    ON_Matrix c(a.m_row_count, b.m_col_count);
    for (int i = 0; i < a.m_row_count; ++i)
        for (int j = 0; j < b.m_col_count; ++j) {
            double s = 0.0;
            for (int k = 0; k < a.m_col_count; ++k) s += a[i][k] * b[k][j];
            c[i][j] = s;
        }
    *this = c;
    return true;
}

bool ON_Matrix::Add(const ON_Matrix& a, const ON_Matrix& b)
{
    if (!a.IsValid() || a.m_row_count != b.m_row_count || a.m_col_count != b.m_col_count) return false;
    ON_Matrix c(a);
    for (size_t i = 0; i < c.m_data.size(); ++i) c.m_data[i] += b.m_data[i];
    *this = c;
    return true;
}

bool ON_Matrix::Invert(double zero_tolerance)
{
    if (!IsSquare()) return false;
    const int n = m_row_count;
    ON_Matrix M(*this), I(n, n);
    I.SetDiagonal(1.0);
    std::vector<int> col_swap(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        int ix = k, jx = k;
        double x = std::fabs(M[k][k]);
        for (int i = k; i < n; ++i)
            for (int j = k; j < n; ++j)
                if (std::fabs(M[i][j]) > x) {
                    x = std::fabs(M[i][j]);
                    ix = i;
                    jx = j;
                }
        // Written as a negated test so that a NaN pivot is refused along with one that is too
        // small.
        if (!(x > zero_tolerance)) return false;
        M.SwapRows(ix, k);
        I.SwapRows(ix, k);
        M.SwapCols(jx, k);
        // Column swaps touch M only, so they are recorded here and undone on the result later.
        col_swap[size_t(k)] = jx;
        const double p = M[k][k];
        for (int j = 0; j < n; ++j) {
            M[k][j] /= p;
            I[k][j] /= p;
        }
        for (int r = 0; r < n; ++r) {
            if (r == k || M[r][k] == 0.0) continue;
            const double c = M[r][k];
            for (int j = 0; j < n; ++j) {
                M[r][j] -= c * M[k][j];
                I[r][j] -= c * I[k][j];
            }
        }
    }
    for (int k = n - 1; k >= 0; --k) I.SwapRows(k, col_swap[size_t(k)]);
    *this = I;
    return true;
}

bool ON_Matrix::IsRowOrthoganal() const
{
    for (int i = 0; i < m_row_count; ++i)
        for (int k = i + 1; k < m_row_count; ++k) {
            double d = 0.0, a = 0.0, b = 0.0;
            for (int j = 0; j < m_col_count; ++j) {
                d += (*this)[i][j] * (*this)[k][j];
                a += (*this)[i][j] * (*this)[i][j];
                b += (*this)[k][j] * (*this)[k][j];
            }
            // sqrt(a * b) is the product of the two row lengths, so the test doesn't depend on
            // scale. A zero row passes, as 0 > 0 is false.
            if (std::fabs(d) > ON_SQRT_EPSILON * std::sqrt(a * b)) return false;
        }
    return true;
}
