// Matrix4 construction, product, its cofactor inverse and the inverse by
// elimination.
#include "geometry/matrix4.h"

#include <utility>

Matrix4::Matrix4() : m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}

Matrix4::Matrix4(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8, float m9,
                 float m10, float m11, float m12, float m13, float m14, float m15)
    : m{m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15}
{
}

// Each element of the result is a signed 3 x 3 minor of m divided by the determinant. The source
// is only read, and the result is built in a separate matrix.
Matrix4 Matrix4::inverse() const
{
    // Adjugate from 2 x 2 minors (Cramer's rule); a[] is stored like m[].
    float a[16];
    // The minor left when row 0 and column 0 are dropped. For a diagonal matrix 2, 4, 5, 1 it is 4
    // * 5 * 1 = 20, the determinant below is 2 * 20 = 40, and element 0 of the inverse becomes 20
    // / 40 = 0.5.
    a[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
           m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    // Row 0, column 1 of the adjugate comes from the minor without row 1 and column 0: the indices
    // swap, and the sign flips wherever row plus column is odd. The remaining elements follow the
    // same pattern.
    a[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
           m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    a[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
           m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    a[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
            m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    a[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
           m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    a[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
           m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    a[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
           m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    a[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
            m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    a[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] + m[13] * m[2] * m[7] -
           m[13] * m[3] * m[6];
    a[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
           m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    a[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
            m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    a[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
            m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    a[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] - m[9] * m[2] * m[7] +
           m[9] * m[3] * m[6];
    a[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] + m[8] * m[2] * m[7] -
           m[8] * m[3] * m[6];
    a[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] - m[8] * m[1] * m[7] +
            m[8] * m[3] * m[5];
    a[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] + m[8] * m[1] * m[6] -
            m[8] * m[2] * m[5];

    // Expansion along the first row: storage 0, 4, 8, 12 times adjugate 0, 1, 2, 3.
    float determinant = m[0] * a[0] + m[4] * a[1] + m[8] * a[2] + m[12] * a[3];
    float reciprocal = 1.0f / determinant;
    Matrix4 result;
    for (int i = 0; i < 16; ++i) result.m[i] = a[i] * reciprocal;
    return result;
}

// Applied to a column vector, the product does b first and then a. The sum goes into a fresh
// matrix, so a caller may assign it over either operand.
Matrix4 multiplyMatrices(const Matrix4& a, const Matrix4& b)
{
    Matrix4 result;
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            // k walks along a row of a and down a column of b. With a moving x by 1 and b scaling
            // by 2, element 12 is 1 * 1 = 1; with the operands exchanged it is 2 * 1 = 2.
            for (int k = 0; k < 4; ++k) sum += a.m[4 * k + row] * b.m[4 * column + k];
            result.m[4 * column + row] = sum;
        }
    return result;
}

// Works in a local array and writes result only after the last pivot test, which keeps it
// untouched on failure and lets source and result be the same matrix.
bool invertByElimination(const Matrix4& source, Matrix4& result)
{
    // The sixteen floats in storage order as four rows, each extended by the
    // matching row of the identity. Solving this way round and writing the
    // right halves back in the same layout gives the inverse in storage order.
    float rows[4][8];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            // Storage index 4 * i + j makes each row here a column of the matrix, so the transpose
            // is solved. The inverse of a transpose is the transpose of the inverse, so copying
            // back in the same layout restores the order.
            rows[i][j] = source.m[4 * i + j];
            rows[i][4 + j] = i == j ? 1.0f : 0.0f;
        }

    // Three passes clear everything below the diagonal; the fourth column has no row beneath it,
    // so its pivot is tested after the loop.
    for (int k = 0; k < 3; ++k) {
        // Takes the first row from k down whose entry is not exactly zero, not the largest one.
        // Reaching 4 means that the column has no usable pivot and the matrix is singular.
        int pivot = k;
        while (pivot < 4 && rows[pivot][k] == 0) ++pivot;
        if (pivot == 4) return false;
        // The swap moves all eight columns, so the right half records the exchange and no
        // reordering is needed at the end.
        if (pivot != k) std::swap(rows[pivot], rows[k]);
        for (int i = k + 1; i < 4; ++i) {
            // With a pivot of 2 and an entry of 6 the factor is 3, and 6 - 3 * 2 leaves 0.
            float factor = rows[i][k] / rows[k][k];
            // Set directly, because the loop below starts to the right of the pivot column.
            rows[i][k] = 0;
            for (int j = k + 1; j < 8; ++j) rows[i][j] -= factor * rows[k][j];
        }
    }
    if (rows[3][3] == 0) return false;

    // Only the right half is divided; the left half keeps its pivots, which the steps above read
    // as divisors.
    for (int j = 4; j < 8; ++j) rows[3][j] /= rows[3][3];
    // Runs upward because row k needs the finished right halves of all the rows below it.
    for (int k = 2; k >= 0; --k) {
        for (int j = 4; j < 8; ++j) {
            for (int below = k + 1; below < 4; ++below) rows[k][j] -= rows[k][below] * rows[below][j];
            // Must follow the whole subtraction loop, since the pivot divides what is left once
            // the known terms are gone.
            rows[k][j] /= rows[k][k];
        }
    }

    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) result.m[4 * i + j] = rows[i][4 + j];
    return true;
}
