// DxfMesh: the 3DFACE entities of a DXF file, sorted into at most 150 levels by
// layer, with a normal per face and a texture per level named by its layer.
#pragma once

#include "geometry/vec3.h"

#include <cstdio>
#include <vector>

struct DxfFace {
    Vec3 corners[4];
    Vec3 normal;
};

struct DxfLevel {
    std::vector<DxfFace> faces;
    int faceCount = 0;
    char name[32] = {};
    unsigned int texture = 0;
    bool named = false;
};

class DxfMesh {
public:
    static constexpr int levelCount = 150;

    // Reads the file and loads the level textures; never aborts (on failure
    // it tells the user where it has a message and sets loadError).
    explicit DxfMesh(const char* path);
    ~DxfMesh();
    DxfMesh(const DxfMesh&) = delete;
    DxfMesh& operator=(const DxfMesh&) = delete;

    // Texture of level index, or 0 for an index of 150 or more.
    unsigned int levelTexture(unsigned int index) const;
    // Mode 1: each textured level with its own texture; mode 2: textured
    // levels with the caller's binding. Untextured levels with texturing off.
    // Leaves GL_TEXTURE_2D enabled.
    void draw(int mode) const;

    DxfLevel levels[levelCount];
};
