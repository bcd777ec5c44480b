// The inspector (K): the pointer picks a point of the object; the frame draws
// the eye ray to it, its normal and the reflected ray out to the environment
// with the point it meets, shows the map the object reads with the texel
// marked, and prints the numbers on the status line.
#include "camera/camera.h"
#include "core/input.h"
#include "core/projection.h"
#include "images/picture.h"
#include "platform/platform.h"
#include "scene/frame_state.h"
#include "scene/scene.h"
#include "scene/see_why.h"
#include "scene/see_why_views.h"
#include "textures/bitmap_font.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>

namespace {

constexpr double normalLength = 1.5;  // world units
constexpr double missLength = 40;     // a reflected ray that meets nothing is drawn this long

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// out = the 3 x 3 part of a column-major GL matrix times v.
void turnByMatrix(const float m[16], const double v[3], double out[3])
{
    for (int r = 0; r < 3; ++r) out[r] = m[r] * v[0] + m[4 + r] * v[1] + m[8 + r] * v[2];
}

double wrapped(double value) { return value - std::floor(value); }

// The level's name in the G view's cross, for the shipped cube's six levels.
const char* faceName(int level)
{
    static const char* const names[6] = {"back", "top", "down", "right", "left", "front"};
    return level >= 0 && level < 6 ? names[level] : "";
}

}  // namespace

// While the left button is held the point under the pointer is picked again
// every frame; a press beside the object clears the pick.
void Scene::inspectorPick()
{
    SeeWhy& why = *seeWhy;
    if (!why.inspecting || !keys[vkLButton]) return;
    Point pointer{0, 0};
    if (!getCursorPos(pointer)) return;
    const MeshEnvironment* environment = rayCastEnvironment(*this);
    const MirrorSurface& surface = shownSurface(*this);
    if (!environment) return;
    // Client coordinates run down from the top; the viewport's rows up from
    // the bottom. In the split view the pointer picks in the panel it is over.
    double x = pointer.x + 0.5, y = viewportHeight - pointer.y - 0.5;
    int rect[4] = {0, 0, viewportWidth, viewportHeight};
    if (frameState.splitView) {
        int panel = 0;
        while (panel < 3) {
            splitPanel(panel, viewportWidth, viewportHeight, rect);
            if (x >= rect[0] && x < rect[0] + rect[2] && y >= rect[1] && y < rect[1] + rect[3]) break;
            ++panel;
        }
        if (panel == 3) return;
    }
    const MirrorView view = mirrorViewOf(*camera, rect[2], rect[3]);
    double direction[3];
    eyeRayThrough(view, x - rect[0], y - rect[1], direction);
    MirrorTrace trace;
    traceMirror(surface, *environment, view, view.eye, direction, trace);
    why.picked = trace.onObject;
    if (!trace.onObject) return;
    for (int k = 0; k < 3; ++k) why.pickedEye[k] = view.eye[k];
    // Kept in the object's own frame, so the point turns with it.
    for (int i = 0; i < 3; ++i)
        why.pickedPoint[i] =
            view.turn[0][i] * trace.point[0] + view.turn[1][i] * trace.point[1] + view.turn[2][i] * trace.point[2];
}

// The picked point's numbers for this frame: the ray from the eye of the
// pick to where the point is now, what it meets and what the map gives there.
void Scene::inspectorReading()
{
    SeeWhy& why = *seeWhy;
    InspectorReading& reading = why.reading;
    reading = InspectorReading();
    const MeshEnvironment* environment = rayCastEnvironment(*this);
    if (!why.picked || !environment || !why.recorded) return;
    const MirrorSurface& surface = shownSurface(*this);
    const MirrorView view = mirrorViewOf(*camera, viewportWidth, viewportHeight);
    double point[3], direction[3];
    for (int i = 0; i < 3; ++i)
        point[i] = view.turn[i][0] * why.pickedPoint[0] + view.turn[i][1] * why.pickedPoint[1] +
                   view.turn[i][2] * why.pickedPoint[2];
    for (int k = 0; k < 3; ++k) direction[k] = point[k] - why.pickedEye[k];
    const double length = std::sqrt(dot(direction, direction));
    if (!(length > 0)) return;
    for (double& d : direction) d /= length;
    MirrorTrace trace;
    traceMirror(surface, *environment, view, why.pickedEye, direction, trace);
    if (!trace.onObject) return;

    reading.valid = true;
    for (int k = 0; k < 3; ++k) {
        reading.eye[k] = why.pickedEye[k];
        reading.point[k] = trace.point[k];
        reading.normal[k] = trace.normal[k];
        reading.reflected[k] = trace.reflected[k];
    }
    for (int k = 0; k < 3; ++k) reading.exactColour[k] = trace.rgb[k];
    reading.metEnvironment = trace.metEnvironment;

    // Where the reflected ray meets the cube, as the ray cast finds it.
    const double scale = view.environmentScale;
    const double start[3] = {trace.point[0] / scale, trace.point[1] / scale, trace.point[2] / scale};
    MeshHit hit;
    if (trace.mirror && environment->hitAlong(start, trace.reflected, hit)) {
        reading.face = hit.level;
        reading.pixel[0] = static_cast<int>(std::floor(wrapped(hit.s) * hit.width));
        reading.pixel[1] = static_cast<int>(std::floor(wrapped(hit.t) * hit.height));
        for (int k = 0; k < 3; ++k)
            reading.environmentPoint[k] = (start[k] + hit.distance * trace.reflected[k]) * scale;
    } else {
        for (int k = 0; k < 3; ++k) reading.environmentPoint[k] = trace.point[k] + missLength * trace.reflected[k];
    }

    // The texel texture generation gives the point, in the eye frame the
    // object was drawn in: the sphere map's formula, or the planes.
    const float* eyeFrame = why.eyeFrame;
    double eyePoint[3], eyeNormal[3], eyeDirection[3];
    turnByMatrix(eyeFrame, trace.point, eyePoint);
    for (int k = 0; k < 3; ++k) eyePoint[k] += eyeFrame[12 + k];
    turnByMatrix(eyeFrame, trace.normal, eyeNormal);
    turnByMatrix(eyeFrame, direction, eyeDirection);
    const int mode = frameState.texGenMode;
    if (mode == 2) {
        const double along = 2 * dot(eyeNormal, eyeDirection);
        const double r[3] = {eyeDirection[0] - along * eyeNormal[0], eyeDirection[1] - along * eyeNormal[1],
                             eyeDirection[2] - along * eyeNormal[2]};
        const double m = 2 * std::sqrt(r[0] * r[0] + r[1] * r[1] + (r[2] + 1) * (r[2] + 1));
        reading.s = m > 0 ? r[0] / m + 0.5 : 0.5;
        reading.t = m > 0 ? r[1] / m + 0.5 : 0.5;
    } else {
        double objectPoint[3];
        for (int i = 0; i < 3; ++i)
            objectPoint[i] =
                view.turn[0][i] * trace.point[0] + view.turn[1][i] * trace.point[1] + view.turn[2][i] * trace.point[2];
        const double* planar = mode == 0 ? objectPoint : eyePoint;
        reading.s = wrapped(planar[0]);
        reading.t = wrapped(planar[1]);
    }

    // The map's colour there, sampled as GL samples it.
    reading.map = why.objectMap;
    SampledImage& image = why.mapImage;
    GLint width = 0, height = 0;
    glBindTexture(GL_TEXTURE_2D, reading.map);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    // The picture is kept from frame to frame while the map keeps its size.
    bool ready = width > 0 && height > 0 && image.picture.width == width && image.picture.height == height &&
                 image.picture.pixels;
    if (!ready && width > 0 && height > 0) ready = allocatePicture(image.picture, width, height);
    if (ready) {
        image.wrapS = image.wrapT = mode == 2 ? GL_CLAMP : GL_REPEAT;
        GLint packAlignment = 4;
        glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, image.picture.pixels.get());
        glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
        float rgb[3];
        sampleBilinear(image, float(reading.s), float(reading.t), rgb);
        for (int k = 0; k < 3; ++k) reading.mapColour[k] = static_cast<unsigned char>(std::lround(rgb[k] * 255));
    }
}

namespace {

// The eye ray, the normal, the reflected ray and the point it meets, in world
// coordinates under the current matrices.
void drawRays(const InspectorReading& reading)
{
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glLineWidth(2);
    glBegin(GL_LINES);
    glColor3f(1, 1, 0);  // the eye ray
    glVertex3dv(reading.eye);
    glVertex3dv(reading.point);
    glColor3f(0, 1, 0);  // the normal
    glVertex3dv(reading.point);
    glVertex3d(reading.point[0] + normalLength * reading.normal[0], reading.point[1] + normalLength * reading.normal[1],
               reading.point[2] + normalLength * reading.normal[2]);
    glColor3f(1, 0, 0);  // the reflected ray
    glVertex3dv(reading.point);
    glVertex3dv(reading.environmentPoint);
    glEnd();
    glLineWidth(1);
    // Where it meets the cube, seen even behind the object.
    if (reading.face >= 0) {
        glDisable(GL_DEPTH_TEST);
        glPointSize(9);
        glColor3f(0, 1, 1);
        glBegin(GL_POINTS);
        glVertex3dv(reading.environmentPoint);
        glEnd();
        glPointSize(1);
        glEnable(GL_DEPTH_TEST);
    }
    glColor4f(1, 1, 1, 1);
    glEnable(GL_TEXTURE_2D);
}

}  // namespace

// The rays in the scene, over the frame's picture with its depth, in each
// panel of the split view. Sets the viewport, the viewer's perspective and
// the camera's view itself, and leaves the full viewport's.
void Scene::inspectorRays()
{
    SeeWhy& why = *seeWhy;
    if (!why.inspecting) return;
    inspectorPick();
    inspectorReading();
    if (!why.reading.valid) return;
    for (int panel = 0; panel < (frameState.splitView ? 3 : 1); ++panel) {
        int rect[4] = {0, 0, viewportWidth, viewportHeight};
        if (frameState.splitView) splitPanel(panel, viewportWidth, viewportHeight, rect);
        glViewport(rect[0], rect[1], rect[2], rect[3]);
        loadViewPerspective(rect[2], rect[3]);
        camera->look();
        drawRays(why.reading);
    }
    glViewport(0, 0, viewportWidth, viewportHeight);
    loadViewPerspective(viewportWidth, viewportHeight);
    camera->look();
}

// The map the object read, beside the view, with the point's texel marked;
// in the 2D space of setOrtho, texturing off on entry and on exit.
void Scene::drawInspectorPanel()
{
    const SeeWhy& why = *seeWhy;
    if (!why.inspecting || !why.recorded) return;
    const float x = inspectorPanelLeft, y = inspectorPanelBottom;
    const float side = frameState.splitView ? inspectorPanelSplitSide : inspectorPanelSide;
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, why.objectMap);
    glColor3f(1, 1, 1);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(x, y);
    glTexCoord2f(1, 0);
    glVertex2f(x + side, y);
    glTexCoord2f(1, 1);
    glVertex2f(x + side, y + side);
    glTexCoord2f(0, 1);
    glVertex2f(x, y + side);
    glEnd();
    glDisable(GL_TEXTURE_2D);
    glBegin(GL_LINE_LOOP);
    glVertex2f(x - 1, y - 1);
    glVertex2f(x + side + 1, y - 1);
    glVertex2f(x + side + 1, y + side + 1);
    glVertex2f(x - 1, y + side + 1);
    glEnd();
    if (!why.reading.valid) return;
    const float mx = x + side * float(why.reading.s), my = y + side * float(why.reading.t);
    glColor3f(0, 1, 0);
    glBegin(GL_LINES);
    glVertex2f(mx - 10, my);
    glVertex2f(mx - 3, my);
    glVertex2f(mx + 3, my);
    glVertex2f(mx + 10, my);
    glVertex2f(mx, my - 10);
    glVertex2f(mx, my - 3);
    glVertex2f(mx, my + 3);
    glVertex2f(mx, my + 10);
    glEnd();
}

// Rows 33 to 36 of the status, inside the font's begin and end.
void Scene::printInspectorStatus()
{
    const SeeWhy& why = *seeWhy;
    if (!why.inspecting) return;
    const InspectorReading& r = why.reading;
    char line[96];
    if (!r.valid) {
        font->print(0, 36, "inspector: click a point of the object", 0);
        return;
    }
    std::snprintf(line, sizeof line, "point %.2f %.2f %.2f  normal %.2f %.2f %.2f", r.point[0], r.point[1], r.point[2],
                  r.normal[0], r.normal[1], r.normal[2]);
    font->print(0, 33, line, 0);
    std::snprintf(line, sizeof line, "reflected %.2f %.2f %.2f  texel s %.3f t %.3f", r.reflected[0], r.reflected[1],
                  r.reflected[2], r.s, r.t);
    font->print(0, 34, line, 0);
    if (r.face >= 0)
        std::snprintf(line, sizeof line, "cube face %d %s pixel %d %d", r.face, faceName(r.face), r.pixel[0],
                      r.pixel[1]);
    else
        std::snprintf(line, sizeof line, "cube: the reflected ray meets no face");
    font->print(0, 35, line, 0);
    std::snprintf(line, sizeof line, "map %d %d %d  exact %d %d %d", r.mapColour[0], r.mapColour[1], r.mapColour[2],
                  r.exactColour[0], r.exactColour[1], r.exactColour[2]);
    font->print(0, 36, line, 0);
}
