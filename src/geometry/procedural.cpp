// The sphere and the torus, regenerated on every call in immediate mode: each
// vertex sends its normal, then its texture coordinate, then its position.
#include "geometry/procedural.h"

#include <GL/gl.h>

#include <cmath>
#include <new>

namespace {

// The program's own values of pi / 180 and 2 pi, in single precision.
const float degreesToRadians = 0.017453292f;
const float fullTurn = 6.2831855f;

void sendVertex(const Vec3& normal, float s, float t, const Vec3& position)
{
    glNormal3fv(&normal.x);
    glTexCoord2f(s, t);
    glVertex3fv(&position.x);
}

// Face normal of one segment: (a1 - a0) x (b1 - b0), scaled to unit length when it has any.
Vec3 faceNormal(const Vec3& a0, const Vec3& a1, const Vec3& b0, const Vec3& b1)
{
    return cross(a1 - a0, b1 - b0).normalized();
}

}  // namespace

void drawSphere(float r, int n, int m)
{
    if (n <= 0) return;
    for (int i = -n; i < n; ++i) {
        float phi1 = 90.0f * float(i) / float(n) * degreesToRadians;
        float phi2 = phi1 + 90.0f / float(n) * degreesToRadians;
        float t1 = float(i + n) / float(2 * n);
        float t2 = float(i + n + 1) / float(2 * n);
        float cos1 = std::cos(phi1), sin1 = std::sin(phi1);
        float cos2 = std::cos(phi2), sin2 = std::sin(phi2);
        glBegin(GL_TRIANGLE_STRIP);
        for (int j = 0; j <= m; ++j) {
            float lambda = 360.0f * float(j) / float(m) * degreesToRadians;
            float s = float(j) / float(m);
            float sinL = std::sin(lambda), cosL = std::cos(lambda);
            Vec3 lower(r * cos1 * sinL, r * sin1, r * cos1 * cosL);
            Vec3 upper(r * cos2 * sinL, r * sin2, r * cos2 * cosL);
            Vec3 lowerNormal = lower, upperNormal = upper;
            normalize(lowerNormal);
            normalize(upperNormal);
            sendVertex(lowerNormal, s, t1, lower);
            sendVertex(upperNormal, s, t2, upper);
        }
        glEnd();
    }
}

Vec3 torusPoint(int i, int j, int C, int N)
{
    float theta = fullTurn * float(i) / float(C);
    float psi = fullTurn * float(j) / float(N);
    float rho = 2.0f + std::sin(theta);
    float cosPsi = std::cos(psi), sinPsi = std::sin(psi);
    return Vec3(-std::cos(theta), rho * cosPsi - sinPsi, rho * sinPsi + cosPsi);
}

namespace {

// The torus's sliding window: three rings of positions, the face normals of
// two bands, the vertex normals of two rings and the s-coordinates.
struct TorusWindow {
    int C, N;
    Vec3* ring[3] = {};     // positions of rings b, b + 1, b + 2
    Vec3* band[2] = {};     // face normals of bands b, b + 1
    Vec3* normals[2] = {};  // vertex normals of rings b, b + 1
    float* s = nullptr;     // s of columns 0..N-1 (column N has s = 0)

    TorusWindow(int C, int N) : C(C), N(N) {}
    ~TorusWindow()
    {
        for (Vec3* a : ring) delete[] a;
        for (Vec3* a : band) delete[] a;
        for (Vec3* a : normals) delete[] a;
        delete[] s;
    }
    bool allocate()
    {
        for (Vec3*& a : ring)
            if (!(a = new (std::nothrow) Vec3[N])) return false;
        for (Vec3*& a : band)
            if (!(a = new (std::nothrow) Vec3[N])) return false;
        for (Vec3*& a : normals)
            if (!(a = new (std::nothrow) Vec3[N])) return false;
        s = new (std::nothrow) float[N];
        return s != nullptr;
    }

    void computeRing(Vec3* target, int i)
    {
        for (int j = 0; j < N; ++j) target[j] = torusPoint(i, j, C, N);
    }
    // Face normals of the band between rings `lower` and `upper`, the
    // horizontal edge taken from ring `edge` (ring 1 for band 0, else the lower ring).
    void computeBand(Vec3* target, const Vec3* lower, const Vec3* upper, const Vec3* edge)
    {
        for (int j = 0; j < N; ++j) {
            int next = (j + 1) % N;
            target[j] = faceNormal(edge[j], edge[next], lower[j], upper[j]);
        }
    }
    // Inner ring: the mean of the four faces around each vertex.
    void computeInnerNormals(Vec3* target, const Vec3* below, const Vec3* above)
    {
        for (int j = 0; j < N; ++j) {
            int previous = (j + N - 1) % N;
            target[j] = (below[previous] + below[j] + above[previous] + above[j]) * 0.25f;
        }
    }
    // Seam ring (0 or C): two faces and the fixed vector (0, 0, -1), not
    // renormalised. Deliberate: the seam's normals come out shorter than 1 and
    // leaning toward -z, and the ring is meant to look that way.
    void computeSeamNormals(Vec3* target, const Vec3* faces)
    {
        const Vec3 fixed(0, 0, -1);
        for (int j = 0; j < N; ++j) {
            int previous = (j + N - 1) % N;
            target[j] = (faces[previous] + faces[j] + fixed) * (1.0f / 3.0f);
        }
    }
    // Quads between ring b (positions p0, normals n0) and ring b + 1.
    void drawBand(int b, const Vec3* p0, const Vec3* p1, const Vec3* n0, const Vec3* n1)
    {
        float t0 = 1.0f - float(b) / float(C);
        float t1 = 1.0f - float(b + 1) / float(C);
        for (int j = 1; j <= N; ++j) {
            int column = j % N;
            int previous = j - 1;
            float sj = (j == N) ? 0.0f : s[j];
            float sp = s[previous];
            sendVertex(n0[column], sj, t0, p0[column]);
            sendVertex(n1[column], sj, t1, p1[column]);
            sendVertex(n1[previous], sp, t1, p1[previous]);
            sendVertex(n0[previous], sp, t0, p0[previous]);
        }
    }
};

}  // namespace

void drawTorus(int C, int N)
{
    if (C < 2 || N < 1) return;
    TorusWindow w(C, N);
    if (!w.allocate()) return;
    for (int j = 0; j < N; ++j) w.s[j] = 1.0f - float(j) / float(N);

    // Column N equals column 0 and ring C equals ring 0 in position; the
    // window stores columns 0..N-1 and computes ring C by the formula.
    w.computeRing(w.ring[0], 0);
    w.computeRing(w.ring[1], 1);
    w.computeRing(w.ring[2], 2);
    w.computeBand(w.band[0], w.ring[0], w.ring[1], w.ring[1]);
    w.computeBand(w.band[1], w.ring[1], w.ring[2], w.ring[1]);
    w.computeSeamNormals(w.normals[0], w.band[0]);
    w.computeInnerNormals(w.normals[1], w.band[0], w.band[1]);

    glBegin(GL_QUADS);
    w.drawBand(0, w.ring[0], w.ring[1], w.normals[0], w.normals[1]);
    for (int b = 1; b <= C - 2; ++b) {
        // Slide: ring b - 1, band b - 1 and the normals of ring b - 1 drop out.
        Vec3* oldRing = w.ring[0];
        w.ring[0] = w.ring[1];
        w.ring[1] = w.ring[2];
        w.ring[2] = oldRing;
        w.computeRing(w.ring[2], b + 2);
        Vec3* oldBand = w.band[0];
        w.band[0] = w.band[1];
        w.band[1] = oldBand;
        w.computeBand(w.band[1], w.ring[1], w.ring[2], w.ring[1]);
        Vec3* oldNormals = w.normals[0];
        w.normals[0] = w.normals[1];
        w.normals[1] = oldNormals;
        w.computeInnerNormals(w.normals[1], w.band[0], w.band[1]);
        w.drawBand(b, w.ring[0], w.ring[1], w.normals[0], w.normals[1]);
    }
    // Last band C - 1: its rings sit at ring[1], ring[2], its faces at band[1].
    w.computeSeamNormals(w.normals[0], w.band[1]);
    w.drawBand(C - 1, w.ring[1], w.ring[2], w.normals[1], w.normals[0]);
    glEnd();
}
