// The lumivane executable itself: its command line, exit statuses, and the
// headless run with message boxes on standard error.
#include "geometry/map_disc.h"
#include "images/picture_file.h"
#include "support/foreign_files.h"
#include "support/image_files.h"
#include "support/portable.h"
#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Text written on Windows ends its lines with CR LF.
std::string withoutCarriageReturns(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

// Runs the program with arguments (single quotes for words with spaces) in
// the current directory.
Outcome runProgram(const std::string& arguments)
{
    int status = runCommand(LUMIVANE_PROGRAM, arguments, "out.txt", "err.txt");
    return Outcome{status, withoutCarriageReturns(readWholeFile("out.txt")),
                   withoutCarriageReturns(readWholeFile("err.txt"))};
}

// data/ with the source tree's files and the given init.txt (none for null).
void makeData(const char* settings)
{
    fs::create_directory("data");
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(fs::path(LUMIVANE_SOURCE_DIR) / "data", error))
        if (entry.path().filename() != "init.txt") linkOrCopy(entry.path(), fs::path("data") / entry.path().filename());
    if (settings) writeWholeFile("data/init.txt", settings);
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// How two maps of the same size differ: the mean difference per channel and
// the share of channels off by more than 8.
struct Differences {
    double mean = 0, farOffShare = 0;
};
Differences differences(const std::string& a, const std::string& b)
{
    long long total = 0, farOff = 0;
    for (size_t k = 0; k < a.size() && k < b.size(); ++k) {
        const int difference = std::abs(int(a[k] & 0xFF) - int(b[k] & 0xFF));
        total += difference;
        farOff += difference > 8;
    }
    return {double(total) / double(a.size()), double(farOff) / double(a.size())};
}

TEST(Program, HelpAndVersion)
{
    ScratchDirectory directory;
    Outcome help = runProgram("--help");
    EXPECT_EQ(help.status, 0);
    for (const char* part :
         {"--headless", "--frames N", "--keys SCRIPT", "FIRST-LAST:KEY", "MOUSE+DX,DY", "PAGEDOWN", "--check-gl",
          "--capture single|six", "--png", "--pad", "--spheremap FILE", "--spheremaps DIR", "Exit status"})
        EXPECT_TRUE(contains(help.out, part)) << part;
    Outcome version = runProgram("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "lumivane " LUMIVANE_VERSION "\n");
}

TEST(Program, BadCommandLinesExitWithStatusTwo)
{
    ScratchDirectory directory;
    const struct {
        const char* arguments;
        const char* message;
    } cases[] = {
        {"--fast", "unknown option \"--fast\""},           {"--frames", "--frames needs a value"},
        {"--frames ten", "--frames needs a whole number"}, {"--keys '5:F1 x:ESC'", "bad key script item \"x:ESC\""},
        {"--keys 5:WARP", "unknown key \"WARP\""},         {"--capture 3", "--capture takes single or six"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        Outcome outcome = runProgram(c.arguments);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_TRUE(contains(outcome.err, c.message)) << outcome.err;
        EXPECT_TRUE(contains(outcome.err, "--help")) << outcome.err;
    }
}

TEST(Program, HeadlessBoxesGoToStandardErrorWithTheirDefaults)
{
    ScratchDirectory directory;
    makeData(nullptr);
    // The start-up question is answered No: a window.
    Outcome outcome = runProgram("--headless --frames 3");
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_TRUE(contains(outcome.err, "Start FullScreen?: Would You Like To Run In Fullscreen Mode?\n")) << outcome.err;
}

TEST(Program, WithoutADisplayItSaysSoAndRunsHeadless)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows always has its desktop";
#endif
    // No display named, and one named that nobody serves.
    for (const char* environment : {"-u DISPLAY -u WAYLAND_DISPLAY", "-u WAYLAND_DISPLAY DISPLAY=:4317"}) {
        SCOPED_TRACE(environment);
        ScratchDirectory directory;
        makeData("fullscreen=no\n");
        int status =
            runCommand("env", std::string(environment) + " '" LUMIVANE_PROGRAM "' --frames 2 --keys '1:F1 2:ESC'",
                       "out.txt", "err.txt");
        Outcome outcome{status, readWholeFile("out.txt"), readWholeFile("err.txt")};
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_TRUE(contains(outcome.err, "no display can be reached")) << outcome.err;
        EXPECT_TRUE(contains(outcome.err, "running headless")) << outcome.err;
    }
}

// Start-up failures end with status 1; each box is followed on standard
// error by its cause in English: the setting and its value, the file and why.
TEST(Program, StartupFailuresEndWithStatusOneAndSayWhy)
{
    const struct {
        const char* settings;
        const char* box;
        const char* cause;
    } cases[] = {
        {"width=-5\nfullscreen=no\n", "ERROR: Chyba pri tvorbe okna.\n",
         "lumivane: no window with a client area of -5 x 600 can be made (width=-5, height=600;"},
        {"width=100000\nheight=100000\nfullscreen=yes\n", "ERROR: Chyba pri tvorbe okna.\n",
         "(width=100000, height=100000;"},
        {"colorbit=12\nfullscreen=no\n", "ERROR: Nejde nájst PixelFormat.\n", "colorbit=12 bits was asked for"},
        {"width=100000\nfullscreen=yes\n",
         "Chyba pri inicializacii grafickeho rezimu: The graphics mode is not supported.\n",
         "lumivane: fullscreen needs a display mode of exactly 100000 x 600 at 16 bits"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        ScratchDirectory directory;
        makeData(c.settings);
        Outcome outcome = runProgram("--headless --frames 3");
        EXPECT_EQ(outcome.status, 1);
        EXPECT_TRUE(contains(outcome.err, c.box)) << outcome.err;
        EXPECT_TRUE(contains(outcome.err, c.cause)) << outcome.err;
    }
    // A refused fullscreen mode is turned into a window without asking anyone.
    ScratchDirectory directory;
    makeData("width=100000\nfullscreen=yes\n");
    Outcome outcome = runProgram("--headless --frames 3");
    EXPECT_TRUE(contains(outcome.err, "Chyba: Chyba pri inicializacii grafickeho rezimu. Chcete pokracovat v okne?\n"))
        << outcome.err;
}

// Started where there is no data/: the question says the settings file is
// missing, every box names the missing file and the reason, status 1.
TEST(Program, StartedInTheWrongFolderItSaysWhichFileIsMissing)
{
    ScratchDirectory directory;
    Outcome outcome = runProgram("--headless --frames 3");
    EXPECT_EQ(outcome.status, 1);
    const std::string missing = "can't open data/spheremap_front.jpg: No such file or directory\n";
    for (const char* part : {
             "Start FullScreen?: Would You Like To Run In Fullscreen Mode?\nlumivane: asked because data/init.txt in ",
             "can't be read, so the built-in settings are used: No such file or directory\n",
             "Error: Unable to load JPG File!\nlumivane: can't open data/spheremap_front.jpg",
             "ERROR: Chyba pri vytvarani sceny.\nlumivane: the scene was not built from data/ in ",
         })
        EXPECT_TRUE(contains(outcome.err, part)) << part << "\n" << outcome.err;
    EXPECT_TRUE(contains(outcome.err, "data/ in " + fs::current_path().string() + ": " + missing)) << outcome.err;
    // A damaged picture gets the decoder's own words; a missing solid its name.
    makeData("fullscreen=no\n");
    fs::remove("data/spheremap_left.jpg");
    writeWholeFile("data/spheremap_left.jpg", std::string("\xff\xd8\xff\xe0garbage", 11));
    fs::remove("data/Octahedron_8.dxf");
    outcome = runProgram("--headless --frames 3");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_TRUE(contains(outcome.err, "lumivane: data/spheremap_left.jpg is damaged: ")) << outcome.err;
    fs::remove("data/spheremap_left.jpg");
    linkOrCopy(fs::path(LUMIVANE_SOURCE_DIR) / "data/spheremap_left.jpg", "data/spheremap_left.jpg");
    outcome = runProgram("--headless --frames 3");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_TRUE(contains(outcome.err, ": can't open data/Octahedron_8.dxf: No such file or directory\n"))
        << outcome.err;
}

// A skybox of one colour per face, in the naming given, as JPEG files.
void writeSkybox(const std::string& folder, const char* const names[6], int side = 32, const char* skip = nullptr)
{
    fs::create_directories(folder);
    for (int face = 0; face < 6; ++face) {
        if (skip && std::string(names[face]) == skip) continue;
        const int extra = face == 2 ? side / 2 : 0;  // py of another size when asked
        const int width = side + (skip && std::string(skip) == "size" ? extra : 0);
        std::vector<unsigned char> pixels(static_cast<size_t>(width) * width * 3);
        for (size_t k = 0; k < pixels.size(); k += 3)
            pixels[k] = static_cast<unsigned char>(40 * face), pixels[k + 1] = 100, pixels[k + 2] = 250 - 40 * face;
        writeWholeFile(folder + "/" + names[face] + ".jpg", encodeJpeg(width, width, pixels));
    }
}

TEST(Program, TurnsASkyboxIntoSixSphereMaps)
{
    ScratchDirectory directory;
    const char* const names[6] = {"right", "left", "top", "bottom", "front", "back"};
    writeSkybox("sky", names);
    fs::create_directory("maps");
    Outcome png = runProgram("--capture six --format png --faces sky --out maps");
    EXPECT_EQ(png.status, 0) << png.err;
    for (const char* side : {"left", "front", "right", "back", "top", "down"}) {
        const std::string path = std::string("maps/spheremap_") + side + ".png";
        EXPECT_TRUE(contains(png.out, "wrote " + path + "\n")) << png.out;
        EXPECT_EQ(readWholeFile(path).compare(0, 4, "\x89PNG"), 0) << path;
    }
    EXPECT_TRUE(contains(png.out, "capture time: ")) << png.out;

    // The front map's centre looks back toward the viewer (+z, the back face),
    // a texel above the centre up (the top face).
    Outcome raw = runProgram("--capture single --size 64 --faces sky");
    EXPECT_EQ(raw.status, 0) << raw.err;
    const std::string map = readWholeFile("spheremap.raw");
    ASSERT_EQ(map.size(), 64u * 64 * 3);
    auto pixel = [&](int column, int row, int channel) {
        return static_cast<unsigned char>(map[(row * 64 + column) * 3 + channel]);
    };
    EXPECT_NEAR(pixel(32, 32, 0), 200, 4);  // back: face 5
    EXPECT_NEAR(pixel(32, 32, 2), 50, 4);
    EXPECT_NEAR(pixel(32, 9, 0), 80, 4);   // top: face 2
    EXPECT_NEAR(pixel(32, 1, 0), 160, 4);  // at the rim: ahead, the front face

    // --png puts a PNG copy beside the raw map, and the raw map stays as it was.
    Outcome copies = runProgram("--capture single --size 64 --faces sky --png");
    EXPECT_EQ(copies.status, 0) << copies.err;
    EXPECT_TRUE(contains(copies.out, "wrote spheremap.raw\nwrote spheremap.png\n")) << copies.out;
    EXPECT_EQ(readWholeFile("spheremap.raw"), map);
    EXPECT_EQ(readWholeFile("spheremap.png").compare(0, 4, "\x89PNG"), 0);
}

TEST(Program, CapturesTheEnvironmentByEitherMethodAtAnySize)
{
    ScratchDirectory directory;
    makeData(nullptr);
    Outcome rays = runProgram("--capture single --size 64");
    EXPECT_EQ(rays.status, 0) << rays.err;
    const std::string byRays = readWholeFile("spheremap.raw");
    EXPECT_EQ(byRays.size(), 64u * 64 * 3);
    Outcome gl = runProgram("--capture single --size 64 --method gl --out .");
    EXPECT_EQ(gl.status, 0) << gl.err;
    EXPECT_TRUE(contains(gl.out, "wrote ./spheremap.raw\n")) << gl.out;
    const std::string byGl = readWholeFile("spheremap.raw");
    ASSERT_EQ(byGl.size(), byRays.size());
    EXPECT_LE(differences(byGl, byRays).mean, 0.5);
}

#ifndef _WIN32
// The ray cast reads the environment's files itself: with no display and no
// GL driver to be found (Mesa's drivers and the EGL and GLX vendor libraries
// pointed nowhere), it writes the same map, while the per-texel method, which
// needs GL, can't start.
TEST(Program, CapturesWithNoDisplayAndNoGl)
{
    ScratchDirectory directory;
    makeData(nullptr);
    Outcome normal = runProgram("--capture six --size 64");
    ASSERT_EQ(normal.status, 0) << normal.err;
    const std::string maps = readWholeFile("spheremap_top.raw");
    ASSERT_EQ(maps.size(), 64u * 64 * 3);
    fs::remove("spheremap_top.raw");
    const std::string noGl =
        "-u DISPLAY -u WAYLAND_DISPLAY LIBGL_DRIVERS_PATH=/nonexistent "
        "__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent/none.json "
        "__GLX_VENDOR_LIBRARY_NAME=none '" LUMIVANE_PROGRAM "' ";
    const int rays = runCommand("/usr/bin/env", noGl + "--capture six --size 64", "out.txt", "err.txt");
    EXPECT_EQ(rays, 0) << readWholeFile("err.txt");
    EXPECT_TRUE(readWholeFile("spheremap_top.raw") == maps);
    const std::string out = readWholeFile("out.txt");
    for (const char* line : {"reading time: ", "capture time: ", "writing time: "})
        EXPECT_TRUE(contains(out, line)) << out;
    EXPECT_EQ(runCommand("/usr/bin/env", noGl + "--capture single --size 64 --method gl", "out.txt", "err.txt"), 1);
}
#endif

// Pictures whose sides are no power of two: GL's upload rescales them, and
// the ray cast, reading them itself, samples them as rescaled the same way.
TEST(Program, RayCastSamplesPicturesAsTheUploadRescaledThem)
{
    ScratchDirectory directory;
    makeData(nullptr);
    const char* const faces[6] = {"front", "back", "left", "right", "top", "down"};
    const int sides[6][2] = {{300, 200}, {200, 300}, {100, 60}, {700, 700}, {384, 96}, {130, 520}};
    for (int f = 0; f < 6; ++f) {
        const int width = sides[f][0], height = sides[f][1];
        std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 3);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                unsigned char* p = &pixels[(static_cast<size_t>(y) * width + x) * 3];
                p[0] = static_cast<unsigned char>(x * 255 / width), p[1] = static_cast<unsigned char>(y * 255 / height);
                p[2] = static_cast<unsigned char>((x / 7 + y / 5) % 2 ? 220 : 30);
            }
        const std::string path = std::string("data/") + faces[f] + ".jpg";
        fs::remove(path);  // a link into the source tree: never written through
        writeWholeFile(path, encodeJpeg(width, height, pixels));
    }
    Outcome rays = runProgram("--capture single --size 128");
    ASSERT_EQ(rays.status, 0) << rays.err;
    const std::string byRays = readWholeFile("spheremap.raw");
    Outcome gl = runProgram("--capture single --size 128 --method gl");
    ASSERT_EQ(gl.status, 0) << gl.err;
    const std::string byGl = readWholeFile("spheremap.raw");
    ASSERT_EQ(byGl.size(), byRays.size());
    const Differences d = differences(byGl, byRays);
    EXPECT_LE(d.mean, 0.5);
    EXPECT_LE(d.farOffShare, 0.005);
}

// The map file's pixels bottom row first, whichever format wrote it.
std::vector<unsigned char> mapPixels(const std::string& path, int size)
{
    std::vector<unsigned char> pixels(static_cast<size_t>(size) * size * 3);
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0) {
        PictureResult read = loadPicture(path, texturePictureLimits);
        if (!read || read.picture.width != size || read.picture.height != size) return {};
        std::memcpy(pixels.data(), read.picture.pixels.get(), pixels.size());
        return pixels;
    }
    const std::string raw = readWholeFile(path);
    if (raw.size() != pixels.size()) return {};
    const size_t rowBytes = static_cast<size_t>(size) * 3;
    for (int row = 0; row < size; ++row)
        std::memcpy(&pixels[row * rowBytes], &raw[(size - 1 - row) * rowBytes], rowBytes);
    return pixels;
}

// --pad gives the same disc with the rim's colour outside it, by either
// method into either format.
TEST(Program, PaddedMapsKeepTheDiscAndTakeTheRimColourOutside)
{
    ScratchDirectory directory;
    makeData(nullptr);
    for (const char* method : {"raycast", "gl"})
        for (const char* format : {"raw", "png"}) {
            const std::string arguments =
                std::string("--capture single --size 64 --method ") + method + " --format " + format;
            SCOPED_TRACE(arguments);
            const std::string path = std::string("spheremap.") + format;
            ASSERT_EQ(runProgram(arguments).status, 0);
            std::vector<unsigned char> expected = mapPixels(path, 64);
            ASSERT_FALSE(expected.empty());
            const unsigned char corner[3] = {expected[0], expected[1], expected[2]};
            EXPECT_EQ(corner[0] + corner[1] + corner[2], 0) << "unpadded corners are black";
            padMapRim(expected.data(), 64, 3);
            Outcome padded = runProgram(arguments + " --pad");
            ASSERT_EQ(padded.status, 0) << padded.err;
            const std::vector<unsigned char> got = mapPixels(path, 64);
            EXPECT_TRUE(got == expected);
            ASSERT_FALSE(got.empty());
            EXPECT_GT(got[0] + got[1] + got[2], 0) << "a padded corner is not black";
        }
    Outcome alone = runProgram("--pad");
    EXPECT_EQ(alone.status, 2);
    EXPECT_TRUE(contains(alone.err, "option --pad works only with --capture single|six")) << alone.err;
}

TEST(Program, CaptureFaultsEndWithAMessageAndNoHalfWrittenFile)
{
    ScratchDirectory directory;
    const char* const px[6] = {"px", "nx", "py", "ny", "pz", "nz"};
    writeSkybox("missing", px, 32, "nz");
    writeSkybox("sizes", px, 32, "size");
    writeWholeFile("flat.jpg", encodeJpeg(64, 64, std::vector<unsigned char>(64 * 64 * 3, 128)));
    writeSkybox("good", px);
    fs::create_directories("blocked/spheremap.raw");
    writeWholeFile("plainfile", "x");
    const struct {
        const char* arguments;
        int status;
        const char* message;
    } cases[] = {
        {"--capture six --faces missing", 1, "nz.jpg (or .png, .hdr, .exr) is missing"},
        {"--capture six --faces sizes", 1, "square and of one size"},
        {"--capture six --faces nowhere", 1, "no skybox faces in nowhere"},
        {"--capture single --panorama flat.jpg", 1, "must be twice as wide as high"},
        {"--capture single --faces good --out absent/maps", 1,
         "can't create the output folder absent/maps: No such file or directory; no map computed"},
        {"--capture single --faces good --out plainfile", 1, "plainfile is not a folder"},
        {"--capture single --faces good --out blocked", 1, "can't write blocked/spheremap.raw: Is a directory\n"},
        {"--capture single --faces good --size 100", 2, "--size takes a power of two"},
        {"--capture six --format tiff", 2, "--format takes raw, png, hdr or exr"},
        {"--capture six --method fast", 2, "--method takes raycast or gl"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        Outcome outcome = runProgram(c.arguments);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_TRUE(contains(outcome.err, c.message)) << outcome.err;
    }
    EXPECT_TRUE(fs::is_directory("blocked/spheremap.raw"));
    EXPECT_FALSE(fs::exists("blocked/spheremap.raw.part"));
    EXPECT_FALSE(fs::exists("spheremap.raw"));
    EXPECT_FALSE(fs::exists("absent"));

    // A missing output folder whose parent exists is made.
    Outcome made = runProgram("--capture single --faces good --out maps");
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_TRUE(contains(made.err, "lumivane: created the output folder maps\n")) << made.err;
    EXPECT_TRUE(contains(made.out, "wrote maps/spheremap.raw\n")) << made.out;
    EXPECT_EQ(fs::file_size("maps/spheremap.raw"), 256u * 256 * 3);
}

// --info on other programs' files, from a directory without data/: the
// readers' view of each, its textures looked up beside it.
TEST(Program, InfoTellsWhatTheReadersMakeOfEachFile)
{
    ScratchDirectory directory;
    fs::create_directory("models");
    const unsigned char grey[3] = {90, 90, 90};
    writeWholeFile("models/hull.png", encodePng(2, 2, twoBandPicture(2, 2, 1, grey, grey)));
    writeWholeFile("models/box.3ds", foreignBox3ds("HULL.PNG", "SAIL.JPG"));
    writeWholeFile("models/cube.dxf", foreignCubeDxf("shiny"));
    Outcome outcome = runProgram("--info models/box.3ds models/cube.dxf");
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.out,
              "file: models/box.3ds\n"
              "format: 3ds\n"
              "objects: 1\n"
              "triangles: 12\n"
              "vertices: 8\n"
              "object: triangles=12 vertices=8 material=hull name=Box01\n"
              "materials: 2\n"
              "material: texture=HULL.PNG found=yes name=hull\n"
              "material: texture=SAIL.JPG found=no name=sail\n"
              "bounds: 100 100 50 102 104 60\n"
              "zero-area-faces: 0\n"
              "read: yes\n"
              "\n"
              "file: models/cube.dxf\n"
              "format: dxf\n"
              "faces: 7\n"
              "vertices: 8\n"
              "levels: 1\n"
              "level: faces=7 texture=none name=shiny\n"
              "bounds: 10 10 10 11 11 11\n"
              "zero-area-faces: 0\n"
              "read: yes\n");

    // Each file that can't be read says why (the box's text, then its cause in
    // English); the status tells that one failed.
    writeWholeFile("models/cut.3ds", foreignBox3ds("a.png", "b.png").substr(0, 100));
    writeWholeFile("models/notes.txt", "hello");
    writeWholeFile("models/text.dxf", "hello\nthere\n");
    outcome = runProgram("--info models/cut.3ds models/missing.dxf models/notes.txt models/text.dxf models/cube.dxf");
    EXPECT_EQ(outcome.status, 1);
    for (const char* line :
         {"message: the file is damaged or ends inside a chunk; what came before was read\nread: no\n",
          "file: models/missing.dxf\nformat: dxf\n", "message: the file can't be opened\nread: no\n",
          "format: unknown\nmessage: only .3ds and .dxf files are read\nread: no\n",
          "message: Chyba: Chybny zaciatok suboru\nmessage: models/text.dxf is not a DXF file: it doesn't begin "
          "with 0 / SECTION\nread: no\n",
          "faces: 7\n"})
        EXPECT_TRUE(contains(outcome.out, line)) << line << "\n---\n" << outcome.out;
    outcome = runProgram("--info models/missing.3ds");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_TRUE(contains(outcome.out,
                         "message: Error: Unable to find the file: models/missing.3ds!\n"
                         "message: can't open models/missing.3ds: No such file or directory\nread: no\n"))
        << outcome.out;
}

// --model and --environment with files from elsewhere: a model whose texture
// is missing is still shown (a warning); one that can't be read ends with
// its message and status 1; a bad option value ends with status 2.
TEST(Program, TheUsersModelAndEnvironment)
{
    ScratchDirectory directory;
    makeData("fullscreen=no\n");
    fs::create_directory("models");
    writeWholeFile("models/box.3ds", foreignBox3ds("HULL.PNG", "SAIL.JPG"));
    writeWholeFile("models/room.dxf", foreignCubeDxf("shiny"));
    Outcome shown = runProgram(
        "--headless --frames 4 --keys '1:SPACE 3:SPACE' --model models/box.3ds --model-up z "
        "--environment models/room.dxf");
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_TRUE(contains(shown.err, "warning: the texture HULL.PNG of models/box.3ds is not in models/")) << shown.err;
    EXPECT_TRUE(contains(shown.err, "warning: the texture SAIL.JPG")) << shown.err;

    // A file that isn't there says so, once, and nothing else: the reader's
    // box or ours, its one cause, and the scene's box without a cause of its own.
    const struct {
        const char* arguments;
        const char* box;
        const char* cause;
    } missingFiles[] = {
        {"--model models/none.3ds", "Error: Unable to find the file: models/none.3ds!\n",
         "lumivane: can't open models/none.3ds: No such file or directory\n"},
        {"--model models/none.dxf", "Error: The model models/none.dxf can't be opened.\n",
         "lumivane: can't open models/none.dxf: No such file or directory\n"},
        {"--environment models/none.dxf", "Error: The environment models/none.dxf can't be opened.\n",
         "lumivane: can't open models/none.dxf: No such file or directory\n"},
    };
    for (const auto& c : missingFiles) {
        SCOPED_TRACE(c.arguments);
        Outcome missing = runProgram(std::string("--headless --frames 4 ") + c.arguments);
        EXPECT_EQ(missing.status, 1);
        const std::string after = missing.err.substr(
            missing.err.find(c.box) == std::string::npos ? missing.err.size() : missing.err.find(c.box));
        EXPECT_EQ(after, std::string(c.box) + c.cause + "ERROR: Chyba pri vytvarani sceny.\n") << missing.err;
    }

    for (const char* arguments :
         // One model file alone is a file dropped onto the program; two are not.
         {"--model models/box.obj", "--model-up x", "--environment models/box.3ds", "--info",
          "models/box.3ds models/cube.dxf", "models/box.obj"}) {
        SCOPED_TRACE(arguments);
        EXPECT_EQ(runProgram(arguments).status, 2);
    }
}

// --spheremap and --spheremaps: shown with the model, a picture or folder
// that can't be used ends the start with status 1, a bad line with 2.
TEST(Program, TheUsersSphereMaps)
{
    ScratchDirectory directory;
    makeData("fullscreen=no\n");
    fs::create_directory("models");
    writeWholeFile("models/box.3ds", foreignBox3ds("HULL.PNG", "SAIL.JPG"));
    writeWholeFile("matcap.png", encodePng(32, 32, std::vector<unsigned char>(32 * 32 * 3, 160)));
    writeWholeFile("wide.jpg", encodeJpeg(32, 16, std::vector<unsigned char>(32 * 16 * 3, 160)));
    Outcome shown = runProgram("--headless --frames 4 --keys '2:T 3:2' --spheremap matcap.png --model models/box.3ds");
    EXPECT_EQ(shown.status, 0) << shown.err;

    const struct {
        const char* arguments;
        int status;
        const char* message;
    } cases[] = {
        {"--spheremap missing.png", 1, "The sphere map missing.png can't be used: can't open missing.png"},
        {"--spheremap wide.jpg", 1,
         "wide.jpg is 32 x 16 pixels; a sphere map is a square JPEG, PNG, BMP, Radiance HDR or OpenEXR picture"},
        {"--spheremaps models", 1, "The sphere maps folder models has no spheremap_left; --spheremaps takes"},
        {"--spheremaps matcap.png", 1, "matcap.png is not a folder"},
        {"--capture single --spheremap matcap.png", 2, "--capture computes maps and can't take them"},
        {"--spheremaps", 2, "option --spheremaps needs a value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        Outcome outcome = runProgram(std::string("--headless --frames 4 ") + c.arguments);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_TRUE(contains(outcome.err, c.message)) << outcome.err;
    }
}

}  // namespace
