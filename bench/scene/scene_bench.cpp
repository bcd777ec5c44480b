// Frame time of the real Scene, headless at 800 x 600, for each of the nine
// objects in each of the three texture-generation modes, overlay included,
// with the objects sent vertex by vertex (immediate) and replayed from their
// recordings (prepared, what the program does); and the torus, sphere and
// teapot drawn alone, to show what their part of a frame is made of; and the
// torus with a turning camera with and without the live map.
// For fair ratios run every way in one run, interleaved:
//   scene_bench --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
#include "app/gl_window.h"
#include "camera/camera.h"
#include "core/context_window.h"
#include "core/load_error.h"
#include "core/settings.h"
#include "core/window_handles.h"
#include "envmap/sphere_map_capture.h"
#include "geometry/model3ds.h"
#include "geometry/procedural.h"
#include "platform/platform.h"
#include "raycast/live_sphere_map.h"
#include "scene/frame_state.h"
#include "scene/scene.h"
#include "scene/see_why_views.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

Scene* benchScene = nullptr;

const char* const objectNames[9] = {"torus",      "sphere",     "teapot",      "cross", "tetrahedron",
                                    "hexahedron", "octahedron", "icosahedron", "none"};
const char* const modeNames[3] = {"object_linear", "eye_linear", "sphere_map"};
const char* const drawingNames[2] = {"immediate", "prepared"};

// Each iteration is one Scene::frame and the buffer swap, finished with
// glFinish, after three frames to warm up.
void timeFrames(benchmark::State& state)
{
    for (int warm = 0; warm < 3; ++warm) benchScene->frame();
    for (auto _ : state) {
        benchScene->frame();
        swapBuffers(hDC);
        glFinish();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void frameOf(benchmark::State& state)
{
    int object = int(state.range(0)), mode = int(state.range(1)), drawing = int(state.range(2));
    frameState = FrameState();
    frameState.objectIndex = object;
    frameState.texGenMode = mode;
    benchScene->immediateDrawing = drawing == 0;
    state.SetLabel(std::string(objectNames[object]) + "/" + modeNames[mode] + "/" + drawingNames[drawing]);
    timeFrames(state);
}

void allObjectsAndModes(benchmark::internal::Benchmark* bench)
{
    for (int object = 0; object < 9; ++object)
        for (int mode = 0; mode < 3; ++mode)
            for (int drawing = 0; drawing < 2; ++drawing) bench->Args({object, mode, drawing});
}

BENCHMARK(frameOf)->Apply(allObjectsAndModes)->Unit(benchmark::kMillisecond)->UseRealTime();

// The teapot from vertex arrays over its welded vertices with indices, the
// alternative to its display list: one glDrawElements per object.
void drawModelArrays(const Model3ds& model)
{
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    for (const Object3ds& object : model.modelData.objects) {
        if (object.textured) glEnable(GL_TEXTURE_2D);
        glColor3ub(255, 255, 255);
        bool sendTexCoords = object.textured && object.texCoordCount > 0;
        if (sendTexCoords) {
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(2, GL_FLOAT, 0, object.texCoords.data());
        }
        glVertexPointer(3, GL_FLOAT, 0, object.vertices.data());
        glNormalPointer(GL_FLOAT, 0, object.normals.data());
        glDrawElements(GL_TRIANGLES, GLsizei(object.faces.size() * 3), GL_UNSIGNED_INT, object.faces.data());
        if (sendTexCoords) glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
}

enum Way { immediate, displayList, vertexArrays, listOfArrays };
const char* const wayNames[4] = {"immediate", "display_list", "vertex_arrays", "list_of_arrays"};

// Bench-made alternatives to what the program prepares, released before the Scene.
DisplayList teapotArraysList;

void drawAlone(int object, Way way)
{
    switch (object) {
    case 0:
        if (way == immediate)
            drawTorus(30, 60);
        else
            benchScene->torusList.call();
        break;
    case 1:
        if (way == immediate)
            drawSphere(2, 30, 60);
        else
            benchScene->sphereList.call();
        break;
    case 2:
        if (way == immediate)
            benchScene->teapotModel->drawImmediate();
        else if (way == displayList)
            benchScene->teapotModel->draw();
        else if (way == vertexArrays)
            drawModelArrays(*benchScene->teapotModel);
        else {
            if (!teapotArraysList.recorded())
                teapotArraysList.record([] { drawModelArrays(*benchScene->teapotModel); });
            teapotArraysList.call();
        }
        break;
    default:
        break;  // the clear alone
    }
}

// The object alone as the frame draws it (sphere map, texture generation on,
// lighting off) after a clear, finished with glFinish; in the full view, or
// in a 1 x 1 viewport where next to nothing is rasterised, so that what
// remains is the vertex path and the triangle setup.
void objectAlone(benchmark::State& state)
{
    int object = int(state.range(0)), tiny = int(state.range(2));
    Way way = Way(state.range(1));
    state.SetLabel(std::string(objectNames[object]) + "/" + wayNames[way] + (tiny ? "/1x1" : "/800x600"));
    benchScene->restorePerspective();
    glViewport(0, 0, tiny ? 1 : screenWidth, tiny ? 1 : screenHeight);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0, 0, -8);
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glBindTexture(GL_TEXTURE_2D, benchScene->sixMapTextures[1]);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawAlone(object, way);
        glFinish();
    }
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    benchScene->resize(benchScene->viewportWidth, benchScene->viewportHeight);
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void objectsAndWays(benchmark::internal::Benchmark* bench)
{
    for (int tiny = 0; tiny < 2; ++tiny) {
        for (int object : {0, 1})
            for (int way : {immediate, displayList}) bench->Args({object, way, tiny});
        for (int way : {immediate, displayList, vertexArrays, listOfArrays}) bench->Args({2, way, tiny});
        bench->Args({8, immediate, tiny});
    }
}

BENCHMARK(objectAlone)->Apply(objectsAndWays)->Unit(benchmark::kMillisecond)->UseRealTime();

// The torus mirroring the sphere map while the camera turns a little every
// frame: with the six maps, and with the live map (V), whose worker then casts
// a new map during every frame, on every core or on the given number of
// threads. maps_per_frame: how many of them the frames got; fps_kept: the
// live map's frame rate over the six maps' in the same run. Compare them with
//   scene_bench --benchmark_filter=turningCamera --benchmark_repetitions=3
//       --benchmark_enable_random_interleaving=true
double sixMapFramesPerSecond = 0;

void turningCamera(benchmark::State& state)
{
    const bool live = state.range(0) != 0;
    const int threads = int(state.range(1));
    frameState = FrameState();
    frameState.liveMap = live;
    benchScene->immediateDrawing = false;
    if (live)
        benchScene->liveMap =
            new LiveSphereMap(std::make_unique<MeshEnvironment>(*benchScene->environmentMesh), mapSize, threads);
    state.SetLabel(!live          ? "torus/six maps"
                   : threads == 0 ? "torus/live map/every core"
                                  : "torus/live map/" + std::to_string(threads) + " threads");
    for (int warm = 0; warm < 3; ++warm) benchScene->frame();
    const long long uploadsBefore = benchScene->liveMap ? benchScene->liveMap->uploads() : 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        benchScene->camera->turn(0.004f, 0);
        benchScene->frame();
        swapBuffers(hDC);
        glFinish();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double framesPerSecond = double(state.iterations()) / seconds;
    state.counters["fps"] = framesPerSecond;
    if (!live) sixMapFramesPerSecond = framesPerSecond;
    if (live && sixMapFramesPerSecond > 0) state.counters["fps_kept"] = framesPerSecond / sixMapFramesPerSecond;
    if (benchScene->liveMap)
        state.counters["maps_per_frame"] =
            double(benchScene->liveMap->uploads() - uploadsBefore) / double(state.iterations());
    // Back to the stored maps: the live map goes.
    frameState.liveMap = false;
    delete benchScene->liveMap;
    benchScene->liveMap = nullptr;
}
BENCHMARK(turningCamera)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 8})
    ->Args({1, 4})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

// One 256 map uploaded into a texture as the live map does each frame, in
// the formats the software GL could be handed: RGB into an RGB texture (a
// conversion texel by texel), RGBA and BGRA into an RGBA texture.
void liveMapUpload(benchmark::State& state)
{
    static const char* const formatNames[3] = {"rgb", "rgba", "bgra"};
    const int format = int(state.range(0));
    const GLenum internal = format == 0 ? GL_RGB : GL_RGBA;
    const GLenum given = format == 0 ? GL_RGB : format == 1 ? GL_RGBA : GL_BGRA;
    const int channels = format == 0 ? 3 : 4;
    std::vector<unsigned char> map(size_t(mapSize) * mapSize * channels, 128);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(internal), mapSize, mapSize, 0, given, GL_UNSIGNED_BYTE, map.data());
    for (auto _ : state) {
        map[0]++;
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, mapSize, mapSize, given, GL_UNSIGNED_BYTE, map.data());
        glFinish();
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glDeleteTextures(1, &texture);
    state.SetLabel(formatNames[format]);
}
BENCHMARK(liveMapUpload)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The explaining views beside the frame the program always drew: each object
// with the sphere map, as the exact mirror (every pixel ray cast on the CPU),
// the difference heat map, the cube map and the split view of the three,
// the object turning as it does. Compare them in one run:
//   scene_bench --benchmark_filter=renderings --benchmark_repetitions=5
//       --benchmark_enable_random_interleaving=true
void renderings(benchmark::State& state)
{
    static const char* const renderingNames[5] = {"sphere_map", "exact_mirror", "difference", "cube_map", "split"};
    const int object = int(state.range(0)), rendering = int(state.range(1));
    frameState = FrameState();
    frameState.objectIndex = object;
    frameState.rendering = rendering == 4 ? ObjectRendering::textureGeneration : ObjectRendering(rendering);
    frameState.splitView = rendering == 4;
    benchScene->immediateDrawing = false;
    state.SetLabel(std::string(objectNames[object]) + "/" + renderingNames[rendering]);
    // The warming frames also make the cube map.
    timeFrames(state);
    frameState = FrameState();
}
// The exact mirror's ray cast alone, 800 x 600 as the frame starts it, on one
// thread and on every core: rays_per_second counts the pixels on the object.
void exactMirrorCast(benchmark::State& state)
{
    const int object = int(state.range(0)), threads = int(state.range(1));
    frameState = FrameState();
    frameState.objectIndex = object;
    const MeshEnvironment* environment = rayCastEnvironment(*benchScene);
    const MirrorSurface& surface = shownSurface(*benchScene);
    const MirrorView view = mirrorViewOf(*benchScene->camera, 800, 600);
    std::vector<unsigned char> pixels(800 * 600 * 4);
    for (auto _ : state) {
        castExactMirror(surface, *environment, view, pixels.data(), threads);
        benchmark::DoNotOptimize(pixels.data());
    }
    long long onObject = 0;
    for (size_t k = 3; k < pixels.size(); k += 4) onObject += pixels[k] != 0;
    state.counters["object_pixels"] = double(onObject);
    state.counters["rays_per_second"] =
        benchmark::Counter(double(onObject) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(std::string(objectNames[object]) + (threads == 1 ? "/one thread" : "/every core"));
    frameState = FrameState();
}
BENCHMARK(exactMirrorCast)->ArgsProduct({{0, 1, 2}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK(renderings)
    ->ArgsProduct({{0, 1, 2}, {0, 1, 2, 3, 4}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    fullscreen = true;
    if (!openPlainMainWindow(screenWidth, screenHeight, true)) return 1;
    benchScene = new Scene;
    if (loadError) {
        std::fprintf(stderr, "scene_bench: the scene could not be built; run it from the source root\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    teapotArraysList.release();
    delete benchScene;
    closePlainMainWindow();
    benchmark::Shutdown();
    return 0;
}
