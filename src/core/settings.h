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
extern bool pngCopies;    // U, I and F also write a PNG file beside each raw file; written by runProgram (--png)
// The sky painted on the environment cube's faces instead of their pictures:
// a folder of six skybox faces or a 2:1 panorama; empty for none. Written by
// the entry point from --faces and --panorama.
extern std::string environmentSkyFaces;
extern std::string environmentSkyPanorama;
