// The sphere and the torus as GL receives them, observed through feedback mode:
// counts, known vertices, texture coordinates and normals.
#include "geometry/procedural.h"
#include "support/feedback_capture.h"
#include "support/gl_test_context.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {

const float tolerance = 2e-4f;
const float pi = 3.14159265f;

void expectNear(const Vec3& got, const Vec3& want, float tol = tolerance)
{
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

Vec3 normalOf(const FeedbackVertex& v) { return Vec3(v.texture[0], v.texture[1], v.texture[2]); }
float length(const Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

class Procedural : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureGlContext();
        glDisable(GL_CULL_FACE);
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
    }
};

}  // namespace

TEST_F(Procedural, SphereStripsAndFirstVertices)
{
    const int n = 30, m = 60;
    std::vector<FeedbackPrimitive> triangles = captureFeedback([] { drawSphere(2, 30, 60); });
    // 2n strips of 2(m + 1) vertices, each giving 2m triangles.
    ASSERT_EQ(triangles.size(), size_t(2 * n * 2 * m));
    std::vector<FeedbackVertex> first = stripVertices(triangles, 0, 2 * m);
    ASSERT_EQ(first.size(), size_t(2 * (m + 1)));
    expectNear(first[0].position, Vec3(0, -2, 0));
    EXPECT_FLOAT_EQ(first[0].texture[0], 0);
    EXPECT_FLOAT_EQ(first[0].texture[1], 0);
    // Second vertex: latitude -87 degrees at longitude 0 (toward +z).
    float phi = -87 * pi / 180;
    expectNear(first[1].position, Vec3(0, 2 * std::sin(phi), 2 * std::cos(phi)));
    EXPECT_NEAR(first[1].texture[1], 1.0f / 60, 1e-6);
    // Third vertex: the pole again at the next longitude (6 degrees), s = 1/60.
    expectNear(first[2].position, Vec3(0, -2, 0));
    EXPECT_NEAR(first[2].texture[0], 1.0f / 60, 1e-6);
    // Longitude 90 degrees points along +x: j = 15 on the upper latitude.
    expectNear(first[31].position, Vec3(2 * std::cos(phi), 2 * std::sin(phi), 0));
    // The strip closes on its first longitude with s = 1.
    expectNear(first[2 * m].position, first[0].position);
    EXPECT_FLOAT_EQ(first[2 * m + 1].texture[0], 1);

    // The last strip ends at the north pole with t = 1.
    std::vector<FeedbackVertex> last = stripVertices(triangles, (2 * n - 1) * 2 * m, 2 * m);
    expectNear(last.back().position, Vec3(0, 2, 0));
    EXPECT_FLOAT_EQ(last.back().texture[1], 1);
    EXPECT_FLOAT_EQ(last.back().texture[0], 1);
}

TEST_F(Procedural, SphereWithOneBandPerHemisphere)
{
    std::vector<FeedbackPrimitive> triangles = captureFeedback([] { drawSphere(1, 1, 4); });
    ASSERT_EQ(triangles.size(), size_t(2 * 8));
    std::vector<FeedbackVertex> south = stripVertices(triangles, 0, 8);
    std::vector<FeedbackVertex> north = stripVertices(triangles, 8, 8);
    expectNear(south[0].position, Vec3(0, -1, 0));
    expectNear(south[1].position, Vec3(0, 0, 1));  // equator at longitude 0
    expectNear(south[3].position, Vec3(1, 0, 0));  // equator at longitude 90
    expectNear(north[0].position, Vec3(0, 0, 1));
    expectNear(north[1].position, Vec3(0, 1, 0));
    EXPECT_FLOAT_EQ(north[0].texture[1], 0.5f);
    EXPECT_FLOAT_EQ(north[1].texture[1], 1);
}

TEST_F(Procedural, SphereWithoutBandsDrawsNothing)
{
    for (int n : {0, -3}) EXPECT_TRUE(captureFeedback([n] { drawSphere(2, n, 60); }).empty()) << n;
}

TEST_F(Procedural, SphereNormalsAreUnitRadials)
{
    std::vector<FeedbackVertex> vertices = feedbackVertices(captureNormals([] { drawSphere(2, 6, 12); }));
    ASSERT_FALSE(vertices.empty());
    for (const FeedbackVertex& v : vertices) expectNear(normalOf(v), v.position * 0.5f, 1e-4f);
}

TEST_F(Procedural, TorusCountsAndKnownPoints)
{
    struct Case {
        int C, N;
    } cases[] = {{30, 60}, {4, 1}, {8, 3}, {2, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "C " << c.C << " N " << c.N);
        std::vector<FeedbackPrimitive> triangles = captureFeedback([c] { drawTorus(c.C, c.N); });
        // C x N quads of 4 vertices; GL feeds each back as two triangles.
        ASSERT_EQ(triangles.size(), size_t(2 * c.C * c.N));
        // First quad: P(0, 1), P(1, 1), P(1, 0), P(0, 0).
        std::vector<FeedbackVertex> q = quadCorners(triangles, 0);
        expectNear(q[3].position, Vec3(-1, 2, 1));
        expectNear(q[0].position, torusPoint(0, 1, c.C, c.N));
        expectNear(q[1].position, torusPoint(1, 1, c.C, c.N));
        expectNear(q[2].position, torusPoint(1, 0, c.C, c.N));
        EXPECT_NEAR(q[0].texture[0], 1 - 1.0f / c.N, 1e-6);
        EXPECT_FLOAT_EQ(q[0].texture[1], 1);
        EXPECT_FLOAT_EQ(q[3].texture[0], 1);
        EXPECT_NEAR(q[1].texture[1], 1 - 1.0f / c.C, 1e-6);
        // The band's last quad closes it at column N: s = 0 on the position of column 0.
        std::vector<FeedbackVertex> closing = quadCorners(triangles, c.N - 1);
        expectNear(closing[0].position, Vec3(-1, 2, 1));
        EXPECT_FLOAT_EQ(closing[0].texture[0], 0);
        // The last band ends on ring C with t = 0.
        std::vector<FeedbackVertex> last = quadCorners(triangles, c.C * c.N - 1);
        expectNear(last[1].position, Vec3(-1, 2, 1));
        EXPECT_FLOAT_EQ(last[1].texture[1], 0);
        if (c.C % 4 == 0) {
            // Quad (band C/4, j = 1) has P(C/4, 0) as its fourth corner.
            std::vector<FeedbackVertex> quarter = quadCorners(triangles, (c.C / 4) * c.N);
            expectNear(quarter[3].position, Vec3(0, 3, 1));
        }
    }
}

TEST_F(Procedural, TorusTooFewStepsDrawsNothing)
{
    struct Case {
        int C, N;
    } cases[] = {{1, 60}, {0, 60}, {-2, 4}, {30, 0}, {30, -1}};
    for (const Case& c : cases) EXPECT_TRUE(captureFeedback([c] { drawTorus(c.C, c.N); }).empty()) << c.C << " " << c.N;
}

TEST_F(Procedural, TorusNormalsShortAtTheSeamAndUnitInside)
{
    const int C = 30, N = 60;
    std::vector<FeedbackPrimitive> triangles = captureNormals([] { drawTorus(30, 60); });
    ASSERT_EQ(triangles.size(), size_t(2 * C * N));
    for (int b = 0; b < C; ++b)
        for (int j = 0; j < N; ++j) {
            std::vector<FeedbackVertex> q = quadCorners(triangles, b * N + j);
            // Corners 0 and 3 lie on ring b, corners 1 and 2 on ring b + 1.
            for (int k = 0; k < 4; ++k) {
                int ring = (k == 0 || k == 3) ? b : b + 1;
                Vec3 normal = normalOf(q[k]);
                if (ring == 0 || ring == C) {
                    EXPECT_LT(length(normal), 0.95f);
                    EXPECT_GT(length(normal), 0.5f);
                    EXPECT_LT(normal.z, -0.2f) << "seam normal leans toward -z";
                } else {
                    EXPECT_NEAR(length(normal), 1, 0.02f);
                    // Along the true surface normal dP/dpsi x dP/dtheta.
                    int column = (k == 0 || k == 1) ? j + 1 : j;
                    float theta = 2 * pi * ring / C, psi = 2 * pi * column / N;
                    float rho = 2 + std::sin(theta);
                    Vec3 dTheta(std::sin(theta), std::cos(theta) * std::cos(psi), std::cos(theta) * std::sin(psi));
                    Vec3 dPsi(0, -rho * std::sin(psi) - std::cos(psi), rho * std::cos(psi) - std::sin(psi));
                    Vec3 surface = cross(dPsi, dTheta);
                    EXPECT_GT(dot(normal, surface) / (length(normal) * length(surface)), 0.98f);
                }
            }
        }
}
