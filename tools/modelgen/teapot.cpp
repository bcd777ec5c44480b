// Tessellating the teapot. Each patch is evaluated on a grid; its triangles are
// turned outward by a rule per part of the pot, then vertices on seams are
// welded and triangles that lost their area are dropped.
#include "teapot.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

namespace {

struct Patches {
    std::vector<std::array<int, 16>> patches;  // zero-based control point indices
    std::vector<Vec> points;
};

bool readPatches(const std::string& file, Patches& out)
{
    std::ifstream in(file);
    std::string word;
    int count = 0;
    if (!(in >> word >> count) || word != "patches" || count <= 0) return false;
    out.patches.resize(size_t(count));
    for (auto& p : out.patches)
        for (int& i : p) {
            if (!(in >> i)) return false;
            --i;
        }
    if (!(in >> word >> count) || word != "vertices" || count <= 0) return false;
    out.points.resize(size_t(count));
    for (Vec& v : out.points)
        if (!(in >> v.x >> v.y >> v.z)) return false;
    for (const auto& p : out.patches)
        for (int i : p)
            if (i < 0 || i >= count) return false;
    return true;
}

void bernstein(double t, double b[4], double d[4])
{
    double s = 1 - t;
    b[0] = s * s * s, b[1] = 3 * t * s * s, b[2] = 3 * t * t * s, b[3] = t * t * t;
    d[0] = -3 * s * s, d[1] = 3 * s * s - 6 * t * s, d[2] = 6 * t * s - 3 * t * t, d[3] = 3 * t * t;
}

struct Sample {
    Vec position, du, dv;
};

Sample evaluate(const Patches& data, const std::array<int, 16>& patch, double u, double v)
{
    double bu[4], du[4], bv[4], dv[4];
    bernstein(u, bu, du);
    bernstein(v, bv, dv);
    Sample s;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            Vec p = data.points[size_t(patch[size_t(4 * i + j)])];
            s.position = s.position + p * (bu[i] * bv[j]);
            s.du = s.du + p * (du[i] * bv[j]);
            s.dv = s.dv + p * (bu[i] * dv[j]);
        }
    return s;
}

// Whether du x dv points out of the pot at the patch's centre (z-up data),
// for the parts where a simple rule tells: the body away from the axis, handle
// and spout away from their plane of symmetry y = 0, the outer lid upward, the
// bottom downward. 1 outward, 0 inward, -1 for the rim and the lid's knob,
// whose curls defeat such rules: they follow their neighbours across the seams.
int facesOutward(int patchIndex, const Sample& centre)
{
    Vec n = cross(centre.du, centre.dv);
    Vec p = centre.position;
    if (patchIndex < 4) return -1;
    if (patchIndex < 12) return dot(n, Vec{p.x, p.y, 0}) > 0;
    if (patchIndex < 20) return n.y * p.y > 0;
    if (patchIndex < 24) return -1;
    if (patchIndex < 28) return n.z > 0;
    return n.z < 0;
}

// The pot's separate surfaces: rim, body and bottom; handle; spout; lid.
int partOf(int patchIndex)
{
    if (patchIndex < 12 || patchIndex >= 28) return 0;
    if (patchIndex < 16) return 1;
    if (patchIndex < 20) return 2;
    return 3;
}

}  // namespace

TeapotMesh buildTeapot(const std::string& patchFile, int steps)
{
    TeapotMesh mesh;
    Patches data;
    if (!readPatches(patchFile, data) || steps < 1) return mesh;

    // Turned to y up: (x, y, z) -> (x, z, -y), a rotation about x.
    auto yUp = [](Vec p) { return Vec{p.x, p.z, -p.y}; };
    const int patchCount = int(data.patches.size());
    std::vector<Vec> raw;
    std::vector<std::array<int, 3>> triangles;  // in du x dv order
    std::vector<int> patchOf;
    std::vector<int> outward(static_cast<size_t>(patchCount), -1);
    for (int pi = 0; pi < patchCount; ++pi) {
        const auto& patch = data.patches[size_t(pi)];
        outward[size_t(pi)] = facesOutward(pi, evaluate(data, patch, 0.5, 0.5));
        int base = int(raw.size());
        for (int i = 0; i <= steps; ++i)
            for (int j = 0; j <= steps; ++j)
                raw.push_back(yUp(evaluate(data, patch, double(i) / steps, double(j) / steps).position));
        auto at = [&](int i, int j) { return base + i * (steps + 1) + j; };
        for (int i = 0; i < steps; ++i)
            for (int j = 0; j < steps; ++j) {
                triangles.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
                triangles.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
                patchOf.push_back(pi);
                patchOf.push_back(pi);
            }
    }

    // Centre the bounding box at the origin and scale its largest half extent to 2.
    Vec low{1e30, 1e30, 1e30}, high{-1e30, -1e30, -1e30};
    for (const Vec& p : raw) {
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    Vec centre = (low + high) * 0.5;
    double half = std::max({high.x - low.x, high.y - low.y, high.z - low.z}) / 2;
    for (Vec& p : raw) p = (p - centre) * (2 / half);

    // Weld: the first vertex within the tolerance stands for all of them.
    // Patches share their boundary control points exactly, so seam points
    // differ only by rounding. Only vertices of one part are welded: where the
    // handle or the spout merely touches the body, the surfaces stay apart.
    const double tolerance = 1e-6;
    const int verticesPerPatch = (steps + 1) * (steps + 1);
    std::vector<int> mapTo(raw.size());
    std::vector<int> vertexPart;
    for (size_t i = 0; i < raw.size(); ++i) {
        int found = -1;
        int part = partOf(int(i) / verticesPerPatch);
        for (size_t k = 0; k < mesh.vertices.size(); ++k)
            if (vertexPart[k] == part && length(mesh.vertices[k] - raw[i]) < tolerance) {
                found = int(k);
                break;
            }
        if (found < 0) {
            found = int(mesh.vertices.size());
            mesh.vertices.push_back(raw[i]);
            vertexPart.push_back(part);
        }
        mapTo[i] = found;
    }
    std::vector<std::array<int, 3>> kept;
    std::vector<int> keptPatch;
    for (size_t ti = 0; ti < triangles.size(); ++ti) {
        std::array<int, 3> t = triangles[ti];
        for (int& k : t) k = mapTo[size_t(k)];
        if (t[0] == t[1] || t[1] == t[2] || t[0] == t[2]) continue;
        Vec n = cross(mesh.vertices[size_t(t[1])] - mesh.vertices[size_t(t[0])],
                      mesh.vertices[size_t(t[2])] - mesh.vertices[size_t(t[0])]);
        if (length(n) < 1e-12) continue;
        kept.push_back(t);
        keptPatch.push_back(patchOf[ti]);
    }

    // Undecided patches take the orientation that makes a shared seam edge run
    // the opposite way in both patches, as it does on a consistent surface.
    // Each undirected edge with the patches using it and whether they run it
    // from its lower vertex index.
    std::map<std::pair<int, int>, std::vector<std::pair<int, bool>>> edges;
    for (size_t ti = 0; ti < kept.size(); ++ti)
        for (size_t e = 0; e < 3; ++e) {
            int from = kept[ti][e], to = kept[ti][(e + 1) % 3];
            edges[{std::min(from, to), std::max(from, to)}].push_back({keptPatch[ti], from < to});
        }
    for (bool changed = true; changed;) {
        changed = false;
        for (const auto& edge : edges)
            for (const auto& [a, aForward] : edge.second)
                for (const auto& [b, bForward] : edge.second) {
                    if (outward[size_t(a)] < 0 || outward[size_t(b)] >= 0) continue;
                    // Opposite directions: both patches have the same sense.
                    outward[size_t(b)] = (aForward != bForward) ? outward[size_t(a)] : 1 - outward[size_t(a)];
                    changed = true;
                }
    }
    for (size_t ti = 0; ti < kept.size(); ++ti) {
        std::array<int, 3> t = kept[ti];
        if (outward[size_t(keptPatch[ti])] == 0) std::swap(t[1], t[2]);
        mesh.triangles.push_back(t);
    }

    // Cylindrical mapping about the vertical axis, v from bottom to top and u
    // from the front (0) around both sides to the back (1): mirrored, so that
    // shared vertices need no seam where u would jump from 1 back to 0.
    const double pi = 3.14159265358979323846;
    double bottom = 1e30, top = -1e30;
    for (const Vec& p : mesh.vertices) bottom = std::min(bottom, p.y), top = std::max(top, p.y);
    for (const Vec& p : mesh.vertices)
        mesh.texCoords.push_back({std::fabs(std::atan2(p.x, p.z)) / pi, (p.y - bottom) / (top - bottom)});
    return mesh;
}
