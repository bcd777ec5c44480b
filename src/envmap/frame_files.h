// Saving the frame buffer's lower-left corner as a raw file and, when PNG
// copies are asked for (--png), as a PNG file beside it, with one English
// line for each file that failed: its name and the reason.
#pragma once

#include "envmap/framebuffer_region.h"
#include "images/raw_image_file.h"

#include <string>

struct FrameFilesSaved {
    FrameSaveResult raw = FrameSaveResult::saved;
    std::string problem;     // why the raw file was not saved; empty when it was
    std::string pngProblem;  // why the PNG copy was not written; empty when it was or none was asked for
};

// "spheremap.raw" -> "spheremap.png": the name with its ".raw" replaced (or
// ".png" added when it has none).
std::string pngFileName(const std::string& rawName);

// What a failed write of `name` says: which file, the system's reason
// (`error`, the errno the write left), and, only when a file of that name is
// there, that this earlier file is kept.
std::string writeFailureText(const std::string& name, RawWriteResult result, int error);

// saveFramebufferRegion for `rawName`, then, with pngCopies set, the same
// pixels as pngFileName(rawName) through writePngImageFile (whatever became
// of the raw file). Sets the pack alignment to 1 for its reads and puts the
// previous one back.
FrameFilesSaved saveFrameFiles(const std::string& rawName, int width, int height);
