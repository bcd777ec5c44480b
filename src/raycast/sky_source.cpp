// Sky sources: the face pictures or the panorama read (JPEG and PNG through the
// picture decoders, with size checks before any pixel memory), and bilinear
// lookups by direction.
#include "raycast/sky_source.h"

#include "images/jpeg_decoder.h"
#include "images/picture_file.h"
#include "platform/file_access.h"

#include <algorithm>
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

bool canOpen(const std::string& path)
{
    std::FILE* file = openRegularFile(path.c_str(), "rb");
    if (!file) return false;
    std::fclose(file);
    return true;
}

// The refusal of a sky picture in one line that names the file.
std::string skyProblem(const std::string& path, PictureFormat format, const PictureResult& read)
{
    if (read.refusal == PictureRefusal::cantOpen) return "can't open " + path;
    if (format == PictureFormat::jpeg)
        return path + " is not a readable JPEG picture, or larger than " + std::to_string(maxJpegSide) + " a side";
    const std::string size = std::to_string(read.width) + " x " + std::to_string(read.height);
    switch (read.refusal) {
    case PictureRefusal::tooLarge:
        return path + " is " + size + " pixels, more than the " + std::to_string(maxSkyPixels) +
               " a sky picture may have";
    case PictureRefusal::claimsMore:
        return path + " claims " + size + " pixels, more than its " + std::to_string(read.fileBytes) +
               " bytes can hold";
    case PictureRefusal::noMemory:
        return "not enough memory for the " + size + " pixels of " + path;
    case PictureRefusal::damaged:
        return path + " is damaged (" + read.cause + ")";
    default:
        return path + " is not a readable PNG picture (" + read.cause + ")";
    }
}

// Bilinear sample at (x, y) in pixel units from the top-left corner; columns
// wrap when `wrapColumns` (the panorama's longitude), otherwise both clamp.
void sample(const Picture& picture, double x, double y, bool wrapColumns, unsigned char rgb[3])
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
            // Rows are held bottom first; y counts from the top.
            const unsigned char* p = picture.row(picture.height - 1 - js[y2]) + static_cast<size_t>(is[x2]) * 3;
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

PictureResult readSkyPicture(const std::string& path)
{
    const PictureFormat format = pictureFormatOfName(path);
    if (format != PictureFormat::jpeg && format != PictureFormat::png)
        return refusedPicture(PictureRefusal::notPicture, path + " is neither a .jpg nor a .png picture");
    std::FILE* file = openRegularFile(path.c_str(), "rb");
    if (!file) return refusedPicture(PictureRefusal::cantOpen, "can't open " + path);
    PictureResult read = readPicture(file, format, format == PictureFormat::jpeg ? skyJpegLimits : skyPngLimits);
    std::fclose(file);
    if (!read) read.cause = skyProblem(path, format, read);
    return read;
}

std::unique_ptr<SkyEnvironment> SkyEnvironment::fromFaces(const std::string& folder, std::string& problem)
{
    // The first naming with any face present is the folder's naming; all six must be there.
    const std::string base = folder.empty() || isPathSeparator(folder.back()) ? folder : folder + "/";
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
        std::vector<Picture> faces(6);
        for (int face = 0; face < 6; ++face) {
            if (paths[face].empty()) {
                problem = "the face " + base + skyFaceNames[naming][face] + ".jpg (or .png) is missing";
                return nullptr;
            }
            PictureResult read = readSkyPicture(paths[face]);
            if (!read) {
                problem = read.cause;
                return nullptr;
            }
            faces[face] = std::move(read.picture);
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
    PictureResult read = readSkyPicture(path);
    if (!read) {
        problem = read.cause;
        return nullptr;
    }
    Picture& picture = read.picture;
    if (picture.width != 2 * picture.height) {
        problem = "the panorama " + path + " is " + std::to_string(picture.width) + " x " +
                  std::to_string(picture.height) + " pixels; it must be twice as wide as high";
        return nullptr;
    }
    return fromPanoramaPicture(std::move(picture), problem);
}

std::unique_ptr<SkyEnvironment> SkyEnvironment::fromFacePictures(std::vector<Picture> faces, std::string& problem)
{
    if (faces.size() != 6) {
        problem = "a sky needs six faces";
        return nullptr;
    }
    for (const Picture& face : faces)
        if (face.width < 1 || face.height < 1 || !face.pixels || face.sampleType != SampleType::uint8 ||
            face.rowBytes != face.width * 3) {
            problem = "a face picture is empty";
            return nullptr;
        }
    std::unique_ptr<SkyEnvironment> sky(new SkyEnvironment());
    sky->pictures = std::move(faces);
    return sky;
}

std::unique_ptr<SkyEnvironment> SkyEnvironment::fromPanoramaPicture(Picture panorama, std::string& problem)
{
    if (panorama.width < 2 || panorama.width != 2 * panorama.height || !panorama.pixels ||
        panorama.sampleType != SampleType::uint8 || panorama.rowBytes != panorama.width * 3) {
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
        const Picture& panorama = pictures[0];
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
    const Picture& picture = pictures[face];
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
