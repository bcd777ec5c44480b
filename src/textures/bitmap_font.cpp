// The bitmap font: 256 display lists over a 16 x 16 glyph picture, drawn in a
// fixed 800 x 600 text space on an 11 x 16 unit grid.
#include "textures/bitmap_font.h"

#include "textures/font_texture.h"

#include <GL/gl.h>

#include <cstring>
#include <string>

namespace {

constexpr int glyphCount = 256;
constexpr float glyphSize = 16.0f;
constexpr float glyphAdvance = 11.0f;  // one text column
constexpr int columnWidth = 11;
constexpr float cell = 1.0f / 16.0f;
constexpr int textWidth = 800;
constexpr int textHeight = 600;
constexpr int topRowBase = 584;  // glyph bottoms of text row 0
constexpr int rowHeight = 16;
constexpr int firstCode = 32;
constexpr int lastCode = 127;
constexpr int setOffset = 128;

bool drawable(unsigned char code) { return code >= firstCode && code <= lastCode; }

}  // namespace

BitmapFont::BitmapFont(const char* path, int* errorFlag)
{
    if (!loadFontTexture(path, &texture)) {
        texture = 0;
        *errorFlag = 1;
        return;
    }
    *errorFlag = 0;
    listBase = glGenLists(glyphCount);
    glBindTexture(GL_TEXTURE_2D, texture);
    for (int glyph = 0; glyph < glyphCount; ++glyph) {
        float s = float(glyph % 16) * cell;
        float t = 1.0f - float(glyph / 16) * cell;  // picture rows count from the top
        glNewList(listBase + glyph, GL_COMPILE);
        glBegin(GL_QUADS);
        glTexCoord2f(s, t - cell);
        glVertex2f(0.0f, 0.0f);
        glTexCoord2f(s + cell, t - cell);
        glVertex2f(glyphSize, 0.0f);
        glTexCoord2f(s + cell, t);
        glVertex2f(glyphSize, glyphSize);
        glTexCoord2f(s, t);
        glVertex2f(0.0f, glyphSize);
        glEnd();
        glTranslatef(glyphAdvance, 0.0f, 0.0f);
        glEndList();
    }
}

BitmapFont::~BitmapFont()
{
    if (listBase) glDeleteLists(listBase, glyphCount);
    if (texture) glDeleteTextures(1, &texture);
}

void BitmapFont::begin()
{
    // A black texel leaves the background, a white one paints the current colour.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR);
    glEnable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, texture);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, textWidth, 0, textHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
}

void BitmapFont::print(int column, int row, const char* text, int glyphSet)
{
    glLoadIdentity();
    glTranslatef(float(column * columnWidth), float(topRowBase - row * rowHeight), 0.0f);
    // Sets above 1 draw like set 1, negative ones like set 0.
    if (glyphSet > 1) glyphSet = 1;
    if (glyphSet < 0) glyphSet = 0;
    glListBase(listBase - firstCode + setOffset * glyphSet);
    if (!text) return;

    // Only codes 32 to 127 have glyphs; any other byte (control codes, the bytes
    // of UTF-8 sequences) is left out, so it neither draws nor takes a column.
    size_t length = std::strlen(text);
    size_t printable = 0;
    while (printable < length && drawable(static_cast<unsigned char>(text[printable]))) ++printable;
    if (printable == length) {
        glCallLists(GLsizei(length), GL_BYTE, text);
        return;
    }
    std::string kept(text, printable);
    for (size_t i = printable; i < length; ++i)
        if (drawable(static_cast<unsigned char>(text[i]))) kept += text[i];
    glCallLists(GLsizei(kept.size()), GL_BYTE, kept.data());
}

void BitmapFont::end()
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
}
