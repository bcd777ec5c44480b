// Batch mode: compute the single map or the six maps from data/ without a
// person at the screen, write the raw files and report the outcome.
#pragma once

class Scene;

// Runs the capture on a fully built Scene whose GL context is current.
// Returns the process exit status: 0 when every file was written.
int runBatchCapture(Scene& scene, bool sixMaps);
