// A small environment cube for capture tests and benchmarks: six BMP face
// images with distinct colours and gradients, a DXF naming them, and the
// colour a reflected ray must find there, computed on the CPU.
#pragma once

#include <string>

// Faces in the order of MapOrientation: the side each one covers.
enum TestFace { faceLeft, faceFront, faceRight, faceBack, faceTop, faceDown };

// Side of the square face images in pixels.
constexpr int testImageSize = 16;

struct Rgb {
    int r, g, b;
};

// Pixel (column i, row j from the bottom) of face f's image: red grows to the
// right, green upward, blue tells the faces apart.
Rgb testFacePixel(int face, int i, int j);
// Blue of every pixel of face f; the face a texel shows is known by it.
int testFaceBlue(int face);
// The face whose blue is nearest to b.
int faceOfBlue(int b);

// Writes directory/data/testface<f>.bmp and a DXF of the cube, each side
// split into split x split quadrilaterals (6 x split^2 faces): all six sides
// in data/test_cube.dxf, or only those whose bit (1 << face) is in `sides` in
// data/test_sides<sides>.dxf. Returns the DXF path relative to `directory`.
std::string writeTestEnvironment(const std::string& directory, int split = 1, int sides = 0x3F);

// World direction seen by texel (c, r) of a size x size map of an orientation
// (0..5); false for texels outside the disc.
bool texelDirection(int c, int r, int size, int orientation, double direction[3]);

// Colour the environment shows along `direction` (bilinear, clamped at the
// image edges). `edgeDistance` gets how far the hit point lies from the
// nearest cube edge, in face units (0 on an edge, 1 at a face centre).
Rgb environmentColour(const double direction[3], double* edgeDistance = nullptr);
