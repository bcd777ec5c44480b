// Placeholder until the procedural solids exist: nothing is drawn.
#include "geometry/procedural.h"

void drawSphere(float, int, int) {}
void drawTorus(int, int) {}
