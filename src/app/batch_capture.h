// Batch mode: compute the single map or the six maps without a person at the
// screen, from the Scene's environment or from a sky given on the command
// line, write the map files and report the outcome.
#pragma once

struct ProgramOptions;
class Scene;

// True when the capture needs a window, a GL context and the Scene: the
// per-texel method. The ray cast reads the sky or the environment's files
// itself and opens no window.
bool batchCaptureNeedsScene(const ProgramOptions& options);

// Runs the capture the options ask for. `scene` is a fully built Scene whose
// GL context is current, or null for the ray cast. Prints "wrote PATH" per
// map, then the time taken reading the sky or environment, computing the
// maps and writing the files, on standard output; problems on standard error. Returns
// the process exit status: 0 when every file was written, 1 otherwise.
int runBatchCapture(Scene* scene, const ProgramOptions& options);
