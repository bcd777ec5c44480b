// The three matrix stacks on the CPU, and GLU's look-at and perspective
// matrices, computed as Mesa and GLU compute them (float products, the
// double-precision GLU matrices rounded to float before multiplying).
#include "context.h"

#include <cmath>

namespace fixedGl {

// Matrices are stored column by column: row r, column c is element c * 4 + r, so elements 12 to 14
// hold a translation.
Matrix identityMatrix() { return Matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

// The result applies b to a vertex first and a second. With a moving x by 5 and b doubling it, x =
// 1 becomes 2 and then 7. The product is built apart from its inputs, so a caller may assign it
// back to one of them.
Matrix multiply(const Matrix& a, const Matrix& b)
{
    Matrix product{};
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += a[k * 4 + row] * b[column * 4 + k];
            product[column * 4 + row] = sum;
        }
    return product;
}

// Gives all four components without dividing by w.
std::array<float, 4> transform(const Matrix& a, const float v[4])
{
    std::array<float, 4> out{};
    for (int row = 0; row < 4; ++row)
        out[size_t(row)] = a[row] * v[0] + a[4 + row] * v[1] + a[8 + row] * v[2] + a[12 + row] * v[3];
    return out;
}

// The left half of the 4 x 8 table starts as m and the right half as the identity. The row steps
// that turn the left half into the identity turn the right half into the inverse.
Matrix inverse(const Matrix& m)
{
    // Gauss-Jordan elimination with partial pivoting, in double.
    double a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            // Changes from column order to row order; the x translation m[12] lands in a[0][3].
            a[r][c] = m[size_t(c * 4 + r)];
            a[r][c + 4] = r == c ? 1 : 0;
        }
    for (int c = 0; c < 4; ++c) {
        int pivot = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
        // A matrix with no usable pivot has no inverse, and the caller gets the identity with no
        // error set.
        if (std::fabs(a[pivot][c]) < 1e-30) return identityMatrix();
        if (pivot != c)
            for (int k = 0; k < 8; ++k) std::swap(a[c][k], a[pivot][k]);
        // Taken before the loop, because the loop overwrites a[c][c]. The same goes for factor
        // below, whose own element becomes zero.
        double scale = 1 / a[c][c];
        for (int k = 0; k < 8; ++k) a[c][k] *= scale;
        for (int r = 0; r < 4; ++r) {
            if (r == c) continue;
            double factor = a[r][c];
            if (factor == 0) continue;
            for (int k = 0; k < 8; ++k) a[r][k] -= factor * a[c][k];
        }
    }
    Matrix out{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out[size_t(c * 4 + r)] = float(a[r][c + 4]);
    return out;
}

// The reference points into the stack's vector, so a push or pop on that stack can invalidate it.
// back() needs a stack that is not empty, which fixedGlPopMatrix ensures by keeping the last
// matrix.
Matrix& currentMatrix()
{
    Context& gl = context();
    if (gl.matrixMode == glProjection) return gl.projection.back();
    if (gl.matrixMode == glTexture) return gl.texture.back();
    return gl.modelview.back();
}

namespace {

// Must choose the stack by the same tests as currentMatrix, or pushes and multiplications would go
// to different stacks.
std::vector<Matrix>& currentStack(int& limit)
{
    Context& gl = context();
    if (gl.matrixMode == glProjection) {
        limit = maxProjectionDepth;
        return gl.projection;
    }
    if (gl.matrixMode == glTexture) {
        limit = maxTextureDepth;
        return gl.texture;
    }
    limit = maxModelviewDepth;
    return gl.modelview;
}

// The new factor goes on the right, so the transform given last acts on vertices first.
void multiplyCurrent(const Matrix& m)
{
    Matrix& current = currentMatrix();
    current = multiply(current, m);
}

Matrix fromDoubles(const double m[16])
{
    Matrix out{};
    for (int i = 0; i < 16; ++i) out[size_t(i)] = float(m[i]);
    return out;
}

}  // namespace

}  // namespace fixedGl

using namespace fixedGl;

void fixedGlMatrixMode(GLenum mode)
{
    // When record takes the call, nothing else happens here. Its closure calls this function
    // again, so the mode is checked at that point, and the arguments are captured by value because
    // they are gone by then.
    if (record([=] { fixedGlMatrixMode(mode); })) return;
    if (mode != glModelview && mode != glProjection && mode != glTexture) {
        setError(GL_INVALID_ENUM);
        return;
    }
    context().matrixMode = mode;
}

void fixedGlLoadIdentity()
{
    if (record([] { fixedGlLoadIdentity(); })) return;
    currentMatrix() = identityMatrix();
}

void fixedGlLoadMatrixf(const GLfloat* m)
{
    // Copied before recording, since the caller may change or free its array once this call
    // returns.
    Matrix loaded{};
    for (int i = 0; i < 16; ++i) loaded[size_t(i)] = m[i];
    if (record([=] { currentMatrix() = loaded; })) return;
    currentMatrix() = loaded;
}

void fixedGlMultMatrixf(const GLfloat* m)
{
    Matrix factor{};
    for (int i = 0; i < 16; ++i) factor[size_t(i)] = m[i];
    if (record([=] { multiplyCurrent(factor); })) return;
    multiplyCurrent(factor);
}

void fixedGlPushMatrix()
{
    if (record([] { fixedGlPushMatrix(); })) return;
    int limit = 0;
    std::vector<Matrix>& stack = currentStack(limit);
    if (int(stack.size()) >= limit) {
        setError(glStackOverflow);
        return;
    }
    // Pushing a copy of the vector's own last element is allowed: push_back must cope with the
    // reference even when it reallocates.
    stack.push_back(stack.back());
}

void fixedGlPopMatrix()
{
    if (record([] { fixedGlPopMatrix(); })) return;
    int limit = 0;
    std::vector<Matrix>& stack = currentStack(limit);
    // The bottom matrix is never popped, so there is a current matrix at all times.
    if (stack.size() <= 1) {
        setError(glStackUnderflow);
        return;
    }
    stack.pop_back();
}

void fixedGlTranslatef(GLfloat x, GLfloat y, GLfloat z)
{
    Step step;
    step.run = [=] { fixedGlTranslatef(x, y, z); };
    // The offset travels as plain data beside the closure, so a recorded translation can be
    // recognised and read without being run.
    step.translation = true;
    step.offset[0] = x, step.offset[1] = y, step.offset[2] = z;
    if (recordStep(std::move(step))) return;
    Matrix m = identityMatrix();
    m[12] = x;
    m[13] = y;
    m[14] = z;
    multiplyCurrent(m);
}

void fixedGlScalef(GLfloat x, GLfloat y, GLfloat z)
{
    if (record([=] { fixedGlScalef(x, y, z); })) return;
    Matrix m = identityMatrix();
    m[0] = x;
    m[5] = y;
    m[10] = z;
    multiplyCurrent(m);
}

void fixedGlRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z)
{
    if (record([=] { fixedGlRotatef(angle, x, y, z); })) return;
    double length = std::sqrt(double(x) * x + double(y) * y + double(z) * z);
    // A zero axis gives no direction to turn about, so the current matrix stays as it is.
    if (length == 0) return;
    double radians = double(angle) * 3.14159265358979323846 / 180.0;
    double s = std::sin(radians), c = std::cos(radians);
    double ax = x / length, ay = y / length, az = z / length;
    double one = 1 - c;
    // Written column by column. For 90 degrees about z, c is about 0 and s is 1, so m[1] = 1 and
    // m[4] = -1, and the x axis turns to y.
    double m[16] = {ax * ax * one + c,
                    ay * ax * one + az * s,
                    ax * az * one - ay * s,
                    0,
                    ax * ay * one - az * s,
                    ay * ay * one + c,
                    ay * az * one + ax * s,
                    0,
                    ax * az * one + ay * s,
                    ay * az * one - ax * s,
                    az * az * one + c,
                    0,
                    0,
                    0,
                    0,
                    1};
    multiplyCurrent(fromDoubles(m));
}

void fixedGlOrtho(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear, GLdouble zFar)
{
    if (record([=] { fixedGlOrtho(left, right, bottom, top, zNear, zFar); })) return;
    if (left == right || bottom == top || zNear == zFar) {
        setError(GL_INVALID_VALUE);
        return;
    }
    // Maps the box to -1..1. With left 0 and right 800, m[0] = 0.0025 and m[12] = -1, so x = 800
    // gives 2 - 1 = 1.
    double m[16] = {2 / (right - left),
                    0,
                    0,
                    0,
                    0,
                    2 / (top - bottom),
                    0,
                    0,
                    0,
                    0,
                    -2 / (zFar - zNear),
                    0,
                    -(right + left) / (right - left),
                    -(top + bottom) / (top - bottom),
                    -(zFar + zNear) / (zFar - zNear),
                    1};
    multiplyCurrent(fromDoubles(m));
}

void fixedGluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar)
{
    double radians = fovy / 2 * 3.14159265358979323846 / 180;
    double deltaZ = zFar - zNear;
    double sine = std::sin(radians);
    if (deltaZ == 0 || sine == 0 || aspect == 0) return;
    double cotangent = std::cos(radians) / sine;
    // The -1 puts the negated eye z into w. With zNear 1 and zFar 3, z = -1 gives -1 / 1 and z =
    // -3 gives 3 / 3, the two ends of the depth range.
    double m[16] = {cotangent / aspect,         0, 0, 0, 0, cotangent, 0, 0, 0, 0, -(zFar + zNear) / deltaZ, -1, 0, 0,
                    -2 * zNear * zFar / deltaZ, 0};
    Matrix factor = fromDoubles(m);
    // The matrix is finished before recording, so a degenerate call, which has returned above,
    // records nothing.
    if (record([=] { multiplyCurrent(factor); })) return;
    multiplyCurrent(factor);
}

void fixedGluLookAt(GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble centerX, GLdouble centerY, GLdouble centerZ,
                    GLdouble upX, GLdouble upY, GLdouble upZ)
{
    // GLU builds the basis in float.
    float forward[3] = {float(centerX - eyeX), float(centerY - eyeY), float(centerZ - eyeZ)};
    float up[3] = {float(upX), float(upY), float(upZ)};
    auto normalise = [](float v[3]) {
        float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (length == 0) return;
        v[0] /= length;
        v[1] /= length;
        v[2] /= length;
    };
    auto cross = [](const float a[3], const float b[3], float out[3]) {
        out[0] = a[1] * b[2] - a[2] * b[1];
        out[1] = a[2] * b[0] - a[0] * b[2];
        out[2] = a[0] * b[1] - a[1] * b[0];
    };
    normalise(forward);
    float side[3];
    cross(forward, up, side);
    normalise(side);
    // The given up need not be perpendicular to the view. It is replaced by one that is, which
    // already has unit length because side and forward do.
    cross(side, forward, up);
    Matrix m = identityMatrix();
    // The basis vectors form the rows. Forward is negated because the eye looks down -z.
    m[0] = side[0];
    m[4] = side[1];
    m[8] = side[2];
    m[1] = up[0];
    m[5] = up[1];
    m[9] = up[2];
    m[2] = -forward[0];
    m[6] = -forward[1];
    m[10] = -forward[2];
    // Multiplied in after the rotation, so it acts first and brings the eye to the origin before
    // the scene is turned.
    Matrix move = identityMatrix();
    move[12] = float(-eyeX);
    move[13] = float(-eyeY);
    move[14] = float(-eyeZ);
    if (record([=] {
            multiplyCurrent(m);
            multiplyCurrent(move);
        }))
        return;
    multiplyCurrent(m);
    multiplyCurrent(move);
}
