// Pieces of the frame's drawing that are useful on their own.
#pragma once

// Side of one square of the cube-face view, in the 2D units of setOrtho.
constexpr float previewSide = 175;

// Multiplies the modelview by a translation (x, y, 0), which stays, and draws a
// previewSide square from there with the bound texture over it.
void drawPreviewQuad(float x, float y);
