// MirrorSurface: the sphere met in closed form, triangles through the BVH,
// each hit's normal turned toward the ray so that both sides mirror.
#include "raycast/mirror_surface.h"

#include <algorithm>
#include <cmath>

namespace {

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void normalise(double v[3])
{
    // A zero vector stays zero instead of becoming NaN, as when opposite corner normals cancel in
    // a blend.
    const double length = std::sqrt(dot(v, v));
    if (length > 0)
        for (int k = 0; k < 3; ++k) v[k] /= length;
}

// The unit normal is turned to face the ray.
void faceRay(double normal[3], const double direction[3])
{
    if (dot(normal, direction) > 0)
        for (int k = 0; k < 3; ++k) normal[k] = -normal[k];
}

}  // namespace

MirrorSurface MirrorSurface::sphere(double radius)
{
    MirrorSurface surface;
    surface.sphereRadius_ = radius;
    // With the bound equal to the radius, the early test in nearestHit is the exact miss test for
    // the sphere, which keeps its square root real.
    surface.bound_ = radius;
    return surface;
}

MirrorSurface MirrorSurface::triangles(std::vector<BvhTriangle> triangles, std::vector<CornerNormals> normals,
                                       std::vector<bool> mirrors)
{
    MirrorSurface surface;
    // Lists of unequal length give the empty surface, which no ray meets, because the lookups by
    // triangle number would otherwise run past the shorter list.
    if (normals.size() != triangles.size()) return surface;
    if (!mirrors.empty() && mirrors.size() != triangles.size()) return surface;
    // Kept squared, so that one root after the loop is enough. It is measured from the frame's
    // origin, not from the middle of the triangles, and has to be taken before they are moved into
    // the hierarchy.
    double bound2 = 0;
    for (const BvhTriangle& t : triangles)
        for (const double* p : {t.a, t.b, t.c}) bound2 = std::max(bound2, dot(p, p));
    surface.bound_ = std::sqrt(bound2);
    surface.bvh_ = FaceBvh(std::move(triangles));
    surface.normals_ = std::move(normals);
    surface.mirrors_ = std::move(mirrors);
    return surface;
}

bool MirrorSurface::nearestHit(const double origin[3], const double direction[3], double farthest,
                               SurfaceHit& hit) const
{
    // Rays that pass the bounding sphere meet nothing: most pixels of a frame.
    const double towards = dot(origin, direction);
    // The squared distance from the centre to the ray's whole line, which holds only for a unit
    // direction. The line also runs backwards, so a surface behind the origin passes this test and
    // is turned down later.
    const double centre2 = dot(origin, origin) - towards * towards;
    if (centre2 > bound_ * bound_) return false;

    if (sphereRadius_ > 0) {
        // Half the chord the line cuts through the sphere. From (0, 0, 5) along (0, 0, -1) at
        // radius 1, `towards` is -5 and `half` is 1, so the near wall is at distance 4.
        const double half = std::sqrt(sphereRadius_ * sphereRadius_ - centre2);
        double distance = -towards - half;
        if (distance <= 0) distance = -towards + half;  // from inside: the far wall
        // Written as a negated range so that a NaN distance counts as a miss.
        if (!(distance > 0 && distance <= farthest)) return false;
        hit.distance = distance;
        for (int k = 0; k < 3; ++k) {
            hit.point[k] = origin[k] + distance * direction[k];
            hit.normal[k] = hit.point[k] / sphereRadius_;
        }
        hit.mirror = true;
        faceRay(hit.normal, direction);
        return true;
    }

    BvhHit found;
    // The small lower limit keeps a ray that starts on a triangle from meeting that triangle at
    // distance zero.
    if (normals_.empty() || !bvh_.nearestHit(origin, direction, 1e-9, farthest, found)) return false;
    surfaceHit(found, origin, direction, hit);
    return true;
}

void MirrorSurface::nearestHits(const double origin[3], const double (*directions)[3], int count, SurfaceHit* hits,
                                bool* found) const
{
    // The sphere and the empty surface have no hierarchy to search, so their rays go one by one,
    // with 1e30 standing in for no limit.
    if (sphereRadius_ > 0 || normals_.empty()) {
        for (int i = 0; i < count; ++i) found[i] = nearestHit(origin, directions[i], 1e30, hits[i]);
        return;
    }
    // Bounds the arrays on the stack. A row of 150 rays goes as 64, 64 and 22.
    constexpr int chunk = 64;
    const float from[3] = {float(origin[0]), float(origin[1]), float(origin[2])};
    float along[chunk][3];
    BvhHit met[chunk];
    for (int first = 0; first < count; first += chunk) {
        const int n = std::min(chunk, count - first);
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < 3; ++k) along[i][k] = float(directions[first + i][k]);
        bvh_.nearestHits(from, along, n, 0, 1e30f, met);
        for (int i = 0; i < n; ++i) {
            // A negative triangle number marks a miss, and a hit at distance 0 is dropped to keep
            // the range open at zero. hits[] is left untouched for rays that miss.
            found[first + i] = met[i].triangle >= 0 && met[i].distance > 0;
            if (found[first + i]) surfaceHit(met[i], origin, directions[first + i], hits[first + i]);
        }
    }
}

void MirrorSurface::surfaceHit(const BvhHit& found, const double origin[3], const double direction[3],
                               SurfaceHit& hit) const
{
    const CornerNormals& n = normals_[found.triangle];
    // The weight of corner a, with u for b and v for c: u = v = 0.25 leaves 0.5 for a.
    const double w = 1 - found.u - found.v;
    hit.distance = found.distance;
    for (int k = 0; k < 3; ++k) {
        hit.point[k] = origin[k] + found.distance * direction[k];
        hit.normal[k] = w * n.a[k] + found.u * n.b[k] + found.v * n.c[k];
    }
    // A blend of differing unit normals is shorter than one, so its length has to be restored.
    normalise(hit.normal);
    hit.mirror = mirrors_.empty() || mirrors_[found.triangle];
    faceRay(hit.normal, direction);
}
