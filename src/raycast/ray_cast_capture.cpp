// The ray-cast capture: the texel's reflected ray, turned into the
// environment's frame, met with the nearest triangle through a FaceBvh and
// coloured as GL's one-pixel view would colour it.
#include "raycast/ray_cast_capture.h"

#include "core/projection.h"
#include "geometry/dxf_mesh.h"
#include "raycast/row_pool.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#ifndef GL_CLAMP_TO_EDGE
#define GL_CLAMP_TO_EDGE 0x812F
#endif

namespace {

// A texel index along one axis as the wrap mode gives it; -1 stands for the border.
int wrapIndex(int i, int size, int wrap)
{
    if (wrap == GL_REPEAT) {
        // Textures GL holds are mostly a power of two a side: a mask then does.
        if ((size & (size - 1)) == 0) return i & (size - 1);
        i %= size;
        return i < 0 ? i + size : i;
    }
    if (wrap == GL_CLAMP_TO_EDGE) return std::clamp(i, 0, size - 1);
    return i < 0 || i >= size ? -1 : i;
}

// Coordinate before filtering: GL_CLAMP holds it in [0, 1], the others let it run.
float wrapCoordinate(float s, int wrap) { return wrap == GL_CLAMP ? std::clamp(s, 0.0f, 1.0f) : s; }

// Rounded to the nearest level. Clamped first, the value is not negative, so
// the conversion's truncation is the floor (and needs no call to floor).
unsigned char toByte(float value) { return static_cast<unsigned char>(std::clamp(value * 255 + 0.5f, 0.0f, 255.0f)); }

void prefetch(const unsigned char* address)
{
#if defined(__GNUC__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}

void copyCorner(const Vec3& v, double out[3]) { out[0] = v.x, out[1] = v.y, out[2] = v.z; }

// A texel's bytes as four floats.
typedef float Texel __attribute__((vector_size(16)));

// The four bytes from `at` (three where `whole` is false: the picture's last
// texel) as floats: with SSE2 one load, two unpacks and one conversion, which
// the compiler does not find on its own for a vector of four bytes.
inline __attribute__((always_inline)) Texel texelAt(const unsigned char* at, bool whole)
{
#if defined(__SSE2__)
    __m128i bytes;
    if (whole) {
        bytes = _mm_loadu_si32(at);
    } else {
        int32_t word = 0;
        std::memcpy(&word, at, 3);
        bytes = _mm_cvtsi32_si128(word);
    }
    const __m128i zero = _mm_setzero_si128();
    return (Texel)_mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero));
#else
    typedef unsigned char TexelBytes __attribute__((vector_size(4)));
    TexelBytes texel = {};
    if (whole)
        std::memcpy(&texel, at, 4);
    else
        std::memcpy(&texel, at, 3);
    return __builtin_convertvector(texel, Texel);
#endif
}

// A colour's three channels, each rounded to the nearest level: the vector
// form of toByte, channel by channel the same arithmetic.
inline __attribute__((always_inline)) void toBytes(const Texel& value, unsigned char rgb[3])
{
#if defined(__SSE2__)
    const __m128 scaled = _mm_add_ps(_mm_mul_ps((__m128)value, _mm_set1_ps(255)), _mm_set1_ps(0.5f));
    const __m128 clamped = _mm_min_ps(_mm_max_ps(scaled, _mm_setzero_ps()), _mm_set1_ps(255));
    const __m128i levels = _mm_cvttps_epi32(clamped);
    const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(levels, levels), _mm_setzero_si128());
    const int32_t word = _mm_cvtsi128_si32(packed);
    std::memcpy(rgb, &word, 3);
#else
    for (int k = 0; k < 3; ++k) rgb[k] = toByte(value[k]);
#endif
}

// The bilinear sample in levels (0 to 255 a channel, lane 3 unused): the
// body of sampleBilinear and of each instruction set's shading.
inline __attribute__((always_inline)) Texel bilinearLevels(const SampledImage& sampled, float s, float t)
{
    Texel sum = {};
    const Picture& image = sampled.picture;
    if (image.width < 1 || image.height < 1 || !image.pixels) return sum;
    const float u = wrapCoordinate(s, sampled.wrapS) * image.width - 0.5f;
    const float v = wrapCoordinate(t, sampled.wrapT) * image.height - 0.5f;
    const float iFloor = std::floor(u), jFloor = std::floor(v);
    const float a = u - iFloor, b = v - jFloor;
    // Far outside the picture every index wraps or clamps alike; keep the int in range.
    const int i0 = static_cast<int>(std::clamp(iFloor, -2.0e9f, 2.0e9f));
    const int j0 = static_cast<int>(std::clamp(jFloor, -2.0e9f, 2.0e9f));
    if (i0 >= 0 && j0 >= 0 && i0 + 2 < image.width && j0 + 1 < image.height) {
        // All four texels inside the picture, each followed by a byte of it:
        // no wrap mode changes them. (The sums as below, in the same order.)
        const unsigned char* at = image.row(j0) + static_cast<size_t>(i0) * 3;
        const size_t below = image.rowBytes;
        const float wi0 = 1 - a, wj0 = 1 - b;
        sum = texelAt(at, true) * (wi0 * wj0);
        sum += texelAt(at + 3, true) * (a * wj0);
        sum += texelAt(at + below, true) * (wi0 * b);
        sum += texelAt(at + below + 3, true) * (a * b);
        return sum;
    }
    const int is[2] = {wrapIndex(i0, image.width, sampled.wrapS), wrapIndex(i0 + 1, image.width, sampled.wrapS)};
    const int js[2] = {wrapIndex(j0, image.height, sampled.wrapT), wrapIndex(j0 + 1, image.height, sampled.wrapT)};
    const float wi[2] = {1 - a, a}, wj[2] = {1 - b, b};
    const size_t bytes = image.byteCount();
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            if (is[x] < 0 || js[y] < 0) continue;  // the border is black
            // Four bytes from the texel on (the fourth is the next texel's red,
            // weighed by nothing), three at the picture's very end.
            const size_t at = static_cast<size_t>(js[y]) * image.rowBytes + static_cast<size_t>(is[x]) * 3;
            sum += texelAt(image.pixels.get() + at, at + 4 <= bytes) * (wi[x] * wj[y]);
        }
    return sum;
}

// The rays the mirror sphere reflects at the texels (x[i], y) of the disc,
// turned into the environment's frame by M^T and made unit length. Written
// once, compiled for each instruction set: a loop without branches, which the
// compiler does several texels at a time.
inline __attribute__((always_inline)) void reflectedRays(const double (*m)[3], const double* x, double y, int n,
                                                         double (*directions)[3])
{
    for (int i = 0; i < n; ++i) {
        const double radius2 = x[i] * x[i] + y * y;
        const double z = std::sqrt(std::max(0.0, 1 - radius2));
        const double reflected[3] = {2 * x[i] * z, 2 * y * z, 2 * z * z - 1};
        double direction[3];
        for (int k = 0; k < 3; ++k)
            direction[k] = m[0][k] * reflected[0] + m[1][k] * reflected[1] + m[2][k] * reflected[2];
        const double inverseLength =
            1 / std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2]);
        for (int k = 0; k < 3; ++k) directions[i][k] = direction[k] * inverseLength;
    }
}

void reflectedRaysPlain(const double (*m)[3], const double* x, double y, int n, double (*directions)[3])
{
    reflectedRays(m, x, y, n, directions);
}

#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
// The same four texels at a time: the compiler keeps the loop above scalar
// (its square roots, and the directions' three-double stride). Each step is
// the scalar one in the same order, so the rays are the same to the bit.
__attribute__((target("avx2"))) void reflectedRaysAvx2(const double (*m)[3], const double* x, double y, int n,
                                                       double (*directions)[3])
{
    const __m256d one = _mm256_set1_pd(1), two = _mm256_set1_pd(2), zero = _mm256_setzero_pd();
    const __m256d rowY = _mm256_set1_pd(y), rowY2 = _mm256_set1_pd(y * y);
    __m256d turn[3][3];
    for (int row = 0; row < 3; ++row)
        for (int k = 0; k < 3; ++k) turn[row][k] = _mm256_set1_pd(m[row][k]);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m256d column = _mm256_loadu_pd(x + i);
        const __m256d radius2 = _mm256_add_pd(_mm256_mul_pd(column, column), rowY2);
        // max(v, 0) gives 0 for -0 and NaN as std::max(0.0, v) does.
        const __m256d z = _mm256_sqrt_pd(_mm256_max_pd(_mm256_sub_pd(one, radius2), zero));
        const __m256d reflected[3] = {_mm256_mul_pd(_mm256_mul_pd(two, column), z),
                                      _mm256_mul_pd(_mm256_mul_pd(two, rowY), z),
                                      _mm256_sub_pd(_mm256_mul_pd(_mm256_mul_pd(two, z), z), one)};
        __m256d direction[3];
        for (int k = 0; k < 3; ++k)
            direction[k] = _mm256_add_pd(
                _mm256_add_pd(_mm256_mul_pd(turn[0][k], reflected[0]), _mm256_mul_pd(turn[1][k], reflected[1])),
                _mm256_mul_pd(turn[2][k], reflected[2]));
        const __m256d length2 = _mm256_add_pd(
            _mm256_add_pd(_mm256_mul_pd(direction[0], direction[0]), _mm256_mul_pd(direction[1], direction[1])),
            _mm256_mul_pd(direction[2], direction[2]));
        const __m256d inverseLength = _mm256_div_pd(one, _mm256_sqrt_pd(length2));
        double axis[3][4];
        for (int k = 0; k < 3; ++k) _mm256_storeu_pd(axis[k], _mm256_mul_pd(direction[k], inverseLength));
        for (int lane = 0; lane < 4; ++lane)
            for (int k = 0; k < 3; ++k) directions[i + lane][k] = axis[k][lane];
    }
    reflectedRays(m, x + i, y, n - i, directions + i);
}
#else
void reflectedRaysAvx2(const double (*m)[3], const double* x, double y, int n, double (*directions)[3])
{
    reflectedRays(m, x, y, n, directions);
}
#endif

}  // namespace

void sampleBilinear(const SampledImage& sampled, float s, float t, float rgb[3])
{
    const Texel sum = bilinearLevels(sampled, s, t);
    for (int k = 0; k < 3; ++k) rgb[k] = sum[k] * (1.0f / 255);
}

MeshEnvironment::MeshEnvironment(const DxfMesh& mesh)
{
    GLfloat current[4] = {1, 1, 1, 1};
    glGetFloatv(GL_CURRENT_COLOR, current);
    for (int k = 0; k < 4; ++k) colour[k] = current[k];

    GLint packAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<int> imageOfLevel(DxfMesh::levelCount, -1);
    for (int i = 0; i < DxfMesh::levelCount; ++i) {
        const DxfLevel& level = mesh.levels[i];
        if (level.faceCount == 0 || !level.named) continue;
        SampledImage picture;
        GLint width = 0, height = 0;
        glBindTexture(GL_TEXTURE_2D, level.texture);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &picture.wrapS);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &picture.wrapT);
        if (width > 0 && height > 0 && allocatePicture(picture.picture, width, height))
            glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, picture.picture.pixels.get());
        imageOfLevel[i] = static_cast<int>(images.size());
        images.push_back(std::move(picture));
    }
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    addTriangles(mesh, imageOfLevel);
}

MeshEnvironment::MeshEnvironment(const DxfMesh& mesh, std::vector<SampledImage> levelPictures)
{
    std::vector<int> imageOfLevel(DxfMesh::levelCount, -1);
    for (int i = 0; i < DxfMesh::levelCount && i < static_cast<int>(levelPictures.size()); ++i) {
        if (mesh.levels[i].faceCount == 0 || !levelPictures[i].picture.pixels) continue;
        imageOfLevel[i] = static_cast<int>(images.size());
        images.push_back(std::move(levelPictures[i]));
    }
    addTriangles(mesh, imageOfLevel);
}

void MeshEnvironment::addTriangles(const DxfMesh& mesh, const std::vector<int>& imageOfLevel)
{
    // The strip DxfMesh::draw sends: corners 1, 0, 2, 3 with these coordinates.
    static const float stripCoordinates[4][2] = {{1, 0}, {0, 0}, {1, 1}, {0, 1}};
    static const int stripCorners[4] = {1, 0, 2, 3};
    std::vector<BvhTriangle> triangles;
    size_t faceCount = 0;
    for (const DxfLevel& level : mesh.levels) faceCount += level.faces.size();
    triangles.reserve(2 * faceCount);
    corners.reserve(2 * faceCount);
    for (int i = 0; i < DxfMesh::levelCount; ++i) {
        const DxfLevel& level = mesh.levels[i];
        for (const DxfFace& face : level.faces) {
            // Triangles (v0, v1, v2) and (v1, v2, v3) of the four-vertex strip.
            for (int first = 0; first < 2; ++first) {
                BvhTriangle triangle;
                Corners corner;
                corner.image = imageOfLevel[i];
                corner.level = i;
                double* points[3] = {triangle.a, triangle.b, triangle.c};
                for (int k = 0; k < 3; ++k) {
                    const int vertex = first + k;
                    copyCorner(face.corners[stripCorners[vertex]], points[k]);
                    corner.s[k] = stripCoordinates[vertex][0];
                    corner.t[k] = stripCoordinates[vertex][1];
                }
                triangles.push_back(triangle);
                corners.push_back(corner);
            }
        }
    }
    bvh = FaceBvh(std::move(triangles));
}

void MapEnvironment::coloursAlong(const double origin[3], const double (*directions)[3], int count,
                                  unsigned char (*rgb)[3]) const
{
    for (int i = 0; i < count; ++i) colourAlong(origin, directions[i], rgb[i]);
}

// Where on its level's picture a hit lies: (s, t) from the corners' coordinates.
bool MeshEnvironment::pictureCoordinates(const BvhHit& hit, float& s, float& t) const
{
    const Corners& corner = corners[hit.triangle];
    if (corner.image < 0) return false;
    const float u = float(hit.u), v = float(hit.v), w = 1 - u - v;
    s = w * corner.s[0] + u * corner.s[1] + v * corner.s[2];
    t = w * corner.t[0] + u * corner.t[1] + v * corner.t[2];
    return true;
}

void MeshEnvironment::colourOf(const BvhHit& hit, unsigned char rgb[3]) const
{
    float value[3] = {1, 1, 1}, s, t;
    if (pictureCoordinates(hit, s, t)) sampleBilinear(images[corners[hit.triangle].image], s, t, value);
    for (int k = 0; k < 3; ++k) rgb[k] = toByte(value[k] * colour[k]);
}

// GL clips the one-pixel view at the capture's near and far planes; along its
// axis the depth is the distance.
bool MeshEnvironment::colourAlong(const double origin[3], const double direction[3], unsigned char rgb[3]) const
{
    BvhHit hit;
    if (!bvh.nearestHit(origin, direction, captureNearPlane, captureFarPlane, hit)) return false;
    colourOf(hit, rgb);
    return true;
}

bool MeshEnvironment::hitAlong(const double origin[3], const double direction[3], MeshHit& hit) const
{
    BvhHit found;
    if (!bvh.nearestHit(origin, direction, captureNearPlane, captureFarPlane, found)) return false;
    hit.level = corners[found.triangle].level;
    hit.distance = found.distance;
    float s = 0, t = 0;
    if (pictureCoordinates(found, s, t)) {
        const Picture& picture = images[corners[found.triangle].image].picture;
        hit.s = s, hit.t = t;
        hit.width = picture.width, hit.height = picture.height;
    }
    return true;
}

// The colours along a row's rays, written once and compiled for each
// instruction set: the AVX2 form takes the floor in one instruction, where
// plain SSE2 calls the library.
struct MeshShading {
    // Rays met with the mesh together: sorted into packets that share their
    // main axis, so the more at once the fewer packets are part-filled.
    static constexpr int piece = 256;
    // Texels whose samples are asked for together.
    static constexpr int stretch = 16;

    // A stretch on its way: where on their pictures its hits lie and which.
    struct Located {
        const BvhHit* hits = nullptr;
        float s[stretch], t[stretch];
        const SampledImage* picture[stretch];
        int count = 0;
    };

    // Finds where the hits lie on their pictures and asks for every texel
    // their samples will read: the pictures are larger than the caches and
    // neighbouring rays land texels apart, so the fetches are started a
    // stretch before the samples are taken.
    static inline __attribute__((always_inline)) void locate(const MeshEnvironment& mesh, const BvhHit* hits, int n,
                                                             Located& out)
    {
        out.hits = hits;
        out.count = n;
        for (int i = 0; i < n; ++i) {
            out.picture[i] = nullptr;
            const BvhHit& hit = hits[i];
            if (hit.triangle < 0 || !mesh.pictureCoordinates(hit, out.s[i], out.t[i])) continue;
            const SampledImage& sampled = mesh.images[mesh.corners[hit.triangle].image];
            out.picture[i] = &sampled;
            const Picture& image = sampled.picture;
            if (image.width < 1 || image.height < 1 || !image.pixels) continue;
            auto texelIndex = [](float x, int size) {
                return std::clamp(static_cast<int>(std::clamp(std::floor(x), -1.0f, float(size))), 0, size - 1);
            };
            const int column = texelIndex(wrapCoordinate(out.s[i], sampled.wrapS) * image.width, image.width);
            const float v = wrapCoordinate(out.t[i], sampled.wrapT) * image.height - 0.5f;
            for (int r = 0; r < 2; ++r) {
                const int row = texelIndex(v + r, image.height);
                prefetch(image.row(row) + static_cast<size_t>(column) * 3);
            }
        }
    }

    static inline __attribute__((always_inline)) void sample(const Texel& colour, const Located& located,
                                                             unsigned char (*rgb)[3])
    {
        for (int i = 0; i < located.count; ++i) {
            if (located.hits[i].triangle < 0) continue;
            Texel value = {1, 1, 1, 1};
            if (located.picture[i])
                value = bilinearLevels(*located.picture[i], located.s[i], located.t[i]) * (1.0f / 255);
            toBytes(value * colour, rgb[i]);
        }
    }

    static inline __attribute__((always_inline)) void colours(const MeshEnvironment& mesh, const double origin[3],
                                                              const double (*directions)[3], int count,
                                                              unsigned char (*rgb)[3])
    {
        const float from[3] = {float(origin[0]), float(origin[1]), float(origin[2])};
        const Texel colour = {mesh.colour[0], mesh.colour[1], mesh.colour[2], 1};
        float along[piece][3];
        BvhHit hits[piece];
        for (int first = 0; first < count; first += piece) {
            const int n = std::min(piece, count - first);
            for (int i = 0; i < n; ++i)
                for (int k = 0; k < 3; ++k) along[i][k] = float(directions[first + i][k]);
            mesh.bvh.nearestHits(from, along, n, float(captureNearPlane), float(captureFarPlane), hits);
            // Each stretch is sampled once the next one's fetches are on their way.
            Located located[2];
            int previous = -1;
            for (int at = 0; at < n; at += stretch) {
                const int current = (at / stretch) % 2;
                locate(mesh, hits + at, std::min(stretch, n - at), located[current]);
                if (previous >= 0) sample(colour, located[1 - current], rgb + first + previous);
                previous = at;
            }
            if (previous >= 0) sample(colour, located[(previous / stretch) % 2], rgb + first + previous);
        }
    }

    static void plain(const MeshEnvironment& mesh, const double origin[3], const double (*directions)[3], int count,
                      unsigned char (*rgb)[3])
    {
        colours(mesh, origin, directions, count, rgb);
    }

#if defined(__x86_64__) || defined(__i386__)
    __attribute__((target("avx2")))
#endif
    static void
    avx2(const MeshEnvironment& mesh, const double origin[3], const double (*directions)[3], int count,
         unsigned char (*rgb)[3])
    {
        colours(mesh, origin, directions, count, rgb);
    }
};

void MeshEnvironment::coloursAlong(const double origin[3], const double (*directions)[3], int count,
                                   unsigned char (*rgb)[3]) const
{
    if (bvhKernelInUse() == BvhKernel::avx2)
        MeshShading::avx2(*this, origin, directions, count, rgb);
    else
        MeshShading::plain(*this, origin, directions, count, rgb);
}

bool castSphereMap(const MapEnvironment& environment, int size, const Vec3& eye, const MapTurn& turn,
                   unsigned char* bottomFirst, int threads, CastWatch* watch, int channels)
{
    if (size < 2) return true;
    // The environment is turned by M after the look-at, so the ray leaves
    // M^T eye along M^T R in the environment's own frame.
    const double(*m)[3] = turn.m;
    const double eyePoint[3] = {eye.x, eye.y, eye.z};
    double origin[3];
    for (int i = 0; i < 3; ++i) origin[i] = m[0][i] * eyePoint[0] + m[1][i] * eyePoint[1] + m[2][i] * eyePoint[2];

    // Each row is one piece of work for the row pool: rows near the top and
    // bottom hold few texels of the disc, and whichever thread is free takes
    // the next. A row's texels of the disc are one run of columns (x * x grows
    // with |x| in rounded arithmetic too), and go to the environment together,
    // a stretch at a time, their colours written straight into the row.
    constexpr int stretch = 256;
    const bool avx2 = bvhKernelInUse() == BvhKernel::avx2;
    std::vector<double> columnX(static_cast<size_t>(size));
    for (int c = 0; c < size; ++c) columnX[c] = (static_cast<double>(c) / (size - 1) - 0.5) * 2;
    const bool rgba = channels == 4;
    auto castRow = [&](int r) {
        unsigned char* row = bottomFirst + static_cast<size_t>(r) * size * channels;
        std::fill(row, row + static_cast<size_t>(size) * channels, 0);
        if (rgba)
            for (int c = 0; c < size; ++c) row[4 * c + 3] = 255;
        const double y = (static_cast<double>(r) / (size - 1) - 0.5) * 2;
        auto inDisc = [&](int c) { return columnX[c] * columnX[c] + y * y <= 1; };
        int begin = 0, end = size;
        while (begin < end && !inDisc(begin)) ++begin;
        while (end > begin && !inDisc(end - 1)) --end;
        double directions[stretch][3];
        unsigned char stretchRgb[stretch][3];
        for (int first = begin; first < end; first += stretch) {
            const int n = std::min(stretch, end - first);
            if (avx2)
                reflectedRaysAvx2(m, columnX.data() + first, y, n, directions);
            else
                reflectedRaysPlain(m, columnX.data() + first, y, n, directions);
            if (!rgba) {
                environment.coloursAlong(origin, directions, n,
                                         reinterpret_cast<unsigned char(*)[3]>(row + static_cast<size_t>(first) * 3));
                continue;
            }
            // RGBA is widened a stretch at a time, while the stretch is in the cache.
            environment.coloursAlong(origin, directions, n, stretchRgb);
            unsigned char* out = row + static_cast<size_t>(first) * 4;
            for (int i = 0; i < n; ++i) std::copy(stretchRgb[i], stretchRgb[i] + 3, out + 4 * i);
        }
        if (watch) watch->rowsDone.fetch_add(1, std::memory_order_relaxed);
    };
    if (!watch) {
        castRowsOnAllCores(size, threads, castRow);
        return true;
    }
    const int rows =
        castRowsOnAllCores(size, threads, castRow, [watch] { return watch->stop.load(std::memory_order_relaxed); });
    return rows == size;
}
