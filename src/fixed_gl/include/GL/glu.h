// The GLU functions the program calls, for builds that draw through the
// fixed-function layer (src/fixed_gl): each is the layer's own.
#ifndef __glu_h__
#define __glu_h__

#include <GL/gl.h>

#define GLU_INVALID_ENUM 100900
#define GLU_INVALID_VALUE 100901
#define GLU_OUT_OF_MEMORY 100902

#define gluBuild2DMipmaps fixedGluBuild2DMipmaps
#define gluLookAt fixedGluLookAt
#define gluPerspective fixedGluPerspective

#endif
