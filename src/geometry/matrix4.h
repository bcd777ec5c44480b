// Matrix4: a 4 x 4 matrix of 32-bit floats in OpenGL's column-major order, as
// glMultMatrixf takes it and glGetFloatv returns it: the element in row r and
// column c is m[4 * c + r]; an affine matrix keeps its translation in 12..14.
// Angles handed to GL are degrees; the program's own trigonometry is radians.
#pragma once

struct Matrix4 {
    float m[16];

    // The identity.
    Matrix4();
    // Sixteen values in storage order (column by column).
    Matrix4(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8, float m9,
            float m10, float m11, float m12, float m13, float m14, float m15);
    Matrix4(const Matrix4&) = default;
    Matrix4& operator=(const Matrix4&) = default;

    // The inverse by cofactors. No test for a zero determinant: a singular
    // matrix gives infinite or NaN elements.
    Matrix4 inverse() const;
};

// Element (row, column) of a column-major matrix.
inline float& at(Matrix4& matrix, int row, int column) { return matrix.m[4 * column + row]; }
// Product a b of two column-major matrices.
Matrix4 multiplyMatrices(const Matrix4& a, const Matrix4& b);
// Inverse by Gaussian elimination with back substitution; false (and result
// untouched) when a pivot is zero.
bool invertByElimination(const Matrix4& source, Matrix4& result);
