// FaceBvh: median splits along the widest axis of the triangles' centres,
// leaves of up to four triangles, front-to-back traversal with a small stack
// that skips boxes beyond the nearest hit so far.
#include "raycast/face_bvh.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int leafSize = 4;
constexpr int maxDepth = 64;

// The plane's distance first, so that triangles behind the ray or beyond the
// nearest hit so far cost two dot products; then Möller-Trumbore for the
// weights. Edges and corners count as inside.
template <typename Prepared>
bool hitTriangle(const Prepared& t, const double o[3], const double d[3], double nearest, double farthest,
                 double& distance, double& u, double& v)
{
    const double* n = t.normal;
    const double towards = n[0] * d[0] + n[1] * d[1] + n[2] * d[2];
    if (!(std::fabs(towards) > t.flatness)) return false;
    const double along = (t.offset - (n[0] * o[0] + n[1] * o[1] + n[2] * o[2])) / towards;
    if (!(along >= nearest && along <= farthest)) return false;
    const double* e1 = t.e1;
    const double* e2 = t.e2;
    const double p[3] = {d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2], d[0] * e2[1] - d[1] * e2[0]};
    const double det = e1[0] * p[0] + e1[1] * p[1] + e1[2] * p[2];
    if (!(std::fabs(det) > t.flatness)) return false;
    const double inverse = 1 / det;
    const double s[3] = {o[0] - t.a[0], o[1] - t.a[1], o[2] - t.a[2]};
    u = (s[0] * p[0] + s[1] * p[1] + s[2] * p[2]) * inverse;
    if (u < 0 || u > 1) return false;
    const double q[3] = {s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2], s[0] * e1[1] - s[1] * e1[0]};
    v = (d[0] * q[0] + d[1] * q[1] + d[2] * q[2]) * inverse;
    if (v < 0 || u + v > 1) return false;
    distance = (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) * inverse;
    return true;
}

// Entry distance of the ray into the box, or infinity when it misses it
// within [nearest, farthest].
double enterBox(const float low[3], const float high[3], const double o[3], const double inverse[3], double nearest,
                double farthest)
{
    double enter = nearest, leave = farthest;
    for (int axis = 0; axis < 3; ++axis) {
        double t0 = (low[axis] - o[axis]) * inverse[axis];
        double t1 = (high[axis] - o[axis]) * inverse[axis];
        if (t0 > t1) std::swap(t0, t1);
        // NaN (0 times infinity: the ray runs in the box's face) keeps the bound.
        if (t0 > enter) enter = t0;
        if (t1 < leave) leave = t1;
    }
    return enter <= leave ? enter : std::numeric_limits<double>::infinity();
}

}  // namespace

FaceBvh::FaceBvh(std::vector<BvhTriangle> triangles) : triangles_(std::move(triangles))
{
    const int count = static_cast<int>(triangles_.size());
    order_.resize(count);
    std::vector<double> centres(static_cast<size_t>(count) * 3);
    for (int i = 0; i < count; ++i) {
        order_[i] = i;
        const BvhTriangle& t = triangles_[i];
        for (int axis = 0; axis < 3; ++axis) centres[i * 3 + axis] = (t.a[axis] + t.b[axis] + t.c[axis]) / 3;
    }
    if (count > 0) {
        nodes_.reserve(2 * static_cast<size_t>(count / leafSize + 1));
        build(0, count, centres);
    }
    prepared_.resize(count);
    for (int i = 0; i < count; ++i) {
        const BvhTriangle& t = triangles_[order_[i]];
        Prepared& p = prepared_[i];
        for (int axis = 0; axis < 3; ++axis) {
            p.a[axis] = t.a[axis];
            p.e1[axis] = t.b[axis] - t.a[axis];
            p.e2[axis] = t.c[axis] - t.a[axis];
        }
        const double length1 = std::sqrt(p.e1[0] * p.e1[0] + p.e1[1] * p.e1[1] + p.e1[2] * p.e1[2]);
        const double length2 = std::sqrt(p.e2[0] * p.e2[0] + p.e2[1] * p.e2[1] + p.e2[2] * p.e2[2]);
        p.flatness = 1e-12 * length1 * length2;
        p.normal[0] = p.e1[1] * p.e2[2] - p.e1[2] * p.e2[1];
        p.normal[1] = p.e1[2] * p.e2[0] - p.e1[0] * p.e2[2];
        p.normal[2] = p.e1[0] * p.e2[1] - p.e1[1] * p.e2[0];
        p.offset = p.normal[0] * p.a[0] + p.normal[1] * p.a[1] + p.normal[2] * p.a[2];
        p.index = order_[i];
    }
    // Only the prepared copies are read from here on.
    triangles_.clear();
    triangles_.shrink_to_fit();
    order_.clear();
    order_.shrink_to_fit();
}

int FaceBvh::build(int begin, int end, std::vector<double>& centres)
{
    const int index = static_cast<int>(nodes_.size());
    nodes_.emplace_back();
    Node node;
    double low[3] = {1e300, 1e300, 1e300}, high[3] = {-1e300, -1e300, -1e300};
    double centreLow[3] = {1e300, 1e300, 1e300}, centreHigh[3] = {-1e300, -1e300, -1e300};
    for (int i = begin; i < end; ++i) {
        const BvhTriangle& t = triangles_[order_[i]];
        for (int axis = 0; axis < 3; ++axis) {
            low[axis] = std::min({low[axis], t.a[axis], t.b[axis], t.c[axis]});
            high[axis] = std::max({high[axis], t.a[axis], t.b[axis], t.c[axis]});
            centreLow[axis] = std::min(centreLow[axis], centres[order_[i] * 3 + axis]);
            centreHigh[axis] = std::max(centreHigh[axis], centres[order_[i] * 3 + axis]);
        }
    }
    // Boxes in float, widened outward so that no triangle pokes out of its box.
    for (int axis = 0; axis < 3; ++axis) {
        node.low[axis] = std::nextafter(static_cast<float>(low[axis]), -std::numeric_limits<float>::infinity());
        node.high[axis] = std::nextafter(static_cast<float>(high[axis]), std::numeric_limits<float>::infinity());
    }
    if (end - begin <= leafSize) {
        node.first = begin;
        node.count = end - begin;
        nodes_[index] = node;
        return index;
    }
    int axis = 0;
    for (int a = 1; a < 3; ++a)
        if (centreHigh[a] - centreLow[a] > centreHigh[axis] - centreLow[axis]) axis = a;
    const int middle = begin + (end - begin) / 2;
    std::nth_element(order_.begin() + begin, order_.begin() + middle, order_.begin() + end,
                     [&](int x, int y) { return centres[x * 3 + axis] < centres[y * 3 + axis]; });
    build(begin, middle, centres);
    node.first = build(middle, end, centres);
    node.count = 0;
    nodes_[index] = node;
    return index;
}

bool FaceBvh::nearestHit(const double origin[3], const double direction[3], double nearest, double farthest,
                         BvhHit& hit) const
{
    if (nodes_.empty()) return false;
    const double inverse[3] = {1 / direction[0], 1 / direction[1], 1 / direction[2]};
    double best = farthest;
    bool found = false;
    struct Entry {
        int node;
        double enter;
    };
    Entry stack[maxDepth * 2];
    int top = 0;
    const double rootEnter = enterBox(nodes_[0].low, nodes_[0].high, origin, inverse, nearest, best);
    if (rootEnter == std::numeric_limits<double>::infinity()) return false;
    stack[top++] = {0, rootEnter};
    while (top > 0) {
        const Entry entry = stack[--top];
        if (entry.enter > best) continue;
        const Node& node = nodes_[entry.node];
        if (node.count > 0) {
            for (int i = node.first; i < node.first + node.count; ++i) {
                double distance, u, v;
                if (hitTriangle(prepared_[i], origin, direction, nearest, best, distance, u, v) &&
                    distance >= nearest && distance <= best) {
                    best = distance;
                    found = true;
                    hit.triangle = prepared_[i].index;
                    hit.distance = distance;
                    hit.u = u;
                    hit.v = v;
                }
            }
            continue;
        }
        const int left = entry.node + 1, right = node.first;
        const double enterLeft = enterBox(nodes_[left].low, nodes_[left].high, origin, inverse, nearest, best);
        const double enterRight = enterBox(nodes_[right].low, nodes_[right].high, origin, inverse, nearest, best);
        // The nearer child goes on top so that it is searched first.
        const bool leftFirst = enterLeft <= enterRight;
        const Entry first{leftFirst ? left : right, leftFirst ? enterLeft : enterRight};
        const Entry second{leftFirst ? right : left, leftFirst ? enterRight : enterLeft};
        if (second.enter != std::numeric_limits<double>::infinity() && top < maxDepth * 2) stack[top++] = second;
        if (first.enter != std::numeric_limits<double>::infinity() && top < maxDepth * 2) stack[top++] = first;
    }
    return found;
}
