// Scene construction, destruction and frame (for now: the GL state and a
// cleared frame; the components are added as they arrive).
#include "scene/scene.h"

#include "app/gl_window.h"
#include "scene/gl_state.h"

#include <GL/gl.h>

Scene::Scene()
{
    detectEdgeClamp();
    if (loadError == 0) initGL();
}

Scene::~Scene()
{
    glDeleteTextures(1, &sphereMapTexture);
    for (unsigned int& texture : sixMapTextures) glDeleteTextures(1, &texture);
    showCursor(true);
}

void Scene::frame()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    restorePerspective();
}
