// The sphere map's rim padding: every texel outside the disc takes the value
// of a rim texel near it, and the disc keeps its own.
#include "geometry/map_disc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// A map whose disc texels each carry their own column and row (as the
// first two samples of pixelBytes / 3 bytes each) and whose outside is 0.
std::vector<unsigned char> labelledMap(int size, int pixelBytes)
{
    std::vector<unsigned char> map(static_cast<size_t>(size) * size * pixelBytes, 0);
    for (int r = 0; r < size; ++r)
        for (int c = 0; c < size; ++c) {
            double x, y;
            if (!mapDiscPoint(c, r, size, x, y)) continue;
            unsigned char* texel = &map[(static_cast<size_t>(r) * size + c) * pixelBytes];
            const int sample = pixelBytes / 3;
            texel[0] = static_cast<unsigned char>(c);
            texel[sample] = static_cast<unsigned char>(r);
            texel[2 * sample] = 255;
        }
    return map;
}

bool onDisc(int c, int r, int size)
{
    double x, y;
    return c >= 0 && r >= 0 && c < size && r < size && mapDiscPoint(c, r, size, x, y);
}

// A disc texel with a texel off the disc among its eight neighbours.
bool isRimTexel(int c, int r, int size)
{
    if (!onDisc(c, r, size)) return false;
    for (int dr = -1; dr <= 1; ++dr)
        for (int dc = -1; dc <= 1; ++dc)
            if (!onDisc(c + dc, r + dr, size)) return true;
    return false;
}

}  // namespace

TEST(MapDisc, PaddingGivesEveryOutsideTexelTheNearestRimColourAndLeavesTheDisc)
{
    // Sizes the captures make, an odd one (a texel on each axis), and 8-,
    // 16-bit and float pixels (the padding copies whole pixels).
    const struct {
        int size, pixelBytes;
    } cases[] = {{64, 3}, {256, 3}, {65, 3}, {5, 3}, {64, 6}, {128, 12}};
    for (const auto& test : cases) {
        const int size = test.size, bytes = test.pixelBytes, sample = bytes / 3;
        const std::vector<unsigned char> before = labelledMap(size, bytes);
        std::vector<unsigned char> map = before;
        padMapRim(map.data(), size, bytes);
        int outside = 0;
        for (int r = 0; r < size; ++r)
            for (int c = 0; c < size; ++c) {
                const size_t at = (static_cast<size_t>(r) * size + c) * bytes;
                const unsigned char* texel = &map[at];
                if (onDisc(c, r, size)) {
                    ASSERT_EQ(std::memcmp(texel, &before[at], bytes), 0) << size << ": disc texel " << c << "," << r;
                    continue;
                }
                ++outside;
                ASSERT_EQ(texel[2 * sample], 255) << size << ": texel " << c << "," << r << " left black";
                const int fromC = texel[0], fromR = texel[sample];
                ASSERT_TRUE(isRimTexel(fromC, fromR, size))
                    << size << ": texel " << c << "," << r << " took " << fromC << "," << fromR;
                // Near the point of the rim closest to the texel: within about a texel.
                const double centre = (size - 1) / 2.0;
                const double dx = c - centre, dy = r - centre, distance = std::sqrt(dx * dx + dy * dy);
                const double rimC = centre + dx / distance * centre, rimR = centre + dy / distance * centre;
                EXPECT_LE(std::hypot(fromC - rimC, fromR - rimR), 1.5)
                    << size << ": texel " << c << "," << r << " took " << fromC << "," << fromR;
            }
        EXPECT_GT(outside, 0) << size;
    }
}

TEST(MapDisc, AMapWithoutADiscIsLeftAlone)
{
    // At size 2 every texel centre lies at a corner, off the disc.
    std::vector<unsigned char> map(2 * 2 * 3, 7);
    padMapRim(map.data(), 2, 3);
    EXPECT_EQ(map, std::vector<unsigned char>(12, 7));
}
