// U and I in the browser: the maps ray cast on the CPU from the environment
// cube as GL holds it, into the same textures and files as the per-texel
// capture, with its progress in the title and ESC to stop.
#include "scene/key_capture.h"

#include "core/projection.h"
#include "core/settings.h"
#include "envmap/capture_progress.h"
#include "envmap/frame_files.h"
#include "images/png_encoder.h"
#include "images/raw_image_file.h"
#include "raycast/ray_cast_capture.h"
#include "scene/watched_cast.h"

#include <GL/gl.h>

#include <cerrno>
#include <vector>

namespace {

void appendProblem(CaptureResult& result, const std::string& problem, bool tellUser)
{
    if (!result.problem.empty()) result.problem += '\n';
    result.problem += problem;
    result.tellUser = result.tellUser || tellUser;
}

// Writes the map (rows bottom first) to `fileName`, and its PNG copy when
// asked for; records what failed as the per-texel capture does: a file that
// was created but not written gets the box.
void saveMap(CaptureResult& result, const char* fileName, const std::vector<unsigned char>& bottomFirst)
{
    std::vector<unsigned char> topFirst(bottomFirst.size());
    flipRows(bottomFirst.data(), topFirst.data(), mapSize, mapSize);
    errno = 0;
    const RawWriteResult raw = writeRawImageFile(fileName, topFirst.data(), topFirst.size());
    if (raw != RawWriteResult::written)
        appendProblem(result, writeFailureText(fileName, raw, errno), raw == RawWriteResult::notWritten);
    if (!pngCopies) return;
    const std::string png = pngFileName(fileName);
    errno = 0;
    const RawWriteResult copy = writePngImageFile(png, topFirst.data(), mapSize, mapSize);
    if (copy != RawWriteResult::written) appendProblem(result, writeFailureText(png, copy, errno), false);
}

CaptureResult castMaps(int count, const unsigned int* textures, const DxfMesh& mesh, const CaptureWindow& window)
{
    CaptureResult result;
    // The cast colours the faces as the capture draws them: with white.
    GLfloat colour[4] = {1, 1, 1, 1};
    glGetFloatv(GL_CURRENT_COLOR, colour);
    glColor3f(1, 1, 1);
    const MeshEnvironment environment(mesh);
    glColor4fv(colour);
    {
        CaptureProgress progress(count, window.window);
        std::vector<unsigned char> map(static_cast<size_t>(mapSize) * mapSize * 3);
        for (int i = 0; i < count; ++i) {
            const bool six = count == 6;
            const char* name = six ? sixMapFileNames[i] : sphereMapFileName;
            const MapOrientation orientation = six ? static_cast<MapOrientation>(i) : MapOrientation::front;
            progress.startMap(i, name);
            if (!castWatched(environment, mapSize, orientation, map, progress, rayCastThreads)) {
                progress.reportInterruption();
                result.interrupted = true;
                break;
            }
            storeMapInTexture(textures[i], map.data(), mapSize);
            saveMap(result, name, map);
            progress.finishMap();
            // Lets the window (the page) show the map just done.
            if (six && window.deviceContext) swapBuffers(window.deviceContext);
        }
    }
    glViewport(0, 0, window.width, window.height);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    loadViewPerspective(window.width, window.height);
    showCaptureProblems(result, window.window);
    return result;
}

}  // namespace

CaptureResult captureKeySphereMap(unsigned int texture, const DxfMesh& environment, const CaptureWindow& window)
{
    return castMaps(1, &texture, environment, window);
}

CaptureResult captureKeySixMaps(const unsigned int textures[6], const DxfMesh& environment, const CaptureWindow& window)
{
    return castMaps(6, textures, environment, window);
}
