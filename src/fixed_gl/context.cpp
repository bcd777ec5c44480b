// The layer's state: start and stop, enables, the raster and fragment state
// GLES keeps itself (passed through) and the state the layer answers queries
// from (glGet*, glGetString, glGetError).
#include "fixed_gl.h"

#include "context.h"

#include <cstring>

namespace fixedGl {

namespace {

// Holds the fixed-function state in one Context, owned by this pointer from a successful start
// until stop, and answers queries from it. A setter that can go into a display list first offers
// itself to record; unless that takes the call over, the setter checks its arguments, stores the
// values and passes on what GLES has a counterpart for. Queries go through queryFloats, which
// reads the stored values, while limits such as the largest texture size are asked of GLES. Errors
// found here wait in the context until fixedGlGetError fetches them. start and stop both need the
// layer's GLES context to be current.
Context* current = nullptr;

// Stores the switch for later queries and drawing. Blending, depth test, culling and scissor are
// switched in GLES as well; the other names have no GLES switch and live only in the context.
void setCapability(GLenum cap, bool on)
{
    Context& gl = context();
    auto gles = [on](GLenum real) { on ? glEnable(real) : glDisable(real); };
    switch (cap) {
    case glTexture1d:
        gl.texture1d = on;
        return;
    case GL_TEXTURE_2D:
        gl.texture2d = on;
        return;
    case GL_TEXTURE_CUBE_MAP:
        gl.textureCube = on;
        return;
    case glTextureGenS:
    case glTextureGenT:
    case glTextureGenR:
    case glTextureGenQ:
        // The four names are consecutive, so the difference is the index: 0 for S up to 3 for Q.
        gl.textureGen[cap - glTextureGenS] = on;
        return;
    case glLighting:
        gl.lighting = on;
        return;
    case glColorMaterial:
        gl.colorMaterial = on;
        // Enabling it copies the current colour into the material at once.
        if (on) gl.material.ambient = gl.material.diffuse = gl.color;
        return;
    case glAlphaTest:
        gl.alphaTest = on;
        return;
    case glNormalize:
        gl.normalize = on;
        return;
    case GL_BLEND:
        gl.blend = on;
        return gles(GL_BLEND);
    case GL_DEPTH_TEST:
        gl.depthTest = on;
        return gles(GL_DEPTH_TEST);
    case GL_CULL_FACE:
        gl.cullFace = on;
        return gles(GL_CULL_FACE);
    case GL_SCISSOR_TEST:
        gl.scissorTest = on;
        return gles(GL_SCISSOR_TEST);
    default:
        // Lights form a range of names, so they are tested here rather than as cases; the last one
        // accepted is glLight0 + lightCount - 1.
        if (cap >= glLight0 && cap < glLight0 + lightCount) {
            gl.lights[cap - glLight0].enabled = on;
            return;
        }
        setError(GL_INVALID_ENUM);
    }
}

// `known` separates a capability that is off from a name that is no capability, as both return
// false. No error is set here, because queryFloats tries each name it gets on this function first.
bool capability(GLenum cap, bool& known)
{
    Context& gl = context();
    known = true;
    switch (cap) {
    case glTexture1d:
        return gl.texture1d;
    case GL_TEXTURE_2D:
        return gl.texture2d;
    case GL_TEXTURE_CUBE_MAP:
        return gl.textureCube;
    case glTextureGenS:
    case glTextureGenT:
    case glTextureGenR:
    case glTextureGenQ:
        return gl.textureGen[cap - glTextureGenS];
    case glLighting:
        return gl.lighting;
    case glColorMaterial:
        return gl.colorMaterial;
    case glAlphaTest:
        return gl.alphaTest;
    case glNormalize:
        return gl.normalize;
    case GL_BLEND:
        return gl.blend;
    case GL_DEPTH_TEST:
        return gl.depthTest;
    case GL_CULL_FACE:
        return gl.cullFace;
    case GL_SCISSOR_TEST:
        return gl.scissorTest;
    default:
        if (cap >= glLight0 && cap < glLight0 + lightCount) return gl.lights[cap - glLight0].enabled;
        known = false;
        return false;
    }
}

std::string glesString(GLenum name)
{
    const GLubyte* text = glGetString(name);
    // glGetString returns null when it fails, and a std::string must not be built from a null
    // pointer.
    return text ? reinterpret_cast<const char*>(text) : "";
}

// Values glGetFloatv and glGetIntegerv share; false for a name the layer
// doesn't keep. `count` is how many values the name has.
bool queryFloats(GLenum pname, float* out, int& count)
{
    // `out` needs room for 16 values, the size of a matrix. The caller raises the error for an
    // unknown name, since fixedGlGetFloatv still has other names to try.
    Context& gl = context();
    auto copy = [&](const float* values, int n) {
        for (int i = 0; i < n; ++i) out[i] = values[i];
        count = n;
        return true;
    };
    auto one = [&](float value) { return copy(&value, 1); };
    // Capabilities can be queried as values too, 1 for on and 0 for off, so they need no cases in
    // the switch below.
    bool known = false;
    bool enabled = capability(pname, known);
    if (known) return one(enabled ? 1.0f : 0.0f);
    switch (pname) {
    case glModelviewMatrix:
        // The back of the vector is the top of the matrix stack, the matrix in use.
        return copy(gl.modelview.back().data(), 16);
    case glProjectionMatrix:
        return copy(gl.projection.back().data(), 16);
    case glTextureMatrix:
        return copy(gl.texture.back().data(), 16);
    case glModelviewStackDepth:
        // The depth counts the current matrix, so a stack with nothing pushed reports 1.
        return one(float(gl.modelview.size()));
    case glProjectionStackDepth:
        return one(float(gl.projection.size()));
    case glTextureStackDepth:
        return one(float(gl.texture.size()));
    case glMaxModelviewStackDepth:
        return one(float(maxModelviewDepth));
    case glMaxProjectionStackDepth:
        return one(float(maxProjectionDepth));
    case glMaxTextureStackDepth:
        return one(float(maxTextureDepth));
    case glMatrixMode:
        // Enums and object names travel as floats here, which hold whole numbers exactly up to
        // 16777216.
        return one(float(gl.matrixMode));
    case glCurrentColor:
        return copy(gl.color.data(), 4);
    case glCurrentNormal:
        return copy(gl.normal, 3);
    case glCurrentTextureCoords:
        return copy(gl.texCoord.data(), 4);
    case glLightModelAmbient:
        return copy(gl.lightModelAmbient.data(), 4);
    case glShadeModel:
        return one(float(gl.shadeModel));
    case glPolygonMode: {
        // Front first, then back: this name has two values, so the caller's array must hold both.
        float modes[2] = {float(gl.polygonModeFront), float(gl.polygonModeBack)};
        return copy(modes, 2);
    }
    case glAlphaTestFunc:
        return one(float(gl.alphaFunc));
    case glAlphaTestRef:
        return one(gl.alphaRef);
    case glBlendSrc:
        return one(float(gl.blendSrc));
    case glBlendDst:
        return one(float(gl.blendDst));
    case GL_DEPTH_FUNC:
        return one(float(gl.depthFunc));
    case GL_DEPTH_CLEAR_VALUE:
        return one(gl.clearDepth);
    case GL_COLOR_CLEAR_VALUE:
        return copy(gl.clearColor, 4);
    case GL_LINE_WIDTH:
        return one(gl.lineWidth);
    case glPointSize:
        return one(gl.pointSize);
    case glPerspectiveCorrectionHint:
        return one(float(gl.perspectiveHint));
    case GL_PACK_ALIGNMENT:
        return one(float(gl.packAlignment));
    case GL_UNPACK_ALIGNMENT:
        return one(float(gl.unpackAlignment));
    case glTextureBinding1d:
        return one(0);
    case glTextureBinding2d:
        return one(float(gl.boundTexture2d));
    case GL_TEXTURE_BINDING_CUBE_MAP:
        return one(float(gl.boundTextureCube));
    case GL_FRAMEBUFFER_BINDING:
        return one(float(gl.boundFramebuffer));
    case GL_RENDERBUFFER_BINDING:
        return one(float(gl.boundRenderbuffer));
    case glListBase:
        return one(float(gl.listBase));
    default:
        return false;
    }
}

}  // namespace

// The functions here reach the state through this call. A reference from it must not be kept
// across start or stop, which delete the context it may refer to.
Context& context()
{
    // Calls before start (or after stop) change a context of their own, so a
    // program that draws without a layer started does not crash.
    static Context unstarted;
    return current ? *current : unstarted;
}

// Keeps the first error until it is fetched, as GL does: a GL_INVALID_ENUM followed by a
// GL_INVALID_VALUE is reported as GL_INVALID_ENUM.
void setError(GLenum error)
{
    Context& gl = context();
    if (gl.error == GL_NO_ERROR) gl.error = error;
}

// Returns true when the caller must not carry out the call now. That is so only in glCompile mode;
// in the other list mode the step is stored and false is returned, so the call also takes effect
// at once. Outside a list nothing is stored.
bool recordStep(Step step)
{
    Context& gl = context();
    if (!gl.compilingList) return false;
    gl.compiling.steps.push_back(std::move(step));
    return gl.compileMode == glCompile;
}

// The step runs when the list is called, long after the caller has returned, so it must own copies
// of its arguments and hold no pointers to the caller's data.
bool record(std::function<void()> step)
{
    Step made;
    made.run = std::move(step);
    return recordStep(std::move(made));
}

bool start(std::string& cause)
{
    // A layer still started belongs to a context that is not current now:
    // its GLES objects went (or go) with that context, so only its state is dropped.
    delete current;
    // Set before makeProgram, so that context() already gives the new state while the program is
    // built. If that fails, the pointer goes back to null and context() falls back to its own
    // spare.
    current = new Context;
    Context& gl = *current;
    if (!makeProgram(cause)) {
        delete current;
        current = nullptr;
        return false;
    }
    glGenBuffers(1, &gl.streamBuffer);
    glGenBuffers(1, &gl.wideLineBuffer);
    // Copied into the context because fixedGlGetString hands out pointers to these strings.
    gl.vendor = glesString(GL_VENDOR);
    gl.renderer = glesString(GL_RENDERER);
    // GL 1.3 is what the layer draws like: cube maps and their texture
    // generation, edge clamping and framebuffer objects.
    gl.version = "1.3 (fixed-function layer on " + glesString(GL_VERSION) + ")";
    // The layer's own list rather than the driver's: a program looking for framebuffer objects
    // finds them by name here, as a version of 1.3 doesn't promise them.
    gl.extensions =
        "GL_ARB_framebuffer_object GL_ARB_texture_cube_map GL_EXT_texture_edge_clamp "
        "GL_SGIS_texture_edge_clamp";
    // A new GLES context starts with the window's size as its viewport, so the value is asked for
    // rather than assumed.
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    std::memcpy(gl.viewport, viewport, sizeof viewport);
    // GL 1.1's light 0 is white; the others are dark.
    gl.lights[0].diffuse = {1, 1, 1, 1};
    gl.lights[0].specular = {1, 1, 1, 1};
    // The GLES context may have been used before the layer starts, so these settings are put back
    // to GL's initial values.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    glDepthFunc(GL_LESS);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Set last: functions that test it pass nothing to GLES until the objects above exist.
    gl.started = true;
    return true;
}

// Does nothing without a started layer, so a second call is harmless. The GLES objects go first
// and the context last, because their names are stored in it.
void stop()
{
    if (!current) return;
    deleteAllLists();
    deleteAllTextures();
    for (auto& entry : current->colorRenderbufferTextures) glDeleteTextures(1, &entry.second);
    if (current->streamBuffer) glDeleteBuffers(1, &current->streamBuffer);
    if (current->wideLineBuffer) glDeleteBuffers(1, &current->wideLineBuffer);
    deleteProgram();
    delete current;
    current = nullptr;
}

}  // namespace fixedGl

using namespace fixedGl;

void fixedGlEnable(GLenum cap)
{
    // The recorded step calls this same function again. Replayed outside list compilation, it is
    // not recorded, and it runs the checks then; a bad value in a glCompile list is thus reported
    // when the list is called, not when it is made.
    if (record([=] { fixedGlEnable(cap); })) return;
    setCapability(cap, true);
}

void fixedGlDisable(GLenum cap)
{
    if (record([=] { fixedGlDisable(cap); })) return;
    setCapability(cap, false);
}

// Returns one error per call: the layer's own first, cleared as it is read, and GLES's once the
// layer has none.
GLenum fixedGlGetError()
{
    Context& gl = context();
    if (gl.error != GL_NO_ERROR) {
        GLenum error = gl.error;
        gl.error = GL_NO_ERROR;
        return error;
    }
    return context().started ? glGetError() : GL_NO_ERROR;
}

void fixedGlGetFloatv(GLenum pname, GLfloat* params)
{
    int count = 0;
    // Most of the work is done by this call; the names left over are whole numbers that the
    // integer query supplies.
    if (queryFloats(pname, params, count)) return;
    if (pname == GL_VIEWPORT || pname == GL_MAX_TEXTURE_SIZE || pname == GL_MAX_RENDERBUFFER_SIZE ||
        pname == GL_MAX_VIEWPORT_DIMS || pname == GL_MAX_CUBE_MAP_TEXTURE_SIZE) {
        GLint values[4] = {0, 0, 0, 0};
        fixedGlGetIntegerv(pname, values);
        // Only as many values as the name has are copied, so a caller asking for a single limit
        // may pass one float.
        int n = pname == GL_VIEWPORT ? 4 : pname == GL_MAX_VIEWPORT_DIMS ? 2 : 1;
        for (int i = 0; i < n; ++i) params[i] = float(values[i]);
        return;
    }
    setError(GL_INVALID_ENUM);
}

void fixedGlGetIntegerv(GLenum pname, GLint* params)
{
    Context& gl = context();
    // These names skip the trip through floats, so large limits come back exact.
    switch (pname) {
    case GL_VIEWPORT:
        std::memcpy(params, gl.viewport, sizeof gl.viewport);
        return;
    case GL_MAX_TEXTURE_SIZE:
    case GL_MAX_RENDERBUFFER_SIZE:
    case GL_MAX_VIEWPORT_DIMS:
    case GL_MAX_CUBE_MAP_TEXTURE_SIZE:
        // Before start `params` is left as it was; fixedGlGetFloatv fills its array with zeros
        // first and so returns zeros.
        if (gl.started) glGetIntegerv(pname, params);
        return;
    default:
        break;
    }
    // Room for a matrix, the longest answer queryFloats gives.
    float values[16];
    int count = 0;
    if (!queryFloats(pname, values, count)) {
        setError(GL_INVALID_ENUM);
        return;
    }
    // Colours map [-1, 1] onto the whole integer range, as GL 1.1 returns them.
    bool color = pname == glCurrentColor || pname == glLightModelAmbient || pname == GL_COLOR_CLEAR_VALUE;
    for (int i = 0; i < count; ++i) {
        // 1.0 gives 2147483647 and 0.5 gives 1073741823. The product is taken in double because a
        // float would round 2147483647 up, out of the range of GLint. Other values are rounded to
        // the nearest, halves away from zero: 2.5 gives 3 and -2.5 gives -3.
        if (color)
            params[i] = GLint(double(values[i]) * 2147483647.0);
        else
            params[i] = GLint(values[i] >= 0 ? values[i] + 0.5f : values[i] - 0.5f);
    }
}

const GLubyte* fixedGlGetString(GLenum name)
{
    Context& gl = context();
    const std::string* text = nullptr;
    switch (name) {
    case GL_VENDOR:
        text = &gl.vendor;
        break;
    case GL_RENDERER:
        text = &gl.renderer;
        break;
    case GL_VERSION:
        text = &gl.version;
        break;
    case GL_EXTENSIONS:
        text = &gl.extensions;
        break;
    default:
        setError(GL_INVALID_ENUM);
        return nullptr;
    }
    // The pointer belongs to the context and ends with stop or the next start. Before start the
    // result is null without an error, unlike for an unknown name.
    return gl.started ? reinterpret_cast<const GLubyte*>(text->c_str()) : nullptr;
}

void fixedGlAlphaFunc(GLenum func, GLclampf ref)
{
    if (record([=] { fixedGlAlphaFunc(func, ref); })) return;
    // The eight comparison names are consecutive from GL_NEVER to GL_ALWAYS, so a range test
    // covers them.
    if (func < GL_NEVER || func > GL_ALWAYS) {
        setError(GL_INVALID_ENUM);
        return;
    }
    context().alphaFunc = func;
    context().alphaRef = ref < 0 ? 0 : ref > 1 ? 1 : ref;
}

void fixedGlBlendFunc(GLenum sfactor, GLenum dfactor)
{
    if (record([=] { fixedGlBlendFunc(sfactor, dfactor); })) return;
    context().blendSrc = sfactor;
    context().blendDst = dfactor;
    if (context().started) glBlendFunc(sfactor, dfactor);
}

void fixedGlDepthFunc(GLenum func)
{
    if (record([=] { fixedGlDepthFunc(func); })) return;
    if (func < GL_NEVER || func > GL_ALWAYS) {
        setError(GL_INVALID_ENUM);
        return;
    }
    context().depthFunc = func;
    if (context().started) glDepthFunc(func);
}

void fixedGlClear(GLbitfield mask)
{
    if (record([=] { fixedGlClear(mask); })) return;
    if (context().started) glClear(mask);
}

void fixedGlClearColor(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha)
{
    if (record([=] { fixedGlClearColor(red, green, blue, alpha); })) return;
    // Clamped before storing, so that a query returns the colour that is really used: 1.5 is kept
    // as 1.
    auto clamp = [](float v) { return v < 0 ? 0.0f : v > 1 ? 1.0f : v; };
    Context& gl = context();
    gl.clearColor[0] = clamp(red);
    gl.clearColor[1] = clamp(green);
    gl.clearColor[2] = clamp(blue);
    gl.clearColor[3] = clamp(alpha);
    if (gl.started) glClearColor(gl.clearColor[0], gl.clearColor[1], gl.clearColor[2], gl.clearColor[3]);
}

void fixedGlClearDepth(GLclampd depth)
{
    if (record([=] { fixedGlClearDepth(depth); })) return;
    Context& gl = context();
    // GLES takes the depth as a float, so the clamped double is narrowed once and the same value
    // is stored and passed on.
    gl.clearDepth = float(depth < 0 ? 0 : depth > 1 ? 1 : depth);
    if (gl.started) glClearDepthf(gl.clearDepth);
}

void fixedGlViewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    if (record([=] { fixedGlViewport(x, y, width, height); })) return;
    // Refused before anything is stored, so a bad call leaves the earlier viewport in both the
    // context and GLES.
    if (width < 0 || height < 0) {
        setError(GL_INVALID_VALUE);
        return;
    }
    Context& gl = context();
    gl.viewport[0] = x;
    gl.viewport[1] = y;
    gl.viewport[2] = width;
    gl.viewport[3] = height;
    if (gl.started) glViewport(x, y, width, height);
}

void fixedGlHint(GLenum target, GLenum mode)
{
    if (record([=] { fixedGlHint(target, mode); })) return;
    // GLES always interpolates in perspective: the hint is only kept.
    if (target != glPerspectiveCorrectionHint) {
        setError(GL_INVALID_ENUM);
        return;
    }
    context().perspectiveHint = mode;
}

void fixedGlShadeModel(GLenum mode)
{
    if (record([=] { fixedGlShadeModel(mode); })) return;
    if (mode != glFlat && mode != glSmooth) {
        setError(GL_INVALID_ENUM);
        return;
    }
    context().shadeModel = mode;
}

void fixedGlPolygonMode(GLenum face, GLenum mode)
{
    if (record([=] { fixedGlPolygonMode(face, mode); })) return;
    // The three modes are consecutive, from glPoint to glFill, so the range test admits just
    // these.
    if ((face != GL_FRONT && face != GL_BACK && face != GL_FRONT_AND_BACK) || mode < glPoint || mode > glFill) {
        setError(GL_INVALID_ENUM);
        return;
    }
    Context& gl = context();
    // GL_FRONT_AND_BACK passes both tests and sets both sides; GL_FRONT or GL_BACK passes one.
    if (face != GL_BACK) gl.polygonModeFront = mode;
    if (face != GL_FRONT) gl.polygonModeBack = mode;
}

void fixedGlLineWidth(GLfloat width)
{
    if (record([=] { fixedGlLineWidth(width); })) return;
    if (width <= 0) {
        setError(GL_INVALID_VALUE);
        return;
    }
    // GLES keeps drawing 1-pixel lines: wider ones are drawn as quads.
    context().lineWidth = width;
}

void fixedGlPointSize(GLfloat size)
{
    if (record([=] { fixedGlPointSize(size); })) return;
    if (size <= 0) {
        setError(GL_INVALID_VALUE);
        return;
    }
    context().pointSize = size;
}

void fixedGlPixelStorei(GLenum pname, GLint param)
{
    // Not offered to record: GL carries out pixel-store calls at once even while a list is being
    // compiled. The same holds for glFlush below.
    if (pname != GL_PACK_ALIGNMENT && pname != GL_UNPACK_ALIGNMENT) {
        setError(GL_INVALID_ENUM);
        return;
    }
    if (param != 1 && param != 2 && param != 4 && param != 8) {
        setError(GL_INVALID_VALUE);
        return;
    }
    // The layer packs and unpacks rows itself; GLES reads and writes tight rows.
    (pname == GL_PACK_ALIGNMENT ? context().packAlignment : context().unpackAlignment) = param;
}

void fixedGlFlush()
{
    if (context().started) glFlush();
}

void fixedGlLightModelfv(GLenum pname, const GLfloat* params)
{
    // Copied before recording, because the caller's array may be gone when the list is called. The
    // step captures the copy and passes a pointer into it.
    Vec4 value{params[0], params[1], params[2], params[3]};
    if (record([=] { fixedGlLightModelfv(pname, value.data()); })) return;
    if (pname != glLightModelAmbient) {
        setError(GL_INVALID_ENUM);
        return;
    }
    context().lightModelAmbient = value;
}

void fixedGlLightfv(GLenum light, GLenum pname, const GLfloat* params)
{
    // Tested before recording, so a bad light is reported at once even during list compilation,
    // while a bad `pname` waits for the replay.
    if (light < glLight0 || light >= glLight0 + lightCount) {
        setError(GL_INVALID_ENUM);
        return;
    }
    Vec4 value{params[0], params[1], params[2], params[3]};
    if (record([=] { fixedGlLightfv(light, pname, value.data()); })) return;
    Light& l = context().lights[light - glLight0];
    switch (pname) {
    case glAmbient:
        l.ambient = value;
        return;
    case glDiffuse:
        l.diffuse = value;
        return;
    case glSpecular:
        l.specular = value;
        return;
    case glPosition:
        // Transformed by the model-view matrix of this moment, as GL defines it: later matrix
        // changes don't move the light. From a list, the matrix in force at the replay counts.
        l.position = transform(context().modelview.back(), value.data());
        return;
    default:
        setError(GL_INVALID_ENUM);
    }
}

namespace {

// Works on a value already copied, so that direct calls and replayed steps share it.
void setMaterial(GLenum face, GLenum pname, const Vec4& value)
{
    if (face != GL_FRONT && face != GL_BACK && face != GL_FRONT_AND_BACK) {
        setError(GL_INVALID_ENUM);
        return;
    }
    // Only front faces are lit (no two-sided lighting): back-face materials are not kept.
    if (face == GL_BACK) return;
    Material& m = context().material;
    switch (pname) {
    case glAmbient:
        m.ambient = value;
        return;
    case glDiffuse:
        m.diffuse = value;
        return;
    case glAmbientAndDiffuse:
        m.ambient = m.diffuse = value;
        return;
    case glSpecular:
        m.specular = value;
        return;
    case glEmission:
        m.emission = value;
        return;
    case glShininess:
        // GL's range for the exponent; a value outside it leaves the earlier one in place.
        if (value[0] < 0 || value[0] > 128) {
            setError(GL_INVALID_VALUE);
            return;
        }
        m.shininess = value[0];
        return;
    default:
        setError(GL_INVALID_ENUM);
    }
}

}  // namespace

void fixedGlMaterialfv(GLenum face, GLenum pname, const GLfloat* params)
{
    // Shininess is a single number, and fixedGlMaterialf passes the address of one float, so only
    // the first element is read until another `pname` shows that there are four.
    Vec4 value{params[0], 0, 0, 0};
    if (pname != glShininess) value = {params[0], params[1], params[2], params[3]};
    if (record([=] { setMaterial(face, pname, value); })) return;
    setMaterial(face, pname, value);
}

void fixedGlMaterialf(GLenum face, GLenum pname, GLfloat param)
{
    // Must stay ahead of the call below: for other names fixedGlMaterialfv reads four floats, and
    // `param` is only one.
    if (pname != glShininess) {
        setError(GL_INVALID_ENUM);
        return;
    }
    fixedGlMaterialfv(face, pname, &param);
}

void fixedGlTexGeni(GLenum coord, GLenum pname, GLint param)
{
    if (record([=] { fixedGlTexGeni(coord, pname, param); })) return;
    if (coord < glS || coord > glQ || pname != glTextureGenMode) {
        setError(GL_INVALID_ENUM);
        return;
    }
    GLenum mode = GLenum(param);
    // The linear modes suit all four coordinates, the sphere map S and T only, and the reflection
    // and normal maps S, T and R. So glReflectionMap is accepted for glR and refused for glQ.
    bool sphereOk = coord == glS || coord == glT;
    bool vectorOk = coord != glQ;
    if (!(mode == glObjectLinear || mode == glEyeLinear || (mode == glSphereMap && sphereOk) ||
          ((mode == glReflectionMap || mode == glNormalMap) && vectorOk))) {
        setError(GL_INVALID_ENUM);
        return;
    }
    // Stored whether or not generation is enabled for the coordinate; that switch is kept apart in
    // textureGen, with the same index.
    context().textureGenMode[coord - glS] = mode;
}
