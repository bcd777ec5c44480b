// The GL state of initGL, the perspective and flat projections, and the
// edge-clamp extension test, read back from a real context.
#include "core/gl_extensions.h"
#include "core/projection.h"
#include "core/settings.h"
#include "shell_fixture.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>
#include <sstream>

namespace {

// Compares extension names in plain strings, then reads GL state back from a real window after the
// program's own setup calls. The string test needs no context; each GlState test creates its
// window first, because the helpers query whatever context is current. Those tests put the state
// into a wrong value before many of the calls, so that a call that did nothing would be noticed.
// The helpers use EXPECT checks, so one mismatch is reported and the remaining values are still
// compared.
TEST(HasExtension, MatchesWholeLinesOnly)
{
    // The first three rows put the name on the last, first and middle line. The next ones are near
    // misses: a longer name that starts with it, a longer one that ends with it, one cut short and
    // one in lower case. The closing pair fixes the empty name, which matches only where the list
    // has an empty line.
    const struct {
        const char* list;
        const char* name;
        bool found;
    } cases[] = {
        {"GL_ARB_multitexture\nGL_EXT_texture_edge_clamp", "GL_EXT_texture_edge_clamp", true},
        {"GL_EXT_texture_edge_clamp\nGL_ARB_multitexture", "GL_EXT_texture_edge_clamp", true},
        {"GL_A\nGL_EXT_texture_edge_clamp\nGL_B", "GL_EXT_texture_edge_clamp", true},
        {"GL_SGIS_texture_edge_clamp_extended\nGL_ARB_x", "GL_SGIS_texture_edge_clamp", false},
        {"GL_ARB_x\nGL_SGIS_texture_edge_clamp_extended", "GL_SGIS_texture_edge_clamp", false},
        {"XGL_SGI_texture_edge_clamp", "GL_SGI_texture_edge_clamp", false},
        {"GL_SGI_texture_edge", "GL_SGI_texture_edge_clamp", false},
        {"gl_ext_texture_edge_clamp", "GL_EXT_texture_edge_clamp", false},
        {"", "GL_EXT_texture_edge_clamp", false},
        {"\n\n", "GL_EXT_texture_edge_clamp", false},
        {"GL_A\n", "", true},  // the empty line after the last newline
        {"GL_A", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " / " + c.name);
        EXPECT_EQ(hasExtension(c.list, c.name), c.found);
    }
}

// The whole-word test of a name in the space-separated extension string.
bool inExtensionString(const char* name)
{
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // glGetString gives null when it fails, and a string stream can't be built from null, so that
    // case becomes an empty list and finds nothing.
    std::istringstream words(extensions ? extensions : "");
    std::string word;
    while (words >> word)
        if (word == name) return true;
    return false;
}

// GL returns matrices column by column, so elements 12 to 14 hold the translation. The tolerance
// absorbs single-precision rounding.
void expectMatrix(GLenum which, const double expected[16])
{
    GLdouble matrix[16];
    glGetDoublev(which, matrix);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(matrix[i], expected[i], 1e-6) << "element " << i;
}

void expectPerspective(double aspect)
{
    // The cotangent of half the 45 degree field of view, about 2.4142. At 320 x 240 the aspect is
    // 1.3333, so element 0 is about 1.8107 while element 5 stays 2.4142.
    const double f = 1 / std::tan(45.0 / 2 * 3.14159265358979323846 / 180);
    const double nearPlane = double(0.1f), farPlane = 100;
    const double expected[16] = {f / aspect,
                                 0,
                                 0,
                                 0,
                                 0,
                                 f,
                                 0,
                                 0,
                                 0,
                                 0,
                                 (farPlane + nearPlane) / (nearPlane - farPlane),
                                 -1,
                                 0,
                                 0,
                                 2 * farPlane * nearPlane / (nearPlane - farPlane),
                                 0};
    expectMatrix(GL_PROJECTION_MATRIX, expected);
    // The projection call must also leave the modelview as identity and selected, so that drawing
    // code can start on it directly.
    const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    expectMatrix(GL_MODELVIEW_MATRIX, identity);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
}

void expectViewport(int width, int height)
{
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], width);
    EXPECT_EQ(viewport[3], height);
}

// The arguments choose the query: with material set, light is a face such as GL_FRONT; otherwise a
// light name asks for that light, and 0 asks for plain GL state.
void expectFloats(GLenum light, GLenum which, const float (&expected)[4], bool material = false)
{
    GLfloat value[4] = {};
    if (material)
        glGetMaterialfv(light, which, value);
    else if (light)
        glGetLightfv(light, which, value);
    else
        glGetFloatv(which, value);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(value[i], expected[i]) << "component " << i;
}

using GlState = ShellTest;

TEST_F(GlState, DetectEdgeClampFollowsTheExtensionString)
{
    // ASSERT ends the test here on failure, since nothing below works without a context.
    ASSERT_TRUE(createGLWindow("Lumivane", 640, 480, 32, false));
    // Flipping the flag first means detectEdgeClamp has to write it; a correct value left over
    // from window creation can't pass.
    edgeClampAvailable = !edgeClampAvailable;
    detectEdgeClamp();
    bool expected = inExtensionString("GL_SGIS_texture_edge_clamp") || inExtensionString("GL_SGI_texture_edge_clamp") ||
                    inExtensionString("GL_EXT_texture_edge_clamp");
    EXPECT_EQ(edgeClampAvailable, expected);
}

TEST_F(GlState, ProjectionsAndViewport)
{
    ASSERT_TRUE(createGLWindow("Lumivane", 640, 480, 32, false));

    setPerspective(320, 240);
    expectViewport(320, 240);
    expectPerspective(320.0 / 240.0);

    // A height of 0 gives a one-pixel-high perspective; the Scene keeps the 0.
    scene->resize(640, 0);
    EXPECT_EQ(scene->viewportWidth, 640);
    EXPECT_EQ(scene->viewportHeight, 0);
    expectViewport(640, 1);
    expectPerspective(640.0);

    // restorePerspective leaves the viewport as a capture set it.
    scene->resize(500, 400);
    // A 1 x 1 viewport differs from the Scene's 500 x 400, so the expected aspect of 1.25 can only
    // come from the Scene's stored size.
    glViewport(0, 0, 1, 1);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    scene->restorePerspective();
    expectViewport(1, 1);
    expectPerspective(500.0 / 400.0);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    // Written directly, not through resize, to show that restorePerspective itself treats a height
    // of 0 as 1: 500 / 1 gives 500.
    scene->viewportHeight = 0;
    scene->restorePerspective();
    expectPerspective(500.0);

    // setOrtho: the configured screen in pixels, filled polygons, no depth test.
    screenWidth = 1024;
    screenHeight = 768;
    scene->wireframe = true;
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    scene->setOrtho();
    // Maps pixel (0, 0) to (-1, -1) and (1024, 768) to (1, 1): 1024 x 2 / 1024 - 1 = 1. The origin
    // is the lower left corner.
    const double ortho[16] = {2.0 / 1024, 0, 0, 0, 0, 2.0 / 768, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};
    expectMatrix(GL_PROJECTION_MATRIX, ortho);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    // GL_POLYGON_MODE returns two values, front and then back, so the array needs both places.
    GLint polygonMode[2] = {};
    glGetIntegerv(GL_POLYGON_MODE, polygonMode);
    EXPECT_EQ(polygonMode[0], GL_FILL);
    EXPECT_EQ(polygonMode[1], GL_FILL);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);

    // Without wireframe the polygon mode is left alone.
    scene->wireframe = false;
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    scene->setOrtho();
    glGetIntegerv(GL_POLYGON_MODE, polygonMode);
    EXPECT_EQ(polygonMode[0], GL_LINE);
    // setOrtho left the polygons as lines, so the test puts filling back itself.
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

TEST_F(GlState, InitGLSetsTheFrameState)
{
    ASSERT_TRUE(createGLWindow("Lumivane", 640, 480, 32, false));
    // Disturb what initGL sets, then run it again.
    glDisable(GL_TEXTURE_2D);
    glShadeModel(GL_FLAT);
    glClearColor(1, 1, 1, 1);
    glClearDepth(0.5);
    glDepthFunc(GL_ALWAYS);
    glDisable(GL_LIGHT0);
    glColor3f(0, 0, 0);
    // Lighting is off in a new context, so turning it on shows whether initGL leaves it alone.
    glEnable(GL_LIGHTING);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(5, 5, 5);
    scene->initGL();

    // In a window the size comes from the client rectangle.
    expectViewport(640, 480);
    EXPECT_EQ(scene->viewportWidth, 640);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));  // left as it was
    GLint value = 0;
    glGetIntegerv(GL_SHADE_MODEL, &value);
    EXPECT_EQ(value, GL_SMOOTH);
    glGetIntegerv(GL_DEPTH_FUNC, &value);
    EXPECT_EQ(value, GL_LEQUAL);
    glGetIntegerv(GL_PERSPECTIVE_CORRECTION_HINT, &value);
    EXPECT_EQ(value, GL_NICEST);
    GLfloat depth = 0;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
    EXPECT_FLOAT_EQ(depth, 1);
    // The first argument 0 reads plain GL state; the rows for GL_LIGHT0 and GL_FRONT below query
    // the light and the material.
    expectFloats(0, GL_COLOR_CLEAR_VALUE, {0, 0, 0, 0});
    expectFloats(0, GL_LIGHT_MODEL_AMBIENT, {0.2f, 0.2f, 0.2f, 1});
    expectFloats(0, GL_CURRENT_COLOR, {1, 1, 1, 1});
    expectFloats(GL_LIGHT0, GL_DIFFUSE, {1, 1, 1, 1});
    // Set under the identity modelview: stays with the viewer.
    expectFloats(GL_LIGHT0, GL_POSITION, {0, 0, 1, 0});
    expectFloats(GL_FRONT, GL_AMBIENT, {1, 1, 1, 1}, true);
    expectFloats(GL_FRONT, GL_DIFFUSE, {1, 1, 1, 1}, true);
    expectFloats(GL_FRONT, GL_SPECULAR, {0.9f, 0.9f, 0.9f, 1}, true);
    GLfloat shininess = 0;
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
    // 128 is the highest shininess that fixed-function GL accepts.
    EXPECT_FLOAT_EQ(shininess, 128);

    // In fullscreen the configured size is used, whatever the client area.
    fullscreen = true;
    // The window itself is still 640 x 480, so a viewport of 320 x 200 can only come from these
    // settings.
    screenWidth = 320;
    screenHeight = 200;
    scene->initGL();
    expectViewport(320, 200);
    // The flag goes back to match the window, which never left windowed mode.
    fullscreen = false;
}

}  // namespace
