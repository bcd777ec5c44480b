// The Scene fixture: real data, the offscreen GL context, the fake clock.
#include "scene_fixture.h"
#include "core/input.h"
#include "core/load_error.h"

#include "app/gl_window.h"
#include "platform/platform_fake.h"
#include "support/gl_test_context.h"

#include <cstring>

namespace {

constexpr long long ticksPerSecond = 1000000;

}  // namespace

SceneFixture::SceneFixture()
{
    ensureGlContext();
    fakeReset();
    std::memset(keys, 0, sizeof(keys));
    loadError = 0;
    fakeSetPerformanceCounter(ticksPerSecond, counter);
}

SceneFixture::~SceneFixture()
{
    destroy();
    std::memset(keys, 0, sizeof(keys));
    loadError = 0;
    fakeReset();
}

bool SceneFixture::build()
{
    loadError = 0;
    // The new Scene is constructed before reset deletes an old one, so call destroy first when the
    // two must not overlap.
    scene.reset(new Scene);
    return loadError == 0;
}

void SceneFixture::destroy() { scene.reset(); }

void SceneFixture::frame(float framesPerSecond)
{
    // 50 frames per second advances the clock by 1000000 / 50 = 20000 ticks, and 0.1 by ten
    // seconds. A rate of 0 would divide by zero.
    counter += (long long)(ticksPerSecond / framesPerSecond);
    fakeSetPerformanceCounter(ticksPerSecond, counter);
    scene->framesPerSecond = framesPerSecond;
    scene->frame();
}
