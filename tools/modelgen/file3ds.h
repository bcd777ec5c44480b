// A 3DS writer for the teapot: one object with vertices, mapping coordinates
// and faces, one material with a diffuse colour and a texture map.
#pragma once

#include "teapot.h"

#include <string>

struct Material {
    std::string name;
    unsigned char diffuse[3];
    std::string textureFile;
};

// The file's bytes, or empty when the mesh has more than 65535 vertices or faces.
std::string file3ds(const std::string& objectName, const TeapotMesh& mesh, const Material& material);
