// FrameState: what the frame keeps from one frame to the next, program-wide,
// so that it survives the Scene's rebuild on the fullscreen switch.
#pragma once

// How the object is shown: as the texture generation draws it, the exact
// mirror ray cast per pixel, the difference of the two as a heat map, or a
// cube map of the environment under reflection-map generation.
enum class ObjectRendering { textureGeneration, exactMirror, difference, cubeMap };

struct FrameState {
    int objectIndex = 0;                           // 0 torus .. 7 icosahedron, 8 none
    int texGenMode = 2;                            // 0 object-linear, 1 eye-linear, 2 sphere map
    bool useSixMaps = true;                        // the map facing the viewer instead of the single map
    bool liveMap = false;                          // V: one map ray cast for the camera's view every frame
    float rotationSpeed[3] = {0, 45, 0};           // degrees per second about X, Y, Z
    float rotationAngle[3] = {30, 0, 0};           // degrees, kept in 0..360
    double mapYaw = 0, mapPitch = 0, mapRoll = 0;  // radians between viewer and map

    ObjectRendering rendering = ObjectRendering::textureGeneration;  // N and C
    bool splitView = false;  // Y: sphere map, cube map and exact mirror side by side
};

extern FrameState frameState;  // the program's one FrameState; written by Scene::frame
