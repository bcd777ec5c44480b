// Vec3 normalisation and cross product; Matrix4 and its cofactor inverse.
#include "geometry/matrix4.h"
#include "geometry/vec3.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

void expectIdentity(const Matrix4& m, float tolerance)
{
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.m[i], (i % 5 == 0) ? 1.0f : 0.0f, tolerance) << i;
}

}  // namespace

TEST(Vec3, NormalizeCases)
{
    struct Case {
        Vec3 in, out;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{3, 0, 4}, {0.6f, 0, 0.8f}},
        {{0, -2, 0}, {0, -1, 0}},
        {{1e-30f, 0, 0}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        Vec3 v = c.in;
        normalize(v);
        EXPECT_FLOAT_EQ(v.x, c.out.x);
        EXPECT_FLOAT_EQ(v.y, c.out.y);
        EXPECT_FLOAT_EQ(v.z, c.out.z);
    }
}

TEST(Vec3, CrossIsRightHanded)
{
    Vec3 z = cross(Vec3(1, 0, 0), Vec3(0, 1, 0));
    EXPECT_EQ(z.x, 0);
    EXPECT_EQ(z.y, 0);
    EXPECT_EQ(z.z, 1);
}

TEST(Matrix4, InverseOfIdentityAndTranslation)
{
    expectIdentity(Matrix4().inverse(), 0);
    Matrix4 translation;
    translation.m[12] = 3, translation.m[13] = 4, translation.m[14] = 5;
    Matrix4 inverse = translation.inverse();
    EXPECT_FLOAT_EQ(inverse.m[12], -3);
    EXPECT_FLOAT_EQ(inverse.m[13], -4);
    EXPECT_FLOAT_EQ(inverse.m[14], -5);
    inverse.m[12] = inverse.m[13] = inverse.m[14] = 0;
    expectIdentity(inverse, 0);
}

TEST(Matrix4, InverseOfRotationIsTransposeAndProductIsIdentity)
{
    float c = std::cos(0.7f), s = std::sin(0.7f);
    // Rotation about y, column by column.
    Matrix4 rotation(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1);
    Matrix4 inverse = rotation.inverse();
    for (int r = 0; r < 4; ++r)
        for (int col = 0; col < 4; ++col) EXPECT_NEAR(inverse.m[4 * col + r], rotation.m[4 * r + col], 1e-6f);
    Matrix4 general(2, 0.5f, 0, 0, -1, 3, 0.25f, 0, 0.5f, 0, 1.5f, 0, 4, -2, 7, 1);
    expectIdentity(multiplyMatrices(general, general.inverse()), 1e-6f);
}

// A product and its inverse both pass A A^-1 = I transposed or in the
// other order; a translation and a scale do not commute, so these do.
TEST(Matrix4, ProductIsAThenBInColumnMajorOrder)
{
    Matrix4 translation, scale;
    at(translation, 0, 3) = 1, at(translation, 1, 3) = 2, at(translation, 2, 3) = 3;
    at(scale, 0, 0) = 2, at(scale, 1, 1) = 3, at(scale, 2, 2) = 4;
    // T S scales first, then translates; S T scales the translation too.
    const Matrix4 scaleThenMove = multiplyMatrices(translation, scale);
    const Matrix4 moveThenScale = multiplyMatrices(scale, translation);
    const float expectedFirst[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1};
    const float expectedSecond[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 2, 6, 12, 1};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(scaleThenMove.m[i], expectedFirst[i]) << i;
        EXPECT_EQ(moveThenScale.m[i], expectedSecond[i]) << i;
    }
    // The inverse of T S is S^-1 T^-1: translation -(1/2, 2/3, 3/4).
    const Matrix4 inverse = scaleThenMove.inverse();
    const float expectedInverse[16] = {0.5f, 0, 0, 0, 0, 1 / 3.0f, 0, 0, 0, 0, 0.25f, 0, -0.5f, -2 / 3.0f, -0.75f, 1};
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(inverse.m[i], expectedInverse[i], 1e-6f) << i;
}

TEST(Matrix4, SingularMatrixGivesNonFiniteElements)
{
    // The first two columns are multiples of each other.
    Matrix4 singular(1, 2, 3, 0, 2, 4, 6, 0, 0, 1, 5, 0, 0, 0, 0, 1);
    Matrix4 inverse = singular.inverse();
    bool nonFinite = false;
    for (float v : inverse.m) nonFinite = nonFinite || !std::isfinite(v);
    EXPECT_TRUE(nonFinite);
}
