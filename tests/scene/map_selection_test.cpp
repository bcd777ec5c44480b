// Map selection from the camera's yaw and pitch (or position), the eye-frame
// rotation by quaternions and by matrices, and the inverse by elimination.
#include "scene/map_selection.h"
#include "camera/camera.h"
#include "scene/frame_state.h"
#include "support/gl_test_context.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Multiplying turns degrees into radians, dividing turns them back. This pi is the double nearest
// to pi, which mapPi is not.
constexpr double degree = 3.14159265358979323846 / 180;

// Texture names that stand for the seven maps; only the binding is looked at.
constexpr unsigned int singleMap = 17;
// Left, front, right, back, top, bottom. No name repeats or equals singleMap, so the bound name
// alone tells which map was chosen.
const unsigned int sixMaps[6] = {11, 12, 13, 14, 15, 16};

unsigned int boundTexture()
{
    GLint name = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
    return unsigned(name);
}

// GL writes the matrix column by column, so row r of column c lands in m[4 * c + r].
Matrix4 readMatrix(GLenum which)
{
    Matrix4 m;
    glGetFloatv(which, m.m);
    return m;
}

// Overwrites four entries of the identity that a default Matrix4 holds. At 90 degrees the x axis
// goes to -z and the z axis to +x.
Matrix4 rotationY(double angle)
{
    Matrix4 m;
    m.m[0] = float(std::cos(angle)), m.m[8] = float(std::sin(angle));
    m.m[2] = float(-std::sin(angle)), m.m[10] = float(std::cos(angle));
    return m;
}

Matrix4 transpose(const Matrix4& a)
{
    Matrix4 t;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) t.m[4 * c + r] = a.m[4 * r + c];
    return t;
}

void expectMatrixNear(const Matrix4& actual, const Matrix4& expected, float tolerance, const char* what)
{
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << what << " [" << i << "]";
}

// Turns a reset camera right by yawDegrees, then up by pitchDegrees (negative: down).
Camera posedCamera(double yawDegrees, double pitchDegrees)
{
    Camera camera;
    // turn is given the tangent of the angle, so 60 degrees is passed as about 1.73. The tangent
    // has no usable value at 90 degrees and is 0 again at 180, so those poses set view and right
    // by hand. Yaw comes first, and the pitch then acts on the turned camera.
    if (yawDegrees != 0) camera.turn(float(std::tan(yawDegrees * degree)), 0);
    if (pitchDegrees != 0) camera.turn(0, float(std::tan(pitchDegrees * degree)));
    return camera;
}

class MapSelectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureGlContext();
        state = FrameState();
    }
    // selectMapTexture stores the map angles here and applyMapRotation reads them, so a test must
    // call them in that order.
    FrameState state;
};

}  // namespace

TEST_F(MapSelectionTest, CameraPosesPickTheirMapAndAngles)
{
    struct Case {
        const char* name;
        Camera camera;
        bool six;
        bool positionRule;
        unsigned int map;
        double yaw, pitch, roll;  // degrees, after the adjustment
    };
    // right has to agree with view: it is view crossed with (0, 1, 0), so looking along +z gives
    // -x and looking along +x gives +z.
    Camera back;
    back.view = Vec3(0, 0, 1);
    back.right = Vec3(-1, 0, 0);
    Camera quarterRight;
    quarterRight.view = Vec3(1, 0, 0);
    quarterRight.right = Vec3(0, 0, 1);
    // With six maps the angles are what remains relative to the chosen map. 60 right is past 45,
    // so the right map is taken and 60 - 90 = -30 remains. Looking 60 up is a pitch of -60; the
    // top map adds 90, leaving 30, and the yaw of 30 moves into the roll as -30. Straight back
    // gives 0 only if the yaw came out as -180, since the back map adds 180.
    Case cases[] = {
        {"reset pose", Camera(), true, false, sixMaps[1], 0, 0, 0},
        {"30 right", posedCamera(30, 0), true, false, sixMaps[1], 30, 0, 0},
        {"60 right", posedCamera(60, 0), true, false, sixMaps[2], -30, 0, 0},
        {"60 left", posedCamera(-60, 0), true, false, sixMaps[0], 30, 0, 0},
        {"straight back", back, true, false, sixMaps[3], 0, 0, 0},
        {"30 right, 60 up", posedCamera(30, 60), true, false, sixMaps[4], 0, 30, -30},
        {"30 right, 60 down", posedCamera(30, -60), true, false, sixMaps[5], 0, -30, 30},
        {"one map, 90 right", quarterRight, false, false, singleMap, 90, 0, 0},
        {"J at the reset position", posedCamera(100, 40), true, true, sixMaps[1], 0, 0, 0},
    };
    for (Case& c : cases) {
        state.useSixMaps = c.six;
        state.mapRoll = 1;  // the adjusting use starts it at 0
        unsigned int returned =
            selectMapTexture(c.camera, singleMap, sixMaps, MapUse::adjusting, c.positionRule, state);
        EXPECT_EQ(returned, c.map) << c.name;
        EXPECT_EQ(boundTexture(), c.map) << c.name;
        EXPECT_NEAR(state.mapYaw, c.yaw * degree, 1e-5) << c.name;
        EXPECT_NEAR(state.mapPitch, c.pitch * degree, 1e-5) << c.name;
        EXPECT_NEAR(state.mapRoll, c.roll * degree, 1e-5) << c.name;
    }
}

TEST_F(MapSelectionTest, PositionRuleFollowsTheCameraAroundTheObject)
{
    // Standing at +x of the object, looking anywhere: the direction to the
    // camera is +x, yaw -90 degrees, the left map.
    struct Case {
        // The side, top and bottom rows need a z a little above 0 to count as in front of the
        // object. A camera above it (y = 8) would look down at it, hence the bottom map.
        Vec3 position;
        unsigned int map;
    } cases[] = {
        {{8, 0, 0.5f}, sixMaps[0]},
        {{-8, 0, 0.5f}, sixMaps[2]},
        {{0, 0, -8}, sixMaps[3]},
        {{0, 8, 0.1f}, sixMaps[5]},
        {{0, -8, 0.1f}, sixMaps[4]},
        // acos(0) is a little above the program's pi/2, so a camera with z
        // exactly 0 (also at the origin itself) counts as behind the object.
        {{8, 0, 0}, sixMaps[3]},
        {{0, 0, 0}, sixMaps[3]},
    };
    for (const Case& c : cases) {
        Camera camera;
        camera.position = c.position;
        selectMapTexture(camera, singleMap, sixMaps, MapUse::adjusting, true, state);
        EXPECT_EQ(boundTexture(), c.map) << c.position.x << " " << c.position.y << " " << c.position.z;
    }
}

TEST_F(MapSelectionTest, PreviewUseTakesTheOrientationRuleWithoutAdjusting)
{
    Camera camera = posedCamera(60, 0);
    camera.position = Vec3(0, 0, -8);  // the position rule would choose the back map
    state.mapRoll = 0.5;
    // The right map is still chosen at 60 degrees, but the yaw stays 60 where the adjusting use
    // would leave -30, and the old roll of 0.5 is not set to 0.
    selectMapTexture(camera, singleMap, sixMaps, MapUse::preview, true, state);
    EXPECT_EQ(boundTexture(), sixMaps[2]);
    EXPECT_NEAR(state.mapYaw, 60 * degree, 1e-5);
    EXPECT_EQ(state.mapRoll, 0.5);
}

TEST_F(MapSelectionTest, SixMapBoundaries)
{
    // Steps of 1e-9 show on which side equality falls: exactly 45 degrees still belongs to the
    // front map, exactly 135 already to the back. Pitch past 45 picks top or bottom and hands the
    // yaw to the roll, negated for the top map.
    struct Case {
        double yaw, pitch;
        int map;
        double yawAfter, pitchAfter, rollAfter;
    } cases[] = {
        {0.3, -mapQuarterPi, 1, 0.3, -mapQuarterPi, 0},  // pitch exactly -pi/4: yaw tests
        {0.3, mapQuarterPi, 1, 0.3, mapQuarterPi, 0},
        {0.3, -mapQuarterPi - 1e-9, 4, 0, mapQuarterPi - 1e-9, -0.3},
        {0.3, mapQuarterPi + 1e-9, 5, 0, -mapQuarterPi + 1e-9, 0.3},
        {mapQuarterPi, 0, 1, mapQuarterPi, 0, 0},  // yaw exactly +-pi/4: front
        {-mapQuarterPi, 0, 1, -mapQuarterPi, 0, 0},
        {mapQuarterPi + 1e-9, 0, 2, mapQuarterPi + 1e-9 - mapHalfPi, 0, 0},
        {-mapQuarterPi - 1e-9, 0, 0, -mapQuarterPi - 1e-9 + mapHalfPi, 0, 0},
        {mapThreeQuarterPi, 0, 3, mapThreeQuarterPi + mapPi, 0, 0},  // exactly 3pi/4: back
        {-mapThreeQuarterPi, 0, 3, -mapThreeQuarterPi + mapPi, 0, 0},
        {mapThreeQuarterPi - 1e-9, 0, 2, mapThreeQuarterPi - 1e-9 - mapHalfPi, 0, 0},
        {150 * degree, 0, 3, 150 * degree + mapPi, 0, 0},  // not wrapped: about 330 degrees
    };
    for (const Case& c : cases) {
        double yaw = c.yaw, pitch = c.pitch, roll = 0;
        EXPECT_EQ(chooseSixMap(yaw, pitch, roll, true), c.map) << c.yaw << " " << c.pitch;
        EXPECT_NEAR(yaw, c.yawAfter, 1e-12) << c.yaw;
        EXPECT_NEAR(pitch, c.pitchAfter, 1e-12) << c.pitch;
        EXPECT_NEAR(roll, c.rollAfter, 1e-12);

        // Without the adjustment the choice must be the same and the angles must come back exactly
        // as passed.
        double keptYaw = c.yaw, keptPitch = c.pitch, keptRoll = 0;
        EXPECT_EQ(chooseSixMap(keptYaw, keptPitch, keptRoll, false), c.map);
        EXPECT_EQ(keptYaw, c.yaw);
        EXPECT_EQ(keptPitch, c.pitch);
    }
    // The program's pi: the back adjustment of the full-precision -pi is not quite 0.
    double yaw = -3.14159265358979323846, pitch = 0, roll = 0;
    chooseSixMap(yaw, pitch, roll, true);
    // The back map adds mapPi, so the gap between mapPi and the nearest double to pi is left over.
    // The next check fails if mapPi is ever made that double.
    EXPECT_DOUBLE_EQ(yaw, mapPi - 3.14159265358979323846);
    EXPECT_NE(yaw, 0);
}

TEST_F(MapSelectionTest, RotationIsPitchTimesYawTimesRollBothWays)
{
    const double angles[][3] = {{0, 0, 0}, {0.4, -1.1, 0.25}, {-0.7, 2.9, -1.3}, {mapHalfPi, 0, 0}};
    for (auto& a : angles) {
        Matrix4 byQuaternions = mapRotationByQuaternions(a[0], a[1], a[2]);
        Matrix4 byMatrices = mapRotationByMatrices(a[0], a[1], a[2]);
        expectMatrixNear(byQuaternions, byMatrices, 2e-6f, "quaternions against matrices");

        // Against GL's own rotations: Rx Ry Rz applied to column vectors.
        glMatrixMode(GL_MODELVIEW);
        // Each glRotated multiplies on the right, so the calls build Rx * Ry * Rz and a column
        // vector is turned by the roll first and the pitch last.
        glLoadIdentity();
        glRotated(a[0] / degree, 1, 0, 0);
        glRotated(a[1] / degree, 0, 1, 0);
        glRotated(a[2] / degree, 0, 0, 1);
        expectMatrixNear(byQuaternions, readMatrix(GL_MODELVIEW_MATRIX), 2e-6f, "against glRotate");
        // Compared exactly: 3, 7 and 11 are the bottom row and 12 to 14 the translation, which no
        // rotation may touch.
        for (int i : {3, 7, 11, 12, 13, 14}) EXPECT_EQ(byMatrices.m[i], 0);
        EXPECT_EQ(byMatrices.m[15], 1);
    }
}

TEST_F(MapSelectionTest, EliminationInvertsAndFailsOnSingularMatrices)
{
    Matrix4 rotation = mapRotationByQuaternions(0.3, -2.0, 0.8);
    // Zero at the first pivot: the rows must be swapped.
    Matrix4 permuted(0, 2, 0, 0, 3, 0, 0, 0, 0, 0, 0, 4, 0, 0, 5, 0);
    // Neither orthogonal nor symmetric, so an inverse that merely transposed would fail here.
    // permuted also needs a second swap, at its third pivot.
    Matrix4 general(2, 1, 0, 0, -1, 3, 1, 0, 0.5f, 0, 4, 0, 1, 2, 3, 1);
    for (const Matrix4& m : {rotation, permuted, general}) {
        Matrix4 inverse;
        ASSERT_TRUE(invertByElimination(m, inverse));
        expectMatrixNear(inverse, m.inverse(), 1e-5f, "against the cofactor inverse");
        expectMatrixNear(multiplyMatrices(m, inverse), Matrix4(), 1e-5f, "m times inverse");
    }
    expectMatrixNear(
        [&] {
            Matrix4 inverse;
            invertByElimination(rotation, inverse);
            return inverse;
        }(),
        transpose(rotation), 1e-6f, "rotation inverse is its transpose");

    Matrix4 untouched(7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7);
    // The second group of four is twice the first, so a pivot is missing only after elimination
    // has begun; zeroColumn has none from the start. Either way the output must keep the 7 it came
    // with.
    Matrix4 singularColumns(1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 0, 0, 0, 1, 1);
    Matrix4 zeroColumn(0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    for (const Matrix4& m : {singularColumns, zeroColumn}) {
        Matrix4 result = untouched;
        EXPECT_FALSE(invertByElimination(m, result));
        EXPECT_EQ(result.m[0], 7);
    }
}

TEST_F(MapSelectionTest, ApplyTurnsTheEyeFrameWithoutMovingThePicture)
{
    struct Case {
        const char* name;
        double yawDegrees, pitchDegrees;
        bool six;
    } cases[] = {
        {"reset", 0, 0, true},
        {"30 right", 30, 0, true},
        {"70 right, 20 up", 70, 20, true},
        {"30 right, 60 up", 30, 60, true},
        {"one map, 90 right", 90, 0, false},
        {"-130, -50", -130, -50, true},
    };
    for (const Case& c : cases) {
        Camera camera = c.yawDegrees == 90 ? Camera() : posedCamera(c.yawDegrees, c.pitchDegrees);
        if (c.yawDegrees == 90) camera.view = Vec3(1, 0, 0), camera.right = Vec3(0, 0, 1);
        state.useSixMaps = c.six;
        selectMapTexture(camera, singleMap, sixMaps, MapUse::adjusting, false, state);
        if (!c.six)  // the single map turned 90 degrees: R = Ry(90 degrees)
            expectMatrixNear(mapRotationByQuaternions(state.mapPitch, state.mapYaw, state.mapRoll),
                             rotationY(90 * degree), 1e-6f, "Ry(90)");

        Matrix4 projection[2], modelview[2];
        for (int byMatrices = 0; byMatrices < 2; ++byMatrices) {
            glMatrixMode(GL_PROJECTION);
            // Over an identity projection, what applyMapRotation leaves in the projection matrix
            // is R itself.
            glLoadIdentity();
            glMatrixMode(GL_MODELVIEW);
            camera.look();  // what Camera::update leaves for the matrix way
            GLint depthBefore = 0;
            glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depthBefore);
            applyMapRotation(camera, state, byMatrices != 0);

            GLint depth = 0, mode = 0;
            glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depth);
            glGetIntegerv(GL_MATRIX_MODE, &mode);
            // The caller has to pop the one matrix that applyMapRotation pushes. Unpopped, the
            // twelve calls of this test would pile up, while GL promises room for only two
            // projection matrices.
            EXPECT_EQ(depth, depthBefore + 1) << c.name;
            EXPECT_EQ(mode, GL_MODELVIEW) << c.name;
            projection[byMatrices] = readMatrix(GL_PROJECTION_MATRIX);
            modelview[byMatrices] = readMatrix(GL_MODELVIEW_MATRIX);
            glMatrixMode(GL_PROJECTION);
            glPopMatrix();
            glMatrixMode(GL_MODELVIEW);
        }
        expectMatrixNear(projection[0], projection[1], 2e-6f, c.name);
        // Ten times looser than for the projection: the modelview also holds the camera's
        // distance, 8 at the reset pose, and rounding grows with it.
        expectMatrixNear(modelview[0], modelview[1], 2e-5f, c.name);

        // Projection R times modelview R^-1 V is the camera's plain view.
        camera.look();
        // No glLoadIdentity came before look, which has to replace the R^-1 V left by the loop.
        Matrix4 view = readMatrix(GL_MODELVIEW_MATRIX);
        expectMatrixNear(multiplyMatrices(projection[0], modelview[0]), view, 2e-5f, c.name);
    }
}

TEST_F(MapSelectionTest, ResetPoseAndJKeepTheIdentity)
{
    for (bool positionRule : {false, true}) {
        // Two ways to zero angles: the reset orientation under the orientation rule, and a turned
        // camera still standing at the reset position under the position rule.
        Camera camera = positionRule ? posedCamera(-120, 30) : Camera();
        selectMapTexture(camera, singleMap, sixMaps, MapUse::adjusting, positionRule, state);
        EXPECT_EQ(boundTexture(), sixMaps[1]);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        applyMapRotation(camera, state, false);
        expectMatrixNear(readMatrix(GL_PROJECTION_MATRIX), Matrix4(), 1e-7f, "R");
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
    }
}
