#pragma once
// Dense row-major matrix of doubles: m[i][j] is row i, column j.
#include <cstddef>
#include <vector>

class ON_Xform;

class ON_Matrix {
public:
    ON_Matrix() = default;
    ON_Matrix(int row_count, int col_count);
    explicit ON_Matrix(const ON_Xform& xform);
    ON_Matrix(const ON_Matrix& src);
    ON_Matrix& operator=(const ON_Matrix& src);
    ON_Matrix& operator=(const ON_Xform& xform);

    bool Create(int row_count, int col_count);
    void Destroy();
    int RowCount() const { return m_row_count; }
    int ColCount() const { return m_col_count; }
    int MinCount() const { return m_row_count < m_col_count ? m_row_count : m_col_count; }
    int MaxCount() const { return m_row_count > m_col_count ? m_row_count : m_col_count; }
    bool IsValid() const { return m_row_count > 0 && m_col_count > 0; }
    bool IsSquare() const { return m_row_count > 0 && m_row_count == m_col_count; }

    double* operator[](int i) { return m_rows[size_t(i)]; }
    const double* operator[](int i) const { return m_rows[size_t(i)]; }
    double** Array() { return m_rows.data(); }

    void Zero();
    void SetDiagonal(double d);
    bool Transpose();
    bool SwapRows(int row0, int row1);
    bool SwapCols(int col0, int col1);
    bool Scale(double s);
    bool Multiply(const ON_Matrix& a, const ON_Matrix& b);
    bool Add(const ON_Matrix& a, const ON_Matrix& b);
    // Gauss-Jordan with full pivoting; false (matrix unchanged) when a pivot is <= zero_tolerance.
    bool Invert(double zero_tolerance);
    bool IsRowOrthoganal() const;

    int m_row_count = 0;
    int m_col_count = 0;

private:
    void Bind();
    std::vector<double> m_data;
    std::vector<double*> m_rows;
};
