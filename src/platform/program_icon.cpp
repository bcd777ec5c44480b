// The mirror-ball icon's pixels.
#include "platform/program_icon.h"

#include <cmath>

// Maps each pixel centre into a square from -1 to 1 and shades the unit disc inside it as a sphere
// seen straight on. The height of the mirrored view ray picks the sky or the ground colour, which
// is darkened towards the rim before the highlight is added. The buffer must hold 32 * 32 * 4 =
// 4096 bytes.
void programIconPixels(unsigned char* rgba)
{
    const int size = programIconSide;
    for (int row = 0; row < size; ++row)
        for (int column = 0; column < size; ++column) {
            double x = (column + 0.5) / (size / 2.0) - 1, y = 1 - (row + 0.5) / (size / 2.0);
            double r2 = x * x + y * y;
            unsigned char* pixel = rgba + (row * size + column) * 4;
            if (r2 > 1) {
                pixel[0] = pixel[1] = pixel[2] = pixel[3] = 0;
                continue;
            }
            double z = std::sqrt(1 - r2);
            // For the view ray (0, 0, -1) and the normal (x, y, z), d - 2(d.n)n has the y
            // component 2yz: y = z = 0.707 gives 1, straight up.
            double reflectedY = 2 * y * z;  // up component of the reflected view ray
            double red, green, blue;
            if (reflectedY > 0)
                red = 0.35 + 0.3 * (1 - reflectedY), green = 0.55 + 0.3 * (1 - reflectedY), blue = 0.95;
            else
                red = 0.25, green = 0.55 + 0.2 * reflectedY, blue = 0.2;
            double highlight = std::exp(-((x + 0.35) * (x + 0.35) + (y - 0.4) * (y - 0.4)) * 18);
            double rim = 0.75 + 0.25 * z;
            auto channel = [&](double value) {
                double v = value * rim + highlight;
                return static_cast<unsigned char>(v >= 1 ? 255 : v <= 0 ? 0 : v * 255);
            };
            pixel[0] = channel(red);
            pixel[1] = channel(green);
            pixel[2] = channel(blue);
            pixel[3] = 255;
        }
}
