// A Scene built from the real data files on the test's GL context, with the
// fake clock stepped so that every frame lasts exactly as long as asked.
#pragma once

#include "scene/scene.h"

#include <memory>

class SceneFixture {
public:
    // Resets keys, loadError, the fake platform and the clock; does not touch frameState.
    SceneFixture();
    ~SceneFixture();

    // Builds the Scene in the current directory; false when loadError was set.
    bool build();
    void destroy();
    // One frame after which framesPerSecond equals framesPerSecond, whatever
    // the wall clock did; the frame's own motion uses the value set before.
    void frame(float framesPerSecond = 50);

    std::unique_ptr<Scene> scene;

private:
    long long counter = 1000000;
};
