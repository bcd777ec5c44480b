// FaceBvh: leaves of one block of eight triangles, split so that every left
// subtree holds whole blocks (so the layout, and with it each subtree's place
// in the node array, is known before it is built, and subtrees can be built
// on several threads at once); packets of four (SSE) or eight (AVX2)
// neighbouring rays go through it together, nearer child first, skipping
// boxes beyond every ray's nearest hit so far; the ray-triangle test is the
// watertight one of Woop, Benthin and Wald (2013).
#include "raycast/face_bvh.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>
#include <thread>

namespace {

constexpr int laneCount = FaceBvh::blockWidth;
constexpr int maxDepth = 64;
constexpr float infinity = std::numeric_limits<float>::infinity();
// Box exits are stretched by this factor so that rounding never lets a ray
// pass a box whose triangle it meets (Ize, "Robust BVH ray traversal").
constexpr float exitStretch = 1 + 2 * (3 * 0x1p-24f) / (1 - 3 * 0x1p-24f);
// Subtrees of fewer triangles are built on the thread that reached them.
constexpr int parallelBuildMinimum = 32768;

// A ray per lane: four in SSE, eight in AVX2. The compiler turns each
// operation on them into one instruction.
typedef float Floats4 __attribute__((vector_size(16)));
typedef int32_t Masks4 __attribute__((vector_size(16)));
typedef float Floats8 __attribute__((vector_size(32)));
typedef int32_t Masks8 __attribute__((vector_size(32)));

std::atomic<int> kernelInUse{-1};

bool processorHasAvx2()
{
#if defined(__x86_64__) || defined(__i386__)
    // Asked once: the answer is a static initialised under the language's own lock.
    static const bool avx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return avx2;
#else
    return false;
#endif
}

// One ray of the test: the axis it runs most along becomes z, and the shear
// turns it into that axis (Woop, Benthin and Wald). kx, ky, kz are shared by
// the rays of a packet; each ray has its own shear.
struct ShearedRay {
    float origin[3];
    int kx, ky, kz;
    float sx, sy, sz;
};

// The dominant axis and its sign as one number: the rays of a packet that share
// it are tested together.
int shearCode(const float direction[3])
{
    const float ax = std::fabs(direction[0]), ay = std::fabs(direction[1]), az = std::fabs(direction[2]);
    const int kz = ax >= ay && ax >= az ? 0 : (ay >= az ? 1 : 2);
    return kz * 2 + (direction[kz] < 0);
}

void shearAxes(int code, int& kx, int& ky, int& kz)
{
    kz = code / 2;
    kx = (kz + 1) % 3;
    ky = (kx + 1) % 3;
    // Keeps the triangles' winding, so the edge functions' signs keep their meaning.
    if (code % 2) std::swap(kx, ky);
}

// A triangle of a block again in scalar arithmetic, for a ray that runs
// exactly through one of its edges or corners: each edge function that came
// out 0 is worked out in double from the same sheared corners, where the
// products are exact, so the triangles of an edge always take opposite signs
// for it and one of them claims the ray. (A float edge function is either of
// the right sign or 0: rounding keeps the order of the two products.) False
// when the triangle is not met within the range.
bool exactLane(const FaceBvh::Block& block, int lane, const ShearedRay& ray, float nearest, float farthest,
               float& distance, float& u, float& v)
{
    const float(*const corners[3])[FaceBvh::blockWidth] = {block.a, block.b, block.c};
    float x[3], y[3], z[3];
    for (int k = 0; k < 3; ++k) {
        const float px = corners[k][ray.kx][lane] - ray.origin[ray.kx];
        const float py = corners[k][ray.ky][lane] - ray.origin[ray.ky];
        z[k] = corners[k][ray.kz][lane] - ray.origin[ray.kz];
        x[k] = px - ray.sx * z[k];
        y[k] = py - ray.sy * z[k];
    }
    auto edge = [&](int i, int j) {
        const float single = x[j] * y[i] - y[j] * x[i];
        return single != 0 ? double(single) : double(x[j]) * y[i] - double(y[j]) * x[i];
    };
    // The weight of corner a is the edge b c, and so on.
    const double weightA = edge(1, 2), weightB = edge(2, 0), weightC = edge(0, 1);
    if ((weightA < 0 || weightB < 0 || weightC < 0) && (weightA > 0 || weightB > 0 || weightC > 0)) return false;
    const double determinant = weightA + weightB + weightC;
    if (determinant == 0) return false;
    const double along = ray.sz * (weightA * z[0] + weightB * z[1] + weightC * z[2]) / determinant;
    if (!(along >= nearest && along <= farthest)) return false;
    distance = float(along);
    u = float(weightB / determinant);
    v = float(weightC / determinant);
    return true;
}

template <typename Masks>
inline __attribute__((always_inline)) bool anyLane(const Masks& mask)
{
    uint64_t words[sizeof(Masks) / 8];
    std::memcpy(words, &mask, sizeof words);
    uint64_t any = 0;
    for (uint64_t word : words) any |= word;
    return any != 0;
}

// value = yes in the lanes of the mask. (Vectors go by reference: a function
// taking or returning eight-lane vectors by value would change the calling
// convention between the SSE and the AVX2 code.)
template <typename Lanes, typename Masks>
inline __attribute__((always_inline)) void blend(Lanes& value, const Masks& mask, const Lanes& yes)
{
    value = (Lanes)((mask & (Masks)yes) | (~mask & (Masks)value));
}

// The rays of one packet whose shear code is `code` (the lanes in `active`)
// through the hierarchy: each node's box and each leaf's triangles are tested
// against all of them at once, and a lane keeps its own nearest hit.
template <typename Floats, typename Masks>
inline __attribute__((always_inline)) void castPacketGroup(const std::vector<FaceBvh::Node>& nodes,
                                                           const std::vector<FaceBvh::Block>& blocks,
                                                           const float origin[3], const float (*directions)[3],
                                                           int code, const Masks& active, float nearest, float farthest,
                                                           BvhHit* hits)
{
    constexpr int width = sizeof(Floats) / sizeof(float);
    int kx, ky, kz;
    shearAxes(code, kx, ky, kz);
    float laneDirection[3][width], laneInverse[3][width];
    for (int lane = 0; lane < width; ++lane)
        for (int axis = 0; axis < 3; ++axis) {
            const float d = directions[lane][axis];
            laneDirection[axis][lane] = d;
            // A ray along a box's face: a huge finite slope keeps the slab test free of 0 times infinity.
            laneInverse[axis][lane] = 1 / (d != 0 ? d : std::copysign(1e-30f, d));
        }
    Floats dx, dy, dz, inverse[3];
    std::memcpy(&dx, laneDirection[kx], sizeof dx);
    std::memcpy(&dy, laneDirection[ky], sizeof dy);
    std::memcpy(&dz, laneDirection[kz], sizeof dz);
    for (int axis = 0; axis < 3; ++axis) std::memcpy(&inverse[axis], laneInverse[axis], sizeof inverse[axis]);
    const Floats sz = 1 / dz;
    const Floats sx = dx * sz, sy = dy * sz;
    // Strictly nearer than the best so far; the first hit may lie at `farthest` itself.
    const Floats zero = {};
    const Masks none = {};
    Floats best = zero + std::nextafter(farthest, std::numeric_limits<float>::infinity());
    Floats weightB = zero, weightC = zero, determinant = zero + 1;
    Masks triangle = none - 1;

    int stack[maxDepth * 2];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const FaceBvh::Node& node = nodes[stack[--top]];
        Floats enter = zero + nearest, leave = zero + std::numeric_limits<float>::max();
        for (int axis = 0; axis < 3; ++axis) {
            const Floats t0 = (node.low[axis] - origin[axis]) * inverse[axis];
            const Floats t1 = (node.high[axis] - origin[axis]) * inverse[axis];
            const Masks ascending = t0 < t1;
            Floats slabEnter = t1, slabLeave = t0;
            blend(slabEnter, ascending, t0);
            blend(slabLeave, ascending, t1);
            blend(enter, slabEnter > enter, slabEnter);
            blend(leave, slabLeave < leave, slabLeave);
        }
        const Masks inBox = active & (enter <= leave * exitStretch) & (enter < best);
        if (!anyLane(inBox)) continue;
        if (node.count == 0) {
            // The child nearer along the first ray goes on top, to be searched first.
            const int left = static_cast<int>(&node - nodes.data()) + 1, right = node.first;
            float along = 0;
            for (int axis = 0; axis < 3; ++axis)
                along += (nodes[right].low[axis] + nodes[right].high[axis] - nodes[left].low[axis] -
                          nodes[left].high[axis]) *
                         directions[0][axis];
            if (top + 2 > maxDepth * 2) continue;
            stack[top++] = along >= 0 ? right : left;
            stack[top++] = along >= 0 ? left : right;
            continue;
        }
        const FaceBvh::Block& block = blocks[node.first];
        for (int j = 0; j < node.count; ++j) {
            const float ax = block.a[kx][j] - origin[kx], ay = block.a[ky][j] - origin[ky];
            const float az = block.a[kz][j] - origin[kz];
            const float bx = block.b[kx][j] - origin[kx], by = block.b[ky][j] - origin[ky];
            const float bz = block.b[kz][j] - origin[kz];
            const float cx = block.c[kx][j] - origin[kx], cy = block.c[ky][j] - origin[ky];
            const float cz = block.c[kz][j] - origin[kz];
            const Floats shearedAx = ax - sx * az, shearedAy = ay - sy * az;
            const Floats shearedBx = bx - sx * bz, shearedBy = by - sy * bz;
            const Floats shearedCx = cx - sx * cz, shearedCy = cy - sy * cz;
            const Floats edgeA = shearedCx * shearedBy - shearedCy * shearedBx;
            const Floats edgeB = shearedAx * shearedCy - shearedAy * shearedCx;
            const Floats edgeC = shearedBx * shearedAy - shearedBy * shearedAx;
            const Floats sum = edgeA + edgeB + edgeC;
            const Floats along = sz * (edgeA * az + edgeB * bz + edgeC * cz) / sum;
            const Masks outside = ((edgeA < 0) | (edgeB < 0) | (edgeC < 0)) & ((edgeA > 0) | (edgeB > 0) | (edgeC > 0));
            const Masks onEdge = inBox & ((edgeA == 0) | (edgeB == 0) | (edgeC == 0));
            const Masks met = inBox & ~outside & ~onEdge & (sum != 0) & (along >= nearest) & (along < best);
            blend(best, met, along);
            blend(triangle, met, none + block.index[j]);
            blend(weightB, met, edgeB);
            blend(weightC, met, edgeC);
            blend(determinant, met, sum);
            if (!anyLane(onEdge)) continue;
            // Rays exactly through an edge or corner, one at a time (a
            // vector's lanes can be read and written by index).
            for (int lane = 0; lane < width; ++lane) {
                if (!onEdge[lane]) continue;
                const ShearedRay ray{{origin[0], origin[1], origin[2]}, kx, ky, kz, sx[lane], sy[lane], sz[lane]};
                float d, u, v;
                if (exactLane(block, j, ray, nearest, best[lane], d, u, v) && d < best[lane]) {
                    best[lane] = d;
                    triangle[lane] = block.index[j];
                    weightB[lane] = u, weightC[lane] = v, determinant[lane] = 1;
                }
            }
        }
    }
    for (int lane = 0; lane < width; ++lane) {
        if (!active[lane]) continue;
        BvhHit& hit = hits[lane];
        hit.triangle = triangle[lane];
        if (hit.triangle < 0) continue;
        hit.distance = best[lane];
        hit.u = weightB[lane] / determinant[lane];
        hit.v = weightC[lane] / determinant[lane];
    }
}

// Up to a packet of rays from one origin: lanes past `count` repeat the first
// ray and are left out; the rays are tested in groups of one shear code.
template <typename Floats, typename Masks>
inline __attribute__((always_inline)) void castPacket(const std::vector<FaceBvh::Node>& nodes,
                                                      const std::vector<FaceBvh::Block>& blocks, const float origin[3],
                                                      const float (*directions)[3], int count, float nearest,
                                                      float farthest, BvhHit* hits)
{
    constexpr int width = sizeof(Floats) / sizeof(float);
    float packet[width][3];
    int codes[width];
    for (int lane = 0; lane < width; ++lane) {
        const float* d = directions[lane < count ? lane : 0];
        packet[lane][0] = d[0], packet[lane][1] = d[1], packet[lane][2] = d[2];
        codes[lane] = lane < count ? shearCode(d) : -1;
        if (lane < count) hits[lane] = BvhHit();
    }
    for (int first = 0; first < count; ++first) {
        const int code = codes[first];
        if (code < 0) continue;
        Masks active = {};
        for (int lane = 0; lane < width; ++lane) {
            active[lane] = codes[lane] == code ? -1 : 0;
            if (codes[lane] == code) codes[lane] = -1;
        }
        castPacketGroup<Floats, Masks>(nodes, blocks, origin, packet, code, active, nearest, farthest, hits);
    }
}

void castSse(const std::vector<FaceBvh::Node>& nodes, const std::vector<FaceBvh::Block>& blocks, const float origin[3],
             const float (*directions)[3], int count, float nearest, float farthest, BvhHit* hits)
{
    for (int first = 0; first < count; first += 4)
        castPacket<Floats4, Masks4>(nodes, blocks, origin, directions + first, std::min(4, count - first), nearest,
                                    farthest, hits + first);
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2")))
#endif
void castAvx2(const std::vector<FaceBvh::Node>& nodes, const std::vector<FaceBvh::Block>& blocks,
              const float origin[3], const float (*directions)[3], int count, float nearest, float farthest,
              BvhHit* hits)
{
    for (int first = 0; first < count; first += 8)
        castPacket<Floats8, Masks8>(nodes, blocks, origin, directions + first, std::min(8, count - first), nearest,
                                    farthest, hits + first);
}

// A triangle as the build sorts it: its box and its index, side by side, so
// that the splits and the bounds read memory in order.
struct BuildItem {
    float low[3], high[3];
    int32_t index;
    float centre(int axis) const { return low[axis] + high[axis]; }
};

// Builds the subtree over items[begin, end) into nodes[index ...]; its left
// subtree takes whole blocks, so it has 2 * blocks - 1 nodes and the right
// child's index is known at once.
class Builder {
public:
    Builder(const std::vector<float>& corners, std::vector<BuildItem>& items, std::vector<FaceBvh::Node>& nodes,
            std::vector<FaceBvh::Block>& blocks)
        : corners(corners), items(items), nodes(nodes), blocks(blocks)
    {
    }

    void build(int begin, int end, int index, int spareThreads)
    {
        FaceBvh::Node node;
        float centreLow[3], centreHigh[3];
        for (int axis = 0; axis < 3; ++axis) {
            node.low[axis] = centreLow[axis] = infinity;
            node.high[axis] = centreHigh[axis] = -infinity;
        }
        for (int i = begin; i < end; ++i) {
            const BuildItem& item = items[i];
            for (int axis = 0; axis < 3; ++axis) {
                node.low[axis] = std::min(node.low[axis], item.low[axis]);
                node.high[axis] = std::max(node.high[axis], item.high[axis]);
                centreLow[axis] = std::min(centreLow[axis], item.centre(axis));
                centreHigh[axis] = std::max(centreHigh[axis], item.centre(axis));
            }
        }
        if (end - begin <= laneCount) {
            node.first = begin / laneCount;
            node.count = end - begin;
            nodes[index] = node;
            fillBlock(begin, end);
            return;
        }
        int axis = 0;
        for (int a = 1; a < 3; ++a)
            if (centreHigh[a] - centreLow[a] > centreHigh[axis] - centreLow[axis]) axis = a;
        const int blockTotal = (end - begin + laneCount - 1) / laneCount;
        const int leftBlocks = blockTotal / 2;
        const int middle = begin + leftBlocks * laneCount;
        // Ties go by index, so the tree is the same however many threads build it.
        std::nth_element(items.begin() + begin, items.begin() + middle, items.begin() + end,
                         [axis](const BuildItem& x, const BuildItem& y) {
                             const float cx = x.centre(axis), cy = y.centre(axis);
                             return cx < cy || (cx == cy && x.index < y.index);
                         });
        node.first = index + 2 * leftBlocks;
        node.count = 0;
        nodes[index] = node;
        if (spareThreads > 0 && end - begin >= parallelBuildMinimum) {
            // Half of the spare threads go with the left half.
            const int leftSpare = (spareThreads - 1) / 2, rightSpare = spareThreads - 1 - leftSpare;
            try {
                std::thread left(&Builder::build, this, begin, middle, index + 1, leftSpare);
                build(middle, end, node.first, rightSpare);
                left.join();
                return;
            } catch (const std::system_error&) {
                // No thread to be had: both halves on this one.
            }
        }
        build(begin, middle, index + 1, 0);
        build(middle, end, node.first, 0);
    }

private:
    void fillBlock(int begin, int end)
    {
        FaceBvh::Block& block = blocks[begin / laneCount];
        for (int lane = 0; lane < laneCount; ++lane) {
            const int32_t triangle = items[begin + (begin + lane < end ? lane : 0)].index;
            const float* t = &corners[static_cast<size_t>(triangle) * 9];
            for (int axis = 0; axis < 3; ++axis) {
                block.a[axis][lane] = t[axis];
                block.b[axis][lane] = t[3 + axis];
                block.c[axis][lane] = t[6 + axis];
            }
            block.index[lane] = triangle;
        }
    }

    const std::vector<float>& corners;
    std::vector<BuildItem>& items;
    std::vector<FaceBvh::Node>& nodes;
    std::vector<FaceBvh::Block>& blocks;
};

}  // namespace

BvhKernel chooseBvhKernel(BvhKernel kernel)
{
    const bool avx2 = processorHasAvx2();
    if (kernel == BvhKernel::automatic) kernel = avx2 ? BvhKernel::avx2 : BvhKernel::sse;
    if (kernel == BvhKernel::avx2 && !avx2) kernel = BvhKernel::sse;
    kernelInUse.store(static_cast<int>(kernel), std::memory_order_relaxed);
    return kernel;
}

BvhKernel bvhKernelInUse()
{
    int kernel = kernelInUse.load(std::memory_order_relaxed);
    if (kernel < 0) kernel = static_cast<int>(chooseBvhKernel(BvhKernel::automatic));
    return static_cast<BvhKernel>(kernel);
}

const char* bvhKernelName(BvhKernel kernel)
{
    switch (kernel) {
    case BvhKernel::automatic:
        return "automatic";
    case BvhKernel::sse:
        return "sse";
    case BvhKernel::avx2:
        return "avx2";
    }
    return "?";
}

FaceBvh::FaceBvh(const std::vector<BvhTriangle>& triangles, int threads)
{
    const size_t count = triangles.size();
    if (count == 0) return;
    // Indices are int32: a mesh beyond that is not one a map can be cast of.
    if (count > static_cast<size_t>(std::numeric_limits<int32_t>::max() / 2)) return;
    triangleCount_ = static_cast<int>(count);
    std::vector<float> corners(count * 9);
    std::vector<BuildItem> items(count);
    for (size_t i = 0; i < count; ++i) {
        const BvhTriangle& t = triangles[i];
        float* c = &corners[i * 9];
        BuildItem& item = items[i];
        for (int axis = 0; axis < 3; ++axis) {
            c[axis] = static_cast<float>(t.a[axis]);
            c[3 + axis] = static_cast<float>(t.b[axis]);
            c[6 + axis] = static_cast<float>(t.c[axis]);
            item.low[axis] = std::min({c[axis], c[3 + axis], c[6 + axis]});
            item.high[axis] = std::max({c[axis], c[3 + axis], c[6 + axis]});
        }
        item.index = static_cast<int32_t>(i);
    }
    const size_t blockTotal = (count + laneCount - 1) / laneCount;
    nodes_.resize(2 * blockTotal - 1);
    blocks_.resize(blockTotal);
    const int cores = threads > 0 ? threads : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    Builder(corners, items, nodes_, blocks_).build(0, triangleCount_, 0, cores - 1);
}

void FaceBvh::nearestHits(const float origin[3], const float (*directions)[3], int count, float nearest, float farthest,
                          BvhHit* hits) const
{
    if (nodes_.empty()) {
        for (int i = 0; i < count; ++i) hits[i] = BvhHit();
        return;
    }
    if (bvhKernelInUse() == BvhKernel::avx2)
        castAvx2(nodes_, blocks_, origin, directions, count, nearest, farthest, hits);
    else
        castSse(nodes_, blocks_, origin, directions, count, nearest, farthest, hits);
}

bool FaceBvh::nearestHit(const float origin[3], const float direction[3], float nearest, float farthest,
                         BvhHit& hit) const
{
    const float one[1][3] = {{direction[0], direction[1], direction[2]}};
    nearestHits(origin, one, 1, nearest, farthest, &hit);
    return hit.triangle >= 0;
}

bool FaceBvh::nearestHit(const double origin[3], const double direction[3], double nearest, double farthest,
                         BvhHit& hit) const
{
    const float o[3] = {float(origin[0]), float(origin[1]), float(origin[2])};
    const float d[3] = {float(direction[0]), float(direction[1]), float(direction[2])};
    return nearestHit(o, d, float(nearest), float(farthest), hit);
}
