// Model3ds: lighting after construction, loadError for material images,
// drawing with and without texture coordinates, observed through GL.
#include "geometry/model3ds.h"
#include "app/gl_window.h"
#include "core/load_error.h"
#include "platform/platform_fake.h"
#include "support/dxf_writer.h"
#include "support/feedback_capture.h"
#include "support/gl_test_context.h"
#include "support/image_files.h"
#include "support/live_lists.h"
#include "support/scratch_directory.h"
#include "support/writer3ds.h"
#include "textures/texture_loader.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <set>

using namespace w3ds;

namespace {

// Each test gets a fresh fixture object, but GL state and loadError outlive it, so SetUp puts both
// back to a known start.
class ModelTest : public ::testing::Test {
protected:
    // The context comes first because the glDisable calls below need one. Lighting, light 0 and
    // colour material start off, so a test that finds them on knows that the constructor enabled
    // them.
    void SetUp() override
    {
        ensureGlContext();
        fakeReset();
        loadError = 0;
        scratch = std::make_unique<ScratchDirectory>();
        std::filesystem::create_directory("data");
        glDisable(GL_LIGHTING);
        glDisable(GL_LIGHT0);
        glDisable(GL_COLOR_MATERIAL);
        glDisable(GL_CULL_FACE);
    }
    // Constructing a Model3ds turns lighting on, and that would carry over into whatever test runs
    // next in the same context.
    void TearDown() override
    {
        glDisable(GL_LIGHTING);
        scratch.reset();
    }
    // Goes through a real file, since the constructor takes a path. The fake is reset just before
    // construction, so the recorded message boxes are those of this one model. loadError is not
    // reset here: a test that loads twice sees the value the first load left. Images a model needs
    // must be written before the call.
    std::unique_ptr<Model3ds> load(const std::string& bytes)
    {
        writeWholeFile("m.3ds", bytes);
        fakeReset();
        return std::make_unique<Model3ds>("m.3ds");
    }
    std::unique_ptr<ScratchDirectory> scratch;
};

// Counter-clockwise in the plane z = 0, so its face normal is +z. Drawing compares the captured
// positions with these corners.
const std::vector<Vec3> triangle = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};

// Wraps the chunks as primary, editor, then the materials followed by one object "o" holding a
// single mesh. An empty materialChunks gives a model without materials.
std::string model(const std::string& materialChunks, const std::string& objectContent)
{
    return primary(editor(materialChunks + object("o", mesh(objectContent))));
}

}  // namespace

// Even a failed read leaves a usable object: lighting is set up, one message box is shown, and
// draw() emits nothing.
TEST_F(ModelTest, LightingIsOnAfterConstructionInEveryCase)
{
    struct Case {
        const char* label;
        bool missing;
        std::string bytes;
        size_t messages;
    } cases[] = {
        {"missing file", true, "", 1},
        {"not a 3DS file", false, "hello", 1},
        {"a model", false, model("", points(triangle) + faces({{0, 1, 2}})), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The previous case's constructor left these enabled; without switching them off, the
        // checks below would pass whatever this constructor did.
        glDisable(GL_LIGHTING);
        glDisable(GL_LIGHT0);
        glDisable(GL_COLOR_MATERIAL);
        std::unique_ptr<Model3ds> m;
        if (c.missing) {
            fakeReset();
            m = std::make_unique<Model3ds>("data/none.3ds");
        } else {
            m = load(c.bytes);
        }
        EXPECT_EQ(fakeMessageBoxes().size(), c.messages);
        EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
        EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
        EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
        EXPECT_EQ(loadError, 0) << "the reader's failures do not set loadError";
        glDisable(GL_LIGHTING);
        if (c.messages) {
            EXPECT_TRUE(captureFeedback([&] { m->draw(); }).empty());
        }
    }
}

TEST_F(ModelTest, MaterialImagesAndLoadError)
{
    const std::string plain = material(materialName("plain"));
    const std::string broken = material(materialName("broken") + textureMap("missing.bmp"));
    const std::string body = points(triangle) + faces({{0, 1, 2}});
    EXPECT_TRUE(load(model(plain, body))->readResult().read());
    EXPECT_EQ(loadError, 0) << "a material without an image is no error";
    // The refused material stands between two good ones, so the check also shows that a later good
    // material does not set loadError back to 0.
    std::unique_ptr<Model3ds> refused = load(model(plain + broken + plain, body));
    EXPECT_EQ(loadError, 1);
    EXPECT_EQ(refused->readResult().refusal, ReadRefusal::textureFailed);
    EXPECT_NE(refused->readResult().cause.find("missing.bmp"), std::string::npos) << refused->readResult().cause;
}

// DOS-era names in upper case find their lower-case files, in data/ and
// beside a user's model; for a user's model a missing or unreadable texture
// is no loadError and no box of the model's own.
TEST_F(ModelTest, TextureNamesFromOtherPrograms)
{
    const std::string body = points(triangle) + faces({{0, 1, 2}}, materialGroup("hull"));
    writeWholeFile("data/image1.png", encodePng(2, 2, std::vector<unsigned char>(12, 100)));
    std::unique_ptr<Model3ds> shipped = load(model(material(materialName("hull") + textureMap("IMAGE1.PNG")), body));
    EXPECT_EQ(loadError, 0);
    EXPECT_TRUE(glIsTexture(shipped->textures[0]));
    EXPECT_TRUE(fakeMessageBoxes().empty());

    std::filesystem::create_directory("models");
    writeWholeFile("models/wood.png", encodePng(2, 2, std::vector<unsigned char>(12, 50)));
    writeWholeFile("models/bad.png", "not a picture");
    // Three outcomes in material order: an image found under another letter case, a name with no
    // file, and a file that is not a picture. The textures array is checked in the same order.
    writeWholeFile("models/own.3ds", model(material(materialName("hull") + textureMap("WOOD.PNG")) +
                                               material(materialName("gone") + textureMap("gone.jpg")) +
                                               material(materialName("bad") + textureMap("Bad.PNG")),
                                           body));
    // With userFiles set, the two failures below leave loadError at 0, whereas the missing image
    // in MaterialImagesAndLoadError, loaded with the default folder, sets it to 1.
    TextureFolder beside;
    beside.path = "models/";
    beside.userFiles = true;
    // This model is constructed directly and not through load(), so the boxes have to be cleared
    // here.
    fakeReset();
    Model3ds own("models/own.3ds", beside);
    EXPECT_EQ(loadError, 0);
    EXPECT_TRUE(glIsTexture(own.textures[0]));
    EXPECT_EQ(own.textures[1], 0u);
    EXPECT_EQ(own.textures[2], 0u);
    // Only the unreadable picture's loader speaks (naming the file it found); the missing one is a line on
    // standard error.
    for (const RecordedMessageBox& box : fakeMessageBoxes()) {
#ifdef _WIN32
        // The file system ignores letter case: the name as written is found as such.
        EXPECT_TRUE(std::filesystem::equivalent(box.caption, "models/bad.png")) << box.caption;
#else
        EXPECT_EQ(box.caption, "models/bad.png") << box.text;
#endif
    }
    // The loop above passes when there are no boxes at all, so this check makes sure that the
    // unreadable picture was reported.
    EXPECT_FALSE(fakeMessageBoxes().empty());
}

TEST_F(ModelTest, MaterialTexturesAreMadeAndDeleted)
{
    writeWholeFile("data/probe.bmp", bmpBytes(2, 2, 1, 2, 3));
    unsigned int probe = 0;
    if (!loadTexture("probe.bmp", &probe, nullptr)) GTEST_SKIP() << "loadTexture makes no textures yet";
    glDeleteTextures(1, &probe);
    writeWholeFile("data/chrome.bmp", bmpBytes(4, 4, 200, 200, 200));
    std::unique_ptr<Model3ds> m =
        load(model(material(materialName("plain")) + material(materialName("chrome") + textureMap("chrome.bmp")),
                   points(triangle) + faces({{0, 1, 2}}, materialGroup("chrome"))));
    EXPECT_EQ(loadError, 0);
    // A material without an image still takes its place in textures, holding 0, so chrome stays at
    // index 1.
    EXPECT_EQ(m->textures[0], 0u);
    // Copied out because the model is gone when the name is tested again.
    unsigned int texture = m->textures[1];
    EXPECT_TRUE(glIsTexture(texture));
    m.reset();
    EXPECT_FALSE(glIsTexture(texture));
}

TEST_F(ModelTest, Drawing)
{
    const std::string chrome = material(materialName("chrome") + textureMap("chrome.jpg"));
    const std::string plain = material(materialName("plain"));
    // Vertex 1 alone has u = 0.75 and vertex 2 alone has v = 1, so the two values checked below
    // also show that coordinates reach the right vertices.
    const std::string uv = mapping({{0.25f, 0.5f}, {0.75f, 0.5f}, {0.25f, 1}});
    struct Case {
        const char* label;
        std::string bytes;
        bool texturingBefore;
        bool texturingAfter;
        bool sendsTexCoords;
    } cases[] = {
        {"textured with mapping", model(chrome, points(triangle) + uv + faces({{0, 1, 2}}, materialGroup("chrome"))),
         false, true, true},
        {"textured without mapping", model(chrome, points(triangle) + faces({{0, 1, 2}}, materialGroup("chrome"))),
         false, true, false},
        {"untextured keeps texturing off",
         model(plain, points(triangle) + uv + faces({{0, 1, 2}}, materialGroup("plain"))), false, false, false},
        {"untextured keeps texturing on", model(plain, points(triangle) + uv + faces({{0, 1, 2}})), true, true, false},
    };
    // Drawn as read, and replayed from the recording prepare() made.
    for (bool prepared : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.label << (prepared ? ", prepared" : ""));
            std::unique_ptr<Model3ds> m = load(c.bytes);
            // Recorded before the texturing, binding and colour below are set, so a replay has to
            // give the right result under state that differs from that at recording time.
            if (prepared) m->prepare();
            // load() has just turned lighting on; the colours checked below are meant to be the
            // plain current colour, not a lit one.
            glDisable(GL_LIGHTING);
            if (c.texturingBefore)
                glEnable(GL_TEXTURE_2D);
            else
                glDisable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, 0);
            // Far from white, so the captured 1s can only come from a colour that draw() sets
            // itself.
            glColor3ub(10, 20, 30);
            glTexCoord2f(7, 7);  // what a vertex shows when none is sent
            std::vector<FeedbackVertex> v = feedbackVertices(captureFeedback([&] { m->draw(); }));
            ASSERT_EQ(v.size(), 3u);
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(v[k].position.x, triangle[k].x, 1e-4);
                EXPECT_NEAR(v[k].position.y, triangle[k].y, 1e-4);
                EXPECT_FLOAT_EQ(v[k].colour[0], 1);
                EXPECT_FLOAT_EQ(v[k].colour[2], 1);
            }
            // With mapping sent, vertex 1 shows its own u, 0.75; otherwise it shows the 7 left as
            // the current coordinate.
            EXPECT_FLOAT_EQ(v[1].texture[0], c.sendsTexCoords ? 0.75f : 7);
            EXPECT_FLOAT_EQ(v[2].texture[1], c.sendsTexCoords ? 1 : 7);
            EXPECT_EQ(bool(glIsEnabled(GL_TEXTURE_2D)), c.texturingAfter);
            GLint bound = -1;
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
            EXPECT_EQ(bound, 0) << "the caller's binding stays";
            GLfloat colour[4];
            glGetFloatv(GL_CURRENT_COLOR, colour);
            EXPECT_FLOAT_EQ(colour[1], 1) << "the colour stays white";
        }
}

TEST_F(ModelTest, ThePreparedDrawingGoesWithTheModel)
{
    // Other lists may already exist in the shared context, so the test compares against this set
    // and not against zero.
    const std::set<unsigned int> before = liveDisplayLists();
    std::unique_ptr<Model3ds> m = load(model("", points(triangle) + faces({{0, 1, 2}})));
    m->prepare();
    EXPECT_EQ(liveDisplayLists().size(), before.size() + 1);
    m->prepare();
    EXPECT_EQ(liveDisplayLists().size(), before.size() + 1) << "preparing again replaces the list";
    m.reset();
    EXPECT_EQ(liveDisplayLists(), before);
}

TEST_F(ModelTest, DrawsTheSmoothNormals)
{
    // The triangles share the edge from vertex 0 to vertex 1 and stand at right angles, with
    // normals +z and +y and different areas.
    std::vector<Vec3> vertices = {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {0, 0, 3}};
    std::unique_ptr<Model3ds> m = load(model("", points(vertices) + faces({{0, 1, 2}, {0, 3, 1}})));
    glDisable(GL_LIGHTING);
    // The captured normals arrive in the texture coordinates: texture[1] is y and texture[2] is z.
    std::vector<FeedbackVertex> v = feedbackVertices(captureNormals([&] { m->draw(); }));
    ASSERT_EQ(v.size(), 6u);
    // The cross products at vertex 0 are (0, 0, 2) and (0, 6, 0). Their sum (0, 6, 2) normalises
    // to (0, 3, 1) / sqrt(10), so larger faces weigh more; averaging unit normals would give about
    // 0.707 for both y and z.
    const float s = 1 / std::sqrt(10.0f);
    EXPECT_NEAR(v[0].texture[1], 3 * s, 1e-5);
    EXPECT_NEAR(v[0].texture[2], s, 1e-5);
    EXPECT_NEAR(v[2].texture[2], 1, 1e-5);  // vertex 2 lies only on the +z triangle
}
