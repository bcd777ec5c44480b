// Placeholder until the batch capture exists.
#include "app/batch_capture.h"

#include <cstdio>

int runBatchCapture(Scene&, bool)
{
    std::fprintf(stderr, "lumivane: map capture is not available in this build\n");
    return 1;
}
