// MirrorSurface: the shown object's shape for casting rays at it on the CPU,
// either an analytic sphere or triangles through a FaceBvh with a normal per
// corner. Built once, then read by any number of threads.
#pragma once

#include "raycast/face_bvh.h"

#include <vector>

// Where a ray met the surface, in the surface's own frame: the unit normal
// faces the ray's origin. `mirror` is false on parts drawn untextured.
struct SurfaceHit {
    double distance = 0;
    double point[3] = {0, 0, 0};
    double normal[3] = {0, 0, 1};
    bool mirror = true;
};

// The three corner normals of one triangle, in the order a, b, c.
struct CornerNormals {
    double a[3], b[3], c[3];
};

class MirrorSurface {
public:
    // Nothing: every ray misses.
    MirrorSurface() = default;
    // The sphere of `radius` about the origin.
    static MirrorSurface sphere(double radius);
    // Triangles with their corner normals (interpolated across each triangle
    // and renormalised), and per triangle whether it mirrors. The lists have
    // one entry per triangle; an unset `mirrors` means every one does.
    static MirrorSurface triangles(std::vector<BvhTriangle> triangles, std::vector<CornerNormals> normals,
                                   std::vector<bool> mirrors = {});

    // The nearest hit at a distance in (0, farthest]; `direction` unit length.
    bool nearestHit(const double origin[3], const double direction[3], double farthest, SurfaceHit& hit) const;
    // The same for `count` rays from one origin (a row of pixels), each with
    // its own unit direction: found[i] tells whether ray i met the surface,
    // hits[i] where. Triangles go through the hierarchy several rays at once.
    void nearestHits(const double origin[3], const double (*directions)[3], int count, SurfaceHit* hits,
                     bool* found) const;
    // The radius of a sphere about the origin that holds the whole surface.
    double boundingRadius() const { return bound_; }
    bool empty() const { return sphereRadius_ <= 0 && normals_.empty(); }

private:
    // The hit of a triangle the hierarchy found, with its blended normal.
    void surfaceHit(const BvhHit& found, const double origin[3], const double direction[3], SurfaceHit& hit) const;

    double sphereRadius_ = 0;  // > 0: the analytic sphere
    double bound_ = 0;
    FaceBvh bvh_;
    std::vector<CornerNormals> normals_;
    std::vector<bool> mirrors_;
};
