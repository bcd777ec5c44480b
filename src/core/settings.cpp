// The settings' built-in values; the settings reader overwrites them.
#include "core/settings.h"

// Plain globals with constant starting values, so code that runs before the settings are read, or
// for which no option was given, finds these defaults.
int screenWidth = 800;
int screenHeight = 600;
int colorBits = 16;
bool englishText = true;
bool fullscreen = true;
bool pngCopies = false;
int rayCastThreads = 0;
std::string environmentSkyFaces;
std::string environmentSkyPanorama;
std::string environmentSkyCube;
bool environmentTestSky = false;
int environmentSkyTurns[6] = {0, 0, 0, 0, 0, 0};
int environmentSkyFlips[6] = {0, 0, 0, 0, 0, 0};
bool environmentSkyZUp = false;
