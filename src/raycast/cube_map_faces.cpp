// Cube-map faces by ray casting: each texel's direction from GL's table of
// major axes, the colour along it from the environment.
#include "raycast/cube_map_faces.h"

#include "raycast/row_pool.h"

#include <cmath>

// Converts between cube-map texels and directions, and paints a face by sending one ray through
// each texel centre from the eye into the environment. cubeFaceDirection and cubeFaceOf hold the
// same table of axes and signs in opposite directions, so a change to one has to be matched in the
// other. Each row job writes only its own part of the buffer.
void cubeFaceDirection(int face, double s, double t, double direction[3])
{
    // sc and tc run from -1 to 1 across the face; the major axis is +-1.
    const double sc = 2 * s - 1, tc = 2 * t - 1;
    double x = 0, y = 0, z = 0;
    switch (face) {
    case 0:
        x = 1, y = -tc, z = -sc;
        break;
    case 1:
        x = -1, y = -tc, z = sc;
        break;
    case 2:
        x = sc, y = 1, z = tc;
        break;
    case 3:
        x = sc, y = -1, z = -tc;
        break;
    case 4:
        x = sc, y = -tc, z = 1;
        break;
    default:
        x = -sc, y = -tc, z = -1;
        break;
    }
    // The corner s = t = 1 of face 0 is (1, -1, -1) before this, of length 1.732.
    const double length = std::sqrt(x * x + y * y + z * z);
    direction[0] = x / length, direction[1] = y / length, direction[2] = z / length;
}

int cubeFaceOf(const double direction[3], double& s, double& t)
{
    const double x = direction[0], y = direction[1], z = direction[2];
    const double ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
    int face;
    double sc, tc, major;
    // Ties go to x, then y, so each direction gets one face: (1, 1, 0) selects face 0 with s =
    // 0.5, t = 0.
    if (ax >= ay && ax >= az) {
        face = x >= 0 ? 0 : 1, sc = x >= 0 ? -z : z, tc = -y, major = ax;
    } else if (ay >= az) {
        face = y >= 0 ? 2 : 3, sc = x, tc = y >= 0 ? z : -z, major = ay;
    } else {
        face = z >= 0 ? 4 : 5, sc = z >= 0 ? x : -x, tc = -y, major = az;
    }
    // A zero direction would divide by zero; with 1 it yields the middle of face 0, s = t = 0.5.
    if (major <= 0) major = 1;
    s = (sc / major + 1) / 2;
    t = (tc / major + 1) / 2;
    return face;
}

void castCubeFace(const MapEnvironment& environment, int face, int size, const double eye[3], unsigned char* rows,
                  int threads)
{
    if (size < 1) return;
    castRowsOnAllCores(size, threads, [&](int j) {
        for (int i = 0; i < size; ++i) {
            // Rows are packed without padding, 3 * size bytes each.
            unsigned char* texel = rows + (static_cast<size_t>(j) * size + i) * 3;
            texel[0] = texel[1] = texel[2] = 0;
            double direction[3];
            cubeFaceDirection(face, (i + 0.5) / size, (j + 0.5) / size, direction);
            environment.colourAlong(eye, direction, texel);
        }
    });
}
