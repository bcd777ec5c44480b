// Sphere maps computed on the CPU: for every texel of the disc the reflected
// ray of renderSphereMap is followed to the nearest face of the environment,
// and the face's picture is sampled there as GL samples the texture for that
// one-pixel view. Rows are shared out over threads.
#pragma once

#include "geometry/map_orientation.h"
#include "geometry/vec3.h"
#include "images/picture.h"
#include "raycast/face_bvh.h"

#include <atomic>
#include <vector>

class DxfMesh;

// What a ray sees: the colour along a ray from `origin` in the unit
// `direction`, or false when it meets nothing (the texel stays black).
// Implementations are read from several threads at once.
class MapEnvironment {
public:
    virtual ~MapEnvironment() = default;
    virtual bool colourAlong(const double origin[3], const double direction[3], unsigned char rgb[3]) const = 0;
    // The colours along `count` rays from one origin (neighbouring texels of a
    // row); a ray that meets nothing leaves its rgb as it was. By default one
    // colourAlong per ray; an environment that can follow several rays at once
    // does so here.
    virtual void coloursAlong(const double origin[3], const double (*directions)[3], int count,
                              unsigned char (*rgb)[3]) const;
};

// A picture as a GL texture holds it: 8-bit RGB rows bottom first (row j at
// t = (j + 0.5) / height), sampled bilinearly with the texture's wrap modes.
struct SampledImage {
    Picture picture;           // empty when the texture has no level 0
    int wrapS = 0, wrapT = 0;  // GL_REPEAT, GL_CLAMP or GL_CLAMP_TO_EDGE
};

// Bilinear sample at (s, t) as GL's GL_LINEAR filter takes it from level 0:
// GL_CLAMP blends with the black border beyond the edge texels.
void sampleBilinear(const SampledImage& image, float s, float t, float rgb[3]);

// Where a ray meets the environment mesh: the face's level, the distance,
// the texture coordinates there and the size of the level's picture (0 x 0
// for an untextured level).
struct MeshHit {
    int level = -1;
    double distance = 0;
    double s = 0, t = 0;
    int width = 0, height = 0;
};

// The environment mesh as GL draws it: each quadrilateral as the two
// triangles of its strip, the strip's texture coordinates per corner, every
// textured level with its level-0 picture, untextured levels in one colour.
class MeshEnvironment : public MapEnvironment {
public:
    // Copies the mesh and reads the level-0 image and wrap modes of each
    // level's texture back from GL (the pixels GL samples, after any
    // rescaling at upload). The colour of untextured levels, and the factor
    // on textured ones, is GL's current colour. Needs the mesh's GL context
    // current; changes the GL_TEXTURE_2D binding.
    explicit MeshEnvironment(const DxfMesh& mesh);
    // The same without GL: `levelPictures` holds one picture per level of the
    // mesh (an empty one for an untextured level), as the upload would have
    // left it; untextured levels are white, textured ones unmodulated.
    MeshEnvironment(const DxfMesh& mesh, std::vector<SampledImage> levelPictures);

    bool colourAlong(const double origin[3], const double direction[3], unsigned char rgb[3]) const override;
    void coloursAlong(const double origin[3], const double (*directions)[3], int count,
                      unsigned char (*rgb)[3]) const override;
    int triangleCount() const { return bvh.triangleCount(); }
    // The face colourAlong would sample, and where; false when it meets none.
    bool hitAlong(const double origin[3], const double direction[3], MeshHit& hit) const;

private:
    // The shading of a stretch of hits, in one form per instruction set.
    friend struct MeshShading;

    // The mesh's triangles, each corner with its strip's texture coordinates;
    // imageOfLevel[i] is level i's index into images, or -1.
    void addTriangles(const DxfMesh& mesh, const std::vector<int>& imageOfLevel);
    bool pictureCoordinates(const BvhHit& hit, float& s, float& t) const;
    void colourOf(const BvhHit& hit, unsigned char rgb[3]) const;

    struct Corners {
        float s[3], t[3];
        int image;  // index into images, or -1: untextured
        int level;  // the mesh level the face came from
    };
    FaceBvh bvh;
    std::vector<Corners> corners;
    std::vector<SampledImage> images;
    float colour[4] = {1, 1, 1, 1};
};

// A cast watched from another thread: the cast adds each row it finishes to
// rowsDone, and starts no further row once stop is set.
struct CastWatch {
    std::atomic<int> rowsDone{0};
    std::atomic<bool> stop{false};
};

// Fills `bottomFirst` (size x size RGB, or RGBA with alpha 255 when
// `channels` is 4; GL row order: row 0 at y = -1) with the map the per-texel
// capture would draw for this eye point and turn; texels outside the disc are
// black. Size at least 2. `threads` 0: one per core (the row pool's threads,
// see row_pool.h). Returns true when every row was cast; false when `watch`
// stopped it first (the rows not cast are left as they were).
bool castSphereMap(const MapEnvironment& environment, int size, const Vec3& eye, const MapTurn& turn,
                   unsigned char* bottomFirst, int threads = 0, CastWatch* watch = nullptr, int channels = 3);
