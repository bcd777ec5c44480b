// Sphere maps in linear light with the filters a converter needs: several
// stratified rays per texel (antialiasing, the disc's rim too), a GGX lobe
// around each reflected ray (rough, prefiltered maps), the cosine lobe
// (irradiance, the diffuse map) and a padded rim. The plain map of
// castSphereMap is the case of one ray and no lobe.
#pragma once

#include "geometry/map_orientation.h"
#include "geometry/vec3.h"
#include "raycast/ray_cast_capture.h"

// What a ray sees in linear light. Implementations are read from several
// threads at once.
class RadianceSource {
public:
    virtual ~RadianceSource() = default;
    // The linear RGB along the ray from `origin` in the unit `direction`,
    // averaged where the source can over about `solidAngle` steradians around
    // it (0: as sharp as the source is); false when the ray meets nothing.
    virtual bool radianceAlong(const double origin[3], const double direction[3], double solidAngle,
                               double rgb[3]) const = 0;
};

// Any MapEnvironment as a radiance source: its 8-bit colours sRGB-decoded.
class DecodedEnvironment : public RadianceSource {
public:
    explicit DecodedEnvironment(const MapEnvironment& environment) : environment(environment) {}
    bool radianceAlong(const double origin[3], const double direction[3], double solidAngle,
                       double rgb[3]) const override;

private:
    const MapEnvironment& environment;
};

struct MapFilter {
    int samples = 1;          // rays per texel, stratified over the texel; 1: the texel's centre
    double roughness = 0;     // 0 to 1: the GGX lobe's roughness (alpha = roughness squared); 0: a mirror
    bool irradiance = false;  // the cosine-weighted lobe instead (a diffuse map); roughness is then unused
    bool pad = false;         // texels and rays outside the disc take the rim's direction instead of black
};

// Lobe samples per texel for a rough or irradiance map (shared out over the
// texel's stratified positions).
constexpr int lobeSamples = 256;
// Largest --samples.
constexpr int maxMapSamples = 256;

// Fills `bottomFirst` (size x size x 3 floats, GL row order) with the map
// castSphereMap would make for this eye point and turn, in linear light,
// filtered as `filter` asks. Size at least 2. `threads` 0: one per core.
void castFilteredMap(const RadianceSource& source, int size, const Vec3& eye, const MapTurn& turn,
                     const MapFilter& filter, float* bottomFirst, int threads = 0);

// The GGX normal distribution D(h) for alpha = roughness squared, at the
// cosine between the normal and the half vector (for the tests' references).
double ggxDistribution(double alpha, double cosine);
