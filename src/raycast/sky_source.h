// Skies for the ray-cast capture: six cube-face pictures in one of the common
// skybox namings, or one equirectangular panorama. A sky lies at infinity, so
// the colour depends on the ray's direction only.
#pragma once

#include "images/picture.h"
#include "raycast/filtered_map.h"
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

// Sky pictures of every format: sides up to 16384, at most maxSkyPixels
// pixels; 16-bit PNG files keep their 16 bits.
constexpr int maxSkySide = 16384;
constexpr PictureLimits skyLimits{maxSkySide, maxSkyPixels, true};

// Reads a .jpg/.jpeg, .png, .hdr or .exr file (by its extension) as it is
// stored (8- or 16-bit sRGB, or linear float); a refusal's cause is a
// one-line reason that names the file.
PictureResult readSkyPicture(const std::string& path);

// How a sky's pictures are to be turned before use, for skies made in another
// program's convention: each face (in the order of skyFaceNames, as the files
// are named) flipped (left-right, then top-bottom) and then turned clockwise
// as seen, and the axis the names take as up: y, as here, or z, where pz/top
// is the top face, nz the bottom, py the front and ny the back (x stays
// right). A panorama's up is its top row either way.
struct SkyOrientation {
    int quarterTurns[6] = {0, 0, 0, 0, 0, 0};  // 0..3 clockwise quarter turns
    bool flipH[6] = {false, false, false, false, false, false};
    bool flipV[6] = {false, false, false, false, false, false};
    bool zUp = false;
};

// The face a name of any naming stands for (px, posx, right: 0, ...); -1 for none.
int skyFaceIndex(const std::string& name);

// The cube layouts a single picture can hold, told apart by aspect ratio.
enum class CubeLayout { horizontalCross, verticalCross, horizontalStrip, verticalStrip };
// Where face `face` (order of skyFaceNames) lies in the layout, in face sides
// from the picture's top-left corner, and whether it is stored upside down.
struct CubeCell {
    int column, row;
    bool turned;
};
CubeCell cubeCell(CubeLayout layout, int face);

class SkyEnvironment : public MapEnvironment, public RadianceSource {
public:
    // The six faces from `folder` (.jpg or .png each, square, all of one size),
    // or null with a one-line reason in `problem`.
    static std::unique_ptr<SkyEnvironment> fromFaces(const std::string& folder, std::string& problem,
                                                     const SkyOrientation& orientation = SkyOrientation());
    // Six faces in one picture: a horizontal cross (4:3), a vertical cross
    // (3:4, the back face upside down below the bottom), a horizontal strip
    // (6:1) or a vertical strip (1:6) in the order of skyFaceNames.
    static std::unique_ptr<SkyEnvironment> fromCube(const std::string& path, std::string& problem,
                                                    const SkyOrientation& orientation = SkyOrientation());
    // The labelled test sky: each face its name, an arrow to its up and a grid.
    static std::unique_ptr<SkyEnvironment> testSky(const SkyOrientation& orientation = SkyOrientation());
    // A 2:1 panorama: its centre looks ahead (-z), its left and right edges
    // back (+z), its top row straight up, longitude growing to the right.
    static std::unique_ptr<SkyEnvironment> fromPanorama(const std::string& path, std::string& problem,
                                                        const SkyOrientation& orientation = SkyOrientation());
    // The same from pictures in memory (faces in the order of skyFaceNames).
    static std::unique_ptr<SkyEnvironment> fromFacePictures(std::vector<Picture> faces, std::string& problem,
                                                            const SkyOrientation& orientation = SkyOrientation());
    static std::unique_ptr<SkyEnvironment> fromPanoramaPicture(Picture panorama, std::string& problem,
                                                               const SkyOrientation& orientation = SkyOrientation());

    // 8-bit skies blend their stored values as a texture would; others are
    // sRGB-encoded from linear light (clipped at 1).
    bool colourAlong(const double origin[3], const double direction[3], unsigned char rgb[3]) const override;
    // Linear light, bilinear; with a solid angle above a texel's, from the
    // box-filtered levels made by prepareBlur (trilinear).
    bool radianceAlong(const double origin[3], const double direction[3], double solidAngle,
                       double rgb[3]) const override;
    // Makes the box-filtered levels that radianceAlong blurs with (for rough
    // and irradiance maps). False when there is no memory for them.
    bool prepareBlur();
    // Pixels along a cube face's side that the sky holds: a face's side, or a
    // quarter of the panorama's width.
    int faceResolution() const { return pictures.size() == 1 ? pictures[0].width / 4 : pictures[0].width; }

private:
    SkyEnvironment() = default;
    // The picture and the point in it (pixel units from its top-left corner)
    // that a direction shows.
    bool lookUp(const double direction[3], int& picture, double& x, double& y) const;
    std::vector<Picture> pictures;  // six faces, or one panorama, as read; bottom row first
    // pictures[i]'s levels 1, 2, ... (each half the last, linear float), once prepareBlur ran.
    std::vector<std::vector<Picture>> levels;
};

// The unit direction that point (s, t) of face `face` shows, s from the
// picture's left edge, t from its top edge, both 0..1.
void skyFaceDirection(int face, double s, double t, double direction[3]);
// The unit direction that point (u, v) of a panorama shows, u from its left
// edge, v from its top edge, both 0..1.
void panoramaDirection(double u, double v, double direction[3]);
