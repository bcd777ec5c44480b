// Chrome pictures: a vertical reflection gradient with a highlight.
#include "chrome.h"

#include <cmath>

// Each pixel's colour depends on its height, shifted up or down by a sine wave across the width,
// which picks a place in the sky, horizon or floor gradient; a white spot is blended over last.
Picture makeChrome(int size, int variant)
{
    Picture picture(size, size);
    const Colour sky{0.78f, 0.86f, 0.98f}, skyHigh{0.42f, 0.56f, 0.80f};
    const Colour horizon{0.16f, 0.16f, 0.20f}, floorNear{0.46f, 0.40f, 0.34f}, floorFar{0.30f, 0.26f, 0.22f};
    for (int row = 0; row < size; ++row)
        for (int x = 0; x < size; ++x) {
            const double v = (row + 0.5) / size, u = (x + 0.5) / size;  // v = 0 at the top
            const double bend = 0.04 * std::sin(u * 3.14159265358979 * (variant ? 3.0 : 2.0));
            const double h = v + bend;
            Colour c;
            // Sky turns to horizon within 0.06, so h = 0.53 is half way; at 0.56 the colour jumps
            // to floorFar, leaving a hard edge.
            if (h < 0.5)
                c = mix(skyHigh, sky, float(h / 0.5));
            else if (h < 0.56)
                c = mix(sky, horizon, float((h - 0.5) / 0.06));
            else
                c = mix(floorFar, floorNear, float((h - 0.56) / 0.44));
            const double dx = u - (variant ? 0.35 : 0.3), dy = v - 0.25;
            const float highlight = float(std::exp(-(dx * dx + dy * dy) / 0.012));
            c = mix(c, Colour{1, 1, 1}, 0.8f * highlight);
            picture.set(x, row, c);
        }
    return picture;
}
