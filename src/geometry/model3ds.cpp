// Model3ds: reading, material textures, and drawing in immediate mode.
#include "geometry/model3ds.h"

#include "core/load_error.h"
#include "textures/texture_loader.h"

#include <GL/gl.h>

#include <cstdio>
#include <string>

// Reading comes first, since it supplies the material names that the texture loop goes through;
// the lighting switches at the end are reached whatever failed before.
Model3ds::Model3ds(const char* path, const TextureFolder& folder)
{
    // Cleared before anything can fail: 0 marks a material without a texture, and the destructor
    // deletes whatever is not 0.
    for (unsigned int& texture : textures) texture = 0;
    result = reader.read(modelData, path);
    // The reader keeps at most textureCount materials, one texture each.
    for (int j = 0; j < modelData.materialCount && j < textureCount && folder.load; ++j) {
        const Material3ds& material = modelData.materials[size_t(j)];
        // A material that names no file keeps texture 0 and is no error.
        if (!material.textureFile[0]) continue;
        if (!folder.userFiles) {
            if (!loadTextureIn(folder, material.textureFile, &textures[j])) {
                // The loop goes on after a failure, so later materials still get their textures
                // although the load counts as refused.
                loadError = 1;
                result.refuse(ReadRefusal::textureFailed, std::string("the texture ") + material.textureFile + " of " +
                                                              (path ? path : "") + " can't be loaded");
            }
            continue;
        }
        // A user's model is shown with the sphere map whatever its textures do.
        const char* where = folder.path.empty() ? "the working directory" : folder.path.c_str();
        // Looked up first only to tell a missing file from one that is there but can't be read;
        // neither case touches loadError or result.
        if (findTextureFile(folder.path, material.textureFile).empty())
            std::fprintf(stderr, "lumivane: warning: the texture %s of %s is not in %s; shown with the sphere map\n",
                         material.textureFile, path, where);
        else if (!loadTextureIn(folder, material.textureFile, &textures[j]))
            std::fprintf(stderr, "lumivane: warning: the texture %s of %s can't be read; shown with the sphere map\n",
                         material.textureFile, path);
    }
    // Lighting for the model, switched on once for the whole program.
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    // Makes the material follow the current colour, so the white set in drawImmediate takes effect
    // under lighting.
    glEnable(GL_COLOR_MATERIAL);
}

Model3ds::~Model3ds()
{
    for (unsigned int& texture : textures)
        if (texture) glDeleteTextures(1, &texture);
}

void Model3ds::prepare()
{
    // Records drawImmediate and not draw, which would replay the earlier list when prepare is
    // called a second time.
    prepared.record([this] { drawImmediate(); });
}

void Model3ds::draw() const
{
    if (prepared.recorded())
        prepared.call();
    else
        drawImmediate();
}

void Model3ds::drawImmediate() const
{
    for (const Object3ds& object : modelData.objects) {
        if (object.textured) glEnable(GL_TEXTURE_2D);
        glColor3ub(255, 255, 255);
        // An object can be marked textured and yet hold no coordinates; texCoords is then never
        // indexed.
        bool sendTexCoords = object.textured && object.texCoordCount > 0;
        glBegin(GL_TRIANGLES);
        for (const Face3ds& face : object.faces)
            for (int k : face.vertexIndex) {
                // One index k serves normals, texture coordinates and vertices, so these arrays
                // must stay parallel and every face index must lie within them.
                const Vec3& n = object.normals[size_t(k)];
                glNormal3f(n.x, n.y, n.z);
                if (sendTexCoords) glTexCoord2f(object.texCoords[size_t(k)].u, object.texCoords[size_t(k)].v);
                const Vec3& p = object.vertices[size_t(k)];
                // The vertex call comes last because it takes the normal and texture coordinate
                // current at that moment.
                glVertex3f(p.x, p.y, p.z);
            }
        glEnd();
    }
}
