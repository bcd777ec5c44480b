// Sky sources: the face pictures or the panorama read (JPEG and PNG through the
// program's readers, with size checks before any pixel memory), and bilinear
// lookups by direction.
#include "raycast/sky_source.h"

#include "platform/file_access.h"
#include "textures/jpeg_image.h"
#include "textures/png_image.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

const char* const skyFaceNames[skyNamingCount][6] = {
    {"px", "nx", "py", "ny", "pz", "nz"},
    {"posx", "negx", "posy", "negy", "posz", "negz"},
    {"right", "left", "top", "bottom", "front", "back"},
};

namespace {

constexpr double pi = 3.14159265358979323846;
const char* const pictureExtensions[2] = {".jpg", ".png"};

std::string lowerExtension(const std::string& path)
{
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string extension = path.substr(dot);
    for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

bool canOpen(const std::string& path)
{
    std::FILE* file = openRegularFile(path.c_str(), "rb");
    if (!file) return false;
    std::fclose(file);
    return true;
}

bool readPng(const std::string& path, SkyPicture& picture, std::string& problem)
{
    std::FILE* file = openRegularFile(path.c_str(), "rb");
    if (!file) {
        problem = "can't open " + path;
        return false;
    }
    // Only the pixel count bounds a sky's sides.
    PngDecoding decoding = decodePngPicture(file, int(maxSkyPixels), maxSkyPixels);
    std::fclose(file);
    const std::string size = std::to_string(decoding.width) + " x " + std::to_string(decoding.height);
    switch (decoding.refusal) {
    case PngRefusal::none:
        break;
    case PngRefusal::notPng:
        problem = path + " is not a readable PNG picture (" + decoding.message + ")";
        return false;
    case PngRefusal::tooLarge:
        problem =
            path + " is " + size + " pixels, more than the " + std::to_string(maxSkyPixels) + " a sky picture may have";
        return false;
    case PngRefusal::claimsMore:
        problem = path + " claims " + size + " pixels, more than its " + std::to_string(decoding.fileBytes) +
                  " bytes can hold";
        return false;
    case PngRefusal::damaged:
        problem = path + " is damaged (" + decoding.message + ")";
        return false;
    case PngRefusal::noMemory:
        problem = "not enough memory for the " + size + " pixels of " + path;
        return false;
    }
    const PngImage& image = *decoding.image;
    picture.width = image.width;
    picture.height = image.height;
    const size_t rowBytes = static_cast<size_t>(image.rowBytes);
    picture.pixels.resize(rowBytes * image.height);
    // The decoder gives the bottom row first; a sky picture holds the top row first.
    for (int j = 0; j < image.height; ++j)
        std::memcpy(&picture.pixels[rowBytes * j], image.pixels.get() + rowBytes * (image.height - 1 - j), rowBytes);
    return true;
}

bool readJpeg(const std::string& path, SkyPicture& picture, std::string& problem)
{
    if (!canOpen(path)) {
        problem = "can't open " + path;
        return false;
    }
    std::unique_ptr<JpegImage> image = loadJpegImage(path.c_str());
    if (!image) {
        problem = path + " is not a readable JPEG picture, or larger than " + std::to_string(maxJpegSide) + " a side";
        return false;
    }
    picture.width = image->width;
    picture.height = image->height;
    const size_t rowBytes = static_cast<size_t>(image->width) * 3;
    picture.pixels.resize(rowBytes * image->height);
    // The reader gives the bottom row first.
    for (int j = 0; j < image->height; ++j)
        std::memcpy(&picture.pixels[rowBytes * j], image->pixels.get() + rowBytes * (image->height - 1 - j), rowBytes);
    return true;
}

// Bilinear sample at (x, y) in pixel units from the top-left corner; columns
// wrap when `wrapColumns` (the panorama's longitude), otherwise both clamp.
void sample(const SkyPicture& picture, double x, double y, bool wrapColumns, unsigned char rgb[3])
{
    const double u = x - 0.5, v = y - 0.5;
    const double uFloor = std::floor(u), vFloor = std::floor(v);
    const double a = u - uFloor, b = v - vFloor;
    auto column = [&](double i) {
        long long k = static_cast<long long>(std::clamp(i, -1.0e9, 1.0e9));
        if (wrapColumns) {
            k %= picture.width;
            return int(k < 0 ? k + picture.width : k);
        }
        return int(std::clamp<long long>(k, 0, picture.width - 1));
    };
    auto row = [&](double j) {
        return int(std::clamp<long long>(static_cast<long long>(std::clamp(j, -1.0e9, 1.0e9)), 0, picture.height - 1));
    };
    const int is[2] = {column(uFloor), column(uFloor + 1)}, js[2] = {row(vFloor), row(vFloor + 1)};
    const double wi[2] = {1 - a, a}, wj[2] = {1 - b, b};
    double sum[3] = {0, 0, 0};
    for (int y2 = 0; y2 < 2; ++y2)
        for (int x2 = 0; x2 < 2; ++x2) {
            const unsigned char* p = &picture.pixels[(static_cast<size_t>(js[y2]) * picture.width + is[x2]) * 3];
            const double w = wi[x2] * wj[y2];
            sum[0] += w * p[0], sum[1] += w * p[1], sum[2] += w * p[2];
        }
    for (int k = 0; k < 3; ++k) rgb[k] = static_cast<unsigned char>(std::clamp(std::floor(sum[k] + 0.5), 0.0, 255.0));
}

void normalise(double d[3])
{
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (int k = 0; k < 3; ++k) d[k] /= length;
}

}  // namespace

bool readSkyPicture(const std::string& path, SkyPicture& picture, std::string& problem)
{
    const std::string extension = lowerExtension(path);
    if (extension == ".png") return readPng(path, picture, problem);
    if (extension == ".jpg" || extension == ".jpeg") return readJpeg(path, picture, problem);
    problem = path + " is neither a .jpg nor a .png picture";
    return false;
}

std::unique_ptr<SkyEnvironment> SkyEnvironment::fromFaces(const std::string& folder, std::string& problem)
{
    // The first naming with any face present is the folder's naming; all six must be there.
    const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    auto facePath = [&](int naming, int face) {
        for (const char* extension : pictureExtensions) {
            const std::string path = base + skyFaceNames[naming][face] + extension;
            if (canOpen(path)) return path;
        }
        return std::string();
    };
    for (int naming = 0; naming < skyNamingCount; ++naming) {
        std::string paths[6];
        bool any = false;
        for (int face = 0; face < 6; ++face) any = !(paths[face] = facePath(naming, face)).empty() || any;
        if (!any) continue;
        std::vector<SkyPicture> faces(6);
        for (int face = 0; face < 6; ++face) {
            if (paths[face].empty()) {
                problem = "the face " + base + skyFaceNames[naming][face] + ".jpg (or .png) is missing";
                return nullptr;
            }
            if (!readSkyPicture(paths[face], faces[face], problem)) return nullptr;
        }
        for (int face = 0; face < 6; ++face)
            if (faces[face].width != faces[0].width || faces[face].height != faces[0].height ||
                faces[face].width != faces[face].height) {
                problem = "the faces must be square and of one size: " + paths[0] + " is " +
                          std::to_string(faces[0].width) + " x " + std::to_string(faces[0].height) + ", " +
                          paths[face] + " " + std::to_string(faces[face].width) + " x " +
                          std::to_string(faces[face].height);
                return nullptr;
            }
        return fromFacePictures(std::move(faces), problem);
    }
    problem = "no skybox faces in " + folder + " (px.jpg .. nz.jpg, posx .. negz or right, left, top, bottom, " +
              "front, back; .jpg or .png)";
    return nullptr;
}

std::unique_ptr<SkyEnvironment> SkyEnvironment::fromPanorama(const std::string& path, std::string& problem)
{
    SkyPicture picture;
    if (!readSkyPicture(path, picture, problem)) return nullptr;
    if (picture.width != 2 * picture.height) {
        problem = "the panorama " + path + " is " + std::to_string(picture.width) + " x " +
                  std::to_string(picture.height) + " pixels; it must be twice as wide as high";
        return nullptr;
    }
    return fromPanoramaPicture(std::move(picture), problem);
}

std::unique_ptr<SkyEnvironment> SkyEnvironment::fromFacePictures(std::vector<SkyPicture> faces, std::string& problem)
{
    if (faces.size() != 6) {
        problem = "a sky needs six faces";
        return nullptr;
    }
    for (const SkyPicture& face : faces)
        if (face.width < 1 || face.height < 1 ||
            face.pixels.size() != static_cast<size_t>(face.width) * face.height * 3) {
            problem = "a face picture is empty";
            return nullptr;
        }
    std::unique_ptr<SkyEnvironment> sky(new SkyEnvironment());
    sky->pictures = std::move(faces);
    return sky;
}

std::unique_ptr<SkyEnvironment> SkyEnvironment::fromPanoramaPicture(SkyPicture panorama, std::string& problem)
{
    if (panorama.width < 2 || panorama.width != 2 * panorama.height ||
        panorama.pixels.size() != static_cast<size_t>(panorama.width) * panorama.height * 3) {
        problem = "a panorama must be twice as wide as high";
        return nullptr;
    }
    std::unique_ptr<SkyEnvironment> sky(new SkyEnvironment());
    sky->pictures.push_back(std::move(panorama));
    return sky;
}

bool SkyEnvironment::colourAlong(const double*, const double direction[3], unsigned char rgb[3]) const
{
    const double x = direction[0], y = direction[1], z = direction[2];
    if (pictures.size() == 1) {
        const SkyPicture& panorama = pictures[0];
        const double longitude = std::atan2(x, -z), latitude = std::asin(std::clamp(y, -1.0, 1.0));
        const double u = 0.5 + longitude / (2 * pi), v = 0.5 - latitude / pi;
        sample(panorama, u * panorama.width, v * panorama.height, true, rgb);
        return true;
    }
    // The cube-map lookup on (x, y, -z): the map's +z is our front.
    const double lx = x, ly = y, lz = -z;
    const double ax = std::fabs(lx), ay = std::fabs(ly), az = std::fabs(lz);
    int face;
    double sc, tc, major;
    if (ax >= ay && ax >= az) {
        face = lx > 0 ? 0 : 1, major = ax, sc = lx > 0 ? -lz : lz, tc = -ly;
    } else if (ay >= az) {
        face = ly > 0 ? 2 : 3, major = ay, sc = lx, tc = ly > 0 ? lz : -lz;
    } else {
        face = lz > 0 ? 4 : 5, major = az, sc = lz > 0 ? lx : -lx, tc = -ly;
    }
    if (!(major > 0)) return false;
    const SkyPicture& picture = pictures[face];
    const double s = (sc / major + 1) / 2, t = (tc / major + 1) / 2;
    sample(picture, s * picture.width, t * picture.height, false, rgb);
    return true;
}

void skyFaceDirection(int face, double s, double t, double direction[3])
{
    const double sc = 2 * s - 1, tc = 2 * t - 1;
    double l[3];
    switch (face) {
    case 0:
        l[0] = 1, l[1] = -tc, l[2] = -sc;
        break;
    case 1:
        l[0] = -1, l[1] = -tc, l[2] = sc;
        break;
    case 2:
        l[0] = sc, l[1] = 1, l[2] = tc;
        break;
    case 3:
        l[0] = sc, l[1] = -1, l[2] = -tc;
        break;
    case 4:
        l[0] = sc, l[1] = -tc, l[2] = 1;
        break;
    default:
        l[0] = -sc, l[1] = -tc, l[2] = -1;
        break;
    }
    direction[0] = l[0], direction[1] = l[1], direction[2] = -l[2];
    normalise(direction);
}

void panoramaDirection(double u, double v, double direction[3])
{
    const double longitude = (u - 0.5) * 2 * pi, latitude = (0.5 - v) * pi;
    direction[0] = std::cos(latitude) * std::sin(longitude);
    direction[1] = std::sin(latitude);
    direction[2] = -std::cos(latitude) * std::cos(longitude);
}
