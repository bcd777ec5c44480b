// HDR skies to sphere maps: a 4096 x 2048 OpenEXR panorama read and turned
// into a 512 map with 16 rays per texel, and into a rough map (roughness
// 0.5), each timed whole (reading the file included) and by its cast alone.
// The panorama is written once, to the system's temporary folder.
#include "images/exr_file.h"
#include "raycast/filtered_map.h"
#include "raycast/sky_source.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int mapSize = 512;

// A smooth panorama with a bright sun: light that varies in every direction.
const std::string& panoramaPath()
{
    static const std::string path = [] {
        const std::string file = (std::filesystem::temp_directory_path() / "lumivane-bench-sky.exr").string();
        Picture picture;
        allocatePicture(picture, 4096, 2048, SampleType::float32);
        for (int y = 0; y < 2048; ++y) {
            float* row = reinterpret_cast<float*>(picture.row(y));
            for (int x = 0; x < 4096; ++x) {
                const float u = float(x) / 4096, v = float(y) / 2048;
                const bool sun = std::hypot(u - 0.3f, v - 0.7f) < 0.01f;
                row[x * 3 + 0] = sun ? 500.0f : 0.2f + 0.8f * v;
                row[x * 3 + 1] = sun ? 480.0f : 0.3f + 0.5f * std::sin(6.28f * u) * std::sin(6.28f * u);
                row[x * 3 + 2] = sun ? 450.0f : 0.9f - 0.6f * v;
            }
        }
        writeExrFile(file, picture);
        return file;
    }();
    return path;
}

void castMap(benchmark::State& state, const MapFilter& filter, bool readEachTime)
{
    std::string problem;
    std::unique_ptr<SkyEnvironment> sky = SkyEnvironment::fromPanorama(panoramaPath(), problem);
    if (!sky) {
        state.SkipWithError(problem.c_str());
        return;
    }
    std::vector<float> map(size_t(mapSize) * mapSize * 3);
    for (auto _ : state) {
        if (readEachTime) {
            sky = SkyEnvironment::fromPanorama(panoramaPath(), problem);
            if (filter.roughness > 0 || filter.irradiance) sky->prepareBlur();
        } else if (filter.roughness > 0 || filter.irradiance) {
            sky->prepareBlur();
        }
        castFilteredMap(*sky, mapSize, Vec3(0, 0, 0), MapTurn(), filter, map.data());
        benchmark::DoNotOptimize(map.data());
    }
}

void sixteenSamples(benchmark::State& state)
{
    MapFilter filter;
    filter.samples = 16;
    castMap(state, filter, state.range(0) != 0);
}

void roughHalf(benchmark::State& state)
{
    MapFilter filter;
    filter.roughness = 0.5;
    castMap(state, filter, state.range(0) != 0);
}

void readPanorama(benchmark::State& state)
{
    panoramaPath();  // written once, outside the timing
    for (auto _ : state) {
        std::string problem;
        auto sky = SkyEnvironment::fromPanorama(panoramaPath(), problem);
        benchmark::DoNotOptimize(sky.get());
    }
}

}  // namespace

// Argument 1: the panorama is read (and, for rough maps, filtered) in every
// iteration, as a run of the program does; 0: the cast alone.
BENCHMARK(readPanorama)->Unit(benchmark::kMillisecond);
BENCHMARK(sixteenSamples)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(roughHalf)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
