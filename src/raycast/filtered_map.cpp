// Filtered sphere maps: stratified texel positions, importance-sampled GGX
// and cosine lobes with filtered importance sampling (each lobe sample reads
// the source blurred over the solid angle it stands for, so few samples give
// a smooth map), rows shared out over threads.
#include "raycast/filtered_map.h"

#include "images/tone_mapping.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr double pi = 3.14159265358979323846;

// Van der Corput's radical inverse in base 2: the second coordinate of the
// Hammersley points, which are stratified along both axes.
double radicalInverse(unsigned i)
{
    i = (i << 16) | (i >> 16);
    i = ((i & 0x55555555u) << 1) | ((i & 0xAAAAAAAAu) >> 1);
    i = ((i & 0x33333333u) << 2) | ((i & 0xCCCCCCCCu) >> 2);
    i = ((i & 0x0F0F0F0Fu) << 4) | ((i & 0xF0F0F0F0u) >> 4);
    i = ((i & 0x00FF00FFu) << 8) | ((i & 0xFF00FF00u) >> 8);
    return i * 2.3283064365386963e-10;
}

double fraction(double v) { return v - std::floor(v); }

void normalise(double d[3])
{
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (int k = 0; k < 3; ++k) d[k] /= length;
}

// Two unit vectors that make a right-handed frame with n.
void frameAround(const double n[3], double t[3], double b[3])
{
    const double a[3] = {std::fabs(n[0]) < 0.9 ? 1.0 : 0.0, std::fabs(n[0]) < 0.9 ? 0.0 : 1.0, 0.0};
    t[0] = a[1] * n[2] - a[2] * n[1], t[1] = a[2] * n[0] - a[0] * n[2], t[2] = a[0] * n[1] - a[1] * n[0];
    normalise(t);
    b[0] = n[1] * t[2] - n[2] * t[1], b[1] = n[2] * t[0] - n[0] * t[2], b[2] = n[0] * t[1] - n[1] * t[0];
}

struct Caster {
    const RadianceSource& source;
    int size;
    const MapFilter& filter;
    double origin[3];
    double m[3][3];

    // The unit direction of the reflected ray at map point (x, y), both -1..1,
    // in the environment's frame; false outside the disc (unless padded).
    bool reflectedRay(double x, double y, double direction[3]) const
    {
        double radius2 = x * x + y * y;
        if (radius2 > 1) {
            if (!filter.pad) return false;
            // The rim's direction: the point pulled back onto the disc.
            const double scale = std::sqrt((1 - 1e-9) / radius2);
            x *= scale, y *= scale, radius2 = x * x + y * y;
        }
        const double z = std::sqrt(std::max(0.0, 1 - radius2));
        const double reflected[3] = {2 * x * z, 2 * y * z, 2 * z * z - 1};
        for (int i = 0; i < 3; ++i)
            direction[i] = m[0][i] * reflected[0] + m[1][i] * reflected[1] + m[2][i] * reflected[2];
        normalise(direction);
        return true;
    }

    // The lobe around `axis` from `count` samples starting at sample `first`
    // of the lobe's sequence, added (with its weights) into sum and weight.
    void addLobe(const double axis[3], int first, int count, double sum[3], double& weight) const
    {
        double t[3], b[3];
        frameAround(axis, t, b);
        const double alpha = filter.roughness * filter.roughness;
        for (int i = first; i < first + count; ++i) {
            const double u = (i % lobeSamples + 0.5) / lobeSamples, v = radicalInverse(unsigned(i % lobeSamples));
            const double phi = 2 * pi * v;
            double l[3], w, pdf;
            if (filter.irradiance) {
                const double cosine = std::sqrt(1 - u), sine = std::sqrt(u);
                for (int k = 0; k < 3; ++k)
                    l[k] = sine * std::cos(phi) * t[k] + sine * std::sin(phi) * b[k] + cosine * axis[k];
                pdf = cosine / pi;
                w = 1;  // cosine / pi over a pdf of cosine / pi
            } else {
                const double cosine = std::sqrt((1 - u) / (1 + (alpha * alpha - 1) * u));
                const double sine = std::sqrt(std::max(0.0, 1 - cosine * cosine));
                double h[3];
                for (int k = 0; k < 3; ++k)
                    h[k] = sine * std::cos(phi) * t[k] + sine * std::sin(phi) * b[k] + cosine * axis[k];
                // l reflects the axis (the viewer, with the normal) about h.
                for (int k = 0; k < 3; ++k) l[k] = 2 * cosine * h[k] - axis[k];
                w = l[0] * axis[0] + l[1] * axis[1] + l[2] * axis[2];
                // With the viewer on the normal, pdf(l) = D(h) / 4.
                pdf = ggxDistribution(alpha, cosine) / 4;
            }
            if (!(w > 0) || !(pdf > 0)) continue;
            normalise(l);
            double value[3];
            if (source.radianceAlong(origin, l, 1 / (lobeSamples * pdf), value))
                for (int k = 0; k < 3; ++k) sum[k] += w * value[k];
            weight += w;
        }
    }

    void texel(int column, int row, float out[3]) const
    {
        const int n = filter.samples;
        const bool lobe = filter.irradiance || filter.roughness > 1e-3;
        const int perPosition = lobe ? std::max(1, (lobeSamples + n - 1) / n) : 0;
        double total[3] = {0, 0, 0};
        for (int k = 0; k < n; ++k) {
            // Stratified positions inside the texel; one sample: its centre.
            const double du = (k + 0.5) / n - 0.5, dv = fraction(radicalInverse(unsigned(k)) + 0.5 / n) - 0.5;
            const double x = ((column + du) / (size - 1) - 0.5) * 2, y = ((row + dv) / (size - 1) - 0.5) * 2;
            double direction[3];
            if (!reflectedRay(x, y, direction)) continue;
            double value[3] = {0, 0, 0};
            if (lobe) {
                double sum[3] = {0, 0, 0}, weight = 0;
                addLobe(direction, k * perPosition, perPosition, sum, weight);
                if (weight > 0)
                    for (int c = 0; c < 3; ++c) value[c] = sum[c] / weight;
            } else {
                source.radianceAlong(origin, direction, 0, value);
            }
            for (int c = 0; c < 3; ++c) total[c] += value[c];
        }
        for (int c = 0; c < 3; ++c) out[c] = float(total[c] / n);
    }
};

}  // namespace

double ggxDistribution(double alpha, double cosine)
{
    const double a2 = alpha * alpha;
    const double d = cosine * cosine * (a2 - 1) + 1;
    return a2 / (pi * d * d);
}

bool DecodedEnvironment::radianceAlong(const double origin[3], const double direction[3], double, double rgb[3]) const
{
    unsigned char colour[3];
    rgb[0] = rgb[1] = rgb[2] = 0;
    if (!environment.colourAlong(origin, direction, colour)) return false;
    for (int k = 0; k < 3; ++k) rgb[k] = srgbToLinear(colour[k] / 255.0);
    return true;
}

void castFilteredMap(const RadianceSource& source, int size, const Vec3& eye, const MapTurn& turn,
                     const MapFilter& filter, float* bottomFirst, int threads)
{
    if (size < 2) return;
    MapFilter clamped = filter;
    clamped.samples = std::clamp(filter.samples, 1, maxMapSamples);
    clamped.roughness = std::clamp(filter.roughness, 0.0, 1.0);
    Caster caster{source, size, clamped, {0, 0, 0}, {}};
    const double eyePoint[3] = {eye.x, eye.y, eye.z};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) caster.m[i][j] = turn.m[i][j];
    // The environment is turned by M after the look-at: the ray leaves M^T eye.
    for (int i = 0; i < 3; ++i)
        caster.origin[i] = turn.m[0][i] * eyePoint[0] + turn.m[1][i] * eyePoint[1] + turn.m[2][i] * eyePoint[2];

    std::atomic<int> nextRow{0};
    auto castRows = [&]() {
        for (int r; (r = nextRow.fetch_add(1)) < size;)
            for (int c = 0; c < size; ++c) caster.texel(c, r, bottomFirst + (size_t(r) * size + c) * 3);
    };
    int count = threads > 0 ? threads : static_cast<int>(std::thread::hardware_concurrency());
    count = std::clamp(count, 1, size);
    std::vector<std::thread> workers;
    try {
        for (int started = 1; started < count; ++started) workers.emplace_back(castRows);
    } catch (const std::system_error&) {
        // Fewer threads than asked: those started and this one share the rows.
    }
    castRows();
    for (std::thread& worker : workers) worker.join();
}
