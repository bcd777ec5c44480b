// The shots and the state questions, drawn with whichever GL the including
// target compiles against.
#include "frame_shots.h"

#include "core/context_window.h"
#include "core/input.h"
#include "core/load_error.h"
#include "core/settings.h"
#include "platform/platform.h"
#include "platform/platform_fake.h"
#include "scene/frame_state.h"
#include "scene/scene.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdio>
#include <cstring>
#include <memory>

// Draws a table of fixed Scene setups on a simulated clock and records the answers of a fixed run
// of GL calls, so that two builds against different GL headers can be compared. openShotWindow has
// to succeed first, since both other entry points need a current GL context. drawShot then resets
// the shared globals (keys, loadError, frameState, englishText and the clock), builds a Scene,
// steps it three frames and reads the picture back. stateAnswers needs no Scene: it makes its own
// texture, pixels and matrices and returns lines whose order is part of the comparison.
const FrameShot frameShots[] = {
    {"torus_sphere_six", 0, 2, true, false, true, "", ""},
    {"sphere_sphere_six", 1, 2, true, false, true, "", ""},
    {"teapot_sphere_six", 2, 2, true, false, true, "", ""},
    {"cross_sphere_six", 3, 2, true, false, true, "", ""},
    {"tetrahedron_sphere_one", 4, 2, false, false, true, "", ""},
    {"hexahedron_object_linear", 5, 0, true, false, true, "", ""},
    {"octahedron_eye_linear", 6, 1, true, false, true, "", ""},
    {"icosahedron_sphere_six", 7, 2, true, false, true, "", ""},
    {"torus_object_linear_one", 0, 0, false, false, true, "", ""},
    {"torus_eye_linear_one", 0, 1, false, false, true, "", ""},
    {"teapot_eye_linear", 2, 1, true, false, true, "", ""},
    {"torus_wireframe", 0, 2, true, true, true, "", ""},
    {"teapot_wireframe", 2, 2, false, true, true, "", ""},
    {"sphere_map_view", 1, 2, true, false, true, "T", ""},
    {"cube_faces_view", 8, 2, true, false, true, "G", ""},
    {"help_english", 0, 2, true, false, true, "H", ""},
    {"help_slovak", 0, 2, true, false, false, "H", ""},
    {"torus_cube_map", 0, 2, true, false, true, "", "C"},
    {"torus_split_view", 0, 2, true, false, true, "", "Y"},
    {"torus_live_map", 0, 2, true, false, true, "", "V"},
    {"teapot_exact_mirror", 2, 2, true, false, true, "", "N"},
    {"teapot_inspector", 2, 2, true, false, true, "\x01", "K"},
};
// Both constants are visible to other files only because the header declares them extern; a const
// at namespace scope is otherwise private to its file.
const int frameShotCount = int(sizeof(frameShots) / sizeof(frameShots[0]));

namespace {

constexpr long long ticksPerSecond = 1000000;
// Advanced by stepFrame and put back by drawShot, so a shot's frames fall at the same times
// whatever was drawn before it.
long long counter = 1000000;

void stepFrame(Scene& scene)
{
    constexpr float framesPerSecond = 50;
    // 1000000 / 50 gives 20000 ticks, 20 ms a frame, which agrees with the rate handed to the
    // Scene below.
    counter += (long long)(ticksPerSecond / framesPerSecond);
    fakeSetPerformanceCounter(ticksPerSecond, counter);
    scene.framesPerSecond = framesPerSecond;
    scene.frame();
}

// Two lower-case digits per byte with no separators, so 0x0a becomes "0a" and text position 2 * i
// belongs to byte i.
std::string hex(const unsigned char* bytes, size_t count)
{
    std::string text;
    char two[4];
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(two, sizeof two, "%02x", bytes[i]);
        text += two;
    }
    return text;
}

}  // namespace

bool openShotWindow()
{
    fakeReset();
    return openPlainMainWindow(frameWidth, frameHeight, true);
}

// An empty Picture, width 0, reports that the Scene failed to load; both callers test for it. The
// globals are set before the Scene is constructed, so its constructor already finds the shot's
// values.
Picture drawShot(const FrameShot& shot)
{
    std::memset(keys, 0, sizeof keys);
    // Cleared here because the check after construction must see only this Scene's failure, not
    // one left by an earlier shot.
    loadError = 0;
    counter = 1000000;
    fakeSetPerformanceCounter(ticksPerSecond, counter);
    frameState = FrameState();
    frameState.objectIndex = shot.objectIndex;
    frameState.texGenMode = shot.texGenMode;
    frameState.useSixMaps = shot.useSixMaps;
    frameState.rotationSpeed[1] = 0;
    frameState.rotationAngle[0] = 30;
    frameState.rotationAngle[1] = 35;
    englishText = shot.english;
    std::unique_ptr<Scene> scene(new Scene);
    if (loadError) return Picture();
    scene->wireframe = shot.wireframe;
    // The pointer at the centre: the camera reads no turn, and the inspector picks the object's middle.
    setCursorPos(frameWidth / 2, frameHeight / 2);
    // Pressed and held keys are set alike, and nothing here releases them between frames. The
    // character's code is the index, so "\x01" sets keys[1]; the strings must stay plain ASCII, as
    // a negative char would become a huge index.
    for (const char* key = shot.pressed; *key; ++key) keys[unsigned(*key)] = true;
    for (const char* key = shot.held; *key; ++key) keys[unsigned(*key)] = true;
    // The first frame after the Scene is built is lit; the pictures show the later ones.
    for (int i = 0; i < 3; ++i) stepFrame(*scene);
    // Read while the Scene still exists; the globals are put back only afterwards.
    Picture frame = readFramePicture(frameWidth, frameHeight);
    std::memset(keys, 0, sizeof keys);
    scene.reset();
    frameState = FrameState();
    englishText = true;
    return frame;
}

std::vector<std::string> stateAnswers()
{
    std::vector<std::string> answers;
    auto say = [&](const std::string& what, const std::string& value) { answers.push_back(what + ": " + value); };
    auto integer = [&](const char* what, GLenum name) {
        // The -7 stays visible in the answer if a query writes nothing, and four slots leave room
        // for queries that return several values.
        GLint value[4] = {-7, -7, -7, -7};
        glGetIntegerv(name, value);
        say(what, std::to_string(value[0]));
    };
    // GL holds an error until it is read, so leftovers from earlier drawing would otherwise turn
    // up in the error answers at the end.
    while (glGetError() != GL_NO_ERROR) {}

    // A 3 x 2 picture with odd rows, uploaded with internal format 3 and read back tight.
    const unsigned char picture[2][12] = {{10, 20, 30, 40, 50, 60, 70, 80, 90, 0, 0, 0},
                                          {100, 110, 120, 130, 140, 150, 160, 170, 180, 0, 0, 0}};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    // A row is 3 * 3 = 9 bytes, which alignment 4 rounds up to 12: hence the three zeros ending
    // each row of the picture.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, 3, 3, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, picture);
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &value);
    say("wrap s", std::to_string(value));
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &value);
    say("wrap t", std::to_string(value));
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &value);
    say("width", std::to_string(value));
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &value);
    say("height", std::to_string(value));
    // Only level 0 was uploaded, so this asks about a level that does not exist.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &value);
    say("level 1 width", std::to_string(value));
    unsigned char back[32];
    // The filler shows where writing stops: tight RGB takes 2 * 9 = 18 of the 32 bytes, and the
    // RGBA read below 2 * 12 = 24, so the rest must still be ee.
    std::memset(back, 0xee, sizeof back);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, back);
    say("texels rgb, packed by 1", hex(back, sizeof back));
    std::memset(back, 0xee, sizeof back);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, back);
    say("texels rgba", hex(back, sizeof back));
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    // Texture names may differ between GL implementations, so the answer is whether they match,
    // not the number.
    say("binding 2d is the name made", GLuint(bound) == texture ? "yes" : "no");
    integer("pack alignment", GL_PACK_ALIGNMENT);

    // Mipmaps of a 6 x 3 picture: GLU rescales it to 8 x 4 and halves down to 1 x 1.
    unsigned char odd[6 * 3 * 3];
    // 251 is prime, so all 54 bytes differ: i = 6 gives 222 and i = 7 gives 259 - 251 = 8.
    for (size_t i = 0; i < sizeof odd; ++i) odd[i] = (unsigned char)(i * 37 % 251);
    // Rows are 18 bytes with no padding; alignment 4 would step 20 bytes a row and read past the
    // end of the array.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    say("mipmaps", std::to_string(gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGB8, 6, 3, GL_RGB, GL_UNSIGNED_BYTE, odd)));
    // Levels 0 to 3 are 8 x 4, 4 x 2, 2 x 1 and 1 x 1; level 4 asks one step past the end of the
    // chain.
    for (int level = 0; level < 5; ++level) {
        GLint w = -1, h = -1;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
        say("mipmap level " + std::to_string(level), std::to_string(w) + " x " + std::to_string(h));
    }
    unsigned char smallest[4] = {0, 0, 0, 0};
    glGetTexImage(GL_TEXTURE_2D, 3, GL_RGB, GL_UNSIGNED_BYTE, smallest);
    say("mipmap level 3 texel", hex(smallest, 3));
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glDeleteTextures(1, &texture);
    // Deleting a bound texture returns the binding to 0.
    integer("binding after delete", GL_TEXTURE_BINDING_2D);

    // A cleared, then drawn, frame read back in RGB with odd row lengths.
    glViewport(0, 0, frameWidth, frameHeight);
    glClearColor(0.2f, 0.4f, 0.6f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit is one pixel from the lower left corner, so the quad below covers x 2 to 4 and y 1
    // to 2, six pixels.
    glOrtho(0, frameWidth, 0, frameHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    // Half of 255 is 127.5, so the green byte also records which way the value is rounded.
    glColor3f(1, 0.5f, 0);
    glBegin(GL_QUADS);
    glVertex2f(2, 1);
    glVertex2f(5, 1);
    glVertex2f(5, 3);
    glVertex2f(2, 3);
    glEnd();
    // Rows of 21 bytes are padded to 24, so four take 96 of these 100 bytes; the last four catch
    // writing past the end.
    unsigned char pixels[7 * 4 * 3 + 16];
    std::memset(pixels, 0xee, sizeof pixels);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(1, 0, 7, 4, GL_RGB, GL_UNSIGNED_BYTE, pixels);
    say("read rgb 7 x 4, packed by 4", hex(pixels, sizeof pixels));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::memset(pixels, 0xee, sizeof pixels);
    // Of these six pixels only the first, at (4, 2), lies in the quad. The answer includes four
    // bytes beyond the 24 read, to show an overrun.
    glReadPixels(4, 2, 3, 2, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    say("read rgba 3 x 2", hex(pixels, 3 * 2 * 4 + 4));
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);

    // The matrices and the current colour as the program reads them back.
    glLoadIdentity();
    gluLookAt(1, 2, 3, 0, 0.5, 0, 0, 1, 0);
    glRotatef(30, 1, 1, 0);
    glTranslatef(0.5f, 0, -1);
    glScalef(2, 2, 2);
    GLfloat matrix[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, matrix);
    char number[32];
    std::string text;
    for (float m : matrix) {
        std::snprintf(number, sizeof number, "%.5f ", m);
        text += number;
    }
    say("modelview", text);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The field of view gives 1 / tan(22.5 degrees) = 2.41421 for the y scale, and dividing by 4/3
    // gives 1.81066 for x.
    gluPerspective(45, 4.0 / 3.0, 0.1, 100);
    glGetFloatv(GL_PROJECTION_MATRIX, matrix);
    text.clear();
    for (float m : matrix) {
        std::snprintf(number, sizeof number, "%.5f ", m);
        text += number;
    }
    say("projection", text);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor4f(0.25f, 0.5f, 0.75f, 1);
    GLfloat color[4];
    glGetFloatv(GL_CURRENT_COLOR, color);
    std::snprintf(number, sizeof number, "%.3f %.3f %.3f %.3f", color[0], color[1], color[2], color[3]);
    say("current colour", number);
    glColor4f(1, 1, 1, 1);

    // Errors: a pop below the bottom of the stack, then none.
    glPopMatrix();
    // Popping a stack's only entry raises GL_STACK_UNDERFLOW, 1284. An error from any earlier call
    // in this run would be reported here instead, as GL keeps the first one.
    say("error after pop", std::to_string(glGetError()));
    say("error after that", std::to_string(glGetError()));
    return answers;
}
