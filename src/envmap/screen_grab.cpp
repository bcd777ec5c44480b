// The screen grab: the frame just drawn, saved as the next numbered raw file.
#include "core/settings.h"
#include "envmap/sphere_map_capture.h"

#include "envmap/raw_image_file.h"
#include "platform/platform.h"

void grabScreen()
{
    // A configured size the window system could never give is not read at all.
    if (screenWidth < 1 || screenHeight < 1 || screenWidth > maxWindowSide || screenHeight > maxWindowSide) return;
    // The grab is silent: a failure leaves nothing behind and the frame goes on.
    saveFramebufferRegion(nextScreenFileName(), screenWidth, screenHeight);
}
