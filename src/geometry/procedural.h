// The generated solids: a sphere of latitude strips and a torus-like ring,
// sent to GL in immediate mode with normals and texture coordinates.
#pragma once

// Sphere of radius r about the origin, poles on y: 2n strips of 2(m + 1) vertices.
void drawSphere(float r, int n, int m);
// Ring about the x axis: C steps around the tube, N around the axis, C x N quads.
void drawTorus(int C, int N);
