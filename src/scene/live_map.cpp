// The live mode (V): instead of the one or six stored maps, the object
// mirrors one map ray cast for the camera's turn (while the frame before drew,
// see LiveSphereMap), so the reflection is right from every direction and no
// map is ever switched.
#include "scene/scene.h"

#include "camera/camera.h"
#include "core/input.h"
#include "envmap/sphere_map_capture.h"
#include "raycast/live_sphere_map.h"
#include "raycast/ray_cast_capture.h"
#include "scene/frame_state.h"
#include "scene/map_selection.h"

#include <GL/gl.h>

#include <memory>

// V switches the mode; switching it off stops the worker and brings back
// whichever of the one or six maps was in use before.
void Scene::liveMapKey()
{
    if (!keys['V']) return;
    keys['V'] = false;
    frameState.liveMap = !frameState.liveMap;
    if (!frameState.liveMap) {
        delete liveMap;
        liveMap = nullptr;
    }
}

// The map the capture would make if its orientation were the camera's turn:
// the rotation part of the camera's view. Texture generation then sees the
// map's own frame without any eye-frame rotation, so R is the identity (the
// projection is still pushed once, as the frame's later steps expect). J and
// M choose nothing here.
void Scene::liveMapSelection()
{
    camera->look();
    float view[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, view);
    MapTurn turn;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) turn.m[row][column] = view[column * 4 + row];
    if (!liveMap) liveMap = new LiveSphereMap(std::make_unique<MeshEnvironment>(*environmentMesh), mapSize);
    liveMap->update(turn);

    frameState.mapYaw = frameState.mapPitch = frameState.mapRoll = 0;
    applyMapRotation(*camera, frameState, false);
}
