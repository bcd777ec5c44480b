// The frame's picture: the current object mirror-like under texture-coordinate
// generation, the environment cube around it, and the T and G views.
#include "scene/frame_rendering.h"

#include "camera/camera.h"
#include "core/input.h"
#include "geometry/dxf_mesh.h"
#include "geometry/model3ds.h"
#include "geometry/procedural.h"
#include "raycast/live_sphere_map.h"
#include "scene/frame_state.h"
#include "scene/map_selection.h"
#include "scene/scene.h"
#include "scene/see_why.h"

#include <GL/gl.h>

namespace {

constexpr float environmentScale = 10;
constexpr float mapViewSide = 375;

// The torus and the sphere of the object list, always the same size.
void drawTorusObject() { drawTorus(30, 60); }
void drawSphereObject() { drawSphere(2.0f, 30, 60); }

void drawMesh(const DxfMesh* mesh, int mode, bool immediate)
{
    if (!mesh) return;
    if (immediate)
        mesh->drawImmediate(mode);
    else
        mesh->draw(mode);
}

void drawModel(const Model3ds* model, bool immediate)
{
    if (!model) return;
    if (immediate)
        model->drawImmediate();
    else
        model->draw();
}

// The recording when there is one and it is wanted, else the drawing itself.
void drawRecorded(const DisplayList& list, void (*draw)(), bool immediate)
{
    if (list.recorded() && !immediate)
        list.call();
    else
        draw();
}

// A textured square with its lower-left corner at the current origin.
void drawTexturedSquare(float side)
{
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(0, 0);
    glTexCoord2f(1, 0);
    glVertex2f(side, 0);
    glTexCoord2f(1, 1);
    glVertex2f(side, side);
    glTexCoord2f(0, 1);
    glVertex2f(0, side);
    glEnd();
}

}  // namespace

void drawPreviewQuad(float x, float y)
{
    glTranslatef(x, y, 0);
    drawTexturedSquare(previewSide);
}

// Each list holds its object exactly as drawn, state changes and texture
// binds included; texture generation, lighting and the map stay with the frame.
void Scene::prepareDrawing()
{
    torusList.record(drawTorusObject);
    sphereList.record(drawSphereObject);
    for (DxfMesh* mesh :
         {crossMesh, tetrahedronMesh, hexahedronMesh, octahedronMesh, icosahedronMesh, environmentMesh, userMesh})
        if (mesh) mesh->prepare();
    if (teapotModel) teapotModel->prepare();
}

// Takes the map binding and the matrices of the map selection; pops the
// projection it pushed. Leaves texture generation and lighting off and the
// modelview selected, holding the camera's view scaled for the cube.
void Scene::drawObjectAndEnvironment() { drawObjectAndEnvironmentAs(frameState.rendering); }

void Scene::drawObjectAndEnvironmentAs(ObjectRendering rendering)
{
    const FrameState& state = frameState;
    // The explaining views read the frame's matrices and map as the object used them.
    const bool record = seeWhy->inspecting || rendering != ObjectRendering::textureGeneration || state.splitView;
    if (record) glGetFloatv(GL_MODELVIEW_MATRIX, seeWhy->eyeFrame);

    glRotatef(state.rotationAngle[0], 1, 0, 0);
    glRotatef(state.rotationAngle[1], 0, 1, 0);
    glRotatef(state.rotationAngle[2], 0, 0, 1);

    // The generation planes are never set: GL's initial S and T planes apply.
    // The wrap mode goes to the map bound now, replacing the one it was loaded with.
    GLint generation = GL_SPHERE_MAP;
    GLint wrap = GL_CLAMP;
    if (state.texGenMode == 0)
        generation = GL_OBJECT_LINEAR, wrap = GL_REPEAT;
    else if (state.texGenMode == 1)
        generation = GL_EYE_LINEAR, wrap = GL_REPEAT;
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, generation);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, generation);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    glDisable(GL_TEXTURE_GEN_R);
    glDisable(GL_TEXTURE_1D);
    glEnable(GL_TEXTURE_2D);
    if (record) {
        glGetFloatv(GL_MODELVIEW_MATRIX, seeWhy->objectModelview);
        GLint map = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &map);
        seeWhy->objectMap = static_cast<unsigned int>(map);
        seeWhy->recorded = true;
    }

    // Lines drawn from the lists differ from immediate ones in a few pixels
    // where edges meet, so wireframe is drawn the way it always was.
    bool immediate = immediateDrawing || wireframe;
    if (rendering == ObjectRendering::cubeMap && seeWhy->cubeTexture)
        drawCubeMappedObject(immediate);
    else if (rendering != ObjectRendering::exactMirror)
        drawObject(immediate);

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);

    // Lighting is on only for the first frame after the teapot switched it on;
    // switching it off here, and never on again, is deliberate.
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_LIGHTING);

    camera->look();
    glScalef(environmentScale, environmentScale, environmentScale);
    drawMesh(environmentMesh, 1, immediate);
}

void Scene::drawObject(bool immediate)
{
    switch (frameState.objectIndex) {
    case 0:
        drawRecorded(torusList, drawTorusObject, immediate);
        break;
    case 1:
        drawRecorded(sphereList, drawSphereObject, immediate);
        break;
    case 2:
        glColor3f(1, 1, 1);
        drawModel(teapotModel, immediate);
        // A user's model mirrors the map on every level, whatever its layers name.
        drawMesh(userMesh, 3, immediate);
        glColor3f(1, 1, 1);
        break;
    case 3:
        drawMesh(crossMesh, 2, immediate);
        break;
    case 4:
        drawMesh(tetrahedronMesh, 2, immediate);
        break;
    case 5:
        drawMesh(hexahedronMesh, 2, immediate);
        break;
    case 6:
        drawMesh(octahedronMesh, 2, immediate);
        break;
    case 7:
        drawMesh(icosahedronMesh, 2, immediate);
        break;
    default:
        break;  // 8: the environment alone
    }
}

// Leaves the 2D projection of setOrtho for the overlay.
void Scene::drawMapViews()
{
    setOrtho();
    // The T view shows the map of the orientation rule, even while J chose
    // another; in the live mode the live map.
    if (frameState.liveMap && liveMap)
        glBindTexture(GL_TEXTURE_2D, liveMap->texture());
    else
        selectMapTexture(*camera, sphereMapTexture, sixMapTextures, MapUse::preview, false, frameState);

    if (keys['T']) {
        glTranslatef(213, 113, 0);
        drawTexturedSquare(mapViewSide);
    }

    if (keys['G'] && environmentMesh) {
        // The cube unfolded as a cross: left, front, right, back in the middle
        // row, top above and down below the front.
        const DxfMesh& cube = *environmentMesh;
        glBindTexture(GL_TEXTURE_2D, cube.levelTexture(4));
        glLoadIdentity();
        drawPreviewQuad(20, 213);
        glBindTexture(GL_TEXTURE_2D, cube.levelTexture(5));
        drawPreviewQuad(195, 0);
        glBindTexture(GL_TEXTURE_2D, cube.levelTexture(3));
        drawPreviewQuad(195, 0);
        glBindTexture(GL_TEXTURE_2D, cube.levelTexture(0));
        drawPreviewQuad(195, 0);
        glBindTexture(GL_TEXTURE_2D, cube.levelTexture(1));
        glLoadIdentity();
        drawPreviewQuad(215, 408);
        glBindTexture(GL_TEXTURE_2D, cube.levelTexture(2));
        drawPreviewQuad(0, -390);
    }
}
