// Draws the shots with Mesa's own fixed-function GL and writes them, with the
// answers to the state questions, into the folder given: what the layer's
// drawing is compared with.
#include "frame_shots.h"

#include "core/context_window.h"
#include "platform/platform.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fixed_gl_reference_frames FOLDER\n");
        return 2;
    }
    std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    if (!openShotWindow()) return 1;
    int status = 0;
    for (int i = 0; i < frameShotCount; ++i) {
        Picture frame = drawShot(frameShots[i]);
        std::string path = (folder / (std::string(frameShots[i].name) + ".png")).string();
        if (frame.width == 0 || !writePng(path, frame)) {
            std::fprintf(stderr, "fixed_gl_reference_frames: %s was not drawn or written\n", frameShots[i].name);
            status = 1;
        }
    }
    std::ofstream answers(folder / "state_answers.txt");
    for (const std::string& line : stateAnswers()) answers << line << '\n';
    closePlainMainWindow();
    platformStop();
    return status;
}
