// GL state shared below the scene: whether the GL offers edge clamping, and
// the plain perspective projection.
#pragma once

extern bool edgeClampAvailable;  // one of the edge-clamp extensions is present; set by detectEdgeClamp, read by the
                                 // texture loaders

// Sets edgeClampAvailable from the current context's extension string.
void detectEdgeClamp();
// True when one newline-separated line of extensionList equals name exactly.
bool hasExtension(const char* extensionList, const char* name);
// Viewport (0, 0, width, height) and the 45-degree perspective; selects and
// resets the modelview matrix.
void setPerspective(int width, int height);
