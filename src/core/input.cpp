// Key state and the pointer's centre.
#include "core/input.h"

#include "core/settings.h"

bool keys[256];

int pointerCentreX() { return screenWidth / 2; }
int pointerCentreY() { return screenHeight / 2; }
