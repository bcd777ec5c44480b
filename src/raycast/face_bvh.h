// FaceBvh: a bounding-volume hierarchy over triangles, for finding the nearest
// triangle a ray meets in time about logarithmic in the triangle count.
// Single precision, with a watertight ray-triangle test: a ray never slips
// between two triangles that share an edge. Built once (on every core for
// large meshes), then read by any number of threads.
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

// Which instructions test a leaf's triangles: eight at a time in AVX2 where
// the processor has it, otherwise in SSE (two times four). `automatic` picks
// the best the processor has; the others are for comparing them.
enum class BvhKernel { automatic, sse, avx2 };
// Chooses the kernel for every FaceBvh from now on; a kernel the processor
// lacks falls back to SSE. Returns the kernel now in use.
BvhKernel chooseBvhKernel(BvhKernel kernel);
// The kernel in use now (sse or avx2): code beside the BVH that has an AVX2
// form of its own picks it by this too.
BvhKernel bvhKernelInUse();
const char* bvhKernelName(BvhKernel kernel);

class FaceBvh {
public:
    // Triangles tested together in a leaf: every leaf holds one block.
    static constexpr int blockWidth = 8;

    FaceBvh() = default;
    // Builds the hierarchy over the triangles (kept by index: hit.triangle is
    // the position in this list), corners rounded to float. Large meshes are
    // split over up to `threads` threads (0: one per core).
    explicit FaceBvh(const std::vector<BvhTriangle>& triangles, int threads = 0);

    // The nearest triangle met at a distance in [nearest, farthest]; false
    // when there is none. A ray in a triangle's plane meets it nowhere, as a
    // triangle seen edge-on covers no pixel. A ray through an edge or corner
    // meets one of the triangles there (the same one every time).
    bool nearestHit(const float origin[3], const float direction[3], float nearest, float farthest, BvhHit& hit) const;
    bool nearestHit(const double origin[3], const double direction[3], double nearest, double farthest,
                    BvhHit& hit) const;
    // The same for `count` rays from one origin, each with its own unit
    // direction: hits[i] for directions[i], triangle -1 where none is met.
    // Neighbouring rays (a row of a map) go through together, four or eight
    // at a time, which is where this is fast.
    void nearestHits(const float origin[3], const float (*directions)[3], int count, float nearest, float farthest,
                     BvhHit* hits) const;

    int triangleCount() const { return triangleCount_; }
    // True when the mesh is convex (up to convexCheckMost triangles) and
    // `origin` lies inside it, clear of every triangle's plane: every ray from
    // there then meets it at one point, and nearestHits tries each packet's
    // neighbours' triangles before searching the hierarchy.
    bool seenFromInside(const float origin[3], float nearest = 0) const;
    // Turns those tries off (true) and on again, to compare the two: the
    // hits are the same either way.
    void searchEveryRay(bool always) { guessing_ = !always; }
    static constexpr int convexCheckMost = 512;

    // Depth-first order, the first child right after its parent: 32 bytes,
    // two to a cache line.
    struct Node {
        float low[3], high[3];
        // Leaf: count > 0 triangles in the lanes of one block from slot
        // `first` on (block first / blockWidth, lane first % blockWidth);
        // inner: count 0, children at this index + 1 and at `first`.
        int32_t first = 0, count = 0;
    };
    // A leaf's triangles corner by corner and axis by axis, so that one load
    // gives the same coordinate of eight triangles. A block holds one leaf
    // or several small ones; lanes no leaf uses repeat one of its triangles.
    struct Block {
        float a[3][blockWidth], b[3][blockWidth], c[3][blockWidth];
        int32_t index[blockWidth];
    };

private:
    void findInnerPlanes(const std::vector<float>& corners);

    int triangleCount_ = 0;
    std::vector<Node> nodes_;
    std::vector<Block> blocks_;
    // A convex mesh's planes, each a unit normal pointing inward and the
    // offset along it (four doubles); empty for any other mesh.
    std::vector<double> innerPlanes_;
    double insideMargin_ = 0;
    // Where each triangle sits among the blocks (block * blockWidth + lane).
    std::vector<int32_t> slotOfTriangle_;
    bool guessing_ = true;
};
