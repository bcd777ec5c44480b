// LiveSphereMap: a sphere map that follows the viewer. Each frame whose camera
// has turned ray casts the map for its own turn on every core before it
// draws, and uploads it into one texture: the reflection is never a frame
// behind the camera.
#pragma once

#include "raycast/ray_cast_capture.h"

#include <memory>
#include <vector>

class LiveSphereMap {
public:
    // Makes the texture (size x size, clamped, linear filters) in the current
    // GL context. Changes the GL_TEXTURE_2D binding.
    LiveSphereMap(std::unique_ptr<MapEnvironment> environment, int size);
    // Deletes the texture (the context must still be current).
    ~LiveSphereMap();
    LiveSphereMap(const LiveSphereMap&) = delete;
    LiveSphereMap& operator=(const LiveSphereMap&) = delete;

    // Called by the frame on the GL thread before it draws: casts the map of
    // `turn` and uploads it (glTexSubImage2D), unless the last call asked for
    // the same turn, whose map the texture already holds. Returns the
    // texture, bound to GL_TEXTURE_2D.
    unsigned int update(const MapTurn& turn);
    unsigned int texture() const { return texture_; }
    // Maps uploaded so far.
    long long uploads() const { return uploads_; }

private:
    std::unique_ptr<MapEnvironment> environment;
    const int size;
    unsigned int texture_ = 0;
    long long uploads_ = 0;
    MapTurn lastTurn;  // the turn whose map the texture holds
    bool haveMap = false;
    std::vector<unsigned char> map;
};
