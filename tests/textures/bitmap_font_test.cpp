// BitmapFont on an 800 x 600 offscreen buffer: glyphs land on the grid, glyph
// sets and unusual codes draw what they should, text mode sets and restores
// its GL state, and a missing picture sets the error flag.
#include "textures/bitmap_font.h"
#include "platform/platform_fake.h"
#include "support/gl_test_context.h"
#include "support/image_files.h"
#include "support/scratch_directory.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// A font picture that says which cell was drawn: in glyph g's cell the left 10
// columns carry red = g and green = 255, blue 255 in the cell's top half and 0
// in its bottom half; the other 6 columns are black.
std::vector<unsigned char> codedFontPicture()
{
    std::vector<unsigned char> pixels(256 * 256 * 3, 0);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            // Cells are 16 x 16 pixels, 16 to a row. Pixel (20, 35) lies in glyph 2 * 16 + 1 = 33;
            // its column within the cell is 4 and its row 3, so it becomes red 33, green 255, blue
            // 255.
            int glyph = (y / 16) * 16 + x / 16;
            if (x % 16 >= 10) continue;
            unsigned char* pixel = &pixels[size_t(y * 256 + x) * 3];
            pixel[0] = static_cast<unsigned char>(glyph);
            pixel[1] = 255;
            pixel[2] = (y % 16) < 8 ? 255 : 0;
        }
    return pixels;
}

struct Pixel {
    int r, g, b;
};

// Builds a font from the coded picture for each test. draw() fills `picture` and at() and blank()
// only read it, so they mean something only after a draw(): before the first one the vector is
// empty, at() would index past its end and blank() would be true.
class BitmapFontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The context must exist before the font is built, since the constructor makes a texture
        // and display lists.
        ensureGlContext();
        fakeReset();
        std::filesystem::create_directory("data");
        writeWholeFile("data/font.bmp", encodeBmp(256, 256, codedFontPicture()));
        // Starts at a value that is neither success nor failure, so the check passes only if the
        // constructor really writes 0.
        int error = -1;
        font = std::make_unique<BitmapFont>("data/font.bmp", &error);
        ASSERT_EQ(error, 0);
        // The viewport matches the 800 x 600 buffer, so one text unit covers one pixel. With GL's
        // default modulate mode, the white colour below leaves the texture's colours unchanged,
        // which the red glyph codes depend on.
        glViewport(0, 0, 800, 600);
        glEnable(GL_TEXTURE_2D);
        glColor4f(1, 1, 1, 1);
    }
    // Does nothing if a test has already released the font itself.
    void TearDown() override { font.reset(); }

    // Clears to black, prints the strings in one text-mode block, reads back.
    struct Line {
        int column, row;
        std::string text;
        int glyphSet;
    };
    // All lines share one begin/end pair, so a test can also see how one print affects the next.
    // The previous picture is overwritten; a test that compares two pictures must copy the first.
    void draw(const std::vector<Line>& lines)
    {
        // blank() relies on this clear colour: a pixel nothing was drawn on reads back as three
        // zero bytes.
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        font->begin();
        for (const Line& line : lines) font->print(line.column, line.row, line.text.c_str(), line.glyphSet);
        font->end();
        picture.assign(800 * 600 * 3, 0);
        // Packs rows without padding, 800 * 3 = 2400 bytes each, which is the layout at() and
        // keepPicture() index.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, 800, 600, GL_RGB, GL_UNSIGNED_BYTE, picture.data());
    }
    Pixel at(int x, int y) const
    {
        // y counts from the bottom, as glReadPixels returns the lowest row first. Pixel (1, 2)
        // starts at byte (2 * 800 + 1) * 3 = 4803.
        const unsigned char* p = &picture[size_t(y * 800 + x) * 3];
        return {p[0], p[1], p[2]};
    }
    bool blank() const
    {
        for (unsigned char byte : picture)
            if (byte) return false;
        return true;
    }
    // Writes the picture into the temporary folder for a person to look at.
    void keepPicture(const char* name) const
    {
        std::string path = (std::filesystem::temp_directory_path() / (std::string(name) + ".ppm")).string();
        if (FILE* file = std::fopen(path.c_str(), "wb")) {
            std::fprintf(file, "P6 800 600 255\n");
            // PPM stores the top row first, so the rows are written in reverse. If the file can't
            // be opened, nothing is written and the test goes on.
            for (int y = 599; y >= 0; --y) std::fwrite(&picture[size_t(y) * 2400], 1, 2400, file);
            std::fclose(file);
        }
    }

    ScratchDirectory scratch;
    std::unique_ptr<BitmapFont> font;
    std::vector<unsigned char> picture;
};

// Reads three pixels per character: two in the glyph's coloured columns, whose red names the cell
// that was drawn and whose blue tells its top from its bottom, and one in the black columns.
TEST_F(BitmapFontTest, GlyphsLandOnTheGrid)
{
    struct Case {
        int column, row;
        const char* text;
        int glyphSet;
    } cases[] = {
        {0, 0, "A", 0},    {5, 3, "Hi!", 1}, {2, 36, "~ \x7f", 0},
        {10, 20, "0z", 1}, {72, 1, "X", 0},  // x = 792: runs off the right edge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        draw({{c.column, c.row, c.text, c.glyphSet}});
        const std::string text = c.text;
        for (size_t i = 0; i < text.size(); ++i) {
            SCOPED_TRACE("character " + std::to_string(i));
            // The picture starts at the space character and the second set lies 128 cells further
            // on: 'A' (65) in set 0 is glyph 33, 'H' (72) in set 1 is 72 - 32 + 128 = 168.
            const int glyph = static_cast<unsigned char>(text[i]) - 32 + 128 * c.glyphSet;
            const int x = 11 * (c.column + int(i));
            // Row 0 is the top line and y is the bottom edge of its 16-pixel cell: row 0 starts at
            // 584, row 3 at 536, row 36 at 8.
            const int y = 584 - 16 * c.row;
            Pixel upper = at(x + 4, y + 12), lower = at(x + 4, y + 3), gap = at(x + 10, y + 8);
            EXPECT_NEAR(upper.r, glyph, 1);
            EXPECT_EQ(upper.g, 255);
            EXPECT_EQ(upper.b, 255);  // the cell's top half is drawn at the top
            EXPECT_NEAR(lower.r, glyph, 1);
            EXPECT_EQ(lower.b, 0);
            EXPECT_EQ(gap.g, 0);
            // HasFailure() stays true once any check has failed, so later characters rewrite the
            // same file and it ends up showing the last case drawn.
            if (::testing::Test::HasFailure()) keepPicture("lumivane-font-grid");
        }
        // Nothing below or above the line.
        const int y = 584 - 16 * c.row;
        if (y >= 1) {
            EXPECT_EQ(at(11 * c.column + 4, y - 1).g, 0);
        }
        // Row 0 reaches the top of the buffer (584 + 16 = 600), so there is no pixel above it to
        // read.
        if (y + 16 < 600) {
            EXPECT_EQ(at(11 * c.column + 4, y + 16).g, 0);
        }
    }
}

TEST_F(BitmapFontTest, GlyphSetsAreClamped)
{
    // Returns a copy, because the next draw() overwrites the picture.
    auto drawn = [this](int glyphSet) {
        draw({{3, 4, "Set", glyphSet}});
        return picture;
    };
    const std::vector<unsigned char> set0 = drawn(0), set1 = drawn(1);
    // Without this difference the comparisons below would also hold for a font that ignores the
    // set.
    EXPECT_NE(set0, set1);
    EXPECT_EQ(drawn(2), set1);
    EXPECT_EQ(drawn(1000), set1);
    EXPECT_EQ(drawn(-1), set0);
    EXPECT_EQ(drawn(-1000), set0);
}

TEST_F(BitmapFontTest, EmptyStringDrawsNothingButPlacesThePen)
{
    glClear(GL_COLOR_BUFFER_BIT);
    font->begin();
    font->print(7, 2, "", 0);
    // Read before end(), which puts the caller's modelview matrix back.
    GLfloat matrix[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, matrix);
    font->end();
    // Elements 12 and 13 of the column-major matrix are the x and y translation: 7 * 11 = 77 and
    // 584 - 2 * 16 = 552. Element 0 being 1 shows that x is not scaled.
    EXPECT_FLOAT_EQ(matrix[12], 77.0f);
    EXPECT_FLOAT_EQ(matrix[13], 552.0f);
    EXPECT_FLOAT_EQ(matrix[0], 1.0f);

    draw({{7, 2, "", 0}, {0, 5, "", 1}});
    EXPECT_TRUE(blank());
}

TEST_F(BitmapFontTest, CodesWithoutGlyphsAreLeftOut)
{
    draw({{1, 1, "A~B", 0}, {1, 2, "A~B", 1}});
    const std::vector<unsigned char> plain = picture;
    // Control codes, bytes from 128 up (a UTF-8 letter) and DEL's neighbours.
    draw({{1, 1,
           "\x01"
           "A\x1f~\xc3\xa9"
           "B\x80\xff",
           0},
          {1, 2,
           "A\x7f\x80~\x9f"
           "B",
           1}});
    // The literals above are split because a hex escape swallows every hex digit after it: "\x01A"
    // in one piece would be a single character.
    std::vector<unsigned char> withOthers = picture;
    // The second line's DEL (127) has a glyph: it adds one column.
    draw({{1, 1, "A~B", 0}, {1, 2, "A\x7f~B", 1}});
    // Equal pictures mean that skipped codes take up no column either; a gap would shift the
    // letters after it.
    EXPECT_EQ(withOthers, picture);
    EXPECT_NE(plain, picture);
    draw({{0, 0, "\x01\x02\x1f\x80\xfe", 0}, {0, 1, "\xe2\x82\xac", 1}});
    EXPECT_TRUE(blank());
}

TEST_F(BitmapFontTest, TextModeSetsAndRestoresState)
{
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // This scale and the translation below are marker values: the 0.5 and the 3 are looked for
    // again after end().
    glScalef(0.5f, 0.5f, 0.5f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(1, 2, 3);
    GLint projectionDepth = 0, modelviewDepth = 0;
    // The stack depths are measured, not assumed, so the checks hold whatever was pushed before.
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &projectionDepth);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &modelviewDepth);

    // Unbound first, so that finding the font's texture bound afterwards proves begin() did it.
    glBindTexture(GL_TEXTURE_2D, 0);
    font->begin();
    GLint source = 0, destination = 0, bound = 0, depth = 0, mode = 0;
    glGetIntegerv(GL_BLEND_SRC, &source);
    glGetIntegerv(GL_BLEND_DST, &destination);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depth);
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    GLfloat projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(source, GL_SRC_ALPHA);
    // With this pair, black texels leave what is already on the screen and full white ones replace
    // it.
    EXPECT_EQ(destination, GL_ONE_MINUS_SRC_COLOR);
    EXPECT_EQ(GLuint(bound), font->texture);
    EXPECT_EQ(depth, projectionDepth + 1);
    EXPECT_EQ(mode, GL_MODELVIEW);
    // An orthographic projection of 800 x 600 units: x = 0 maps to -1 and x = 800 to 800 * 2 / 800
    // - 1 = 1.
    EXPECT_FLOAT_EQ(projection[0], 2.0f / 800.0f);
    EXPECT_FLOAT_EQ(projection[5], 2.0f / 600.0f);
    EXPECT_FLOAT_EQ(projection[12], -1.0f);
    font->print(0, 0, "state", 0);
    font->end();

    GLint projectionAfter = 0, modelviewAfter = 0;
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &projectionAfter);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &modelviewAfter);
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    GLfloat modelview[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    EXPECT_EQ(projectionAfter, projectionDepth);
    EXPECT_EQ(modelviewAfter, modelviewDepth);
    EXPECT_EQ(mode, GL_MODELVIEW);
    EXPECT_FLOAT_EQ(projection[0], 0.5f);
    EXPECT_FLOAT_EQ(modelview[14], 3.0f);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(GLuint(bound), font->texture);  // stays bound
    // SetUp() loads no matrices, so the test puts back the identity itself.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

TEST_F(BitmapFontTest, FontTextureAndListsAreMadeAndReleased)
{
    glBindTexture(GL_TEXTURE_2D, font->texture);
    GLint min = 0, mag = 0, wrapS = 0, wrapT = 0, width = 0, level1 = -1;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &level1);
    EXPECT_EQ(min, GL_LINEAR);
    EXPECT_EQ(mag, GL_LINEAR);
    EXPECT_EQ(wrapS, GL_CLAMP);
    EXPECT_EQ(wrapT, GL_CLAMP);
    EXPECT_EQ(width, 256);
    // Querying a level that was never defined gives width 0; the initial -1 shows that the query
    // really answered.
    EXPECT_EQ(level1, 0);  // one level only
    // The names are copied because the font is gone when they are checked again.
    const GLuint base = font->listBase, texture = font->texture;
    EXPECT_TRUE(glIsList(base));
    // Two sets of 128 glyphs make 256 lists, so base + 255 is the last one.
    EXPECT_TRUE(glIsList(base + 255));
    font.reset();
    EXPECT_FALSE(glIsList(base));
    EXPECT_FALSE(glIsList(base + 255));
    EXPECT_FALSE(glIsTexture(texture));
}

// A missing file brings up one message box; a damaged one brings up two, the BMP reader's first
// and then the font's own, captioned with the path.
TEST_F(BitmapFontTest, UnreadablePictureSetsTheErrorFlag)
{
    writeWholeFile("data/broken.bmp", "BM broken");
    struct Case {
        const char* path;
        std::vector<std::string> captions;
    } cases[] = {
        {"data/missing.bmp", {"data/missing.bmp"}},
        {"data/broken.bmp", {"BMP", "data/broken.bmp"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        fakeReset();
        int error = 0;
        // Takes a free list name and gives it back, to see after the failed construction that no
        // list was left under it.
        GLuint nextList = glGenLists(1);
        glDeleteLists(nextList, 1);
        {
            // The inner block ends the font's life before the checks below, so its destructor also
            // runs with both names 0.
            BitmapFont broken(c.path, &error);
            EXPECT_EQ(error, 1);
            EXPECT_EQ(broken.listBase, 0u);
            EXPECT_EQ(broken.texture, 0u);
        }
        const auto& boxes = fakeMessageBoxes();
        // Must stop the test on a mismatch, as the loop uses the box index for the captions too.
        ASSERT_EQ(boxes.size(), c.captions.size());
        for (size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_EQ(boxes[i].caption, c.captions[i]);
            EXPECT_EQ(boxes[i].flags, unsigned(boxOk | boxIconError));
            EXPECT_FALSE(boxes[i].hasOwner);
        }
        EXPECT_EQ(boxes.back().text, "Chyba načítania obrázka.");
        EXPECT_FALSE(glIsList(nextList));
    }
}

}  // namespace
