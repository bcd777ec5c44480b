// Placeholder until the bitmap font exists: draws nothing.
#include "textures/bitmap_font.h"

BitmapFont::BitmapFont(const char*, int* errorFlag) { *errorFlag = 0; }
BitmapFont::~BitmapFont() {}
void BitmapFont::begin() {}
void BitmapFont::print(int, int, const char*, int) {}
void BitmapFont::end() {}
