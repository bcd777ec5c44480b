// U and I on the desktop: the per-texel GL capture.
#include "scene/key_capture.h"

CaptureResult captureKeySphereMap(unsigned int texture, const DxfMesh& environment, const CaptureWindow& window)
{
    return captureSphereMap(Vec3(0, 0, 0), texture, environment, window);
}

CaptureResult captureKeySixMaps(const unsigned int textures[6], const DxfMesh& environment, const CaptureWindow& window)
{
    return captureSixSphereMaps(Vec3(0, 0, 0), textures, environment, window);
}
