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

#include <algorithm>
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

double perTexelShippedSeconds = 0;

void shippedSingleCapture(benchmark::State& state)
{
    unsigned int texture = 0;
    glGenTextures(1, &texture);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        captureSphereMap(Vec3(0, 0, 0), texture, *shippedEnvironment, benchWindow());
        finish();
    }
    perTexelShippedSeconds = secondsPerIteration(state, start);
    glDeleteTextures(1, &texture);
    state.counters["per_draw"] = benchmark::Counter(
        texelsInDisc(mapSize), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The ray cast of the shipped environment's front map at 256 x 256, on one
// thread and on every core, with each leaf kernel: ns_per_texel counts the
// texels of the disc. The one-thread figure of the same run gives
// all_cores_over_one_thread.
double shippedOneThreadSeconds = 0;

void shippedRayCast(benchmark::State& state)
{
    const int threads = static_cast<int>(state.range(0));
    const BvhKernel kernel = chooseBvhKernel(static_cast<BvhKernel>(state.range(1)));
    const MeshEnvironment mesh(*shippedEnvironment);
    std::vector<unsigned char> map(mapSize * mapSize * 3);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        castSphereMap(mesh, mapSize, Vec3(0, 0, 0), MapTurn(), map.data(), threads);
        benchmark::DoNotOptimize(map.data());
    }
    const double seconds = secondsPerIteration(state, start);
    if (threads == 1 && kernel == chooseBvhKernel(BvhKernel::automatic)) shippedOneThreadSeconds = seconds;
    state.counters["ns_per_texel"] = seconds * 1e9 / texelsInDisc(mapSize);
    if (threads != 1 && shippedOneThreadSeconds > 0)
        state.counters[threads == 0 ? "all_cores_over_one_thread" : "over_one_thread"] =
            shippedOneThreadSeconds / seconds;
    if (threads == 0 && perTexelShippedSeconds > 0)
        state.counters["faster_than_per_texel"] = perTexelShippedSeconds / seconds;
    const std::string on = threads == 0   ? "every core"
                           : threads == 1 ? "one thread"
                                          : std::to_string(threads) + " threads";
    state.SetLabel(on + ", " + bvhKernelName(kernel));
    chooseBvhKernel(BvhKernel::automatic);
}

// FaceBvh::nearestHits alone for the rays of the shipped environment's 256
// map, on one thread, with each kernel: the part of a texel that the BVH is.
// The cube is convex and seen from inside, so packets first try the
// triangles their neighbours met; /1 searches the hierarchy for every ray.
void shippedNearestHit(benchmark::State& state)
{
    const BvhKernel kernel = chooseBvhKernel(static_cast<BvhKernel>(state.range(0)));
    const bool searchEveryRay = state.range(1) != 0;
    const DxfMesh& mesh = *shippedEnvironment;
    std::vector<BvhTriangle> triangles;
    for (const DxfLevel& level : mesh.levels)
        for (const DxfFace& face : level.faces)
            for (int first = 0; first < 2; ++first) {
                static const int strip[4] = {1, 0, 2, 3};
                BvhTriangle t;
                double* corners[3] = {t.a, t.b, t.c};
                for (int k = 0; k < 3; ++k) {
                    const Vec3& v = face.corners[strip[first + k]];
                    corners[k][0] = v.x, corners[k][1] = v.y, corners[k][2] = v.z;
                }
                triangles.push_back(t);
            }
    FaceBvh bvh(triangles);
    bvh.searchEveryRay(searchEveryRay);
    std::vector<float> rays;
    for (int r = 0; r < mapSize; ++r)
        for (int c = 0; c < mapSize; ++c) {
            double d[3];
            if (!texelDirection(c, r, mapSize, 1, d)) continue;
            for (double x : d) rays.push_back(float(x));
        }
    const int count = static_cast<int>(rays.size() / 3);
    const auto directions = reinterpret_cast<const float(*)[3]>(rays.data());
    std::vector<BvhHit> hits(64);
    const float origin[3] = {0, 0, 0};
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // In stretches of 64 neighbouring rays, as the cast hands them over.
        for (int first = 0; first < count; first += 64) {
            bvh.nearestHits(origin, directions + first, std::min(64, count - first), 0.1f, 100.0f, hits.data());
            benchmark::DoNotOptimize(hits.data());
        }
    }
    state.counters["ns_per_ray"] = secondsPerIteration(state, start) * 1e9 / double(rays.size() / 3);
    state.SetLabel(std::string(bvhKernelName(kernel)) +
                   (searchEveryRay ? ", every ray searched" : ", neighbours' triangles first"));
    chooseBvhKernel(BvhKernel::automatic);
}

// Building the BVH of the cube split into 409 x 409 faces a side (2,007,372
// triangles, about as many as a 1M-face environment has), on one thread and
// on every core.
void bvhBuild(benchmark::State& state)
{
    static std::vector<BvhTriangle> triangles;
    if (triangles.empty()) {
        const int split = 409;
        auto corner = [](int side, double s, double t, double p[3]) {
            const double a = 2 * s - 1, b = 2 * t - 1;
            const double sides[6][3] = {{a, b, -1}, {-a, b, 1}, {-1, b, -a}, {1, b, a}, {a, 1, b}, {a, -1, -b}};
            std::copy_n(sides[side], 3, p);
        };
        for (int side = 0; side < 6; ++side)
            for (int i = 0; i < split; ++i)
                for (int j = 0; j < split; ++j) {
                    BvhTriangle first, second;
                    corner(side, double(i) / split, double(j) / split, first.a);
                    corner(side, double(i + 1) / split, double(j) / split, first.b);
                    corner(side, double(i + 1) / split, double(j + 1) / split, first.c);
                    std::copy_n(first.a, 3, second.a);
                    std::copy_n(first.c, 3, second.b);
                    corner(side, double(i) / split, double(j + 1) / split, second.c);
                    triangles.push_back(first);
                    triangles.push_back(second);
                }
    }
    const int threads = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const FaceBvh bvh(triangles, threads);
        benchmark::DoNotOptimize(bvh.triangleCount());
    }
    state.counters["triangles"] = double(triangles.size());
    state.SetLabel(threads == 1 ? "one thread" : "every core");
}
BENCHMARK(bvhBuild)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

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
        // One thread first: the every-core runs read its time.
        for (BvhKernel kernel : {BvhKernel::automatic, BvhKernel::sse, BvhKernel::avx2})
            benchmark::RegisterBenchmark("shippedRayCast", shippedRayCast)
                ->Args({1, static_cast<int>(kernel)})
                ->Unit(benchmark::kMillisecond)
                ->MinWarmUpTime(0.3)
                ->MinTime(1.0)
                ->UseRealTime();
        // How the cast scales between one thread and every core.
        for (int threads : {2, 4, 8})
            benchmark::RegisterBenchmark("shippedRayCast", shippedRayCast)
                ->Args({threads, static_cast<int>(BvhKernel::automatic)})
                ->Unit(benchmark::kMillisecond)
                ->MinWarmUpTime(0.3)
                ->MinTime(1.0)
                ->UseRealTime();
        benchmark::RegisterBenchmark("shippedRayCast", shippedRayCast)
            ->Args({0, static_cast<int>(BvhKernel::automatic)})
            ->Unit(benchmark::kMillisecond)
            ->MinWarmUpTime(0.3)
            ->MinTime(1.0)
            ->UseRealTime();
        for (BvhKernel kernel : {BvhKernel::sse, BvhKernel::avx2})
            for (int searchEveryRay : {0, 1})
                benchmark::RegisterBenchmark("shippedNearestHit", shippedNearestHit)
                    ->Args({static_cast<int>(kernel), searchEveryRay})
                    ->Unit(benchmark::kMillisecond)
                    ->MinWarmUpTime(0.3)
                    ->MinTime(1.0);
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
