// Batch mode: maps by the ray cast (from the Scene's environment mesh or a
// sky) or by the per-texel GL capture, at the asked size and file format,
// written into the output folder with the replace-when-complete rule.
#include "app/batch_capture.h"

#include "app/program_options.h"
#include "core/projection.h"
#include "core/settings.h"
#include "envmap/frame_files.h"
#include "envmap/map_render_target.h"
#include "envmap/sphere_map_capture.h"
#include "geometry/map_disc.h"
#include "images/png_encoder.h"
#include "images/raw_image_file.h"
#include "raycast/ray_cast_capture.h"
#include "raycast/sky_source.h"
#include "scene/scene.h"

#include <GL/gl.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

using Pixels = std::vector<unsigned char>;

void report(const std::string& problem) { std::fprintf(stderr, "lumivane: %s\n", problem.c_str()); }

// "spheremap_left.raw" as the chosen format names it, inside the output folder.
std::string mapPath(const ProgramOptions& options, const char* rawName)
{
    std::string name = rawName;
    if (options.captureFormat == MapFileFormat::png) name = name.substr(0, name.size() - 4) + ".png";
    if (options.outputFolder.empty()) return name;
    const std::string& folder = options.outputFolder;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The output folder, made when it is missing and its parent exists.
bool outputFolderUsable(const std::string& folder)
{
    if (folder.empty()) return true;
    struct stat info;
    if (stat(folder.c_str(), &info) != 0) {
        std::error_code error;
        if (!std::filesystem::create_directory(folder, error) || error) {
            report("can't create the output folder " + folder + ": " +
                   (error ? error.message() : std::string("unknown error")) + "; no map computed");
            return false;
        }
        report("created the output folder " + folder);
        return true;
    }
    if (!S_ISDIR(info.st_mode)) {
        report(folder + " is not a folder; no map computed");
        return false;
    }
    return true;
}

// The state a frame hands to the captures. Loading the teapot switched
// lighting on while the Scene was built; the first frame would switch it off
// again, and a batch capture runs before any frame.
void frameCaptureState()
{
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColor3f(1, 1, 1);
}

// One map drawn texel by texel and read back, bottom row first.
bool perTexelMap(const DxfMesh& environment, int size, MapOrientation orientation, Pixels& bottomFirst)
{
    MapRenderTarget target(size, size);
    if (!target.ready()) {
        report("the per-texel method can't draw a " + std::to_string(size) + " x " + std::to_string(size) +
               " map here: " + target.problem());
        return false;
    }
    glViewport(0, 0, size, size);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    loadCapturePerspective();
    renderSphereMap(size, size, Vec3(0, 0, 0), environment, orientation);
    GLint packAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size, size, GL_RGB, GL_UNSIGNED_BYTE, bottomFirst.data());
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    return true;
}

bool writeMap(const ProgramOptions& options, const std::string& path, const Pixels& bottomFirst, Pixels& topFirst)
{
    const int size = options.captureSize;
    flipRows(bottomFirst.data(), topFirst.data(), size, size);
    errno = 0;
    const RawWriteResult result = options.captureFormat == MapFileFormat::png
                                      ? writePngImageFile(path, topFirst.data(), size, size)
                                      : writeRawImageFile(path, topFirst.data(), topFirst.size());
    if (result != RawWriteResult::written) {
        report(writeFailureText(path, result, errno));
        return false;
    }
    std::printf("wrote %s\n", path.c_str());
    if (pngCopies && options.captureFormat == MapFileFormat::raw) {
        const std::string copy = pngFileName(path);
        errno = 0;
        const RawWriteResult copied = writePngImageFile(copy, topFirst.data(), size, size);
        if (copied != RawWriteResult::written) {
            report(writeFailureText(copy, copied, errno));
            return false;
        }
        std::printf("wrote %s\n", copy.c_str());
    }
    return true;
}

// The environment the ray cast looks into: the sky named on the command line
// or the Scene's environment mesh. Null after a message.
std::unique_ptr<MapEnvironment> rayCastEnvironment(Scene* scene, const ProgramOptions& options)
{
    std::string problem;
    std::unique_ptr<MapEnvironment> environment;
    if (!options.skyFaces.empty())
        environment = SkyEnvironment::fromFaces(options.skyFaces, problem);
    else if (!options.skyPanorama.empty())
        environment = SkyEnvironment::fromPanorama(options.skyPanorama, problem);
    else
        environment = std::make_unique<MeshEnvironment>(*scene->environmentMesh);
    if (!environment) report(problem + "; no map computed");
    return environment;
}

}  // namespace

bool batchCaptureUsesSky(const ProgramOptions& options)
{
    return !options.skyFaces.empty() || !options.skyPanorama.empty();
}

int runBatchCapture(Scene* scene, const ProgramOptions& options)
{
    const bool sky = batchCaptureUsesSky(options);
    // A Scene exists only when it was built whole (window creation destroys a failed one).
    if (!sky && (!scene || !scene->environmentMesh)) {
        report("the scene could not be loaded from data/; no map computed");
        return 1;
    }
    if (!outputFolderUsable(options.outputFolder)) return 1;
    if (scene) frameCaptureState();

    const bool rayCast = options.captureMethod == CaptureMethod::rayCast;
    std::unique_ptr<MapEnvironment> environment;
    if (rayCast && !(environment = rayCastEnvironment(scene, options))) return 1;

    const int size = options.captureSize;
    Pixels bottomFirst, topFirst;
    try {
        bottomFirst.resize(static_cast<size_t>(size) * size * 3);
        topFirst.resize(bottomFirst.size());
    } catch (const std::bad_alloc&) {
        report("out of memory for a " + std::to_string(size) + " x " + std::to_string(size) + " map");
        return 1;
    }

    const bool six = options.capture == CaptureMode::six;
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    for (int i = 0; i < (six ? 6 : 1); ++i) {
        const MapOrientation orientation = six ? static_cast<MapOrientation>(i) : MapOrientation::front;
        if (rayCast) {
            castSphereMap(*environment, size, Vec3(0, 0, 0), orientationMapTurn(orientation), bottomFirst.data());
        } else if (!perTexelMap(*scene->environmentMesh, size, orientation, bottomFirst)) {
            status = 1;
            break;
        }
        if (options.pad) padMapRim(bottomFirst.data(), size, 3);
        if (!writeMap(options, mapPath(options, six ? sixMapFileNames[i] : sphereMapFileName), bottomFirst, topFirst))
            status = 1;
    }
    const double milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("capture time: %.1f ms\n", milliseconds);
    return status;
}
