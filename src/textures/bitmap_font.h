// BitmapFont: text from a 16 x 16 glyph picture, drawn by 256 display lists in
// a fixed 800 x 600 text space on an 11 x 16 unit grid, in two glyph sets.
#pragma once

class BitmapFont {
public:
    // Loads the picture and builds the lists; writes 1 to *errorFlag when the
    // picture can't be loaded (after telling the user), 0 when it can.
    BitmapFont(const char* path, int* errorFlag);
    ~BitmapFont();
    BitmapFont(const BitmapFont&) = delete;
    BitmapFont& operator=(const BitmapFont&) = delete;

    // Enters text mode: blending, the font texture, no depth test, the text
    // space pushed on the projection stack, the modelview pushed.
    void begin();
    // Draws text at a column and row of the grid (row 0 at the top) in glyph set 0 or 1.
    void print(int column, int row, const char* text, int glyphSet);
    // Leaves text mode: pops both matrices, depth test on, blending off.
    void end();

    unsigned int listBase = 0;
    unsigned int texture = 0;
};
