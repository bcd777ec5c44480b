// The screen grab: the frame just drawn, saved as the next numbered raw file.
#include "envmap/sphere_map_capture.h"

#include "envmap/frame_files.h"
#include "envmap/framebuffer_region.h"
#include "platform/platform.h"

#include <cstdio>

void grabScreen(int width, int height)
{
    // A configured size the window system could never give is not read at all.
    if (width < 1 || height < 1 || width > maxWindowSide || height > maxWindowSide) return;
    // The grab shows no box: a failure leaves nothing behind, says why on
    // standard error, and the frame goes on.
    FrameFilesSaved saved = saveFrameFiles(nextScreenFileName(), width, height);
    for (const std::string* problem : {&saved.problem, &saved.pngProblem})
        if (!problem->empty()) std::fprintf(stderr, "lumivane: screen grab: %s\n", problem->c_str());
}
