// The cube-face convention both ways: face point to direction and back.
#include "cube_faces.h"

#include <cmath>

// Maps a point on a face to a direction and back: faceDirection sets the face's own axis to +-1
// and the others from s and t, and faceHit undoes it by dividing by the largest component, so the
// signs in both must change together.
const char* faceFileName(Face face)
{
    switch (face) {
    case Face::front:
        return "front.jpg";
    case Face::back:
        return "back.jpg";
    case Face::left:
        return "left.jpg";
    case Face::right:
        return "right.jpg";
    case Face::top:
        return "top.jpg";
    case Face::down:
        return "down.jpg";
    }
    return "";
}

Direction faceDirection(Face face, double s, double t)
{
    const double a = 2.0 * s - 1.0, b = 2.0 * t - 1.0;
    switch (face) {
    case Face::front:
        return {a, b, -1.0};
    case Face::back:
        return {-a, b, 1.0};
    case Face::left:
        return {-1.0, b, -a};
    case Face::right:
        return {1.0, b, a};
    case Face::top:
        return {a, 1.0, b};
    case Face::down:
        return {a, -1.0, -b};
    }
    return {0, 0, -1};
}

Face faceHit(Direction d, double& s, double& t)
{
    const double ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    // Ties go to x, then y: front's edge point (1, 0, -1) comes back as right with s = 0. d may
    // have any length except zero, which would give 0 / 0.
    if (ax >= ay && ax >= az) {
        const double y = d.y / ax, z = d.z / ax;
        t = (y + 1.0) / 2.0;
        if (d.x > 0) {
            s = (z + 1.0) / 2.0;
            return Face::right;
        }
        // Undoes z = -a: left at s = 0.25 has a = -0.5 and z = 0.5, and (1 - 0.5) / 2 is 0.25
        // again.
        s = (1.0 - z) / 2.0;
        return Face::left;
    }
    if (ay >= az) {
        const double x = d.x / ay, z = d.z / ay;
        s = (x + 1.0) / 2.0;
        if (d.y > 0) {
            t = (z + 1.0) / 2.0;
            return Face::top;
        }
        t = (1.0 - z) / 2.0;
        return Face::down;
    }
    const double x = d.x / az, y = d.y / az;
    t = (y + 1.0) / 2.0;
    if (d.z < 0) {
        s = (x + 1.0) / 2.0;
        return Face::front;
    }
    s = (1.0 - x) / 2.0;
    return Face::back;
}
