// The GL state every frame relies on, and the Scene's switch between the 3D
// perspective and flat 2D drawing.
#include "scene/scene.h"

#include "core/projection.h"
#include "core/settings.h"
#include "core/window_handles.h"

#include <GL/gl.h>
#include <GL/glu.h>

void Scene::resize(int width, int height)
{
    viewportWidth = width;
    viewportHeight = height;
    if (capturing)
        resizedWhileCapturing = true;
    else
        setPerspective(width, height);
}

// Does not touch the viewport: it stays as the last resize or capture left it.
void Scene::restorePerspective()
{
    glEnable(GL_DEPTH_TEST);
    loadViewPerspective(viewportWidth, viewportHeight);
}

// 2D over the configured screen size, origin at the lower left, whatever the
// client size; overlays are therefore stretched with the window.
void Scene::setOrtho()
{
    if (wireframe) glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_DEPTH_TEST);
    loadOrthographic(screenWidth, screenHeight);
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
