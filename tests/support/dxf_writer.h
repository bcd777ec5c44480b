// A small DXF writer for the geometry tests: 3DFACE entities in an ENTITIES
// section, with the padding of group codes a CAD program writes.
#pragma once

#include "geometry/vec3.h"

#include <string>
#include <vector>

struct DxfTestFace {
    std::string layer;  // written as group 8 unless noLayer
    Vec3 corners[4];
    bool noLayer = false;
    // The corner group codes to write, in this order (each with the value of
    // the corner and axis it names); empty: 10, 20, 30, 11, ... 33. Code 999
    // writes a comment pair in their midst.
    std::vector<int> codes;
};

// The order in which LightWave writes a face's corners: the fourth first.
std::vector<int> lightWaveCornerCodes();

struct DxfTestOptions {
    std::string lineEnd = "\n";
    bool endMarker = true;  // "  0 EOF" at the end
};

std::string dxfText(const std::vector<DxfTestFace>& faces, const DxfTestOptions& options = {});
// The text with a comment pair (group code 999) in front, as some writers begin.
std::string dxfCommented(const std::string& comment, const std::string& text);
// One 3DFACE entity on its own (without section lines).
std::string dxfFaceText(const DxfTestFace& face, const std::string& lineEnd = "\n");
// A face on `layer` with the unit square's corners.
DxfTestFace squareOn(const std::string& layer);
// A tiny 24-bit BMP of width x height in one colour.
std::string bmpBytes(int width, int height, unsigned char red, unsigned char green, unsigned char blue);
