// Batch mode: the single map or the six maps computed from the Scene's
// environment, written into the working directory, failures on stderr.
#include "app/batch_capture.h"

#include "app/gl_window.h"
#include "envmap/sphere_map_capture.h"
#include "scene/scene.h"

#include <cstdio>

int runBatchCapture(Scene& scene, bool sixMaps)
{
    if (loadError || !scene.environmentMesh) {
        std::fprintf(stderr, "lumivane: the scene could not be loaded from data/; no map computed\n");
        return 1;
    }
    const Vec3 origin{0, 0, 0};
    CaptureResult result = sixMaps
        ? tryCaptureSixSphereMaps(origin, scene.sixMapTextures, *scene.environmentMesh)
        : tryCaptureSphereMap(origin, scene.sphereMapTexture, *scene.environmentMesh);
    if (!result.ok()) {
        std::fprintf(stderr, "lumivane: %s\n", result.problem.c_str());
        return 1;
    }
    if (sixMaps) {
        for (const char* name : sixMapFileNames) std::printf("wrote %s\n", name);
    } else {
        std::printf("wrote %s\n", sphereMapFileName);
    }
    return 0;
}
