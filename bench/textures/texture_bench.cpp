// Loading the pictures a Scene loads at start: the seven sphere-map textures,
// the six environment faces and the font (decode, row order, upload with
// mipmaps). Runs headless on an offscreen GL context; reads the source tree's data/.
#include "core/context_window.h"
#include "images/picture_file.h"
#include "platform/platform.h"
#include "textures/bitmap_font.h"
#include "textures/texture_loader.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

// Times the loading of pictures in groups, and one decode on its own. main settles the working
// directory and opens the GL context before it runs the benchmarks, since the paths are relative
// and the uploads need a current context. In the loops that upload, glFinish ends the timed part,
// so that work GL has only queued is counted too, and the textures or the font are then freed with
// the clock paused.
const char* const mapNames[] = {"spheremap_front.jpg", "spheremap_left.jpg", "spheremap_front.jpg",
                                "spheremap_right.jpg", "spheremap_back.jpg", "spheremap_top.jpg",
                                "spheremap_down.jpg"};
const char* const faceNames[] = {"back.jpg", "top.jpg", "down.jpg", "right.jpg", "left.jpg", "front.jpg"};

void loadAll(benchmark::State& state, const char* const* names, int count)
{
    // One slot per name, so count may be 8 at most; the lists here need 7 and 6.
    unsigned textures[8] = {};
    for (auto _ : state) {
        for (int i = 0; i < count; ++i)
            if (!loadTexture(names[i], &textures[i], nullptr)) state.SkipWithError("a picture did not load");
        glFinish();
        state.PauseTiming();
        glDeleteTextures(count, textures);
        state.ResumeTiming();
    }
}

// Seven loads from six files: spheremap_front.jpg stands in the list twice.
void mapTextures(benchmark::State& state) { loadAll(state, mapNames, 7); }
void faceTextures(benchmark::State& state) { loadAll(state, faceNames, 6); }

void font(benchmark::State& state)
{
    for (auto _ : state) {
        int error = 0;
        auto bitmapFont = std::make_unique<BitmapFont>("data/font.bmp", &error);
        if (error) state.SkipWithError("the font did not load");
        glFinish();
        state.PauseTiming();
        // Freed by hand here, because at the end of the scope the clock would be running again and
        // the destructor would be timed.
        bitmapFont.reset();
        state.ResumeTiming();
    }
}

// Everything a Scene loads from pictures, in one go.
void allPictures(benchmark::State& state)
{
    // Slots 0 to 6 take the maps and 7 to 12 the faces, so the last face (i = 5) lands in 12.
    unsigned textures[13] = {};
    for (auto _ : state) {
        for (int i = 0; i < 7; ++i) loadTexture(mapNames[i], &textures[i], nullptr);
        for (int i = 0; i < 6; ++i) loadTexture(faceNames[i], &textures[7 + i], nullptr);
        int error = 0;
        auto bitmapFont = std::make_unique<BitmapFont>("data/font.bmp", &error);
        glFinish();
        state.PauseTiming();
        bitmapFont.reset();
        glDeleteTextures(13, textures);
        state.ResumeTiming();
    }
}

// Decoding alone (libjpeg and the row order), no GL.
void decodeFace(benchmark::State& state)
{
    for (auto _ : state) {
        PictureResult image = loadPicture("data/front.jpg", texturePictureLimits);
        // Using the pixel pointer keeps the compiler from dropping a decode whose result nobody
        // reads.
        benchmark::DoNotOptimize(image.picture.pixels.get());
    }
}

}  // namespace

BENCHMARK(mapTextures)->Unit(benchmark::kMillisecond);
BENCHMARK(faceTextures)->Unit(benchmark::kMillisecond);
BENCHMARK(font)->Unit(benchmark::kMillisecond);
BENCHMARK(allPictures)->Unit(benchmark::kMillisecond);
BENCHMARK(decodeFace)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    std::error_code error;
    // A start from a directory that holds data/ stays there. The error_code overload reports a
    // failed move instead of throwing, and error stays clear when no move is needed.
    if (!std::filesystem::is_regular_file("data/front.jpg")) std::filesystem::current_path(LUMIVANE_SOURCE_DIR, error);
    if (error) return 1;
    if (!openPlainMainWindow(800, 600, true)) {
        std::fprintf(stderr, "no GL context\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
