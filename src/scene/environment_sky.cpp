// The sky of --faces or --panorama painted on the environment cube: every
// level's picture is made again by looking from the centre through each of
// its pixels, so the window, the per-texel capture and the live map all show
// the same sky.
#include "scene/scene.h"

#include "core/load_error.h"
#include "core/settings.h"
#include "core/texture_upload.h"
#include "geometry/dxf_mesh.h"
#include "platform/failure_cause.h"
#include "platform/platform.h"
#include "raycast/sky_source.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int maxFaceSide = 2048;

// The largest power of two not above the sky's own resolution per cube face.
int faceSide(int sourceSide)
{
    int side = 64;
    while (side * 2 <= std::min(sourceSide, maxFaceSide)) side *= 2;
    return side;
}

// The level's picture from its first face: the strip gives texture
// coordinates (0, 0), (1, 0), (1, 1), (0, 1) to corners 0, 1, 2, 3, so point
// (s, t) of the picture lies at the bilinear blend of the corners.
std::vector<unsigned char> paintFace(const SkyEnvironment& sky, const DxfFace& face, int side)
{
    std::vector<unsigned char> pixels(static_cast<size_t>(side) * side * 3);
    const Vec3* c = face.corners;
    const double origin[3] = {0, 0, 0};
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i) {
            const double s = (i + 0.5) / side, t = (j + 0.5) / side;
            double d[3];
            const float* corner[4] = {&c[0].x, &c[1].x, &c[2].x, &c[3].x};
            for (int k = 0; k < 3; ++k)
                d[k] = (1 - s) * (1 - t) * corner[0][k] + s * (1 - t) * corner[1][k] + s * t * corner[2][k] +
                       (1 - s) * t * corner[3][k];
            const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            unsigned char* pixel = &pixels[(static_cast<size_t>(j) * side + i) * 3];
            if (length > 0) {
                for (double& v : d) v /= length;
                sky.colourAlong(origin, d, pixel);
            }
        }
    return pixels;
}

}  // namespace

bool Scene::paintEnvironmentSky()
{
    if (environmentSkyFaces.empty() && environmentSkyPanorama.empty() && environmentSkyCube.empty() &&
        !environmentTestSky)
        return false;
    if (!environmentMesh) return false;
    SkyOrientation orientation;
    for (int face = 0; face < 6; ++face) {
        orientation.quarterTurns[face] = environmentSkyTurns[face];
        orientation.flipH[face] = environmentSkyFlips[face] & 1;
        orientation.flipV[face] = environmentSkyFlips[face] & 2;
    }
    orientation.zUp = environmentSkyZUp;
    std::string problem = "the test sky could not be made";
    std::unique_ptr<SkyEnvironment> sky =
        environmentTestSky             ? SkyEnvironment::testSky(orientation)
        : !environmentSkyFaces.empty() ? SkyEnvironment::fromFaces(environmentSkyFaces, problem, orientation)
        : !environmentSkyCube.empty()  ? SkyEnvironment::fromCube(environmentSkyCube, problem, orientation)
                                       : SkyEnvironment::fromPanorama(environmentSkyPanorama, problem, orientation);
    if (!sky) {
        const std::string text = "The sky can't be used: " + problem;
        noteFailureCause(problem);
        messageBox(nullptr, text.c_str(), "Error", boxOk | boxIconError);
        loadError = 1;
        return false;
    }
    const int side = faceSide(sky->faceResolution());
    for (DxfLevel& level : environmentMesh->levels) {
        if (level.faceCount == 0 || level.faces.empty()) continue;
        const std::vector<unsigned char> pixels = paintFace(*sky, level.faces[0], side);
        if (level.named) glDeleteTextures(1, &level.texture);
        makeBoundTexture(&level.texture, mapWrapMode(), GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR);
        uploadPackedRows(
            [&] { gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGB8, side, side, GL_RGB, GL_UNSIGNED_BYTE, pixels.data()); });
        level.named = true;
    }
    return true;
}
