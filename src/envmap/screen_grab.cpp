// The screen grab: the frame just drawn, saved as the next numbered raw file.
#include "core/settings.h"
#include "envmap/sphere_map_capture.h"

#include "envmap/frame_files.h"
#include "envmap/framebuffer_region.h"
#include "platform/platform.h"

#include <cstdio>

void grabScreen()
{
    // A configured size the window system could never give is not read at all.
    if (screenWidth < 1 || screenHeight < 1 || screenWidth > maxWindowSide || screenHeight > maxWindowSide) return;
    // The grab shows no box: a failure leaves nothing behind, says why on
    // standard error, and the frame goes on.
    FrameFilesSaved saved = saveFrameFiles(nextScreenFileName(), screenWidth, screenHeight);
    for (const std::string* problem : {&saved.problem, &saved.pngProblem})
        if (!problem->empty()) std::fprintf(stderr, "lumivane: screen grab: %s\n", problem->c_str());
}
