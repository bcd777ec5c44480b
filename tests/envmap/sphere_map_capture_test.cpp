// The single and six-map captures on a real GL context, against a small test
// environment whose colours are known: geometry of the maps, files, the GL
// state they leave, and their failure paths.
#include "envmap/sphere_map_capture.h"

#include "app/gl_window.h"
#include "capture_checks.h"
#include "core/gl_extensions.h"
#include "core/projection.h"
#include "core/settings.h"
#include "core/window_handles.h"
#include "geometry/dxf_mesh.h"
#include "platform/platform_fake.h"
#include "support/gl_test_context.h"
#include "support/scratch_directory.h"
#include "support/test_environment.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <filesystem>

#include <algorithm>
#include <memory>

namespace {

// The frame's view in these tests: deliberately not the 800 x 600 drawable,
// so that a restore to the window's size would show.
constexpr int configuredWidth = 640, configuredHeight = 480;
const Vec3 origin(0, 0, 0);

// A capture's window of the configured size; with a device context, the six
// maps are swapped to it; with a window, the progress shows in its title.
CaptureWindow configuredWindow(DeviceContext deviceContext = nullptr, WindowHandle window = nullptr)
{
    return CaptureWindow{window, deviceContext, configuredWidth, configuredHeight};
}

bool isDirectory(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
bool exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

int swapCount()
{
    const auto& log = fakeCallLog();
    return static_cast<int>(std::count(log.begin(), log.end(), std::string("swapBuffers")));
}

// The GL state the frame hands to a capture (depth test on, lighting and
// texture-coordinate generation off), with some other viewport and projection.
void frameState()
{
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_LIGHTING);
    glClearColor(0, 0, 0, 0);
    glClearDepth(1);
    glColor3f(1, 1, 1);
    glViewport(0, 0, 800, 600);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 1, 0, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// Capture projection for calling renderSphereMap directly on a small grid.
void captureProjection()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    loadCapturePerspective();
}

std::string markerFile() { return std::string(1000, 'm'); }

}  // namespace

// One full-size single capture of the test environment, shared by the tests
// that only look at its result.
class SphereMapCapture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ensureGlContext();
        detectEdgeClamp();  // as the Scene does before it loads textures
        scratch = new ScratchDirectory();
        writeTestEnvironment(scratch->path());
        environment = new DxfMesh("data/test_cube.dxf");
        writeWholeFile("data/empty.dxf", "0\nSECTION\n0\nEOF\n");
        emptyEnvironment = new DxfMesh("data/empty.dxf");

        frameState();
        singleTexture = makeMarkerTexture(9, 9, 9);
        captureSphereMap(origin, singleTexture, *environment, configuredWindow());
        afterCapture = currentViewState();
        bufferAfterCapture = readPixels(mapSize, mapSize);
        int width = 0, height = 0;
        singleMap = textureImage(singleTexture, width, height);
        singleMapWidth = width, singleMapHeight = height;
        singleFile = readWholeFile("spheremap.raw");
        glBindTexture(GL_TEXTURE_2D, singleTexture);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &textureParameters[0]);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &textureParameters[1]);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &textureParameters[2]);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &textureParameters[3]);
    }
    static void TearDownTestSuite()
    {
        glDeleteTextures(1, &singleTexture);
        delete environment;
        delete emptyEnvironment;
        delete scratch;
    }
    void SetUp() override
    {
        fakeReset();
        ensureGlContext();
        frameState();
    }

    static ScratchDirectory* scratch;
    static DxfMesh* environment;
    static DxfMesh* emptyEnvironment;
    static unsigned int singleTexture;
    static std::vector<unsigned char> singleMap;  // the texture, bottom row first
    static int singleMapWidth, singleMapHeight;
    static std::string singleFile;
    static ViewState afterCapture;
    static std::vector<unsigned char> bufferAfterCapture;
    static int textureParameters[4];
};

ScratchDirectory* SphereMapCapture::scratch = nullptr;
DxfMesh* SphereMapCapture::environment = nullptr;
DxfMesh* SphereMapCapture::emptyEnvironment = nullptr;
unsigned int SphereMapCapture::singleTexture = 0;
std::vector<unsigned char> SphereMapCapture::singleMap;
int SphereMapCapture::singleMapWidth = 0, SphereMapCapture::singleMapHeight = 0;
std::string SphereMapCapture::singleFile;
ViewState SphereMapCapture::afterCapture;
std::vector<unsigned char> SphereMapCapture::bufferAfterCapture;
int SphereMapCapture::textureParameters[4];

TEST_F(SphereMapCapture, TextureAndFileHoldTheSameMap)
{
    ASSERT_EQ(singleMapWidth, mapSize);
    ASSERT_EQ(singleMapHeight, mapSize);
    ASSERT_EQ(singleFile.size(), 196608u);
    EXPECT_TRUE(bottomFirst(singleFile, mapSize, mapSize) == singleMap)
        << "the file must be the texture with the top row first";
    EXPECT_EQ(textureParameters[0], GL_CLAMP);
    EXPECT_EQ(textureParameters[1], GL_CLAMP);
    EXPECT_EQ(textureParameters[2], GL_LINEAR);
    EXPECT_EQ(textureParameters[3], GL_LINEAR);
}

TEST_F(SphereMapCapture, OnlyTexelsInsideTheDiscAreDrawn)
{
    EXPECT_EQ(discMismatches(singleMap, mapSize), 0);
    int drawn = 0;
    for (size_t i = 0; i < singleMap.size(); i += 3) drawn += singleMap[i] || singleMap[i + 1] || singleMap[i + 2];
    EXPECT_EQ(drawn, 51040);
}

TEST_F(SphereMapCapture, MatchesTheReflectedRaysOnTheCpu)
{
    int checked = 0;
    std::string report;
    EXPECT_EQ(referenceMismatches(singleMap, mapSize, 1, 3, 0.02, checked, report), 0) << report;
    EXPECT_GT(checked, 45000);
}

TEST_F(SphereMapCapture, FileShowsTheViewerBehindAtTheCentreAndAheadAtTheRim)
{
    // File rows from the top; the face is told by its blue.
    auto faceAt = [&](int column, int row) {
        return faceOfBlue(static_cast<unsigned char>(singleFile[(row * mapSize + column) * 3 + 2]));
    };
    EXPECT_EQ(faceAt(128, 128), faceBack);  // straight back toward the viewer: +z
    EXPECT_EQ(faceAt(1, 127), faceFront);   // outermost texels: straight ahead, -z
    EXPECT_EQ(faceAt(254, 128), faceFront);
    EXPECT_EQ(faceAt(128, 40), faceTop);  // upper half of the picture: +y
    EXPECT_EQ(faceAt(128, 215), faceDown);
    EXPECT_EQ(faceAt(40, 128), faceLeft);
    EXPECT_EQ(faceAt(215, 128), faceRight);
}

TEST_F(SphereMapCapture, LeavesTheFrameViewOfTheConfiguredSize)
{
    expectScreenView(afterCapture, configuredWidth, configuredHeight);
    EXPECT_TRUE(std::all_of(bufferAfterCapture.begin(), bufferAfterCapture.end(), [](unsigned char v) {
        return v == 0;
    })) << "the buffer must be cleared after the capture";
}

TEST_F(SphereMapCapture, SmallerGridsSampleTheSameRays)
{
    // 51 divides 255, so texel (c, r) of a 52 grid is texel (5c, 5r) of the full map.
    captureProjection();
    renderSphereMap(52, 52, origin, *environment, MapOrientation::front);
    std::vector<unsigned char> small = readPixels(52, 52);
    int differing = 0;
    for (int r = 0; r < 52; ++r)
        for (int c = 0; c < 52; ++c)
            differing += !std::equal(&small[(r * 52 + c) * 3], &small[(r * 52 + c) * 3 + 3],
                                     &singleMap[(5 * r * mapSize + 5 * c) * 3]);
    EXPECT_EQ(differing, 0);
}

TEST_F(SphereMapCapture, DiscTestIncludesTheCircleOnTinyGrids)
{
    struct Case {
        int size;
        const char* drawn;  // rows from the bottom, 1 = drawn
    };
    const Case cases[] = {
        {1, "0"},     // no grid at all
        {2, "0000"},  // only the corners (+-1, +-1)
        {3,
         "010"
         "111"
         "010"},  // the four points on the circle are drawn
    };
    for (const Case& test : cases) {
        captureProjection();
        renderSphereMap(test.size, test.size, origin, *environment, MapOrientation::front);
        std::vector<unsigned char> pixels = readPixels(test.size, test.size);
        std::string got;
        for (size_t i = 0; i < pixels.size(); i += 3) got += pixels[i] || pixels[i + 1] || pixels[i + 2] ? '1' : '0';
        EXPECT_EQ(got, test.drawn) << "grid " << test.size;
    }
}

TEST_F(SphereMapCapture, EachOrientationLooksTowardItsSide)
{
    // Texels of a 33 grid: centre (0, 0) looks back at the viewer, (-1, 0) on
    // the rim straight ahead, (0, 0.5) mostly up the picture, (0.5, 0) mostly right.
    struct Case {
        MapOrientation orientation;
        int behind, ahead, up, right;
    };
    const Case cases[] = {
        {MapOrientation::left, faceRight, faceLeft, faceTop, faceFront},
        {MapOrientation::front, faceBack, faceFront, faceTop, faceRight},
        {MapOrientation::right, faceLeft, faceRight, faceTop, faceBack},
        {MapOrientation::back, faceFront, faceBack, faceTop, faceLeft},
        {MapOrientation::top, faceDown, faceTop, faceBack, faceRight},
        {MapOrientation::down, faceTop, faceDown, faceFront, faceRight},
    };
    for (const Case& test : cases) {
        captureProjection();
        renderSphereMap(33, 33, origin, *environment, test.orientation);
        std::vector<unsigned char> pixels = readPixels(33, 33);
        auto faceAt = [&](int c, int r) { return faceOfBlue(pixels[(r * 33 + c) * 3 + 2]); };
        const int orientation = static_cast<int>(test.orientation);
        EXPECT_EQ(faceAt(16, 16), test.behind) << "orientation " << orientation;
        EXPECT_EQ(faceAt(0, 16), test.ahead) << "orientation " << orientation;
        EXPECT_EQ(faceAt(16, 24), test.up) << "orientation " << orientation;
        EXPECT_EQ(faceAt(24, 16), test.right) << "orientation " << orientation;
    }
}

TEST_F(SphereMapCapture, EveryOrientationMatchesTheCpuReference)
{
    for (int orientation = 0; orientation < 6; ++orientation) {
        captureProjection();
        renderSphereMap(52, 52, origin, *environment, static_cast<MapOrientation>(orientation));
        int checked = 0;
        std::string report;
        EXPECT_EQ(referenceMismatches(readPixels(52, 52), 52, orientation, 3, 0.02, checked, report), 0)
            << "orientation " << orientation << "\n"
            << report;
        EXPECT_GT(checked, 1800);
    }
}

TEST_F(SphereMapCapture, OutOfMemoryKeepsTheFileAndStillRestoresTheView)
{
    for (int successes : {0, 1}) {  // the first or the second buffer is refused
        ScratchDirectory files;
        writeWholeFile("spheremap.raw", markerFile());
        fakeReset();
        fakeFailStepAfter(FakeStep::allocatePixelBuffer, successes);
        unsigned int texture = makeMarkerTexture(1, 2, 3);
        CaptureResult result = tryCaptureSphereMap(origin, texture, *emptyEnvironment, configuredWindow());
        EXPECT_FALSE(result.ok());
        EXPECT_FALSE(result.tellUser);
        expectScreenView(currentViewState(), configuredWidth, configuredHeight);
        int width = 0, height = 0;
        textureImage(texture, width, height);
        EXPECT_EQ(width, mapSize) << "the texture gets its map before the buffers are needed";
        EXPECT_EQ(readWholeFile("spheremap.raw"), markerFile());

        // The frame's capture says nothing about it.
        frameState();
        fakeReset();
        fakeFailStepAfter(FakeStep::allocatePixelBuffer, successes);
        captureSphereMap(origin, texture, *emptyEnvironment, configuredWindow());
        EXPECT_TRUE(fakeMessageBoxes().empty());
        expectScreenView(currentViewState(), configuredWidth, configuredHeight);
        glDeleteTextures(1, &texture);
    }
}

TEST_F(SphereMapCapture, FileThatCantBeWrittenKeepsWhatWasThere)
{
    struct Case {
        const char* directory;  // made to block the file
        bool told;              // the frame's capture shows a message
    };
    // A temporary file that can't be created counts as a file that can't be
    // opened, which passes silently; a failed replace is reported.
    const Case cases[] = {{"spheremap.raw.part", false}, {"spheremap.raw", true}};
    for (const Case& test : cases) {
        ScratchDirectory files;
        ASSERT_TRUE(std::filesystem::create_directory(test.directory));
        if (!isDirectory("spheremap.raw")) writeWholeFile("spheremap.raw", markerFile());
        unsigned int texture = makeMarkerTexture(1, 2, 3);
        frameState();
        fakeReset();
        captureSphereMap(origin, texture, *emptyEnvironment, configuredWindow());
        EXPECT_EQ(fakeMessageBoxes().size(), test.told ? 1u : 0u) << test.directory;
        expectScreenView(currentViewState(), configuredWidth, configuredHeight);
        EXPECT_TRUE(isDirectory(test.directory));
        if (!test.told) {
            EXPECT_EQ(readWholeFile("spheremap.raw"), markerFile());
        } else {
            EXPECT_FALSE(exists("spheremap.raw.part"));
        }
        glDeleteTextures(1, &texture);
    }
}

// A failed save that shows no box still says which file and why on standard
// error; the one that shows a box gives the reason in it. Either says that an
// earlier file is kept only when there is one.
TEST_F(SphereMapCapture, FailedSavesSayWhichFileAndWhy)
{
    // What the C library says when a directory is opened for writing.
#ifdef _WIN32
    const std::string directoryInTheWay = "Permission denied";
#else
    const std::string directoryInTheWay = "Is a directory";
#endif
    const struct {
        const char* directory;
        bool earlierFile;
        std::string line;
    } cases[] = {
        {"spheremap.raw.part", false,
         "lumivane: can't create spheremap.raw.part for spheremap.raw: " + directoryInTheWay + "\n"},
        {"spheremap.raw.part", true,
         "lumivane: can't create spheremap.raw.part for spheremap.raw: " + directoryInTheWay +
             "; the earlier spheremap.raw is kept\n"},
        {"spheremap.raw", false, "Sphere map: can't write spheremap.raw: Is a directory\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ScratchDirectory files;
        ASSERT_TRUE(std::filesystem::create_directory(c.directory));
        if (c.earlierFile) writeWholeFile("spheremap.raw", markerFile());
        unsigned int texture = makeMarkerTexture(1, 2, 3);
        frameState();
        fakeReset();
        testing::internal::CaptureStderr();
        captureSphereMap(origin, texture, *emptyEnvironment, configuredWindow());
        std::string err = testing::internal::GetCapturedStderr();
        // The fake records boxes instead of writing them.
        std::string told = err;
        for (const auto& box : fakeMessageBoxes()) told += box.caption + ": " + box.text + "\n";
        EXPECT_NE(told.find(c.line), std::string::npos) << told;
        glDeleteTextures(1, &texture);
    }
}

// While the six maps are computed the window title says which one, each map
// gets a line with its time, and the title comes back afterwards; with PNG
// copies on, each map file has its PNG beside it.
TEST_F(SphereMapCapture, SixMapsShowProgressAndWritePngCopies)
{
    ScratchDirectory files;
    unsigned int textures[6];
    for (unsigned int& texture : textures) texture = makeMarkerTexture(1, 2, 3);
    frameState();
    fakeReset();
    pngCopies = true;
    testing::internal::CaptureStderr();
    CaptureResult result = tryCaptureSixSphereMaps(origin, textures, *emptyEnvironment,
                                                   configuredWindow(testDeviceContext(), testWindow()));
    std::string err = testing::internal::GetCapturedStderr();
    pngCopies = false;
    EXPECT_TRUE(result.ok()) << result.problem;

    std::vector<std::string> titles;
    for (const std::string& call : fakeCallLog())
        if (call.rfind("setWindowTitle(", 0) == 0) titles.push_back(call);
    ASSERT_EQ(titles.size(), 7u);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(sixMapFileNames[i]);
        EXPECT_EQ(titles[i], "setWindowTitle(Lumivane: computing map " + std::to_string(i + 1) + " of 6 ...)");
        const std::string line =
            "lumivane: map " + std::to_string(i + 1) + " of 6 (" + sixMapFileNames[i] + ") computed in ";
        EXPECT_NE(err.find(line), std::string::npos) << err;
        EXPECT_TRUE(exists(sixMapFileNames[i]));
        std::string png = sixMapFileNames[i];
        png.replace(png.size() - 4, 4, ".png");
        EXPECT_TRUE(exists(png));
    }
    EXPECT_EQ(titles.back().find("computing"), std::string::npos) << titles.back();
    for (unsigned int& texture : textures) glDeleteTextures(1, &texture);
}

TEST_F(SphereMapCapture, SixMapsWriteSixFilesAndSwapAfterEach)
{
    ScratchDirectory files;
    for (const char* name : sixMapFileNames) writeWholeFile(name, markerFile());
    unsigned int textures[6];
    for (unsigned int& texture : textures) texture = makeMarkerTexture(1, 2, 3);
    CaptureResult result =
        tryCaptureSixSphereMaps(origin, textures, *emptyEnvironment, configuredWindow(testDeviceContext()));
    EXPECT_TRUE(result.ok()) << result.problem;
    EXPECT_EQ(swapCount(), 6);
    expectScreenView(currentViewState(), configuredWidth, configuredHeight);
    for (int i = 0; i < 6; ++i) {
        const std::string file = readWholeFile(sixMapFileNames[i]);
        EXPECT_EQ(file, std::string(196608, '\0')) << sixMapFileNames[i];
        int width = 0, height = 0;
        textureImage(textures[i], width, height);
        EXPECT_EQ(width, mapSize);
        EXPECT_EQ(height, mapSize);
    }
    glDeleteTextures(6, textures);
}

TEST_F(SphereMapCapture, SixMapsGoOnPastAFileThatCantBeWritten)
{
    ScratchDirectory files;
    ASSERT_TRUE(std::filesystem::create_directory("spheremap_right.raw"));
    unsigned int textures[6];
    for (unsigned int& texture : textures) texture = makeMarkerTexture(1, 2, 3);
    captureSixSphereMaps(origin, textures, *emptyEnvironment, configuredWindow(testDeviceContext()));
    EXPECT_EQ(swapCount(), 6);
    ASSERT_EQ(fakeMessageBoxes().size(), 1u);
    EXPECT_NE(fakeMessageBoxes()[0].text.find("spheremap_right.raw"), std::string::npos);
    for (int i = 0; i < 6; ++i) {
        if (i == 2) continue;
        EXPECT_EQ(readWholeFile(sixMapFileNames[i]).size(), 196608u) << sixMapFileNames[i];
    }
    EXPECT_TRUE(isDirectory("spheremap_right.raw"));
    expectScreenView(currentViewState(), configuredWidth, configuredHeight);
    glDeleteTextures(6, textures);
}

TEST_F(SphereMapCapture, SixMapsStoppedByOutOfMemoryKeepTheRestAndTheFrontEqualsTheSingleMap)
{
    // The front and back sides alone fill the centre and the rim of the front
    // map at a third of the full cube's cost.
    DxfMesh frontAndBack(writeTestEnvironment(scratch->path(), 1, 1 << faceFront | 1 << faceBack).c_str());
    ScratchDirectory files;
    unsigned int single = makeMarkerTexture(1, 2, 3);
    captureSphereMap(origin, single, frontAndBack, configuredWindow());
    int width = 0, height = 0;
    const std::vector<unsigned char> singleFrontAndBack = textureImage(single, width, height);
    glDeleteTextures(1, &single);

    for (const char* name : sixMapFileNames) writeWholeFile(name, markerFile());
    unsigned int textures[6];
    for (unsigned int& texture : textures) texture = makeMarkerTexture(1, 2, 3);
    // The left map gets both buffers; the front map's first one is refused.
    fakeReset();
    fakeFailStepAfter(FakeStep::allocatePixelBuffer, 2);
    frameState();
    captureSixSphereMaps(origin, textures, frontAndBack, configuredWindow(testDeviceContext()));
    EXPECT_TRUE(fakeMessageBoxes().empty());
    EXPECT_EQ(swapCount(), 1);
    expectScreenView(currentViewState(), configuredWidth, configuredHeight);

    const std::vector<unsigned char> left = textureImage(textures[0], width, height);
    EXPECT_EQ(width, mapSize);
    EXPECT_TRUE(bottomFirst(readWholeFile("spheremap_left.raw"), mapSize, mapSize) == left);
    EXPECT_TRUE(textureImage(textures[1], width, height) == singleFrontAndBack)
        << "the six-map front must equal the single map";
    for (int i = 1; i < 6; ++i) EXPECT_EQ(readWholeFile(sixMapFileNames[i]), markerFile()) << i;
    for (int i = 2; i < 6; ++i) {
        textureImage(textures[i], width, height);
        EXPECT_EQ(width, 1) << "texture " << i << " must stay as it was";
    }
    glDeleteTextures(6, textures);
}
