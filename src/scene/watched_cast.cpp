// The watched ray cast: the cast's own thread, the watcher's progress.
#include "scene/watched_cast.h"

#include <chrono>
#include <future>
#include <system_error>

bool castWatched(const MapEnvironment& environment, int size, MapOrientation orientation,
                 std::vector<unsigned char>& bottomFirst, CaptureProgress& progress, int threads)
{
    const MapTurn turn = orientationMapTurn(orientation);
    CastWatch watch;
    std::future<bool> cast;
    try {
        cast = std::async(std::launch::async, [&] {
            return castSphereMap(environment, size, Vec3(0, 0, 0), turn, bottomFirst.data(), threads, &watch);
        });
    } catch (const std::system_error&) {
        // No thread to spare for the cast: it runs here, unwatched.
        return castSphereMap(environment, size, Vec3(0, 0, 0), turn, bottomFirst.data(), threads);
    }
    while (cast.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        if (!progress.keepGoing(double(watch.rowsDone.load()) / size)) watch.stop = true;
    return cast.get();
}
