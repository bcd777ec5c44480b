// Other programs' model files, through the tests' writers.
#include "support/foreign_files.h"

#include "support/dxf_writer.h"
#include "support/writer3ds.h"

#include <array>
#include <vector>

namespace {

// The eight corners of a box, and its six sides as corner indices turned
// counter-clockwise seen from outside.
std::vector<Vec3> boxCorners(Vec3 low, Vec3 size)
{
    // The bits of the index choose the high end of an axis: 1 for x, 2 for y, 4 for z. Corner 5 is
    // high in x and z, low in y. boxSides relies on this numbering.
    std::vector<Vec3> corners;
    for (int i = 0; i < 8; ++i)
        corners.push_back(
            Vec3(low.x + (i & 1 ? size.x : 0), low.y + (i & 2 ? size.y : 0), low.z + (i & 4 ? size.z : 0)));
    return corners;
}

// In order: low z, high z, low y, high y, low x, high x.
const int boxSides[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};

}  // namespace

std::string foreignBox3ds(const std::string& texture, const std::string& sailTexture)
{
    using namespace w3ds;
    std::vector<Vec3> corners = boxCorners(Vec3(100, 100, 50), Vec3(2, 4, 10));
    std::vector<std::array<int, 3>> triangles;
    for (const auto& side : boxSides) {
        // Both triangles start at the side's first corner and keep its turning: {0, 2, 3, 1}
        // becomes (0, 2, 3) and (0, 3, 1).
        triangles.push_back({side[0], side[1], side[2]});
        triangles.push_back({side[0], side[2], side[3]});
    }
    std::string materials = material(materialName("hull") + diffuse(200, 200, 200) + textureMap(texture)) +
                            material(materialName("sail") + textureMap(sailTexture));
    // The face group refers to its material by name, so "hull" must be spelled as in the material
    // above. No face uses "sail".
    return primary(version(3) +
                   bareEditor(materials + meshVersion(3) +
                              object("Box01", mesh(points(corners) + faces(triangles, materialGroup("hull"))))));
}

std::string foreignCubeDxf(const std::string& layer)
{
    std::vector<Vec3> corners = boxCorners(Vec3(10, 10, 10), Vec3(1, 1, 1));
    std::vector<DxfTestFace> faces;
    for (int s = 0; s < 6; ++s) {
        const int* side = boxSides[s];
        if (s < 5) {
            DxfTestFace face;
            face.layer = layer;
            face.codes = lightWaveCornerCodes();
            for (int k = 0; k < 4; ++k) face.corners[k] = corners[size_t(side[k])];
            faces.push_back(face);
            continue;
        }
        // Side {1, 3, 7, 5} is cut into corners 1, 3, 7 and then 1, 7, 5.
        for (int half = 0; half < 2; ++half) {
            DxfTestFace face;
            face.layer = layer;
            // The third corner goes first and codes 13, 23 and 33 are left out, so corners[3] is
            // neither set nor written.
            face.codes = {12, 22, 32, 11, 21, 31, 10, 20, 30};
            face.corners[0] = corners[size_t(side[0])];
            face.corners[1] = corners[size_t(side[half + 1])];
            face.corners[2] = corners[size_t(side[half + 2])];
            faces.push_back(face);
        }
    }
    return dxfCommented("written by a test", dxfText(faces));
}
