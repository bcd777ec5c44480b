// The generated solids: a sphere of latitude strips and a torus-like ring,
// sent to GL in immediate mode with normals and texture coordinates.
#pragma once

#include "geometry/vec3.h"

// Sphere of radius r about the origin, poles on y: 2n strips of 2(m + 1) vertices.
void drawSphere(float r, int n, int m);
// Ring about the x axis: C steps around the tube, N around the axis, C x N quads.
// Draws nothing for C < 2, N < 1, or when its working arrays can't be had.
void drawTorus(int C, int N);

// Point P(i, j) of the torus: ring i of C around the tube, column j of N around the axis.
Vec3 torusPoint(int i, int j, int C, int N);
