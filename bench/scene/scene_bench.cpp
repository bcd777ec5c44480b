// Frame time of the real Scene, headless at 800 x 600, for each of the nine
// objects in each of the three texture-generation modes, overlay included,
// and of the torus with a turning camera with and without the live map.
// Each iteration is one Scene::frame and the buffer swap, finished with glFinish.
#include "app/gl_window.h"
#include "camera/camera.h"
#include "core/context_window.h"
#include "core/load_error.h"
#include "core/settings.h"
#include "core/window_handles.h"
#include "envmap/live_sphere_map.h"
#include "platform/platform.h"
#include "scene/frame_state.h"
#include "scene/scene.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

Scene* benchScene = nullptr;

const char* const objectNames[9] = {"torus",      "sphere",     "teapot",      "cross", "tetrahedron",
                                    "hexahedron", "octahedron", "icosahedron", "none"};
const char* const modeNames[3] = {"object_linear", "eye_linear", "sphere_map"};

void frameOf(benchmark::State& state)
{
    int object = int(state.range(0)), mode = int(state.range(1));
    frameState = FrameState();
    frameState.objectIndex = object;
    frameState.texGenMode = mode;
    state.SetLabel(std::string(objectNames[object]) + "/" + modeNames[mode]);
    for (int warm = 0; warm < 3; ++warm) benchScene->frame();
    for (auto _ : state) {
        benchScene->frame();
        swapBuffers(hDC);
        glFinish();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void allObjectsAndModes(benchmark::internal::Benchmark* bench)
{
    for (int object = 0; object < 9; ++object)
        for (int mode = 0; mode < 3; ++mode) bench->Args({object, mode});
}

BENCHMARK(frameOf)->Apply(allObjectsAndModes)->Unit(benchmark::kMillisecond)->UseRealTime();

// The torus mirroring the sphere map while the camera turns a little every
// frame: with the six maps, and with the live map (V), which then asks for a
// new map every frame. maps_per_frame: how many of them the frames got.
void turningCamera(benchmark::State& state)
{
    const bool live = state.range(0) != 0;
    frameState = FrameState();
    frameState.liveMap = live;
    state.SetLabel(live ? "torus/live map" : "torus/six maps");
    for (int warm = 0; warm < 3; ++warm) benchScene->frame();
    const long long uploadsBefore = benchScene->liveMap ? benchScene->liveMap->uploads() : 0;
    for (auto _ : state) {
        benchScene->camera->turn(0.004f, 0);
        benchScene->frame();
        swapBuffers(hDC);
        glFinish();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    if (benchScene->liveMap)
        state.counters["maps_per_frame"] =
            double(benchScene->liveMap->uploads() - uploadsBefore) / double(state.iterations());
    // Back to the stored maps: the live map and its worker go.
    frameState.liveMap = false;
    delete benchScene->liveMap;
    benchScene->liveMap = nullptr;
}
BENCHMARK(turningCamera)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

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
    delete benchScene;
    closePlainMainWindow();
    benchmark::Shutdown();
    return 0;
}
