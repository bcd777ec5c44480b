// Choosing the sphere map for the camera's direction, and turning the eye frame
// by the angles left over so that texture generation sees the map's own frame.
#pragma once

#include "geometry/matrix4.h"

class Camera;
struct FrameState;

// The program's own value of pi and the angles derived from it. Deliberately
// not the full-precision pi: every boundary test and adjustment uses these.
constexpr double mapPi = 3.1415926292538643;
constexpr double mapHalfPi = 1.5707963146269321;
constexpr double mapQuarterPi = 0.7853981573134661;
constexpr double mapThreeQuarterPi = 2.356194471940398;

// How the map angles are measured and used.
enum class MapUse {
    adjusting,  // the frame's selection: the rule is chosen by J, the angles are made relative to the map
    preview,    // the 2D views: orientation rule, angles as measured
};

// Sets state.mapYaw and state.mapPitch (and, adjusting, state.mapRoll) from the
// camera, picks the single map or one of the six (left, front, right, back,
// top, down) and binds it to GL_TEXTURE_2D. Returns the texture bound.
// positionRule: the angles follow the direction from the origin to the camera
// (J held); only the adjusting use honours it.
unsigned int selectMapTexture(const Camera& camera, unsigned int sphereMapTexture, const unsigned int sixMapTextures[6],
                              MapUse use, bool positionRule, FrameState& state);

// Which of the six maps (0 left, 1 front, 2 right, 3 back, 4 top, 5 down)
// suits the angles; with adjust, makes the angles relative to that map's
// direction (roll included).
int chooseSixMap(double& yaw, double& pitch, double& roll, bool adjust);

// R = Rx(pitch) Ry(yaw) Rz(roll), through quaternions (kept in floats) ...
Matrix4 mapRotationByQuaternions(double pitch, double yaw, double roll);
// ... or through three rotation matrices (angles through float degrees).
Matrix4 mapRotationByMatrices(double pitch, double yaw, double roll);

// Builds R from the state's angles, pushes the projection and multiplies it by
// R, and sets the modelview to R^-1 V with V the camera's view. byMatrices (M
// held): matrices and the cofactor inverse, V as the modelview holds it;
// otherwise quaternions and elimination, V loaded again by Camera::look.
// Leaves one extra projection matrix pushed and the modelview selected.
void applyMapRotation(Camera& camera, const FrameState& state, bool byMatrices);
