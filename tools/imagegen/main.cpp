// lumivane-imagegen: writes the program's pictures into a data folder: the six
// environment faces, the six start sphere maps computed from them, the font
// picture and the chrome textures. Deterministic: the same inputs give the
// same files.
//
// Usage: lumivane-imagegen [data folder] (default "data")
#include "chrome.h"
#include "cube_faces.h"
#include "environment.h"
#include "font_sheet.h"
#include "image_files.h"
#include "sphere_maps.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int faceSize = 512;
constexpr int sphereMapSize = 256;
constexpr int jpegQuality = 90;
constexpr int supersampling = 3;  // per side of a pixel
const std::string fontFolder = "/usr/share/fonts/truetype/dejavu/";

// One face, each pixel the mean of supersampling^2 directions inside it.
Picture paintFace(const Environment& environment, Face face)
{
    Picture picture(faceSize, faceSize);
    std::vector<std::thread> workers;
    const int threads = 8;
    for (int worker = 0; worker < threads; ++worker)
        workers.emplace_back([&, worker] {
            for (int row = worker; row < faceSize; row += threads)
                for (int x = 0; x < faceSize; ++x) {
                    Colour sum;
                    for (int j = 0; j < supersampling; ++j)
                        for (int i = 0; i < supersampling; ++i) {
                            const double s = (x + (i + 0.5) / supersampling) / faceSize;
                            const double t = 1.0 - (row + (j + 0.5) / supersampling) / faceSize;
                            sum = sum + environment.colour(normalised(faceDirection(face, s, t)));
                        }
                    picture.set(x, row, sum * (1.0f / (supersampling * supersampling)));
                }
        });
    for (std::thread& w : workers) w.join();
    return picture;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string folder = argc > 1 ? argv[1] : "data";
    auto path = [&](const char* name) { return folder + "/" + name; };
    std::error_code error;
    std::filesystem::create_directories(folder, error);

    Picture sheet;
    if (!makeFontSheet(fontFolder + "DejaVuSansMono.ttf", fontFolder + "DejaVuSansMono-Bold.ttf", sheet) ||
        !writeBmp(path("font.bmp"), sheet))
        return 1;

    Environment environment;
    if (!environment.load(fontFolder + "DejaVuSans-Bold.ttf")) {
        std::fprintf(stderr, "cannot render the landmark letters\n");
        return 1;
    }
    // The sphere maps sample the faces as the program will see them: decoded
    // from the files just written.
    CubeImages cube;
    for (Face face : allFaces) {
        if (!writeJpeg(path(faceFileName(face)), paintFace(environment, face), jpegQuality) ||
            !readJpeg(path(faceFileName(face)), cube.faces[int(face)]))
            return 1;
    }
    for (MapOrientation orientation : allOrientations)
        if (!writeJpeg(path(sphereMapFileName(orientation)), computeSphereMap(cube, orientation, sphereMapSize),
                       jpegQuality))
            return 1;

    if (!writeBmp(path("chrome.bmp"), makeChrome(64, 0)) ||
        !writeJpeg(path("chrome.jpg"), makeChrome(64, 1), jpegQuality))
        return 1;
    std::printf("wrote the pictures into %s\n", folder.c_str());
    return 0;
}
