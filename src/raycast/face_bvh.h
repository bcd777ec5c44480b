// FaceBvh: a bounding-volume hierarchy over triangles, for finding the nearest
// triangle a ray meets in time about logarithmic in the triangle count.
// Double precision throughout; built once, then read by any number of threads.
#pragma once

#include <cstdint>
#include <vector>

struct BvhTriangle {
    double a[3], b[3], c[3];
};

// Where a ray met a triangle: the distance along the (unit) direction and the
// barycentric weights of corners b and c (corner a has 1 - u - v).
struct BvhHit {
    int triangle = -1;
    double distance = 0;
    double u = 0, v = 0;
};

class FaceBvh {
public:
    FaceBvh() = default;
    // Builds the hierarchy over the triangles (kept by index: hit.triangle is
    // the position in this list).
    explicit FaceBvh(std::vector<BvhTriangle> triangles);

    // The nearest triangle met at a distance in [nearest, farthest]; false
    // when there is none. A ray in a triangle's plane meets it nowhere, as a
    // triangle seen edge-on covers no pixel.
    bool nearestHit(const double origin[3], const double direction[3], double nearest, double farthest,
                    BvhHit& hit) const;

    int triangleCount() const { return static_cast<int>(prepared_.size()); }

private:
    struct Node {
        float low[3], high[3];
        // Leaf: first triangle in order_ and count; inner: count 0, children at
        // this index + 1 and at `first`.
        int32_t first = 0, count = 0;
    };
    int build(int begin, int end, std::vector<double>& centres);

    // A triangle ready for the hit test, stored in leaf order.
    struct Prepared {
        double a[3], e1[3], e2[3];
        double normal[3], offset;  // the plane: normal . p = offset, normal = e1 x e2
        double flatness;           // |det| at or below this: the ray runs in the triangle's plane
        int index;                 // position in the list given
    };
    std::vector<BvhTriangle> triangles_;
    std::vector<int> order_;
    std::vector<Node> nodes_;
    std::vector<Prepared> prepared_;
};
