// The views that explain the reflection, in the real Scene, read back from
// GL: the inspector's rays, cube face and texel; the exact mirror's pixels;
// the cube map against the sphere map off the map's view direction; the
// camera given back whole when the inspector ends.
#include "scene/see_why.h"
#include "camera/camera.h"
#include "core/input.h"
#include "geometry/dxf_mesh.h"
#include "platform/platform.h"
#include "platform/platform_fake.h"
#include "raycast/ray_cast_capture.h"
#include "scene/frame_state.h"
#include "scene/see_why_views.h"
#include "scene_fixture.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#ifndef GL_TEXTURE_CUBE_MAP
#define GL_TEXTURE_CUBE_MAP 0x8513
#endif

namespace {

constexpr int width = 800, height = 600;
using Pixels = std::vector<unsigned char>;

Pixels readFrame()
{
    Pixels pixels(width * height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

const unsigned char* at(const Pixels& frame, int x, int y) { return &frame[(size_t(y) * width + x) * 3]; }

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The viewer's matrices as GL makes them for this camera.
struct ViewMatrices {
    GLdouble projection[16], modelview[16];
    GLint viewport[4] = {0, 0, width, height};
    explicit ViewMatrices(const Camera& camera)
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(45, double(width) / height, double(0.1f), 100);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        const Vec3 p = camera.position, v = camera.view, u = camera.up;
        gluLookAt(p.x, p.y, p.z, p.x + v.x, p.y + v.y, p.z + v.z, u.x, u.y, u.z);
        glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    }
    // The world ray through a window point (y up), unit direction.
    void ray(double x, double y, double origin[3], double direction[3]) const
    {
        double farPoint[3];
        gluUnProject(x, y, 0, modelview, projection, viewport, &origin[0], &origin[1], &origin[2]);
        gluUnProject(x, y, 1, modelview, projection, viewport, &farPoint[0], &farPoint[1], &farPoint[2]);
        for (int k = 0; k < 3; ++k) direction[k] = farPoint[k] - origin[k];
        const double length = std::sqrt(dot(direction, direction));
        for (int k = 0; k < 3; ++k) direction[k] /= length;
    }
};

// Where a ray from `origin` meets the sphere of radius 2 about the origin
// first, and the mirror direction there; false when it passes.
bool sphereMirror(const double origin[3], const double d[3], double point[3], double normal[3], double reflected[3])
{
    const double b = dot(origin, d), q = dot(origin, origin) - 4;
    if (b * b - q < 0) return false;
    const double t = -b - std::sqrt(b * b - q);
    for (int k = 0; k < 3; ++k) point[k] = origin[k] + t * d[k], normal[k] = point[k] / 2;
    for (int k = 0; k < 3; ++k) reflected[k] = d[k] - 2 * dot(d, normal) * normal[k];
    return true;
}

// The level of the environment whose faces lie on the box's side that a ray
// from inside leaves through, and the point (in the mesh's units).
int exitLevel(const DxfMesh& mesh, const double start[3], const double d[3], double exit[3])
{
    double low[3] = {1e30, 1e30, 1e30}, high[3] = {-1e30, -1e30, -1e30};
    for (const DxfLevel& level : mesh.levels)
        for (const DxfFace& face : level.faces)
            for (const Vec3& c : face.corners) {
                const double p[3] = {c.x, c.y, c.z};
                for (int k = 0; k < 3; ++k) low[k] = std::min(low[k], p[k]), high[k] = std::max(high[k], p[k]);
            }
    int axis = 0;
    double nearest = 1e30, side = 0;
    for (int k = 0; k < 3; ++k) {
        if (d[k] == 0) continue;
        const double bound = d[k] > 0 ? high[k] : low[k];
        const double t = (bound - start[k]) / d[k];
        if (t < nearest) nearest = t, axis = k, side = bound;
    }
    for (int k = 0; k < 3; ++k) exit[k] = start[k] + nearest * d[k];
    for (int index = 0; index < DxfMesh::levelCount; ++index) {
        const DxfLevel& level = mesh.levels[index];
        if (level.faces.empty()) continue;
        bool onSide = true;
        for (const Vec3& c : level.faces[0].corners) onSide = onSide && std::fabs((&c.x)[axis] - side) < 1e-4;
        if (onSide) return index;
    }
    return -1;
}

// The centre of the pixels of exactly this colour inside a rectangle.
bool colourCentre(const Pixels& frame, int x0, int y0, int x1, int y1, const unsigned char rgb[3], double& x, double& y)
{
    double sx = 0, sy = 0;
    int count = 0;
    for (int py = std::max(y0, 0); py < std::min(y1, height); ++py)
        for (int px = std::max(x0, 0); px < std::min(x1, width); ++px) {
            const unsigned char* p = at(frame, px, py);
            if (p[0] == rgb[0] && p[1] == rgb[1] && p[2] == rgb[2]) sx += px, sy += py, ++count;
        }
    if (count == 0) return false;
    x = sx / count + 0.5, y = sy / count + 0.5;
    return true;
}

// A still object, the camera at rest.
void stillSphere()
{
    frameState = FrameState();
    frameState.objectIndex = 1;
    for (float& speed : frameState.rotationSpeed) speed = 0;
}

// The still sphere's Scene after one frame, then K and a frame; returns the
// cursor display counter from before K.
int startInspecting(SceneFixture& fixture)
{
    stillSphere();
    EXPECT_TRUE(fixture.build());
    fixture.frame();
    const int cursorBefore = fakeCursorCounter();
    keys['K'] = true;
    fixture.frame();
    EXPECT_TRUE(fixture.scene->seeWhy->inspecting);
    EXPECT_EQ(fakeCursorCounter(), cursorBefore + 1) << "the pointer is shown";
    return cursorBefore;
}

TEST(Inspector, TheReflectedRayMeetsTheFaceAndTheMarkerSitsAtTheSphereMapTexel)
{
    SceneFixture fixture;
    startInspecting(fixture);
    ASSERT_TRUE(fixture.scene);
    Scene& scene = *fixture.scene;

    // Points on the sphere in client coordinates (y down), picked with the button held.
    // Near the rim the reflected ray runs on into the view and its hit is seen.
    const int points[][2] = {{460, 180}, {330, 390}, {520, 310}, {215, 300}, {400, 114}};
    int hitsSeen = 0;
    for (const auto& point : points) {
        SCOPED_TRACE(testing::Message() << "pointer " << point[0] << ", " << point[1]);
        setCursorPos(point[0], point[1]);
        keys[vkLButton] = true;
        fixture.frame();
        keys[vkLButton] = false;
        fixture.frame();  // the pick stays after the button is released
        const Pixels frame = readFrame();
        const InspectorReading& reading = scene.seeWhy->reading;
        ASSERT_TRUE(reading.valid);

        const ViewMatrices view(*scene.camera);
        double origin[3], d[3], p[3], n[3], r[3];
        view.ray(point[0] + 0.5, height - point[1] - 0.5, origin, d);
        ASSERT_TRUE(sphereMirror(origin, d, p, n, r));
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(reading.point[k], p[k], 1e-3);
            EXPECT_NEAR(reading.reflected[k], r[k], 1e-3);
        }

        // The face: where the reflected ray leaves the cube (drawn 10 times its size).
        const double start[3] = {p[0] / 10, p[1] / 10, p[2] / 10};
        double exit[3];
        const int level = exitLevel(*scene.environmentMesh, start, r, exit);
        ASSERT_GE(level, 0);
        EXPECT_EQ(reading.face, level);
        double wx, wy, wz;
        gluProject(exit[0] * 10, exit[1] * 10, exit[2] * 10, view.modelview, view.projection, view.viewport, &wx, &wy,
                   &wz);
        if (wz >= 0 && wz <= 1 && wx >= 5 && wx < width - 5 && wy >= 5 && wy < height - 5) {
            const unsigned char cyan[3] = {0, 255, 255};
            double mx, my;
            ASSERT_TRUE(colourCentre(frame, int(wx) - 8, int(wy) - 8, int(wx) + 8, int(wy) + 8, cyan, mx, my))
                << "no hit marker at " << wx << ", " << wy;
            EXPECT_NEAR(mx, wx, 1.5);
            EXPECT_NEAR(my, wy, 1.5);
            ++hitsSeen;
        }

        // The texel: GL's sphere-map formula in the eye frame (the camera at
        // rest, so the eye-frame rotation is the identity).
        double eyePoint[3], u[3];
        for (int k = 0; k < 3; ++k)
            eyePoint[k] = view.modelview[k] * p[0] + view.modelview[4 + k] * p[1] + view.modelview[8 + k] * p[2] +
                          view.modelview[12 + k];
        const double length = std::sqrt(dot(eyePoint, eyePoint));
        for (int k = 0; k < 3; ++k) u[k] = eyePoint[k] / length;
        double e[3];
        for (int k = 0; k < 3; ++k) e[k] = u[k] - 2 * dot(n, u) * n[k];
        const double m = 2 * std::sqrt(e[0] * e[0] + e[1] * e[1] + (e[2] + 1) * (e[2] + 1));
        const double s = e[0] / m + 0.5, t = e[1] / m + 0.5;
        EXPECT_NEAR(reading.s, s, 1e-3);
        EXPECT_NEAR(reading.t, t, 1e-3);
        const double expectedX = inspectorPanelLeft + inspectorPanelSide * s;
        const double expectedY = inspectorPanelBottom + inspectorPanelSide * t;
        const unsigned char green[3] = {0, 255, 0};
        double mx, my;
        // The marker's arms may reach past the panel's edge.
        ASSERT_TRUE(colourCentre(frame, int(inspectorPanelLeft) - 12, int(inspectorPanelBottom) - 12,
                                 int(inspectorPanelLeft + inspectorPanelSide) + 12,
                                 int(inspectorPanelBottom + inspectorPanelSide) + 12, green, mx, my));
        EXPECT_NEAR(mx, expectedX, 1.5);
        EXPECT_NEAR(my, expectedY, 1.5);
    }
    EXPECT_GE(hitsSeen, 1);
}

TEST(Inspector, LeavingGivesTheCameraItsPointerBack)
{
    SceneFixture fixture;
    const int cursorBefore = startInspecting(fixture);
    ASSERT_TRUE(fixture.scene);
    Scene& scene = *fixture.scene;

    // While inspecting, the pointer and the buttons are the inspector's; the keys still move.
    const Vec3 position = scene.camera->position, view = scene.camera->view;
    setCursorPos(pointerCentreX() + 40, pointerCentreY() - 25);
    keys[vkLButton] = true;
    fixture.frame();
    keys[vkLButton] = false;
    EXPECT_EQ(scene.camera->view.x, view.x);
    EXPECT_EQ(scene.camera->position.z, position.z);
    Point pointer{0, 0};
    getCursorPos(pointer);
    EXPECT_EQ(pointer.x, pointerCentreX() + 40) << "the pointer is not put back";
    keys[vkUp] = true;
    fixture.frame();
    keys[vkUp] = false;
    EXPECT_LT(scene.camera->position.z, position.z);

    // K again: the pointer hidden and at rest at the centre, then read as before.
    fakeReset();
    fakeSetPerformanceCounter(1000000, 50000000);
    keys['K'] = true;
    fixture.frame();
    EXPECT_FALSE(scene.seeWhy->inspecting);
    EXPECT_EQ(fakeCursorCounter(), cursorBefore);
    const std::vector<std::string>& log = fakeCallLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "placeCursor"), log.end());
    getCursorPos(pointer);
    EXPECT_EQ(pointer.x, pointerCentreX());
    EXPECT_EQ(pointer.y, pointerCentreY());
    const Vec3 before = scene.camera->view;
    setCursorPos(pointerCentreX() + 40, pointerCentreY());
    fixture.frame();
    EXPECT_NE(scene.camera->view.x, before.x) << "the pointer turns the camera again";
    getCursorPos(pointer);
    EXPECT_EQ(pointer.x, pointerCentreX());
}

// The drawn exact mirror of the sphere: every pixel well inside its outline
// shows what the environment shows along that pixel's reflected ray.
TEST(ExactMirrorView, TheSphereShowsTheEnvironmentAlongEachReflectedRay)
{
    SceneFixture fixture;
    stillSphere();
    frameState.rendering = ObjectRendering::exactMirror;
    ASSERT_TRUE(fixture.build());
    Scene& scene = *fixture.scene;
    fixture.frame();
    fixture.frame();
    const Pixels frame = readFrame();
    glColor3f(1, 1, 1);
    const MeshEnvironment environment(*scene.environmentMesh);
    const ViewMatrices view(*scene.camera);
    int checked = 0, wrong = 0;
    for (int y = 40; y < height - 40; y += 5)
        for (int x = 0; x < width; x += 5) {
            double origin[3], d[3], p[3], n[3], r[3];
            view.ray(x + 0.5, y + 0.5, origin, d);
            if (!sphereMirror(origin, d, p, n, r) || n[2] < 0.3) continue;
            const double start[3] = {p[0] / 10, p[1] / 10, p[2] / 10};
            unsigned char expected[3] = {0, 0, 0};
            environment.colourAlong(start, r, expected);
            const unsigned char* got = at(frame, x, y);
            int worst = 0;
            for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(int(got[k]) - int(expected[k])));
            ++checked;
            wrong += worst > 2;
        }
    ASSERT_GT(checked, 1000);
    // A few pixels on the pictures' seams may fall to the neighbouring texel.
    EXPECT_LT(wrong, checked / 200) << "of " << checked;
}

// The mean channel difference over the pixels of the sphere whose mirror
// direction lies within 37 degrees of `axis`.
// The picture of a still object is kept between frames, and made again as
// soon as the object turns or the camera moves.
TEST(ExactMirrorView, FollowsTheObjectsTurnAndTheCamera)
{
    SceneFixture fixture;
    stillSphere();
    frameState.objectIndex = 0;
    frameState.rendering = ObjectRendering::exactMirror;
    ASSERT_TRUE(fixture.build());
    fixture.frame();
    fixture.frame();
    const Pixels still = readFrame();
    fixture.frame();
    EXPECT_EQ(readFrame(), still);
    frameState.rotationAngle[1] += 10;
    fixture.frame();
    const Pixels turned = readFrame();
    EXPECT_NE(turned, still);
    fixture.scene->camera->position.x += 0.5f;
    fixture.frame();
    EXPECT_NE(readFrame(), turned);
}

double meanError(const Pixels& a, const Pixels& b, const ViewMatrices& view, const double axis[3])
{
    double total = 0;
    long long count = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double origin[3], d[3], p[3], n[3], r[3];
            view.ray(x + 0.5, y + 0.5, origin, d);
            if (!sphereMirror(origin, d, p, n, r) || dot(r, axis) < 0.8 || n[0] < 0.2) continue;
            const size_t k = size_t(y) * width + x;
            for (int c = 0; c < 3; ++c) total += std::abs(int(a[k * 3 + c]) - int(b[k * 3 + c]));
            ++count;
        }
    return count > 1000 ? total / (3.0 * count) : std::numeric_limits<double>::infinity();
}

// Seen from the side, the single sphere map (made looking ahead) is far from
// the exact mirror; the cube map, right in every direction, is close to it.
// Both maps are made from the centre, so the cube is made four times as
// large: what remains between cube map and mirror (the point of view of the
// object's surface against the centre) is then small beside the sphere map's
// own error.
TEST(CubeMapView, AgreesWithTheExactMirrorBetterThanTheSphereMapFromTheSide)
{
    SceneFixture fixture;
    stillSphere();
    frameState.useSixMaps = false;
    ASSERT_TRUE(fixture.build());
    Scene& scene = *fixture.scene;
    for (DxfLevel& level : scene.environmentMesh->levels)
        for (DxfFace& face : level.faces)
            for (Vec3& corner : face.corners) corner = corner * 4;
    scene.environmentMesh->prepare();
    Camera& camera = *scene.camera;
    camera.position = Vec3(8, 0, 0);
    camera.view = Vec3(-1, 0, 0);
    camera.up = Vec3(0, 1, 0);
    camera.right = Vec3(0, 0, -1);
    auto frameAs = [&](ObjectRendering rendering) {
        frameState.rendering = rendering;
        fixture.frame();
        fixture.frame();
        return readFrame();
    };
    const Pixels sphereMap = frameAs(ObjectRendering::textureGeneration);
    keys['C'] = true;
    fixture.frame();
    ASSERT_EQ(frameState.rendering, ObjectRendering::cubeMap);
    const Pixels cubeMap = frameAs(ObjectRendering::cubeMap);

    // The frame's GL state after the cube map's object is what it always is.
    GLboolean cube = GL_TRUE, generateR = GL_TRUE;
    glGetBooleanv(GL_TEXTURE_CUBE_MAP, &cube);
    glGetBooleanv(GL_TEXTURE_GEN_R, &generateR);
    EXPECT_FALSE(cube);
    EXPECT_FALSE(generateR);
    GLfloat textureMatrix[16];
    glGetFloatv(GL_TEXTURE_MATRIX, textureMatrix);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(textureMatrix[k], k % 5 == 0 ? 1 : 0);

    const Pixels exact = frameAs(ObjectRendering::exactMirror);
    // Where the mirror looks along the map's own view direction (-z), the
    // single map has only its rim; the cube map has a whole face there.
    const ViewMatrices view(camera);
    const double mapView[3] = {0, 0, -1};
    const double sphereError = meanError(sphereMap, exact, view, mapView);
    const double cubeError = meanError(cubeMap, exact, view, mapView);
    EXPECT_LT(cubeError * 1.5, sphereError) << "cube map " << cubeError << ", sphere map " << sphereError;
}

// N cycles the object's rendering, C and Y come and go, and none of them
// leaves the object's view different when it is off again.
TEST(ExplainingKeys, CycleAndComeBackToTheSameFrame)
{
    SceneFixture fixture;
    stillSphere();
    ASSERT_TRUE(fixture.build());
    fixture.frame();
    fixture.frame();
    const Pixels before = readFrame();
    const ObjectRendering cycle[] = {ObjectRendering::exactMirror, ObjectRendering::difference,
                                     ObjectRendering::textureGeneration};
    for (ObjectRendering expected : cycle) {
        keys['N'] = true;
        fixture.frame();
        EXPECT_EQ(frameState.rendering, expected);
        EXPECT_FALSE(keys['N']);
    }
    keys['Y'] = true;
    fixture.frame();
    EXPECT_TRUE(frameState.splitView);
    fixture.frame();
    keys['Y'] = true;
    fixture.frame();
    fixture.frame();
    EXPECT_EQ(readFrame(), before);
}

}  // namespace
