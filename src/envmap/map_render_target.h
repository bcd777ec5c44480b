// Where a computed map is drawn: the lower-left corner of the window's back
// buffer when the drawable covers it whole, otherwise an offscreen
// framebuffer object when the GL offers one. A map is never read from pixels
// that lie outside the drawable.
#pragma once

#include <string>

class MapRenderTarget {
public:
    // Chooses and, for an offscreen target, creates and binds the framebuffer
    // for drawing and reading. Needs a current GL context.
    MapRenderTarget(int width, int height);
    // Binds the framebuffer that was bound before and deletes its own.
    ~MapRenderTarget();
    MapRenderTarget(const MapRenderTarget&) = delete;
    MapRenderTarget& operator=(const MapRenderTarget&) = delete;

    // False when neither the back buffer nor an offscreen framebuffer can hold
    // the map; problem() then says why.
    bool ready() const { return problem_.empty(); }
    bool offscreen() const { return framebuffer != 0; }
    const std::string& problem() const { return problem_; }

private:
    bool createFramebuffer(int width, int height);

    std::string problem_;
    unsigned int framebuffer = 0;
    unsigned int colorBuffer = 0;
    unsigned int depthBuffer = 0;
    int previousFramebuffer = 0;
};
