// Model files as other programs write them, made by the tests' own DXF and
// 3DS writers: for the user's --model, --environment and --info.
#pragma once

#include <string>

// A 3DS box 2 x 4 x 10 (tall in z, as z-up exporters store it) with its
// lowest corner at (100, 100, 50): 12 triangles on 8 vertices. The editor
// chunk starts with the material "hull" (naming texture), then the mesh
// version; a second material "sail" names sailTexture.
std::string foreignBox3ds(const std::string& texture, const std::string& sailTexture);
// A DXF in the order LightWave writes (a comment first, each face's fourth
// corner first): the unit cube's six sides at (10, 10, 10) on `layer`, the
// last side as two faces of three corners each (seven faces, an odd count).
std::string foreignCubeDxf(const std::string& layer);
