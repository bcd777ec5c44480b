// The level pictures without GL: one decode per level on the row pool's
// threads, then the rescale the upload would make.
#include "raycast/mesh_pictures.h"

#include "geometry/dxf_mesh.h"
#include "images/picture_file.h"
#include "raycast/row_pool.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

int uploadedSide(int side)
{
    // Zero and negative sides must leave here: shifting 0 or -1 right never gives 1 or 3, so the
    // loop below would not end.
    if (side <= 1) return 1;
    // Halve down to 1 or 3, doubling the answer each time; 3 rounds up to 4.
    int power = 1;
    // The shift drops the low bits, so the two leading bits decide the rounding: 6 becomes 3 with
    // power 2 and gives 8, while 5 becomes 2, then 1 with power 4, and gives 4.
    for (int value = side;; value >>= 1, power *= 2) {
        if (value == 1) return power;
        if (value == 3) return power * 4;
    }
}

bool rescaleForUpload(const Picture& picture, Picture& uploaded)
{
    const int width = uploadedSide(picture.width), height = uploadedSide(picture.height);
    if (!allocatePicture(uploaded, width, height)) return false;
    // The sides already suit the upload, so the bytes are copied exactly. The single copy relies
    // on both pictures having the same row layout.
    if (width == picture.width && height == picture.height) {
        std::memcpy(uploaded.pixels.get(), picture.pixels.get(), picture.byteCount());
        return true;
    }
    // Each new texel covers (scaleX x scaleY) old texels; the old texels
    // along its edges count with the part of them it covers.
    const double scaleX = double(picture.width) / width, scaleY = double(picture.height) / height;
    // Running sums for one new row, three channels per texel, cleared and reused for each row.
    std::vector<double> sum(static_cast<size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        std::fill(sum.begin(), sum.end(), 0.0);
        const double low = y * scaleY, high = (y + 1) * scaleY;
        // Starts at the old row that holds `low`. The test against the height stops the loop when
        // rounding puts `high` just past the last row.
        for (int j = int(low); j < picture.height && j < high; ++j) {
            const double rowWeight = std::min<double>(j + 1, high) - std::max<double>(j, low);
            const unsigned char* row = picture.row(j);
            for (int x = 0; x < width; ++x) {
                const double left = x * scaleX, right = (x + 1) * scaleX;
                for (int i = int(left); i < picture.width && i < right; ++i) {
                    // The overlap of old texel i with the new one, in old texels. From 3 columns
                    // to 4, scaleX is 0.75, so new texel 1 spans 0.75 to 1.5 and takes 0.25 of
                    // column 0 and 0.5 of column 1.
                    const double weight = rowWeight * (std::min<double>(i + 1, right) - std::max<double>(i, left));
                    for (int k = 0; k < 3; ++k) sum[static_cast<size_t>(x) * 3 + k] += weight * row[i * 3 + k];
                }
            }
        }
        unsigned char* out = uploaded.row(y);
        const double area = scaleX * scaleY;
        // The weights of a texel add up to `area`, so the division makes the sum an average. The
        // cast drops the fraction, and the clamp catches rounding beyond the byte range.
        for (int x = 0; x < width * 3; ++x) out[x] = static_cast<unsigned char>(std::clamp(sum[x] / area, 0.0, 255.0));
    }
    return true;
}

bool readLevelPictures(const DxfMesh& mesh, const TextureFolder& folder, int wrap, std::vector<SampledImage>& pictures,
                       std::string& problem)
{
    pictures.clear();
    // Sized before the pool starts, so that each task writes its own element and no vector grows
    // while others use it. Skipped levels keep their empty entry.
    pictures.resize(DxfMesh::levelCount);
    std::vector<int> levels;
    for (int i = 0; i < DxfMesh::levelCount; ++i)
        if (mesh.levels[i].faceCount > 0 && mesh.levels[i].named && hasImageExtension(mesh.levels[i].name))
            levels.push_back(i);
    // What became of each level's picture, decided on the pool's threads and
    // reported here, in level order.
    struct Outcome {
        std::string path, cause;
        bool missing = false;
    };
    std::vector<Outcome> outcomes(levels.size());
    // `n` counts the entries of `levels`, not the mesh's levels: outcomes are indexed by n,
    // pictures by levels[n].
    castRowsOnAllCores(static_cast<int>(levels.size()), 0, [&](int n) {
        const DxfLevel& level = mesh.levels[levels[n]];
        Outcome& outcome = outcomes[n];
        outcome.path = findTextureFile(folder.path, level.name);
        if (outcome.path.empty()) {
            outcome.missing = true;
            return;
        }
        PictureResult read = loadPicture(outcome.path, texturePictureLimits);
        if (!read) {
            // The cause must not stay empty: the report below takes an empty cause without
            // `missing` as success.
            outcome.cause = read.cause.empty() ? "the picture can't be read" : read.cause;
            return;
        }
        SampledImage& sampled = pictures[levels[n]];
        if (!rescaleForUpload(read.picture, sampled.picture)) {
            outcome.cause = "not enough memory for the picture";
            return;
        }
        sampled.wrapS = sampled.wrapT = wrap;
    });
    // Going through the outcomes in level order makes the reported problem the same whichever
    // thread finished first.
    for (size_t n = 0; n < levels.size(); ++n) {
        const Outcome& outcome = outcomes[n];
        if (!outcome.missing && outcome.cause.empty()) continue;
        const char* name = mesh.levels[levels[n]].name;
        const std::string where = folder.path.empty() ? "the working directory" : folder.path;
        const std::string what = outcome.missing ? "the layer's picture " + std::string(name) + " is not in " + where
                                                 : outcome.path + ": " + outcome.cause;
        // The program's own data stops at the first problem, with the pictures read so far still
        // in `pictures`. User files go on, with one warning for each failed level.
        if (!folder.userFiles) {
            problem = what;
            return false;
        }
        std::fprintf(stderr, "lumivane: warning: %s; the layer is drawn untextured\n", what.c_str());
    }
    return true;
}
