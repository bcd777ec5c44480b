// The screen grab: the frame just drawn, saved as the next numbered raw file.
#include "envmap/sphere_map_capture.h"

#include "core/settings.h"
#include "envmap/frame_files.h"
#include "envmap/framebuffer_region.h"
#include "platform/platform.h"

#include <cstdio>
#include <string>

std::string grabScreen(int width, int height)
{
    // A configured size the window system could never give is not read at all.
    if (width < 1 || height < 1 || width > maxWindowSide || height > maxWindowSide) {
        const std::string problem = "screen grab: no picture of the configured " + std::to_string(width) + " x " +
                                    std::to_string(height) + " can be read";
        std::fprintf(stderr, "lumivane: %s\n", problem.c_str());
        return problem;
    }
    // The grab shows no box: a failure leaves nothing behind, says why on
    // standard error, and the frame goes on.
    const std::string name = nextScreenFileName();
    FrameFilesSaved saved = saveFrameFiles(name, width, height);
    std::string problems;
    if (saved.problem.empty()) std::fprintf(stderr, "lumivane: screen grab: wrote %s\n", name.c_str());
    if (pngCopies && saved.pngProblem.empty())
        std::fprintf(stderr, "lumivane: screen grab: wrote %s\n", pngFileName(name).c_str());
    for (const std::string* problem : {&saved.problem, &saved.pngProblem}) {
        if (problem->empty()) continue;
        std::fprintf(stderr, "lumivane: screen grab: %s\n", problem->c_str());
        if (problems.empty()) problems = "screen grab: " + *problem;
    }
    std::fflush(stderr);
    return problems;
}
