// DxfMesh reading: the file start, line limits, layers and levels, normals,
// failures and their messages, hostile input; drawing through feedback and pixels.
#include "geometry/dxf_mesh.h"
#include "app/gl_window.h"
#include "core/load_error.h"
#include "platform/platform_fake.h"
#include "support/dxf_writer.h"
#include "support/feedback_capture.h"
#include "support/gl_test_context.h"
#include "support/live_lists.h"
#include "support/scratch_directory.h"
#include "textures/texture_loader.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <memory>
#include <set>

namespace {

class DxfReading : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureGlContext();
        fakeReset();
        loadError = 0;
        scratch = std::make_unique<ScratchDirectory>();
        std::filesystem::create_directory("data");
    }
    void TearDown() override { scratch.reset(); }

    std::unique_ptr<DxfMesh> readText(const std::string& text)
    {
        writeWholeFile("m.dxf", text);
        fakeReset();
        return std::make_unique<DxfMesh>("m.dxf");
    }
    // Whether loadTexture makes real textures yet (it is a silent stub until
    // the texture loaders exist); tests that need textures skip otherwise.
    bool texturesWork()
    {
        writeWholeFile("data/probe.bmp", bmpBytes(2, 2, 10, 20, 30));
        unsigned int texture = 0;
        if (!loadTexture("probe.bmp", &texture, nullptr)) return false;
        glDeleteTextures(1, &texture);
        return true;
    }

    std::unique_ptr<ScratchDirectory> scratch;
};

int totalFaces(const DxfMesh& mesh)
{
    int total = 0;
    for (const DxfLevel& level : mesh.levels) {
        EXPECT_EQ(level.faceCount, int(level.faces.size()));
        total += level.faceCount;
    }
    return total;
}

void expectOneMessage(const char* text, const char* caption)
{
    ASSERT_EQ(fakeMessageBoxes().size(), 1u);
    const RecordedMessageBox& box = fakeMessageBoxes()[0];
    EXPECT_EQ(box.text, text);
    EXPECT_EQ(box.caption, caption);
    EXPECT_EQ(box.flags, unsigned(boxOk));
    EXPECT_FALSE(box.hasOwner);
}

void expectVec(const Vec3& got, const Vec3& want, float tol = 1e-5f)
{
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

const char* const badStart = "Chybny zaciatok suboru";
const char* const earlyEnd = "Predcasny koniec suboru.";
const char* const noLevels = "Nie je miesto pre dalsie levely";

}  // namespace

TEST_F(DxfReading, FileStart)
{
    const std::string face = dxfFaceText(squareOn("x"));
    struct Case {
        const char* label;
        std::string text;
        const char* message;  // null: none
        int faces;
    } cases[] = {
        {"padded group code", "  0\nSECTION\n" + face + "  0\nEOF\n", nullptr, 1},
        {"CRLF", "0\r\nSECTION\r\n" + dxfFaceText(squareOn("x"), "\r\n") + "0\r\nEOF\r\n", nullptr, 1},
        {"group code of 8 characters", "       0\nSECTION\n  0\nEOF\n", nullptr, 0},
        {"group code 1", "1\nSECTION\n" + face + "  0\nEOF\n", badStart, 0},
        {"first value HEADER", "0\nHEADER\n" + face + "  0\nEOF\n", badStart, 0},
        {"lower-case section", "0\nsection\n  0\nEOF\n", badStart, 0},
        // Lines are read whole: padding of any width stays padding.
        {"group code of 9 characters", "        0\nSECTION\n  0\nEOF\n", nullptr, 0},
        {"empty file", "", earlyEnd, 0},
        {"only a group code", "0\n", earlyEnd, 0},
        {"group code without line end", "0", earlyEnd, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        loadError = 0;
        std::unique_ptr<DxfMesh> mesh = readText(c.text);
        if (c.message)
            expectOneMessage(c.message, "Chyba");
        else
            EXPECT_TRUE(fakeMessageBoxes().empty());
        EXPECT_EQ(loadError, c.message ? 1 : 0);
        const ReadRefusal refusal = !c.message              ? ReadRefusal::none
                                    : c.message == badStart ? ReadRefusal::wrongFormat
                                                            : ReadRefusal::endedEarly;
        EXPECT_EQ(mesh->readResult().refusal, refusal);
        EXPECT_EQ(mesh->readResult().cause.empty(), !c.message) << mesh->readResult().cause;
        EXPECT_EQ(totalFaces(*mesh), c.faces);
    }
}

TEST_F(DxfReading, MissingFileSetsLoadErrorSilently)
{
    // A directory where the file should be counts as a missing file.
    std::filesystem::create_directories("folder.dxf");
    for (const char* path : {"no-such-file.dxf", "folder.dxf"}) {
        SCOPED_TRACE(path);
        fakeReset();
        loadError = 0;
        DxfMesh mesh(path);
        EXPECT_TRUE(fakeMessageBoxes().empty());
        EXPECT_EQ(loadError, 1);
        EXPECT_EQ(mesh.readResult().refusal, ReadRefusal::notOpened);
        EXPECT_NE(mesh.readResult().cause.find(path), std::string::npos) << mesh.readResult().cause;
        EXPECT_EQ(totalFaces(mesh), 0);
    }
}

TEST_F(DxfReading, LoadErrorIsNeverCleared)
{
    loadError = 1;
    writeWholeFile("ok.dxf", dxfText({squareOn("x")}));
    DxfMesh mesh("ok.dxf");
    EXPECT_EQ(loadError, 1);
}

TEST_F(DxfReading, LayersMakeLevelsInOrderOfFirstUse)
{
    DxfTestFace bare = squareOn("");
    bare.noLayer = true;
    std::unique_ptr<DxfMesh> mesh = readText(dxfText({
        squareOn("wall"),
        bare,
        squareOn("Wall"),
        squareOn("wall"),
        squareOn("my layer"),
        squareOn("mylayer"),
        squareOn("my\tlayer"),
        bare,
    }));
    EXPECT_TRUE(fakeMessageBoxes().empty());
    EXPECT_EQ(loadError, 0);
    struct Expected {
        const char* name;
        int faces;
    } expected[] = {{"wall", 2}, {"", 2}, {"Wall", 1}, {"mylayer", 2}, {"my\tlayer", 1}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(mesh->levels[i].name, expected[i].name);
        EXPECT_EQ(mesh->levels[i].faceCount, expected[i].faces);
    }
    EXPECT_EQ(mesh->levels[5].faceCount, 0);
    // Level 1 collects the faces without a layer and is never textured; the
    // stub or missing images leave the named levels untextured too.
    EXPECT_FALSE(mesh->levels[1].named);
}

TEST_F(DxfReading, CornersAndNormals)
{
    struct Case {
        const char* label;
        Vec3 corners[4];
        Vec3 normal;
    } cases[] = {
        {"unit square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 0, 1}},
        {"clockwise square", {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, {0, 0, -1}},
        {"triangle, fourth = third", {{0, 0, 0}, {0, 0, 2}, {0, 3, 2}, {0, 3, 2}}, {-1, 0, 0}},
        {"fourth corner takes no part", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {5, -7, 9}}, {0, 0, 1}},
        {"collinear first three", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {0, 1, 0}}, {0, 0, 0}},
        {"repeated first corner", {{1, 2, 3}, {1, 2, 3}, {4, 0, 0}, {0, 4, 0}}, {0, 0, 0}},
        {"slanted", {{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}}, {0, -1, 0}},
    };
    std::vector<DxfTestFace> faces;
    for (const Case& c : cases) {
        DxfTestFace face;
        face.layer = "l";
        for (int k = 0; k < 4; ++k) face.corners[k] = c.corners[k];
        faces.push_back(face);
    }
    std::unique_ptr<DxfMesh> mesh = readText(dxfText(faces));
    ASSERT_EQ(mesh->levels[0].faceCount, int(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].label);
        const DxfFace& face = mesh->levels[0].faces[i];
        for (int k = 0; k < 4; ++k) expectVec(face.corners[k], cases[i].corners[k]);
        expectVec(face.normal, cases[i].normal);
    }
}

TEST_F(DxfReading, EntitiesAreFoundAmongOtherSections)
{
    // Header values, a table and other entities are passed over line by line.
    std::string text =
        "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  0\nENDSEC\n"
        "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n 70\n     1\n  0\nLAYER\n  2\nred\n"
        " 70\n     0\n 62\n     1\n  6\nCONTINUOUS\n  0\nENDTAB\n  0\nENDSEC\n"
        "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\nred\n 10\n0.0\n 20\n0.0\n 30\n0.0\n"
        " 11\n1.0\n 21\n1.0\n 31\n1.0\n" +
        dxfFaceText(squareOn("red")) +
        // Group codes before the layer (colour, handle) are passed over.
        "  0\n3DFACE\n  5\n2F\n 62\n     3\n  8\nred\n" +
        dxfFaceText(squareOn("red")).substr(std::string("  0\n3DFACE\n  8\nred\n").size()) + "  0\nENDSEC\n  0\nEOF\n";
    std::unique_ptr<DxfMesh> mesh = readText(text);
    EXPECT_TRUE(fakeMessageBoxes().empty());
    EXPECT_EQ(mesh->levels[0].faceCount, 2);
    EXPECT_STREQ(mesh->levels[0].name, "red");
    EXPECT_EQ(totalFaces(*mesh), 2);
}

TEST_F(DxfReading, UnderscoresBecomeDots)
{
    std::unique_ptr<DxfMesh> mesh = readText(dxfText({squareOn("sky_box_jpg"), squareOn("plain")}));
    EXPECT_STREQ(mesh->levels[0].name, "sky.box.jpg");
    EXPECT_STREQ(mesh->levels[1].name, "plain");
    // Neither image exists (or has a known extension): both levels end untextured,
    // silently and without loadError.
    EXPECT_FALSE(mesh->levels[0].named);
    EXPECT_FALSE(mesh->levels[1].named);
    EXPECT_EQ(loadError, 0);
}

TEST_F(DxfReading, LongLayerNamesAreCut)
{
    const std::string first(31, 'a');
    std::unique_ptr<DxfMesh> mesh =
        readText(dxfText({squareOn(first + "_one"), squareOn(first + "_two"), squareOn(first)}));
    EXPECT_TRUE(fakeMessageBoxes().empty());
    // All three names agree in their first 31 characters: one level.
    EXPECT_STREQ(mesh->levels[0].name, first.c_str());
    EXPECT_EQ(mesh->levels[0].faceCount, 3);
    EXPECT_EQ(mesh->levels[1].faceCount, 0);
}

TEST_F(DxfReading, FileEndingEarly)
{
    std::string complete = dxfText({squareOn("a_bmp"), squareOn("b_bmp")});
    std::string withoutEof = dxfText({squareOn("a_bmp"), squareOn("b_bmp")}, {"\n", false});
    size_t secondFace = complete.find("3DFACE", complete.find("3DFACE") + 1);
    struct Case {
        const char* label;
        std::string text;
        int faces;
        bool texturesTried;  // the "_" replacement shows that textures were loaded
    } cases[] = {
        {"no EOF line", withoutEof, 2, true},
        {"inside the second face's coordinates", complete.substr(0, complete.find(" 22", secondFace)), 1, false},
        {"right after 3DFACE", complete.substr(0, secondFace + 7), 1, false},
        {"after the layer group code", complete.substr(0, complete.find("  8", secondFace) + 4), 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        loadError = 0;
        std::unique_ptr<DxfMesh> mesh = readText(c.text);
        if (c.texturesTried) {
            // The reader's own message comes first; the missing level images
            // then get the texture loader's messages.
            ASSERT_GE(fakeMessageBoxes().size(), 1u);
            EXPECT_EQ(fakeMessageBoxes()[0].text, earlyEnd);
            EXPECT_EQ(fakeMessageBoxes()[0].caption, "Chyba");
        } else {
            expectOneMessage(earlyEnd, "Chyba");
        }
        EXPECT_EQ(loadError, 1);
        EXPECT_EQ(mesh->readResult().refusal, ReadRefusal::endedEarly);
        EXPECT_EQ(totalFaces(*mesh), c.faces);
        EXPECT_STREQ(mesh->levels[0].name, c.texturesTried ? "a.bmp" : "a_bmp");
    }
}

TEST_F(DxfReading, AllLevelsTaken)
{
    std::vector<DxfTestFace> faces;
    for (int i = 0; i < DxfMesh::levelCount; ++i) faces.push_back(squareOn("layer" + std::to_string(i)));
    faces.push_back(squareOn("layer7"));  // an existing layer is still accepted
    std::string prefix = dxfText(faces, {"\n", false});
    prefix = prefix.substr(0, prefix.rfind("  0\nENDSEC"));
    DxfTestFace bare = squareOn("");
    bare.noLayer = true;
    struct Case {
        const char* label;
        DxfTestFace extra;
    } cases[] = {{"new layer", squareOn("one more")}, {"no layer", bare}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        loadError = 0;
        // The face after the refused one is not read any more.
        std::unique_ptr<DxfMesh> mesh =
            readText(prefix + dxfFaceText(c.extra) + dxfFaceText(squareOn("layer3")) + "  0\nEOF\n");
        expectOneMessage(noLevels, "ERROR");
        EXPECT_EQ(loadError, 1);
        EXPECT_EQ(mesh->readResult().refusal, ReadRefusal::noLevelLeft);
        EXPECT_EQ(totalFaces(*mesh), DxfMesh::levelCount + 1);
        EXPECT_EQ(mesh->levels[7].faceCount, 2);
        EXPECT_EQ(mesh->levels[3].faceCount, 1);
        // Reading stopped before the textures: no level has tried (and lost) its image.
        EXPECT_TRUE(mesh->levels[0].named);
    }
}

TEST_F(DxfReading, LevelTextureOutsideTheTable)
{
    std::unique_ptr<DxfMesh> mesh = readText(dxfText({squareOn("x")}));
    for (unsigned int index : {150u, 151u, 1000u, unsigned(UINT_MAX)})
        EXPECT_EQ(mesh->levelTexture(index), 0u) << index;
    mesh->levels[149].texture = 77;
    EXPECT_EQ(mesh->levelTexture(149), 77u);
    mesh->levels[149].texture = 0;
}

TEST_F(DxfReading, HostileInputEndsCleanly)
{
    std::string nulls("  0\nSECTION\n  0\n3DFACE\n  8\n", 27);
    nulls += std::string("\0\0ab\0", 5) + "\n 10\n";
    std::string garbage;
    for (int i = 0; i < 4000; ++i) garbage += char((i * 7919) % 256);
    struct Case {
        const char* label;
        std::string text;
    } cases[] = {
        {"NUL bytes in a layer name", nulls + "1\n"},
        {"binary garbage after the start", "0\nSECTION\n" + garbage},
        {"one huge line", "0\nSECTION\n" + std::string(1 << 20, 'x')},
        {"3DFACE at the very end", "0\nSECTION\n  0\n3DFACE"},
        {"odd numbers",
         "0\nSECTION\n  0\n3DFACE\n  8\nn\n 10\nnan\n 20\n1e999\n 30\n-1e999\n 11\n0x1p3\n"
         " 21\n--1\n 31\n.\n 12\ninf\n 22\n\n 32\n1e-999\n 13\n+\n 23\ne5\n 33\n1e\n  0\nEOF\n"},
        {"lone carriage returns", "0\rSECTION\r\r\n0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::unique_ptr<DxfMesh> mesh = readText(c.text);
        EXPECT_LE(fakeMessageBoxes().size(), 1u);
        mesh->draw(2);
    }
}

TEST_F(DxfReading, EveryTruncation)
{
    // Every prefix of a small file ends in exactly one message, and the faces
    // read so far only grow; only the prefixes holding the whole "EOF" line pass.
    DxfTestFace bare = squareOn("");
    bare.noLayer = true;
    const std::string whole = dxfText({squareOn("a"), bare, squareOn("b")});
    int previousFaces = 0;
    for (size_t length = 0; length <= whole.size(); ++length) {
        SCOPED_TRACE(length);
        std::string prefix = whole.substr(0, length);
        loadError = 0;
        std::unique_ptr<DxfMesh> mesh = readText(prefix);
        bool complete = length + 1 >= whole.size();
        EXPECT_EQ(fakeMessageBoxes().size(), complete ? 0u : 1u);
        EXPECT_EQ(loadError, complete ? 0 : 1);
        int faces = totalFaces(*mesh);
        EXPECT_GE(faces, previousFaces);
        previousFaces = faces;
    }
    EXPECT_EQ(previousFaces, 3);
}

namespace {

DxfTestFace faceWith(const std::string& layer, std::vector<int> codes, Vec3 a, Vec3 b, Vec3 c, Vec3 d)
{
    DxfTestFace face;
    face.layer = layer;
    face.codes = std::move(codes);
    face.corners[0] = a, face.corners[1] = b, face.corners[2] = c, face.corners[3] = d;
    return face;
}

std::vector<int> threeCornerCodes() { return {10, 20, 30, 11, 21, 31, 12, 22, 32}; }

// What other programs write: comments, corners in other orders, triangles
// with three corners, an odd count of reversed faces.
std::string otherProgramsFile()
{
    std::vector<DxfTestFace> faces = {
        faceWith("lw", lightWaveCornerCodes(), {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}),
        faceWith("lw", lightWaveCornerCodes(), {0, 0, 1}, {0, 2, 1}, {2, 2, 1}, {2, 0, 1}),
        faceWith("lw", lightWaveCornerCodes(), {3, 0, 0}, {3, 0, 4}, {3, 5, 4}, {3, 5, 0}),
        faceWith("tri", threeCornerCodes(), {0, 0, 0}, {0, 0, 2}, {0, 3, 2}, {9, 9, 9}),
    };
    return dxfCommented("written by a test", dxfText(faces));
}

}  // namespace

TEST_F(DxfReading, FacesFromOtherPrograms)
{
    const Vec3 o(0, 0, 0), x(1, 0, 0), xy(1, 1, 0), y(0, 1, 0);
    std::vector<int> axisFirst = {10, 11, 12, 13, 20, 21, 22, 23, 30, 31, 32, 33};
    std::vector<int> commented = {10, 999, 20, 30, 11, 21, 31, 999, 12, 22, 32, 13, 23, 33, 999};
    std::vector<int> repeated = lightWaveCornerCodes();
    repeated.insert(repeated.begin(), {10, 20});  // written twice: the later value counts
    std::vector<int> noSecond = {10, 20, 30, 12, 22, 32, 13, 23, 33};
    std::vector<int> noZ = {10, 20, 11, 21, 31, 12, 22, 32, 13, 23, 33};
    struct Expected {
        const char* layer;
        Vec3 corners[4];
        Vec3 normal;
    };
    struct Case {
        const char* label;
        std::string text;
        std::vector<Expected> faces;  // in level 0, then level 1
    } cases[] = {
        {"comment pairs open the file",
         dxfCommented("first\n999\nsecond", dxfText({squareOn("a")})),
         {{"a", {o, x, xy, y}, {0, 0, 1}}}},
        {"a comment longer than a line",
         dxfCommented(std::string(300, 'c'), dxfText({squareOn("a")})),
         {{"a", {o, x, xy, y}, {0, 0, 1}}}},
        {"comments inside a face", dxfText({faceWith("a", commented, o, x, xy, y)}), {{"a", {o, x, xy, y}, {0, 0, 1}}}},
        {"fourth corner first",
         dxfText({faceWith("a", lightWaveCornerCodes(), o, x, xy, y)}),
         {{"a", {o, x, xy, y}, {0, 0, 1}}}},
        {"by axis", dxfText({faceWith("a", axisFirst, o, y, xy, x)}), {{"a", {o, y, xy, x}, {0, 0, -1}}}},
        {"three corners: the fourth is the third",
         dxfText({faceWith("a", threeCornerCodes(), o, x, xy, {5, 5, 5})}),
         {{"a", {o, x, xy, xy}, {0, 0, 1}}}},
        {"a code given twice", dxfText({faceWith("a", repeated, o, x, xy, y)}), {{"a", {o, x, xy, y}, {0, 0, 1}}}},
        // The face without a second corner is skipped; the next one is read whole.
        {"second corner missing",
         dxfText({faceWith("a", noSecond, o, x, xy, y), faceWith("b", lightWaveCornerCodes(), o, x, xy, y)}),
         {{"b", {o, x, xy, y}, {0, 0, 1}}}},
        {"an axis missing is 0", dxfText({faceWith("a", noZ, {0, 0, 3}, x, xy, y)}), {{"a", {o, x, xy, y}, {0, 0, 1}}}},
        {"an odd count of reversed faces, a triangle, a comment",
         otherProgramsFile(),
         {{"lw", {o, x, xy, y}, {0, 0, 1}},
          {"lw", {{0, 0, 1}, {0, 2, 1}, {2, 2, 1}, {2, 0, 1}}, {0, 0, -1}},
          {"lw", {{3, 0, 0}, {3, 0, 4}, {3, 5, 4}, {3, 5, 0}}, {-1, 0, 0}},
          {"tri", {o, {0, 0, 2}, {0, 3, 2}, {0, 3, 2}}, {-1, 0, 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        loadError = 0;
        std::unique_ptr<DxfMesh> mesh = readText(c.text);
        EXPECT_TRUE(fakeMessageBoxes().empty());
        EXPECT_EQ(loadError, 0);
        ASSERT_EQ(totalFaces(*mesh), int(c.faces.size()));
        int level = 0, index = 0;
        for (const Expected& want : c.faces) {
            if (index == mesh->levels[level].faceCount) ++level, index = 0;
            EXPECT_STREQ(mesh->levels[level].name, want.layer);
            const DxfFace& got = mesh->levels[level].faces[size_t(index++)];
            for (int k = 0; k < 4; ++k) expectVec(got.corners[k], want.corners[k]);
            expectVec(got.normal, want.normal);
        }
    }
}

namespace {

// A face whose first corner's x is written as `x` (one line) and every other
// value as 1.5, on layer `layer`.
std::string faceWithFirstX(const std::string& layer, const std::string& x)
{
    std::string text = "  0\nSECTION\n  0\n3DFACE\n  8\n" + layer + "\n 10\n" + x + "\n";
    for (const char* code : {"20", "30", "11", "21", "31", "12", "22", "32", "13", "23", "33"})
        text += std::string(" ") + code + "\n1.5\n";
    return text + "  0\nEOF\n";
}

}  // namespace

// Lines are read whole up to 2049 characters, the format's own limit: numbers
// of any length, layer names cut to 31 characters. A longer line keeps its
// first 2049 characters and the rest of it is passed over, so the lines after
// it stay in their pairs.
TEST_F(DxfReading, LinesUpToTheFormatsLimitAreReadWhole)
{
    const std::string digits17 = "-1.2345678901234567E+002";
    struct Case {
        const char* label;
        std::string layer, x;
        float firstX;
        std::string level;
    } cases[] = {
        {"17 significant digits and an exponent", "l", digits17, -123.45678901234567f, "l"},
        {"a number of 40 characters", "l", "+" + std::string(36, '0') + "2.5", 2.5f, "l"},
        {"a number of 2049 characters", "l", std::string(2047, '0') + "25", 25, "l"},
        {"a number of 2050 characters: its first 2049 count", "l", std::string(2048, '0') + "25", 2, "l"},
        {"a layer name of 99 characters", std::string(99, 'n'), "4", 4, std::string(31, 'n')},
        {"a layer name of 2050 characters", std::string(2050, 'n'), "4", 4, std::string(31, 'n')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        testing::internal::CaptureStderr();
        std::unique_ptr<DxfMesh> mesh = readText(faceWithFirstX(c.layer, c.x));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_TRUE(fakeMessageBoxes().empty());
        ASSERT_EQ(totalFaces(*mesh), 1);
        EXPECT_EQ(mesh->levels[0].name, c.level);
        EXPECT_EQ(mesh->levels[0].faces[0].corners[0].x, c.firstX);
        expectVec(mesh->levels[0].faces[0].corners[3], Vec3(1.5f, 1.5f, 1.5f));
    }

    // A "3DFACE" at the end of a long comment is no marker, however long the
    // comment (before, a line split after 99 characters and its rest counted).
    for (size_t length : {99u, 2049u, 3000u}) {
        SCOPED_TRACE(length);
        const std::string body = dxfFaceText(squareOn("l")).substr(std::string("  0\n3DFACE\n").size());
        EXPECT_EQ(
            totalFaces(*readText("  0\nSECTION\n999\n" + std::string(length, 'c') + "3DFACE\n" + body + "  0\nEOF\n")),
            0);
    }
}

// Line ends: LF, CR LF and a CR alone (as classic Mac OS wrote them) read alike.
TEST_F(DxfReading, EveryLineEndReadsAlike)
{
    const std::vector<DxfTestFace> faces = {squareOn("a"), squareOn("b"), squareOn("a")};
    for (const char* end : {"\n", "\r\n", "\r"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(end)));
        DxfTestOptions options;
        options.lineEnd = end;
        std::unique_ptr<DxfMesh> mesh = readText(dxfText(faces, options));
        EXPECT_TRUE(fakeMessageBoxes().empty());
        EXPECT_TRUE(mesh->readResult().read());
        EXPECT_STREQ(mesh->levels[0].name, "a");
        EXPECT_EQ(mesh->levels[0].faceCount, 2);
        EXPECT_STREQ(mesh->levels[1].name, "b");
        EXPECT_EQ(mesh->levels[1].faceCount, 1);
        expectVec(mesh->levels[1].faces[0].corners[2], Vec3(1, 1, 0));
    }
}

// A face that has to be left out says so on standard error, with the file and
// the line; the faces around it are read. Spaces before a group code are what
// writers put there; a tab makes the line no group code.
TEST_F(DxfReading, AFaceLeftOutSaysSo)
{
    const std::string good = dxfFaceText(squareOn("g"));
    std::string tabbed = dxfFaceText(squareOn("t"));
    tabbed.replace(tabbed.find(" 20\n"), 4, "\t20\n");
    std::string spaced = dxfFaceText(squareOn("s"));
    spaced.replace(spaced.find(" 20\n"), 4, "      20\n");
    struct Case {
        const char* label;
        std::string face;
        const char* said;  // empty: the face is read
    } cases[] = {
        {"spaces before a code", spaced, ""},
        {"a tab before a code", tabbed, "m.dxf: line 9, \"\t20\", is no group code"},
        {"no second corner", dxfFaceText(faceWith("n", {10, 20, 30, 12, 22, 32}, {}, {}, {1, 1, 0}, {})),
         "m.dxf: the 3DFACE ending at line 18 lacks its first, second or third corner"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        testing::internal::CaptureStderr();
        std::unique_ptr<DxfMesh> mesh = readText("  0\nSECTION\n" + c.face + good + "  0\nEOF\n");
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(fakeMessageBoxes().empty());
        EXPECT_EQ(loadError, 0);
        if (c.said[0]) {
            EXPECT_NE(said.find(c.said), std::string::npos) << said;
            EXPECT_NE(said.find("left out"), std::string::npos) << said;
            EXPECT_EQ(totalFaces(*mesh), 1);
            EXPECT_STREQ(mesh->levels[0].name, "g");
        } else {
            EXPECT_EQ(said, "");
            EXPECT_EQ(totalFaces(*mesh), 2);
        }
    }
}

// The corner codes are 10..13, 20..23 and 30..33: the fourth corner is the
// last one a code names, and codes 14..19, 24..29 and 34..39 are pairs like
// any other, passed over without touching a corner (past the four corners
// they would write beyond the face's values, which the sanitizer build sees).
TEST_F(DxfReading, CornerCodesEndAtTheFourthCorner)
{
    for (int code : {13, 23, 33, 14, 19, 24, 29, 34, 39}) {
        SCOPED_TRACE(code);
        // The unit square, and then the pair (code, 7).
        const std::string face = dxfFaceText(squareOn("c")) + " " + std::to_string(code) + "\n7\n";
        std::unique_ptr<DxfMesh> mesh = readText("  0\nSECTION\n" + face + "  0\nEOF\n");
        ASSERT_EQ(totalFaces(*mesh), 1);
        const DxfFace& read = mesh->levels[0].faces[0];
        Vec3 fourth(0, 1, 0);
        if (code == 13) fourth.x = 7;
        if (code == 23) fourth.y = 7;
        if (code == 33) fourth.z = 7;
        expectVec(read.corners[0], Vec3(0, 0, 0));
        expectVec(read.corners[1], Vec3(1, 0, 0));
        expectVec(read.corners[2], Vec3(1, 1, 0));
        expectVec(read.corners[3], fourth);
    }
}

// Cut at every byte and mangled at random, the other programs' file still
// ends in at most one message of the reader's; every corner read is one the
// file wrote, never a value taken from a neighbouring entity.
TEST_F(DxfReading, OtherProgramsFileCutAndMangled)
{
    const std::string whole = otherProgramsFile();
    auto written = [](float v) {
        for (float w : {0.f, 1.f, 2.f, 3.f, 4.f, 5.f})
            if (v == w) return true;
        return false;
    };
    int previousFaces = 0;
    for (size_t length = 0; length <= whole.size(); ++length) {
        SCOPED_TRACE(length);
        std::unique_ptr<DxfMesh> mesh = readText(whole.substr(0, length));
        EXPECT_LE(fakeMessageBoxes().size(), 1u);
        int faces = totalFaces(*mesh);
        EXPECT_GE(faces, previousFaces);
        previousFaces = faces;
        for (const DxfLevel& level : mesh->levels)
            for (const DxfFace& face : level.faces)
                for (const Vec3& corner : face.corners)
                    EXPECT_TRUE(written(corner.x) && written(corner.y) && written(corner.z));
    }
    EXPECT_EQ(previousFaces, 4);

    uint32_t seed = 99;
    auto next = [&seed](uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    const char alphabet[] = "0123\n 9-.e3DFACE8";
    for (int round = 0; round < 300; ++round) {
        std::string bytes = whole;
        for (uint32_t k = 1 + next(5); k > 0; --k)
            bytes[next(uint32_t(bytes.size()))] = alphabet[next(sizeof alphabet - 1)];
        std::unique_ptr<DxfMesh> mesh = readText(bytes);
        EXPECT_LE(totalFaces(*mesh), 5) << round;
        mesh->draw(2);
    }
}

// Real textures: these run once loadTexture makes textures.
TEST_F(DxfReading, NamedLevelsGetTheirTextures)
{
    if (!texturesWork()) GTEST_SKIP() << "loadTexture makes no textures yet";
    writeWholeFile("data/red.bmp", bmpBytes(4, 4, 255, 0, 0));
    DxfTestFace bare = squareOn("");
    bare.noLayer = true;
    for (bool endMarker : {true, false}) {
        SCOPED_TRACE(endMarker ? "with EOF" : "without EOF");
        std::unique_ptr<DxfMesh> mesh =
            readText(dxfText({squareOn("red_bmp"), squareOn("missing_bmp"), bare, squareOn("0")}, {"\n", endMarker}));
        EXPECT_TRUE(mesh->levels[0].named);
        EXPECT_NE(mesh->levelTexture(0), 0u);
        EXPECT_TRUE(glIsTexture(mesh->levelTexture(0)));
        EXPECT_FALSE(mesh->levels[1].named);  // its image is missing
        EXPECT_FALSE(mesh->levels[2].named);  // faces without a layer
        EXPECT_FALSE(mesh->levels[3].named);  // "0" names no image
        unsigned int texture = mesh->levelTexture(0);
        mesh.reset();
        EXPECT_FALSE(glIsTexture(texture)) << "the mesh deletes its textures";
    }
}

// Drawing: strips observed through feedback, texturing observed through pixels.
class DxfDrawing : public DxfReading {
protected:
    unsigned int makeTexture(unsigned char r, unsigned char g, unsigned char b)
    {
        unsigned int texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        const unsigned char texel[3] = {r, g, b};
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, texel);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        return texture;
    }
};

TEST_F(DxfDrawing, StripOrderTextureCoordinatesAndNormal)
{
    DxfTestFace face;
    face.layer = "l";
    face.corners[0] = Vec3(1, 2, 3);
    face.corners[1] = Vec3(4, 2, 3);
    face.corners[2] = Vec3(4, 5, 3);
    face.corners[3] = Vec3(-2, 5, 1);
    std::unique_ptr<DxfMesh> mesh = readText(dxfText({face}));
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    std::vector<FeedbackPrimitive> triangles = captureFeedback([&] { mesh->draw(1); });
    ASSERT_EQ(triangles.size(), 2u);
    std::vector<FeedbackVertex> strip = stripVertices(triangles, 0, 2);
    const int corner[4] = {1, 0, 2, 3};
    const float st[4][2] = {{1, 0}, {0, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        expectVec(strip[k].position, face.corners[corner[k]], 1e-4f);
        EXPECT_FLOAT_EQ(strip[k].texture[0], st[k][0]);
        EXPECT_FLOAT_EQ(strip[k].texture[1], st[k][1]);
    }
    // Normals are seen through texture generation, which GL applies only while
    // texturing is on: treat the level as textured, mode 2 keeps the probe's texture.
    mesh->levels[0].named = true;
    std::vector<FeedbackVertex> normals = feedbackVertices(captureNormals([&] { mesh->draw(2); }));
    ASSERT_EQ(normals.size(), 6u);
    for (const FeedbackVertex& v : normals) expectVec(Vec3(v.texture[0], v.texture[1], v.texture[2]), Vec3(0, 0, 1));
}

TEST_F(DxfDrawing, TexturingPerLevelAndMode)
{
    // Level 0 covers the left half of the view, level 1 the right half.
    DxfTestFace left, right;
    left.layer = "textured";
    right.layer = "plain";
    const Vec3 l[4] = {{-1, -1, 0}, {0, -1, 0}, {0, 1, 0}, {-1, 1, 0}};
    const Vec3 r[4] = {{0, -1, 0}, {1, -1, 0}, {1, 1, 0}, {0, 1, 0}};
    for (int k = 0; k < 4; ++k) left.corners[k] = l[k], right.corners[k] = r[k];
    std::unique_ptr<DxfMesh> mesh = readText(dxfText({left, right}));
    unsigned int own = makeTexture(255, 0, 0);
    unsigned int callers = makeTexture(0, 0, 255);
    // As if level 0's image had loaded; level 1's did not.
    mesh->levels[0].named = true;
    mesh->levels[0].texture = own;
    ASSERT_FALSE(mesh->levels[1].named);

    glViewport(0, 0, 800, 600);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    auto pixel = [](int x) {
        unsigned char rgb[3];
        glReadPixels(x, 300, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
        return (rgb[0] << 16) | (rgb[1] << 8) | rgb[2];
    };
    struct Case {
        int mode;
        int leftColour;
        int rightColour;  // the untextured level: the caller's colour, or mode 3's caller's map
        unsigned int boundAfter;
    } cases[] = {{1, 0xFF0000, 0x00FF00, own}, {2, 0x0000FF, 0x00FF00, callers}, {3, 0x0000FF, 0x0000FF, callers}};
    // Drawn as read, then replayed from the lists prepare() recorded.
    for (bool prepared : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "mode " << c.mode << (prepared ? ", prepared" : ""));
            if (prepared) mesh->prepare();
            glClear(GL_COLOR_BUFFER_BIT);
            glColor3ub(0, 255, 0);
            glBindTexture(GL_TEXTURE_2D, callers);
            glDisable(GL_TEXTURE_2D);
            mesh->draw(c.mode);
            EXPECT_EQ(pixel(200), c.leftColour);
            EXPECT_EQ(pixel(600), c.rightColour);
            EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
            GLint bound = 0;
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
            EXPECT_EQ(unsigned(bound), c.boundAfter);
        }
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glDeleteTextures(1, &callers);  // `own` goes with the mesh
}

TEST_F(DxfDrawing, EmptyMeshDrawsNothingAndLeavesTexturingOn)
{
    DxfMesh mesh("no-such-file.dxf");
    for (bool prepared : {false, true}) {
        if (prepared) mesh.prepare();
        glDisable(GL_TEXTURE_2D);
        EXPECT_TRUE(captureFeedback([&] { mesh.draw(1); }).empty());
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    }
}

TEST_F(DxfDrawing, ThePreparedListsGoWithTheMesh)
{
    const std::set<unsigned int> before = liveDisplayLists();
    DxfTestFace face;
    face.layer = "l";
    std::unique_ptr<DxfMesh> mesh = readText(dxfText({face}));
    mesh->prepare();
    EXPECT_EQ(liveDisplayLists().size(), before.size() + 3) << "one list per mode";
    mesh->prepare();
    EXPECT_EQ(liveDisplayLists().size(), before.size() + 3) << "preparing again replaces them";
    mesh.reset();
    EXPECT_EQ(liveDisplayLists(), before);
}
