// The viewer: reset pose, look-at, moves along its own axes, turns about the
// world's vertical and toward its up vector, and the per-frame update from input.
#include "camera/camera.h"

#include "core/input.h"
#include "platform/platform.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

namespace {

constexpr float mouseTurnPerPixel = 0.005f;
constexpr float keyTurnPerStep = 0.3f;

}  // namespace

Camera::Camera()
{
    reset();
    // Put there now even when the window has no focus yet: otherwise the first
    // frame reads the pointer's real distance from the centre as a turn.
    placeCursor(pointerCentreX(), pointerCentreY());
}

void Camera::reset()
{
    position = Vec3(0, 0, 8);
    view = Vec3(0, 0, -1);
    up = Vec3(0, 1, 0);
    right = Vec3(1, 0, 0);
}

// Replaces the current matrix (the frame always has the modelview selected).
void Camera::look()
{
    glLoadIdentity();
    gluLookAt(position.x, position.y, position.z, position.x + view.x, position.y + view.y, position.z + view.z, up.x,
              up.y, up.z);
}

void Camera::move(float alongRight, float alongUp, float alongView)
{
    position += right * alongRight + up * alongUp + view * alongView;
}

void Camera::turn(float yaw, float pitch)
{
    // Yaw: an exact rotation about the world's y axis by -atan(yaw).
    float theta = -std::atan(yaw);
    float c = std::cos(theta), s = std::sin(theta);
    view = Vec3(view.x * c + view.z * s, view.y, view.z * c - view.x * s);
    normalize(view);
    right = Vec3(right.x * c + right.z * s, right.y, right.z * c - right.x * s);
    up = cross(right, view);
    normalize(up);

    // Pitch: a step along up and renormalising, clamped where it reaches a pole.
    Vec3 before = view;
    float stepX = pitch * up.x, stepZ = pitch * up.z;
    float stepHorizontal = std::sqrt(stepX * stepX + stepZ * stepZ);
    float viewHorizontal = std::sqrt(before.x * before.x + before.z * before.z);
    view += up * pitch;
    normalize(view);
    if (stepHorizontal >= viewHorizontal) {
        if (before.y > 0 && pitch > 0) view = Vec3(0, 1, 0);
        if (before.y < 0 && pitch < 0) view = Vec3(0, -1, 0);
    }
    up = cross(right, view);
    normalize(up);
}

void Camera::update(float framesPerSecond, bool pointerSteers)
{
    float step = (keys[vkShift] ? 1.0f : 5.0f) / framesPerSecond;

    // One reset per key-down: the entry is cleared here.
    if (keys['R']) {
        reset();
        keys['R'] = false;
    }

    if (keys[vkUp] || (pointerSteers && keys[vkLButton])) move(0, 0, step);
    if (keys[vkDown] || (pointerSteers && keys[vkRButton])) move(0, 0, -step);
    if (keys[vkHome]) move(0, step, 0);
    if (keys[vkEnd]) move(0, -step, 0);
    if (keys[vkInsert]) move(step, 0, 0);
    if (keys[vkDelete]) move(-step, 0, 0);

    // The pointer is put back every frame, so its offset is the motion since the last one.
    float yaw = 0, tilt = 0;
    if (pointerSteers) {
        Point pointer{pointerCentreX(), pointerCentreY()};
        getCursorPos(pointer);
        setCursorPos(pointerCentreX(), pointerCentreY());
        yaw = float(pointer.x - pointerCentreX()) * mouseTurnPerPixel;
        tilt = float(pointer.y - pointerCentreY()) * mouseTurnPerPixel;
    }

    if (keys[vkNext])
        tilt -= keyTurnPerStep * step;
    else if (keys[vkPrior])
        tilt += keyTurnPerStep * step;
    if (keys[vkRight])
        yaw += keyTurnPerStep * step;
    else if (keys[vkLeft])
        yaw -= keyTurnPerStep * step;

    turn(yaw, -tilt);
    look();
}
