// The fixed-function layer over GLES 2.0 / WebGL 1: OpenGL 1.1 and GLU as the
// program calls them (include/GL/gl.h), drawn with shaders of its own. These
// are the calls of the platform backend that owns the context.
#pragma once

#include <string>

namespace fixedGl {

// After a GLES 2.0 / WebGL 1 context is current on this thread: compiles and
// links the shaders, makes the buffers and sets the state GL 1.1 starts with.
// False when a step failed, with `cause` naming it ("the vertex shader did
// not compile: ..."); nothing made is left behind then.
bool start(std::string& cause);
// Before the context goes: deletes what start and the program made (textures,
// lists, buffers, shaders) while the context is still current.
void stop();
// The layer's function for a GL name the program looks up at run time (the
// framebuffer-object functions, with or without the EXT suffix), or null.
void* procAddress(const char* name);

}  // namespace fixedGl
