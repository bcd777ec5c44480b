// The ray-cast capture: the texel's reflected ray, turned into the
// environment's frame, met with the nearest triangle through a FaceBvh and
// coloured as GL's one-pixel view would colour it.
#include "raycast/ray_cast_capture.h"

#include "core/projection.h"
#include "geometry/dxf_mesh.h"
#include "geometry/map_disc.h"

#include <GL/gl.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <system_error>
#include <thread>

#ifndef GL_CLAMP_TO_EDGE
#define GL_CLAMP_TO_EDGE 0x812F
#endif

namespace {

// A texel index along one axis as the wrap mode gives it; -1 stands for the border.
int wrapIndex(int i, int size, int wrap)
{
    if (wrap == GL_REPEAT) {
        i %= size;
        return i < 0 ? i + size : i;
    }
    if (wrap == GL_CLAMP_TO_EDGE) return std::clamp(i, 0, size - 1);
    return i < 0 || i >= size ? -1 : i;
}

// Coordinate before filtering: GL_CLAMP holds it in [0, 1], the others let it run.
double wrapCoordinate(double s, int wrap) { return wrap == GL_CLAMP ? std::clamp(s, 0.0, 1.0) : s; }

unsigned char toByte(double value)
{
    const double scaled = std::floor(value * 255 + 0.5);
    return static_cast<unsigned char>(std::clamp(scaled, 0.0, 255.0));
}

void copyCorner(const Vec3& v, double out[3]) { out[0] = v.x, out[1] = v.y, out[2] = v.z; }

}  // namespace

void sampleBilinear(const SampledImage& sampled, double s, double t, double rgb[3])
{
    rgb[0] = rgb[1] = rgb[2] = 0;
    const Picture& image = sampled.picture;
    if (image.width < 1 || image.height < 1 || !image.pixels) return;
    const double u = wrapCoordinate(s, sampled.wrapS) * image.width - 0.5;
    const double v = wrapCoordinate(t, sampled.wrapT) * image.height - 0.5;
    const double iFloor = std::floor(u), jFloor = std::floor(v);
    const double a = u - iFloor, b = v - jFloor;
    // Far outside the picture every index wraps or clamps alike; keep the int in range.
    const int i0 = static_cast<int>(std::clamp(iFloor, -2.0e9, 2.0e9));
    const int j0 = static_cast<int>(std::clamp(jFloor, -2.0e9, 2.0e9));
    const int is[2] = {wrapIndex(i0, image.width, sampled.wrapS), wrapIndex(i0 + 1, image.width, sampled.wrapS)};
    const int js[2] = {wrapIndex(j0, image.height, sampled.wrapT), wrapIndex(j0 + 1, image.height, sampled.wrapT)};
    const double wi[2] = {1 - a, a}, wj[2] = {1 - b, b};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            if (is[x] < 0 || js[y] < 0) continue;  // the border is black
            const unsigned char* p = image.row(js[y]) + static_cast<size_t>(is[x]) * 3;
            const double w = wi[x] * wj[y];
            rgb[0] += w * p[0], rgb[1] += w * p[1], rgb[2] += w * p[2];
        }
    for (int k = 0; k < 3; ++k) rgb[k] /= 255;
}

MeshEnvironment::MeshEnvironment(const DxfMesh& mesh)
{
    // The strip DxfMesh::draw sends: corners 1, 0, 2, 3 with these coordinates.
    static const double stripCoordinates[4][2] = {{1, 0}, {0, 0}, {1, 1}, {0, 1}};
    static const int stripCorners[4] = {1, 0, 2, 3};

    GLfloat current[4] = {1, 1, 1, 1};
    glGetFloatv(GL_CURRENT_COLOR, current);
    for (int k = 0; k < 4; ++k) colour[k] = current[k];

    GLint packAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<BvhTriangle> triangles;
    for (const DxfLevel& level : mesh.levels) {
        if (level.faceCount == 0) continue;
        int image = -1;
        if (level.named) {
            SampledImage picture;
            GLint width = 0, height = 0;
            glBindTexture(GL_TEXTURE_2D, level.texture);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
            glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &picture.wrapS);
            glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &picture.wrapT);
            if (width > 0 && height > 0 && allocatePicture(picture.picture, width, height))
                glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, picture.picture.pixels.get());
            image = static_cast<int>(images.size());
            images.push_back(std::move(picture));
        }
        for (const DxfFace& face : level.faces) {
            // Triangles (v0, v1, v2) and (v1, v2, v3) of the four-vertex strip.
            for (int first = 0; first < 2; ++first) {
                BvhTriangle triangle;
                Corners corner;
                corner.image = image;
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
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    bvh = FaceBvh(std::move(triangles));
}

bool MeshEnvironment::colourAlong(const double origin[3], const double direction[3], unsigned char rgb[3]) const
{
    // GL clips the one-pixel view at the capture's near and far planes; along
    // its axis the depth is the distance.
    BvhHit hit;
    if (!bvh.nearestHit(origin, direction, captureNearPlane, captureFarPlane, hit)) return false;
    const Corners& corner = corners[hit.triangle];
    double value[3] = {1, 1, 1};
    if (corner.image >= 0) {
        const double w = 1 - hit.u - hit.v;
        const double s = w * corner.s[0] + hit.u * corner.s[1] + hit.v * corner.s[2];
        const double t = w * corner.t[0] + hit.u * corner.t[1] + hit.v * corner.t[2];
        sampleBilinear(images[corner.image], s, t, value);
    }
    for (int k = 0; k < 3; ++k) rgb[k] = toByte(value[k] * colour[k]);
    return true;
}

void castSphereMap(const MapEnvironment& environment, int size, const Vec3& eye, const MapTurn& turn,
                   unsigned char* bottomFirst, int threads)
{
    if (size < 2) return;
    // The environment is turned by M after the look-at, so the ray leaves
    // M^T eye along M^T R in the environment's own frame.
    const double(*m)[3] = turn.m;
    const double eyePoint[3] = {eye.x, eye.y, eye.z};
    double origin[3];
    for (int i = 0; i < 3; ++i) origin[i] = m[0][i] * eyePoint[0] + m[1][i] * eyePoint[1] + m[2][i] * eyePoint[2];

    // Rows are handed out a few at a time to whichever thread is free, so a
    // thread that starts late on a busy machine simply takes fewer of them.
    constexpr int rowsPerTake = 4;
    std::atomic<int> nextRow{0};
    auto castRows = [&]() {
        for (;;) {
            const int first = nextRow.fetch_add(rowsPerTake);
            if (first >= size) return;
            for (int r = first; r < std::min(size, first + rowsPerTake); ++r) {
                unsigned char* row = bottomFirst + static_cast<size_t>(r) * size * 3;
                for (int c = 0; c < size; ++c) {
                    unsigned char* texel = row + static_cast<size_t>(c) * 3;
                    texel[0] = texel[1] = texel[2] = 0;
                    double x, y;
                    if (!mapDiscPoint(c, r, size, x, y)) continue;
                    const double z = std::sqrt(1 - (x * x + y * y));
                    const double reflected[3] = {2 * x * z, 2 * y * z, 2 * z * z - 1};
                    double direction[3];
                    for (int i = 0; i < 3; ++i)
                        direction[i] = m[0][i] * reflected[0] + m[1][i] * reflected[1] + m[2][i] * reflected[2];
                    const double length = std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] +
                                                    direction[2] * direction[2]);
                    for (double& d : direction) d /= length;
                    environment.colourAlong(origin, direction, texel);
                }
            }
        }
    };

    int count = threads > 0 ? threads : static_cast<int>(std::thread::hardware_concurrency());
    count = std::clamp(count, 1, size);
    std::vector<std::thread> workers;
    try {
        for (int started = 1; started < count; ++started) workers.emplace_back(castRows);
    } catch (const std::system_error&) {
        // Fewer threads than asked: those started and this one share the rows.
    }
    castRows();
    for (std::thread& worker : workers) worker.join();
}
