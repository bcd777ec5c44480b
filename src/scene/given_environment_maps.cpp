// The one and six maps of an environment the user gave (--environment,
// --faces, --panorama): ray cast from the environment cube while the Scene is
// built, so the object mirrors what surrounds it from the first frame. The
// maps read from data/ show the shipped environment only.
#include "scene/scene.h"

#include "envmap/sphere_map_capture.h"
#include "geometry/dxf_mesh.h"
#include "raycast/ray_cast_capture.h"

#include <GL/gl.h>

#include <vector>

void Scene::castEnvironmentMaps()
{
    if (!environmentMesh) return;
    // The cast colours the faces as the capture draws them: with white.
    GLfloat colour[4] = {1, 1, 1, 1};
    glGetFloatv(GL_CURRENT_COLOR, colour);
    glColor3f(1, 1, 1);
    const MeshEnvironment environment(*environmentMesh);
    glColor4fv(colour);

    std::vector<unsigned char> map(static_cast<size_t>(mapSize) * mapSize * 3);
    for (int i = 0; i < 6; ++i) {
        const MapOrientation orientation = static_cast<MapOrientation>(i);
        castSphereMap(environment, mapSize, Vec3(0, 0, 0), orientationMapTurn(orientation), map.data());
        storeMapInTexture(sixMapTextures[i], map.data(), mapSize);
        // The single map is the front one, as U computes it.
        if (orientation == MapOrientation::front) storeMapInTexture(sphereMapTexture, map.data(), mapSize);
    }
}
