// Read-back and comparison helpers of the capture tests.
#include "capture_checks.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

std::vector<unsigned char> readPixels(int width, int height)
{
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 3);
    // Rows must be packed tightly to fit the vector. With an alignment of 4, a width of 5 would
    // pad each 15-byte row to 16 and run past the end. Afterwards the GL default of 4 is set, not
    // whatever the caller had.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return pixels;
}

// The size is asked of GL first, since the buffer depends on it. The texture stays bound on
// return.
std::vector<unsigned char> textureImage(unsigned int texture, int& width, int& height)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return pixels;
}

unsigned int makeMarkerTexture(unsigned char r, unsigned char g, unsigned char b)
{
    unsigned int texture = 0;
    // The fourth byte fills the 3-byte row up to the default unpack alignment of 4.
    const unsigned char pixel[4] = {r, g, b, 0};
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, pixel);
    return texture;
}

std::vector<unsigned char> bottomFirst(const std::string& fileBytes, int width, int height)
{
    std::vector<unsigned char> rows(static_cast<size_t>(width) * height * 3);
    // A file of the wrong length gives an empty result instead of a read past its end.
    if (fileBytes.size() != rows.size()) return {};
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    // Row k lands in row height - 1 - k: with three rows, file row 0 becomes row 2 and the middle
    // one stays.
    for (int k = 0; k < height; ++k)
        std::copy(fileBytes.begin() + k * rowBytes, fileBytes.begin() + (k + 1) * rowBytes,
                  rows.begin() + (height - 1 - k) * rowBytes);
    return rows;
}

int referenceMismatches(const std::vector<unsigned char>& map, int size, int orientation, int tolerance,
                        double edgeMargin, int& checked, std::string& report)
{
    int mismatches = 0;
    // Callers should look at this count too: zero mismatches mean nothing if every texel was
    // skipped.
    checked = 0;
    for (int r = 0; r < size; ++r)
        for (int c = 0; c < size; ++c) {
            double d[3], edge = 0;
            if (!texelDirection(c, r, size, orientation, d)) continue;
            Rgb want = environmentColour(d, &edge);
            // Close to a cube edge a tiny rounding difference can select the neighbouring face,
            // with quite another colour.
            if (edge < edgeMargin) continue;
            ++checked;
            const unsigned char* got = &map[(static_cast<size_t>(r) * size + c) * 3];
            if (std::abs(got[0] - want.r) > tolerance || std::abs(got[1] - want.g) > tolerance ||
                std::abs(got[2] - want.b) > tolerance) {
                // Every mismatch is counted, but only the first five are described, which keeps a
                // wholly wrong map from flooding the report.
                if (++mismatches <= 5) {
                    char line[160];
                    std::snprintf(line, sizeof line, "texel (%d, %d): got %d %d %d, want %d %d %d\n", c, r, got[0],
                                  got[1], got[2], want.r, want.g, want.b);
                    report += line;
                }
            }
        }
    return mismatches;
}

int discMismatches(const std::vector<unsigned char>& map, int size)
{
    int mismatches = 0;
    for (int r = 0; r < size; ++r)
        for (int c = 0; c < size; ++c) {
            double d[3];
            // Only the return value matters here; the direction is discarded.
            const bool inside = texelDirection(c, r, size, 1, d);
            const unsigned char* p = &map[(static_cast<size_t>(r) * size + c) * 3];
            const bool black = p[0] == 0 && p[1] == 0 && p[2] == 0;
            // Equal flags are the two errors: inside and black, or outside and coloured. The
            // environment must therefore have no pure black of its own, or correct texels would
            // count as mismatches.
            if (inside == black) ++mismatches;
        }
    return mismatches;
}

ViewState currentViewState()
{
    ViewState state;
    glGetIntegerv(GL_VIEWPORT, state.viewport);
    glGetIntegerv(GL_MATRIX_MODE, &state.matrixMode);
    glGetFloatv(GL_PROJECTION_MATRIX, state.projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, state.modelview);
    return state;
}

void expectScreenView(const ViewState& state, int width, int height)
{
    EXPECT_EQ(state.viewport[0], 0);
    EXPECT_EQ(state.viewport[1], 0);
    EXPECT_EQ(state.viewport[2], width);
    EXPECT_EQ(state.viewport[3], height);
    EXPECT_EQ(state.matrixMode, GL_MODELVIEW);
    // The expected perspective, made by GL itself on the projection stack.
    glMatrixMode(GL_PROJECTION);
    // The push and pop keep the live projection intact while GL computes the expected one. The
    // comparison uses the snapshot in `state`, so these calls can't affect it; the matrix mode
    // does end up as GL_MODELVIEW.
    glPushMatrix();
    glLoadIdentity();
    // The cast avoids integer division: 200 x 150 has to give 1.333, not 1.
    gluPerspective(45.0, static_cast<double>(width) / height, 0.1f, 100.0);
    float want[16];
    glGetFloatv(GL_PROJECTION_MATRIX, want);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(state.projection[i], want[i]) << "projection element " << i;
        // Elements 0, 5, 10 and 15 are the diagonal, so this expects the identity matrix.
        EXPECT_FLOAT_EQ(state.modelview[i], i % 5 == 0 ? 1.0f : 0.0f) << "modelview element " << i;
    }
}
