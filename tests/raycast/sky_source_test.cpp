// Skies from face pictures and panoramas: the shipped environment turned into
// the three face namings and a panorama must give the maps the environment
// itself gives, within the loss of the files; damaged and missing pictures
// are refused with a reason.
#include "raycast/sky_source.h"

#include "core/gl_extensions.h"
#include "geometry/dxf_mesh.h"
#include "images/png_encoder.h"
#include "platform/platform_fake.h"
#include "support/gl_test_context.h"
#include "support/image_files.h"
#include "support/scratch_directory.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <filesystem>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// An 8-bit RGB picture as the test writes it to a file: rows top first.
struct TopFirstPicture {
    // The pixel in column i of row j starts at byte (j * width + i) * 3, so pixels must hold width
    // * height * 3 bytes, with no padding between rows.
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
};

constexpr int faceSide = 256;
constexpr int mapSide = 128;

// What the environment shows toward a direction, seen from the centre.
void environmentColour(const MapEnvironment& environment, const double direction[3], unsigned char* rgb)
{
    const double origin[3] = {0, 0, 0};
    // The return value of colourAlong is ignored, so black has to be in place first: a direction
    // that meets nothing then has a defined colour in the picture.
    rgb[0] = rgb[1] = rgb[2] = 0;
    environment.colourAlong(origin, direction, rgb);
}

// The face number indexes skyFaceNames as well as skyFaceDirection, so a picture has to be written
// under the name with the same index it was sampled with.
TopFirstPicture facePicture(const MapEnvironment& environment, int face)
{
    TopFirstPicture picture;
    picture.width = picture.height = faceSide;
    picture.pixels.resize(faceSide * faceSide * 3);
    for (int j = 0; j < faceSide; ++j)
        for (int i = 0; i < faceSide; ++i) {
            double direction[3];
            // The half pixel puts the sample at the pixel's centre: for a side of 256, column 0
            // samples at 0.00195 and column 255 at 0.99805, so no sample lies on the edge shared
            // with another face.
            skyFaceDirection(face, (i + 0.5) / faceSide, (j + 0.5) / faceSide, direction);
            environmentColour(environment, direction, &picture.pixels[(j * faceSide + i) * 3]);
        }
    return picture;
}

TopFirstPicture panoramaPicture(const MapEnvironment& environment, int width)
{
    TopFirstPicture picture;
    // Half the width gives the two-to-one shape that fromPanorama demands: 2048 wide makes 1024
    // rows.
    picture.width = width, picture.height = width / 2;
    picture.pixels.resize(static_cast<size_t>(width) * picture.height * 3);
    for (int j = 0; j < picture.height; ++j)
        for (int i = 0; i < width; ++i) {
            double direction[3];
            panoramaDirection((i + 0.5) / width, (j + 0.5) / picture.height, direction);
            environmentColour(environment, direction, &picture.pixels[(static_cast<size_t>(j) * width + i) * 3]);
        }
    return picture;
}

// A failed ASSERT_EQ returns from this helper only. The calling test is marked as failed but goes
// on, and may then also report a missing picture.
void writePicture(const std::string& path, const TopFirstPicture& picture)
{
    // The length test comes first because size() - 4 would wrap around for a shorter path and
    // substr would throw. Every name that doesn't end in .png is written as a JPEG of quality 95,
    // whatever its extension.
    if (path.size() > 4 && path.substr(path.size() - 4) == ".png")
        ASSERT_EQ(writePngImageFile(path, picture.pixels.data(), picture.width, picture.height),
                  RawWriteResult::written);
    else
        writeWholeFile(path, encodeJpeg(picture.width, picture.height, picture.pixels, JCS_RGB, 95));
}

// Mean channel difference and share of channels off by more than 24 between
// the six maps of two environments.
void compareSixMaps(const MapEnvironment& expected, const MapEnvironment& got, double& mean, double& farOff)
{
    // Each map has 128 * 128 * 3 = 49,152 channels, so six have 294,912, and a far-off share of
    // 0.005 allows 1,474 of them. Texels outside the disc are black in both maps but count in the
    // divisor too.
    std::vector<unsigned char> a(mapSide * mapSide * 3), b(a.size());
    long long total = 0, farCount = 0;
    for (int o = 0; o < 6; ++o) {
        // The cast relies on the six orientations being numbered 0 to 5. Both environments are
        // cast with the same turn and eye, so only the skies can make the maps differ.
        const MapTurn turn = orientationMapTurn(static_cast<MapOrientation>(o));
        castSphereMap(expected, mapSide, Vec3(0, 0, 0), turn, a.data());
        castSphereMap(got, mapSide, Vec3(0, 0, 0), turn, b.data());
        for (size_t k = 0; k < a.size(); ++k) {
            const int difference = std::abs(int(a[k]) - int(b[k]));
            total += difference;
            farCount += difference > 24;
        }
    }
    mean = double(total) / (6.0 * a.size());
    farOff = double(farCount) / (6.0 * a.size());
}

}  // namespace

// The mesh, its environment and the six sampled faces are made once and shared by the tests, which
// only read them. A test that changed them would alter what later tests compare with.
class SkySource : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The context has to exist before the mesh is loaded, since its levels hold GL textures.
        ensureGlContext();
        detectEdgeClamp();
        // Textured levels are modulated by the current colour, so white leaves the pictures as
        // they are. It is set before the environment is built.
        glColor3f(1, 1, 1);
        // The path is relative, so the shipped file is loaded here, before a test makes its
        // ScratchDirectory.
        mesh = new DxfMesh("data/environment_jpg.dxf");
        environment = new MeshEnvironment(*mesh);
        for (int face = 0; face < 6; ++face) faces.push_back(facePicture(*environment, face));
    }
    static void TearDownTestSuite()
    {
        // The environment was built from the mesh, so it is deleted first.
        delete environment;
        delete mesh;
        // SetUpTestSuite appends to this vector; without the clearing, a repeated run in the same
        // process would add six more faces.
        faces.clear();
    }
    void SetUp() override { fakeReset(); }

    static DxfMesh* mesh;
    static MeshEnvironment* environment;
    static std::vector<TopFirstPicture> faces;
};

DxfMesh* SkySource::mesh = nullptr;
MeshEnvironment* SkySource::environment = nullptr;
std::vector<TopFirstPicture> SkySource::faces;

TEST_F(SkySource, EveryFaceNamingGivesTheMapsOfTheEnvironmentItWasMadeFrom)
{
    // Each naming in another mix of file types.
    const char* const extensions[skyNamingCount][6] = {
        {".jpg", ".jpg", ".jpg", ".jpg", ".jpg", ".jpg"},
        {".png", ".png", ".png", ".png", ".png", ".png"},
        {".jpg", ".png", ".jpg", ".png", ".jpg", ".png"},
    };
    // The extensions table is indexed by the same naming number, so a naming added to skyFaceNames
    // needs its own row there; a row left out would hold null pointers.
    for (int naming = 0; naming < skyNamingCount; ++naming) {
        SCOPED_TRACE(skyFaceNames[naming][0]);
        // A new directory for each naming keeps the faces of the previous one from being found
        // again. The pictures are written by bare name and read back through scratch.path(), so
        // both must mean the same folder.
        ScratchDirectory scratch;
        for (int face = 0; face < 6; ++face)
            writePicture(std::string(skyFaceNames[naming][face]) + extensions[naming][face], faces[face]);
        std::string problem;
        std::unique_ptr<SkyEnvironment> sky = SkyEnvironment::fromFaces(scratch.path(), problem);
        ASSERT_TRUE(sky) << problem;
        double mean = 0, farOff = 0;
        compareSixMaps(*environment, *sky, mean, farOff);
        EXPECT_LE(mean, 1.5);
        EXPECT_LE(farOff, 0.005);
    }
}

TEST_F(SkySource, APanoramaGivesTheMapsOfTheEnvironmentItWasMadeFrom)
{
    ScratchDirectory scratch;
    // Sampled once for both file types, as it takes about two million lookups. A quarter turn
    // spans 512 of its columns against 256 for a face picture, and the mean allowed below is
    // tighter than for faces.
    const TopFirstPicture panorama = panoramaPicture(*environment, 2048);
    for (const char* name : {"sky.png", "sky.jpg"}) {
        SCOPED_TRACE(name);
        writePicture(name, panorama);
        std::string problem;
        std::unique_ptr<SkyEnvironment> sky = SkyEnvironment::fromPanorama(name, problem);
        ASSERT_TRUE(sky) << problem;
        double mean = 0, farOff = 0;
        compareSixMaps(*environment, *sky, mean, farOff);
        EXPECT_LE(mean, 1.0);
        EXPECT_LE(farOff, 0.005);
    }
}

TEST_F(SkySource, RefusesWhatIsNotASkyWithAReason)
{
    ScratchDirectory scratch;
    const TopFirstPicture small = facePicture(*environment, 0);
    // Square like the other faces but 128 pixels a side instead of 256, so that only the rule of
    // one size is broken.
    TopFirstPicture half;
    half.width = half.height = faceSide / 2;
    half.pixels.assign(half.width * half.height * 3, 90);
    TopFirstPicture wide;
    wide.width = 64, wide.height = 48;
    // Used for all six faces at once, so the sizes agree and only squareness fails.
    wide.pixels.assign(64 * 48 * 3, 90);

    // A folder per fault, named by the case.
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, const TopFirstPicture*>> pictures;
        std::string otherFile;  // written as px.jpg with these bytes when not empty
        const char* reasonPart;
    };
    // Each set departs from a complete one in a single way. The first mixes in a .png, which is
    // allowed, so the absent nz is its only fault. The cases hold pointers to the local pictures
    // above, which must outlive them.
    std::vector<Case> cases = {
        {"missing",
         {{"px.jpg", &small}, {"nx.jpg", &small}, {"py.jpg", &small}, {"ny.png", &small}, {"pz.jpg", &small}},
         "",
         "nz.jpg (or .png, .hdr, .exr) is missing"},
        {"sizes",
         {{"posx.png", &small},
          {"negx.png", &small},
          {"posy.png", &half},
          {"negy.png", &small},
          {"posz.png", &small},
          {"negz.png", &small}},
         "",
         "square and of one size"},
        {"notsquare",
         {{"right.png", &wide},
          {"left.png", &wide},
          {"top.png", &wide},
          {"bottom.png", &wide},
          {"front.png", &wide},
          {"back.png", &wide}},
         "",
         "square and of one size"},
        {"notapicture",
         {{"nx.jpg", &small}, {"py.jpg", &small}, {"ny.jpg", &small}, {"pz.jpg", &small}, {"nz.jpg", &small}},
         "this is text, not a picture\n",
         "px.jpg is not a readable JPEG"},
        {"empty", {}, "", "no skybox faces in"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::create_directory(c.name);
        for (const auto& [file, picture] : c.pictures) writePicture(std::string(c.name) + "/" + file, *picture);
        if (!c.otherFile.empty()) writeWholeFile(std::string(c.name) + "/px.jpg", c.otherFile);
        std::string problem;
        EXPECT_FALSE(SkyEnvironment::fromFaces(c.name, problem));
        EXPECT_NE(problem.find(c.reasonPart), std::string::npos) << problem;
    }
    // A folder that doesn't exist is refused with the same reason as an empty one.
    std::string problem;
    EXPECT_FALSE(SkyEnvironment::fromFaces("no-such-folder", problem));
    EXPECT_NE(problem.find("no skybox faces"), std::string::npos) << problem;
}

TEST_F(SkySource, RefusesPanoramasOfTheWrongShapeOrSize)
{
    ScratchDirectory scratch;
    TopFirstPicture one;
    one.width = one.height = 1;
    one.pixels.assign(3, 200);
    writePicture("one.png", one);
    writePicture("one.jpg", one);
    TopFirstPicture square;
    square.width = square.height = 64;
    square.pixels.assign(64 * 64 * 3, 20);
    writePicture("square.jpg", square);
    // A PNG whose header claims 20000 x 10000 pixels: refused before its pixels are read.
    {
        // Builds one PNG chunk: the length of the data alone, the type, the data, then a CRC-32
        // over type and data, both numbers with the high byte first. A correct CRC leaves the
        // claimed size as the reason for refusal.
        auto chunk = [](const std::string& type, const std::string& data) {
            const std::string body = type + data;
            unsigned crc = 0xFFFFFFFFu;
            for (unsigned char byte : body) {
                crc ^= byte;
                for (int k = 0; k < 8; ++k) crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
            }
            crc ^= 0xFFFFFFFFu;
            std::string out;
            for (int shift = 24; shift >= 0; shift -= 8) out += char(data.size() >> shift & 0xFF);
            out += body;
            for (int shift = 24; shift >= 0; shift -= 8) out += char(crc >> shift & 0xFF);
            return out;
        };
        // Explicit lengths are needed because the strings contain zero bytes, at which a plain
        // literal would end. In the header 0x4E20 is 20000 and 0x2710 is 10000.
        writeWholeFile("huge.png", std::string("\x89PNG\r\n\x1a\n") +
                                       chunk("IHDR", std::string("\0\0\x4e\x20\0\0\x27\x10\x08\x02\0\0\0", 13)) +
                                       chunk("IDAT", std::string("\x78\x9c\x03\0\0\0\0\x01", 8)) + chunk("IEND", ""));
    }
    writeWholeFile("text.png", "not a picture at all");
    // 4096 x 2048 (within the pixel limit) in a file of a few dozen bytes.
    {
        std::string claim = readWholeFile("huge.png");
        // The width starts at byte 16, after the 8-byte signature, the 4-byte length and the
        // 4-byte type, and the height follows at 20. The new values are 0x1000 = 4096 and 0x0800 =
        // 2048.
        claim.replace(16, 8, std::string("\0\0\x10\0\0\0\x08\0", 8));
        unsigned crc = 0xFFFFFFFFu;
        // The header's CRC covers bytes 12 to 28, its type and 13 data bytes, and is stored in
        // bytes 29 to 32. It must be computed again after the size is replaced.
        for (size_t k = 12; k < 29; ++k) {
            crc ^= static_cast<unsigned char>(claim[k]);
            for (int bit = 0; bit < 8; ++bit) crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        }
        crc ^= 0xFFFFFFFFu;
        for (int k = 0; k < 4; ++k) claim[29 + k] = char(crc >> (24 - 8 * k) & 0xFF);
        writeWholeFile("claims.png", claim);
    }
    // Neither missing.jpg nor sky.tga is written. The reason expected for sky.tga is its
    // extension, so that has to be judged before the file is opened.
    const struct {
        const char* path;
        const char* reasonPart;
    } cases[] = {
        {"one.png", "must be twice as wide as high"},
        {"one.jpg", "must be twice as wide as high"},
        {"square.jpg", "64 x 64 pixels"},
        {"huge.png", "20000 x 10000 pixels, more than"},
        {"claims.png", "4096 x 2048 pixels, more than its"},
        {"text.png", "not a readable PNG"},
        {"missing.jpg", "can't open missing.jpg"},
        {"sky.tga", "is not a .jpg, .png, .hdr or .exr picture"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // A fresh string for each case, so that a reason left by the previous one can't satisfy
        // the check.
        std::string problem;
        EXPECT_FALSE(SkyEnvironment::fromPanorama(c.path, problem));
        EXPECT_NE(problem.find(c.reasonPart), std::string::npos) << problem;
    }
}
