// The views that explain the reflection: the exact mirror ray cast per pixel
// in place of the object, its difference from the texture generation as a
// heat map with its scale, the environment as a GL cube map under
// reflection-map generation, the three side by side, and their keys.
#include "scene/see_why.h"

#include "camera/camera.h"
#include "core/gl_extensions.h"
#include "core/input.h"
#include "core/projection.h"
#include "core/settings.h"
#include "geometry/dxf_mesh.h"
#include "geometry/model3ds.h"
#include "geometry/procedural.h"
#include "raycast/cube_map_faces.h"
#include "raycast/live_sphere_map.h"
#include "scene/frame_state.h"
#include "scene/scene.h"
#include "scene/see_why_views.h"
#include "textures/bitmap_font.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#ifndef GL_TEXTURE_CUBE_MAP
#define GL_NORMAL_MAP 0x8511
#define GL_REFLECTION_MAP 0x8512
#define GL_TEXTURE_CUBE_MAP 0x8513
#define GL_TEXTURE_BINDING_CUBE_MAP 0x8514
#define GL_TEXTURE_CUBE_MAP_POSITIVE_X 0x8515
#endif
#ifndef GL_CLAMP_TO_EDGE
#define GL_CLAMP_TO_EDGE 0x812F
#endif

namespace {

constexpr int cubeFaceSide = 256;
constexpr double degrees = 3.14159265358979323846 / 180;

void copy3(const Vec3& v, double out[3]) { out[0] = v.x, out[1] = v.y, out[2] = v.z; }

void normalise(double v[3])
{
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length > 0)
        for (int k = 0; k < 3; ++k) v[k] /= length;
}

// The torus's triangles as drawTorus places its quads, each corner with the
// smooth surface's own normal (the ring swept about x, see torusPoint).
MirrorSurface torusSurface(int C, int N)
{
    std::vector<BvhTriangle> triangles;
    std::vector<CornerNormals> normals;
    auto normalAt = [&](int i, int j, double n[3]) {
        const double theta = 2 * 3.14159265358979323846 * i / C, psi = 2 * 3.14159265358979323846 * j / N;
        const double rho = 2 + std::sin(theta);
        // dP/dpsi x dP/dtheta, the direction the drawn face normals take.
        const double a = -rho * std::cos(theta), b = rho * std::sin(theta), c = std::sin(theta);
        n[0] = a, n[1] = b * std::cos(psi) - c * std::sin(psi), n[2] = b * std::sin(psi) + c * std::cos(psi);
        normalise(n);
    };
    for (int i = 0; i < C; ++i)
        for (int j = 0; j < N; ++j) {
            const int corners[4][2] = {{i, j}, {i + 1, j}, {i + 1, j + 1}, {i, j + 1}};
            // Triangles (0, 1, 2) and (0, 2, 3) of the quad.
            for (int first : {1, 2}) {
                const int order[3] = {0, first, first + 1};
                BvhTriangle t;
                CornerNormals n;
                double* points[3] = {t.a, t.b, t.c};
                double* cornerNormals[3] = {n.a, n.b, n.c};
                for (int k = 0; k < 3; ++k) {
                    const int* ij = corners[order[k]];
                    copy3(torusPoint(ij[0], ij[1], C, N), points[k]);
                    normalAt(ij[0], ij[1], cornerNormals[k]);
                }
                triangles.push_back(t);
                normals.push_back(n);
            }
        }
    return MirrorSurface::triangles(std::move(triangles), std::move(normals));
}

// A DXF mesh's faces as the strip draws them, each flat with its face normal;
// untextured levels of the shipped solids are drawn white, not mirrored
// (`everyLevel`: a user's model, every level of which mirrors).
void addMeshFaces(const DxfMesh* mesh, std::vector<BvhTriangle>& triangles, std::vector<CornerNormals>& normals,
                  std::vector<bool>& mirrors, bool everyLevel = false)
{
    if (!mesh) return;
    static const int stripCorners[4] = {1, 0, 2, 3};
    for (const DxfLevel& level : mesh->levels)
        for (const DxfFace& face : level.faces)
            for (int first = 0; first < 2; ++first) {
                BvhTriangle t;
                CornerNormals n;
                double* points[3] = {t.a, t.b, t.c};
                double* cornerNormals[3] = {n.a, n.b, n.c};
                for (int k = 0; k < 3; ++k) {
                    copy3(face.corners[stripCorners[first + k]], points[k]);
                    copy3(face.normal, cornerNormals[k]);
                }
                triangles.push_back(t);
                normals.push_back(n);
                mirrors.push_back(everyLevel || level.named);
            }
}

void addModelFaces(const Model3ds* model, std::vector<BvhTriangle>& triangles, std::vector<CornerNormals>& normals,
                   std::vector<bool>& mirrors)
{
    if (!model) return;
    for (const Object3ds& object : model->modelData.objects)
        for (const Face3ds& face : object.faces) {
            BvhTriangle t;
            CornerNormals n;
            double* points[3] = {t.a, t.b, t.c};
            double* cornerNormals[3] = {n.a, n.b, n.c};
            bool whole = true;
            for (int k = 0; k < 3; ++k) {
                const size_t index = static_cast<size_t>(face.vertexIndex[k]);
                if (index >= object.vertices.size() || index >= object.normals.size()) {
                    whole = false;
                    break;
                }
                copy3(object.vertices[index], points[k]);
                copy3(object.normals[index], cornerNormals[k]);
            }
            if (!whole) continue;
            triangles.push_back(t);
            normals.push_back(n);
            mirrors.push_back(true);
        }
}

// The heat map's colours: black, blue, red, yellow, white as the error grows
// from 0 to its full scale.
void heatColour(double error, unsigned char rgb[3])
{
    static const double stops[5][3] = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1}};
    const double x = std::clamp(error, 0.0, 1.0) * 4;
    const int low = std::min(static_cast<int>(x), 3);
    const double f = x - low;
    for (int k = 0; k < 3; ++k)
        rgb[k] = static_cast<unsigned char>(std::lround(255 * ((1 - f) * stops[low][k] + f * stops[low + 1][k])));
}

bool sameMirrorView(const MirrorView& a, const MirrorView& b)
{
    if (a.width != b.width || a.height != b.height || a.fieldOfView != b.fieldOfView ||
        a.environmentScale != b.environmentScale)
        return false;
    for (int k = 0; k < 3; ++k)
        if (a.eye[k] != b.eye[k] || a.forward[k] != b.forward[k] || a.side[k] != b.side[k] || a.up[k] != b.up[k])
            return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (a.turn[i][j] != b.turn[i][j]) return false;
    return true;
}

int powerOfTwoAtLeast(int side)
{
    int p = 64;
    while (p < side) p *= 2;
    return p;
}

}  // namespace

SeeWhy::~SeeWhy()
{
    if (mirrorTexture) glDeleteTextures(1, &mirrorTexture);
    if (cubeTexture) glDeleteTextures(1, &cubeTexture);
}

void splitPanel(int panel, int width, int height, int rect[4])
{
    const int panelWidth = width / 3, panelHeight = height / 3;
    rect[0] = panel * panelWidth, rect[1] = (height - panelHeight) / 2;
    rect[2] = panelWidth, rect[3] = panelHeight;
}

void heatScaleColour(double error, unsigned char rgb[3]) { heatColour(error, rgb); }

const MirrorSurface& shownSurface(Scene& scene)
{
    SeeWhy& why = *scene.seeWhy;
    const int index = std::clamp(frameState.objectIndex, 0, 8);
    std::unique_ptr<MirrorSurface>& surface = why.surfaces[index];
    if (surface) return *surface;
    std::vector<BvhTriangle> triangles;
    std::vector<CornerNormals> normals;
    std::vector<bool> mirrors;
    switch (index) {
    case 0:
        surface = std::make_unique<MirrorSurface>(torusSurface(30, 60));
        return *surface;
    case 1:
        surface = std::make_unique<MirrorSurface>(MirrorSurface::sphere(2.0));
        return *surface;
    case 2:
        addModelFaces(scene.teapotModel, triangles, normals, mirrors);
        addMeshFaces(scene.userMesh, triangles, normals, mirrors, true);
        break;
    case 3:
        addMeshFaces(scene.crossMesh, triangles, normals, mirrors);
        break;
    case 4:
        addMeshFaces(scene.tetrahedronMesh, triangles, normals, mirrors);
        break;
    case 5:
        addMeshFaces(scene.hexahedronMesh, triangles, normals, mirrors);
        break;
    case 6:
        addMeshFaces(scene.octahedronMesh, triangles, normals, mirrors);
        break;
    case 7:
        addMeshFaces(scene.icosahedronMesh, triangles, normals, mirrors);
        break;
    default:
        break;
    }
    if (triangles.empty())
        surface = std::make_unique<MirrorSurface>();
    else
        surface = std::make_unique<MirrorSurface>(
            MirrorSurface::triangles(std::move(triangles), std::move(normals), std::move(mirrors)));
    return *surface;
}

const MeshEnvironment* rayCastEnvironment(Scene& scene)
{
    SeeWhy& why = *scene.seeWhy;
    if (!why.environment && scene.environmentMesh) {
        // The environment is read as GL draws it: in white.
        GLint binding = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &binding);
        glColor3f(1, 1, 1);
        why.environment = std::make_unique<MeshEnvironment>(*scene.environmentMesh);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(binding));
    }
    return why.environment.get();
}

MirrorView mirrorViewOf(const Camera& camera, int width, int height)
{
    MirrorView view;
    double f[3], up[3];
    copy3(camera.position, view.eye);
    copy3(camera.view, f);
    copy3(camera.up, up);
    normalise(f);
    // gluLookAt's frame: side = f x up, up' = side x f.
    double s[3] = {f[1] * up[2] - f[2] * up[1], f[2] * up[0] - f[0] * up[2], f[0] * up[1] - f[1] * up[0]};
    normalise(s);
    const double u[3] = {s[1] * f[2] - s[2] * f[1], s[2] * f[0] - s[0] * f[2], s[0] * f[1] - s[1] * f[0]};
    for (int k = 0; k < 3; ++k) view.forward[k] = f[k], view.side[k] = s[k], view.up[k] = u[k];
    view.fieldOfView = viewFieldOfView;
    view.width = width, view.height = height;
    view.environmentScale = 10;

    // world = Rx(a) Ry(b) Rz(c) object, the order of the frame's glRotatef calls.
    const float* angle = frameState.rotationAngle;
    const double a = angle[0] * degrees, b = angle[1] * degrees, c = angle[2] * degrees;
    const double rx[3][3] = {{1, 0, 0}, {0, std::cos(a), -std::sin(a)}, {0, std::sin(a), std::cos(a)}};
    const double ry[3][3] = {{std::cos(b), 0, std::sin(b)}, {0, 1, 0}, {-std::sin(b), 0, std::cos(b)}};
    const double rz[3][3] = {{std::cos(c), -std::sin(c), 0}, {std::sin(c), std::cos(c), 0}, {0, 0, 1}};
    double xy[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) xy[i][j] = rx[i][0] * ry[0][j] + rx[i][1] * ry[1][j] + rx[i][2] * ry[2][j];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) view.turn[i][j] = xy[i][0] * rz[0][j] + xy[i][1] * rz[1][j] + xy[i][2] * rz[2][j];
    return view;
}

// The exact mirror, or the difference, drawn over the frame's object.
void Scene::exactMirrorStep()
{
    const ObjectRendering rendering = frameState.rendering;
    if (frameState.splitView) return;
    if (rendering != ObjectRendering::exactMirror && rendering != ObjectRendering::difference) return;
    drawExactMirror(0, 0, viewportWidth, viewportHeight, rendering == ObjectRendering::difference);
}

// Casts the picture, uploads it into a texture and draws it as one quad over
// the viewport, only where the object is (alpha test). Sets what it needs;
// leaves the viewer's perspective and the camera's view scaled for the cube
// selected, as the object's step does.
void Scene::drawExactMirror(int x, int y, int width, int height, bool difference)
{
    if (width < 1 || height < 1) return;
    const MeshEnvironment* environment = rayCastEnvironment(*this);
    const MirrorSurface& surface = shownSurface(*this);
    if (!environment || surface.empty()) return;
    SeeWhy& why = *seeWhy;

    const MirrorView view = mirrorViewOf(*camera, width, height);
    const size_t count = static_cast<size_t>(width) * height;
    // A still object seen by a still camera keeps its picture.
    if (why.mirrorSurface != &surface || !sameMirrorView(why.mirrorView, view) ||
        why.mirrorPixels.size() != count * 4) {
        why.mirrorPixels.resize(count * 4);
        // The live map's worker would otherwise leave this cast one thread.
        if (liveMap) liveMap->waitForCast();
        castExactMirror(surface, *environment, view, why.mirrorPixels.data());
        why.mirrorSurface = &surface;
        why.mirrorView = view;
    }
    const unsigned char* shown = why.mirrorPixels.data();

    if (difference) {
        // The frame as texture generation drew it, against the exact colour,
        // turned into the heat map's colours where the object is.
        why.framePixels.resize(count * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, why.framePixels.data());
        for (size_t k = 0; k < count; ++k) {
            const unsigned char* exact = &why.mirrorPixels[k * 4];
            unsigned char* pixel = &why.framePixels[k * 4];
            pixel[3] = exact[3];
            if (!exact[3]) continue;
            int error = 0;
            for (int c = 0; c < 3; ++c) error = std::max(error, std::abs(int(pixel[c]) - int(exact[c])));
            heatColour(double(error) / heatScaleFull, pixel);
        }
        shown = why.framePixels.data();
    }

    const int side = powerOfTwoAtLeast(std::max(width, height));
    if (!why.mirrorTexture || why.mirrorTextureSide < side) {
        if (why.mirrorTexture) glDeleteTextures(1, &why.mirrorTexture);
        glGenTextures(1, &why.mirrorTexture);
        glBindTexture(GL_TEXTURE_2D, why.mirrorTexture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        why.mirrorTextureSide = side;
    }
    glBindTexture(GL_TEXTURE_2D, why.mirrorTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, shown);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);

    // One pixel of the texture on each pixel of the viewport.
    loadOrthographic(width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.5f);
    glColor4f(1, 1, 1, 1);
    const float s = float(width) / side, t = float(height) / side;
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(0, 0);
    glTexCoord2f(s, 0);
    glVertex2f(float(width), 0);
    glTexCoord2f(s, t);
    glVertex2f(float(width), float(height));
    glTexCoord2f(0, t);
    glVertex2f(0, float(height));
    glEnd();
    glDisable(GL_ALPHA_TEST);
    glAlphaFunc(GL_ALWAYS, 0);
    glEnable(GL_DEPTH_TEST);
    glPolygonMode(GL_FRONT_AND_BACK, wireframe ? GL_LINE : GL_FILL);

    loadViewPerspective(width, height);
    camera->look();
    glScalef(10, 10, 10);
}

// The environment seen from its centre through every texel of six cube-map
// faces, made once per Scene when the cube map is first asked for.
static bool prepareCubeMap(Scene& scene)
{
    SeeWhy& why = *scene.seeWhy;
    if (!why.cubeChecked) {
        why.cubeChecked = true;
        why.cubeAvailable = cubeMapsAvailable();
    }
    if (!why.cubeAvailable) return false;
    if (why.cubeTexture) return true;
    const MeshEnvironment* environment = rayCastEnvironment(scene);
    if (!environment) return false;
    GLint binding = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_CUBE_MAP, &binding);
    glGenTextures(1, &why.cubeTexture);
    glBindTexture(GL_TEXTURE_CUBE_MAP, why.cubeTexture);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    std::vector<unsigned char> face(static_cast<size_t>(cubeFaceSide) * cubeFaceSide * 3);
    const double centre[3] = {0, 0, 0};
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int f = 0; f < cubeFaceCount; ++f) {
        castCubeFace(*environment, f, cubeFaceSide, centre, face.data());
        glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f, 0, GL_RGB, cubeFaceSide, cubeFaceSide, 0, GL_RGB,
                     GL_UNSIGNED_BYTE, face.data());
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_CUBE_MAP, static_cast<GLuint>(binding));
    return true;
}

// Reflection-map generation gives the eye frame's reflected direction; the
// texture matrix turns it back into the world's, where the cube map lies.
// Puts back what it changes but the S and T generation modes, which the
// frame sets again before they are used.
void Scene::drawCubeMappedObject(bool immediate)
{
    const float* e = seeWhy->eyeFrame;
    GLfloat world[16] = {};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) world[c * 4 + r] = e[r * 4 + c];
    world[15] = 1;
    glMatrixMode(GL_TEXTURE);
    glLoadMatrixf(world);
    glMatrixMode(GL_MODELVIEW);
    for (GLenum coordinate : {GL_S, GL_T, GL_R}) glTexGeni(coordinate, GL_TEXTURE_GEN_MODE, GL_REFLECTION_MAP);
    glEnable(GL_TEXTURE_GEN_R);
    glEnable(GL_TEXTURE_CUBE_MAP);
    glBindTexture(GL_TEXTURE_CUBE_MAP, seeWhy->cubeTexture);

    drawObject(immediate);

    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    glDisable(GL_TEXTURE_CUBE_MAP);
    glDisable(GL_TEXTURE_GEN_R);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
}

// Texture generation, the cube map and the exact mirror of the same camera in
// three viewports side by side, over a cleared frame. Leaves the full
// viewport and the matrices as the object's step leaves them.
void Scene::splitViewStep()
{
    if (!frameState.splitView) return;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const bool cube = prepareCubeMap(*this);
    const ObjectRendering panels[3] = {ObjectRendering::textureGeneration,
                                       cube ? ObjectRendering::cubeMap : ObjectRendering::textureGeneration,
                                       ObjectRendering::exactMirror};
    for (int panel = 0; panel < 3; ++panel) {
        int rect[4];
        splitPanel(panel, viewportWidth, viewportHeight, rect);
        glViewport(rect[0], rect[1], rect[2], rect[3]);
        loadViewPerspective(rect[2], rect[3]);
        camera->look();
        mapSelection();
        drawObjectAndEnvironmentAs(panels[panel]);
        if (panels[panel] == ObjectRendering::exactMirror) drawExactMirror(rect[0], rect[1], rect[2], rect[3], false);
    }
    glViewport(0, 0, viewportWidth, viewportHeight);
    loadViewPerspective(viewportWidth, viewportHeight);
    camera->look();
    glScalef(10, 10, 10);
}

// K: the inspector; N: texture generation, exact mirror, difference in turn;
// C: the cube map, or back; Y: the split view. They show from the next frame.
void Scene::seeWhyKeys()
{
    SeeWhy& why = *seeWhy;
    ObjectRendering& rendering = frameState.rendering;
    if (keys['K']) {
        keys['K'] = false;
        why.inspecting = !why.inspecting;
        why.picked = false;
        why.reading = InspectorReading();
        showCursor(why.inspecting);
        // Back with the camera: the pointer rests at the centre again, so the
        // first frame reads no turn from where the inspector left it.
        if (!why.inspecting) placeCursor(pointerCentreX(), pointerCentreY());
    }
    if (keys['N']) {
        keys['N'] = false;
        if (rendering == ObjectRendering::exactMirror)
            rendering = ObjectRendering::difference;
        else if (rendering == ObjectRendering::difference)
            rendering = ObjectRendering::textureGeneration;
        else
            rendering = ObjectRendering::exactMirror;
    }
    if (keys['C']) {
        keys['C'] = false;
        if (rendering == ObjectRendering::cubeMap)
            rendering = ObjectRendering::textureGeneration;
        else if (prepareCubeMap(*this))
            rendering = ObjectRendering::cubeMap;
        else
            showNotice(cubeMapsMissingText);
    }
    if (keys['Y']) {
        keys['Y'] = false;
        frameState.splitView = !frameState.splitView;
        if (frameState.splitView && !prepareCubeMap(*this)) showNotice(cubeMapsMissingText);
    }
    // A cube map mode carried over a rebuild needs its texture in the new context.
    if (rendering == ObjectRendering::cubeMap && !prepareCubeMap(*this)) rendering = ObjectRendering::textureGeneration;
}

// The heat map's scale bar, in the 2D space of setOrtho (which the map views
// left in place); the split view's frames. Sets what it draws with.
void Scene::seeWhyPanels()
{
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    if (frameState.rendering == ObjectRendering::difference && !frameState.splitView) {
        glLoadIdentity();
        glBegin(GL_QUAD_STRIP);
        for (int k = 0; k <= 32; ++k) {
            unsigned char rgb[3];
            heatColour(k / 32.0, rgb);
            glColor3ub(rgb[0], rgb[1], rgb[2]);
            const float y = heatBarBottom + (heatBarTop - heatBarBottom) * k / 32.0f;
            glVertex2f(heatBarLeft, y);
            glVertex2f(heatBarLeft + heatBarWidth, y);
        }
        glEnd();
    }
    glColor4f(1, 1, 1, 1);
    drawInspectorPanel();
    glColor4f(1, 1, 1, 1);
    glEnable(GL_TEXTURE_2D);
}

// The mode's name (row 2, under the overlay's notices), the heat map's
// scale, the split view's labels and the inspector's numbers, over the overlay.
void Scene::seeWhyStatus()
{
    SeeWhy& why = *seeWhy;
    const ObjectRendering rendering = frameState.rendering;
    const bool split = frameState.splitView;
    if (!why.inspecting && !split && rendering == ObjectRendering::textureGeneration) return;

    glColor4f(1, 1, 1, 1);
    font->begin();
    if (split) {
        font->print(1, 24, frameState.texGenMode == 2 ? "sphere map" : "texture generation", 0);
        font->print(25, 24, why.cubeAvailable ? "cube map" : "cube map: none", 0);
        font->print(49, 24, "exact mirror", 0);
    } else if (rendering == ObjectRendering::exactMirror) {
        font->print(0, 2, "exact mirror", 0);
    } else if (rendering == ObjectRendering::cubeMap) {
        font->print(0, 2, "cube map", 0);
    } else if (rendering == ObjectRendering::difference) {
        font->print(0, 2, "difference: largest channel error", 0);
        font->print(4, 27, "0", 0);
        font->print(4, 18, "64", 0);
        font->print(4, 9, "128+", 0);
    }
    printInspectorStatus();
    font->end();
}
