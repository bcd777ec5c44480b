// LiveSphereMap: one worker thread (which spreads each map over its share of
// the cores) and three buffers: the one being computed, the last finished one
// and the one the frame uploads, exchanged under one lock.
#include "raycast/live_sphere_map.h"

#include <GL/gl.h>

#include <algorithm>

namespace {

// A quarter of the cores compute the map; the rest stay with the frame and
// the software GL's own drawing threads, which the frame rate depends on (on
// 15 cores: about 90 maps a second at 256 x 256, 60% of the frame rate kept;
// with half of the cores the maps come faster but the frames slow below half).
int workerThreads()
{
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::max(1, cores / 4);
}

}  // namespace

LiveSphereMap::LiveSphereMap(std::unique_ptr<MapEnvironment> environment, int size)
    : environment(std::move(environment)), size(size), threads(workerThreads())
{
    const size_t bytes = static_cast<size_t>(size) * size * 3;
    finished.assign(bytes, 0);
    working.assign(bytes, 0);
    shown.assign(bytes, 0);
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, size, size, 0, GL_RGB, GL_UNSIGNED_BYTE, shown.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    worker = std::thread(&LiveSphereMap::work, this);
}

LiveSphereMap::~LiveSphereMap()
{
    {
        std::lock_guard<std::mutex> guard(lock);
        stopping = true;
    }
    changed.notify_all();
    worker.join();
    glDeleteTextures(1, &texture_);
}

void LiveSphereMap::work()
{
    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
        changed.wait(guard, [&] { return stopping || pending; });
        if (stopping) return;
        const MapTurn turn = requested;
        pending = false;
        busy = true;
        guard.unlock();
        castSphereMap(*environment, size, Vec3(0, 0, 0), turn, working.data(), threads);
        guard.lock();
        std::swap(working, finished);
        finishedReady = true;
        busy = false;
        changed.notify_all();
    }
}

void LiveSphereMap::upload(const std::vector<unsigned char>& map)
{
    glBindTexture(GL_TEXTURE_2D, texture_);
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, size, size, GL_RGB, GL_UNSIGNED_BYTE, map.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    ++uploads_;
}

unsigned int LiveSphereMap::update(const MapTurn& turn)
{
    if (first) {
        first = false;
        castSphereMap(*environment, size, Vec3(0, 0, 0), turn, shown.data(), threads + 1);
        upload(shown);
        lastAsked = turn;
        haveAsked = true;
    } else {
        bool fresh = false;
        {
            std::lock_guard<std::mutex> guard(lock);
            if (finishedReady) {
                std::swap(finished, shown);
                finishedReady = false;
                fresh = true;
            }
        }
        if (fresh) upload(shown);
    }
    // A camera that has not turned needs no new map.
    if (!haveAsked || !std::equal(&turn.m[0][0], &turn.m[0][0] + 9, &lastAsked.m[0][0])) {
        lastAsked = turn;
        haveAsked = true;
        {
            std::lock_guard<std::mutex> guard(lock);
            requested = turn;
            pending = true;
        }
        changed.notify_all();
    }
    glBindTexture(GL_TEXTURE_2D, texture_);
    return texture_;
}

void LiveSphereMap::waitForRequested()
{
    std::unique_lock<std::mutex> guard(lock);
    changed.wait(guard, [&] { return stopping || (!pending && !busy); });
}
