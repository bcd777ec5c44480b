// What a mesh or model reader made of its file: read whole, or refused, with
// the refusal and its cause in English (the cause its message box, if any, gave).
#pragma once

#include <string>

enum class ReadRefusal {
    none,           // read whole
    notOpened,      // the file can't be opened (missing, a folder, no permission)
    wrongFormat,    // the file doesn't begin as its format does
    endedEarly,     // the file ends in the middle of what was being read
    damaged,        // a chunk or count that doesn't fit; what came before was read
    noLevelLeft,    // more layers than the mesh holds levels
    textureFailed,  // a texture the file names can't be turned into a texture
};

struct ReadResult {
    ReadRefusal refusal = ReadRefusal::none;
    std::string cause;  // empty when read

    bool read() const { return refusal == ReadRefusal::none; }
    // Records the first refusal; a later one is a consequence of it.
    void refuse(ReadRefusal why, const std::string& text)
    {
        if (!read()) return;
        refusal = why;
        cause = text;
    }
};
