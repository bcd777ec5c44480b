// Batch mode: compute the single map or the six maps without a person at the
// screen, from the Scene's environment or from a sky given on the command
// line, write the map files and report the outcome.
#pragma once

struct ProgramOptions;
class Scene;

// True when the options name a sky (--faces or --panorama): the capture then
// needs no window and no Scene.
bool batchCaptureUsesSky(const ProgramOptions& options);

// The exit status of a capture stopped by an interrupt or termination signal.
constexpr int interruptedStatus = 130;

// Runs the capture the options ask for. `scene` is a fully built Scene whose
// GL context is current, or null for a sky. Prints "wrote PATH" per map and
// the capture time on standard output, problems and the progress on standard
// error. A signal stops it between rows: the maps written before stay whole,
// the one begun is dropped, and "capture interrupted" goes to standard error.
// Returns the process exit status: 0 when every file was written,
// interruptedStatus when a signal stopped it, 1 otherwise.
int runBatchCapture(Scene* scene, const ProgramOptions& options);
