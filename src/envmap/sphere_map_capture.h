// Sphere maps computed by rendering the environment once per texel, the six
// maps for the six view directions, and the screen grab.
#pragma once

#include "geometry/vec3.h"

class DxfMesh;

// Toward which side of the environment cube a map looks; also the index into
// the six map textures.
enum class MapOrientation { left = 0, front = 1, right = 2, back = 3, top = 4, down = 5 };

constexpr int mapSize = 256;

void renderSphereMap(int width, int height, const Vec3& eye, const DxfMesh& environment,
                     MapOrientation orientation);
void captureSphereMap(const Vec3& eye, unsigned int texture, const DxfMesh& environment);
void captureSixSphereMaps(const Vec3& eye, const unsigned int textures[6], const DxfMesh& environment);
void grabScreen();
