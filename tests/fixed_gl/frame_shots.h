// The frames both drawings of the Scene make (Mesa's fixed-function GL and the
// layer on Mesa's GLES 2), and the GL state questions both answer; compiled
// once against each GL header.
#pragma once

#include "picture_file.h"

#include <string>
#include <vector>

struct FrameShot {
    const char* name;
    int objectIndex;
    int texGenMode;  // 0 object-linear, 1 eye-linear, 2 sphere map
    bool useSixMaps;
    bool wireframe;
    bool english;
    const char* held;     // keys held while the frames are drawn
    const char* pressed;  // keys pressed once before the first frame
};

extern const FrameShot frameShots[];
extern const int frameShotCount;

constexpr int frameWidth = 800, frameHeight = 600;

// Opens the offscreen window the Scene draws into (the platform headless,
// the fake clock); false with the reason on standard error.
bool openShotWindow();
// Builds a Scene, draws the shot's frames on the fake clock and reads the
// last one back; the Scene is gone again after.
Picture drawShot(const FrameShot& shot);
// Answers to a fixed run of GL calls (texture uploads, read-back, queries),
// one line each, for comparison between the two drawings.
std::vector<std::string> stateAnswers();
