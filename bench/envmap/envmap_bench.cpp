// Cost of the sphere-map captures: the single and the six-map capture by the
// per-texel GL path and by the ray cast side by side (with their ratio), and
// how each grows with the map size and the environment's faces.
// Runs headless (offscreen GL); files go to a temporary directory.
#include "core/gl_extensions.h"
#include "core/projection.h"
#include "envmap/sphere_map_capture.h"
#include "raycast/ray_cast_capture.h"

#include "core/context_window.h"
#include "core/window_handles.h"
#include "geometry/dxf_mesh.h"
#include "platform/platform.h"
#include "support/portable.h"
#include "support/test_environment.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// One 800 x 600 offscreen window with a current GL context for the whole run,
// in the state the frame hands to the captures.
bool openContext()
{
    if (!openPlainMainWindow(800, 600, true)) return false;
    detectEdgeClamp();
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    return true;
}

std::string workDirectory;

// The window openContext made, as the frame hands it to the captures.
CaptureWindow benchWindow() { return CaptureWindow{hWnd, hDC, 800, 600}; }

// Test environment with each cube side split into split x split faces.
const DxfMesh& environment(int split)
{
    static std::map<int, std::unique_ptr<DxfMesh>> meshes;
    auto& mesh = meshes[split];
    if (!mesh) {
        const std::string directory = workDirectory + "/split" + std::to_string(split);
        std::filesystem::create_directory(directory);
        writeTestEnvironment(directory, split);
        std::filesystem::current_path(directory);
        mesh = std::make_unique<DxfMesh>("data/test_cube.dxf");
        std::filesystem::current_path(workDirectory);
    }
    return *mesh;
}

int texelsInDisc(int size)
{
    int count = 0;
    for (int r = 0; r < size; ++r)
        for (int c = 0; c < size; ++c) {
            double d[3];
            count += texelDirection(c, r, size, 1, d);
        }
    return count;
}

void captureProjection()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    loadCapturePerspective();
}

void finish()
{
    unsigned char pixel[3];
    glReadPixels(0, 0, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, pixel);
    benchmark::DoNotOptimize(pixel);
}

// Seconds per map of the per-texel captures, for the ray cast's ratio.
double perTexelSingleSeconds = 0, perTexelSixSeconds = 0;

double secondsPerIteration(const benchmark::State& state, std::chrono::steady_clock::time_point start)
{
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return seconds / double(state.iterations());
}

void singleCapture(benchmark::State& state)
{
    const DxfMesh& mesh = environment(1);
    unsigned int texture = 0;
    glGenTextures(1, &texture);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        captureSphereMap(Vec3(0, 0, 0), texture, mesh, benchWindow());
        finish();
    }
    perTexelSingleSeconds = secondsPerIteration(state, start);
    glDeleteTextures(1, &texture);
    state.counters["draws"] = texelsInDisc(mapSize);
    state.counters["per_draw"] = benchmark::Counter(
        texelsInDisc(mapSize), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(singleCapture)->Unit(benchmark::kMillisecond)->Iterations(3);

void sixMapCapture(benchmark::State& state)
{
    const DxfMesh& mesh = environment(1);
    unsigned int textures[6];
    glGenTextures(6, textures);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        captureSixSphereMaps(Vec3(0, 0, 0), textures, mesh, benchWindow());
        finish();
    }
    perTexelSixSeconds = secondsPerIteration(state, start);
    glDeleteTextures(6, textures);
    state.counters["draws"] = 6 * texelsInDisc(mapSize);
}
BENCHMARK(sixMapCapture)->Unit(benchmark::kMillisecond)->Iterations(1);

// The ray cast of the same map (test cube, 6 faces, 256 x 256, every core),
// and how many times faster it is than the per-texel capture just measured.
// The environment's pictures are read back from GL once, outside the loop.
void rayCastSingle(benchmark::State& state)
{
    const MeshEnvironment mesh(environment(1));
    std::vector<unsigned char> map(mapSize * mapSize * 3);
    const MapTurn turn = orientationMapTurn(MapOrientation::front);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        castSphereMap(mesh, mapSize, Vec3(0, 0, 0), turn, map.data());
        benchmark::DoNotOptimize(map.data());
    }
    if (perTexelSingleSeconds > 0)
        state.counters["faster_than_per_texel"] = perTexelSingleSeconds / secondsPerIteration(state, start);
}
BENCHMARK(rayCastSingle)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

void rayCastSix(benchmark::State& state)
{
    const MeshEnvironment mesh(environment(1));
    std::vector<unsigned char> map(mapSize * mapSize * 3);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int o = 0; o < 6; ++o) {
            castSphereMap(mesh, mapSize, Vec3(0, 0, 0), orientationMapTurn(static_cast<MapOrientation>(o)), map.data());
            benchmark::DoNotOptimize(map.data());
        }
    }
    if (perTexelSixSeconds > 0)
        state.counters["faster_than_per_texel"] = perTexelSixSeconds / secondsPerIteration(state, start);
}
BENCHMARK(rayCastSix)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

// The ray cast at a map size (6 faces), and in one thread at 256.
void rayCastBySize(benchmark::State& state)
{
    const int size = static_cast<int>(state.range(0));
    const int threads = static_cast<int>(state.range(1));
    const MeshEnvironment mesh(environment(1));
    std::vector<unsigned char> map(static_cast<size_t>(size) * size * 3);
    for (auto _ : state) {
        castSphereMap(mesh, size, Vec3(0, 0, 0), MapTurn(), map.data(), threads);
        benchmark::DoNotOptimize(map.data());
    }
    state.counters["rays"] = texelsInDisc(size);
    state.SetLabel(threads == 1 ? "one thread" : "every core");
}
BENCHMARK(rayCastBySize)
    ->Args({256, 0})
    ->Args({1024, 0})
    ->Args({4096, 0})
    ->Args({256, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The ray cast at 256 x 256 with the cube's sides split into 1, 16 and 129
// faces per axis: 6, 1,536 and 99,846 faces.
void rayCastByFaceCount(benchmark::State& state)
{
    const int split = static_cast<int>(state.range(0));
    const MeshEnvironment mesh(environment(split));
    std::vector<unsigned char> map(mapSize * mapSize * 3);
    for (auto _ : state) {
        castSphereMap(mesh, mapSize, Vec3(0, 0, 0), MapTurn(), map.data());
        benchmark::DoNotOptimize(map.data());
    }
    state.counters["faces"] = 6 * split * split;
}
BENCHMARK(rayCastByFaceCount)->Arg(1)->Arg(16)->Arg(129)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

// renderSphereMap alone at a map size (the 6-face cube).
void renderBySize(benchmark::State& state)
{
    const int size = static_cast<int>(state.range(0));
    const DxfMesh& mesh = environment(1);
    for (auto _ : state) {
        captureProjection();
        renderSphereMap(size, size, Vec3(0, 0, 0), mesh, MapOrientation::front);
        finish();
    }
    state.counters["draws"] = texelsInDisc(size);
    state.counters["per_draw"] = benchmark::Counter(
        texelsInDisc(size), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(renderBySize)->Arg(64)->Arg(128)->Arg(256)->Arg(512)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// renderSphereMap at 64 x 64 with the cube's sides split into 1, 4, 16 faces
// per axis: 6, 96 and 1,536 faces.
void renderByFaceCount(benchmark::State& state)
{
    const int split = static_cast<int>(state.range(0));
    const DxfMesh& mesh = environment(split);
    const int size = 64;
    for (auto _ : state) {
        captureProjection();
        renderSphereMap(size, size, Vec3(0, 0, 0), mesh, MapOrientation::front);
        finish();
    }
    state.counters["faces"] = 6 * split * split;
    state.counters["per_draw"] = benchmark::Counter(
        texelsInDisc(size), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(renderByFaceCount)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The shipped environment (data/environment_jpg.dxf with its 512 x 512 JPEG
// faces), when the benchmark is started in the source tree.
std::unique_ptr<DxfMesh> shippedEnvironment;

void shippedSingleCapture(benchmark::State& state)
{
    unsigned int texture = 0;
    glGenTextures(1, &texture);
    for (auto _ : state) {
        captureSphereMap(Vec3(0, 0, 0), texture, *shippedEnvironment, benchWindow());
        finish();
    }
    glDeleteTextures(1, &texture);
    state.counters["per_draw"] = benchmark::Counter(
        texelsInDisc(mapSize), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void shippedRayCast(benchmark::State& state)
{
    const MeshEnvironment mesh(*shippedEnvironment);
    std::vector<unsigned char> map(mapSize * mapSize * 3);
    for (auto _ : state) {
        castSphereMap(mesh, mapSize, Vec3(0, 0, 0), MapTurn(), map.data());
        benchmark::DoNotOptimize(map.data());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    workDirectory = makeTemporaryDirectory("lumivane_bench").string();
    if (workDirectory.empty()) return 1;
    if (!openContext()) {
        std::fprintf(stderr, "envmap_bench: no GL context\n");
        return 1;
    }
    if (std::filesystem::is_regular_file("data/environment_jpg.dxf")) {
        shippedEnvironment = std::make_unique<DxfMesh>("data/environment_jpg.dxf");
        benchmark::RegisterBenchmark("shippedSingleCapture", shippedSingleCapture)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
        benchmark::RegisterBenchmark("shippedRayCast", shippedRayCast)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(1.0)
            ->UseRealTime();
    }
    std::error_code error;
    std::filesystem::current_path(workDirectory, error);
    if (error) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::current_path(std::filesystem::temp_directory_path(), error);
    std::filesystem::remove_all(workDirectory, error);
    return 0;
}
