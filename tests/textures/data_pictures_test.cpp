// The committed pictures in data/: they load as the program loads them, the
// cube faces meet without seams, and the start sphere maps look where their
// orientation says.
#include "platform/platform_fake.h"
#include "support/gl_test_context.h"
#include "support/image_files.h"
#include "support/scratch_directory.h"
#include "textures/texture_loader.h"
#include "textures/texture_pictures.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

enum Face { front, back, left, right, top, down };
const char* const faceFiles[] = {"data/front.jpg", "data/back.jpg", "data/left.jpg",
                                 "data/right.jpg", "data/top.jpg",  "data/down.jpg"};

// Where a point of the cube's surface lies on a face's image (t = 0 at the bottom).
void faceCoordinates(Face face, double x, double y, double z, double& s, double& t)
{
    switch (face) {
    case front:
        s = (x + 1) / 2, t = (y + 1) / 2;
        break;
    case back:
        s = (1 - x) / 2, t = (y + 1) / 2;
        break;
    case left:
        s = (1 - z) / 2, t = (y + 1) / 2;
        break;
    case right:
        s = (z + 1) / 2, t = (y + 1) / 2;
        break;
    case top:
        s = (x + 1) / 2, t = (z + 1) / 2;
        break;
    case down:
        s = (x + 1) / 2, t = (1 - z) / 2;
        break;
    }
}

const unsigned char* texel(const Picture& image, double s, double t)
{
    int column = std::min(std::max(int(s * image.width), 0), image.width - 1);
    int row = std::min(std::max(int(t * image.height), 0), image.height - 1);
    return &image.pixels[size_t(row) * size_t(image.rowBytes) + size_t(column) * 3];
}

// Mean colour of the square of texels [first, first + count) in both directions.
void averageSquare(const Picture& image, int first, int count, double mean[3])
{
    mean[0] = mean[1] = mean[2] = 0;
    for (int row = first; row < first + count; ++row)
        for (int column = first; column < first + count; ++column)
            for (int c = 0; c < 3; ++c)
                mean[c] += image.pixels[size_t(row) * size_t(image.rowBytes) + size_t(column) * 3 + size_t(c)];
    for (int c = 0; c < 3; ++c) mean[c] /= double(count * count);
}

class DataPicturesTest : public ::testing::Test {
protected:
    void SetUp() override { fakeReset(); }
    std::unique_ptr<Picture> face(Face f)
    {
        auto image = pictureOf(loadJpegImage(faceFiles[f], nullptr));
        EXPECT_TRUE(image) << faceFiles[f];
        return image;
    }
};

TEST_F(DataPicturesTest, EveryPictureLoadsAsAMipmappedTexture)
{
    ensureGlContext();
    ScratchDirectory scratch(true);
    struct Case {
        const char* name;
        int size;
    } cases[] = {
        {"front.jpg", 512},
        {"left.jpg", 512},
        {"right.jpg", 512},
        {"back.jpg", 512},
        {"top.jpg", 512},
        {"down.jpg", 512},
        {"spheremap_left.jpg", 256},
        {"spheremap_front.jpg", 256},
        {"spheremap_right.jpg", 256},
        {"spheremap_back.jpg", 256},
        {"spheremap_top.jpg", 256},
        {"spheremap_down.jpg", 256},
        {"chrome.bmp", 64},
        {"chrome.jpg", 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unsigned texture = 0;
        ASSERT_EQ(loadTexture(c.name, &texture, nullptr), 1);
        GLint width = 0, height = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        EXPECT_EQ(width, c.size);
        EXPECT_EQ(height, c.size);
        glDeleteTextures(1, &texture);
    }
    std::unique_ptr<Picture> font = pictureOf(loadBmpImage("data/font.bmp"));
    ASSERT_TRUE(font);
    EXPECT_EQ(font->width, 256);
    EXPECT_EQ(font->height, 256);
    EXPECT_TRUE(fakeMessageBoxes().empty());
}

TEST_F(DataPicturesTest, NeighbouringFacesMeetWithoutSeams)
{
    std::unique_ptr<Picture> faces[6];
    for (int f = 0; f < 6; ++f) {
        faces[f] = face(Face(f));
        ASSERT_TRUE(faces[f]);
    }
    // Each shared edge: its two faces and the fixed coordinates (2 = the one that varies).
    struct Edge {
        Face a, b;
        double x, y, z;
    } edges[] = {
        {front, top, 2, 1, -1}, {front, down, 2, -1, -1}, {front, left, -1, 2, -1}, {front, right, 1, 2, -1},
        {back, top, 2, 1, 1},   {back, down, 2, -1, 1},   {back, left, -1, 2, 1},   {back, right, 1, 2, 1},
        {left, top, -1, 1, 2},  {left, down, -1, -1, 2},  {right, top, 1, 1, 2},    {right, down, 1, -1, 2},
    };
    for (const Edge& e : edges) {
        SCOPED_TRACE(std::string(faceFiles[e.a]) + " / " + faceFiles[e.b]);
        double total = 0;
        int samples = 0;
        for (double v = -0.95; v <= 0.95; v += 0.01) {
            const double x = e.x == 2 ? v : e.x, y = e.y == 2 ? v : e.y, z = e.z == 2 ? v : e.z;
            double sa, ta, sb, tb;
            faceCoordinates(e.a, x, y, z, sa, ta);
            faceCoordinates(e.b, x, y, z, sb, tb);
            const unsigned char* pa = texel(*faces[e.a], sa, ta);
            const unsigned char* pb = texel(*faces[e.b], sb, tb);
            for (int c = 0; c < 3; ++c) total += std::abs(int(pa[c]) - int(pb[c]));
            samples += 3;
        }
        // JPEG and the fine grass texture leave a little difference; a face
        // turned or mirrored gives several times more.
        EXPECT_LT(total / samples, 15.0);
    }
}

// The texels next to a map's centre look straight back at the viewer: for the
// front map that is +z, the middle of the back face; for the left map +x; and so
// on. Near the centre one map texel spans about four face texels, so the 6 x 6
// texels around the map's centre see the 24 x 24 around the face's centre.
TEST_F(DataPicturesTest, SphereMapCentresShowTheFaceBehindTheViewer)
{
    struct Case {
        const char* map;
        Face behind;
    } cases[] = {
        {"data/spheremap_left.jpg", right}, {"data/spheremap_front.jpg", back}, {"data/spheremap_right.jpg", left},
        {"data/spheremap_back.jpg", front}, {"data/spheremap_top.jpg", down},   {"data/spheremap_down.jpg", top},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.map);
        std::unique_ptr<Picture> map = pictureOf(loadJpegImage(c.map, nullptr));
        std::unique_ptr<Picture> behind = face(c.behind);
        ASSERT_TRUE(map && behind);
        double centre[3], expected[3];
        averageSquare(*map, 125, 6, centre);
        averageSquare(*behind, 244, 24, expected);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(centre[k], expected[k], 15) << "channel " << k;
        // Outside the disc: black.
        const unsigned char* corner = texel(*map, 0.0, 0.0);
        EXPECT_LT(corner[0] + corner[1] + corner[2], 30);
    }
}

}  // namespace
