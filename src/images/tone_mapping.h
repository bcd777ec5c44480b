// Colour values between the files and linear light: sRGB decoding of 8- and
// 16-bit samples, and the way back for 8- and 16-bit output with an exposure
// and a tone curve.
#pragma once

#include "images/picture.h"

// The curve that brings linear values above 1 into the displayable range
// before sRGB encoding.
enum class ToneCurve {
    clip,      // values above 1 become 1 (the default: a picture from an 8-bit sky comes back unchanged)
    reinhard,  // x / (1 + x) on each channel
    aces,      // the fitted ACES filmic curve (Narkowicz 2015) on each channel
};

struct ToneMapping {
    double exposure = 0;  // EV: linear values are multiplied by 2^exposure first
    ToneCurve curve = ToneCurve::clip;
};

// sRGB-encoded value (0..1) to linear light, and back (both clamp to 0..1).
double srgbToLinear(double encoded);
double linearToSrgb(double linear);

// The picture's samples as linear float: 8- and 16-bit samples are sRGB
// decoded, float samples copied. False when there is no memory.
bool linearPicture(const Picture& source, Picture& linear);
// A linear float picture as 8- or 16-bit sRGB samples after exposure and
// curve; each value is rounded to the nearest step. False when there is no
// memory or `type` is float32.
bool encodedPicture(const Picture& linear, SampleType type, const ToneMapping& mapping, Picture& encoded);
