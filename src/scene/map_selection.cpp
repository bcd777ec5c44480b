// Map selection by the camera's yaw and pitch (or its position), and the
// eye-frame rotation multiplied onto the projection and undone on the modelview.
#include "scene/map_selection.h"

#include "camera/camera.h"
#include "geometry/quaternion.h"
#include "scene/frame_state.h"

#include <GL/gl.h>

#include <cmath>

namespace {

// Rounding can put a component of a unit vector just outside -1..1.
double clampUnit(double value) { return value < -1 ? -1 : (value > 1 ? 1 : value); }

// The values index sixMapTextures, so their order must stay that in which the six textures are
// filled.
enum MapIndex { leftMap = 0, frontMap = 1, rightMap = 2, backMap = 3, topMap = 4, downMap = 5 };

}  // namespace

unsigned int selectMapTexture(const Camera& camera, unsigned int sphereMapTexture, const unsigned int sixMapTextures[6],
                              MapUse use, bool positionRule, FrameState& state)
{
    bool adjusting = use == MapUse::adjusting;
    // Only the top and down cases of chooseSixMap assign a roll; without this reset, the roll of
    // an earlier frame would stay in the rotation.
    if (adjusting) state.mapRoll = 0;

    if (adjusting && positionRule) {
        double px = camera.position.x, py = camera.position.y, pz = camera.position.z;
        double length = std::sqrt(px * px + py * py + pz * pz);
        double nx = 0, ny = 0, nz = 0;
        // A camera exactly at the origin keeps the zero direction instead of dividing by zero.
        if (length != 0) nx = px / length, ny = py / length, nz = pz / length;
        state.mapYaw = std::asin(clampUnit(-nx));
        // asin covers only -90..90 degrees, so a direction with negative z is reflected to the far
        // side: nx = 0.5, nz = -0.866 gives -30, then 210 degrees, which chooseSixMap takes as
        // back.
        if (std::acos(clampUnit(nz)) > mapHalfPi) state.mapYaw = mapPi - state.mapYaw;
        state.mapPitch = std::asin(clampUnit(ny));
    } else {
        state.mapYaw = -std::acos(clampUnit(camera.right.x));
        // acos cannot tell the two turning directions apart; the sign of right.z does. With
        // right.x = 0, right.z = 1 gives +90 degrees and right.z = -1 gives -90.
        if (std::asin(clampUnit(camera.right.z)) > 0) state.mapYaw = -state.mapYaw;
        state.mapPitch = -std::asin(clampUnit(camera.view.y));
    }

    unsigned int texture = sphereMapTexture;
    // With the single map the angles stay as measured, so applyMapRotation has to make up the
    // whole turn.
    if (state.useSixMaps)
        texture = sixMapTextures[chooseSixMap(state.mapYaw, state.mapPitch, state.mapRoll, adjusting)];
    glBindTexture(GL_TEXTURE_2D, texture);
    return texture;
}

int chooseSixMap(double& yaw, double& pitch, double& roll, bool adjust)
{
    // A pitch of exactly +-pi/4 goes on to the yaw tests; a yaw of exactly
    // +-pi/4 is front and one of exactly +-3pi/4 back.
    if (pitch < -mapQuarterPi) {
        // The roll takes the yaw before the yaw is cleared: pitch -60, yaw -30 become pitch 30,
        // roll 30, yaw 0.
        if (adjust) pitch += mapHalfPi, roll = -yaw, yaw = 0;
        return topMap;
    }
    if (pitch > mapQuarterPi) {
        if (adjust) pitch -= mapHalfPi, roll = yaw, yaw = 0;
        return downMap;
    }
    if (yaw >= -mapQuarterPi && yaw <= mapQuarterPi) return frontMap;
    if (yaw >= mapThreeQuarterPi || yaw <= -mapThreeQuarterPi) {
        // Not wrapped: a yaw of 150 degrees becomes 330.
        if (adjust) yaw += mapPi;
        return backMap;
    }
    if (yaw < -mapQuarterPi) {
        // Only yaws between -135 and -45 degrees get here, so the remainder lies within 45 degrees
        // of the map: -60 becomes 30.
        if (adjust) yaw += mapHalfPi;
        return leftMap;
    }
    if (adjust) yaw -= mapHalfPi;
    return rightMap;
}

Matrix4 mapRotationByQuaternions(double pitch, double yaw, double roll)
{
    // Quaternions take half angles. The unwrapped yaw of 330 degrees gives the negative of the
    // quaternion for -30, which is the same rotation.
    Quaternion qx{float(std::cos(pitch / 2)), float(std::sin(pitch / 2)), 0, 0};
    Quaternion qy{float(std::cos(yaw / 2)), 0, float(std::sin(yaw / 2)), 0};
    Quaternion qz{float(std::cos(roll / 2)), 0, 0, float(std::sin(roll / 2))};
    return hamilton(hamilton(qx, qy), qz).rotationMatrix();
}

Matrix4 mapRotationByMatrices(double pitch, double yaw, double roll)
{
    constexpr float degreesPerRadian = 57.29578f;
    constexpr float radiansPerDegree = 0.017453292f;
    auto radians = [&](double angle) { return float(angle) * degreesPerRadian * radiansPerDegree; };
    float a = radians(pitch), b = radians(yaw), c = radians(roll);

    // Only the four entries of each turn are written; the others rely on a new Matrix4 being the
    // identity.
    Matrix4 rx, ry, rz;
    at(rx, 1, 1) = std::cos(a), at(rx, 1, 2) = -std::sin(a);
    at(rx, 2, 1) = std::sin(a), at(rx, 2, 2) = std::cos(a);
    at(ry, 0, 0) = std::cos(b), at(ry, 0, 2) = std::sin(b);
    at(ry, 2, 0) = -std::sin(b), at(ry, 2, 2) = std::cos(b);
    at(rz, 0, 0) = std::cos(c), at(rz, 0, 1) = -std::sin(c);
    at(rz, 1, 0) = std::sin(c), at(rz, 1, 1) = std::cos(c);
    return multiplyMatrices(multiplyMatrices(rx, ry), rz);
}

void applyMapRotation(Camera& camera, const FrameState& state, bool byMatrices)
{
    Matrix4 rotation = byMatrices ? mapRotationByMatrices(state.mapPitch, state.mapYaw, state.mapRoll)
                                  : mapRotationByQuaternions(state.mapPitch, state.mapYaw, state.mapRoll);

    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    // P R times R^-1 V is still P V, so vertices keep their place on screen, while texture
    // generation, which works in eye space, sees the scene turned by R^-1.
    glMultMatrixf(rotation.m);

    glMatrixMode(GL_MODELVIEW);
    if (!byMatrices) camera.look();
    Matrix4 view;
    glGetFloatv(GL_MODELVIEW_MATRIX, view.m);

    Matrix4 inverse;
    if (byMatrices)
        inverse = rotation.inverse();
    else if (!invertByElimination(rotation, inverse))
        inverse = Matrix4();

    // glMultMatrixf multiplies on the right, so the inverse must go in before the view to give
    // R^-1 V.
    glLoadIdentity();
    glMultMatrixf(inverse.m);
    glMultMatrixf(view.m);
}
