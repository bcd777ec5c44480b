// The layer's own copy of the GL 1.1 state the program sets and reads back,
// shared by the layer's files; nothing outside src/fixed_gl sees it.
#pragma once

#include <GLES2/gl2.h>

// The GL 1.1 types GLES lacks, for the entry points.
typedef double GLdouble;
typedef double GLclampd;
#include "entry_points.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fixedGl {

// GL 1.1 names that GLES 2.0 lacks.
enum : GLenum {
    glQuads = 0x0007,
    glQuadStrip = 0x0008,
    glPolygon = 0x0009,
    glStackOverflow = 0x0503,
    glStackUnderflow = 0x0504,
    glPoint = 0x1B00,
    glLine = 0x1B01,
    glFill = 0x1B02,
    glFlat = 0x1D00,
    glSmooth = 0x1D01,
    glCurrentColor = 0x0B00,
    glCurrentNormal = 0x0B02,
    glCurrentTextureCoords = 0x0B03,
    glPointSize = 0x0B11,
    glListBase = 0x0B32,
    glPolygonMode = 0x0B40,
    glLighting = 0x0B50,
    glLightModelAmbient = 0x0B53,
    glShadeModel = 0x0B54,
    glColorMaterial = 0x0B57,
    glMatrixMode = 0x0BA0,
    glNormalize = 0x0BA1,
    glModelviewStackDepth = 0x0BA3,
    glProjectionStackDepth = 0x0BA4,
    glTextureStackDepth = 0x0BA5,
    glModelviewMatrix = 0x0BA6,
    glProjectionMatrix = 0x0BA7,
    glTextureMatrix = 0x0BA8,
    glAlphaTest = 0x0BC0,
    glAlphaTestFunc = 0x0BC1,
    glAlphaTestRef = 0x0BC2,
    glBlendDst = 0x0BE0,
    glBlendSrc = 0x0BE1,
    glPerspectiveCorrectionHint = 0x0C50,
    glTextureGenS = 0x0C60,
    glTextureGenT = 0x0C61,
    glTextureGenR = 0x0C62,
    glTextureGenQ = 0x0C63,
    glMaxModelviewStackDepth = 0x0D36,
    glMaxProjectionStackDepth = 0x0D38,
    glMaxTextureStackDepth = 0x0D39,
    glTexture1d = 0x0DE0,
    glTextureWidth = 0x1000,
    glTextureHeight = 0x1001,
    glTextureInternalFormat = 0x1003,
    glAmbient = 0x1200,
    glDiffuse = 0x1201,
    glTextureWrapR = 0x8072,
    glSpecular = 0x1202,
    glPosition = 0x1203,
    glCompile = 0x1300,
    glCompileAndExecute = 0x1301,
    glEmission = 0x1600,
    glShininess = 0x1601,
    glAmbientAndDiffuse = 0x1602,
    glModelview = 0x1700,
    glProjection = 0x1701,
    glTexture = 0x1702,
    glS = 0x2000,
    glT = 0x2001,
    glR = 0x2002,
    glQ = 0x2003,
    glEyeLinear = 0x2400,
    glObjectLinear = 0x2401,
    glSphereMap = 0x2402,
    glTextureGenMode = 0x2500,
    glClamp = 0x2900,
    glLight0 = 0x4000,
    glRgb8 = 0x8051,
    glRgba8 = 0x8058,
    glTextureBinding1d = 0x8068,
    glTextureBinding2d = 0x8069,
    glNormalMap = 0x8511,
    glReflectionMap = 0x8512,
};

constexpr int lightCount = 8;
constexpr int maxModelviewDepth = 32;
constexpr int maxProjectionDepth = 32;
constexpr int maxTextureDepth = 10;

// A column-major 4 x 4 matrix as glLoadMatrixf takes it.
using Matrix = std::array<float, 16>;
Matrix identityMatrix();
Matrix multiply(const Matrix& a, const Matrix& b);
// The inverse of a general 4 x 4 matrix; the identity when it has none.
Matrix inverse(const Matrix& m);
// a * v for a column vector v.
std::array<float, 4> transform(const Matrix& a, const float v[4]);

using Vec4 = std::array<float, 4>;

// One vertex as the shaders take it: object position, normal, colour and
// texture coordinates.
struct Vertex {
    float position[4];
    float normal[3];
    float color[4];
    float texCoord[4];
};
constexpr int attributeFloats = 15;

// The vertices of one glBegin / glEnd, already split into what GLES draws:
// triangles (quads and strips opened up), lines or points, and for polygons
// also the edges that GL_LINE polygon mode draws.
struct Batch {
    GLenum drawMode = GL_TRIANGLES;  // GL_TRIANGLES, GL_LINES, GL_LINE_STRIP, GL_LINE_LOOP or GL_POINTS
    bool polygon = false;            // has edges for GL_LINE polygon mode
    std::vector<Vertex> fill;
    std::vector<Vertex> edges;  // line list
    // Attributes no vertex of the batch set: they come from the current ones
    // when the batch is drawn (a display list drawn under another colour).
    bool inheritsColor = false, inheritsNormal = false, inheritsTexCoord = false;
    // Uploaded once for batches in display lists; 0 for immediate mode.
    GLuint fillBuffer = 0, edgeBuffer = 0;
    // In a list: the attributes its vertices set last, current once it is drawn.
    bool setsColor = false, setsNormal = false, setsTexCoord = false;
    Vec4 finalColor{1, 1, 1, 1}, finalTexCoord{0, 0, 0, 1};
    std::array<float, 3> finalNormal{0, 0, 1};
};

struct Light {
    Vec4 ambient{0, 0, 0, 1};
    Vec4 diffuse{0, 0, 0, 1};
    Vec4 specular{0, 0, 0, 1};
    Vec4 position{0, 0, 1, 0};  // in eye coordinates, as GL keeps it
    bool enabled = false;
};

struct Material {
    Vec4 ambient{0.2f, 0.2f, 0.2f, 1};
    Vec4 diffuse{0.8f, 0.8f, 0.8f, 1};
    Vec4 specular{0, 0, 0, 1};
    Vec4 emission{0, 0, 0, 1};
    float shininess = 0;
};

// One texture object: the GLES texture and a copy of what each level holds,
// kept so that reads (glGetTexImage, level sizes) answer as GL 1.1 does.
struct TextureLevel {
    int width = 0, height = 0;
    GLenum format = GL_RGB;       // GL_RGB or GL_RGBA: what the level keeps per texel
    GLint internalFormat = 0;     // as the program gave it (3, GL_RGB8, GL_RGBA ...)
    std::vector<uint8_t> texels;  // rows bottom first, tightly packed
};
struct Texture {
    GLuint name = 0;                             // the GLES name
    GLenum target = 0;                           // GL_TEXTURE_2D or GL_TEXTURE_CUBE_MAP once bound
    GLint wrapS = GL_REPEAT, wrapT = GL_REPEAT;  // as the program set them (GL_CLAMP stays GL_CLAMP)
    GLint minFilter = GL_NEAREST_MIPMAP_LINEAR, magFilter = GL_LINEAR;
    // Level images per face (one face for 2D textures).
    std::vector<TextureLevel> levels[6];
};

// One recorded step of a display list. Batches and translations say what
// they are, so that glCallLists can draw a run of lists that only draw and
// move on (the bitmap font's glyphs) as one batch.
struct Step {
    std::function<void()> run;
    const Batch* batch = nullptr;
    bool translation = false;
    float offset[3] = {0, 0, 0};
};

// One recorded display list: steps replayed in order.
struct DisplayList {
    std::vector<Step> steps;
    std::vector<std::unique_ptr<Batch>> batches;
};

struct Context {
    bool started = false;
    GLenum error = GL_NO_ERROR;  // the layer's own error flag, read before the GLES one

    // Matrices
    GLenum matrixMode = glModelview;
    std::vector<Matrix> modelview{identityMatrix()}, projection{identityMatrix()}, texture{identityMatrix()};

    // Current attributes
    Vec4 color{1, 1, 1, 1};
    float normal[3] = {0, 0, 1};
    Vec4 texCoord{0, 0, 0, 1};

    // Enables
    bool texture1d = false, texture2d = false, textureCube = false;
    bool textureGen[4] = {false, false, false, false};
    bool lighting = false, colorMaterial = false, alphaTest = false, normalize = false;
    bool blend = false, depthTest = false, cullFace = false, scissorTest = false;

    // Texture generation: the mode and the planes of s, t, r, q.
    GLenum textureGenMode[4] = {glEyeLinear, glEyeLinear, glEyeLinear, glEyeLinear};
    Vec4 objectPlane[4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
    Vec4 eyePlane[4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};

    // Lighting
    Light lights[lightCount];
    Vec4 lightModelAmbient{0.2f, 0.2f, 0.2f, 1};
    Material material;

    // Fragment and raster state
    GLenum alphaFunc = GL_ALWAYS;
    float alphaRef = 0;
    GLenum blendSrc = GL_ONE, blendDst = GL_ZERO;
    GLenum depthFunc = GL_LESS;
    GLenum shadeModel = glSmooth;
    GLenum perspectiveHint = GL_DONT_CARE;
    GLenum polygonModeFront = glFill, polygonModeBack = glFill;
    float lineWidth = 1, pointSize = 1;
    float clearColor[4] = {0, 0, 0, 0};
    float clearDepth = 1;
    GLint viewport[4] = {0, 0, 0, 0};
    GLint packAlignment = 4, unpackAlignment = 4;

    // Textures
    std::map<GLuint, Texture> textures;  // by the program's name, which is the GLES name
    GLuint boundTexture2d = 0, boundTextureCube = 0;

    // Framebuffer objects: colour renderbuffers are textures underneath.
    GLuint boundFramebuffer = 0, boundRenderbuffer = 0;
    std::map<GLuint, GLuint> colorRenderbufferTextures;  // renderbuffer name -> GLES texture

    // Immediate mode and lists
    bool inBegin = false;
    GLenum beginMode = 0;
    std::vector<Vertex> primitive;  // the vertices since glBegin
    bool primitiveSetColor = false, primitiveSetNormal = false, primitiveSetTexCoord = false;
    // While a list is compiled, the attributes set between glBegin and glEnd:
    // compiling does not change the current ones.
    Vec4 compilingColor{1, 1, 1, 1}, compilingTexCoord{0, 0, 0, 1};
    std::array<float, 3> compilingNormal{0, 0, 1};
    std::map<GLuint, DisplayList> lists;
    GLuint nextListName = 1;
    GLuint listBase = 0;
    GLuint compilingList = 0;  // the list glNewList opened, 0 outside
    GLenum compileMode = 0;
    DisplayList compiling;
    int callDepth = 0;

    // GLES objects of the layer
    GLuint program = 0;
    GLuint streamBuffer = 0;
    GLuint wideLineBuffer = 0;  // the other ends and sides of wide lines' corners
    std::string vendor, renderer, version, extensions;
};

Context& context();

// Sets the layer's error flag unless one is already set, as GL keeps the first.
void setError(GLenum error);
// While a list is compiled: records `step` to replay later; true when the
// caller should not execute the call now (GL_COMPILE).
bool record(std::function<void()> step);
bool recordStep(Step step);

// The program and its uniforms (program.cpp).
bool makeProgram(std::string& cause);
void deleteProgram();
// Draws vertices (in a buffer when `buffer` is not 0) with the state as it
// stands: matrices, lighting, texture generation, texturing, alpha test.
void drawVertices(GLenum mode, const std::vector<Vertex>& vertices, GLuint buffer, const Batch* inherits);

// Matrix of the current mode (matrices.cpp).
Matrix& currentMatrix();

// Textures (textures.cpp).
Texture* boundTexture(GLenum target);
void deleteAllTextures();

// Lists (vertices.cpp).
void deleteAllLists();
void drawBatch(const Batch& batch);

}  // namespace fixedGl
