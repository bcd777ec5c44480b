// Writes the test sky in each cube layout that --cube reads, as PNG files in
// the folder given: horizontal_cross.png, vertical_cross.png,
// horizontal_strip.png, vertical_strip.png (faces of 128 pixels, the unused
// cells of the crosses dark grey).
#include "images/png_encoder.h"
#include "raycast/sky_source.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: lumivane_cube_layouts FOLDER\n");
        return 2;
    }
    constexpr int side = 128;
    std::unique_ptr<SkyEnvironment> sky = SkyEnvironment::testSky();
    if (!sky) return 1;
    const struct {
        const char* name;
        CubeLayout layout;
        int columns, rows;
    } layouts[] = {
        {"horizontal_cross", CubeLayout::horizontalCross, 4, 3},
        {"vertical_cross", CubeLayout::verticalCross, 3, 4},
        {"horizontal_strip", CubeLayout::horizontalStrip, 6, 1},
        {"vertical_strip", CubeLayout::verticalStrip, 1, 6},
    };
    for (const auto& entry : layouts) {
        Picture cube;
        if (!allocatePicture(cube, entry.columns * side, entry.rows * side)) return 1;
        std::memset(cube.pixels.get(), 40, cube.byteCount());
        for (int face = 0; face < 6; ++face) {
            const CubeCell cell = cubeCell(entry.layout, face);
            for (int j = 0; j < side; ++j)
                for (int i = 0; i < side; ++i) {
                    // The face as seen, turned half round where the layout stores it so.
                    const int fi = cell.turned ? side - 1 - i : i, fj = cell.turned ? side - 1 - j : j;
                    double direction[3];
                    skyFaceDirection(face, (fi + 0.5) / side, (fj + 0.5) / side, direction);
                    unsigned char* pixel =
                        cube.row(cube.height - 1 - (cell.row * side + j)) + size_t(cell.column * side + i) * 3;
                    sky->colourAlong(direction, direction, pixel);
                }
        }
        const std::string path = std::string(argv[1]) + "/" + entry.name + ".png";
        if (writePngFile(path, cube) != RawWriteResult::written) {
            std::fprintf(stderr, "lumivane_cube_layouts: can't write %s\n", path.c_str());
            return 1;
        }
        std::printf("wrote %s\n", path.c_str());
    }
    return 0;
}
