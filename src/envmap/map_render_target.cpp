// MapRenderTarget: back buffer when it fits, else a framebuffer object of
// GL 3.0 / ARB_framebuffer_object or of EXT_framebuffer_object.
#include "envmap/map_render_target.h"

#include "core/gl_extensions.h"
#include "platform/gl_query.h"

#include <GL/gl.h>

#include <cstdio>

namespace {

// Gives a map a framebuffer at least as large as itself. The constructor keeps the back buffer
// when the drawable covers the map and creates nothing then; otherwise createFramebuffer builds a
// colour and a depth renderbuffer, attaches them to a framebuffer object and leaves that bound. A
// nonzero `framebuffer` is the mark of an offscreen target, and the destructor goes by it. The
// entry points are looked up anew for creation and for deletion, so the GL context that was
// current at construction has to be current at destruction too.
constexpr GLenum glFramebuffer = 0x8D40;  // also ..._EXT
constexpr GLenum glRenderbuffer = 0x8D41;
constexpr GLenum glColorAttachment0 = 0x8CE0;
constexpr GLenum glDepthAttachment = 0x8D00;
constexpr GLenum glFramebufferComplete = 0x8CD5;
constexpr GLenum glFramebufferBinding = 0x8CA6;
constexpr GLenum glMaxRenderbufferSize = 0x84E8;
constexpr GLenum glRgba8 = 0x8058;
constexpr GLenum glDepthComponent16 = 0x81A5;

using GenNames = void(APIENTRY*)(GLsizei, GLuint*);
using DeleteNames = void(APIENTRY*)(GLsizei, const GLuint*);
using BindName = void(APIENTRY*)(GLenum, GLuint);
using RenderbufferStorage = void(APIENTRY*)(GLenum, GLenum, GLsizei, GLsizei);
using FramebufferRenderbuffer = void(APIENTRY*)(GLenum, GLenum, GLenum, GLuint);
using CheckFramebufferStatus = GLenum(APIENTRY*)(GLenum);

// The framebuffer-object entry points under one naming (core or EXT).
struct FramebufferFunctions {
    GenNames genFramebuffers;
    DeleteNames deleteFramebuffers;
    BindName bindFramebuffer;
    GenNames genRenderbuffers;
    DeleteNames deleteRenderbuffers;
    BindName bindRenderbuffer;
    RenderbufferStorage renderbufferStorage;
    FramebufferRenderbuffer framebufferRenderbuffer;
    CheckFramebufferStatus checkFramebufferStatus;
};

// Joins name and suffix and asks glProcAddress for the result: "glGenFramebuffers" with "EXT"
// becomes "glGenFramebuffersEXT". The cast takes its type from the member passed in, so the
// member's signature must match the GL function.
template <typename Function>
bool lookUp(Function& function, const char* name, const char* suffix)
{
    // The longest name asked for, "glFramebufferRenderbufferEXT", has 28 characters, so none is
    // cut.
    char full[64];
    std::snprintf(full, sizeof full, "%s%s", name, suffix);
    function = reinterpret_cast<Function>(glProcAddress(full));
    return function != nullptr;
}

// Fills `f` when the current GL offers framebuffer objects.
bool framebufferFunctions(FramebufferFunctions& f)
{
    const char* suffix;
    // The core and ARB functions share the names without a suffix. One suffix serves all nine
    // lookups, so the two families are never mixed.
    if (glMajorVersion() >= 3 || extensionListed("GL_ARB_framebuffer_object"))
        suffix = "";
    else if (extensionListed("GL_EXT_framebuffer_object"))
        suffix = "EXT";
    else
        return false;
    // Stops at the first function that is missing. `f` is then filled only in part and must not be
    // used.
    return lookUp(f.genFramebuffers, "glGenFramebuffers", suffix) &&
           lookUp(f.deleteFramebuffers, "glDeleteFramebuffers", suffix) &&
           lookUp(f.bindFramebuffer, "glBindFramebuffer", suffix) &&
           lookUp(f.genRenderbuffers, "glGenRenderbuffers", suffix) &&
           lookUp(f.deleteRenderbuffers, "glDeleteRenderbuffers", suffix) &&
           lookUp(f.bindRenderbuffer, "glBindRenderbuffer", suffix) &&
           lookUp(f.renderbufferStorage, "glRenderbufferStorage", suffix) &&
           lookUp(f.framebufferRenderbuffer, "glFramebufferRenderbuffer", suffix) &&
           lookUp(f.checkFramebufferStatus, "glCheckFramebufferStatus", suffix);
}

}  // namespace

MapRenderTarget::MapRenderTarget(int width, int height)
{
    int drawableWidth = 0, drawableHeight = 0;
    // Both sides have to fit: a 256 x 256 map in an 800 x 200 drawable goes offscreen. So does a
    // map whose drawable size can't be had.
    if (currentDrawableSize(drawableWidth, drawableHeight) && drawableWidth >= width && drawableHeight >= height)
        return;
    if (createFramebuffer(width, height)) return;
    char text[200];
    std::snprintf(text, sizeof text,
                  "the map needs %d x %d pixels, the window offers only %d x %d and the GL "
                  "has no usable offscreen framebuffer",
                  width, height, drawableWidth, drawableHeight);
    // A text here is what makes ready() false.
    problem_ = text;
}

// Returns true with the new framebuffer bound, or false with the earlier binding in place and all
// three names zero.
bool MapRenderTarget::createFramebuffer(int width, int height)
{
    FramebufferFunctions f;
    if (!framebufferFunctions(f)) return false;
    // Stays 0 if the query sets nothing, and then a map of positive size is refused.
    GLint maxSize = 0;
    glGetIntegerv(glMaxRenderbufferSize, &maxSize);
    if (width > maxSize || height > maxSize) return false;
    // Asked before anything is bound, because both the failure path below and the destructor bind
    // this name again.
    glGetIntegerv(glFramebufferBinding, &previousFramebuffer);

    f.genRenderbuffers(1, &colorBuffer);
    f.bindRenderbuffer(glRenderbuffer, colorBuffer);
    f.renderbufferStorage(glRenderbuffer, glRgba8, width, height);
    f.genRenderbuffers(1, &depthBuffer);
    f.bindRenderbuffer(glRenderbuffer, depthBuffer);
    f.renderbufferStorage(glRenderbuffer, glDepthComponent16, width, height);
    // The renderbuffers keep their storage when unbound; they are attached below by name.
    f.bindRenderbuffer(glRenderbuffer, 0);
    f.genFramebuffers(1, &framebuffer);
    f.bindFramebuffer(glFramebuffer, framebuffer);
    f.framebufferRenderbuffer(glFramebuffer, glColorAttachment0, glRenderbuffer, colorBuffer);
    f.framebufferRenderbuffer(glFramebuffer, glDepthAttachment, glRenderbuffer, depthBuffer);
    if (f.checkFramebufferStatus(glFramebuffer) == glFramebufferComplete) return true;

    // The earlier framebuffer is bound first, since deleting a bound one makes GL fall back to
    // framebuffer 0, which need not be the caller's.
    f.bindFramebuffer(glFramebuffer, previousFramebuffer);
    f.deleteFramebuffers(1, &framebuffer);
    f.deleteRenderbuffers(1, &colorBuffer);
    f.deleteRenderbuffers(1, &depthBuffer);
    // With the names at zero, offscreen() is false and the destructor doesn't delete them a second
    // time.
    framebuffer = colorBuffer = depthBuffer = 0;
    return false;
}

MapRenderTarget::~MapRenderTarget()
{
    // Zero when the back buffer is used or creation failed: nothing was bound, so nothing is put
    // back.
    if (!framebuffer) return;
    FramebufferFunctions f;
    if (!framebufferFunctions(f)) return;
    f.bindFramebuffer(glFramebuffer, previousFramebuffer);
    f.deleteFramebuffers(1, &framebuffer);
    f.deleteRenderbuffers(1, &colorBuffer);
    f.deleteRenderbuffers(1, &depthBuffer);
}
