// Camera: the viewer's eye point and orientation, turned like a walker's head
// and moved by keys and mouse once per frame.
#pragma once

#include "geometry/vec3.h"

class Camera {
public:
    // The reset pose, and the pointer put at the centre of the configured size.
    Camera();

    void reset();
    // Identity, then the look-at of position toward position + view with up.
    void look();
    void move(float alongRight, float alongUp, float alongView);
    void turn(float yaw, float pitch);
    // Reads keys and mouse, moves and turns, ends with look(). Without
    // `pointerSteers` the pointer is neither read nor put back and the mouse
    // buttons don't move: only the keys move and turn.
    void update(float framesPerSecond, bool pointerSteers = true);

    Vec3 position;
    Vec3 view;
    Vec3 up;
    Vec3 right;
};
