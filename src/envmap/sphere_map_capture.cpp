// The sphere-map captures: one draw of the environment cube per texel through
// a 0.1-degree perspective along the ray a mirror sphere reflects there.
#include "envmap/sphere_map_capture.h"

#include "core/projection.h"
#include "core/texture_upload.h"
#include "envmap/capture_progress.h"
#include "envmap/frame_files.h"
#include "envmap/framebuffer_region.h"
#include "envmap/map_render_target.h"
#include "geometry/dxf_mesh.h"
#include "platform/platform.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <cstdio>

const char* const sphereMapFileName = "spheremap.raw";
const char* const sixMapFileNames[6] = {
    "spheremap_left.raw", "spheremap_front.raw", "spheremap_right.raw",
    "spheremap_back.raw", "spheremap_top.raw",   "spheremap_down.raw",
};

namespace {

const char* const captureCaption = "Sphere map";
// A long row is interrupted this often: at 4096 texels a row takes a tenth
// of a second on a software GL.
constexpr int checkTexels = 256;

void appendProblem(CaptureResult& result, const std::string& problem, bool tellUser)
{
    if (!result.problem.empty()) result.problem += '\n';
    result.problem += problem;
    result.tellUser = result.tellUser || tellUser;
}

// Viewport, clear and projections of a map capture: the map's square, the
// narrow perspective, model-view selected and reset.
void loadCaptureProjection()
{
    glViewport(0, 0, mapSize, mapSize);
    loadCapturePerspective();
}

// Back to the frame's view: the size the caller gives (the configured screen
// size, not the window's current one), cleared buffers, the 45-degree
// perspective, identity model-view.
void restoreScreenProjection(const CaptureWindow& window)
{
    glViewport(0, 0, window.width, window.height);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    loadViewPerspective(window.width, window.height);
}

// Binds `texture` with a map's settings: plain clamping, linear filters.
void bindMapTexture(unsigned int texture)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

// Makes the map just drawn the level-0 image of `texture`, copied from the
// read buffer's lower-left corner.
void copyMapToTexture(unsigned int texture)
{
    bindMapTexture(texture);
    glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 0, 0, mapSize, mapSize, 0);
}

// Reads the map back, turns it top row first and writes it to `fileName`
// (and its PNG copy when asked for); records what failed. Returns true when
// the capture has to stop.
bool saveMapFile(CaptureResult& result, const char* fileName)
{
    FrameFilesSaved saved = saveFrameFiles(fileName, mapSize, mapSize);
    // Out of memory and a file that can't be created pass without a box, as
    // before; a file that was created but not written is shown.
    switch (saved.raw) {
    case FrameSaveResult::saved:
        break;
    case FrameSaveResult::noMemory:
        appendProblem(result, saved.problem + "; capture stopped", false);
        return true;
    case FrameSaveResult::notCreated:
        appendProblem(result, saved.problem, false);
        break;
    case FrameSaveResult::notWritten:
        appendProblem(result, saved.problem, true);
        break;
    }
    if (!saved.pngProblem.empty()) appendProblem(result, saved.pngProblem, false);
    return false;
}

}  // namespace

// Problems the box doesn't show go to standard error; a box writes itself there.
void showCaptureProblems(const CaptureResult& result, WindowHandle owner)
{
    if (result.ok()) return;
    if (result.tellUser) {
        messageBox(owner, result.problem.c_str(), captureCaption, boxOk | boxIconWarning);
    } else {
        size_t start = 0;
        while (start < result.problem.size()) {
            size_t end = result.problem.find('\n', start);
            if (end == std::string::npos) end = result.problem.size();
            std::fprintf(stderr, "lumivane: %s\n", result.problem.substr(start, end - start).c_str());
            start = end + 1;
        }
        std::fflush(stderr);
    }
}

bool renderSphereMap(int width, int height, const Vec3& eye, const DxfMesh& environment, MapOrientation orientation,
                     CaptureProgress* progress)
{
    if (width < 2 || height < 2) return true;
    const OrientationTurn turn = orientationTurn(orientation);
    for (int r = 0; r < height; ++r) {
        const double y = (static_cast<double>(r) / (height - 1) - 0.5) * 2;
        for (int c = 0; c < width; ++c) {
            if (progress && c % checkTexels == 0 && !progress->keepGoing((r + static_cast<double>(c) / width) / height))
                return false;
            const double x = (static_cast<double>(c) / (width - 1) - 0.5) * 2;
            const double radius2 = x * x + y * y;
            if (radius2 > 1) continue;
            // Normal (x, y, z) of the mirror sphere; R reflects the view direction (0, 0, -1).
            const double z = std::sqrt(1 - radius2);
            const double rx = 2 * x * z, ry = 2 * y * z, rz = 2 * z * z - 1;
            glViewport(c, r, 1, 1);
            glLoadIdentity();
            gluLookAt(eye.x, eye.y, eye.z, eye.x + rx, eye.y + ry, eye.z + rz, 0, 1, 0);
            if (turn.angle != 0) glRotatef(turn.angle, turn.x, turn.y, turn.z);
            environment.draw(1);
        }
    }
    return true;
}

CaptureResult tryCaptureSphereMap(const Vec3& eye, unsigned int texture, const DxfMesh& environment,
                                  const CaptureWindow& window)
{
    CaptureResult result;
    {
        MapRenderTarget target(mapSize, mapSize);
        if (!target.ready()) {
            appendProblem(result, "no map computed: " + target.problem(), true);
        } else {
            CaptureProgress progress(1, window.window);
            glViewport(0, 0, mapSize, mapSize);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            loadCaptureProjection();
            progress.startMap(0, sphereMapFileName);
            if (renderSphereMap(mapSize, mapSize, eye, environment, MapOrientation::front, &progress)) {
                copyMapToTexture(texture);
                saveMapFile(result, sphereMapFileName);
                progress.finishMap();
            } else {
                progress.reportInterruption();
                result.interrupted = true;
            }
        }
    }
    restoreScreenProjection(window);
    return result;
}

CaptureResult tryCaptureSixSphereMaps(const Vec3& eye, const unsigned int textures[6], const DxfMesh& environment,
                                      const CaptureWindow& window)
{
    CaptureResult result;
    {
        MapRenderTarget target(mapSize, mapSize);
        if (!target.ready()) {
            appendProblem(result, "no maps computed: " + target.problem(), true);
        } else {
            CaptureProgress progress(6, window.window);
            loadCaptureProjection();
            for (int i = 0; i < 6; ++i) {
                progress.startMap(i, sixMapFileNames[i]);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                if (!renderSphereMap(mapSize, mapSize, eye, environment, static_cast<MapOrientation>(i), &progress)) {
                    progress.reportInterruption();
                    result.interrupted = true;
                    break;
                }
                copyMapToTexture(textures[i]);
                bool stop = saveMapFile(result, sixMapFileNames[i]);
                progress.finishMap();
                if (stop) break;
                // Shows the finished map in the window's lower-left corner.
                if (window.deviceContext) swapBuffers(window.deviceContext);
            }
        }
    }
    restoreScreenProjection(window);
    return result;
}

void storeMapInTexture(unsigned int texture, const unsigned char* bottomFirst, int size)
{
    bindMapTexture(texture);
    uploadPackedRows(
        [&] { glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, size, size, 0, GL_RGB, GL_UNSIGNED_BYTE, bottomFirst); });
}

CaptureResult captureSphereMap(const Vec3& eye, unsigned int texture, const DxfMesh& environment,
                               const CaptureWindow& window)
{
    CaptureResult result = tryCaptureSphereMap(eye, texture, environment, window);
    showCaptureProblems(result, window.window);
    return result;
}

CaptureResult captureSixSphereMaps(const Vec3& eye, const unsigned int textures[6], const DxfMesh& environment,
                                   const CaptureWindow& window)
{
    CaptureResult result = tryCaptureSixSphereMaps(eye, textures, environment, window);
    showCaptureProblems(result, window.window);
    return result;
}
