// Key state, taps shorter than a frame, and the pointer's centre.
#include "core/input.h"

#include "core/settings.h"

bool keys[256];

namespace {

bool downSinceFrame[256];     // a key-down arrived after the last frame read the keys
bool releaseAfterFrame[256];  // released before any frame saw it: up once the next frame has run

}  // namespace

void keyDown(unsigned key)
{
    if (key >= 256) return;
    keys[key] = true;
    downSinceFrame[key] = true;
    releaseAfterFrame[key] = false;
}

void keyUp(unsigned key)
{
    if (key >= 256) return;
    if (downSinceFrame[key])
        releaseAfterFrame[key] = true;
    else
        keys[key] = false;
}

void frameSawKeys()
{
    for (unsigned key = 0; key < 256; ++key) {
        if (releaseAfterFrame[key]) keys[key] = false;
        releaseAfterFrame[key] = false;
        downSinceFrame[key] = false;
    }
}

void clearKeys()
{
    for (unsigned key = 0; key < 256; ++key) keys[key] = downSinceFrame[key] = releaseAfterFrame[key] = false;
}

int pointerCentreX() { return screenWidth / 2; }
int pointerCentreY() { return screenHeight / 2; }
