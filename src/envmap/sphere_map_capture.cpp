// Placeholder until the captures exist: nothing is computed or saved.
#include "envmap/sphere_map_capture.h"

void renderSphereMap(int, int, const Vec3&, const DxfMesh&, MapOrientation) {}
void captureSphereMap(const Vec3&, unsigned int, const DxfMesh&) {}
void captureSixSphereMaps(const Vec3&, const unsigned int[6], const DxfMesh&) {}
void grabScreen() {}
