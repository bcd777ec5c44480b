// A DXF R12 text writer: HEADER with the drawing extents, TABLES with a LAYER
// table of the layers used, and ENTITIES of 3DFACEs, as a CAD program writes them.
#pragma once

#include "vec.h"

#include <string>
#include <vector>

struct Face {
    std::string layer;
    Vec corners[4];  // a triangle repeats its third corner
};

// The file's bytes; lineEnd is "\r\n" or "\n".
std::string dxfR12(const std::vector<Face>& faces, const std::string& lineEnd);
