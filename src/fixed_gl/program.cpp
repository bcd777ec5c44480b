// The layer's one shader program: GL 1.1's vertex stage (transform, the
// lights, texture generation, the texture matrix) per vertex as Mesa computes
// it, and its fragment stage (one texture modulating the colour, the alpha
// test). Uniforms are set from the layer's state before each draw.
#include "context.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace fixedGl {

namespace {

// The light loop runs to a constant 8 and breaks at uLightCount, because GLSL ES 1.00 wants
// constant loop bounds. Mode numbers in uGenMode are those setUniforms chooses. For wide lines,
// each corner moves by uLineWidth / uViewportSize in normalised coordinates, where the viewport is
// 2 units across: a width of 4 in 800 pixels moves it 0.005, which is 2 pixels to its side, and
// the opposite corner makes up the other 2. Multiplying by w cancels the later perspective divide.
const char* const vertexSource = R"(
precision highp float;
attribute vec4 aPosition;
attribute vec3 aNormal;
attribute vec4 aColor;
attribute vec4 aTexCoord;
attribute vec4 aOtherEnd;  // wide lines: the segment's other end, and the side of it this corner lies on
attribute float aSide;
uniform mat4 uModelview;
uniform mat4 uProjection;
uniform mat3 uNormalMatrix;
uniform mat4 uTextureMatrix;
uniform int uGenMode[4];   // 0 off, 1 object linear, 2 eye linear, 3 sphere map, 4 reflection map, 5 normal map
uniform vec4 uObjectPlane[4];
uniform vec4 uEyePlane[4];
uniform bool uLighting;
uniform bool uNormalize;
uniform bool uColorMaterial;
uniform int uLightCount;
uniform vec4 uLightPosition[8];
uniform vec4 uLightAmbient[8];
uniform vec4 uLightDiffuse[8];
uniform vec4 uLightSpecular[8];
uniform vec4 uSceneAmbient;   // the light model's ambient
uniform vec4 uMaterialAmbient;
uniform vec4 uMaterialDiffuse;
uniform vec4 uMaterialSpecular;
uniform vec4 uMaterialEmission;
uniform float uShininess;
uniform float uPointSize;
uniform float uLineWidth;  // 0 unless lines wider than a pixel are drawn as quads
uniform vec2 uViewportSize;
varying vec4 vColor;
varying vec4 vTexCoord;

float generated(int i, float given, vec4 object, vec4 eye, vec3 normal, vec3 reflected, float sphere)
{
    int mode = uGenMode[i];
    if (mode == 1) return dot(uObjectPlane[i], object);
    if (mode == 2) return dot(uEyePlane[i], eye);
    if (mode == 3) return i == 0 ? reflected.x / sphere + 0.5 : reflected.y / sphere + 0.5;
    if (mode == 4) return i == 0 ? reflected.x : i == 1 ? reflected.y : reflected.z;
    if (mode == 5) return i == 0 ? normal.x : i == 1 ? normal.y : normal.z;
    return given;
}

void main()
{
    vec4 eye = uModelview * aPosition;
    vec3 normal = uNormalMatrix * aNormal;
    if (uNormalize) normal = normalize(normal);
    gl_Position = uProjection * eye;
    gl_PointSize = uPointSize;
    if (uLineWidth > 0.0) {
        // GL widens a line across its minor axis: up and down for an x-major line.
        vec4 other = uProjection * (uModelview * aOtherEnd);
        vec2 along = (other.xy / other.w - gl_Position.xy / gl_Position.w) * uViewportSize;
        vec2 across = abs(along.x) >= abs(along.y) ? vec2(0.0, 1.0) : vec2(1.0, 0.0);
        gl_Position.xy += across * aSide * uLineWidth / uViewportSize * gl_Position.w;
    }

    vec4 ambient = uColorMaterial ? aColor : uMaterialAmbient;
    vec4 diffuse = uColorMaterial ? aColor : uMaterialDiffuse;
    if (uLighting) {
        vec3 sum = uMaterialEmission.rgb + uSceneAmbient.rgb * ambient.rgb;
        for (int i = 0; i < 8; ++i) {
            if (i >= uLightCount) break;
            vec4 p = uLightPosition[i];
            vec3 toLight = p.w == 0.0 ? normalize(p.xyz) : normalize(p.xyz / p.w - eye.xyz / eye.w);
            float facing = dot(normal, toLight);
            vec3 lit = uLightAmbient[i].rgb * ambient.rgb;
            if (facing > 0.0) {
                lit += facing * uLightDiffuse[i].rgb * diffuse.rgb;
                // No local viewer: the eye looks down -z.
                vec3 halfway = normalize(toLight + vec3(0.0, 0.0, 1.0));
                float highlight = max(dot(normal, halfway), 0.0);
                float shine = uShininess == 0.0 ? 1.0 : highlight > 0.0 ? pow(highlight, uShininess) : 0.0;
                lit += shine * uLightSpecular[i].rgb * uMaterialSpecular.rgb;
            }
            sum += lit;
        }
        vColor = clamp(vec4(sum, diffuse.a), 0.0, 1.0);
    } else {
        vColor = clamp(aColor, 0.0, 1.0);
    }

    vec3 u = normalize(eye.xyz);
    vec3 reflected = u - 2.0 * normal * dot(normal, u);
    float sphere = 2.0 * sqrt(reflected.x * reflected.x + reflected.y * reflected.y +
                              (reflected.z + 1.0) * (reflected.z + 1.0));
    vec4 coords = vec4(generated(0, aTexCoord.x, aPosition, eye, normal, reflected, sphere),
                       generated(1, aTexCoord.y, aPosition, eye, normal, reflected, sphere),
                       generated(2, aTexCoord.z, aPosition, eye, normal, reflected, sphere),
                       generated(3, aTexCoord.w, aPosition, eye, normal, reflected, sphere));
    vTexCoord = uTextureMatrix * coords;
}
)";

// The 2D lookup divides by the fourth coordinate, so a projective texture matrix works, while the
// cube lookup uses the first three as a direction, whose length does not matter. The alpha test
// sees the colour after texturing, and a discarded fragment writes neither colour nor depth. An
// uAlphaFunc of 0 matches none of the tests, so nothing passes, as GL_NEVER asks.
const char* const fragmentSource = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform int uTexturing;   // 0 none, 1 the 2D texture, 2 the cube map
uniform sampler2D uTexture2d;
uniform samplerCube uTextureCube;
uniform int uAlphaFunc;   // GL_NEVER .. GL_ALWAYS less 0x200
uniform float uAlphaRef;
varying vec4 vColor;
varying vec4 vTexCoord;

void main()
{
    vec4 color = vColor;
    if (uTexturing == 1)
        color *= texture2D(uTexture2d, vTexCoord.xy / vTexCoord.w);
    else if (uTexturing == 2)
        color *= textureCube(uTextureCube, vTexCoord.xyz);
    float a = color.a;
    bool pass = uAlphaFunc == 7 || (uAlphaFunc == 1 && a < uAlphaRef) || (uAlphaFunc == 2 && a == uAlphaRef) ||
                (uAlphaFunc == 3 && a <= uAlphaRef) || (uAlphaFunc == 4 && a > uAlphaRef) ||
                (uAlphaFunc == 5 && a != uAlphaRef) || (uAlphaFunc == 6 && a >= uAlphaRef);
    if (!pass) discard;
    gl_FragColor = color;
}
)";

// Locations that makeProgram binds by name and drawVertices uses for its arrays. Position sits at
// 0 and is fed from an array in each draw; some implementations over desktop GL have to emulate a
// draw whose attribute 0 is not an array.
enum Attribute : GLuint {
    positionAttribute = 0,
    normalAttribute = 1,
    colorAttribute = 2,
    texCoordAttribute = 3,
    otherEndAttribute = 4,
    sideAttribute = 5
};

// makeProgram fills this struct by position, and all members have the same type. A member inserted
// here without the same change there would shift the later locations, and the compiler would not
// notice. A name the linker dropped gives -1, which glUniform calls ignore.
struct Uniforms {
    GLint modelview, projection, normalMatrix, textureMatrix, genMode, objectPlane, eyePlane;
    GLint lighting, normalize, colorMaterial, lightCount, lightPosition, lightAmbient, lightDiffuse, lightSpecular;
    GLint sceneAmbient, materialAmbient, materialDiffuse, materialSpecular, materialEmission, shininess, pointSize;
    GLint texturing, texture2d, textureCube, alphaFunc, alphaRef;
    GLint lineWidth, viewportSize;
};
Uniforms uniforms;
// Kept beside the program so that deleteProgram can release them; 0 means there is none.
GLuint vertexShader = 0, fragmentShader = 0;

// Pads to four digits, so 0x502 reads 0502 as in GL's own tables. The buffer has room for the
// eight digits of the largest code.
std::string hexCode(GLenum code)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04X", unsigned(code));
    return text;
}

// Returns a shader that the caller must delete, or 0 with the reason in cause. On success cause is
// left alone.
GLuint compile(GLenum kind, const char* source, const char* what, std::string& cause)
{
    GLuint shader = glCreateShader(kind);
    // A GLES call without a current context typically yields 0 here, hence the hint in the
    // message.
    if (!shader) {
        cause = std::string("the ") + what + " could not be made (GLES error 0x" + hexCode(glGetError()) +
                "; is a GLES 2.0 context current?)";
        return 0;
    }
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled) return shader;
    // Starts empty so that the message is still a valid string if the driver writes no log. A
    // longer log is cut to fit.
    char log[1024] = "";
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    cause = std::string("the ") + what + " did not compile: " + log;
    glDeleteShader(shader);
    return 0;
}

// 3 x 3 inverse transpose of the modelview's upper left, as GL transforms normals.
void normalMatrix(const Matrix& m, float out[9])
{
    double a[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) a[r][c] = m[size_t(c * 4 + r)];
    double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                 a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    // A flattened modelview has no inverse. Dividing by 1 leaves finite numbers instead of
    // infinities in the uniform.
    if (det == 0) det = 1;
    double inv[3][3];
    // Each entry is the cofactor with row and column exchanged, over the determinant. With x
    // stretched by 2 the determinant is 2 and inv[0][0] is 0.5: normals shrink where positions
    // stretch, which keeps them perpendicular to the surface.
    inv[0][0] = (a[1][1] * a[2][2] - a[1][2] * a[2][1]) / det;
    inv[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) / det;
    inv[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) / det;
    inv[1][0] = (a[1][2] * a[2][0] - a[1][0] * a[2][2]) / det;
    inv[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) / det;
    inv[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) / det;
    inv[2][0] = (a[1][0] * a[2][1] - a[1][1] * a[2][0]) / det;
    inv[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) / det;
    inv[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) / det;
    // Column-major transpose of the inverse: element (row r, column c) = inv[c][r].
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) out[c * 3 + r] = float(inv[c][r]);
}

// Which texture target the fragment stage samples: GL 1.1 takes the cube map
// over the 2D texture, and neither when the bound one is not complete.
int texturing()
{
    // The result is the value of uTexturing: 0 for none, 1 for 2D, 2 for the cube map.
    Context& gl = context();
    if (gl.textureCube) {
        Texture* t = boundTexture(GL_TEXTURE_CUBE_MAP);
        bool complete = t != nullptr;
        // The loop stops at the first face without an image, and t is not touched when no texture
        // is bound.
        for (int face = 0; complete && face < 6; ++face)
            complete = !t->levels[face].empty() && t->levels[face][0].width > 0;
        return complete ? 2 : 0;
    }
    if (gl.texture2d) {
        Texture* t = boundTexture(GL_TEXTURE_2D);
        if (!t || t->levels[0].empty() || t->levels[0][0].width == 0) return 0;
        // The magnification filter is left out because it never reads smaller levels.
        bool mipmapped = t->minFilter != GL_NEAREST && t->minFilter != GL_LINEAR;
        if (mipmapped) {
            // Every level down to 1 x 1 must be there.
            int w = t->levels[0][0].width, h = t->levels[0][0].height;
            // Each side halves, rounding down, and stays at 1 once there. An 8 x 2 texture needs 4
            // x 1, 2 x 1 and 1 x 1 as levels 1 to 3. The size test comes first so that a missing
            // level is not indexed.
            for (size_t level = 1; w > 1 || h > 1; ++level) {
                w = w > 1 ? w / 2 : 1;
                h = h > 1 ? h / 2 : 1;
                if (level >= t->levels[0].size() || t->levels[0][level].width != w || t->levels[0][level].height != h)
                    return 0;
            }
        }
        return 1;
    }
    return 0;
}

// What each uniform was last given: a draw sends only what changed, which
// keeps the calls per glyph of the bitmap font to the matrix that moved.
enum Slot {
    // Each slot stands for one uniform that setUniforms sends. The two samplers have none, since
    // makeProgram sets them once. slotCount must stay last because it sizes the array below.
    modelviewSlot,
    projectionSlot,
    normalMatrixSlot,
    textureMatrixSlot,
    genModeSlot,
    objectPlaneSlot,
    eyePlaneSlot,
    lightingSlot,
    normalizeSlot,
    colorMaterialSlot,
    lightCountSlot,
    lightPositionSlot,
    lightAmbientSlot,
    lightDiffuseSlot,
    lightSpecularSlot,
    sceneAmbientSlot,
    materialAmbientSlot,
    materialDiffuseSlot,
    materialSpecularSlot,
    materialEmissionSlot,
    shininessSlot,
    pointSizeSlot,
    lineWidthSlot,
    viewportSizeSlot,
    texturingSlot,
    alphaFuncSlot,
    alphaRefSlot,
    slotCount
};
// An empty entry means nothing has been sent to the current program yet. These bytes have to match
// what the program holds, so a uniform set behind their back could leave a later draw with an old
// value.
std::vector<unsigned char> sent[slotCount];

// Compares raw bytes, so 0.0 and -0.0 count as different, which costs one extra call and nothing
// more. The send goes to whichever program is in use; makeProgram puts the layer's own in use and
// setUniforms does not do it again.
template <typename Send>
void sendIfChanged(Slot slot, const void* data, size_t bytes, Send send)
{
    std::vector<unsigned char>& last = sent[slot];
    const auto* at = static_cast<const unsigned char*>(data);
    // The length is compared first, which keeps memcmp within both blocks and makes an empty entry
    // differ from any real value.
    if (last.size() == bytes && std::memcmp(last.data(), at, bytes) == 0) return;
    last.assign(at, at + bytes);
    send();
}

void sendInt(Slot slot, GLint location, GLint value)
{
    sendIfChanged(slot, &value, sizeof value, [&] { glUniform1i(location, value); });
}

void sendFloat(Slot slot, GLint location, float value)
{
    sendIfChanged(slot, &value, sizeof value, [&] { glUniform1f(location, value); });
}

void sendVectors(Slot slot, GLint location, const float* values, int count)
{
    // The byte count includes the number of vectors, so going from one light to two resends the
    // array even if the first light is unchanged.
    sendIfChanged(slot, values, sizeof(float) * 4 * size_t(count), [&] { glUniform4fv(location, count, values); });
}

void sendMatrix(Slot slot, GLint location, const float* values)
{
    // GLES 2.0 accepts only GL_FALSE for transposing, which suits the column order the matrices
    // already have.
    sendIfChanged(slot, values, sizeof(float) * 16, [&] { glUniformMatrix4fv(location, 1, GL_FALSE, values); });
}

// Reads the tops of the matrix stacks and the rest of the state as they are at the draw. A
// lineWidth of 0 turns widening off in the shader.
void setUniforms(float lineWidth)
{
    Context& gl = context();
    sendMatrix(modelviewSlot, uniforms.modelview, gl.modelview.back().data());
    sendMatrix(projectionSlot, uniforms.projection, gl.projection.back().data());
    float normals[9];
    // Recomputed for each draw, but uploaded only when the nine floats differ from the last ones.
    normalMatrix(gl.modelview.back(), normals);
    sendIfChanged(normalMatrixSlot, normals, sizeof normals,
                  [&] { glUniformMatrix3fv(uniforms.normalMatrix, 1, GL_FALSE, normals); });
    sendMatrix(textureMatrixSlot, uniforms.textureMatrix, gl.texture.back().data());

    GLint modes[4];
    for (int i = 0; i < 4; ++i) {
        GLenum mode = gl.textureGenMode[i];
        // A coordinate whose generation is off gets 0 whatever its mode says; 5, the normal map,
        // takes any mode not named before it.
        modes[i] = !gl.textureGen[i]         ? 0
                   : mode == glObjectLinear  ? 1
                   : mode == glEyeLinear     ? 2
                   : mode == glSphereMap     ? 3
                   : mode == glReflectionMap ? 4
                                             : 5;
    }
    sendIfChanged(genModeSlot, modes, sizeof modes, [&] { glUniform1iv(uniforms.genMode, 4, modes); });
    float planes[16], eyePlanes[16];
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) {
            // Laid out end to end, as glUniform4fv expects for an array: plane i starts at float i
            // * 4.
            planes[i * 4 + k] = gl.objectPlane[i][size_t(k)];
            eyePlanes[i * 4 + k] = gl.eyePlane[i][size_t(k)];
        }
    sendVectors(objectPlaneSlot, uniforms.objectPlane, planes, 4);
    sendVectors(eyePlaneSlot, uniforms.eyePlane, eyePlanes, 4);

    // GLSL bool uniforms may be set through glUniform1i, where zero is false.
    sendInt(lightingSlot, uniforms.lighting, gl.lighting);
    sendInt(normalizeSlot, uniforms.normalize, gl.normalize);
    sendInt(colorMaterialSlot, uniforms.colorMaterial, gl.colorMaterial);
    // With lighting off the shader's colour does not depend on these values, so they are skipped.
    // Changes made meanwhile are not lost: the slots still hold what was last sent, and the next
    // lit draw sends the difference.
    if (gl.lighting) {
        // Room for four floats for each of the shader's eight lights.
        float position[32], ambient[32], diffuse[32], specular[32];
        int count = 0;
        for (const Light& light : gl.lights) {
            // Enabled lights are packed to the front: with lights 0 and 2 on, they fill entries 0
            // and 1 and the count is 2, so the shader needs no enable flags.
            if (!light.enabled) continue;
            std::memcpy(position + count * 4, light.position.data(), 16);
            std::memcpy(ambient + count * 4, light.ambient.data(), 16);
            std::memcpy(diffuse + count * 4, light.diffuse.data(), 16);
            std::memcpy(specular + count * 4, light.specular.data(), 16);
            ++count;
        }
        sendInt(lightCountSlot, uniforms.lightCount, count);
        // With no light enabled there is nothing to send, and the shader's loop ends at its first
        // test.
        if (count) {
            sendVectors(lightPositionSlot, uniforms.lightPosition, position, count);
            sendVectors(lightAmbientSlot, uniforms.lightAmbient, ambient, count);
            sendVectors(lightDiffuseSlot, uniforms.lightDiffuse, diffuse, count);
            sendVectors(lightSpecularSlot, uniforms.lightSpecular, specular, count);
        }
        sendVectors(sceneAmbientSlot, uniforms.sceneAmbient, gl.lightModelAmbient.data(), 1);
        sendVectors(materialAmbientSlot, uniforms.materialAmbient, gl.material.ambient.data(), 1);
        sendVectors(materialDiffuseSlot, uniforms.materialDiffuse, gl.material.diffuse.data(), 1);
        sendVectors(materialSpecularSlot, uniforms.materialSpecular, gl.material.specular.data(), 1);
        sendVectors(materialEmissionSlot, uniforms.materialEmission, gl.material.emission.data(), 1);
        sendFloat(shininessSlot, uniforms.shininess, gl.material.shininess);
    }
    sendFloat(pointSizeSlot, uniforms.pointSize, gl.pointSize);
    sendFloat(lineWidthSlot, uniforms.lineWidth, lineWidth);
    if (lineWidth > 0) {
        // The shader divides by this size, so an empty viewport is given as 1.
        float size[2] = {float(gl.viewport[2] > 0 ? gl.viewport[2] : 1),
                         float(gl.viewport[3] > 0 ? gl.viewport[3] : 1)};
        sendIfChanged(viewportSizeSlot, size, sizeof size, [&] { glUniform2fv(uniforms.viewportSize, 1, size); });
    }
    sendInt(texturingSlot, uniforms.texturing, texturing());
    // With the test off, 7 stands for GL_ALWAYS and each fragment passes. Otherwise GL_GREATER,
    // for example, gives 0x0204 - 0x0200 = 4.
    sendInt(alphaFuncSlot, uniforms.alphaFunc, gl.alphaTest ? GLint(gl.alphaFunc - GL_NEVER) : 7);
    sendFloat(alphaRefSlot, uniforms.alphaRef, gl.alphaRef);
}

}  // namespace

// Needs a current GLES context. Returns false with the reason in cause, having released what it
// made up to then.
bool makeProgram(std::string& cause)
{
    vertexShader = compile(GL_VERTEX_SHADER, vertexSource, "vertex shader", cause);
    if (!vertexShader) return false;
    fragmentShader = compile(GL_FRAGMENT_SHADER, fragmentSource, "fragment shader", cause);
    if (!fragmentShader) {
        deleteProgram();
        return false;
    }
    Context& gl = context();
    gl.program = glCreateProgram();
    glAttachShader(gl.program, vertexShader);
    glAttachShader(gl.program, fragmentShader);
    // Attribute locations take effect at the next link, so these calls have to come before
    // glLinkProgram.
    glBindAttribLocation(gl.program, positionAttribute, "aPosition");
    glBindAttribLocation(gl.program, normalAttribute, "aNormal");
    glBindAttribLocation(gl.program, colorAttribute, "aColor");
    glBindAttribLocation(gl.program, texCoordAttribute, "aTexCoord");
    glBindAttribLocation(gl.program, otherEndAttribute, "aOtherEnd");
    glBindAttribLocation(gl.program, sideAttribute, "aSide");
    glLinkProgram(gl.program);
    GLint linked = 0;
    glGetProgramiv(gl.program, GL_LINK_STATUS, &linked);
    if (!linked) {
        char log[1024] = "";
        // Read before deleteProgram, since the log goes away with the program.
        glGetProgramInfoLog(gl.program, sizeof log, nullptr, log);
        cause = std::string("the shader program did not link: ") + log;
        deleteProgram();
        return false;
    }
    auto at = [&](const char* name) { return glGetUniformLocation(gl.program, name); };
    // The names must follow the order of the members of Uniforms exactly.
    uniforms = {at("uModelview"),       at("uProjection"),      at("uNormalMatrix"),     at("uTextureMatrix"),
                at("uGenMode"),         at("uObjectPlane"),     at("uEyePlane"),         at("uLighting"),
                at("uNormalize"),       at("uColorMaterial"),   at("uLightCount"),       at("uLightPosition"),
                at("uLightAmbient"),    at("uLightDiffuse"),    at("uLightSpecular"),    at("uSceneAmbient"),
                at("uMaterialAmbient"), at("uMaterialDiffuse"), at("uMaterialSpecular"), at("uMaterialEmission"),
                at("uShininess"),       at("uPointSize"),       at("uTexturing"),        at("uTexture2d"),
                at("uTextureCube"),     at("uAlphaFunc"),       at("uAlphaRef"),         at("uLineWidth"),
                at("uViewportSize")};
    // glUniform calls act on the program in use, so this has to come before the samplers are set.
    glUseProgram(gl.program);
    // A freshly linked program has all its uniforms at zero, so what was sent to an earlier one no
    // longer counts and the first draw sends everything it needs.
    for (std::vector<unsigned char>& last : sent) last.clear();
    // 2D textures on unit 0, cube maps on unit 1: WebGL refuses two sampler
    // types on one unit.
    glUniform1i(uniforms.texture2d, 0);
    glUniform1i(uniforms.textureCube, 1);
    return true;
}

// Clears the names after deleting, so a second call does nothing and makeProgram can call it when
// only part of the objects exist.
void deleteProgram()
{
    Context& gl = context();
    if (gl.program) glDeleteProgram(gl.program);
    if (vertexShader) glDeleteShader(vertexShader);
    if (fragmentShader) glDeleteShader(fragmentShader);
    gl.program = vertexShader = fragmentShader = 0;
}

namespace {

// Lines wider than a pixel as two triangles a segment, widened in the vertex
// shader across the line's minor axis as GL rasterises wide aliased lines
// (WebGL implementations mostly draw only 1-pixel lines). Each corner carries
// the segment's other end and its side.
void expandWideLines(const std::vector<Vertex>& lines, std::vector<Vertex>& corners, std::vector<float>& ends)
{
    corners.clear();
    ends.clear();
    // Takes vertices in pairs; an odd one at the end is dropped, as GL_LINES does.
    for (size_t i = 0; i + 1 < lines.size(); i += 2) {
        const Vertex& a = lines[i];
        const Vertex& b = lines[i + 1];
        // Writes five floats to ends for each corner, the other end's x, y, z, w and then the
        // side. Both vectors grow together, so corner n reads the floats from n * 5.
        auto corner = [&](const Vertex& at, const Vertex& other, float side) {
            corners.push_back(at);
            ends.insert(ends.end(), other.position, other.position + 4);
            ends.push_back(side);
        };
        // The shader picks the widening direction from absolute values, so it is the same seen
        // from either end, and side 1 at a lies on the same long edge as side 1 at b. The
        // triangles share the diagonal from a's side 1 to b's side -1.
        corner(a, b, -1), corner(a, b, 1), corner(b, a, -1);
        corner(a, b, 1), corner(b, a, 1), corner(b, a, -1);
    }
}

}  // namespace

// A nonzero buffer must already hold the same vertices as given, whose size still sets the count.
// inherits names the attributes that the batch did not set itself; when it is null, all of them
// come from the vertices.
void drawVertices(GLenum mode, const std::vector<Vertex>& given, GLuint buffer, const Batch* inherits)
{
    Context& gl = context();
    if (!gl.started || given.empty()) return;
    const std::vector<Vertex>* vertices = &given;
    std::vector<Vertex> lines, corners;
    std::vector<float> ends;
    bool wide = gl.lineWidth > 1 && (mode == GL_LINES || mode == GL_LINE_STRIP || mode == GL_LINE_LOOP);
    if (wide) {
        if (mode == GL_LINES) {
            lines = given;
        } else {
            // A strip of n points has n - 1 segments, and a loop adds one from the last point to
            // the first: three points give 0-1, 1-2, 2-0. With two points the closing segment
            // would repeat the first, so it is left out.
            for (size_t i = 0; i + 1 < given.size(); ++i) lines.push_back(given[i]), lines.push_back(given[i + 1]);
            if (mode == GL_LINE_LOOP && given.size() > 2) lines.push_back(given.back()), lines.push_back(given[0]);
        }
        expandWideLines(lines, corners, ends);
        vertices = &corners;
        mode = GL_TRIANGLES;
        // The caller's buffer holds the line's own vertices and not the corners, so the corners
        // have to be streamed.
        buffer = 0;
    }
    setUniforms(wide ? gl.lineWidth : 0);
    if (wide) {
        // glVertexAttribPointer remembers the buffer bound when it is called. These two attributes
        // therefore keep reading from this buffer after another is bound below for the vertices.
        glBindBuffer(GL_ARRAY_BUFFER, gl.wideLineBuffer);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(ends.size() * sizeof(float)), ends.data(), GL_STREAM_DRAW);
        glEnableVertexAttribArray(otherEndAttribute);
        // One corner takes 20 bytes: four floats for the other end, then the side at byte 16.
        glVertexAttribPointer(otherEndAttribute, 4, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
        glEnableVertexAttribArray(sideAttribute);
        glVertexAttribPointer(sideAttribute, 1, GL_FLOAT, GL_FALSE, 5 * sizeof(float),
                              reinterpret_cast<const void*>(4 * sizeof(float)));
    } else {
        // Arrays left enabled by an earlier wide line would still be read from its buffer, which
        // may be too short for this draw. The shader does not use them when uLineWidth is 0.
        glDisableVertexAttribArray(otherEndAttribute);
        glDisableVertexAttribArray(sideAttribute);
    }
    if (buffer) {
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, gl.streamBuffer);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices->size() * sizeof(Vertex)), vertices->data(), GL_STREAM_DRAW);
    }
    const GLsizei stride = sizeof(Vertex);
    auto attribute = [&](GLuint index, GLint size, size_t offset, bool inherited, const float* current) {
        // With its array off, an attribute has one constant value for the whole draw, here the
        // current normal, colour or texture coordinate at the time of drawing. For size 3 the
        // fourth component is not read from current, because gl.normal may have only three.
        if (inherited) {
            glDisableVertexAttribArray(index);
            glVertexAttrib4f(index, current[0], current[1], current[2], size == 3 ? 1.0f : current[3]);
        } else {
            glEnableVertexAttribArray(index);
            glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
        }
    };
    attribute(positionAttribute, 4, offsetof(Vertex, position), false, nullptr);
    attribute(normalAttribute, 3, offsetof(Vertex, normal), inherits && inherits->inheritsNormal, gl.normal);
    attribute(colorAttribute, 4, offsetof(Vertex, color), inherits && inherits->inheritsColor, gl.color.data());
    attribute(texCoordAttribute, 4, offsetof(Vertex, texCoord), inherits && inherits->inheritsTexCoord,
              gl.texCoord.data());
    // The count comes from the vertices actually drawn, six corners a segment for wide lines.
    glDrawArrays(mode, 0, GLsizei(vertices->size()));
}

}  // namespace fixedGl
