// Model3ds: a model read from a 3DS file, with a texture per material, drawn
// as lit triangles with smooth vertex normals under the caller's texture.
#pragma once

#include "geometry/display_list.h"
#include "geometry/reader3ds.h"
#include "textures/texture_loader.h"

class Model3ds {
public:
    static constexpr int textureCount = ModelData3ds::maxMaterials;

    // Reads the file, loads the material textures (from data/ unless told
    // otherwise; loadError and a refusal in readResult on failure, or a
    // warning on standard error for a user's file) and switches on GL_LIGHT0, GL_LIGHTING and
    // GL_COLOR_MATERIAL in every case, for the whole program from then on.
    explicit Model3ds(const char* path, const TextureFolder& textures = TextureFolder());
    // Deletes the material textures and the prepared list (the context must be current).
    ~Model3ds();
    Model3ds(const Model3ds&) = delete;
    Model3ds& operator=(const Model3ds&) = delete;

    // Each object as lit white triangles; binds no texture of its own. Leaves
    // the colour white, and texturing on once a textured object was drawn.
    // Replays the prepared drawing once prepare() made it, else drawImmediate.
    void draw() const;
    // The same, sent vertex by vertex in immediate mode.
    void drawImmediate() const;
    // Records the drawing of the model as read now (deleted with the model);
    // modelData must not change afterwards, or prepare() again.
    void prepare();

    // How reading went: the reader's outcome, or a material texture that
    // could not be loaded (never for a user's file, whose textures only warn).
    const ReadResult& readResult() const { return result; }

    DisplayList prepared;
    unsigned int textures[textureCount];  // texture of material j, or 0
    Reader3ds reader;
    ModelData3ds modelData;

private:
    ReadResult result;
};
