// The program's one icon, drawn in code: a mirror ball showing sky above and
// meadow below, with a highlight; transparent around the ball. Both window
// systems turn it into their own kind of icon.
#pragma once

constexpr int programIconSide = 32;

// Writes programIconSide x programIconSide pixels, top row first, four bytes
// each: red, green, blue, alpha.
void programIconPixels(unsigned char* rgba);
