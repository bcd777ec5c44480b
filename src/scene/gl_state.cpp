// The GL state every frame relies on, the switch between the 3D perspective
// and flat 2D drawing, and the test for edge-clamp support.
#include "scene/gl_state.h"

#include "app/gl_window.h"
#include "app/settings.h"
#include "scene/scene.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstring>
#include <string>

bool edgeClampAvailable = false;

namespace {

constexpr double fieldOfView = 45.0;
// The near plane is the single-precision 0.1, widened to double.
constexpr double nearPlane = double(0.1f);
constexpr double farPlane = 100.0;

void loadPerspective(int width, int height)
{
    if (height == 0) height = 1;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(fieldOfView, double(width) / double(height), nearPlane, farPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

}  // namespace

void setPerspective(int width, int height)
{
    if (height == 0) height = 1;
    glViewport(0, 0, width, height);
    loadPerspective(width, height);
}

void Scene::resize(int width, int height)
{
    viewportWidth = width;
    viewportHeight = height;
    setPerspective(width, height);
}

// Does not touch the viewport: it stays as the last resize or capture left it.
void Scene::restorePerspective()
{
    glEnable(GL_DEPTH_TEST);
    loadPerspective(viewportWidth, viewportHeight);
}

// 2D over the configured screen size, origin at the lower left, whatever the
// client size; overlays are therefore stretched with the window.
void Scene::setOrtho()
{
    if (wireframe) glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, screenWidth, 0, screenHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

bool hasExtension(const char* extensionList, const char* name)
{
    if (!extensionList || !name) return false;
    size_t nameLength = std::strlen(name);
    const char* line = extensionList;
    for (;;) {
        const char* end = std::strchr(line, '\n');
        size_t length = end ? size_t(end - line) : std::strlen(line);
        if (length == nameLength && std::strncmp(line, name, length) == 0) return true;
        if (!end) return false;
        line = end + 1;
    }
}

void detectEdgeClamp()
{
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    std::string extensionList = extensions ? extensions : "";
    for (char& c : extensionList)
        if (c == ' ') c = '\n';
    const char* names[] = {"GL_SGIS_texture_edge_clamp", "GL_SGI_texture_edge_clamp", "GL_EXT_texture_edge_clamp"};
    edgeClampAvailable = false;
    for (const char* name : names)
        if (hasExtension(extensionList.c_str(), name)) {
            edgeClampAvailable = true;
            break;
        }
}

void Scene::initGL()
{
    int width = screenWidth, height = screenHeight;
    if (!fullscreen) {
        Rect client{0, 0, 0, 0};
        getClientRect(hWnd, client);
        width = client.right;
        height = client.bottom;
    }
    resize(width, height);

    glEnable(GL_TEXTURE_2D);
    glShadeModel(GL_SMOOTH);
    glClearColor(0, 0, 0, 0);
    glClearDepth(1);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);

    const GLfloat ambient[] = {0.2f, 0.2f, 0.2f, 1};
    const GLfloat diffuse[] = {1, 1, 1, 1};
    const GLfloat position[] = {0, 0, 1, 0};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    // Set while the modelview is the identity, so the light stays with the viewer.
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glEnable(GL_LIGHT0);

    const GLfloat white[] = {1, 1, 1, 1};
    const GLfloat specular[] = {0.9f, 0.9f, 0.9f, 1};
    glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, white);
    glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT, GL_SHININESS, 128);
    glColor3f(1, 1, 1);
}
