// The sphere map's disc and its rim padding.
#include "geometry/map_disc.h"

#include <cmath>
#include <cstring>

namespace {

// The texel on the disc nearest to the point (x, y) of the unit circle: of
// the four texels around the point, the nearest one on the disc; when none
// of them is (a rim passing between texel centres), the same a step further
// in along the radius. False when the disc holds no texel.
bool nearestRimTexel(double x, double y, int size, int& column, int& row)
{
    const double scale = (size - 1) / 2.0;
    for (double inward = 0;; inward += 0.5) {
        const double reach = std::fmax(0.0, 1 - inward / scale);
        const double u = (x * reach + 1) * scale, v = (y * reach + 1) * scale;
        const int c0 = static_cast<int>(std::floor(u)), r0 = static_cast<int>(std::floor(v));
        double best = -1;
        for (int r = r0; r <= r0 + 1; ++r)
            for (int c = c0; c <= c0 + 1; ++c) {
                double px, py;
                if (c < 0 || r < 0 || c >= size || r >= size || !mapDiscPoint(c, r, size, px, py)) continue;
                const double distance = (c - u) * (c - u) + (r - v) * (r - v);
                if (best < 0 || distance < best) best = distance, column = c, row = r;
            }
        if (best >= 0) return true;
        if (reach == 0) return false;
    }
}

}  // namespace

void padMapRim(unsigned char* bottomFirst, int size, int pixelBytes)
{
    if (size < 2) return;
    const size_t rowBytes = static_cast<size_t>(size) * pixelBytes;
    for (int r = 0; r < size; ++r)
        for (int c = 0; c < size; ++c) {
            double x, y;
            if (mapDiscPoint(c, r, size, x, y)) continue;
            // Outside the disc the nearest point of the rim lies along the radius.
            const double radius = std::sqrt(x * x + y * y);
            int column = 0, row = 0;
            if (!nearestRimTexel(x / radius, y / radius, size, column, row)) continue;
            std::memcpy(bottomFirst + r * rowBytes + static_cast<size_t>(c) * pixelBytes,
                        bottomFirst + row * rowBytes + static_cast<size_t>(column) * pixelBytes, pixelBytes);
        }
}
