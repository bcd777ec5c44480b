// LiveSphereMap: the frame waits for the map of the turn it handed the worker
// a frame before, uploads it, and hands over its own; so the cast overlaps the
// drawing instead of delaying it, and a map is never more than a frame old.
#include "raycast/live_sphere_map.h"

#include <GL/gl.h>

#include <algorithm>
#include <system_error>

namespace {

bool sameTurn(const MapTurn& a, const MapTurn& b) { return std::equal(&a.m[0][0], &a.m[0][0] + 9, &b.m[0][0]); }

}  // namespace

LiveSphereMap::LiveSphereMap(std::unique_ptr<MapEnvironment> environment, int size, int castThreads)
    : environment(std::move(environment)),
      size(size),
      castThreads(castThreads),
      rgba(static_cast<size_t>(size) * size * 4, 255)
{
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // RGBA is what the software GL keeps a texture in, so an upload is a copy;
    // from RGB it would convert texel by texel on the frame's thread.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    try {
        worker = std::thread(&LiveSphereMap::castWhenAsked, this);
    } catch (const std::system_error&) {
        // No worker: update casts every map itself.
    }
}

LiveSphereMap::~LiveSphereMap()
{
    if (worker.joinable()) {
        {
            std::lock_guard<std::mutex> guard(lock);
            stopping = true;
        }
        changed.notify_all();
        worker.join();
    }
    glDeleteTextures(1, &texture_);
}

void LiveSphereMap::castWhenAsked()
{
    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
        changed.wait(guard, [&] { return stopping || asked; });
        if (stopping) return;
        const MapTurn turn = askedTurn;
        guard.unlock();
        cast(turn);
        guard.lock();
        asked = false;
        finished = true;
        changed.notify_all();
    }
}

// Casts the map of `turn` into rgba (rows bottom first, alpha 255): each row
// widened by the thread that casts it.
void LiveSphereMap::cast(const MapTurn& turn)
{
    castSphereMap(*environment, size, Vec3(0, 0, 0), turn, rgba.data(), castThreads, nullptr, 4);
}

void LiveSphereMap::upload()
{
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, size, size, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    ++uploads_;
}

void LiveSphereMap::waitForCast()
{
    std::unique_lock<std::mutex> guard(lock);
    changed.wait(guard, [&] { return !asked; });
}

unsigned int LiveSphereMap::update(const MapTurn& turn)
{
    glBindTexture(GL_TEXTURE_2D, texture_);
    // The first map, and every map without a worker, is the frame's own.
    if (!haveMap || !worker.joinable()) {
        if (haveMap && sameTurn(turn, shownTurn)) return texture_;
        cast(turn);
        upload();
        shownTurn = turn;
        haveMap = true;
        return texture_;
    }
    // The map asked for a frame before is waited for, so none shown is older.
    std::unique_lock<std::mutex> guard(lock);
    changed.wait(guard, [&] { return !asked; });
    if (finished) {
        upload();
        shownTurn = askedTurn;
        finished = false;
    }
    // A camera that has not turned since needs no new map.
    if (!sameTurn(turn, shownTurn)) {
        askedTurn = turn;
        asked = true;
        guard.unlock();
        changed.notify_all();
    }
    return texture_;
}
