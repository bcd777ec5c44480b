// Start-up settings: the configured screen size, colour depth, display mode and
// text language, read once from "data/init.txt" before any window exists.
#pragma once

#include <cstdio>

extern int screenWidth;    // configured client width; "width" in data/init.txt, 800 by default
extern int screenHeight;   // configured client height; "height", 600 by default
extern int colorBits;      // colour depth for pixel format and display mode; "colorbit", 16
extern bool englishText;   // English texts when true; "language", toggled by Ctrl with L

// Reads "data/init.txt" into the settings (and `fullscreen`). Returns the ask
// flag: true when the file can't be opened or a "fullscreen" value begins with M.
bool readSettings();
