// The 3DS reader and the model drawn from it on an offscreen GL context:
// counts match their arrays, every face names vertices that exist, texture
// coordinates cover every vertex or are gone, and drawing raises no GL error.
#include "fuzz_support.h"

#include "geometry/model3ds.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ensureFuzzGlContext();
    resetFuzzState();
    const char* path = writeFuzzInput("input.3ds", data, size);
    {
        Model3ds model(path);
        const ModelData3ds& read = model.modelData;
        FUZZ_CHECK(read.objectCount == int(read.objects.size()));
        FUZZ_CHECK(read.materialCount == int(read.materials.size()));
        FUZZ_CHECK(read.materialCount <= ModelData3ds::maxMaterials);
        for (const Material3ds& material : read.materials) {
            FUZZ_CHECK(std::memchr(material.name, '\0', sizeof material.name) != nullptr);
            FUZZ_CHECK(std::memchr(material.textureFile, '\0', sizeof material.textureFile) != nullptr);
        }
        for (const Object3ds& object : read.objects) {
            FUZZ_CHECK(std::memchr(object.name, '\0', sizeof object.name) != nullptr);
            FUZZ_CHECK(object.vertexCount == int(object.vertices.size()));
            FUZZ_CHECK(object.normals.size() == object.vertices.size());
            FUZZ_CHECK(object.faceCount == int(object.faces.size()));
            FUZZ_CHECK(object.texCoords.empty() || int(object.texCoords.size()) >= object.vertexCount);
            // 0 (the default) without a material group, else a material read or -1.
            FUZZ_CHECK(object.materialIndex >= -1 &&
                       (object.materialIndex < read.materialCount || object.materialIndex == 0));
            // Every vertex costs 12 bytes of the file, every face 8.
            FUZZ_CHECK(object.vertices.size() * 12 + object.faces.size() * 8 <= size);
            for (const Face3ds& face : object.faces)
                for (int index : face.vertexIndex) FUZZ_CHECK(index >= 0 && index < object.vertexCount);
            for (const Vec3& normal : object.normals) {
                const float length = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
                FUZZ_CHECK(length == 0.0f || std::fabs(length - 1.0f) < 1e-3f || !std::isfinite(length));
            }
        }
        model.draw();
        FUZZ_CHECK(glGetError() == GL_NO_ERROR);
    }
    FUZZ_CHECK(glGetError() == GL_NO_ERROR);
    return 0;
}
