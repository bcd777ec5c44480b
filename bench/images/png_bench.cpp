// PNG encoding of a 4096 x 4096 sphere map of the shipped environment (ray
// cast without GL), by zlib level and row filter, beside the encoding maps
// had before (libpng's simplified writer: level 6, every filter tried on each
// row, and a first pass only to learn the size). Counters: ms per map,
// bytes, size_vs_before and faster_than_before (the first benchmark's time
// over this one's, same run). Run from the source root.
#include "geometry/dxf_mesh.h"
#include "images/png_encoder.h"
#include "raycast/mesh_pictures.h"
#include "raycast/ray_cast_capture.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The map's width and height in pixels. At 3 bytes a pixel the buffer holds 4096 * 4096 * 3 =
// 50,331,648 bytes.
constexpr int side = 4096;
// Filled once by makeMap before the benchmarks run. Both encoders then read these same bytes, so
// their sizes and times can be compared.
std::vector<unsigned char> map;  // top row first

bool makeMap()
{
    // The mesh and readLevelPictures share this folder. With no GL context to read textures back
    // from, the pictures are gathered separately and handed to the MeshEnvironment.
    TextureFolder folder;
    folder.load = false;
    DxfMesh mesh("data/environment_jpg.dxf", folder);
    std::vector<SampledImage> pictures;
    std::string problem;
    if (!mesh.readResult().read() || !readLevelPictures(mesh, folder, 0x812F, pictures, problem)) return false;
    const MeshEnvironment environment(mesh, std::move(pictures));
    std::vector<unsigned char> bottomFirst(static_cast<size_t>(side) * side * 3);
    castSphereMap(environment, side, Vec3(0, 0, 0), MapTurn(), bottomFirst.data());
    map.resize(bottomFirst.size());
    // The cast puts the bottom row first, while the encoders are given the top row first: row 0 is
    // copied from row 4095, and row 4095 from row 0.
    for (int y = 0; y < side; ++y)
        std::copy_n(&bottomFirst[static_cast<size_t>(side - 1 - y) * side * 3], side * 3,
                    &map[static_cast<size_t>(y) * side * 3]);
    return true;
}

// Set by simplifiedWriter and read by encodeAt. Both stay 0 when a benchmark filter leaves
// simplifiedWriter out, and encodeAt then omits its ratios.
double beforeSeconds = 0;
size_t beforeBytes = 0;

// How maps were encoded before: the simplified writer, measuring, then encoding.
void simplifiedWriter(benchmark::State& state)
{
    std::vector<unsigned char> encoded;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = side;
        image.height = side;
        image.format = PNG_FORMAT_RGB;
        png_alloc_size_t size = 0;
        // With no buffer, libpng only stores the needed byte count in size. The row stride of 0
        // means tightly packed rows, here 4096 * 3 bytes.
        png_image_write_to_memory(&image, nullptr, &size, 0, map.data(), 0, nullptr);
        encoded.resize(size);
        // Here size goes in as the buffer's capacity and comes back as the bytes written, which
        // the second resize keeps.
        png_image_write_to_memory(&image, encoded.data(), &size, 0, map.data(), 0, nullptr);
        png_image_free(&image);
        encoded.resize(size);
    }
    beforeSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / double(state.iterations());
    beforeBytes = encoded.size();
    state.counters["bytes"] = double(encoded.size());
}
// Registered ahead of encodeAt because benchmarks run in registration order, and encodeAt needs
// the baseline.
BENCHMARK(simplifiedWriter)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// Matches whole masks, so a combination of filters other than PNG_ALL_FILTERS gives "?".
const char* filterName(int filters)
{
    switch (filters) {
    case PNG_FILTER_NONE:
        return "none";
    case PNG_FILTER_SUB:
        return "sub";
    case PNG_FILTER_UP:
        return "up";
    case PNG_FILTER_AVG:
        return "average";
    case PNG_FILTER_PAETH:
        return "paeth";
    case PNG_ALL_FILTERS:
        return "all";
    }
    return "?";
}

void encodeAt(benchmark::State& state)
{
    // The order level, filters, strategy must match the Args in levelsAndFilters.
    const PngEncoding encoding{static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                               static_cast<int>(state.range(2))};
    std::vector<unsigned char> encoded;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (!encodePng(map.data(), side, side, encoding, encoded)) {
            state.SkipWithError("encoding failed");
            return;
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / double(state.iterations());
    state.counters["bytes"] = double(encoded.size());
    // Below 1 means a smaller file than the baseline's. For speed, above 1 is better: 3 s before
    // against 1.5 s now gives 2.
    if (beforeBytes > 0) state.counters["size_vs_before"] = double(encoded.size()) / double(beforeBytes);
    if (beforeSeconds > 0) state.counters["faster_than_before"] = beforeSeconds / seconds;
    // A default-constructed PngEncoding supplies the settings that the label marks as the
    // program's.
    const PngEncoding chosen;
    // Indexed by zlib's strategy number; the mask keeps the index within the four entries.
    static const char* const strategies[4] = {"", ", filtered", ", huffman", ", rle"};
    state.SetLabel(
        std::string("level ") + std::to_string(encoding.level) + ", " + filterName(encoding.filters) +
        strategies[encoding.strategy & 3] +
        (encoding.level == chosen.level && encoding.filters == chosen.filters && encoding.strategy == chosen.strategy
             ? " (the program's)"
             : ""));
}

// Registers 5 levels * 5 filter choices * 3 strategies = 75 runs.
void levelsAndFilters(benchmark::internal::Benchmark* bench)
{
    for (int level : {1, 3, 4, 5, 6})
        for (int filters : {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_PAETH, PNG_ALL_FILTERS})
            for (int strategy : {0, 1, 3}) bench->Args({level, filters, strategy});
}
BENCHMARK(encodeAt)->Apply(levelsAndFilters)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    // Casting the map here, before any benchmark starts, keeps its cost out of the timings.
    if (!makeMap()) {
        std::fprintf(stderr, "png_bench: run it from the source root (it reads data/)\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
