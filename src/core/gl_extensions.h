// What the current GL context offers: its extension list, its version, and
// whether textures can clamp to their edge texels.
#pragma once

extern bool
    edgeClampAvailable;  // one of the edge-clamp extensions is present; set by detectEdgeClamp, read by texture uploads

// Sets edgeClampAvailable from the current context's extension string.
void detectEdgeClamp();
// True when one newline-separated line of extensionList equals name exactly.
bool hasExtension(const char* extensionList, const char* name);
// True when the current context's space-separated extension string names
// `name` as a whole word.
bool extensionListed(const char* name);
// The major version of the current context's GL_VERSION string; 0 when it
// can't be read.
int glMajorVersion();
// True when the current context has cube-map textures with reflection-map
// texture generation: GL 1.3 or later, or one of the cube-map extensions.
bool cubeMapsAvailable();
