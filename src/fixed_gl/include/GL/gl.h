// OpenGL 1.1 as the program calls it, for builds that draw through the
// fixed-function layer over GLES 2.0 / WebGL 1 (src/fixed_gl). Only the
// constants and functions the program uses: each GL name is the layer's own
// function, so the program's sources stay as they are on the desktop.
#ifndef __gl_h_
#define __gl_h_
#define __GL_H__

#include <stddef.h>

#ifndef APIENTRY
#define APIENTRY
#endif
#ifndef APIENTRYP
// The macro is plain text substitution: with APIENTRY empty, (APIENTRYP fn)(void) reads as (*
// fn)(void), so a function pointer typedef gets its star from here.
#define APIENTRYP APIENTRY*
#endif
#ifndef GLAPI
// Kept under a guard so that a definition made before this header is included wins.
#define GLAPI extern
#endif

typedef unsigned int GLenum;
typedef unsigned char GLboolean;
typedef unsigned int GLbitfield;
typedef void GLvoid;
// Signed is spelled out because plain char is unsigned on some platforms, where -1 would otherwise
// turn into 255.
typedef signed char GLbyte;
typedef short GLshort;
typedef int GLint;
typedef unsigned char GLubyte;
typedef unsigned short GLushort;
typedef unsigned int GLuint;
// Counts and sizes are signed in GL, so a size_t has to be cast on the way in, as drawVertices
// does with its vertex count.
typedef int GLsizei;
typedef float GLfloat;
// The type is a plain float and clamps nothing by itself; a value outside 0 to 1 has to be clamped
// by whoever receives it.
typedef float GLclampf;
// GLES 2.0 has no double uniforms or attributes. The calls that take doubles, such as glOrtho, are
// computed in double and rounded to float at the end.
typedef double GLdouble;
typedef double GLclampd;

#define GL_FALSE 0
#define GL_TRUE 1

#define GL_POINTS 0x0000
#define GL_LINES 0x0001
#define GL_LINE_LOOP 0x0002
#define GL_LINE_STRIP 0x0003
#define GL_TRIANGLES 0x0004
#define GL_TRIANGLE_STRIP 0x0005
#define GL_TRIANGLE_FAN 0x0006
// GLES 2.0 draws the seven modes above, 0 to 6, but not this one or the two below. Their vertices
// have to be regrouped as triangles before they reach glDrawArrays.
#define GL_QUADS 0x0007
#define GL_QUAD_STRIP 0x0008
#define GL_POLYGON 0x0009

#define GL_NO_ERROR 0
#define GL_INVALID_ENUM 0x0500
#define GL_INVALID_VALUE 0x0501
#define GL_INVALID_OPERATION 0x0502
// The two stack errors belong to the matrix stacks: a push on a full stack and a pop of the last
// matrix. GLES 2.0 has no such stacks.
#define GL_STACK_OVERFLOW 0x0503
#define GL_STACK_UNDERFLOW 0x0504
#define GL_OUT_OF_MEMORY 0x0505

// Separate bits, so one clear can name several buffers: colour and depth together are 0x4000 |
// 0x0100 = 0x4100.
#define GL_DEPTH_BUFFER_BIT 0x00000100
#define GL_STENCIL_BUFFER_BIT 0x00000400
#define GL_COLOR_BUFFER_BIT 0x00004000

// The eight comparisons must stay consecutive. setUniforms subtracts GL_NEVER to get the number
// the fragment shader tests, so GL_GEQUAL becomes 0x0206 - 0x0200 = 6.
#define GL_NEVER 0x0200
#define GL_LESS 0x0201
#define GL_EQUAL 0x0202
#define GL_LEQUAL 0x0203
#define GL_GREATER 0x0204
#define GL_NOTEQUAL 0x0205
#define GL_GEQUAL 0x0206
#define GL_ALWAYS 0x0207

// These share their numbers with GL_FALSE and GL_TRUE, and with GL_POINTS and GL_LINES, so a value
// means something only together with the parameter it is passed for.
#define GL_ZERO 0
#define GL_ONE 1
#define GL_SRC_COLOR 0x0300
#define GL_ONE_MINUS_SRC_COLOR 0x0301
#define GL_SRC_ALPHA 0x0302
#define GL_ONE_MINUS_SRC_ALPHA 0x0303
#define GL_DST_ALPHA 0x0304
#define GL_ONE_MINUS_DST_ALPHA 0x0305
#define GL_DST_COLOR 0x0306
#define GL_ONE_MINUS_DST_COLOR 0x0307

#define GL_FRONT 0x0404
#define GL_BACK 0x0405
// A value of its own and not the two faces or-ed together: 0x0404 | 0x0405 is 0x0405, which is
// GL_BACK. Code that asks about one face must test for this value as well.
#define GL_FRONT_AND_BACK 0x0408

#define GL_POINT 0x1B00
#define GL_LINE 0x1B01
#define GL_FILL 0x1B02
#define GL_FLAT 0x1D00
#define GL_SMOOTH 0x1D01

#define GL_CURRENT_COLOR 0x0B00
#define GL_CURRENT_NORMAL 0x0B02
#define GL_CURRENT_TEXTURE_COORDS 0x0B03
#define GL_POINT_SIZE 0x0B11
#define GL_LINE_WIDTH 0x0B21
#define GL_LIST_BASE 0x0B32
#define GL_POLYGON_MODE 0x0B40
#define GL_CULL_FACE 0x0B44
#define GL_LIGHTING 0x0B50
#define GL_LIGHT_MODEL_AMBIENT 0x0B53
#define GL_SHADE_MODEL 0x0B54
#define GL_COLOR_MATERIAL 0x0B57
#define GL_DEPTH_TEST 0x0B71
#define GL_DEPTH_CLEAR_VALUE 0x0B73
#define GL_DEPTH_FUNC 0x0B74
#define GL_MATRIX_MODE 0x0BA0
#define GL_NORMALIZE 0x0BA1
#define GL_VIEWPORT 0x0BA2
// A stack depth counts the bottom matrix too, so it is 1 before the first push.
#define GL_MODELVIEW_STACK_DEPTH 0x0BA3
#define GL_PROJECTION_STACK_DEPTH 0x0BA4
#define GL_TEXTURE_STACK_DEPTH 0x0BA5
// Matrix queries return sixteen floats column by column, the translation in elements 12 to 14,
// which is also how the layer stores them.
#define GL_MODELVIEW_MATRIX 0x0BA6
#define GL_PROJECTION_MATRIX 0x0BA7
#define GL_TEXTURE_MATRIX 0x0BA8
#define GL_ALPHA_TEST 0x0BC0
#define GL_ALPHA_TEST_FUNC 0x0BC1
#define GL_ALPHA_TEST_REF 0x0BC2
#define GL_BLEND_DST 0x0BE0
#define GL_BLEND_SRC 0x0BE1
#define GL_BLEND 0x0BE2
#define GL_SCISSOR_TEST 0x0C11
#define GL_COLOR_CLEAR_VALUE 0x0C22
#define GL_PERSPECTIVE_CORRECTION_HINT 0x0C50
// The four coordinates follow one another, so subtracting GL_TEXTURE_GEN_S gives an index from 0
// to 3, in the s, t, r, q order of the shader's uGenMode array.
#define GL_TEXTURE_GEN_S 0x0C60
#define GL_TEXTURE_GEN_T 0x0C61
#define GL_TEXTURE_GEN_R 0x0C62
#define GL_TEXTURE_GEN_Q 0x0C63
// Alignment pads each row of pixels. At GL's default of 4, a row of three RGB byte pixels is 9
// bytes long but takes 12.
#define GL_UNPACK_ALIGNMENT 0x0CF5
#define GL_PACK_ALIGNMENT 0x0D05
#define GL_MAX_TEXTURE_SIZE 0x0D33
#define GL_MAX_MODELVIEW_STACK_DEPTH 0x0D36
#define GL_MAX_PROJECTION_STACK_DEPTH 0x0D38
#define GL_MAX_TEXTURE_STACK_DEPTH 0x0D39
#define GL_MAX_VIEWPORT_DIMS 0x0D3A
#define GL_TEXTURE_1D 0x0DE0
#define GL_TEXTURE_2D 0x0DE1
#define GL_TEXTURE_WIDTH 0x1000
#define GL_TEXTURE_HEIGHT 0x1001
#define GL_TEXTURE_INTERNAL_FORMAT 0x1003
// A second name for the same query as GL_TEXTURE_INTERNAL_FORMAT; a switch with a case for each
// would not compile.
#define GL_TEXTURE_COMPONENTS 0x1003
#define GL_DONT_CARE 0x1100
#define GL_FASTEST 0x1101
#define GL_NICEST 0x1102
#define GL_AMBIENT 0x1200
#define GL_DIFFUSE 0x1201
#define GL_SPECULAR 0x1202
#define GL_POSITION 0x1203
#define GL_COMPILE 0x1300
#define GL_COMPILE_AND_EXECUTE 0x1301
#define GL_BYTE 0x1400
#define GL_UNSIGNED_BYTE 0x1401
#define GL_SHORT 0x1402
#define GL_UNSIGNED_SHORT 0x1403
#define GL_INT 0x1404
#define GL_UNSIGNED_INT 0x1405
#define GL_FLOAT 0x1406
#define GL_EMISSION 0x1600
#define GL_SHININESS 0x1601
#define GL_AMBIENT_AND_DIFFUSE 0x1602
#define GL_MODELVIEW 0x1700
#define GL_PROJECTION 0x1701
#define GL_TEXTURE 0x1702
#define GL_DEPTH_COMPONENT 0x1902
#define GL_ALPHA 0x1906
#define GL_RGB 0x1907
#define GL_RGBA 0x1908
#define GL_LUMINANCE 0x1909
#define GL_LUMINANCE_ALPHA 0x190A
#define GL_VENDOR 0x1F00
#define GL_RENDERER 0x1F01
#define GL_VERSION 0x1F02
#define GL_EXTENSIONS 0x1F03
#define GL_S 0x2000
#define GL_T 0x2001
#define GL_R 0x2002
#define GL_Q 0x2003
#define GL_EYE_LINEAR 0x2400
#define GL_OBJECT_LINEAR 0x2401
#define GL_SPHERE_MAP 0x2402
#define GL_TEXTURE_GEN_MODE 0x2500
#define GL_OBJECT_PLANE 0x2501
#define GL_EYE_PLANE 0x2502
#define GL_NEAREST 0x2600
#define GL_LINEAR 0x2601
// This filter and the three after it read smaller levels, so the texture needs its whole chain
// down to 1 x 1. When a level is missing, texturing() has the draw go untextured.
#define GL_NEAREST_MIPMAP_NEAREST 0x2700
#define GL_LINEAR_MIPMAP_NEAREST 0x2701
#define GL_NEAREST_MIPMAP_LINEAR 0x2702
#define GL_LINEAR_MIPMAP_LINEAR 0x2703
#define GL_TEXTURE_MAG_FILTER 0x2800
#define GL_TEXTURE_MIN_FILTER 0x2801
#define GL_TEXTURE_WRAP_S 0x2802
#define GL_TEXTURE_WRAP_T 0x2803
// Differs from GL_CLAMP_TO_EDGE: with linear filtering GL_CLAMP can blend in the border colour at
// the edge. GLES 2.0 has only the other one.
#define GL_CLAMP 0x2900
#define GL_REPEAT 0x2901
// Lights are numbered upwards from here, so light i is GL_LIGHT0 + i.
#define GL_LIGHT0 0x4000
#define GL_LIGHT1 0x4001
// Sized formats are accepted by desktop GL, while glTexImage2D in plain GLES 2.0 takes the unsized
// ones, such as GL_RGB.
#define GL_RGB8 0x8051
#define GL_RGBA8 0x8058
#define GL_TEXTURE_BINDING_1D 0x8068
#define GL_TEXTURE_BINDING_2D 0x8069
#define GL_TEXTURE_WRAP_R 0x8072
#define GL_DEPTH_COMPONENT16 0x81A5
#define GL_CLAMP_TO_EDGE 0x812F
// As texture generation modes, this one and the next pass the eye-space normal or reflection
// vector on as texture coordinates, the usual way to look up a cube map.
#define GL_NORMAL_MAP 0x8511
#define GL_REFLECTION_MAP 0x8512
#define GL_TEXTURE_CUBE_MAP 0x8513
#define GL_TEXTURE_BINDING_CUBE_MAP 0x8514
// The six faces are consecutive, so target - GL_TEXTURE_CUBE_MAP_POSITIVE_X is a face index:
// 0x851A - 0x8515 = 5 for negative z.
#define GL_TEXTURE_CUBE_MAP_POSITIVE_X 0x8515
#define GL_TEXTURE_CUBE_MAP_NEGATIVE_X 0x8516
#define GL_TEXTURE_CUBE_MAP_POSITIVE_Y 0x8517
#define GL_TEXTURE_CUBE_MAP_NEGATIVE_Y 0x8518
#define GL_TEXTURE_CUBE_MAP_POSITIVE_Z 0x8519
#define GL_TEXTURE_CUBE_MAP_NEGATIVE_Z 0x851A
#define GL_MAX_CUBE_MAP_TEXTURE_SIZE 0x851C
#define GL_MAX_RENDERBUFFER_SIZE 0x84E8
#define GL_FRAMEBUFFER_COMPLETE 0x8CD5
#define GL_FRAMEBUFFER_BINDING 0x8CA6
#define GL_RENDERBUFFER_BINDING 0x8CA7
#define GL_COLOR_ATTACHMENT0 0x8CE0
#define GL_DEPTH_ATTACHMENT 0x8D00
#define GL_FRAMEBUFFER 0x8D40
#define GL_RENDERBUFFER 0x8D41

// Each GL name below is the layer's function of that name.
#define glAlphaFunc fixedGlAlphaFunc
// These macros take no parameters, so they rename each later use of the word, also where a
// function's address is taken. A declaration of the real GL function that follows this header
// would be renamed too.
#define glBegin fixedGlBegin
#define glBindTexture fixedGlBindTexture
#define glBlendFunc fixedGlBlendFunc
#define glCallList fixedGlCallList
#define glCallLists fixedGlCallLists
#define glClear fixedGlClear
#define glClearColor fixedGlClearColor
#define glClearDepth fixedGlClearDepth
#define glColor3f fixedGlColor3f
#define glColor3ub fixedGlColor3ub
#define glColor4f fixedGlColor4f
#define glColor4fv fixedGlColor4fv
#define glCopyTexImage2D fixedGlCopyTexImage2D
#define glDeleteLists fixedGlDeleteLists
#define glDeleteTextures fixedGlDeleteTextures
#define glDepthFunc fixedGlDepthFunc
#define glDisable fixedGlDisable
#define glEnable fixedGlEnable
#define glEnd fixedGlEnd
#define glEndList fixedGlEndList
#define glFlush fixedGlFlush
#define glGenLists fixedGlGenLists
#define glGenTextures fixedGlGenTextures
#define glGetError fixedGlGetError
#define glGetFloatv fixedGlGetFloatv
#define glGetIntegerv fixedGlGetIntegerv
#define glGetString fixedGlGetString
#define glGetTexImage fixedGlGetTexImage
#define glGetTexLevelParameteriv fixedGlGetTexLevelParameteriv
#define glGetTexParameteriv fixedGlGetTexParameteriv
#define glHint fixedGlHint
#define glLightModelfv fixedGlLightModelfv
#define glLightfv fixedGlLightfv
#define glLineWidth fixedGlLineWidth
#define glListBase fixedGlListBase
#define glLoadIdentity fixedGlLoadIdentity
#define glLoadMatrixf fixedGlLoadMatrixf
#define glMaterialf fixedGlMaterialf
#define glMaterialfv fixedGlMaterialfv
#define glMatrixMode fixedGlMatrixMode
#define glMultMatrixf fixedGlMultMatrixf
#define glNewList fixedGlNewList
#define glNormal3f fixedGlNormal3f
#define glNormal3fv fixedGlNormal3fv
#define glOrtho fixedGlOrtho
#define glPixelStorei fixedGlPixelStorei
#define glPointSize fixedGlPointSize
#define glPolygonMode fixedGlPolygonMode
#define glPopMatrix fixedGlPopMatrix
#define glPushMatrix fixedGlPushMatrix
#define glReadPixels fixedGlReadPixels
#define glRotatef fixedGlRotatef
#define glScalef fixedGlScalef
#define glShadeModel fixedGlShadeModel
#define glTexCoord2f fixedGlTexCoord2f
#define glTexCoord2fv fixedGlTexCoord2fv
#define glTexGeni fixedGlTexGeni
#define glTexImage2D fixedGlTexImage2D
#define glTexParameteri fixedGlTexParameteri
#define glTexSubImage2D fixedGlTexSubImage2D
#define glTranslatef fixedGlTranslatef
#define glVertex2f fixedGlVertex2f
#define glVertex3d fixedGlVertex3d
#define glVertex3dv fixedGlVertex3dv
#define glVertex3f fixedGlVertex3f
#define glVertex3fv fixedGlVertex3fv
#define glViewport fixedGlViewport

#include <fixed_gl/entry_points.h>

#endif
