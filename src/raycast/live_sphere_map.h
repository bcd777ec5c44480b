// LiveSphereMap: a sphere map that follows the viewer. A worker thread ray
// casts the map for the latest turn asked for while the frame draws with the
// last one finished; the frame uploads finished maps into one texture.
#pragma once

#include "raycast/ray_cast_capture.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class LiveSphereMap {
public:
    // Makes the texture (size x size, clamped, linear filters) in the current
    // GL context and starts the worker. Changes the GL_TEXTURE_2D binding.
    LiveSphereMap(std::unique_ptr<MapEnvironment> environment, int size);
    // Stops the worker, waits for it, deletes the texture (the context must
    // still be current).
    ~LiveSphereMap();
    LiveSphereMap(const LiveSphereMap&) = delete;
    LiveSphereMap& operator=(const LiveSphereMap&) = delete;

    // Called by the frame on the GL thread: uploads the newest finished map
    // (glTexSubImage2D) and asks the worker for the map of `turn`. The first
    // call computes its map at once, so the first frame shows the right map;
    // later calls never wait for the worker. Returns the texture, bound to
    // GL_TEXTURE_2D.
    unsigned int update(const MapTurn& turn);
    unsigned int texture() const { return texture_; }
    // Maps uploaded so far, the first one included.
    long long uploads() const { return uploads_; }
    // Waits until the map asked for last is finished (tests use it to see a
    // given turn's map); the next update uploads it.
    void waitForRequested();

private:
    void work();
    void upload(const std::vector<unsigned char>& map);

    std::unique_ptr<MapEnvironment> environment;
    const int size;
    const int threads;  // the worker's share of the cores
    unsigned int texture_ = 0;
    long long uploads_ = 0;
    bool first = true;
    MapTurn lastAsked;  // the frame's last request
    bool haveAsked = false;

    std::mutex lock;
    std::condition_variable changed;
    MapTurn requested;           // the turn the worker computes next
    bool pending = false;        // a request the worker has not taken yet
    bool busy = false;           // the worker is computing
    bool finishedReady = false;  // `finished` holds a map not uploaded yet
    bool stopping = false;
    std::vector<unsigned char> finished;  // under the lock
    std::vector<unsigned char> working;   // the worker's own
    std::vector<unsigned char> shown;     // the frame's own
    std::thread worker;
};
