// sRGB transfer functions and tone curves.
#include "images/tone_mapping.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

// Turns stored samples into linear float light and back, one channel value at a time, so row and
// channel order carry over unchanged. Decoding goes through srgbToLinear. Encoding scales by the
// exposure, then applies applyCurve, linearToSrgb and rounding, in that order. Both directions
// allocate their output before converting a sample, and no state is kept between calls.
double srgbToLinear(double encoded)
{
    const double v = std::clamp(encoded, 0.0, 1.0);
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double linearToSrgb(double linear)
{
    const double v = std::clamp(linear, 0.0, 1.0);
    return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
}

namespace {

double applyCurve(double value, ToneCurve curve)
{
    // Written as a negated comparison because NaN fails value > 0, whereas a test for value <= 0
    // would let it through.
    if (!(value > 0)) return 0;  // negative and NaN values are black
    switch (curve) {
    case ToneCurve::clip:
        return std::min(value, 1.0);
    case ToneCurve::reinhard:
        return value / (1 + value);
    case ToneCurve::aces:
        // For large values the fraction approaches 2.51 / 2.43, about 1.03, hence the clamp.
        return std::clamp(value * (2.51 * value + 0.03) / (value * (2.43 * value + 0.59) + 0.14), 0.0, 1.0);
    }
    return std::min(value, 1.0);
}

}  // namespace

bool linearPicture(const Picture& source, Picture& linear)
{
    if (!allocatePicture(linear, source.width, source.height, SampleType::float32)) return false;
    const size_t values = size_t(source.width) * size_t(source.height) * 3;
    float* out = reinterpret_cast<float*>(linear.pixels.get());
    switch (source.sampleType) {
    case SampleType::uint8: {
        float table[256];
        // The result depends only on the sample, so 256 conversions serve the whole picture.
        for (int i = 0; i < 256; ++i) table[i] = float(srgbToLinear(i / 255.0));
        const unsigned char* in = source.pixels.get();
        for (size_t i = 0; i < values; ++i) out[i] = table[in[i]];
        break;
    }
    case SampleType::uint16: {
        std::vector<float> table(65536);
        for (int i = 0; i < 65536; ++i) table[size_t(i)] = float(srgbToLinear(i / 65535.0));
        const uint16_t* in = reinterpret_cast<const uint16_t*>(source.pixels.get());
        for (size_t i = 0; i < values; ++i) out[i] = table[in[i]];
        break;
    }
    case SampleType::float32:
        std::memcpy(out, source.pixels.get(), values * sizeof(float));
        break;
    }
    return true;
}

bool encodedPicture(const Picture& linear, SampleType type, const ToneMapping& mapping, Picture& encoded)
{
    // Refused before allocating, so encoded is left as it was.
    if (type == SampleType::float32 || linear.sampleType != SampleType::float32) return false;
    if (!allocatePicture(encoded, linear.width, linear.height, type)) return false;
    const size_t values = size_t(linear.width) * size_t(linear.height) * 3;
    const float* in = reinterpret_cast<const float*>(linear.pixels.get());
    const double scale = std::exp2(mapping.exposure);
    const double largest = type == SampleType::uint8 ? 255 : 65535;
    for (size_t i = 0; i < values; ++i) {
        // Adding 0.5 before floor rounds to nearest: linear 0.5 with clip and no exposure encodes
        // to about 0.7354, times 255 is 187.5, stored as 188. Full scale gives 255.5 and floors to
        // 255, so the cast fits.
        const double value = std::floor(linearToSrgb(applyCurve(in[i] * scale, mapping.curve)) * largest + 0.5);
        if (type == SampleType::uint8)
            encoded.pixels[i] = static_cast<unsigned char>(value);
        else
            reinterpret_cast<uint16_t*>(encoded.pixels.get())[i] = static_cast<uint16_t>(value);
    }
    return true;
}
