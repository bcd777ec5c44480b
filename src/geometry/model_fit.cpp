// Bounds and the fit of a model into a given size about the origin.
#include "geometry/model_fit.h"

#include <algorithm>
#include <cmath>

namespace {

// A quarter turn about x: z up becomes y up, y becomes -z.
Vec3 zUpToYUp(const Vec3& v) { return Vec3(v.x, v.z, -v.y); }

// The change that fitting makes of one point.
struct Fit {
    bool zUp;
    // Measured after the turn, in the same axes as the turned point it is subtracted from.
    Vec3 centre;
    float scale;
    // The order matters: turn, then centre, then scale, so that the middle of the bounds lands on
    // the origin.
    Vec3 point(const Vec3& p) const { return ((zUp ? zUpToYUp(p) : p) - centre) * scale; }
    // Normals are only turned. Moving the model and scaling it equally along all axes leave their
    // directions alone, and skipping the scale keeps their length.
    Vec3 normal(const Vec3& n) const { return zUp ? zUpToYUp(n) : n; }
};

// Bounds from (0, 0, 0) to (10, 4, 2) with size 2 give the centre (5, 2, 1) and scale 2 / 10 =
// 0.2, so the far corner goes to (1, 0.4, 0.2).
Fit fitFor(const Bounds& turned, float size, bool zUp)
{
    Fit fit{zUp, Vec3(0, 0, 0), 1};
    if (turned.empty) return fit;
    fit.centre = turned.centre();
    float side = turned.largestSide();
    // A model whose points all coincide has side 0 and is centred but not scaled; the same holds
    // when the subtraction of huge coordinates overflows to infinity.
    if (side > 0 && std::isfinite(side)) fit.scale = size / side;
    return fit;
}

}  // namespace

void Bounds::add(const Vec3& p)
{
    // One NaN or infinite coordinate drops the whole point, which would otherwise spoil the centre
    // and scale for every other point.
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return;
    if (empty) {
        // The first point sets both corners, so low and high mean nothing while empty is true.
        low = high = p;
        empty = false;
        return;
    }
    low = Vec3(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
    high = Vec3(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
}

Vec3 Bounds::centre() const { return (low + high) * 0.5f; }

float Bounds::largestSide() const
{
    if (empty) return 0;
    Vec3 side = high - low;
    return std::max(side.x, std::max(side.y, side.z));
}

Bounds boundsOf(const ModelData3ds& model)
{
    Bounds bounds;
    for (const Object3ds& object : model.objects)
        for (const Vec3& v : object.vertices) bounds.add(v);
    return bounds;
}

Bounds boundsOf(const DxfMesh& mesh)
{
    Bounds bounds;
    for (const DxfLevel& level : mesh.levels)
        for (const DxfFace& face : level.faces)
            for (const Vec3& corner : face.corners) bounds.add(corner);
    return bounds;
}

void fitModel(ModelData3ds& model, float size, bool zUp)
{
    Bounds turned;
    for (const Object3ds& object : model.objects)
        for (const Vec3& v : object.vertices) turned.add(zUp ? zUpToYUp(v) : v);
    // All objects share one fit, taken before any vertex changes, so they keep their places
    // relative to each other.
    Fit fit = fitFor(turned, size, zUp);
    for (Object3ds& object : model.objects) {
        for (Vec3& v : object.vertices) v = fit.point(v);
        for (Vec3& n : object.normals) n = fit.normal(n);
    }
}

// Changes corners and normals in place, so call it before the mesh's prepare(), whose lists hold
// the coordinates of the moment they were recorded.
void fitMesh(DxfMesh& mesh, float size, bool zUp)
{
    Bounds turned;
    for (const DxfLevel& level : mesh.levels)
        for (const DxfFace& face : level.faces)
            for (const Vec3& corner : face.corners) turned.add(zUp ? zUpToYUp(corner) : corner);
    Fit fit = fitFor(turned, size, zUp);
    for (DxfLevel& level : mesh.levels)
        for (DxfFace& face : level.faces) {
            for (Vec3& corner : face.corners) corner = fit.point(corner);
            face.normal = fit.normal(face.normal);
        }
}
