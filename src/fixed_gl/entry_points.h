// The layer's entry points, one per GL 1.1 and GLU function the program
// calls. Included by include/GL/gl.h, which names them by their GL names, and
// by the layer itself; the includer has defined the GL types.
#pragma once

// GLES 2.0 has no alpha test, so the test lives in the shaders that drawVertices uses, driven by
// the context's alphaFunc and alphaRef.
void fixedGlAlphaFunc(GLenum func, GLclampf ref);
// Opens a primitive whose vertices gather in Context::primitive. GLES lacks quads and polygons, so
// they can't be passed straight on.
void fixedGlBegin(GLenum mode);
void fixedGlBindTexture(GLenum target, GLuint texture);
void fixedGlBlendFunc(GLenum sfactor, GLenum dfactor);
void fixedGlCallList(GLuint list);
// Each entry is added to listBase to name a list: base 1000 and entry 65 call list 1065. Set the
// base first.
void fixedGlCallLists(GLsizei n, GLenum type, const GLvoid* lists);
void fixedGlClear(GLbitfield mask);
void fixedGlClearColor(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha);
void fixedGlClearDepth(GLclampd depth);
void fixedGlColor3f(GLfloat red, GLfloat green, GLfloat blue);
// Bytes scale so that 255 is 1.0 and 51 is 0.2; alpha becomes 1.
void fixedGlColor3ub(GLubyte red, GLubyte green, GLubyte blue);
void fixedGlColor4f(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha);
void fixedGlColor4fv(const GLfloat* v);
void fixedGlCopyTexImage2D(GLenum target, GLint level, GLenum internalformat, GLint x, GLint y, GLsizei width,
                           GLsizei height, GLint border);
void fixedGlDeleteLists(GLuint list, GLsizei range);
void fixedGlDeleteTextures(GLsizei n, const GLuint* textures);
void fixedGlDepthFunc(GLenum func);
void fixedGlDisable(GLenum cap);
void fixedGlEnable(GLenum cap);
// Closes the primitive. One quad of 4 vertices becomes two triangles, 6 vertices in a Batch's
// fill.
void fixedGlEnd(void);
void fixedGlEndList(void);
void fixedGlFlush(void);
GLuint fixedGlGenLists(GLsizei range);
void fixedGlGenTextures(GLsizei n, GLuint* textures);
// The layer's flag is read before the GLES one. setError keeps the first error, so later ones are
// lost until it is read.
GLenum fixedGlGetError(void);
void fixedGlGetFloatv(GLenum pname, GLfloat* params);
void fixedGlGetIntegerv(GLenum pname, GLint* params);
const GLubyte* fixedGlGetString(GLenum name);
void fixedGlGetTexImage(GLenum target, GLint level, GLenum format, GLenum type, GLvoid* pixels);
// GLES 2.0 has no such query, which is why each TextureLevel keeps its size and internal format.
void fixedGlGetTexLevelParameteriv(GLenum target, GLint level, GLenum pname, GLint* params);
void fixedGlGetTexParameteriv(GLenum target, GLenum pname, GLint* params);
void fixedGlHint(GLenum target, GLenum mode);
void fixedGlLightModelfv(GLenum pname, const GLfloat* params);
// A position is kept in eye coordinates, so the modelview matrix must be in place before this
// call.
void fixedGlLightfv(GLenum light, GLenum pname, const GLfloat* params);
void fixedGlLineWidth(GLfloat width);
void fixedGlListBase(GLuint base);
void fixedGlLoadIdentity(void);
void fixedGlLoadMatrixf(const GLfloat* m);
void fixedGlMaterialf(GLenum face, GLenum pname, GLfloat param);
void fixedGlMaterialfv(GLenum face, GLenum pname, const GLfloat* params);
void fixedGlMatrixMode(GLenum mode);
void fixedGlMultMatrixf(const GLfloat* m);
// With GL_COMPILE, calls are recorded without running; record() tells the caller which applies.
void fixedGlNewList(GLuint list, GLenum mode);
void fixedGlNormal3f(GLfloat nx, GLfloat ny, GLfloat nz);
void fixedGlNormal3fv(const GLfloat* v);
void fixedGlOrtho(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear, GLdouble zFar);
void fixedGlPixelStorei(GLenum pname, GLint param);
void fixedGlPointSize(GLfloat size);
void fixedGlPolygonMode(GLenum face, GLenum mode);
void fixedGlPopMatrix(void);
// Stacks hold at most 32 modelview, 32 projection and 10 texture matrices.
void fixedGlPushMatrix(void);
void fixedGlReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, GLvoid* pixels);
void fixedGlRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z);
void fixedGlScalef(GLfloat x, GLfloat y, GLfloat z);
void fixedGlShadeModel(GLenum mode);
void fixedGlTexCoord2f(GLfloat s, GLfloat t);
void fixedGlTexCoord2fv(const GLfloat* v);
void fixedGlTexGeni(GLenum coord, GLenum pname, GLint param);
void fixedGlTexImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLint border,
                       GLenum format, GLenum type, const GLvoid* pixels);
void fixedGlTexParameteri(GLenum target, GLenum pname, GLint param);
void fixedGlTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height,
                          GLenum format, GLenum type, const GLvoid* pixels);
void fixedGlTranslatef(GLfloat x, GLfloat y, GLfloat z);
// A vertex takes the colour, normal and texture coordinates current at this moment, so set them
// first. Here z is 0 and w is 1.
void fixedGlVertex2f(GLfloat x, GLfloat y);
void fixedGlVertex3d(GLdouble x, GLdouble y, GLdouble z);
void fixedGlVertex3dv(const GLdouble* v);
void fixedGlVertex3f(GLfloat x, GLfloat y, GLfloat z);
void fixedGlVertex3fv(const GLfloat* v);
void fixedGlViewport(GLint x, GLint y, GLsizei width, GLsizei height);

// Returns 0 on success, otherwise a GLU error code.
GLint fixedGluBuild2DMipmaps(GLenum target, GLint internalFormat, GLsizei width, GLsizei height, GLenum format,
                             GLenum type, const void* data);
void fixedGluLookAt(GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble centerX, GLdouble centerY, GLdouble centerZ,
                    GLdouble upX, GLdouble upY, GLdouble upZ);
// fovy is the full vertical angle in degrees: 90 gives a y scale of 1. zNear must be above 0.
void fixedGluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar);
