// The start maps shipped in data/ against a fresh capture of the shipped
// environment cube, within what JPEG compression changes.
#include "core/gl_extensions.h"
#include "core/projection.h"
#include "envmap/sphere_map_capture.h"

#include "capture_checks.h"
#include "geometry/dxf_mesh.h"
#include "support/gl_test_context.h"
#include "support/scratch_directory.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <jpeglib.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

namespace {

const char* const sides[6] = {"left", "front", "right", "back", "top", "down"};

struct JpegFailure {
    jpeg_error_mgr standard;
    jmp_buf escape;
};
void jpegFailed(j_common_ptr info) { longjmp(reinterpret_cast<JpegFailure*>(info->err)->escape, 1); }

// Decodes an RGB JPEG into rows top first; false when it can't.
bool decodeJpeg(const char* path, std::vector<unsigned char>& pixels, int& width, int& height)
{
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    jpeg_decompress_struct info;
    JpegFailure failure;
    info.err = jpeg_std_error(&failure.standard);
    failure.standard.error_exit = jpegFailed;
    if (setjmp(failure.escape)) {
        jpeg_destroy_decompress(&info);
        std::fclose(file);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    width = static_cast<int>(info.output_width), height = static_cast<int>(info.output_height);
    pixels.assign(static_cast<size_t>(width) * height * 3, 0);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = &pixels[static_cast<size_t>(info.output_scanline) * width * 3];
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return true;
}

}  // namespace

TEST(ShippedSphereMaps, AgreeWithAFreshCaptureOfTheShippedEnvironment)
{
    ensureGlContext();
    detectEdgeClamp();  // as the Scene does before it loads textures
    ScratchDirectory scratch(true);
    DxfMesh environment("data/environment_jpg.dxf");
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glClearColor(0, 0, 0, 0);

    // 51 divides 255: texel (c, r) of a 52 grid is texel (5c, 5r) of the
    // 256 map, so the sample costs a twenty-fourth of a full capture.
    constexpr int grid = 52, step = 5;
    for (int i = 0; i < 6; ++i) {
        const std::string name = std::string("data/spheremap_") + sides[i] + ".jpg";
        std::vector<unsigned char> shipped;
        int width = 0, height = 0;
        ASSERT_TRUE(decodeJpeg(name.c_str(), shipped, width, height)) << name;
        ASSERT_EQ(width, mapSize);
        ASSERT_EQ(height, mapSize);

        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        loadCapturePerspective();
        renderSphereMap(grid, grid, Vec3(0, 0, 0), environment, static_cast<MapOrientation>(i));
        const std::vector<unsigned char> fresh = readPixels(grid, grid);

        // Texels near the disc's rim sit next to black and carry JPEG ringing.
        double sum = 0;
        int compared = 0, large = 0, largest = 0;
        for (int r = 0; r < grid; ++r)
            for (int c = 0; c < grid; ++c) {
                const double x = (double(c) / (grid - 1) - 0.5) * 2, y = (double(r) / (grid - 1) - 0.5) * 2;
                if (x * x + y * y > 0.94) continue;
                const unsigned char* got = &fresh[(r * grid + c) * 3];
                const unsigned char* want = &shipped[((mapSize - 1 - step * r) * mapSize + step * c) * 3];
                for (int k = 0; k < 3; ++k) {
                    const int difference = std::abs(got[k] - want[k]);
                    sum += difference;
                    large += difference > 24;
                    largest = std::max(largest, difference);
                }
                ++compared;
            }
        // JPEG at quality 90 alone moves these detailed pictures by about 3
        // levels on average, and by more than 24 in about 1% of the channels;
        // a turned, mirrored or shifted map gives several times that.
        const double mean = sum / (3.0 * compared);
        const double largeShare = large / (3.0 * compared);
        EXPECT_LT(mean, 4.5) << name;
        EXPECT_LT(largeShare, 0.03) << name << ": largest difference " << largest;
        if (mean >= 4.5 || largeShare >= 0.03) {
            const std::string got = std::string("/tmp/lumivane_fresh_") + sides[i] + "_52x52.raw";
            std::vector<unsigned char> top(fresh.size());
            for (int r = 0; r < grid; ++r)
                std::copy(&fresh[r * grid * 3], &fresh[(r + 1) * grid * 3], &top[(grid - 1 - r) * grid * 3]);
            writeWholeFile(got, std::string(top.begin(), top.end()));
            ADD_FAILURE() << "fresh sample written to " << got;
        }
    }
}
