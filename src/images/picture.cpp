// Picture memory and refusals.
#include "images/picture.h"

#include <utility>

int sampleBytes(SampleType type)
{
    switch (type) {
    case SampleType::uint8:
        return 1;
    case SampleType::uint16:
        return 2;
    case SampleType::float32:
        return 4;
    }
    // Reached only by a value outside the three enumerators, which the switch has already
    // answered.
    return 1;
}

bool allocatePicture(Picture& picture, int width, int height, SampleType type)
{
    // Emptying the picture first frees its old pixels before new ones are reserved, and both
    // failure returns below then leave it empty.
    picture = Picture();
    if (width < 1 || height < 1) return false;
    // The cast comes first so that the product is computed in size_t: 4096 float32 pixels take
    // 4096 x 3 x 4 = 49152 bytes.
    const size_t rowBytes = static_cast<size_t>(width) * 3 * sampleBytes(type);
    auto* bytes = static_cast<unsigned char*>(std::malloc(rowBytes * static_cast<size_t>(height)));
    if (!bytes) return false;
    picture.pixels.reset(bytes);
    picture.width = width;
    picture.height = height;
    picture.rowBytes = int(rowBytes);
    picture.sampleType = type;
    return true;
}

PictureResult refusedPicture(PictureRefusal refusal, std::string cause)
{
    PictureResult result;
    result.refusal = refusal;
    result.cause = std::move(cause);
    return result;
}
