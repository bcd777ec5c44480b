// A fresh empty directory that becomes the working directory for the life of
// the object; the previous one is restored and the directory removed after.
#pragma once

#include <string>

class ScratchDirectory {
public:
    // linkData: make "data" inside it a link to the source tree's data folder
    // (a copy where links need privileges).
    explicit ScratchDirectory(bool linkData = false);
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::string& path() const { return directory; }

private:
    std::string directory;
    std::string previous;
};

// The whole content of a file, or an empty string when it can't be read.
std::string readWholeFile(const std::string& path);
// Writes bytes to a file, replacing it.
void writeWholeFile(const std::string& path, const std::string& bytes);
