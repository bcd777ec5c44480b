// GL function lookup and drawable size, on SDL2; the same in both front ends.
#include "platform/gl_query.h"

#include <SDL2/SDL.h>

void* glProcAddress(const char* name) { return name ? SDL_GL_GetProcAddress(name) : nullptr; }

bool currentDrawableSize(int& width, int& height)
{
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    if (!window || !SDL_GL_GetCurrentContext()) return false;
    SDL_GL_GetDrawableSize(window, &width, &height);
    return true;
}
