// A sphere map ray cast on a thread of its own while the calling thread
// watches it: shows the progress, pumps the window's messages and stops the
// cast when asked (ESC, a close request). Used by the batch capture and by
// U and I where they cast their maps.
#pragma once

#include "envmap/capture_progress.h"
#include "geometry/map_orientation.h"
#include "raycast/ray_cast_capture.h"

#include <vector>

// Casts the size x size map for `orientation` into `bottomFirst` (resized by
// the caller) on `threads` threads (0: one per core). False when `progress`
// stopped it. Without a thread to spare the cast runs on this one, unwatched.
bool castWatched(const MapEnvironment& environment, int size, MapOrientation orientation,
                 std::vector<unsigned char>& bottomFirst, CaptureProgress& progress, int threads);
