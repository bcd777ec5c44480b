// The program's settings: the configured screen size, colour depth, display
// mode and text language. Read once from "data/init.txt" by app's settings
// reader before any window exists; only englishText and fullscreen change later.
#pragma once

#include <string>

extern int screenWidth;   // configured client width; "width" in data/init.txt, 800 by default; written by readSettings
extern int screenHeight;  // configured client height; "height", 600 by default; written by readSettings
extern int colorBits;     // colour depth for pixel format and display mode; "colorbit", 16; written by readSettings
extern bool englishText;  // English texts when true; "language"; written by readSettings and Ctrl with L in the frame
extern bool fullscreen;   // current display mode; written by readSettings, the start-up question and F1
extern int rayCastThreads;  // threads of the ray cast (0: one per core); written by runProgram (--threads)
extern bool pngCopies;      // U, I and F also write a PNG file beside each raw file; written by runProgram (--png)
// The sky painted on the environment cube's faces instead of their pictures:
// a folder of six skybox faces or a 2:1 panorama; empty for none. Written by
// the entry point from --faces and --panorama.
extern std::string environmentSkyFaces;
extern std::string environmentSkyPanorama;
// Likewise from --cube (six faces in one picture) and --test-sky (the labelled
// test environment), and how the sky's faces are turned: per face in the
// order px nx py ny pz nz, clockwise quarter turns and flips (bit 1
// left-right, bit 2 top-bottom); from --face-turn, --face-flip and --up.
extern std::string environmentSkyCube;
extern bool environmentTestSky;
extern int environmentSkyTurns[6];
extern int environmentSkyFlips[6];
extern bool environmentSkyZUp;
