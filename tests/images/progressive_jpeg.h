// Progressive JPEG files with as many scans as a test asks for, made by
// repeating the last scan of a real progressive file.
#pragma once

#include <string>

// A greyscale progressive picture of one grey level holding `scans` scans
// (at least the 6 of libjpeg's simple progression). The repeated scans are
// refinements the decoder accepts with a warning, as it would a hostile file.
std::string progressiveJpegWithScans(int width, int height, int scans);
