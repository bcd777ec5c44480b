// modelgen: writes the model files of data/ (the DXF solids, the environment
// cube and the teapot). Deterministic: the same input gives the same bytes.
//   modelgen <newell_teapot.txt> <data directory>
#include "dxf_file.h"
#include "file3ds.h"
#include "solids.h"
#include "teapot.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// Generates a fixed set of models into the directory given as the second argument: six DXF
// drawings first, then a teapot tessellated from the patch file and stored as 3DS. The first
// failure ends the run with exit code 1 and leaves the files written so far in place. A wrong
// number of arguments gives 2 before anything is written.
bool write(const std::string& path, const std::string& bytes)
{
    // Binary mode keeps the bytes as built; text mode on Windows would turn each CR LF into CR CR
    // LF.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // A failed open shows up here too, because the stream keeps its error state through the write.
    if (!out) {
        std::fprintf(stderr, "modelgen: can't write %s\n", path.c_str());
        return false;
    }
    std::printf("%s: %zu bytes\n", path.c_str(), bytes.size());
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: modelgen <newell_teapot.txt> <data directory>\n");
        return 2;
    }
    const std::string dir = std::string(argv[2]) + "/";
    const std::string crlf = "\r\n";
    const std::string layer = "chrome_bmp";
    bool ok = write(dir + "Tetrahedron_4.dxf", dxfR12(tetrahedron(layer), crlf)) &&
              write(dir + "Hexahedron_6.dxf", dxfR12(hexahedron(layer), crlf)) &&
              write(dir + "Octahedron_8.dxf", dxfR12(octahedron(layer), crlf)) &&
              write(dir + "Icosahedron_20.dxf", dxfR12(icosahedron(layer), crlf)) &&
              write(dir + "6kriz.dxf", dxfR12(cross3d(layer), crlf)) &&
              write(dir + "environment_jpg.dxf", dxfR12(environmentCube(), crlf));
    if (!ok) return 1;

    // Twelve steps give 13 x 13 = 169 points and 2 x 12 x 12 = 288 triangles per patch before
    // welding.
    TeapotMesh teapot = buildTeapot(argv[1], 12);
    if (teapot.triangles.empty()) {
        std::fprintf(stderr, "modelgen: can't read the patches in %s\n", argv[1]);
        return 1;
    }
    std::printf("teapot: %zu vertices, %zu triangles\n", teapot.vertices.size(), teapot.triangles.size());
    Material chrome{"chrome", {204, 204, 204}, "chrome.jpg"};
    std::string bytes = file3ds("teapot", teapot, chrome);
    // Empty bytes mean the mesh was too large for the format; testing that first avoids creating
    // an empty file.
    if (bytes.empty() || !write(dir + "teapot.3ds", bytes)) return 1;
    return 0;
}
