// The projections every drawing path shares.
#include "core/projection.h"

#include <GL/gl.h>
#include <GL/glu.h>

namespace {

// gluPerspective multiplies the current matrix, so the identity has to be loaded first or each
// call would pile onto the last projection. The model-view matrix is left selected, so the
// caller's next transforms go there.
void loadProjection(double fieldOfView, double aspect, double nearPlane, double farPlane)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(fieldOfView, aspect, nearPlane, farPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

}  // namespace

void loadViewPerspective(int width, int height)
{
    if (height == 0) height = 1;
    loadProjection(viewFieldOfView, double(width) / double(height), viewNearPlane, viewFarPlane);
}

void setPerspective(int width, int height)
{
    // The same substitute height as in loadViewPerspective keeps viewport and aspect ratio in
    // agreement.
    glViewport(0, 0, width, height == 0 ? 1 : height);
    loadViewPerspective(width, height);
}

void loadCapturePerspective() { loadProjection(captureFieldOfView, 1.0, captureNearPlane, captureFarPlane); }

void loadOrthographic(double width, double height)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}
