// Sphere maps computed by rendering the environment once per texel, the six
// maps for the six view directions, and the screen grab.
#pragma once

#include "geometry/map_orientation.h"
#include "geometry/vec3.h"
#include "platform/platform.h"

#include <string>

class CaptureProgress;
class DxfMesh;

constexpr int mapSize = 256;
// Bytes of a raw map file: mapSize x mapSize RGB pixels.
constexpr int mapFileBytes = mapSize * mapSize * 3;

// File written by the single capture, and by the six-map capture per orientation.
extern const char* const sphereMapFileName;   // "spheremap.raw"
extern const char* const sixMapFileNames[6];  // "spheremap_left.raw" .. "spheremap_down.raw"

// Draws the map into the lower-left width x height pixels of the current draw
// buffer, one 1 x 1 viewport per texel inside the unit disc. Expects the
// capture projection loaded and the model-view matrix selected; leaves the
// viewport and model-view matrix at the last texel's. Width and height below
// 2 draw nothing. With `progress`, asks it between rows (and every 256
// texels of a long row) whether to go on, and stops at once when not, the
// map drawn in part. Returns true when the map was drawn whole.
bool renderSphereMap(int width, int height, const Vec3& eye, const DxfMesh& environment, MapOrientation orientation,
                     CaptureProgress* progress = nullptr);

// The window a capture runs in: its title shows the progress and it owns the
// capture's message box; its device context (when there is one) is swapped
// after each of the six maps; width x height is the frame's viewport, put
// back when the capture ends.
struct CaptureWindow {
    WindowHandle window = nullptr;
    DeviceContext deviceContext = nullptr;
    int width = 0;
    int height = 0;
};

// The outcome of a capture: empty problem when every texture and file got its map.
struct CaptureResult {
    std::string problem;    // what went wrong, one line per failure
    bool tellUser = false;  // the interactive capture shows `problem` in a message box
    // ESC, a close request or a signal stopped it: the map being computed
    // was dropped, the maps finished before it were kept (texture and file).
    bool interrupted = false;
    bool ok() const { return problem.empty(); }
};

// The single map (front orientation) into `texture` and "spheremap.raw".
// Afterwards the viewport is (0, 0, window.width, window.height), colour and
// depth are cleared, the projection is the 45-degree perspective and the
// model-view matrix the identity, whether the capture succeeded or not.
CaptureResult tryCaptureSphereMap(const Vec3& eye, unsigned int texture, const DxfMesh& environment,
                                  const CaptureWindow& window);
// The six maps in orientation order into `textures` and their files, with a
// buffer swap on the window's device context after each map. Leaves GL as
// tryCaptureSphereMap does.
CaptureResult tryCaptureSixSphereMaps(const Vec3& eye, const unsigned int textures[6], const DxfMesh& environment,
                                      const CaptureWindow& window);

// Tells what a capture's result says went wrong: in a message box owned by
// `owner` when the result asks for one, else on standard error.
void showCaptureProblems(const CaptureResult& result, WindowHandle owner);

// Makes `bottomFirst` (size x size RGB, rows bottom first, as a capture reads
// them) the level-0 image of `texture` with the settings a capture gives its
// texture: plain clamping, linear filters. Changes the GL_TEXTURE_2D binding.
void storeMapInTexture(unsigned int texture, const unsigned char* bottomFirst, int size);

// The frame's captures (keys U and I): as the try variants; out of memory and
// files that can't be created are told on standard error only, other failures
// in a message box. While they run, the window's messages are pumped, the
// title shows which map is being computed and how far it is, and standard
// error gets one line per map with its time (a bar on a terminal); ESC, a
// close request or a signal stops them between rows with "capture
// interrupted" on standard error, the key or the quit message left for the
// main loop. Return what they told, so that the caller can also show what
// had no box.
CaptureResult captureSphereMap(const Vec3& eye, unsigned int texture, const DxfMesh& environment,
                               const CaptureWindow& window);
CaptureResult captureSixSphereMaps(const Vec3& eye, const unsigned int textures[6], const DxfMesh& environment,
                                   const CaptureWindow& window);

// Saves the back buffer's lower-left width x height pixels (the configured
// screen size) as the next free screen00.raw .. screen98.raw (and its PNG
// copy with pngCopies), and says on standard error which file it wrote.
// Shows no box: a failure is one line on standard error, and is returned
// (empty when every file was written) for the caller to show. Sets the pack
// alignment to 1 for its read and puts the previous one back.
std::string grabScreen(int width, int height);
