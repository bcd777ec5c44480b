// FreeType glyphs for the generator: the program's font picture and large
// letter masks for the landmarks of the environment.
#pragma once

#include "picture.h"

#include <string>
#include <vector>

// The 256 x 256 font picture: 16 x 16 cells of 16 pixels, white on black.
// Codes 32 to 126 in the regular face fill cells 0 to 94 (picture rows 0 to 5),
// the same codes in the bold face cells 128 to 222 (rows 8 to 13). Ink stays
// in the left 10 columns of a cell, since glyphs advance by 11. Returns false
// after writing the reason to standard error.
bool makeFontSheet(const std::string& regularFont, const std::string& boldFont, Picture& sheet);

// Coverage of one letter at a large size, trimmed to its ink; v = 0 is the top.
struct GlyphMask {
    int width = 0;
    int height = 0;
    std::vector<float> coverage;
    // Bilinear, 0 outside the mask; u and v run 0..1 across it.
    float sample(double u, double v) const;
};
bool renderGlyphMask(const std::string& fontPath, char letter, int pixelSize, GlyphMask& mask);
