// The one painting of the world around the scene: sky and sun above, ground
// below, and around the horizon landmarks that tell the directions apart.
// Every picture of the environment (cube faces, start sphere maps) samples it,
// so neighbouring faces meet without a seam.
//
// Directions: front (-z) is north, right (+x) east, back (+z) south, left (-x)
// west. Each has its own tower and letter (N red, E gold, S blue, W green) and
// its own mountains (N violet ranges, E red mesas, S green hills, W high snowy
// peaks). The sun stands north-north-east, 30 degrees up; a compass rose lies on the
// ground below the origin with its red arrow pointing north.
#pragma once

#include "font_sheet.h"
#include "picture.h"

#include <string>

class Environment {
public:
    // Renders the four letters with the given (bold) font; false when it can't.
    bool load(const std::string& letterFont);
    // The colour seen along the unit direction d.
    Colour colour(Direction d) const;

private:
    GlyphMask letters[4];
};
