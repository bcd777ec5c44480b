// Camera: the reset pose, moves and turns from keys and mouse, the pole clamp,
// the pointer re-centred at the integer halves of the configured size.
#include "camera/camera.h"
#include "app/gl_window.h"
#include "core/input.h"
#include "core/settings.h"
#include "platform/platform.h"
#include "support/gl_test_context.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Drives Camera with simulated keys and pointer moves and checks its position and its view, up and
// right axes. Input passes through shared state: a test sets entries of keys or shifts the
// pointer, then calls update, which turns the pointer's distance from the screen centre into a
// rotation and the held keys into steps scaled by the frame rate. Constructing a Camera centres
// the pointer, so a pointer move has to come after construction. Keys stay held until cleared, so
// tests release them before the next measurement, and the fixture clears them and restores the
// screen size around each test.
class CameraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureGlContext();
        std::memset(keys, 0, sizeof(keys));
        savedWidth = screenWidth;
        savedHeight = screenHeight;
        glMatrixMode(GL_MODELVIEW);
    }
    void TearDown() override
    {
        std::memset(keys, 0, sizeof(keys));
        screenWidth = savedWidth;
        screenHeight = savedHeight;
    }

    // Leaves the pointer dx, dy away from the centre, as a mouse move would.
    static void movePointer(int dx, int dy) { setCursorPos(screenWidth / 2 + dx, screenHeight / 2 + dy); }

    int savedWidth = 0, savedHeight = 0;
};

// For results of float arithmetic; the label tells which vector failed, since the helper is called
// for several in one test.
void expectVec(const Vec3& actual, const Vec3& expected, float tolerance, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// For values that must be assigned rather than approached, such as the reset pose and the clamped
// poles, where a small rounding residue would be an error.
void expectExactly(const Vec3& actual, const Vec3& expected, const char* what)
{
    EXPECT_EQ(actual.x, expected.x) << what;
    EXPECT_EQ(actual.y, expected.y) << what;
    EXPECT_EQ(actual.z, expected.z) << what;
}

// The camera stands 8 units out on z and looks back at the origin, with right equal to view x up.
void expectResetPose(const Camera& camera)
{
    expectExactly(camera.position, Vec3(0, 0, 8), "position");
    expectExactly(camera.view, Vec3(0, 0, -1), "view");
    expectExactly(camera.up, Vec3(0, 1, 0), "up");
    expectExactly(camera.right, Vec3(1, 0, 0), "right");
}

// Angle of the view about the vertical, positive to the right of -z.
double headingOf(const Camera& camera) { return std::atan2(camera.view.x, -camera.view.z); }

}  // namespace

TEST_F(CameraTest, RestingPointerAndNoKeysLeaveTheCameraAsItWas)
{
    // The odd sizes matter: 801 x 601 has its centre at 400, 300. Measuring from 400.5 instead
    // would read a resting pointer as a half-pixel move and turn the camera in each frame.
    struct Size {
        int width, height;
    } sizes[] = {{800, 600}, {801, 601}, {640, 479}};
    for (const Size& size : sizes) {
        screenWidth = size.width;
        screenHeight = size.height;
        // The pointer starts in the corner, so finding it at the centre afterwards shows that the
        // constructor moved it.
        setCursorPos(0, 0);
        Camera camera;
        Point pointer{};
        getCursorPos(pointer);
        EXPECT_EQ(pointer.x, size.width / 2);
        EXPECT_EQ(pointer.y, size.height / 2);
        for (int frame = 0; frame < 3; ++frame) camera.update(60);
        expectResetPose(camera);
        getCursorPos(pointer);
        EXPECT_EQ(pointer.x, size.width / 2) << size.width;
        EXPECT_EQ(pointer.y, size.height / 2) << size.height;
    }
}

TEST_F(CameraTest, ResetLoadsTheStartLookAt)
{
    Camera camera;
    // Spoils all parts of the pose first, so a reset that forgot one of them would be noticed.
    camera.turn(0.7f, 0.3f);
    camera.move(1, 2, 3);
    camera.reset();
    expectResetPose(camera);

    glLoadIdentity();
    // The target is position plus view, (0, 0, 8) + (0, 0, -1) = (0, 0, 7).
    gluLookAt(0, 0, 8, 0, 0, 7, 0, 1, 0);
    float expected[16], actual[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, expected);
    glLoadIdentity();
    glTranslatef(5, 5, 5);  // look() must replace, not multiply
    camera.look();
    glGetFloatv(GL_MODELVIEW_MATRIX, actual);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(actual[i], expected[i]) << i;
}

TEST_F(CameraTest, HeldKeysAndButtonsMoveAlongTheCameraAxes)
{
    // Speed is 5 units per second, so one frame at 50 frames per second moves 0.1.
    const float fps = 50, step = 5 / fps;
    struct Case {
        unsigned key;
        Vec3 delta;
    } cases[] = {
        {vkUp, {0, 0, -step}},  {vkLButton, {0, 0, -step}}, {vkDown, {0, 0, step}},   {vkRButton, {0, 0, step}},
        {vkHome, {0, step, 0}}, {vkEnd, {0, -step, 0}},     {vkInsert, {step, 0, 0}}, {vkDelete, {-step, 0, 0}},
    };
    for (const Case& c : cases) {
        // A new camera for each case measures the move from z = 8 and centres the pointer, so no
        // turn mixes in.
        Camera camera;
        keys[c.key] = true;
        camera.update(fps);
        keys[c.key] = false;
        expectVec(camera.position, Vec3(0, 0, 8) + c.delta, 1e-6f, "move");
        expectExactly(camera.view, Vec3(0, 0, -1), "view");
    }

    // Opposite inputs together cancel.
    unsigned pairs[][2] = {
        {vkUp, vkDown}, {vkLButton, vkRButton}, {vkUp, vkRButton}, {vkHome, vkEnd}, {vkInsert, vkDelete}};
    for (auto& pair : pairs) {
        Camera camera;
        keys[pair[0]] = keys[pair[1]] = true;
        // Ten frames let a small imbalance add up; if one key simply won, the camera would end a
        // whole unit away.
        for (int frame = 0; frame < 10; ++frame) camera.update(fps);
        keys[pair[0]] = keys[pair[1]] = false;
        expectVec(camera.position, Vec3(0, 0, 8), 1e-6f, "cancelled");
    }
}

TEST_F(CameraTest, ShiftSlowsMovesAndKeyTurnsToOneFifthButNotTheMouse)
{
    const float fps = 40;
    // Gives the distance covered in one frame: 5 / 40 = 0.125 without Shift and 0.025 with it.
    auto forward = [&](bool shift) {
        Camera camera;
        keys[vkShift] = shift;
        keys[vkUp] = true;
        camera.update(fps);
        keys[vkUp] = keys[vkShift] = false;
        return 8 - camera.position.z;
    };
    EXPECT_NEAR(forward(false), 5 / fps, 1e-6);
    EXPECT_NEAR(forward(true), 1 / fps, 1e-6);

    // A key turn is a yaw of 0.3 x step, turned by the angle of that tangent.
    auto keyTurn = [&](unsigned key, bool shift) {
        Camera camera;
        keys[vkShift] = shift;
        keys[key] = true;
        camera.update(fps);
        keys[key] = keys[vkShift] = false;
        return headingOf(camera);
    };
    // Without Shift the yaw is 0.3 x 0.125 = 0.0375, and with it 0.0075. Left gives the same angle
    // with a negative sign.
    EXPECT_NEAR(keyTurn(vkRight, false), std::atan(0.3 * 5 / fps), 1e-6);
    EXPECT_NEAR(keyTurn(vkRight, true), std::atan(0.3 * 1 / fps), 1e-6);
    EXPECT_NEAR(keyTurn(vkLeft, true), -std::atan(0.3 * 1 / fps), 1e-6);

    // Mouse: 40 pixels to the right turn by atan(0.2), whatever the rate or Shift.
    for (float rate : {10.0f, 200.0f})
        for (bool shift : {false, true}) {
            Camera camera;
            keys[vkShift] = shift;
            movePointer(40, 0);
            camera.update(rate);
            keys[vkShift] = false;
            EXPECT_NEAR(headingOf(camera), std::atan(0.2), 1e-6) << rate << shift;
        }
}

TEST_F(CameraTest, KeyTurnsAndTheirPrecedence)
{
    const float fps = 20, turnStep = 0.3f * 5 / fps;
    // Returns the angle above the horizon; asin of view.y gives it directly because view has
    // length 1.
    auto elevationAfter = [&](std::initializer_list<unsigned> held) {
        Camera camera;
        for (unsigned key : held) keys[key] = true;
        camera.update(fps);
        for (unsigned key : held) keys[key] = false;
        return std::asin(camera.view.y);
    };
    // Page Down turns up, Page Up down; Page Down wins when both are held.
    EXPECT_NEAR(elevationAfter({vkNext}), std::atan(turnStep), 1e-6);
    EXPECT_NEAR(elevationAfter({vkPrior}), -std::atan(turnStep), 1e-6);
    EXPECT_NEAR(elevationAfter({vkNext, vkPrior}), std::atan(turnStep), 1e-6);

    // Right wins over Left.
    Camera camera;
    // Unlike opposite moves, opposite turns do not cancel: the heading is the full atan(0.075),
    // not 0.
    keys[vkRight] = keys[vkLeft] = true;
    camera.update(fps);
    EXPECT_NEAR(headingOf(camera), std::atan(turnStep), 1e-6);
}

TEST_F(CameraTest, PointerDownTurnsTheViewDown)
{
    Camera camera;
    // Screen y grows downwards, so a positive offset must lower the view; 30 pixels make 0.15.
    movePointer(0, 30);
    camera.update(60);
    EXPECT_LT(camera.view.y, 0);
    EXPECT_NEAR(std::asin(camera.view.y), -std::atan(0.15), 1e-6);
}

TEST_F(CameraTest, PolesClampAndYawAtAPoleLeavesTheViewThere)
{
    // Moving the pointer up, a negative dy, leads to the upper pole at y = 1.
    struct Pole {
        int dy;
        float y;
    } poles[] = {{-100, 1}, {100, -1}};
    for (const Pole& pole : poles) {
        Camera camera;
        int frames = 0;
        // Each frame pitches by atan(0.5), about 27 degrees, so a pole is only a few frames away.
        // The exact comparison works because the clamp sets the view to the pole itself, and the
        // limit of 100 keeps a broken clamp from looping forever.
        while (camera.view.y != pole.y && frames < 100) {
            movePointer(0, pole.dy);
            camera.update(60);
            ++frames;
        }
        ASSERT_LT(frames, 100) << "the view never reached the pole";
        expectExactly(camera.view, Vec3(0, pole.y, 0), "at the pole");

        // Further on stays exactly there.
        movePointer(0, pole.dy);
        // Without the clamp this turn would carry the view over the top and down the other side.
        camera.update(60);
        expectExactly(camera.view, Vec3(0, pole.y, 0), "pushed past the pole");

        // Yaw at the pole turns right and up but not the view.
        Vec3 rightBefore = camera.right;
        movePointer(50, 0);
        camera.update(60);
        expectExactly(camera.view, Vec3(0, pole.y, 0), "yaw at the pole");
        EXPECT_GT(std::fabs(camera.right.z - rightBefore.z), 0.1f);
        EXPECT_EQ(camera.right.y, 0);
        // up = right x view: horizontal, a quarter turn from right.
        expectVec(camera.up, Vec3(-camera.right.z, 0, camera.right.x) * pole.y, 1e-6f, "up at the pole");

        // Turning back leaves the pole.
        movePointer(0, -pole.dy / 4);
        camera.update(60);
        EXPECT_LT(std::fabs(camera.view.y), 1);
        EXPECT_NEAR(camera.view.x * camera.view.x + camera.view.y * camera.view.y + camera.view.z * camera.view.z, 1,
                    1e-5);
    }
}

TEST_F(CameraTest, TurnsKeepTheFrameOrthonormalAndRightHorizontal)
{
    // One camera takes all the turns in succession, so errors that build up from turn to turn are
    // caught as well.
    Camera camera;
    const float turns[][2] = {{0.3f, 0.2f}, {-1.2f, -0.4f}, {2.0f, 0.9f}, {0.01f, -0.05f}};
    for (auto& t : turns) {
        camera.turn(t[0], t[1]);
        // Exactly zero, not nearly: any vertical part in right would tilt the horizon. The lengths
        // and angles below are subject to rounding and get a tolerance.
        EXPECT_EQ(camera.right.y, 0);
        auto dot = [](const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
        EXPECT_NEAR(dot(camera.view, camera.view), 1, 1e-5);
        EXPECT_NEAR(dot(camera.up, camera.up), 1, 1e-5);
        EXPECT_NEAR(dot(camera.right, camera.right), 1, 1e-5);
        EXPECT_NEAR(dot(camera.view, camera.right), 0, 1e-5);
        EXPECT_NEAR(dot(camera.up, camera.view), 0, 1e-5);
    }
}

TEST_F(CameraTest, RResetsOncePerKeyDown)
{
    Camera camera;
    // Moves the camera to z = 7.5 first, since a reset of an untouched camera would prove nothing.
    // The key is released again so that no step is added to the reset pose.
    keys[vkUp] = true;
    camera.update(10);
    keys[vkUp] = false;
    ASSERT_NE(camera.position.z, 8);

    keys['R'] = true;
    camera.update(10);
    // update clears the key itself, so one key-down gives one reset; were it left set, the
    // following frames would reset again.
    EXPECT_FALSE(keys['R']);
    expectResetPose(camera);

    // The next frame without a new key-down keeps moving from the reset pose.
    keys[vkUp] = true;
    camera.update(10);
    camera.update(10);
    // Two frames of 0.5 from z = 8 give 7; another reset in between would leave the camera further
    // back.
    EXPECT_NEAR(camera.position.z, 7, 1e-5);
}
