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

// The exit status of a capture stopped by an interrupt or termination signal.
constexpr int interruptedStatus = 130;

// Runs the capture the options ask for. `scene` is a fully built Scene whose
// GL context is current, or null for the ray cast. Prints "wrote PATH" per
// map, then the time taken reading the sky or environment, computing the
// maps and writing the files, on standard output; problems and the progress
// on standard error. A signal stops it between rows: the maps written before
// stay whole, the one begun is dropped, and "capture interrupted" goes to
// standard error. Returns the process exit status: 0 when every file was
// written, interruptedStatus when a signal stopped it, 1 otherwise.
int runBatchCapture(Scene* scene, const ProgramOptions& options);
