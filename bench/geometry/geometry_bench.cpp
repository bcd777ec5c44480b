// Reading large model files: a 3DS grid of up to 60,000 triangles (reading and
// vertex normals) and a DXF file of up to 100,000 faces, each also at a tenth
// of that size so the growth shows. DXF layers name no image, so no GL context
// is needed. The files are written into a temporary directory first. Beside
// them, the DXF reader's number conversion against strtof on the same lines.
#include "geometry/decimal_number.h"
#include "geometry/dxf_mesh.h"
#include "geometry/reader3ds.h"
#include "support/dxf_writer.h"
#include "support/portable.h"
#include "support/writer3ds.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string directory()
{
    static std::string made = [] {
        std::filesystem::path made = makeTemporaryDirectory("lumivane-geometry-bench");
        return made.empty() ? std::filesystem::temp_directory_path().string() : made.string();
    }();
    return made;
}

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// A rows x columns grid of quads, two triangles each, on a wavy surface.
std::string grid3ds(int rows, int columns)
{
    std::vector<Vec3> vertices;
    for (int i = 0; i <= rows; ++i)
        for (int j = 0; j <= columns; ++j)
            vertices.emplace_back(float(j) / columns, float(i) / rows, 0.1f * float((i * 7 + j * 3) % 5));
    std::vector<std::array<int, 3>> triangles;
    auto at = [columns](int i, int j) { return i * (columns + 1) + j; };
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) {
            triangles.push_back({at(i, j), at(i, j + 1), at(i + 1, j + 1)});
            triangles.push_back({at(i, j), at(i + 1, j + 1), at(i + 1, j)});
        }
    using namespace w3ds;
    return primary(version(3) + editor(material(materialName("m")) +
                                       object("grid", mesh(points(vertices) + faces(triangles, materialGroup("m"))))));
}

// lightWave: each face's corners in the order LightWave writes them, fourth first.
std::string manyFaces(int count, bool lightWave = false)
{
    std::vector<DxfTestFace> faces;
    for (int i = 0; i < count; ++i) {
        DxfTestFace f = squareOn("layer" + std::to_string(i % 10));
        if (lightWave) f.codes = lightWaveCornerCodes();
        for (Vec3& c : f.corners) c = c + Vec3(float(i % 100), float(i / 100), 0);
        faces.push_back(f);
    }
    return dxfText(faces);
}

void read3ds(benchmark::State& state)
{
    const int triangles = int(state.range(0));
    // 150 x 200 quads give 60,000 triangles; 50 x 60 give 6,000.
    int rows = triangles >= 60000 ? 150 : 50;
    int columns = triangles / (2 * rows);
    std::string path = directory() + "/grid" + std::to_string(triangles) + ".3ds";
    writeFile(path, grid3ds(rows, columns));
    for (auto _ : state) {
        ModelData3ds model;
        Reader3ds().read(model, path.c_str());
        benchmark::DoNotOptimize(model.objects.data());
        if (model.objectCount != 1 || model.objects[0].faceCount != triangles) state.SkipWithError("wrong model");
    }
    state.SetComplexityN(triangles);
    state.counters["faces"] = triangles;
    state.counters["per_face"] =
        benchmark::Counter(triangles, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    std::remove(path.c_str());
}

// The same faces with every number as exporters that keep a double's
// precision write it: 17 significant digits and an exponent.
std::string manyFacesInFullPrecision(int count)
{
    std::string text = "  0\nSECTION\n  2\nENTITIES\n";
    char number[40];
    for (int i = 0; i < count; ++i) {
        text += "  0\n3DFACE\n  8\nlayer" + std::to_string(i % 10) + "\n";
        const double corners[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        for (int k = 0; k < 4; ++k)
            for (int axis = 0; axis < 3; ++axis) {
                const double offset = axis == 0 ? i % 100 : axis == 1 ? i / 100 : 0;
                std::snprintf(number, sizeof number, "%.16E", corners[k][axis] + offset + 1.0 / 3);
                text += " " + std::to_string(10 * (axis + 1) + k) + "\n" + number + "\n";
            }
    }
    return text + "  0\nENDSEC\n  0\nEOF\n";
}

// range(1): 1 for the corners in LightWave's order, 2 for numbers in full precision.
void readDxf(benchmark::State& state)
{
    const int count = int(state.range(0));
    std::string path = directory() + "/faces" + std::to_string(count) + "_" + std::to_string(state.range(1)) + ".dxf";
    writeFile(path, state.range(1) == 2 ? manyFacesInFullPrecision(count) : manyFaces(count, state.range(1) == 1));
    for (auto _ : state) {
        DxfMesh mesh(path.c_str());
        benchmark::DoNotOptimize(mesh.levels[0].faces.data());
        int total = 0;
        for (const DxfLevel& level : mesh.levels) total += level.faceCount;
        if (total != count) state.SkipWithError("wrong mesh");
    }
    state.SetComplexityN(count);
    state.counters["faces"] = count;
    state.counters["per_face"] =
        benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    std::remove(path.c_str());
}

// The number lines of a DXF file: range(0) 0 converts them with strtof (the
// C library's, which reads the locale's decimal point), 1 with decimalNumber,
// the reader's; range(1) 0 for "%.6f" lines, 1 for 17 significant digits and
// an exponent.
void convertNumbers(benchmark::State& state)
{
    std::vector<std::string> lines;
    for (int i = 0; i < 4096; ++i) {
        char number[40];
        const double value = (i - 2048) * 0.37 + 1.0 / 7;
        std::snprintf(number, sizeof number, state.range(1) == 1 ? "%.16E" : "%.6f", value);
        lines.push_back(number);
    }
    const bool strtofFirst = state.range(0) == 0;
    for (auto _ : state) {
        float sum = 0;
        for (const std::string& line : lines)
            sum += strtofFirst ? std::strtof(line.c_str(), nullptr)
                               : decimalNumber(line.data(), line.data() + line.size());
        benchmark::DoNotOptimize(sum);
    }
    state.counters["per_number"] = benchmark::Counter(
        double(lines.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(convertNumbers)->ArgsProduct({{0, 1}, {0, 1}});
BENCHMARK(read3ds)->Arg(6000)->Arg(60000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(readDxf)
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Args({100000, 2})
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code error;
    std::filesystem::remove(directory(), error);
    return 0;
}
