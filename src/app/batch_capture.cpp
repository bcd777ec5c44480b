// Batch mode: the single map or the six maps computed from the Scene's
// environment, written into the working directory, failures on stderr.
#include "app/batch_capture.h"

#include "app/gl_window.h"
#include "core/load_error.h"
#include "envmap/sphere_map_capture.h"
#include "scene/scene.h"

#include <GL/gl.h>

#include <cstdio>

int runBatchCapture(Scene& scene, bool sixMaps)
{
    if (loadError || !scene.environmentMesh) {
        std::fprintf(stderr, "lumivane: the scene could not be loaded from data/; no map computed\n");
        return 1;
    }
    // The state a frame hands to the captures. Loading the teapot switched
    // lighting on while the Scene was built; the first frame would switch it
    // off again, and a batch capture runs before any frame.
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColor3f(1, 1, 1);

    const Vec3 origin{0, 0, 0};
    CaptureResult result = sixMaps ? tryCaptureSixSphereMaps(origin, scene.sixMapTextures, *scene.environmentMesh)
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
