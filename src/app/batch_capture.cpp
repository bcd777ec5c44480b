// Batch mode: maps by the ray cast (from the Scene's environment mesh or a
// sky) or by the per-texel GL capture, at the asked size and file format,
// written into the output folder with the replace-when-complete rule.
#include "app/batch_capture.h"

#include "app/program_options.h"
#include "core/data_folder.h"
#include "core/projection.h"
#include "core/settings.h"
#include "core/user_files.h"
#include "envmap/capture_progress.h"
#include "envmap/frame_files.h"
#include "envmap/map_render_target.h"
#include "envmap/sphere_map_capture.h"
#include "geometry/dxf_mesh.h"
#include "geometry/map_disc.h"
#include "images/exr_file.h"
#include "images/hdr_file.h"
#include "images/png_encoder.h"
#include "images/raw_image_file.h"
#include "images/tone_mapping.h"
#include "platform/file_access.h"
#include "raycast/filtered_map.h"
#include "raycast/mesh_pictures.h"
#include "raycast/ray_cast_capture.h"
#include "raycast/row_pool.h"
#include "raycast/sky_source.h"
#include "scene/scene.h"
#include "scene/watched_cast.h"

#include <GL/gl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <vector>

// Not in Windows' GL 1.1 header.
#ifndef GL_CLAMP_TO_EDGE
#define GL_CLAMP_TO_EDGE 0x812F
#endif

namespace {

using Pixels = std::vector<unsigned char>;

void report(const std::string& problem) { std::fprintf(stderr, "lumivane: %s\n", problem.c_str()); }

// "spheremap_left.raw" as the chosen format names it, inside the output folder.
std::string mapPath(const ProgramOptions& options, const char* rawName)
{
    std::string name = rawName;
    static const char* const extensions[] = {".raw", ".png", ".hdr", ".exr"};
    name = name.substr(0, name.size() - 4) + extensions[int(options.captureFormat)];
    if (options.outputFolder.empty()) return name;
    const std::string& folder = options.outputFolder;
    return isPathSeparator(folder.back()) ? folder + name : folder + "/" + name;
}

// The output folder, made when it is missing and its parent exists.
bool outputFolderUsable(const std::string& folder)
{
    if (folder.empty()) return true;
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(systemPath(folder), error);
    if (!std::filesystem::exists(status)) {
        if (!std::filesystem::create_directory(systemPath(folder), error) || error) {
            report("can't create the output folder " + folder + ": " +
                   (error ? error.message() : std::string("unknown error")) + "; no map computed");
            return false;
        }
        report("created the output folder " + folder);
        return true;
    }
    if (!std::filesystem::is_directory(status)) {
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

// One map drawn texel by texel and read back, bottom row first. False after
// a message when the GL can't hold it, or when `progress` stopped it.
bool perTexelMap(const DxfMesh& environment, int size, MapOrientation orientation, Pixels& bottomFirst,
                 CaptureProgress& progress)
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
    if (!renderSphereMap(size, size, Vec3(0, 0, 0), environment, orientation, &progress)) return false;
    GLint packAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size, size, GL_RGB, GL_UNSIGNED_BYTE, bottomFirst.data());
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    return true;
}

// A map ready to be written: its rows top first, and its PNG encoding when
// a PNG file is to be written of it (the main file, or the copy beside a raw one).
struct FinishedMap {
    std::string path;
    Pixels topFirst;
    std::vector<unsigned char> png;
    bool encoded = false;
};

bool wantsPng(const ProgramOptions& options) { return options.captureFormat == MapFileFormat::png || pngCopies; }

// Writes one file of a map: its PNG encoding or its raw rows.
bool writeMapFile(const std::string& path, const FinishedMap& map, bool png)
{
    errno = 0;
    const RawWriteResult result =
        png ? (map.encoded ? writeRawImageFile(path, map.png.data(), map.png.size()) : RawWriteResult::notWritten)
            : writeRawImageFile(path, map.topFirst.data(), map.topFirst.size());
    if (result != RawWriteResult::written) {
        report(writeFailureText(path, result, errno));
        return false;
    }
    std::printf("wrote %s\n", path.c_str());
    return true;
}

// Writes the map's file (and the PNG copy --png asks for beside a raw one).
bool writeMap(const ProgramOptions& options, const FinishedMap& map)
{
    const bool png = options.captureFormat == MapFileFormat::png;
    if (!writeMapFile(map.path, map, png)) return false;
    return png || !pngCopies || writeMapFile(pngFileName(map.path), map, true);
}

// The environment mesh read from its files without GL: the shipped cube or
// --environment, its level pictures as the upload would have left them (the
// wrap mode is edge clamping, which every GL the program runs on offers).
// Null after a message.
std::unique_ptr<MapEnvironment> meshWithoutGl(std::string& problem)
{
    const bool user = !userEnvironmentPath.empty();
    const std::string path = user ? userEnvironmentPath : dataPath("environment_jpg.dxf");
    TextureFolder folder;
    folder.load = false;
    if (user) {
        folder.path = folderOf(path);
        folder.userFiles = true;
    }
    DxfMesh mesh(path.c_str(), folder);
    if (!mesh.readResult().read()) {
        problem = mesh.readResult().cause;
        return nullptr;
    }
    int faces = 0;
    for (const DxfLevel& level : mesh.levels) faces += level.faceCount;
    if (faces == 0) {
        problem = "the environment " + path + " holds no 3DFACE to show";
        return nullptr;
    }
    std::vector<SampledImage> pictures;
    if (!readLevelPictures(mesh, folder, GL_CLAMP_TO_EDGE, pictures, problem)) return nullptr;
    return std::make_unique<MeshEnvironment>(mesh, std::move(pictures));
}

// Whether the maps need linear light: any filter, float or 16-bit files, or a
// tone mapping other than the plain 8-bit one. Otherwise the ray cast's own
// 8-bit maps are written as they are (padded from their rim texels with --pad;
// linear maps are padded by their rays, see MapFilter).
bool needsLinearMaps(const ProgramOptions& options)
{
    return options.samples != 1 || options.roughness != 0 || options.irradiance ||
           options.captureFormat == MapFileFormat::hdr || options.captureFormat == MapFileFormat::exr ||
           options.pngDepth != 8 || options.toneMapping.exposure != 0 || options.toneMapping.curve != ToneCurve::clip;
}

// A linear map written in the chosen format: float as it is, 8 or 16 bits
// after exposure and tone curve.
bool writeLinearMap(const ProgramOptions& options, const std::string& path, const Picture& linear)
{
    RawWriteResult result = RawWriteResult::notWritten;
    Picture encoded;
    errno = 0;
    const bool eight = options.captureFormat == MapFileFormat::raw || options.pngDepth == 8;
    switch (options.captureFormat) {
    case MapFileFormat::hdr:
        result = writeHdrFile(path, linear);
        break;
    case MapFileFormat::exr:
        result = writeExrFile(path, linear);
        break;
    case MapFileFormat::png:
    case MapFileFormat::raw:
        if (!encodedPicture(linear, eight ? SampleType::uint8 : SampleType::uint16, options.toneMapping, encoded)) {
            report("out of memory for the map " + path);
            return false;
        }
        if (options.captureFormat == MapFileFormat::png) {
            result = writePngFile(path, encoded);
        } else {
            Pixels topFirst(encoded.byteCount());
            flipRows(encoded.pixels.get(), topFirst.data(), encoded.width, encoded.height);
            result = writeRawImageFile(path, topFirst.data(), topFirst.size());
        }
        break;
    }
    if (result != RawWriteResult::written) {
        report(writeFailureText(path, result, errno));
        return false;
    }
    std::printf("wrote %s\n", path.c_str());
    if (pngCopies && options.captureFormat == MapFileFormat::raw) {
        const std::string copy = pngFileName(path);
        errno = 0;
        const RawWriteResult copied = writePngFile(copy, encoded);
        if (copied != RawWriteResult::written) {
            report(writeFailureText(copy, copied, errno));
            return false;
        }
        std::printf("wrote %s\n", copy.c_str());
    }
    return true;
}

// The environment the ray cast looks into: the sky named on the command line,
// the Scene's environment mesh, or without a Scene the mesh read from its
// files. Null after a message.
std::unique_ptr<MapEnvironment> rayCastEnvironment(Scene* scene, const ProgramOptions& options)
{
    std::string problem;
    std::unique_ptr<MapEnvironment> environment;
    const SkyOrientation& turn = options.skyOrientation;
    if (options.testSky) {
        environment = SkyEnvironment::testSky(turn);
        problem = "the test sky could not be made";
    } else if (!options.skyFaces.empty()) {
        environment = SkyEnvironment::fromFaces(options.skyFaces, problem, turn);
    } else if (!options.skyCube.empty()) {
        environment = SkyEnvironment::fromCube(options.skyCube, problem, turn);
    } else if (!options.skyPanorama.empty()) {
        environment = SkyEnvironment::fromPanorama(options.skyPanorama, problem, turn);
    } else if (scene)
        environment = std::make_unique<MeshEnvironment>(*scene->environmentMesh);
    else
        environment = meshWithoutGl(problem);
    if (!environment) report(problem + "; no map computed");
    return environment;
}

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Maps in linear light, filtered as asked, written one after the other.
int runLinearCapture(MapEnvironment& environment, const ProgramOptions& options, double reading)
{
    // Rough and diffuse maps read a sky through its box-filtered levels.
    auto* sky = dynamic_cast<SkyEnvironment*>(&environment);
    if (sky && (options.roughness != 0 || options.irradiance) && !sky->prepareBlur()) {
        report("out of memory for the sky's filtered levels; no map computed");
        return 1;
    }
    std::unique_ptr<DecodedEnvironment> decoded;
    if (!sky) decoded = std::make_unique<DecodedEnvironment>(environment);
    const RadianceSource* source = sky ? static_cast<const RadianceSource*>(sky) : decoded.get();
    const int size = options.captureSize;
    Picture linearMap;
    if (!allocatePicture(linearMap, size, size, SampleType::float32)) {
        report("out of memory for a " + std::to_string(size) + " x " + std::to_string(size) + " map");
        return 1;
    }
    MapFilter filter;
    filter.samples = options.samples;
    filter.roughness = options.roughness;
    filter.irradiance = options.irradiance;
    filter.pad = options.pad;
    const bool six = options.capture == CaptureMode::six;
    double capture = 0, writing = 0;
    int status = 0;
    for (int i = 0; i < (six ? 6 : 1); ++i) {
        const MapOrientation orientation = six ? static_cast<MapOrientation>(i) : MapOrientation::front;
        const auto captureStart = std::chrono::steady_clock::now();
        castFilteredMap(*source, size, Vec3(0, 0, 0), orientationMapTurn(orientation), filter,
                        reinterpret_cast<float*>(linearMap.pixels.get()));
        capture += millisecondsSince(captureStart);
        const auto writingStart = std::chrono::steady_clock::now();
        if (!writeLinearMap(options, mapPath(options, six ? sixMapFileNames[i] : sphereMapFileName), linearMap))
            status = 1;
        writing += millisecondsSince(writingStart);
    }
    std::printf("reading time: %.1f ms\n", reading);
    std::printf("capture time: %.1f ms\n", capture);
    std::printf("writing time: %.1f ms\n", writing);
    return status;
}

}  // namespace

bool batchCaptureNeedsScene(const ProgramOptions& options)
{
    return options.captureMethod == CaptureMethod::perTexelGl;
}

int runBatchCapture(Scene* scene, const ProgramOptions& options)
{
    const bool rayCast = options.captureMethod == CaptureMethod::rayCast;
    // A Scene exists only when it was built whole (window creation destroys a failed one).
    if (!rayCast && (!scene || !scene->environmentMesh)) {
        report("the scene could not be loaded from data/; no map computed");
        return 1;
    }
    if (!outputFolderUsable(options.outputFolder)) return 1;
    if (scene) frameCaptureState();

    const auto readingStart = std::chrono::steady_clock::now();
    std::unique_ptr<MapEnvironment> environment;
    if (rayCast && !(environment = rayCastEnvironment(scene, options))) return 1;
    const double reading = millisecondsSince(readingStart);
    if (rayCast && needsLinearMaps(options)) return runLinearCapture(*environment, options, reading);

    // All maps are computed first and their PNG encodings made side by side,
    // one core each; then the files are written one after the other. Where
    // memory holds only one map at a time, they go one by one.
    const int size = options.captureSize;
    const bool six = options.capture == CaptureMode::six;
    const int count = six ? 6 : 1;
    const size_t bytes = static_cast<size_t>(size) * size * 3;
    Pixels bottomFirst;
    std::vector<FinishedMap> maps(count);
    int together = count;
    try {
        bottomFirst.resize(bytes);
        try {
            for (FinishedMap& map : maps) map.topFirst.resize(bytes);
        } catch (const std::bad_alloc&) {
            together = 1;
            for (FinishedMap& map : maps) Pixels().swap(map.topFirst);
            maps[0].topFirst.resize(bytes);
        }
    } catch (const std::bad_alloc&) {
        report("out of memory for a " + std::to_string(size) + " x " + std::to_string(size) + " map");
        return 1;
    }

    CaptureProgress progress(count, nullptr);
    double capture = 0, writing = 0;
    int status = 0;
    for (int first = 0; first < count && status == 0 && progress.stopped() == CaptureProgress::Stop::none;
         first += together) {
        int last = std::min(count, first + together);
        for (int i = first; i < last; ++i) {
            FinishedMap& map = maps[together == 1 ? 0 : i];
            const char* name = six ? sixMapFileNames[i] : sphereMapFileName;
            map.path = mapPath(options, name);
            const MapOrientation orientation = six ? static_cast<MapOrientation>(i) : MapOrientation::front;
            const auto captureStart = std::chrono::steady_clock::now();
            progress.startMap(i, name);
            const bool computed =
                rayCast ? castWatched(*environment, size, orientation, bottomFirst, progress, rayCastThreads)
                        : perTexelMap(*scene->environmentMesh, size, orientation, bottomFirst, progress);
            if (!computed) {
                // The maps computed before this one are still written; a
                // stop asked for is not a failure of its own.
                if (progress.stopped() == CaptureProgress::Stop::none) status = 1;
                last = i;
                break;
            }
            if (options.pad) padMapRim(bottomFirst.data(), size, 3);
            progress.finishMap();
            capture += millisecondsSince(captureStart);
            flipRows(bottomFirst.data(), map.topFirst.data(), size, size);
        }
        const auto writingStart = std::chrono::steady_clock::now();
        const int done = last - first;
        if (wantsPng(options))
            castRowsOnAllCores(done, done, [&](int n) {
                FinishedMap& map = maps[together == 1 ? 0 : first + n];
                map.encoded = encodePng(map.topFirst.data(), size, size, PngEncoding(), map.png);
            });
        for (int n = 0; n < done; ++n)
            if (!writeMap(options, maps[together == 1 ? 0 : first + n])) status = 1;
        writing += millisecondsSince(writingStart);
    }
    if (progress.stopped() != CaptureProgress::Stop::none) {
        // The maps computed before the stop are written whole; the one begun is dropped.
        progress.reportInterruption();
        return interruptedStatus;
    }
    std::printf("reading time: %.1f ms\n", reading);
    std::printf("capture time: %.1f ms\n", capture);
    std::printf("writing time: %.1f ms\n", writing);
    return status;
}
