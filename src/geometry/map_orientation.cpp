// The six map orientations' turns, as glRotatef angles and as matrices.
#include "geometry/map_orientation.h"

#include <algorithm>
#include <cmath>

namespace {

// Rows stand in the order of MapOrientation's values, left 0 to down 5, because orientationTurn
// uses the value itself as the index; reorder both together.
const OrientationTurn orientationTurns[6] = {
    {-90, 0, 1, 0},  // left
    {0, 0, 0, 0},    // front
    {90, 0, 1, 0},   // right
    {180, 0, 1, 0},  // back
    {-90, 1, 0, 0},  // top
    {90, 1, 0, 0},   // down
};

}  // namespace

OrientationTurn orientationTurn(MapOrientation orientation)
{
    const int index = static_cast<int>(orientation);
    // An index outside 0 to 5 gets a zero angle and a zero axis, which orientationMapTurn then
    // answers with the identity.
    return index >= 0 && index < 6 ? orientationTurns[index] : OrientationTurn{0, 0, 0, 0};
}

MapTurn orientationMapTurn(MapOrientation orientation)
{
    MapTurn turn;
    const OrientationTurn rotation = orientationTurn(orientation);
    const double length =
        std::sqrt(double(rotation.x) * rotation.x + double(rotation.y) * rotation.y + double(rotation.z) * rotation.z);
    // The front row has no axis, so its length is 0 and the divisions below would give NaN; the
    // identity that turn starts with is returned instead.
    if (rotation.angle == 0 || length == 0) return turn;
    // glRotatef's matrix.
    const double x = rotation.x / length, y = rotation.y / length, z = rotation.z / length;
    const double angle = rotation.angle * 3.14159265358979323846 / 180;
    const double c = std::cos(angle), s = std::sin(angle), k = 1 - c;
    // For left, -90 about y gives c near 0, s = -1 and k = 1, so m[0][2] is -1 and m[2][0] is 1:
    // the point (0, 0, 1) goes to (-1, 0, 0).
    const double m[3][3] = {{x * x * k + c, x * y * k - z * s, x * z * k + y * s},
                            {y * x * k + z * s, y * y * k + c, y * z * k - x * s},
                            {x * z * k - y * s, y * z * k + x * s, z * z * k + c}};
    std::copy(&m[0][0], &m[0][0] + 9, &turn.m[0][0]);
    return turn;
}
