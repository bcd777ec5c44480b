// Glyph rendering with FreeType: the font picture's cells and the landmark letters.
#include "font_sheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

constexpr int sheetSize = 256;
constexpr int cellSize = 16;
constexpr int inkColumns = 10;  // glyphs advance 11: one blank column between neighbours
constexpr int baseline = 12;    // from the cell's top
constexpr int glyphPixels = 15;

class FontFace {
public:
    // When the font can't be opened, face stays null and operator bool reports it, so callers test
    // the object before use. The library must outlive the face.
    FontFace(FT_Library library, const std::string& path, int pixelSize)
    {
        if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
            std::fprintf(stderr, "cannot open the font %s\n", path.c_str());
            face = nullptr;
            return;
        }
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize));
    }
    ~FontFace()
    {
        if (face) FT_Done_Face(face);
    }
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;
    // The rendered glyph in the face's slot, or null.
    FT_GlyphSlot render(char code)
    {
        // The cast keeps codes from 128 up from being sign-extended where char is signed. The slot
        // belongs to the face and the next call overwrites it, so callers copy the bitmap first.
        if (!face || FT_Load_Char(face, FT_ULong(static_cast<unsigned char>(code)), FT_LOAD_RENDER) != 0)
            return nullptr;
        return face->glyph;
    }
    explicit operator bool() const { return face != nullptr; }

private:
    FT_Face face = nullptr;
};

class Library {
public:
    Library() { ok = FT_Init_FreeType(&library) == 0; }
    ~Library()
    {
        if (ok) FT_Done_FreeType(library);
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    FT_Library library = nullptr;
    bool ok = false;
};

// Copies a rendered glyph into the cell whose top left is (cellX, cellY).
// Returns the number of ink pixels that had to be cut at the cell's sides.
int placeGlyph(FT_GlyphSlot slot, Picture& sheet, int cellX, int cellY)
{
    const FT_Bitmap& bitmap = slot->bitmap;
    const int inkWidth = int(bitmap.width);
    // Centre the ink in the 10 usable columns, as far as it fits.
    int left = (inkColumns - inkWidth) / 2;
    // Ink wider than 10 columns starts at column 0 and loses its right edge: 7 columns start at
    // (10 - 7) / 2 = 1, while 12 lose columns 10 and 11.
    if (left < 0) left = 0;
    // bitmap_top is the height of the bitmap's first row above the baseline, so a glyph rising 11
    // pixels starts at row 12 - 11 = 1.
    const int top = baseline - slot->bitmap_top;
    int cut = 0;
    for (int row = 0; row < int(bitmap.rows); ++row)
        for (int column = 0; column < inkWidth; ++column) {
            unsigned char value = bitmap.buffer[row * bitmap.pitch + column];
            // Blank pixels are skipped before the bounds test, so only real ink counts as cut.
            if (!value) continue;
            int x = left + column, y = top + row;
            if (x < 0 || x >= inkColumns || y < 0 || y >= cellSize) {
                ++cut;
                continue;
            }
            unsigned char* p = sheet.at(cellX + x, cellY + y);
            p[0] = p[1] = p[2] = value;
        }
    return cut;
}

}  // namespace

bool makeFontSheet(const std::string& regularFont, const std::string& boldFont, Picture& sheet)
{
    // Declared before the faces so that it is destroyed after them; FT_Done_FreeType would
    // otherwise release faces that their destructors still use.
    Library library;
    if (!library.ok) return false;
    FontFace regular(library.library, regularFont, glyphPixels);
    FontFace bold(library.library, boldFont, glyphPixels);
    if (!regular || !bold) return false;
    sheet = Picture(sheetSize, sheetSize);
    for (int set = 0; set < 2; ++set) {
        FontFace& face = set == 0 ? regular : bold;
        // Code 32, the space, is not rendered: its cells 0 and 128 stay black from the zero-filled
        // picture.
        for (int code = 33; code <= 126; ++code) {
            FT_GlyphSlot slot = face.render(char(code));
            if (!slot) {
                std::fprintf(stderr, "no glyph for code %d\n", code);
                return false;
            }
            // For 'A', code 65, this gives 33 in the regular set, the cell at (16, 32), and 161 in
            // the bold set, the cell at (16, 160).
            int glyph = code - 32 + 128 * set;
            int cut = placeGlyph(slot, sheet, (glyph % 16) * cellSize, (glyph / 16) * cellSize);
            if (cut)
                std::fprintf(stderr, "note: glyph %d of set %d lost %d ink pixels at its cell's edge\n", code, set,
                             cut);
        }
    }
    return true;
}

float GlyphMask::sample(double u, double v) const
{
    // Pixel centres lie at (i + 0.5) / width: with width 4, u = 0.5 gives x = 1.5, the even mean
    // of pixels 1 and 2. At u = 0, floor gives x0 = -1 and weight 0.5, so the edge fades into the
    // zeros outside.
    const double x = u * width - 0.5, y = v * height - 0.5;
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const float fx = float(x - x0), fy = float(y - y0);
    auto at = [this](int px, int py) -> float {
        if (px < 0 || py < 0 || px >= width || py >= height) return 0.0f;
        return coverage[size_t(py) * size_t(width) + size_t(px)];
    };
    return (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) +
           (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
}

bool renderGlyphMask(const std::string& fontPath, char letter, int pixelSize, GlyphMask& mask)
{
    Library library;
    if (!library.ok) return false;
    FontFace face(library.library, fontPath, pixelSize);
    if (!face) return false;
    FT_GlyphSlot slot = face.render(letter);
    if (!slot) return false;
    mask.width = int(slot->bitmap.width);
    mask.height = int(slot->bitmap.rows);
    mask.coverage.assign(size_t(mask.width) * size_t(mask.height), 0.0f);
    for (int row = 0; row < mask.height; ++row)
        for (int column = 0; column < mask.width; ++column)
            mask.coverage[size_t(row) * size_t(mask.width) + size_t(column)] =
                slot->bitmap.buffer[row * slot->bitmap.pitch + column] / 255.0f;
    // A glyph without ink, such as a space, leaves an empty mask and counts as failure.
    return mask.width > 0 && mask.height > 0;
}
