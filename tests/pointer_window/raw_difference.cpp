// Compares two raw RGB pictures of the same size below their top rows: prints
// how many pixels differ by more than a tolerance in some channel, and exits
// 0 when at most the allowed share of them do, 1 when more do, 2 when the
// files can't be compared.
// Usage: raw_difference WIDTH HEIGHT SKIP_TOP_ROWS A.raw B.raw
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int tolerance = 24;          // per channel
constexpr double allowedShare = 0.01;  // of the compared pixels

std::vector<unsigned char> readFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: raw_difference WIDTH HEIGHT SKIP_TOP_ROWS A.raw B.raw\n");
        return 2;
    }
    const long width = std::atol(argv[1]), height = std::atol(argv[2]), skip = std::atol(argv[3]);
    const std::vector<unsigned char> a = readFile(argv[4]), b = readFile(argv[5]);
    const size_t bytes = size_t(width) * size_t(height) * 3;
    if (width < 1 || height <= skip || skip < 0 || a.size() != bytes || b.size() != bytes) {
        std::fprintf(stderr, "raw_difference: %s (%zu bytes) and %s (%zu bytes) are not both %ld x %ld\n", argv[4],
                     a.size(), argv[5], b.size(), width, height);
        return 2;
    }
    long differing = 0;
    for (size_t pixel = size_t(skip) * size_t(width); pixel < size_t(width) * size_t(height); ++pixel)
        for (int channel = 0; channel < 3; ++channel) {
            int d = int(a[pixel * 3 + channel]) - int(b[pixel * 3 + channel]);
            if (d > tolerance || d < -tolerance) {
                ++differing;
                break;
            }
        }
    const long compared = (height - skip) * width;
    std::printf("%ld of %ld pixels differ\n", differing, compared);
    return differing <= long(allowedShare * double(compared)) ? 0 : 1;
}
