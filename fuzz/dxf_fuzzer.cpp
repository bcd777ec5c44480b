// The DXF reader, then both draw modes of what it read, on an offscreen GL
// context: levels stay within their bounds and drawing raises no GL error.
#include "fuzz_support.h"

#include "geometry/dxf_mesh.h"

#include <GL/gl.h>

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ensureFuzzGlContext();
    resetFuzzState();
    const char* path = writeFuzzInput("input.dxf", data, size);
    {
        DxfMesh mesh(path);
        size_t faces = 0;
        for (const DxfLevel& level : mesh.levels) {
            FUZZ_CHECK(level.faceCount == int(level.faces.size()));
            FUZZ_CHECK(std::memchr(level.name, '\0', sizeof level.name) != nullptr);
            faces += level.faces.size();
        }
        // A face takes at least its group code and one value line.
        FUZZ_CHECK(faces <= size / 4 + 1);
        FUZZ_CHECK(mesh.levelTexture(DxfMesh::levelCount) == 0);
        mesh.draw(1);
        mesh.draw(2);
        FUZZ_CHECK(glGetError() == GL_NO_ERROR);
    }
    FUZZ_CHECK(glGetError() == GL_NO_ERROR);
    return 0;
}
