// Which way a sphere map looks: the six sides of the environment cube and the
// turn each applies to the environment after the look-at. The per-texel GL
// capture and the CPU ray cast both read it, so their maps agree.
#pragma once

// Toward which side of the environment cube a map looks; also the index into
// the six map textures.
enum class MapOrientation { left = 0, front = 1, right = 2, back = 3, top = 4, down = 5 };

// The extra rotation that turns the environment toward the orientation's side
// of the cube: angle in degrees about (x, y, z), multiplied onto the model-view
// matrix after the look-at. A zero angle for values above 5.
struct OrientationTurn {
    float angle, x, y, z;
};
OrientationTurn orientationTurn(MapOrientation orientation);

// The same rotation as a 3 x 3 matrix, as the model-view matrix holds it
// (row-major here: m[row][column]).
struct MapTurn {
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
};
// The turn of an orientation (identity above 5, as the GL capture does).
MapTurn orientationMapTurn(MapOrientation orientation);
