// Model3ds: a model read from a 3DS file, with a texture per material, drawn
// as lit triangles with smooth vertex normals under the caller's texture.
#pragma once

class Model3ds {
public:
    // Reads the file, loads the material textures (loadError on failure) and
    // switches on GL_LIGHT0, GL_LIGHTING and GL_COLOR_MATERIAL in every case.
    explicit Model3ds(const char* path);
    ~Model3ds();
    Model3ds(const Model3ds&) = delete;
    Model3ds& operator=(const Model3ds&) = delete;

    void draw() const;
};
