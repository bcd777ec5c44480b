// Skies for the ray-cast capture: six cube-face pictures in one of the common
// skybox namings, or one equirectangular panorama. A sky lies at infinity, so
// the colour depends on the ray's direction only.
#pragma once

#include "images/picture.h"
#include "raycast/ray_cast_capture.h"

#include <memory>
#include <string>

// The six faces in the order +x, -x, +y, -y, +z, -z of the cube-map
// convention, read into this program's world with the cube map's +z as our
// front (-z): px/posx/right is +x, nx/negx/left -x, py/posy/top +y,
// ny/negy/bottom -y, pz/posz/front -z (ahead at start), nz/negz/back +z. Each
// picture is what the viewer at the centre sees looking that way, upright
// (side faces: +y up; top: its lower edge meets the front face; bottom: its
// upper edge meets the front face).
constexpr int skyNamingCount = 3;
extern const char* const skyFaceNames[skyNamingCount][6];

// Pictures with more pixels than this are refused before their pixels are
// read (a few header bytes could otherwise ask for gigabytes).
constexpr long long maxSkyPixels = 64LL * 1024 * 1024;

// JPEG sky pictures keep the side limit of JPEG textures.
constexpr PictureLimits skyJpegLimits{4096, 4096LL * 4096};
// PNG sky pictures: only the pixel count bounds their sides.
constexpr PictureLimits skyPngLimits{int(maxSkyPixels), maxSkyPixels};

// Reads a .jpg/.jpeg or .png file (by its extension) into an 8-bit RGB
// picture; a refusal's cause is a one-line reason that names the file.
PictureResult readSkyPicture(const std::string& path);

class SkyEnvironment : public MapEnvironment {
public:
    // The six faces from `folder` (.jpg or .png each, square, all of one size),
    // or null with a one-line reason in `problem`.
    static std::unique_ptr<SkyEnvironment> fromFaces(const std::string& folder, std::string& problem);
    // A 2:1 panorama: its centre looks ahead (-z), its left and right edges
    // back (+z), its top row straight up, longitude growing to the right.
    static std::unique_ptr<SkyEnvironment> fromPanorama(const std::string& path, std::string& problem);
    // The same from pictures in memory (faces in the order of skyFaceNames).
    static std::unique_ptr<SkyEnvironment> fromFacePictures(std::vector<Picture> faces, std::string& problem);
    static std::unique_ptr<SkyEnvironment> fromPanoramaPicture(Picture panorama, std::string& problem);

    bool colourAlong(const double origin[3], const double direction[3], unsigned char rgb[3]) const override;
    // Pixels along a cube face's side that the sky holds: a face's side, or a
    // quarter of the panorama's width.
    int faceResolution() const { return pictures.size() == 1 ? pictures[0].width / 4 : pictures[0].width; }

private:
    SkyEnvironment() = default;
    std::vector<Picture> pictures;  // six faces, or one panorama; 8-bit RGB, bottom row first
};

// The unit direction that point (s, t) of face `face` shows, s from the
// picture's left edge, t from its top edge, both 0..1.
void skyFaceDirection(int face, double s, double t, double direction[3]);
// The unit direction that point (u, v) of a panorama shows, u from its left
// edge, v from its top edge, both 0..1.
void panoramaDirection(double u, double v, double direction[3]);
