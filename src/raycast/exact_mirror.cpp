// The exact mirror's rays: pinhole eye rays, the object's turn undone to meet
// its surface in its own frame, the reflection turned back into the world.
#include "raycast/exact_mirror.h"

#include "raycast/row_pool.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr double pi = 3.14159265358979323846;

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// out = turn * v, or turn^T * v undoing it.
void turnBy(const double turn[3][3], const double v[3], double out[3])
{
    for (int i = 0; i < 3; ++i) out[i] = turn[i][0] * v[0] + turn[i][1] * v[1] + turn[i][2] * v[2];
}
void undoTurn(const double turn[3][3], const double v[3], double out[3])
{
    for (int i = 0; i < 3; ++i) out[i] = turn[0][i] * v[0] + turn[1][i] * v[1] + turn[2][i] * v[2];
}

}  // namespace

namespace {

// The viewport's rays: the look-at frame scaled by the field of view once,
// so that each pixel costs a sum and a normalisation.
struct PixelRays {
    double across[3], upward[3], base[3];
    explicit PixelRays(const MirrorView& view)
    {
        const double width = std::max(view.width, 1), height = std::max(view.height, 1);
        const double tangent = std::tan(view.fieldOfView * pi / 360);
        // direction = forward + (2x/width - 1) tan aspect side + (2y/height - 1) tan up
        for (int k = 0; k < 3; ++k) {
            across[k] = 2 * tangent * (width / height) / width * view.side[k];
            upward[k] = 2 * tangent / height * view.up[k];
            base[k] = view.forward[k] - tangent * (width / height) * view.side[k] - tangent * view.up[k];
        }
    }
    void through(double x, double y, double direction[3]) const
    {
        for (int k = 0; k < 3; ++k) direction[k] = base[k] + x * across[k] + y * upward[k];
        const double length = std::sqrt(dot(direction, direction));
        for (int k = 0; k < 3; ++k) direction[k] /= length;
    }
};

}  // namespace

void eyeRayThrough(const MirrorView& view, double x, double y, double direction[3])
{
    PixelRays(view).through(x, y, direction);
}

// The rest of a pixel's path from the point its eye ray met (in the object's
// frame): the reflection turned into the world and followed to the environment.
static void followReflection(const SurfaceHit& hit, const MapEnvironment& environment, const MirrorView& view,
                             const double direction[3], MirrorTrace& trace);

void traceMirror(const MirrorSurface& surface, const MapEnvironment& environment, const MirrorView& view,
                 const double origin[3], const double direction[3], MirrorTrace& trace)
{
    trace = MirrorTrace();
    double localOrigin[3], localDirection[3];
    undoTurn(view.turn, origin, localOrigin);
    undoTurn(view.turn, direction, localDirection);
    SurfaceHit hit;
    if (!surface.nearestHit(localOrigin, localDirection, 1e30, hit)) return;
    followReflection(hit, environment, view, direction, trace);
}

static void followReflection(const SurfaceHit& hit, const MapEnvironment& environment, const MirrorView& view,
                             const double direction[3], MirrorTrace& trace)
{
    trace.onObject = true;
    trace.mirror = hit.mirror;
    turnBy(view.turn, hit.point, trace.point);
    turnBy(view.turn, hit.normal, trace.normal);
    const double along = 2 * dot(direction, trace.normal);
    for (int k = 0; k < 3; ++k) trace.reflected[k] = direction[k] - along * trace.normal[k];
    const double length = std::sqrt(dot(trace.reflected, trace.reflected));
    if (length > 0)
        for (double& r : trace.reflected) r /= length;
    if (!hit.mirror) {
        trace.rgb[0] = trace.rgb[1] = trace.rgb[2] = 255;
        return;
    }
    const double scale = view.environmentScale > 0 ? view.environmentScale : 1;
    const double start[3] = {trace.point[0] / scale, trace.point[1] / scale, trace.point[2] / scale};
    trace.metEnvironment = environment.colourAlong(start, trace.reflected, trace.rgb);
}

void castExactMirror(const MirrorSurface& surface, const MapEnvironment& environment, const MirrorView& view,
                     unsigned char* bottomFirst, int threads)
{
    const int width = view.width, height = view.height;
    if (width < 1 || height < 1) return;
    const PixelRays rays(view);
    // Rays that pass the object's bounding sphere are the only ones traced.
    const double bound = surface.boundingRadius();
    const double eyeDistance2 = dot(view.eye, view.eye);
    // The eye rays of a row go to the object together, in its own frame.
    double localEye[3];
    undoTurn(view.turn, view.eye, localEye);
    castRowsOnAllCores(height, threads, [&](int r) {
        unsigned char* row = bottomFirst + static_cast<size_t>(r) * width * 4;
        std::memset(row, 0, static_cast<size_t>(width) * 4);
        std::vector<int> columns;
        std::vector<std::array<double, 3>> world, local;
        for (int c = 0; c < width; ++c) {
            std::array<double, 3> direction;
            rays.through(c + 0.5, r + 0.5, direction.data());
            const double towards = dot(view.eye, direction.data());
            if (eyeDistance2 - towards * towards > bound * bound) continue;
            std::array<double, 3> turned;
            undoTurn(view.turn, direction.data(), turned.data());
            columns.push_back(c);
            world.push_back(direction);
            local.push_back(turned);
        }
        const int count = static_cast<int>(columns.size());
        if (count == 0) return;
        std::vector<SurfaceHit> hits(count);
        std::unique_ptr<bool[]> found(new bool[count]);
        surface.nearestHits(localEye, reinterpret_cast<const double(*)[3]>(local.data()), count, hits.data(),
                            found.get());
        for (int i = 0; i < count; ++i) {
            if (!found[i]) continue;
            MirrorTrace trace;
            followReflection(hits[i], environment, view, world[i].data(), trace);
            unsigned char* pixel = row + static_cast<size_t>(columns[i]) * 4;
            pixel[0] = trace.rgb[0], pixel[1] = trace.rgb[1], pixel[2] = trace.rgb[2];
            pixel[3] = 255;
        }
    });
}
