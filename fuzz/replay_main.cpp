// Runs a fuzz harness over saved inputs, without libFuzzer: every file named
// on the command line and every file in the directories named, in name order.
// This is how the corpora are replayed as ordinary tests by any compiler.
// With --truncations first, each input is also fed cut short: at every byte
// of its first 4 KB (headers, tables, the first records) and of its last 256
// bytes (end markers), and at every 64th byte between.
#include "fuzz_support.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    std::vector<fs::path> inputs;
    int first = 1;
    const bool truncations = argc > 1 && std::string(argv[1]) == "--truncations";
    if (truncations) ++first;
    for (int i = first; i < argc; ++i) {
        const fs::path path = fs::absolute(argv[i]);
        if (fs::is_directory(path)) {
            for (const auto& entry : fs::directory_iterator(path))
                if (entry.is_regular_file()) inputs.push_back(entry.path());
        } else {
            inputs.push_back(path);
        }
    }
    std::sort(inputs.begin(), inputs.end());
    size_t cuts = 0;
    if (inputs.empty()) {
        std::fprintf(stderr, "replay: no inputs given\n");
        return 1;
    }
    for (const fs::path& path : inputs) {
        std::ifstream stream(path, std::ios::binary);
        if (!stream) {
            std::fprintf(stderr, "replay: can't read %s\n", path.c_str());
            return 1;
        }
        const std::string bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
        const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
        LLVMFuzzerTestOneInput(data, bytes.size());
        if (!truncations) continue;
        constexpr size_t headBytes = 4096, tailBytes = 256, stride = 64;
        for (size_t length = 0; length < bytes.size();) {
            // A copy of exactly `length` bytes, so a read past the cut is seen by the sanitizer.
            std::vector<uint8_t> cut(data, data + length);
            LLVMFuzzerTestOneInput(cut.data(), cut.size());
            ++cuts;
            const bool dense = length < headBytes || length + tailBytes >= bytes.size();
            length += dense ? 1 : stride;
        }
    }
    std::printf("replay: %zu inputs", inputs.size());
    if (truncations) std::printf(" and %zu truncations of them", cuts);
    std::printf(", no promise broken\n");
    return 0;
}
