// Whole processes of the program, timed from outside as a user sees them:
// `--capture single` beside `--version` in pairs (the difference is what the
// capture costs over starting the program at all); a 1M-face environment and
// an 8192 x 4096 panorama captured to a 256 map. Linux only (posix_spawn).
// Run from the source root: the captures read data/.
#include "support/image_files.h"
#include "support/portable.h"
#include "support/test_environment.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

std::string workDirectory;

// Seconds the program takes from its start to its end, output thrown away;
// negative when it could not be started or failed.
double runSeconds(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    std::string program = LUMIVANE_PROGRAM;
    argv.push_back(program.data());
    std::vector<std::string> copies = arguments;
    for (std::string& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int started = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return -1;
    int status = 0;
    waitpid(child, &status, 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

double median(std::vector<double> values)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Each iteration runs `--version` and then `--capture single`; the counters
// are the medians of each and of the pairs' differences, in milliseconds.
void captureBesideVersion(benchmark::State& state)
{
    std::vector<double> version, capture, difference;
    for (auto _ : state) {
        const double v = runSeconds({"--version"});
        const double c = runSeconds({"--capture", "single", "--out", workDirectory});
        if (v < 0 || c < 0) {
            state.SkipWithError("the program failed");
            return;
        }
        version.push_back(v * 1e3), capture.push_back(c * 1e3), difference.push_back((c - v) * 1e3);
    }
    state.counters["version_ms"] = median(version);
    state.counters["capture_ms"] = median(capture);
    state.counters["difference_ms"] = median(difference);
}
BENCHMARK(captureBesideVersion)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

// A cube whose sides are split into 409 x 409 faces: 1,003,686 faces (about
// 2 million triangles), written once into the work folder.
std::string largeEnvironment()
{
    static std::string path;
    if (path.empty()) path = workDirectory + "/" + writeTestEnvironment(workDirectory, 409);
    return path;
}

void largeEnvironmentCapture(benchmark::State& state)
{
    const std::string path = largeEnvironment();
    for (auto _ : state) {
        if (runSeconds({"--capture", "single", "--environment", path, "--out", workDirectory}) < 0) {
            state.SkipWithError("the program failed");
            return;
        }
    }
    state.counters["faces"] = 6.0 * 409 * 409;
}
BENCHMARK(largeEnvironmentCapture)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// An 8192 x 4096 PNG panorama of smooth colour, written once.
std::string largePanorama()
{
    static std::string path;
    if (!path.empty()) return path;
    const int width = 8192, height = 4096;
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &pixels[(static_cast<size_t>(y) * width + x) * 3];
            p[0] = static_cast<unsigned char>(x >> 5), p[1] = static_cast<unsigned char>(y >> 4);
            p[2] = static_cast<unsigned char>((x ^ y) & 0xFF);
        }
    path = workDirectory + "/panorama.png";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return path = "";
    const std::string bytes = encodePng(width, height, pixels);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    return path;
}

void largePanoramaCapture(benchmark::State& state)
{
    const std::string path = largePanorama();
    for (auto _ : state) {
        if (path.empty() || runSeconds({"--capture", "single", "--panorama", path, "--out", workDirectory}) < 0) {
            state.SkipWithError("the program failed");
            return;
        }
    }
}
BENCHMARK(largePanoramaCapture)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    workDirectory = makeTemporaryDirectory("lumivane_process_bench").string();
    if (workDirectory.empty()) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code error;
    std::filesystem::remove_all(workDirectory, error);
    return 0;
}
