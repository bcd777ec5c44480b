// Frame time of the real Scene, headless at 800 x 600, for each of the nine
// objects in each of the three texture-generation modes, overlay included.
// Each iteration is one Scene::frame and the buffer swap, finished with glFinish.
#include "app/gl_window.h"
#include "core/context_window.h"
#include "core/load_error.h"
#include "core/settings.h"
#include "core/window_handles.h"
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
