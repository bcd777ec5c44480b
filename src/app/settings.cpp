// Start-up settings (the reader of data/init.txt comes here).
#include "app/settings.h"

int screenWidth = 800;
int screenHeight = 600;
int colorBits = 16;
bool englishText = true;

bool readSettings() { return true; }
