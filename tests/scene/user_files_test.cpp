// The user's own model and environment in the Scene: another program's 3DS or
// DXF file in the teapot's place, fitted to its size, shown mirror-like; a
// DXF cube in place of the environment with its pictures beside it; files
// that can't be read fail the Scene.
#include "core/user_files.h"
#include "core/load_error.h"
#include "geometry/dxf_mesh.h"
#include "geometry/model3ds.h"
#include "geometry/model_fit.h"
#include "platform/platform_fake.h"
#include "scene/frame_state.h"
#include "scene_fixture.h"
#include "support/foreign_files.h"
#include "support/image_files.h"
#include "support/scratch_directory.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const unsigned char orange[3] = {250, 140, 20};

class UserFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        frameState = FrameState();
        fs::create_directories("models/maps");
        // The model names HULL.PNG; the file beside it is hull.png.
        writeWholeFile("models/hull.png", encodePng(4, 4, twoBandPicture(4, 4, 2, orange, orange)));
        writeWholeFile("models/box.3ds", foreignBox3ds("HULL.PNG", "SAIL.JPG"));
        writeWholeFile("models/cube.dxf", foreignCubeDxf("shiny"));
    }
    void TearDown() override
    {
        fixture.destroy();
        userModelPath.clear();
        userEnvironmentPath.clear();
        userModelZUp = false;
        userFileFailed = false;
        frameState = FrameState();
    }

    // The colour at the middle of the frame's picture.
    std::array<int, 3> centrePixel()
    {
        unsigned char rgb[3] = {};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(400, 300, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
        return {rgb[0], rgb[1], rgb[2]};
    }

    ScratchDirectory scratch{true};
    SceneFixture fixture;
};

void expectFitted(const Bounds& bounds, const Vec3& side)
{
    ASSERT_FALSE(bounds.empty);
    const Vec3 got = bounds.high - bounds.low;
    EXPECT_NEAR(got.x, side.x, 1e-4f);
    EXPECT_NEAR(got.y, side.y, 1e-4f);
    EXPECT_NEAR(got.z, side.z, 1e-4f);
    const Vec3 centre = bounds.centre();
    EXPECT_NEAR(centre.x, 0, 1e-4f);
    EXPECT_NEAR(centre.y, 0, 1e-4f);
    EXPECT_NEAR(centre.z, 0, 1e-4f);
}

}  // namespace

// Stored z up, 10 long and far from the origin: turned y up, centred, its
// longest side the teapot's 4; shown instead of the teapot, with a missing
// second texture only warned about.
TEST_F(UserFiles, AnotherProgramsModelTakesTheTeapotsPlace)
{
    for (bool zUp : {false, true}) {
        SCOPED_TRACE(zUp ? "z up" : "y up");
        userModelPath = "models/box.3ds";
        userModelZUp = zUp;
        ASSERT_TRUE(fixture.build());
        EXPECT_TRUE(fakeMessageBoxes().empty());
        EXPECT_FALSE(userFileFailed);
        Scene& scene = *fixture.scene;
        ASSERT_NE(scene.teapotModel, nullptr);
        EXPECT_EQ(scene.userMesh, nullptr);
        const ModelData3ds& model = scene.teapotModel->modelData;
        ASSERT_EQ(model.materialCount, 2);
        EXPECT_EQ(model.objects[0].faceCount, 12);
        EXPECT_TRUE(model.objects[0].textured);
        // The upper-case name found the lower-case file; the missing one made no texture.
        EXPECT_TRUE(glIsTexture(scene.teapotModel->textures[0]));
        EXPECT_EQ(scene.teapotModel->textures[1], 0u);
        expectFitted(boundsOf(model), zUp ? Vec3(0.8f, 4, 1.6f) : Vec3(0.8f, 1.6f, 4));
        // Normals turn with the box: the corners that were on top (+z) now
        // on top (+y) have normals with an upward part.
        const Object3ds& box = model.objects[0];
        for (size_t i = 0; i < box.vertices.size(); ++i) {
            const float up = zUp ? box.vertices[i].y : box.vertices[i].z;
            const float normalUp = zUp ? box.normals[i].y : box.normals[i].z;
            if (up > 1.9f) {
                EXPECT_GT(normalUp, 0.01f) << i;
            }
        }

        // Drawn as object 2 in front of the environment: the middle of the
        // picture shows the box, not what the environment alone shows there.
        frameState.objectIndex = 8;
        fixture.frame();
        std::array<int, 3> environment = centrePixel();
        frameState.objectIndex = 2;
        fixture.frame();
        EXPECT_NE(centrePixel(), environment);
        fixture.destroy();
    }
}

TEST_F(UserFiles, ADxfModelTakesTheTeapotsPlace)
{
    userModelPath = "models/cube.dxf";
    ASSERT_TRUE(fixture.build());
    EXPECT_TRUE(fakeMessageBoxes().empty());
    Scene& scene = *fixture.scene;
    EXPECT_EQ(scene.teapotModel, nullptr);
    ASSERT_NE(scene.userMesh, nullptr);
    EXPECT_EQ(scene.userMesh->levels[0].faceCount, 7);
    expectFitted(boundsOf(*scene.userMesh), Vec3(4, 4, 4));
    frameState.objectIndex = 8;
    fixture.frame();
    std::array<int, 3> environment = centrePixel();
    frameState.objectIndex = 2;
    fixture.frame();
    EXPECT_NE(centrePixel(), environment);
}

// Every map the frame can bind made one colour, so whatever mirrors the map
// shows that colour.
void paintMaps(Scene& scene, const unsigned char rgb[3])
{
    std::vector<unsigned char> pixels;
    for (int i = 0; i < 4 * 4; ++i) pixels.insert(pixels.end(), rgb, rgb + 3);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (unsigned int texture :
         {scene.sphereMapTexture, scene.sixMapTextures[0], scene.sixMapTextures[1], scene.sixMapTextures[2],
          scene.sixMapTextures[3], scene.sixMapTextures[4], scene.sixMapTextures[5]}) {
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 4, 4, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    }
}

// A user's model mirrors the map on every part, in every mapping mode and
// with either map count: a DXF whose layer names no picture, and 3DS
// models with and without textures. The middle of the picture shows the map's colour.
TEST_F(UserFiles, TheUsersModelMirrorsTheMapEverywhere)
{
    writeWholeFile("models/plain.3ds", foreignBox3ds("", ""));
    const unsigned char magenta[3] = {230, 20, 210};
    for (const char* path : {"models/cube.dxf", "models/box.3ds", "models/plain.3ds"}) {
        userModelPath = path;
        ASSERT_TRUE(fixture.build()) << path;
        paintMaps(*fixture.scene, magenta);
        for (int mode = 0; mode < 3; ++mode)
            for (bool six : {false, true}) {
                SCOPED_TRACE(std::string(path) + " mode " + std::to_string(mode) + (six ? " six maps" : " one map"));
                frameState.objectIndex = 2;
                frameState.texGenMode = mode;
                frameState.useSixMaps = six;
                // The first frame is lit: the mirror's own colour shows from the second on.
                fixture.frame();
                fixture.frame();
                const std::array<int, 3> centre = centrePixel();
                for (int k = 0; k < 3; ++k) EXPECT_NEAR(centre[size_t(k)], magenta[k], 8) << k;
            }
        fixture.destroy();
    }
}

// A cube whose six layers name pictures beside it (one PNG in another case,
// one missing): the Scene uses it and its pictures, the missing side untextured.
TEST_F(UserFiles, AnEnvironmentOfTheUsersOwn)
{
    std::string cube = foreignCubeDxf("sky_png");
    writeWholeFile("models/SKY.png", encodePng(8, 8, twoBandPicture(8, 8, 4, orange, orange)));
    writeWholeFile("models/room.dxf", cube);
    writeWholeFile("models/bare.dxf", foreignCubeDxf("nowhere_jpg"));
    userEnvironmentPath = "models/room.dxf";
    ASSERT_TRUE(fixture.build());
    EXPECT_TRUE(fakeMessageBoxes().empty());
    Scene& scene = *fixture.scene;
    ASSERT_NE(scene.environmentMesh, nullptr);
    EXPECT_EQ(scene.environmentMesh->levels[0].faceCount, 7);
    ASSERT_TRUE(glIsTexture(scene.environmentMesh->levelTexture(0)));
    glBindTexture(GL_TEXTURE_2D, scene.environmentMesh->levelTexture(0));
    unsigned char texel[8 * 8 * 3];
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texel);
    EXPECT_EQ(texel[0], orange[0]);
    EXPECT_EQ(texel[1], orange[1]);
    fixture.frame();
    fixture.destroy();

    // A picture that isn't there: warned about, the level untextured, the Scene still built.
    userEnvironmentPath = "models/bare.dxf";
    ASSERT_TRUE(fixture.build());
    EXPECT_TRUE(fakeMessageBoxes().empty());
    EXPECT_FALSE(fixture.scene->environmentMesh->levels[0].named);
}

TEST_F(UserFiles, FilesThatCantBeReadFailTheScene)
{
    writeWholeFile("models/empty.dxf", "  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n  0\nEOF\n");
    writeWholeFile("models/text.3ds", "this is no 3DS file");
    fs::create_directory("models/folder.dxf");
    writeWholeFile("models/broken.3ds", foreignBox3ds("", "").substr(0, 40));
    // Each failure is told once: the reader's box or ours, never both.
    struct Case {
        const char* model;
        const char* environment;
        const char* message;
    } cases[] = {
        {"models/missing.3ds", "", "Unable to find the file: models/missing.3ds!"},
        {"models/text.3ds", "", "Unable to load PRIMARY chuck from file: models/text.3ds!"},
        {"models/broken.3ds", "", "The model models/broken.3ds holds no triangles to show."},
        {"models/missing.dxf", "", "The model models/missing.dxf can't be opened."},
        {"models/empty.dxf", "", "The model models/empty.dxf holds no 3DFACE to show."},
        {"", "models/empty.dxf", "The environment models/empty.dxf holds no 3DFACE to show."},
        {"", "models/missing.dxf", "The environment models/missing.dxf can't be opened."},
        {"models/folder.dxf", "", "The model models/folder.dxf can't be opened."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.model) + c.environment);
        userModelPath = c.model;
        userEnvironmentPath = c.environment;
        userFileFailed = false;
        EXPECT_FALSE(fixture.build());
        EXPECT_TRUE(userFileFailed);
        ASSERT_EQ(fakeMessageBoxes().size(), 1u);
        EXPECT_EQ(fakeMessageBoxes()[0].text, c.message);
        fixture.destroy();
        fakeReset();
    }
}
