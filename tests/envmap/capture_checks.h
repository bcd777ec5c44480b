// Helpers shared by the capture tests: reading GL back and comparing maps
// with the CPU reference of the test environment.
#pragma once

#include "support/test_environment.h"

#include <string>
#include <vector>

// RGB of the lower-left width x height pixels of the read buffer, bottom row first.
std::vector<unsigned char> readPixels(int width, int height);
// Level 0 of a texture as RGB, bottom row first; width and height returned.
std::vector<unsigned char> textureImage(unsigned int texture, int& width, int& height);
// A 1 x 1 texture to stand for a map that must stay untouched.
unsigned int makeMarkerTexture(unsigned char r, unsigned char g, unsigned char b);
// File rows (top row first) turned into GL rows (bottom first).
std::vector<unsigned char> bottomFirst(const std::string& fileBytes, int width, int height);

// Texels of a bottom-first size x size map of an orientation that differ from
// the CPU reference by more than `tolerance` in a channel, skipping those that
// look within `edgeMargin` (face units) of a cube edge. Writes the first few
// mismatches to `report`. `checked` gets the number of texels compared.
int referenceMismatches(const std::vector<unsigned char>& map, int size, int orientation, int tolerance,
                        double edgeMargin, int& checked, std::string& report);

// Texels outside the disc that are not black, and inside it that are black.
int discMismatches(const std::vector<unsigned char>& map, int size);

// The GL state a capture leaves: viewport, matrix mode, both matrices.
struct ViewState {
    int viewport[4];
    int matrixMode;
    float projection[16];
    float modelview[16];
};
ViewState currentViewState();
// The projection the frame's view uses for the configured screen size.
void expectScreenView(const ViewState& state, int width, int height);
