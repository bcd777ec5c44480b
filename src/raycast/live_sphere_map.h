// LiveSphereMap: a sphere map that follows the viewer. A worker thread ray
// casts the map of each new camera turn while the frame that asked for it
// draws, and the next frame uploads it into one texture: the reflection is at
// most one frame behind a turning camera, and the camera's own once it stops.
#pragma once

#include "raycast/ray_cast_capture.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class LiveSphereMap {
public:
    // Makes the texture (size x size RGBA, clamped, linear filters) in the
    // current GL context and starts the worker, whose casts use `castThreads`
    // threads (0: one per core). Changes the GL_TEXTURE_2D binding. Without a
    // worker (no thread to be had) every map is cast in the frame that asks.
    LiveSphereMap(std::unique_ptr<MapEnvironment> environment, int size, int castThreads = 0);
    // Stops the worker, after the cast it is on, and deletes the texture (the
    // context must still be current).
    ~LiveSphereMap();
    LiveSphereMap(const LiveSphereMap&) = delete;
    LiveSphereMap& operator=(const LiveSphereMap&) = delete;

    // Called by the frame on the GL thread before it draws. Waits for the map
    // the worker is casting (an earlier frame's turn), uploads it
    // (glTexSubImage2D), and hands the worker `turn` unless that map is the
    // one of `turn`. The first call casts and uploads the map of `turn`
    // itself. Returns the texture, bound to GL_TEXTURE_2D.
    unsigned int update(const MapTurn& turn);
    // Returns once the worker is between casts (the map it finished waits for
    // the next update): for a step of the frame that casts on every core
    // itself, since while the worker casts it holds the row pool's helpers.
    void waitForCast();
    unsigned int texture() const { return texture_; }
    // Maps uploaded so far.
    long long uploads() const { return uploads_; }

private:
    void castWhenAsked();
    void cast(const MapTurn& turn);
    void upload();

    std::unique_ptr<MapEnvironment> environment;
    const int size;
    const int castThreads;
    unsigned int texture_ = 0;
    long long uploads_ = 0;
    MapTurn shownTurn;  // the turn whose map the texture holds
    bool haveMap = false;
    std::vector<unsigned char> rgba;  // the cast, as the texture keeps it

    // The worker is asked for one turn at a time; while `asked` is set only
    // the worker touches rgba, and once it is clear only the frame.
    std::mutex lock;
    std::condition_variable changed;
    MapTurn askedTurn;
    bool asked = false;     // the worker has askedTurn to cast
    bool finished = false;  // rgba holds the map of askedTurn, not yet uploaded
    bool stopping = false;
    std::thread worker;
};
