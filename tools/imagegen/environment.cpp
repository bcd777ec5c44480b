// The environment's painting as a function of direction, built from layers:
// sky with sun and clouds, far mountains, near hills, ground, towers, letters.
#include "environment.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr double pi = 3.14159265358979323846;

double clamp01(double v) { return v < 0 ? 0 : v > 1 ? 1 : v; }
double smoothstep(double edge0, double edge1, double v)
{
    double k = clamp01((v - edge0) / (edge1 - edge0));
    return k * k * (3 - 2 * k);
}
// Angle difference folded into (-pi, pi].
double wrapAngle(double a)
{
    while (a > pi) a -= 2 * pi;
    while (a <= -pi) a += 2 * pi;
    return a;
}

// Value noise on the integer lattice, smoothly interpolated.
double lattice(int x, int y)
{
    uint32_t h = uint32_t(x) * 0x8da6b343u ^ uint32_t(y) * 0xd8163841u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return double(h & 0xFFFFFF) / double(0xFFFFFF);
}
double noise(double x, double y)
{
    const double fx = std::floor(x), fy = std::floor(y);
    const int ix = int(fx), iy = int(fy);
    double u = x - fx, v = y - fy;
    u = u * u * (3 - 2 * u);
    v = v * v * (3 - 2 * v);
    const double a = lattice(ix, iy), b = lattice(ix + 1, iy), c = lattice(ix, iy + 1), d = lattice(ix + 1, iy + 1);
    return (a * (1 - u) + b * u) * (1 - v) + (c * (1 - u) + d * u) * v;
}
double fbm(double x, double y, int octaves)
{
    double sum = 0, amplitude = 0.5, total = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * noise(x, y);
        total += amplitude;
        x = x * 2.03 + 17.1;
        y = y * 2.03 - 5.7;
        amplitude *= 0.5;
    }
    return sum / total;
}
// Noise around the horizon: sampled on a circle, so it closes up at +-pi.
double ringNoise(double azimuth, double frequency, double seed, int octaves)
{
    return fbm(std::cos(azimuth) * frequency + seed, std::sin(azimuth) * frequency - seed, octaves);
}

struct Landmark {
    double azimuth;
    Colour colour;
    Colour mountains;
    double mountainHeight;  // radians above the horizon, at the ridge's highest
};
const Landmark landmarks[4] = {
    {0.0, {0.86f, 0.14f, 0.12f}, {0.40f, 0.36f, 0.62f}, 0.32},      // north: violet ranges
    {pi / 2, {0.98f, 0.76f, 0.12f}, {0.72f, 0.36f, 0.22f}, 0.20},   // east: red mesas
    {pi, {0.16f, 0.36f, 0.90f}, {0.30f, 0.52f, 0.28f}, 0.14},       // south: green hills
    {-pi / 2, {0.14f, 0.70f, 0.26f}, {0.40f, 0.43f, 0.52f}, 0.48},  // west: snowy peaks
};

const Colour zenithSky{0.10f, 0.28f, 0.66f};
const Colour horizonSky{0.74f, 0.84f, 0.95f};
const Colour haze{0.70f, 0.78f, 0.86f};
const Colour groundHaze{0.60f, 0.68f, 0.66f};
const Colour sunColour{1.0f, 0.97f, 0.86f};
const Colour snow{0.94f, 0.96f, 1.0f};
const double sunAzimuth = 28.0 * pi / 180.0;
const double sunElevation = 30.0 * pi / 180.0;

Direction directionOf(double azimuth, double elevation)
{
    return {std::sin(azimuth) * std::cos(elevation), std::sin(elevation), -std::cos(azimuth) * std::cos(elevation)};
}

// Weights of the four regions at an azimuth; they add up to 1.
void regionWeights(double azimuth, double weights[4])
{
    for (int i = 0; i < 4; ++i) {
        double c = std::cos(wrapAngle(azimuth - landmarks[i].azimuth));
        weights[i] = c > 0 ? c * c : 0;
    }
}

Colour sky(Direction d, double elevation)
{
    const double up = clamp01(elevation / (pi / 2));
    Colour c = mix(horizonSky, zenithSky, float(std::pow(up, 0.55)));
    // Sun disc and glow.
    const Direction sun = directionOf(sunAzimuth, sunElevation);
    const double angle = std::acos(std::clamp(dot(d, sun), -1.0, 1.0));
    const float glow = float(0.55 * std::exp(-angle / 0.05) + 0.22 * std::exp(-angle / 0.35));
    c = c + Colour{1.0f, 0.86f, 0.62f} * glow;
    c = mix(c, sunColour, float(1.0 - smoothstep(0.040, 0.048, angle)));
    // Clouds on a plane above: puffs that thin out toward the horizon.
    if (d.y > 0.0) {
        const double scale = 1.0 / (d.y + 0.12);
        const double px = d.x * scale * 1.4 + 3.0, pz = d.z * scale * 1.4 - 1.0;
        const double density = fbm(px, pz, 5);
        const double cover = smoothstep(0.52, 0.74, density) * smoothstep(0.03, 0.20, elevation) *
                             (1.0 - smoothstep(1.05, 1.45, elevation));
        const double shade = fbm(px + 0.35, pz + 0.35, 4);
        Colour cloud = mix(Colour{0.98f, 0.98f, 1.0f}, Colour{0.70f, 0.74f, 0.84f},
                           float(clamp01((shade - density) * 3.0 + 0.35)));
        cloud = cloud + Colour{0.25f, 0.20f, 0.10f} * glow;
        c = mix(c, cloud, float(0.9 * cover));
    }
    return c;
}

// Elevation of the far ridge at an azimuth, and its colour.
double farRidge(double azimuth, const double weights[4])
{
    double height = 0;
    for (int i = 0; i < 4; ++i) height += weights[i] * landmarks[i].mountainHeight;
    double shape = ringNoise(azimuth, 7.0, 11.0, 6);
    // The east's mesas are flat-topped: their shape is cut off.
    shape = shape * (1 - weights[1]) + std::min(shape * 1.6, 0.78) * weights[1];
    // The west's peaks are sharp: ridges folded from the noise.
    const double sharp = 1.0 - std::fabs(2.0 * ringNoise(azimuth, 9.0, 3.0, 4) - 1.0);
    shape = shape * (1 - weights[3]) + (0.45 * shape + 0.75 * sharp * sharp) * weights[3];
    return 0.012 + height * shape;
}

Colour mountainColour(double azimuth, double elevation, double ridge, const double weights[4])
{
    Colour base;
    for (int i = 0; i < 4; ++i) base = base + landmarks[i].mountains * float(weights[i]);
    const double texture = fbm(azimuth * 45.0, elevation * 45.0, 4);
    // Lit slopes face the sun.
    const double slope = ringNoise(azimuth + 0.03, 7.0, 11.0, 3) - ringNoise(azimuth - 0.03, 7.0, 11.0, 3);
    const double sunSide = std::sin(wrapAngle(sunAzimuth - azimuth)) >= 0 ? 1.0 : -1.0;
    // Lit and shaded flanks show most near the ridge and fade toward the base.
    const double nearTop = clamp01(1.0 - (ridge - elevation) / std::max(ridge, 1e-3) * 1.5);
    Colour c = base * float(0.78 + 0.22 * texture + std::clamp(slope * 3.0 * sunSide, -0.12, 0.12) * nearTop);
    // Snow on the high parts.
    // Snow caps the high peaks: their upper third, with a ragged edge.
    const double snowLine = std::max(0.17, ridge * 0.62) + 0.03 * (texture - 0.5);
    if (elevation > snowLine && ridge > 0.2) {
        const double snowShade = 0.82 + 0.12 * texture + std::clamp(slope * 3.0 * sunSide, -0.12, 0.12);
        c = mix(c, snow * float(snowShade), 0.92f);
    }
    // Far away: hazy, more so low down.
    return mix(c, haze, float(0.22 + 0.25 * (1.0 - clamp01(elevation / std::max(ridge, 1e-3)))));
}

double nearRidge(double azimuth) { return 0.008 + 0.05 * std::pow(ringNoise(azimuth, 11.0, 29.0, 4), 1.6); }

Colour hillColour(double azimuth, double elevation, const double weights[4])
{
    Colour tint;
    for (int i = 0; i < 4; ++i) tint = tint + landmarks[i].mountains * float(weights[i]);
    Colour c = mix(Colour{0.22f, 0.36f, 0.16f}, tint, 0.3f);
    const double texture = fbm(azimuth * 90.0, elevation * 90.0, 3);
    return mix(c * float(0.85 + 0.25 * texture), haze, 0.18f);
}

// The ground plane one unit below the eye.
Colour ground(Direction d)
{
    const double reach = 1.0 / -d.y;
    const double x = d.x * reach, z = d.z * reach;
    const double distance = std::sqrt(x * x + z * z);
    // Compass rose under the origin: a stone disc, north arrow red.
    if (distance < 0.95) {
        Colour c{0.80f, 0.76f, 0.68f};
        if (distance > 0.84) c = Colour{0.30f, 0.28f, 0.27f};
        auto inArrow = [&](double ax, double az, double length, double halfWidth) {
            // Along the arrow (0 at the centre, length at the tip) and across it.
            const double along = x * ax + z * az, across = std::fabs(x * az - z * ax);
            return along >= 0 && along <= length && across <= halfWidth * (1.0 - along / length);
        };
        if (inArrow(0, -1, 0.78, 0.17))
            c = Colour{0.82f, 0.12f, 0.10f};
        else if (inArrow(0, 1, 0.6, 0.14))
            c = Colour{0.95f, 0.95f, 0.93f};
        else if (inArrow(1, 0, 0.45, 0.10) || inArrow(-1, 0, 0.45, 0.10))
            c = Colour{0.35f, 0.33f, 0.32f};
        return c * float(0.92 + 0.08 * fbm(x * 20, z * 20, 3));
    }
    // Meadow in large tiles, with patches.
    const bool tile = ((int(std::floor(x)) + int(std::floor(z))) & 1) != 0;
    const double fade = std::exp(-distance / 10.0);
    double shade = 1.0 + (tile ? 0.06 : -0.06) * fade + 0.22 * (fbm(x * 0.35, z * 0.35, 4) - 0.5) +
                   0.16 * fade * (fbm(x * 4.0, z * 4.0, 3) - 0.5);
    Colour grass = mix(Colour{0.30f, 0.52f, 0.20f}, Colour{0.52f, 0.55f, 0.26f},
                       float(smoothstep(0.45, 0.7, fbm(x * 0.12 + 7, z * 0.12, 3))));
    Colour c = grass * float(shade);
    const double fog = 1.0 - std::exp(-distance / 40.0);
    return mix(c, groundHaze, float(fog));
}

}  // namespace

bool Environment::load(const std::string& letterFont)
{
    const char names[4] = {'N', 'E', 'S', 'W'};
    for (int i = 0; i < 4; ++i)
        if (!renderGlyphMask(letterFont, names[i], 160, letters[i])) return false;
    return true;
}

Colour Environment::colour(Direction d) const
{
    const double elevation = std::asin(std::clamp(d.y, -1.0, 1.0));
    const double azimuth = std::atan2(d.x, -d.z);
    double weights[4];
    regionWeights(azimuth, weights);

    Colour c;
    const double ridge = farRidge(azimuth, weights);
    if (elevation < 0)
        c = ground(d);
    else if (elevation < nearRidge(azimuth))
        c = hillColour(azimuth, elevation, weights);
    else if (elevation < ridge)
        c = mountainColour(azimuth, elevation, ridge, weights);
    else
        c = sky(d, elevation);

    // A tower at each quarter: shaft, gallery, dome; then its letter above it.
    for (int i = 0; i < 4; ++i) {
        const Landmark& mark = landmarks[i];
        const double delta = wrapAngle(azimuth - mark.azimuth);
        if (std::fabs(delta) > 0.3) continue;
        const double shaftHalf = 0.045, galleryHalf = 0.066, domeRadius = 0.05;
        const double shaftTop = 0.38, galleryTop = 0.42, domeCentre = 0.425;
        double across = -2;
        bool white = false;
        if (elevation > -0.004 && elevation < shaftTop && std::fabs(delta) < shaftHalf) {
            across = delta / shaftHalf;
            white = std::fmod(elevation + 0.004, 0.08) > 0.06;  // painted bands
        } else if (elevation >= shaftTop && elevation < galleryTop && std::fabs(delta) < galleryHalf) {
            across = delta / galleryHalf;
            white = true;
        } else if (elevation >= galleryTop) {
            const double dy = elevation - domeCentre;
            if (delta * delta + dy * dy < domeRadius * domeRadius) across = delta / domeRadius;
        }
        if (across > -1.5) {
            // Round shading, lit from the sun's side.
            const double side = std::sin(wrapAngle(sunAzimuth - mark.azimuth));
            const double facing = std::sqrt(std::max(0.0, 1 - across * across));
            const double light = 0.45 + 0.55 * clamp01(across * side + facing * 0.7);
            Colour paint = white ? Colour{0.95f, 0.95f, 0.92f} : mark.colour;
            c = paint * float(light);
        }
        // The letter, 0.26 rad high, above the tower, with a dark rim.
        const GlyphMask& letter = letters[i];
        const double letterTop = 0.75, letterHeight = 0.26;
        const double letterWidth = letterHeight * letter.width / letter.height;
        const double u = delta / letterWidth + 0.5, v = (letterTop - elevation) / letterHeight;
        if (u > -0.2 && u < 1.2 && v > -0.2 && v < 1.2) {
            const double ink = letter.sample(u, v);
            double rim = ink;
            const double reach = 0.06;
            for (int k = 0; k < 12; ++k) {
                const double a = k * pi / 6;
                rim = std::max(rim, double(letter.sample(u + reach * std::cos(a) * letter.height / letter.width,
                                                         v + reach * std::sin(a))));
            }
            c = mix(c, Colour{0.08f, 0.08f, 0.12f}, float(0.85 * rim));
            c = mix(c, mark.colour * 1.1f + Colour{0.08f, 0.08f, 0.08f}, float(ink));
        }
    }
    return c;
}
