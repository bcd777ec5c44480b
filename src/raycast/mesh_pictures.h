// The pictures of a mesh's levels as GL holds them once the program has
// uploaded them, made without GL: decoded on every core, rescaled to sides of
// a power of two as the upload rescales them, with the upload's wrap mode.
// So a batch ray cast needs no window and no GL context.
#pragma once

#include "images/picture.h"
#include "raycast/ray_cast_capture.h"
#include "textures/texture_loader.h"

#include <string>
#include <vector>

class DxfMesh;

// The side gluBuild2DMipmaps gives a picture's side: the nearest power of two
// (a side halfway between two powers goes up: 3 to 4, 6 to 8, 5 to 4).
int uploadedSide(int side);

// The picture at the uploaded sides: unchanged when they are its own, else
// each new texel the average of the old texels its area covers, weighed by
// how much of each it covers. False when there is no memory for it.
bool rescaleForUpload(const Picture& picture, Picture& uploaded);

// The level pictures of a mesh read with TextureFolder::load false (layer
// names resolved, no texture made): one SampledImage per level, an empty one
// where the level is untextured, each with wrapS = wrapT = `wrap`. A picture
// that can't be had is, for the program's own data/, a failure (false, the
// file and the cause in `problem`); for a user's file a warning on standard
// error, and the level is untextured as the window would draw it.
bool readLevelPictures(const DxfMesh& mesh, const TextureFolder& folder, int wrap, std::vector<SampledImage>& pictures,
                       std::string& problem);
