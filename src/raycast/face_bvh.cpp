// FaceBvh: leaves of one block of eight triangles, split so that every left
// subtree holds whole blocks (so the layout, and with it each subtree's place
// in the node array, is known before it is built, and subtrees can be built
// on several threads at once); packets of four (SSE) or eight (AVX2)
// neighbouring rays go through it together, nearer child first, skipping
// boxes beyond every ray's nearest hit so far, the rays of a packet sharing
// the axis they run most along; the ray-triangle test is the
// watertight one of Woop, Benthin and Wald (2013).
#include "raycast/face_bvh.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>
#include <thread>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace {

constexpr int laneCount = FaceBvh::blockWidth;
constexpr int maxDepth = 64;  // more than either builder makes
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

// An inner node's count: negative, and names the axis its children were split along.
int32_t innerCount(int axis) { return -1 - axis; }
int splitAxis(const FaceBvh::Node& node) { return -1 - node.count; }

// value = the smaller (the larger) of value and x in each lane.
template <typename Lanes>
inline __attribute__((always_inline)) void lower(Lanes& value, const Lanes& x)
{
    blend(value, x < value, x);
}

template <typename Lanes>
inline __attribute__((always_inline)) void raise(Lanes& value, const Lanes& x)
{
    blend(value, x > value, x);
}

// The same in one instruction each where the processor has one: the sign
// bits of a mask's lanes at once, and AVX's blend. (The packet loop does both
// for every box and every triangle it tests.)
#if defined(__SSE2__)
inline __attribute__((always_inline)) bool anyLane(const Masks4& mask) { return _mm_movemask_ps((__m128)mask) != 0; }

__attribute__((target("avx2"))) inline bool anyLane(const Masks8& mask)
{
    return _mm256_movemask_ps((__m256)mask) != 0;
}

template <typename Lanes>
__attribute__((target("avx2"))) inline void blend8(Lanes& value, const Masks8& mask, const Lanes& yes)
{
    value = (Lanes)_mm256_blendv_ps((__m256)value, (__m256)yes, (__m256)mask);
}

__attribute__((target("avx2"))) inline void blend(Floats8& value, const Masks8& mask, const Floats8& yes)
{
    blend8(value, mask, yes);
}

__attribute__((target("avx2"))) inline void blend(Masks8& value, const Masks8& mask, const Masks8& yes)
{
    blend8(value, mask, yes);
}

inline __attribute__((always_inline)) void lower(Floats4& value, const Floats4& x)
{
    value = (Floats4)_mm_min_ps((__m128)x, (__m128)value);
}

inline __attribute__((always_inline)) void raise(Floats4& value, const Floats4& x)
{
    value = (Floats4)_mm_max_ps((__m128)x, (__m128)value);
}

__attribute__((target("avx2"))) inline void lower(Floats8& value, const Floats8& x)
{
    value = (Floats8)_mm256_min_ps((__m256)x, (__m256)value);
}

__attribute__((target("avx2"))) inline void raise(Floats8& value, const Floats8& x)
{
    value = (Floats8)_mm256_max_ps((__m256)x, (__m256)value);
}
#endif

// The block slots of the last triangles the packets of one shear code met,
// for the next packet of that code to try before the hierarchy.
struct Guesses {
    static constexpr int most = 4;
    int32_t slot[most] = {};
    int count = 0;

    // After a packet went through the hierarchy: the distinct triangles it
    // met (lane order), then the earlier guesses, as many as fit.
    void update(const int32_t* triangles, int lanes, const int32_t* slotOfTriangle)
    {
        int32_t next[most];
        int n = 0;
        auto add = [&](int32_t s) {
            for (int k = 0; k < n; ++k)
                if (next[k] == s) return;
            if (n < most) next[n++] = s;
        };
        for (int lane = 0; lane < lanes && n < most; ++lane)
            if (triangles[lane] >= 0) add(slotOfTriangle[triangles[lane]]);
        for (int k = 0; k < count && n < most; ++k) add(slot[k]);
        std::copy(next, next + n, slot);
        count = n;
    }

    // Drops slots a mesh of `slots` slots does not have (guesses left from another).
    void keepBelow(int32_t slots)
    {
        count = static_cast<int>(std::remove_if(slot, slot + count, [&](int32_t s) { return s >= slots; }) - slot);
    }
};

// A packet's rays in the sheared frame of the main axis they share: the
// origin's coordinates and each lane's shear.
template <typename Floats>
struct ShearedPacket {
    int kx, ky, kz;
    Floats originX, originY, originZ;
    Floats sx, sy, sz;
};

// Each lane's nearest hit so far: its distance, triangle and (unscaled)
// barycentric weights of corners b and c.
template <typename Floats, typename Masks>
struct PacketHits {
    Floats best, weightB, weightC, determinant;
    Masks triangle;
};

// The triangle in lane j of a block against the packet's rays in `lanes`:
// the lanes it meets strictly inside, nearer than their best so far, take it
// (`met`); `onEdge` gets the lanes whose ray runs exactly through one of its
// edges or corners, which need the exact test.
template <typename Floats, typename Masks>
inline __attribute__((always_inline)) void meetTriangle(const FaceBvh::Block& block, int j,
                                                        const ShearedPacket<Floats>& ray, const Masks& lanes,
                                                        float nearest, PacketHits<Floats, Masks>& met, Masks& onEdge)
{
    const Floats zero = {};
    const Masks none = {};
    const int kx = ray.kx, ky = ray.ky, kz = ray.kz;
    // Each corner coordinate loaded into every lane, then moved by the
    // origin: the same value every lane's own subtraction would give.
    const Floats ax = (zero + block.a[kx][j]) - ray.originX, ay = (zero + block.a[ky][j]) - ray.originY;
    const Floats az = (zero + block.a[kz][j]) - ray.originZ;
    const Floats bx = (zero + block.b[kx][j]) - ray.originX, by = (zero + block.b[ky][j]) - ray.originY;
    const Floats bz = (zero + block.b[kz][j]) - ray.originZ;
    const Floats cx = (zero + block.c[kx][j]) - ray.originX, cy = (zero + block.c[ky][j]) - ray.originY;
    const Floats cz = (zero + block.c[kz][j]) - ray.originZ;
    const Floats shearedAx = ax - ray.sx * az, shearedAy = ay - ray.sy * az;
    const Floats shearedBx = bx - ray.sx * bz, shearedBy = by - ray.sy * bz;
    const Floats shearedCx = cx - ray.sx * cz, shearedCy = cy - ray.sy * cz;
    const Floats edgeA = shearedCx * shearedBy - shearedCy * shearedBx;
    const Floats edgeB = shearedAx * shearedCy - shearedAy * shearedCx;
    const Floats edgeC = shearedBx * shearedAy - shearedBy * shearedAx;
    const Floats sum = edgeA + edgeB + edgeC;
    const Floats along = ray.sz * (edgeA * az + edgeB * bz + edgeC * cz) / sum;
    const Masks outside = ((edgeA < 0) | (edgeB < 0) | (edgeC < 0)) & ((edgeA > 0) | (edgeB > 0) | (edgeC > 0));
    onEdge = lanes & ((edgeA == 0) | (edgeB == 0) | (edgeC == 0));
    const Masks meets = lanes & ~outside & ~onEdge & (sum != 0) & (along >= nearest) & (along < met.best);
    blend(met.best, meets, along);
    blend(met.triangle, meets, none + block.index[j]);
    blend(met.weightB, meets, edgeB);
    blend(met.weightC, meets, edgeC);
    blend(met.determinant, meets, sum);
}

// The rays of one packet whose shear code is `code` (the lanes in `active`,
// laneDirection[axis][lane]) through the hierarchy: each node's box and each
// leaf's triangles are tested against all of them at once, and a lane keeps
// its own nearest hit, written to hits[slots[lane]].
//
// Seen from inside a convex mesh (`guesses` given), a ray meets the mesh at
// one point only, so a triangle it meets strictly inside is its nearest and
// nothing else need be tested: the packet first tries the triangles in the
// block slots `guesses` (those its neighbours met), and only the lanes none of
// them claims go through the hierarchy. A claimed lane ends with the values
// the hierarchy would have given it, to the bit: the same test of the same
// triangle, and no other triangle met.
template <typename Floats, typename Masks>
inline __attribute__((always_inline)) void castPacketGroup(
    const std::vector<FaceBvh::Node>& nodes, const std::vector<FaceBvh::Block>& blocks, const float origin[3],
    const float (*laneDirection)[sizeof(Floats) / sizeof(float)], int code, const Masks& active, float nearest,
    float farthest, Guesses* guesses, const int32_t* slotOfTriangle, BvhHit* hits, const int* slots)
{
    constexpr int width = sizeof(Floats) / sizeof(float);
    ShearedPacket<Floats> ray;
    shearAxes(code, ray.kx, ray.ky, ray.kz);
    const int kx = ray.kx, ky = ray.ky, kz = ray.kz;
    const Floats zero = {};
    const Masks none = {};
    Floats direction[3];
    for (int axis = 0; axis < 3; ++axis) std::memcpy(&direction[axis], laneDirection[axis], sizeof direction[axis]);
    const Floats dx = direction[kx], dy = direction[ky], dz = direction[kz];
    ray.sz = 1 / dz;
    ray.sx = dx * ray.sz, ray.sy = dy * ray.sz;
    ray.originX = zero + origin[kx], ray.originY = zero + origin[ky], ray.originZ = zero + origin[kz];
    PacketHits<Floats, Masks> met;
    // Strictly nearer than the best so far; the first hit may lie at `farthest` itself.
    met.best = zero + std::nextafter(farthest, std::numeric_limits<float>::infinity());
    met.weightB = zero, met.weightC = zero, met.determinant = zero + 1;
    met.triangle = none - 1;

    // The lanes still to be searched for.
    Masks pending = active;
    if (guesses) {
        int firstClaiming = -1;
        for (int g = 0; g < guesses->count; ++g) {
            const int32_t slot = guesses->slot[g];
            Masks onEdge;
            meetTriangle(blocks[slot / laneCount], slot % laneCount, ray, pending, nearest, met, onEdge);
            const Masks left = pending & (met.triangle < 0);
            if (firstClaiming < 0 && anyLane(pending & ~left)) firstClaiming = g;
            pending = left;
            if (!anyLane(pending)) break;
        }
        // The guess that claimed first is tried first from now on.
        if (firstClaiming > 0) std::swap(guesses->slot[0], guesses->slot[firstClaiming]);
    }
    const bool searched = anyLane(pending);

    Floats inverse[3];
    int stack[maxDepth * 2];
    int top = 0;
    if (searched) {
        for (int axis = 0; axis < 3; ++axis) {
            // A ray along a box's face: a huge finite slope keeps the slab test free of 0 times infinity.
            Floats d = direction[axis];
            blend(d, d == zero,
                  (Floats)(((Masks)d & (none + std::numeric_limits<int32_t>::min())) | (Masks)(zero + 1e-30f)));
            inverse[axis] = 1 / d;
        }
        stack[top++] = 0;
    }
    while (top > 0) {
        const FaceBvh::Node& node = nodes[stack[--top]];
        Floats enter = zero + nearest, leave = zero + std::numeric_limits<float>::max();
        for (int axis = 0; axis < 3; ++axis) {
            // The inverses are finite, so no slab bound is NaN and the
            // minimum and maximum are the nearer and farther bound.
            const Floats t0 = (node.low[axis] - origin[axis]) * inverse[axis];
            const Floats t1 = (node.high[axis] - origin[axis]) * inverse[axis];
            Floats slabEnter = t0, slabLeave = t0;
            lower(slabEnter, t1);
            raise(slabLeave, t1);
            raise(enter, slabEnter);
            lower(leave, slabLeave);
        }
        const Masks inBox = pending & (enter <= leave * exitStretch) & (enter < met.best);
        if (!anyLane(inBox)) continue;
        if (node.count < 0) {
            // The child nearer along the first ray goes on top, to be searched
            // first: the first child holds the lower side of the split.
            const int left = static_cast<int>(&node - nodes.data()) + 1, right = node.first;
            const bool leftFirst = laneDirection[splitAxis(node)][0] >= 0;
            if (top + 2 > maxDepth * 2) continue;
            stack[top++] = leftFirst ? right : left;
            stack[top++] = leftFirst ? left : right;
            continue;
        }
        const FaceBvh::Block& block = blocks[node.first / laneCount];
        const int firstLane = node.first % laneCount;
        for (int j = firstLane; j < firstLane + node.count; ++j) {
            Masks onEdge;
            meetTriangle(block, j, ray, inBox, nearest, met, onEdge);
            if (!anyLane(onEdge)) continue;
            // Rays exactly through an edge or corner, one at a time, on copies
            // in memory: indexing the vectors themselves would keep them
            // there for the whole loop.
            float bestOf[width], weightBOf[width], weightCOf[width], determinantOf[width];
            int32_t triangleOf[width];
            std::memcpy(bestOf, &met.best, sizeof bestOf);
            std::memcpy(weightBOf, &met.weightB, sizeof weightBOf);
            std::memcpy(weightCOf, &met.weightC, sizeof weightCOf);
            std::memcpy(determinantOf, &met.determinant, sizeof determinantOf);
            std::memcpy(triangleOf, &met.triangle, sizeof triangleOf);
            for (int lane = 0; lane < width; ++lane) {
                if (!onEdge[lane]) continue;
                const ShearedRay one{
                    {origin[0], origin[1], origin[2]}, kx, ky, kz, ray.sx[lane], ray.sy[lane], ray.sz[lane]};
                float d, u, v;
                if (exactLane(block, j, one, nearest, bestOf[lane], d, u, v) && d < bestOf[lane]) {
                    bestOf[lane] = d;
                    triangleOf[lane] = block.index[j];
                    weightBOf[lane] = u, weightCOf[lane] = v, determinantOf[lane] = 1;
                }
            }
            std::memcpy(&met.best, bestOf, sizeof bestOf);
            std::memcpy(&met.weightB, weightBOf, sizeof weightBOf);
            std::memcpy(&met.weightC, weightCOf, sizeof weightCOf);
            std::memcpy(&met.determinant, determinantOf, sizeof determinantOf);
            std::memcpy(&met.triangle, triangleOf, sizeof triangleOf);
        }
    }
    if (guesses && searched) {
        int32_t triangles[width];
        std::memcpy(triangles, &met.triangle, sizeof triangles);
        int lanes = 0;
        while (lanes < width && active[lanes]) ++lanes;
        guesses->update(triangles, lanes, slotOfTriangle);
    }
    const Floats u = met.weightB / met.determinant, v = met.weightC / met.determinant;
    for (int lane = 0; lane < width; ++lane) {
        if (!active[lane]) continue;
        BvhHit& hit = hits[slots[lane]];
        hit.triangle = met.triangle[lane];
        if (hit.triangle < 0) {
            hit.distance = hit.u = hit.v = 0;
            continue;
        }
        hit.distance = met.best[lane];
        hit.u = u[lane];
        hit.v = v[lane];
    }
}

// Rays from one origin, a few dozen at a time, sorted by shear code (a
// counting sort, keeping their order within a code) and sent through in
// packets of one code each. Neighbouring rays of a row mostly share a code,
// so the packets stay coherent, and each box and triangle a packet reaches is
// tested once for all its lanes, not once for every code among them. Lanes
// past a packet's rays repeat its first and are left out. With
// `slotOfTriangle` (the origin inside a convex mesh) each packet first tries
// the triangles the last packet of its code met.
template <typename Floats, typename Masks>
inline __attribute__((always_inline)) void castRays(const std::vector<FaceBvh::Node>& nodes,
                                                    const std::vector<FaceBvh::Block>& blocks, const float origin[3],
                                                    const float (*directions)[3], int count, float nearest,
                                                    float farthest, const int32_t* slotOfTriangle, BvhHit* hits)
{
    constexpr int width = sizeof(Floats) / sizeof(float);
    constexpr int codeCount = 6, chunk = 64;
    // Kept by each thread from call to call, since the rays of a map's next
    // row mostly meet the triangles this one met. A slot is only a guess: one
    // left from another mesh costs a test, as long as it is in range.
    static thread_local Guesses guesses[codeCount];
    if (slotOfTriangle)
        for (Guesses& guess : guesses) guess.keepBelow(static_cast<int32_t>(blocks.size()) * laneCount);
    for (int first = 0; first < count; first += chunk) {
        const int n = std::min(chunk, count - first);
        const float(*const rays)[3] = directions + first;
        int codes[chunk], order[chunk];
        // Where each code's rays start in `order`, then (once placed) where they end.
        int bound[codeCount + 1] = {};
        bool oneCode = true;
        for (int i = 0; i < n; ++i) oneCode &= (codes[i] = shearCode(rays[i])) == codes[0];
        if (oneCode) {
            // Mostly the case (a stretch of a row looking one way): nothing to sort.
            for (int i = 0; i < n; ++i) order[i] = i;
            for (int code = 0; code < codeCount; ++code) bound[code] = code < codes[0] ? 0 : n;
        } else {
            for (int i = 0; i < n; ++i) ++bound[codes[i] + 1];
            for (int code = 1; code <= codeCount; ++code) bound[code] += bound[code - 1];
            for (int i = 0; i < n; ++i) order[bound[codes[i]]++] = i;
        }
        int begin = 0;
        for (int code = 0; code < codeCount; ++code) {
            const int end = bound[code];
            for (int from = begin; from < end; from += width) {
                const int lanes = std::min(width, end - from);
                float packet[3][width];
                int slots[width];
                Masks active = {};
                for (int lane = 0; lane < width; ++lane) {
                    slots[lane] = first + order[from + (lane < lanes ? lane : 0)];
                    const float* d = directions[slots[lane]];
                    packet[0][lane] = d[0], packet[1][lane] = d[1], packet[2][lane] = d[2];
                    active[lane] = lane < lanes ? -1 : 0;
                }
                castPacketGroup<Floats, Masks>(nodes, blocks, origin, packet, code, active, nearest, farthest,
                                               slotOfTriangle ? &guesses[code] : nullptr, slotOfTriangle, hits, slots);
            }
            begin = end;
        }
    }
}

void castSse(const std::vector<FaceBvh::Node>& nodes, const std::vector<FaceBvh::Block>& blocks, const float origin[3],
             const float (*directions)[3], int count, float nearest, float farthest, const int32_t* slotOfTriangle,
             BvhHit* hits)
{
    castRays<Floats4, Masks4>(nodes, blocks, origin, directions, count, nearest, farthest, slotOfTriangle, hits);
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"), flatten))
#endif
void castAvx2(const std::vector<FaceBvh::Node>& nodes, const std::vector<FaceBvh::Block>& blocks,
              const float origin[3], const float (*directions)[3], int count, float nearest, float farthest,
              const int32_t* slotOfTriangle, BvhHit* hits)
{
    castRays<Floats8, Masks8>(nodes, blocks, origin, directions, count, nearest, farthest, slotOfTriangle, hits);
}

// A triangle as the build sorts it: its box and its index, side by side, so
// that the splits and the bounds read memory in order.
struct BuildItem {
    float low[3], high[3];
    int32_t index;
    float centre(int axis) const { return low[axis] + high[axis]; }
};

// Puts a triangle's corners (nine floats each in `corners`) into a lane of a block.
void putTriangle(FaceBvh::Block& block, int lane, const std::vector<float>& corners, int32_t triangle)
{
    const float* t = &corners[static_cast<size_t>(triangle) * 9];
    for (int axis = 0; axis < 3; ++axis) {
        block.a[axis][lane] = t[axis];
        block.b[axis][lane] = t[3 + axis];
        block.c[axis][lane] = t[6 + axis];
    }
    block.index[lane] = triangle;
}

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
            node.first = begin;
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
        node.count = innerCount(axis);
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
            putTriangle(block, lane, corners, items[begin + (begin + lane < end ? lane : 0)].index);
        }
    }

    const std::vector<float>& corners;
    std::vector<BuildItem>& items;
    std::vector<FaceBvh::Node>& nodes;
    std::vector<FaceBvh::Block>& blocks;
};

// A box's surface: what the chance that a ray meets it grows with.
float surfaceArea(const float low[3], const float high[3])
{
    const float x = high[0] - low[0], y = high[1] - low[1], z = high[2] - low[2];
    return 2 * (x * y + y * z + z * x);
}

// Builds a small mesh's tree by the surface-area heuristic: each split is the
// one of sixteen planes per axis that makes meeting the two halves cheapest,
// and a node of up to a block of triangles stays a leaf when testing them all
// is cheaper than splitting. Leaves then fit what they hold: an environment's
// faces get boxes of their own, which the rays from inside leave untouched
// except where they go out. Serial and appended depth first, each leaf's
// triangles in the lanes of one block from its first lane on; the nodes and
// blocks are only known at the end, so large meshes use Builder instead.
class AreaBuilder {
public:
    AreaBuilder(const std::vector<float>& corners, std::vector<BuildItem>& items, std::vector<FaceBvh::Node>& nodes,
                std::vector<FaceBvh::Block>& blocks)
        : corners(corners), items(items), nodes(nodes), blocks(blocks)
    {
    }

    void build(int begin, int end, int depth = 0)
    {
        const size_t index = nodes.size();
        nodes.emplace_back();
        FaceBvh::Node node;
        float centreLow[3], centreHigh[3];
        bounds(begin, end, node.low, node.high, centreLow, centreHigh);
        const int count = end - begin;
        int axis = -1, middle = begin;
        // Deep down the splits halve the count, so that no mesh below
        // parallelBuildMinimum makes a tree deeper than the traversal's stack.
        const bool halve = depth >= halvingDepth && count > laneCount;
        const bool split = !halve && count > 1 && chooseSplit(begin, end, node, centreLow, centreHigh, axis, middle);
        if (!halve && !split && count <= laneCount) {
            node.first = placeLeaf(begin, end);
            node.count = count;
            nodes[index] = node;
            return;
        }
        if (!split) {
            // The median along the centres' longest side (ties by index, as
            // in Builder); where the centres coincide, halves by position.
            axis = 0;
            for (int a = 1; a < 3; ++a)
                if (centreHigh[a] - centreLow[a] > centreHigh[axis] - centreLow[axis]) axis = a;
            middle = begin + count / 2;
            std::nth_element(items.begin() + begin, items.begin() + middle, items.begin() + end,
                             [axis](const BuildItem& x, const BuildItem& y) {
                                 const float cx = x.centre(axis), cy = y.centre(axis);
                                 return cx < cy || (cx == cy && x.index < y.index);
                             });
        }
        build(begin, middle, depth + 1);
        node.first = static_cast<int32_t>(nodes.size());
        node.count = innerCount(axis);
        build(middle, end, depth + 1);
        nodes[index] = node;
    }

private:
    static constexpr int binCount = 16;
    // Halving from here on adds at most log2(parallelBuildMinimum) = 15 levels.
    static constexpr int halvingDepth = 40;
    // A box test against a packet costs about a quarter of a triangle test.
    static constexpr float boxCost = 0.25f;

    void bounds(int begin, int end, float low[3], float high[3], float centreLow[3], float centreHigh[3]) const
    {
        for (int axis = 0; axis < 3; ++axis) {
            low[axis] = centreLow[axis] = infinity;
            high[axis] = centreHigh[axis] = -infinity;
        }
        for (int i = begin; i < end; ++i)
            for (int axis = 0; axis < 3; ++axis) {
                low[axis] = std::min(low[axis], items[i].low[axis]);
                high[axis] = std::max(high[axis], items[i].high[axis]);
                centreLow[axis] = std::min(centreLow[axis], items[i].centre(axis));
                centreHigh[axis] = std::max(centreHigh[axis], items[i].centre(axis));
            }
    }

    // The cheapest split of items[begin, end), applied (the items reordered
    // so that [begin, middle) is the first half); false when keeping them
    // together as a leaf is cheaper, or no plane parts them.
    bool chooseSplit(int begin, int end, const FaceBvh::Node& node, const float centreLow[3], const float centreHigh[3],
                     int& bestAxis, int& middle)
    {
        struct Bin {
            float low[3] = {infinity, infinity, infinity}, high[3] = {-infinity, -infinity, -infinity};
            int count = 0;
        };
        const int count = end - begin;
        float bestCost = count <= laneCount ? count * surfaceArea(node.low, node.high) : infinity;
        int bestPlane = -1;
        for (int axis = 0; axis < 3; ++axis) {
            const float extent = centreHigh[axis] - centreLow[axis];
            if (!(extent > 0)) continue;
            Bin bins[binCount];
            for (int i = begin; i < end; ++i) {
                Bin& bin = bins[binOf(items[i], axis, centreLow[axis], extent)];
                ++bin.count;
                for (int k = 0; k < 3; ++k) {
                    bin.low[k] = std::min(bin.low[k], items[i].low[k]);
                    bin.high[k] = std::max(bin.high[k], items[i].high[k]);
                }
            }
            // The area and count left of each plane, then right of it.
            float leftArea[binCount], low[3] = {infinity, infinity, infinity};
            float high[3] = {-infinity, -infinity, -infinity};
            int leftCount[binCount], running = 0;
            for (int b = 0; b < binCount - 1; ++b) {
                grow(low, high, bins[b]);
                running += bins[b].count;
                leftCount[b] = running;
                leftArea[b] = running > 0 ? surfaceArea(low, high) : 0;
            }
            std::fill(low, low + 3, infinity);
            std::fill(high, high + 3, -infinity);
            running = 0;
            for (int b = binCount - 1; b > 0; --b) {
                grow(low, high, bins[b]);
                running += bins[b].count;
                if (leftCount[b - 1] == 0 || running == 0) continue;
                const float cost = boxCost * surfaceArea(node.low, node.high) + leftArea[b - 1] * leftCount[b - 1] +
                                   surfaceArea(low, high) * running;
                if (cost < bestCost) bestCost = cost, bestAxis = axis, bestPlane = b;
            }
        }
        if (bestPlane < 0) return false;
        const float low = centreLow[bestAxis], extent = centreHigh[bestAxis] - centreLow[bestAxis];
        const auto first = std::partition(items.begin() + begin, items.begin() + end, [&](const BuildItem& item) {
            return binOf(item, bestAxis, low, extent) < bestPlane;
        });
        middle = static_cast<int>(first - items.begin());
        return true;
    }

    static int binOf(const BuildItem& item, int axis, float low, float extent)
    {
        const int bin = static_cast<int>((item.centre(axis) - low) * (binCount / extent));
        return std::clamp(bin, 0, binCount - 1);
    }

    template <typename Bin>
    static void grow(float low[3], float high[3], const Bin& bin)
    {
        for (int k = 0; k < 3; ++k) low[k] = std::min(low[k], bin.low[k]), high[k] = std::max(high[k], bin.high[k]);
    }

    // Puts a leaf's triangles in the lanes after the last leaf's, or in a new
    // block when they don't fit there; unused lanes repeat a triangle of
    // their block. Returns the first one's slot (block * lanes + lane).
    int32_t placeLeaf(int begin, int end)
    {
        const int count = end - begin;
        if (blocks.empty() || lanesUsed + count > laneCount) {
            blocks.emplace_back();
            lanesUsed = 0;
        }
        FaceBvh::Block& block = blocks.back();
        const int32_t slot = static_cast<int32_t>((blocks.size() - 1) * laneCount + lanesUsed);
        for (int lane = lanesUsed; lane < laneCount; ++lane) {
            // The leaf's own lanes, then its last triangle in the lanes after it.
            putTriangle(block, lane, corners, items[std::min(begin + lane - lanesUsed, end - 1)].index);
        }
        lanesUsed += count;
        return slot;
    }

    const std::vector<float>& corners;
    std::vector<BuildItem>& items;
    std::vector<FaceBvh::Node>& nodes;
    std::vector<FaceBvh::Block>& blocks;
    int lanesUsed = 0;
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
    if (count < static_cast<size_t>(parallelBuildMinimum)) {
        AreaBuilder(corners, items, nodes_, blocks_).build(0, triangleCount_);
        nodes_.shrink_to_fit();
        blocks_.shrink_to_fit();
        if (count <= static_cast<size_t>(convexCheckMost)) findInnerPlanes(corners);
        return;
    }
    const size_t blockTotal = (count + laneCount - 1) / laneCount;
    nodes_.resize(2 * blockTotal - 1);
    blocks_.resize(blockTotal);
    const int cores = threads > 0 ? threads : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    Builder(corners, items, nodes_, blocks_).build(0, triangleCount_, 0, cores - 1);
}

// A mesh is convex when every vertex lies on one side of each triangle's
// plane (or in it, within rounding); that side is then the inside. A flat
// mesh, a triangle of no area or a vertex on the wrong side of any plane
// leaves the planes empty, and every ray goes through the hierarchy.
void FaceBvh::findInnerPlanes(const std::vector<float>& corners)
{
    const size_t vertexCount = corners.size() / 3;
    double low[3], high[3];
    for (int axis = 0; axis < 3; ++axis) low[axis] = high[axis] = corners[axis];
    for (size_t i = 0; i < vertexCount; ++i)
        for (int axis = 0; axis < 3; ++axis) {
            low[axis] = std::min(low[axis], double(corners[i * 3 + axis]));
            high[axis] = std::max(high[axis], double(corners[i * 3 + axis]));
        }
    const double extent = std::sqrt((high[0] - low[0]) * (high[0] - low[0]) + (high[1] - low[1]) * (high[1] - low[1]) +
                                    (high[2] - low[2]) * (high[2] - low[2]));
    if (!(extent > 0) || !std::isfinite(extent)) return;
    // Corners are rounded to float one by one, so the two halves of a flat
    // quad can miss each other's plane by a few float steps.
    const double flat = 1e-6 * extent;
    std::vector<double> planes;
    planes.reserve(static_cast<size_t>(triangleCount_) * 4);
    for (int t = 0; t < triangleCount_; ++t) {
        const float* c = &corners[static_cast<size_t>(t) * 9];
        double e1[3], e2[3], normal[3];
        for (int axis = 0; axis < 3; ++axis)
            e1[axis] = double(c[3 + axis]) - c[axis], e2[axis] = double(c[6 + axis]) - c[axis];
        normal[0] = e1[1] * e2[2] - e1[2] * e2[1];
        normal[1] = e1[2] * e2[0] - e1[0] * e2[2];
        normal[2] = e1[0] * e2[1] - e1[1] * e2[0];
        const double length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
        // Far smaller than the mesh in both directions: its plane is rounding.
        if (!(length > 1e-6 * extent * extent)) return;
        for (double& n : normal) n /= length;
        const double offset = normal[0] * c[0] + normal[1] * c[1] + normal[2] * c[2];
        double most = 0, least = 0;
        for (size_t i = 0; i < vertexCount; ++i) {
            const double side =
                normal[0] * corners[i * 3] + normal[1] * corners[i * 3 + 1] + normal[2] * corners[i * 3 + 2] - offset;
            most = std::max(most, side), least = std::min(least, side);
        }
        if (most > flat && least < -flat) return;    // vertices on both sides
        if (most <= flat && least >= -flat) return;  // the whole mesh in one plane
        // Facing inward: the vertices lie on the positive side.
        const double sign = most > flat ? 1 : -1;
        planes.insert(planes.end(), {sign * normal[0], sign * normal[1], sign * normal[2], sign * offset});
    }
    innerPlanes_ = std::move(planes);
    insideMargin_ = 1e-4 * extent;
    slotOfTriangle_.assign(static_cast<size_t>(triangleCount_), 0);
    for (size_t b = blocks_.size(); b-- > 0;)
        for (int lane = laneCount; lane-- > 0;)
            slotOfTriangle_[blocks_[b].index[lane]] = static_cast<int32_t>(b * laneCount + lane);
}

bool FaceBvh::seenFromInside(const float origin[3], float nearest) const
{
    if (innerPlanes_.empty() || !(nearest >= 0)) return false;
    for (size_t p = 0; p < innerPlanes_.size(); p += 4) {
        const double* plane = &innerPlanes_[p];
        if (!(plane[0] * origin[0] + plane[1] * origin[1] + plane[2] * origin[2] - plane[3] > insideMargin_))
            return false;
    }
    return true;
}

void FaceBvh::nearestHits(const float origin[3], const float (*directions)[3], int count, float nearest, float farthest,
                          BvhHit* hits) const
{
    if (nodes_.empty()) {
        for (int i = 0; i < count; ++i) hits[i] = BvhHit();
        return;
    }
    // From inside a convex mesh the packets first try their neighbours' triangles.
    const int32_t* slotOfTriangle =
        guessing_ && count > 1 && seenFromInside(origin, nearest) ? slotOfTriangle_.data() : nullptr;
    if (bvhKernelInUse() == BvhKernel::avx2)
        castAvx2(nodes_, blocks_, origin, directions, count, nearest, farthest, slotOfTriangle, hits);
    else
        castSse(nodes_, blocks_, origin, directions, count, nearest, farthest, slotOfTriangle, hits);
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
