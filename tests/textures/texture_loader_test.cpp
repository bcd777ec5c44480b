// loadTexture and its readers on a real GL context: which names reach which
// reader, the messages of every failure, the orientation and parameters of the
// textures made, and damaged files that must be refused without harm.
#include "textures/texture_loader.h"
#include "app/gl_window.h"
#include "core/gl_extensions.h"
#include "platform/platform_fake.h"
#include "support/gl_test_context.h"
#include "support/image_files.h"
#include "support/scratch_directory.h"
#include "textures/texture_pictures.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

// Not in Windows' GL 1.1 header.
#ifndef GL_CLAMP_TO_EDGE
#define GL_CLAMP_TO_EDGE 0x812F
#endif

namespace fs = std::filesystem;

namespace {

const unsigned char red[3] = {255, 0, 0};
const unsigned char blue[3] = {0, 0, 255};
const unsigned char green[3] = {0, 255, 0};
const char* const unreadable = "Chyba načítania obrázka.";
constexpr unsigned untouched = 0xDEADBEEF;

// Texture names that exist in the context (bound at least once, not deleted).
int liveTextureNames()
{
    int count = 0;
    for (GLuint name = 1; name <= 4096; ++name) count += glIsTexture(name) ? 1 : 0;
    return count;
}

struct Box {
    std::string text;
    std::string caption;  // "" stands for "any"; checked for error boxes by prefix below
    unsigned flags;
    bool hasOwner;
};

void expectBoxes(const std::vector<Box>& expected)
{
    const auto& got = fakeMessageBoxes();
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("box " + std::to_string(i) + ": " + got[i].caption + " / " + got[i].text);
        if (!expected[i].text.empty()) {
            EXPECT_EQ(got[i].text, expected[i].text);
        }
        EXPECT_EQ(got[i].caption, expected[i].caption);
        EXPECT_EQ(got[i].flags, expected[i].flags);
        EXPECT_EQ(got[i].hasOwner, expected[i].hasOwner);
    }
}

// A file in data/ the loader must refuse: the reader's own boxes (if it has
// any) come before the loader's "unreadable" box, and the first box names
// readerText when given.
struct Refused {
    const char* name;
    std::vector<Box> readerBoxes;
    const char* readerText;
};

// The rows of level 0 of the bound texture, bottom row first.
std::vector<unsigned char> levelZero(int* width, int* height)
{
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, height);
    std::vector<unsigned char> pixels(size_t(*width) * size_t(*height) * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

class TextureLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureGlContext();
        fakeReset();
        fs::create_directory("data");
        namesBefore = liveTextureNames();
    }
    void TearDown() override { edgeClampAvailable = false; }
    // Loads and, on success, deletes the texture again; checks that a failure
    // leaves the out parameter and the context's texture names alone.
    // Each file of the table is loaded and refused.
    void expectRefused(const std::vector<Refused>& files)
    {
        for (const Refused& file : files) {
            SCOPED_TRACE(file.name);
            fakeReset();
            EXPECT_EQ(load(file.name), 0);
            std::vector<Box> boxes = file.readerBoxes;
            boxes.push_back({unreadable, std::string("data/") + file.name, boxOk | boxIconError, false});
            expectBoxes(boxes);
            if (file.readerText && !fakeMessageBoxes().empty()) {
                EXPECT_NE(fakeMessageBoxes()[0].text.find(file.readerText), std::string::npos)
                    << fakeMessageBoxes()[0].text;
            }
        }
    }
    int load(const char* name)
    {
        unsigned texture = untouched;
        int result = loadTexture(name, &texture, testWindow());
        if (result) {
            EXPECT_NE(texture, untouched);
            GLint bound = 0;
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
            EXPECT_EQ(GLuint(bound), texture);
            glDeleteTextures(1, &texture);
        } else {
            EXPECT_EQ(texture, untouched);
        }
        EXPECT_EQ(liveTextureNames(), namesBefore);
        return result;
    }

    ScratchDirectory scratch;
    int namesBefore = 0;
};

std::string smallJpeg() { return encodeJpeg(8, 8, twoBandPicture(8, 8, 4, red, blue)); }
std::string smallBmp() { return encodeBmp(4, 4, twoBandPicture(4, 4, 1, red, green)); }
std::string smallPng() { return encodePng(4, 4, twoBandPicture(4, 4, 1, red, green)); }

TEST_F(TextureLoaderTest, NamesReachTheirReaderOrAreRefused)
{
    writeWholeFile("data/pic.jpg", smallJpeg());
    writeWholeFile("data/FRONT.JPG", smallJpeg());
    writeWholeFile("data/pic.jpeg", smallJpeg());
    writeWholeFile("data/pic.JPEG", smallJpeg());
    writeWholeFile("data/wall.Bmp", smallBmp());
    writeWholeFile("data/pic.png", smallPng());
    writeWholeFile("data/SKY.PNG", smallPng());
    writeWholeFile("data/.png", smallPng());
    fs::create_directory("data/sub");
    writeWholeFile("data/sub/pic.jpg", smallJpeg());
    writeWholeFile("data/pic.jpe", smallJpeg());
    writeWholeFile("data/pic.jfif", smallJpeg());
    writeWholeFile("data/a.b.jpg", smallJpeg());
    writeWholeFile("x.jpg", smallJpeg());
    writeWholeFile("data/noext", smallJpeg());
    writeWholeFile("data/pic.jpgx", smallJpeg());
    writeWholeFile("data/garbage.bmp", "BM this is no picture at all, just text");

    const unsigned errorBox = boxOk | boxIconError;
    struct Case {
        const char* name;
        int result;
        std::vector<Box> boxes;
    } cases[] = {
        {"pic.jpg", 1, {}},
        {"FRONT.JPG", 1, {}},
        {"pic.jpeg", 1, {}},
        {"pic.JPEG", 1, {}},
        {"wall.Bmp", 1, {}},
        {"pic.png", 1, {}},
        {"SKY.PNG", 1, {}},
        {".png", 1, {}},
        {"sub/pic.jpg", 1, {}},
        {"pic.jpe", 0, {}},
        {"pic.jfif", 0, {}},
        {"a.b.jpg", 0, {}},
        {"../x.jpg", 0, {}},
        {"noext", 0, {}},
        {"pic.jpgx", 0, {}},
        {"", 0, {}},
        {"missing.jpg",
         0,
         {{"Unable to load JPG File!", "Error", boxOk, true}, {unreadable, "data/missing.jpg", errorBox, false}}},
        {"missing.bmp", 0, {{unreadable, "data/missing.bmp", errorBox, false}}},
        // A name that is only an extension is a PNG like any other: missing, it is reported.
        {"sub/.png",
         0,
         {{"Unable to load PNG File!", "Error", boxOk, true}, {unreadable, "data/sub/.png", errorBox, false}}},
        {"missing.png",
         0,
         {{"Unable to load PNG File!", "Error", boxOk, true}, {unreadable, "data/missing.png", errorBox, false}}},
        {"garbage.bmp", 0, {{"", "BMP", errorBox, false}, {unreadable, "data/garbage.bmp", errorBox, false}}},
        // Not there as written: found in another letter case in its folder.
        {"Pic.jpg", 1, {}},
        {"SUB/PIC.JPG", 1, {}},
        {"sub/PIC.Jpg", 1, {}},
        {"sub\\pic.jpg", 1, {}},
        {"Missing.jpg",
         0,
         {{"Unable to load JPG File!", "Error", boxOk, true}, {unreadable, "data/Missing.jpg", errorBox, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakeReset();
        EXPECT_EQ(load(c.name), c.result);
        expectBoxes(c.boxes);
    }
}

// Names in other folders (a user's model's): the name as written wins, then
// for each part the first entry in byte order that matches ignoring case.
TEST_F(TextureLoaderTest, TextureFilesAreFoundIgnoringCase)
{
    fs::create_directories("models/maps");
    writeWholeFile("models/image1.jpg", smallJpeg());
    writeWholeFile("models/b.png", smallPng());
    writeWholeFile("models/B.png", smallPng());
    writeWholeFile("models/maps/wood.bmp", smallBmp());
    fs::create_directory("models/dir.png");
    struct Case {
        const char* folder;
        const char* name;
        const char* found;
    } cases[] = {
        {"models/", "IMAGE1.JPG", "models/image1.jpg"},
        {"models/", "image1.jpg", "models/image1.jpg"},
        {"models/", "b.png", "models/b.png"},
        {"models/", "b.PNG", "models/B.png"},
        {"models/", "MAPS\\WOOD.BMP", "models/maps/wood.bmp"},
        {"models/", "Maps/Wood.bmp", "models/maps/wood.bmp"},
        {"models/", "maps/", ""},
        {"models/", "DIR.PNG", ""},
        {"models/", "", ""},
        {"", "MODELS/IMAGE1.JPG", "models/image1.jpg"},
        {"", "models/IMAGE1.jpg", "models/image1.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + c.name);
#ifdef _WIN32
        // The file system ignores letter case itself: the name as written
        // names the file already.
        const std::string found = findTextureFile(c.folder, c.name);
        if (*c.found)
            EXPECT_TRUE(!found.empty() && fs::equivalent(found, c.found)) << found;
        else
            EXPECT_EQ(found, "");
#else
        EXPECT_EQ(findTextureFile(c.folder, c.name), c.found);
#endif
    }
    unsigned texture = untouched;
    ASSERT_EQ(loadTextureIn(TextureFolder{"models/"}, "IMAGE1.JPG", &texture), 1);
    glDeleteTextures(1, &texture);
    EXPECT_TRUE(fakeMessageBoxes().empty());
}

TEST_F(TextureLoaderTest, OverlongNamesAreRefusedWithAMessage)
{
    std::string name(300, 'a');
    name += ".jpg";
    EXPECT_EQ(load(name.c_str()), 0);
    ASSERT_EQ(fakeMessageBoxes().size(), 1u);
    EXPECT_NE(fakeMessageBoxes()[0].text.find("longer than 256"), std::string::npos);
    EXPECT_EQ(fakeMessageBoxes()[0].flags, unsigned(boxOk | boxIconError));

    // 256 characters are still a name (in folders: a single file name can't be that long).
    const std::string folders = std::string(120, 'd') + "/" + std::string(120, 'e');
    const std::string longest = folders + "/" + std::string(10, 'f') + ".bmp";
    ASSERT_EQ(longest.size(), 256u);
    fs::create_directories("data/" + folders);
    writeWholeFile("data/" + longest, smallBmp());
    fakeReset();
#ifdef _WIN32
    // Unless the scratch folder's own path is short, this is beyond the
    // system's path limit (MAX_PATH) on Windows.
    if (fs::absolute("data/" + longest).string().size() >= 260) return;
#endif
    EXPECT_EQ(load(longest.c_str()), 1);
    EXPECT_TRUE(fakeMessageBoxes().empty());
}

// The picture's top row must end up in the texture's last row (t = 1).
TEST_F(TextureLoaderTest, TopRowOfThePictureIsTheTexturesLastRow)
{
    writeWholeFile("data/top.jpg", encodeJpeg(16, 16, twoBandPicture(16, 16, 8, red, blue)));
    writeWholeFile("data/top.bmp", encodeBmp(4, 4, twoBandPicture(4, 4, 1, red, green)));
    writeWholeFile("data/topdown.bmp", encodeBmp(4, 4, twoBandPicture(4, 4, 1, red, green), true));
    writeWholeFile("data/top.png", encodePng(4, 4, twoBandPicture(4, 4, 1, red, green)));
    for (const char* name : {"top.jpg", "top.bmp", "topdown.bmp", "top.png"}) {
        SCOPED_TRACE(name);
        unsigned texture = 0;
        ASSERT_EQ(loadTexture(name, &texture, testWindow()), 1);
        int width = 0, height = 0;
        std::vector<unsigned char> pixels = levelZero(&width, &height);
        const unsigned char* last = &pixels[size_t(height - 1) * size_t(width) * 3];
        const unsigned char* first = &pixels[0];
        EXPECT_GT(last[0], 200);
        EXPECT_LT(last[1], 60);
        EXPECT_LT(last[2], 60);
        EXPECT_LT(first[0], 60);
        EXPECT_GT(first[1] + first[2], 200);
        glDeleteTextures(1, &texture);
    }
    EXPECT_TRUE(fakeMessageBoxes().empty());
}

TEST_F(TextureLoaderTest, OddSizedPictureIsScaledToPowersOfTwo)
{
    // Rows of 9 bytes also show that packed rows are read without padding.
    writeWholeFile("data/odd.bmp", encodeBmp(3, 5, twoBandPicture(3, 5, 2, red, blue)));
    unsigned texture = 0;
    ASSERT_EQ(loadTexture("odd.bmp", &texture, testWindow()), 1);
    int width = 0, height = 0;
    std::vector<unsigned char> pixels = levelZero(&width, &height);
    auto powerOfTwo = [](int n) { return n > 0 && (n & (n - 1)) == 0; };
    EXPECT_TRUE(powerOfTwo(width)) << width;
    EXPECT_TRUE(powerOfTwo(height)) << height;
    const unsigned char* top = &pixels[size_t(height - 1) * size_t(width) * 3];
    EXPECT_GT(top[0], 150);
    EXPECT_LT(pixels[0], 100);
    EXPECT_GT(pixels[2], 150);
    glDeleteTextures(1, &texture);
}

TEST_F(TextureLoaderTest, ParametersAndMipmapsFollowEdgeClampSupport)
{
    writeWholeFile("data/pic.jpg", smallJpeg());
    for (bool edgeClamp : {false, true}) {
        SCOPED_TRACE(edgeClamp ? "edge clamp" : "plain clamp");
        edgeClampAvailable = edgeClamp;
        unsigned texture = 0;
        ASSERT_EQ(loadTexture("pic.jpg", &texture, testWindow()), 1);
        GLint wrapS = 0, wrapT = 0, mag = 0, min = 0, format = 0, smallest = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 3, GL_TEXTURE_WIDTH, &smallest);
        const GLint wrap = edgeClamp ? GL_CLAMP_TO_EDGE : GL_CLAMP;
        EXPECT_EQ(wrapS, wrap);
        EXPECT_EQ(wrapT, wrap);
        EXPECT_EQ(mag, GL_LINEAR);
        EXPECT_EQ(min, GL_LINEAR_MIPMAP_NEAREST);
        EXPECT_EQ(format, GL_RGB8);
        EXPECT_EQ(smallest, 1);  // 8 x 8 has levels down to 1 x 1
        glDeleteTextures(1, &texture);
    }
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 4);
}

TEST_F(TextureLoaderTest, GreyscaleJpegArrivesAsRgb)
{
    std::vector<unsigned char> grey(16 * 16, 128);
    writeWholeFile("data/grey.jpg", encodeJpeg(16, 16, grey, JCS_GRAYSCALE));
    std::unique_ptr<Picture> image = pictureOf(loadJpegImage("data/grey.jpg", testWindow()));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 16);
    EXPECT_EQ(image->height, 16);
    EXPECT_EQ(image->rowBytes, 48);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(image->pixels[size_t(i)], 128, 3);
    EXPECT_EQ(load("grey.jpg"), 1);
    EXPECT_TRUE(fakeMessageBoxes().empty());
}

// Every PNG layout arrives as the same 8-bit RGB rows, bottom row first, and
// odd sides are scaled to powers of two on upload.
TEST_F(TextureLoaderTest, PngLayoutsArriveAsRgbBottomRowFirst)
{
    const unsigned char grey[3] = {200, 200, 200};
    const unsigned char dark[3] = {40, 40, 40};
    struct Case {
        const char* name;
        PngLayout layout;
        bool interlaced;
        const unsigned char* top;
        const unsigned char* bottom;
    } cases[] = {
        {"rgb8", PngLayout::rgb8, false, red, blue},
        {"rgb8 interlaced", PngLayout::rgb8, true, red, blue},
        {"rgba16", PngLayout::rgba16, false, green, red},
        {"grey8", PngLayout::grey8, false, grey, dark},
        {"grey alpha", PngLayout::greyAlpha8, true, dark, grey},
        {"palette", PngLayout::palette8, false, blue, green},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeWholeFile("data/layout.png",
                       encodePng(5, 7, twoBandPicture(5, 7, 3, c.top, c.bottom), c.layout, c.interlaced));
        std::unique_ptr<Picture> image = pictureOf(loadPngImage("data/layout.png", testWindow()));
        ASSERT_TRUE(image);
        ASSERT_EQ(image->width, 5);
        ASSERT_EQ(image->height, 7);
        EXPECT_EQ(image->rowBytes, 15);
        const unsigned char* bottomRow = image->pixels.get();
        const unsigned char* topRow = image->pixels.get() + 6 * 15;
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(topRow[k], c.top[k]);
            EXPECT_EQ(topRow[12 + k], c.top[k]);
            EXPECT_EQ(bottomRow[k], c.bottom[k]);
        }
        fakeReset();
        unsigned texture = 0;
        ASSERT_EQ(loadTexture("layout.png", &texture, testWindow()), 1);
        int width = 0, height = 0;
        levelZero(&width, &height);
        EXPECT_EQ(width, 4);  // gluBuild2DMipmaps scales 5 x 7 to the nearest powers of two
        EXPECT_EQ(height, 8);
        glDeleteTextures(1, &texture);
        EXPECT_TRUE(fakeMessageBoxes().empty());
    }
}

// A PNG cut at every byte, a header naming a side above the limit, and other
// damage: each is refused with the loader's message (and the reader's own box
// where it has one) and leaves no texture name behind.
TEST_F(TextureLoaderTest, DamagedPngFilesAreRefused)
{
    const std::string good = encodePng(6, 6, twoBandPicture(6, 6, 2, red, blue), PngLayout::palette8, true);
    const unsigned errorBox = boxOk | boxIconError;
    for (size_t length = 0; length < good.size(); ++length) {
        SCOPED_TRACE("cut at " + std::to_string(length));
        writeWholeFile("data/cut.png", good.substr(0, length));
        fakeReset();
        // Only the end chunk may go: the picture is whole before it.
        if (load("cut.png") == 1) {
            EXPECT_GE(length, good.size() - 12);
        } else {
            expectBoxes({{unreadable, "data/cut.png", errorBox, false}});
        }
    }

    // A whole file of 5000 x 6 pixels; a header width of 0 (after the
    // signature, the chunk length and "IHDR").
    const std::string wide = encodePng(5000, 6, std::vector<unsigned char>(5000 * 6 * 3, 90));
    std::string zero = good;
    zero.replace(16, 4, std::string(4, '\0'));
    std::string garbage = good.substr(0, 8) + std::string(100, '\x55');
    writeWholeFile("data/wide.png", wide);
    writeWholeFile("data/zero.png", zero);
    writeWholeFile("data/garbage.png", garbage);
    writeWholeFile("data/text.png", "not a picture");
    fs::create_directory("data/folder.png");
    expectRefused({
        {"wide.png", {{"", "Error", errorBox, true}}, "5000 x 6"},
        {"zero.png", {}, nullptr},
        {"garbage.png", {}, nullptr},
        {"text.png", {}, nullptr},
        {"folder.png", {{"Unable to load PNG File!", "Error", boxOk, true}}, nullptr},
    });
}

// Files that can't be decoded: each is refused with its messages, the program
// goes on and no texture name stays allocated.
TEST_F(TextureLoaderTest, DamagedJpegFilesAreRefused)
{
    const std::string good = encodeJpeg(64, 64, twoBandPicture(64, 64, 32, red, blue));
    std::string badSize = good;
    // The frame header's height and width (after FF C0, length and precision) set to 0.
    size_t frame = badSize.find("\xFF\xC0");
    ASSERT_NE(frame, std::string::npos);
    badSize.replace(frame + 5, 4, std::string(4, '\0'));
    std::string huge = good;
    huge.replace(frame + 5, 4, "\xEA\x60\xEA\x60");  // 60000 x 60000
    std::string corrupt = good.substr(0, 2) + std::string(200, '\x55');
    std::vector<unsigned char> cmykPixels(16 * 16 * 4, 90);

    // A noisy picture, so that most of the file is picture data, cut at 80%.
    std::vector<unsigned char> noise(128 * 128 * 3);
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<unsigned char>((i * 7919u) % 251u);
    const std::string noisy = encodeJpeg(128, 128, noise);
    writeWholeFile("data/truncated.jpg", noisy.substr(0, noisy.size() * 4 / 5));
    writeWholeFile("data/header_only.jpg", good.substr(0, 20));
    writeWholeFile("data/corrupt.jpg", corrupt);
    writeWholeFile("data/badsize.jpg", badSize);
    writeWholeFile("data/empty.jpg", "");
    writeWholeFile("data/huge.jpg", huge);
    writeWholeFile("data/cmyk.jpg", encodeJpeg(16, 16, cmykPixels, JCS_CMYK));
    fs::create_directory("data/folder.jpg");

    const unsigned errorBox = boxOk | boxIconError;
    const Box openFailed{"Unable to load JPG File!", "Error", boxOk, true};
    expectRefused({
        {"truncated.jpg", {}, nullptr},
        {"header_only.jpg", {}, nullptr},
        {"corrupt.jpg", {}, nullptr},
        {"badsize.jpg", {}, nullptr},
        {"empty.jpg", {}, nullptr},
        {"huge.jpg", {{"", "Error", errorBox, true}}, "60000"},
        {"cmyk.jpg", {{"", "Error", errorBox, true}}, "CMYK"},
        {"folder.jpg", {openFailed}, nullptr},
    });
    // Still usable afterwards.
    writeWholeFile("data/good.jpg", good);
    fakeReset();
    EXPECT_EQ(load("good.jpg"), 1);
}

TEST_F(TextureLoaderTest, DamagedBmpFilesAreRefused)
{
    const std::string good = encodeBmp(64, 64, twoBandPicture(64, 64, 32, red, blue));
    std::string absurd = good;
    absurd.replace(18, 8, "\xA0\x86\x01\x00\xA0\x86\x01\x00");  // 100000 x 100000
    std::string negativeWidth = good;
    negativeWidth.replace(18, 4, "\x00\x00\x00\x80");
    std::string hugeTopDown = good;
    hugeTopDown.replace(22, 4, "\x00\x00\x00\x80");  // height INT_MIN
    std::string badDepth = good;
    badDepth.replace(28, 2, "\x07\x00");  // 7 bits per pixel
    std::string badCompression = good;
    badCompression.replace(30, 4, "\x09\x00\x00\x00");

    writeWholeFile("data/truncated.bmp", good.substr(0, good.size() / 2));
    writeWholeFile("data/header_only.bmp", good.substr(0, 30));
    writeWholeFile("data/absurd.bmp", absurd);
    writeWholeFile("data/negative_width.bmp", negativeWidth);
    writeWholeFile("data/huge_top_down.bmp", hugeTopDown);
    writeWholeFile("data/bad_depth.bmp", badDepth);
    writeWholeFile("data/bad_compression.bmp", badCompression);
    writeWholeFile("data/empty.bmp", "");
    writeWholeFile("data/text.bmp", "hello, this is not a picture");
    fs::create_directory("data/folder.bmp");

    // The reader's box names the file; a directory is not there as a file:
    // only the loader's message.
    const Box bmpBox{"", "BMP", boxOk | boxIconError, false};
    std::vector<Refused> files;
    for (const char* name : {"truncated.bmp", "header_only.bmp", "absurd.bmp", "negative_width.bmp",
                             "huge_top_down.bmp", "bad_depth.bmp", "bad_compression.bmp", "empty.bmp", "text.bmp"})
        files.push_back({name, {bmpBox}, name});
    files.push_back({"folder.bmp", {}, nullptr});
    expectRefused(files);
}

// Randomly mangled files (a few bytes overwritten, sometimes cut short): each
// load either succeeds or ends in the loader's message, never in a crash, an
// out-of-bounds access (the sanitizer build watches) or a leaked name.
TEST_F(TextureLoaderTest, MangledFilesNeverHarm)
{
    std::vector<unsigned char> noise(32 * 32 * 3);
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<unsigned char>((i * 40503u) >> 3);
    const std::string sources[] = {encodeJpeg(32, 32, noise), encodeBmp(16, 16, twoBandPicture(16, 16, 8, red, blue)),
                                   encodePng(32, 32, noise, PngLayout::rgba16, true)};
    const char* const names[] = {"mangled.jpg", "mangled.bmp", "mangled.png"};
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    for (int round = 0; round < 450; ++round) {
        const int kind = round % 3;
        std::string bytes = sources[kind];
        const uint32_t changes = 1 + next(6);
        for (uint32_t k = 0; k < changes; ++k) bytes[next(uint32_t(bytes.size()))] = char(next(256));
        if (next(4) == 0) bytes.resize(next(uint32_t(bytes.size())));
        writeWholeFile(std::string("data/") + names[kind], bytes);
        SCOPED_TRACE("round " + std::to_string(round));
        fakeReset();
        if (load(names[kind]) == 0) {
            ASSERT_FALSE(fakeMessageBoxes().empty());
            EXPECT_EQ(fakeMessageBoxes().back().text, unreadable);
        }
    }
}

}  // namespace
