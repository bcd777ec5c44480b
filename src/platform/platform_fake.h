// Controls of the test implementation of the platform layer (platform_fake):
// records message boxes and answers them from a script, injects failures at
// each step of window and context creation and release, steps a fake clock.
// Windows and GL contexts are real (the window system run headless on Mesa).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct RecordedMessageBox {
    std::string text;
    std::string caption;
    unsigned flags;
    bool hasOwner;
    std::string cause;  // the failure cause noted for the box (failure_cause.h), empty when none
};

// Every box shown since the last fakeReset, in order.
const std::vector<RecordedMessageBox>& fakeMessageBoxes();
// Answers given to the next Yes/No boxes, in order; when none is queued a box
// gets the unattended answer: No with boxUnattendedNo, Yes otherwise. OK boxes
// always answer answerOk.
void fakeQueueAnswer(int answer);

// Steps that can be made to fail.
enum class FakeStep {
    registerClass,
    unregisterClass,
    createWindow,
    getDeviceContext,
    choosePixelFormat,
    setPixelFormat,
    createGlContext,
    makeCurrent,     // makeGlContextCurrent with a context
    releaseCurrent,  // makeGlContextCurrent with two nulls
    deleteGlContext,
    releaseDeviceContext,
    destroyWindow,
    allocatePixelBuffer,
    // Writing output files (file_access.h). A failed write stores half of
    // its bytes first, as a disk that fills up does; a failed close closes
    // the file all the same. Each failure leaves errno as the system's
    // would: EACCES for the open and the rename, ENOSPC for the others.
    openOutputFile,
    writeOutputFile,
    flushOutputFile,
    syncOutputFile,
    closeOutputFile,
    replaceFile,
};
// The step fails from now on (or succeeds again with fail false).
void fakeFailStep(FakeStep step, bool fail = true);
// The step fails once, after `successes` further successful calls.
void fakeFailStepAfter(FakeStep step, int successes);
// Result of the next changeDisplayMode with a mode; displayChangeSuccessful
// unless set.
void fakeSetDisplayChangeResult(int result);

// Names of the platform calls made since the last fakeReset, in order, such as
// "showCursor(true)", "changeDisplayMode(restore)", "makeGlContextCurrent(null)",
// "deleteGlContext", "releaseDeviceContext", "destroyWindow",
// "unregisterWindowClass(OpenGL)", "swapBuffers", "waitMessage", "placeCursor",
// "setWindowTitle(<the title now shown>)".
const std::vector<std::string>& fakeCallLog();

// With false, platform calls are no longer added to the call log (long runs
// that watch their own memory); fakeReset records again.
void fakeRecordCalls(bool record);

// Called by every swapBuffers with its number since the last fakeReset (1 for
// the first), before the swap: lets a test post messages in the middle of a
// running main loop. Cleared by fakeReset.
void fakeOnSwapBuffers(std::function<void(int swapNumber)> hook);

// Called by every waitMessage with its number since the last fakeReset, before
// it looks at the queue: stands for the event that ends the wait (the fake
// never sleeps; with nothing queued, waitMessage returns false at once).
// Cleared by fakeReset.
void fakeOnWaitMessage(std::function<void(int waitNumber)> hook);

// An interrupt signal as the window system's handler notes it:
// interruptRequested is true from now on and the newest window is asked to
// close, as for a real Ctrl+C. Cleared by fakeReset.
void fakeRaiseInterrupt();
// What standardErrorIsTerminal answers: false until set, and after fakeReset.
void fakeSetStandardErrorTerminal(bool terminal);
// Called by every peekMessage with its number since the last fakeReset, before
// it looks at the queue: lets a test act in the middle of a long operation
// that pumps messages (a capture). Cleared by fakeReset.
void fakeOnPeekMessage(std::function<void(int peekNumber)> hook);

// Current value of the cursor display counter.
int fakeCursorCounter();

// The clocks: by default the real ones. With a fake clock set, the counter and
// the millisecond clock return exactly what was set.
void fakeUsePerformanceCounter(bool available);  // false: queryPerformanceFrequency fails
void fakeSetPerformanceCounter(int64_t frequency, int64_t counter);
void fakeSetMillisecondClock(uint32_t milliseconds);

// Forgets recorded boxes, answers, failures, the call log, the fake clocks and
// a pending failure cause; destroys nothing. Call at the start of each test.
void fakeReset();
