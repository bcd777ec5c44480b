// Scratch directories and small file helpers for tests.
#include "support/scratch_directory.h"

#include "support/portable.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

ScratchDirectory::ScratchDirectory(bool linkData)
{
    // Saved first, since the last step changes the working directory of the whole process.
    previous = fs::current_path().string();
    std::random_device random;
    fs::path base = fs::temp_directory_path();
    fs::path candidate;
    do {
        candidate = base / ("lumivane-test-" + std::to_string(random()));
    } while (fs::exists(candidate));
    fs::create_directories(candidate);
    directory = candidate.string();
    if (linkData) linkOrCopy(fs::path(LUMIVANE_SOURCE_DIR) / "data", candidate / "data");
    fs::current_path(candidate);
}

ScratchDirectory::~ScratchDirectory()
{
    // The error code overloads keep the destructor from throwing. The directory is left before it
    // is removed, as Windows won't delete a current one. remove_all deletes a link itself and
    // doesn't follow it, so linked data survives.
    std::error_code error;
    fs::current_path(previous, error);
    fs::remove_all(directory, error);
}

std::string readWholeFile(const std::string& path)
{
    // Binary mode keeps Windows from translating line ends, here and in writeWholeFile.
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeWholeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}
