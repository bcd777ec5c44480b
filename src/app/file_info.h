// --info: what the DXF and 3DS readers make of the files the user names,
// printed as "key: value" lines without opening a window.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// Prints one block per file (a blank line between blocks): format, faces or
// triangles, vertices, levels or objects and materials with their texture
// names and whether each is beside the file, bounds, faces with zero area,
// the readers' messages and whether it was read. Textures are looked up as
// for a user's model: beside the file, ignoring letter case where needed.
// Returns 0 when every file was read, 1 otherwise.
int printFileInfo(const std::vector<std::string>& paths, std::FILE* out);
