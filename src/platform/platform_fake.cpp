// The tests' platform (platform.h and platform_fake.h): records message boxes
// and the order of platform calls, answers boxes from a script, fails chosen
// steps and runs a settable clock, then passes each call down to the window
// system (window_system.h). Windows and GL contexts are real (the window
// system run headless: SDL2's offscreen driver, or hidden Win32 windows).
#include "platform/platform_fake.h"

#include "platform/failure_cause.h"
#include "platform/file_access.h"
#include "platform/output_file_steps.h"
#include "platform/window_system.h"
#include "platform/window_system_common.h"

#include <cerrno>
#include <cstdlib>
#include <deque>
#include <map>

namespace {

// Stands between the code under test and the real window system and file steps. Tests set the
// variables below through the fake... functions; a typical platform call then logs its name, asks
// fails() whether it must fail this time, and only otherwise goes down to windowSystem or
// outputFileSteps. Message boxes are recorded and answered here without going further. The
// variables are shared by the whole binary and outlive a test, so fakeReset has to run between
// tests, and a variable added here needs its starting value there too.
std::vector<RecordedMessageBox> boxes;
std::deque<int> answers;
std::map<FakeStep, bool> failing;
// How many more calls of a step succeed before one fails; a step without an entry has no failure
// planned here.
std::map<FakeStep, int> failAfter;
std::vector<std::string> calls;
int displayChangeResult = displayChangeSuccessful;
// One switch for both clocks: once set, the performance counter and the millisecond clock both
// answer from the values below until fakeReset.
bool fakeClock = false;
bool counterAvailable = true;
int64_t fakeFrequency = 1000000;
int64_t fakeCounter = 0;
uint32_t fakeMilliseconds = 0;
std::function<void(int)> swapHook;
int swapCount = 0;
std::function<void(int)> waitHook;
int waitCount = 0;
std::function<void(int)> peekHook;
int peekCount = 0;
bool standardErrorTerminal = false;

// True when the step is to fail this time.
bool fails(FakeStep step)
{
    // A standing failure is tested first and leaves the countdown untouched, so a planned single
    // failure still waits when the standing one is lifted.
    if (failing[step]) return true;
    auto found = failAfter.find(step);
    if (found == failAfter.end()) return false;
    // With fakeFailStepAfter(step, 2) the count goes 2, 1, 0 over two successes; the third call
    // fails and erases the entry, so the fourth succeeds again.
    if (found->second == 0) {
        failAfter.erase(found);
        return true;
    }
    --found->second;
    return false;
}

// A failed step leaves errno as the system's own failure would.
bool failedWith(int error)
{
    // The false result lets a failing step set errno and return in one statement.
    errno = error;
    return false;
}

bool recordCalls = true;

void log(const std::string& call)
{
    // Switching recording off only stops new entries: earlier ones stay, and failures, counters
    // and hooks work on.
    if (recordCalls) calls.push_back(call);
}

}  // namespace

// The reference is to the live list: later boxes appear in it and fakeReset empties it, so copy
// what must last longer.
const std::vector<RecordedMessageBox>& fakeMessageBoxes() { return boxes; }
void fakeQueueAnswer(int answer) { answers.push_back(answer); }
void fakeFailStep(FakeStep step, bool fail) { failing[step] = fail; }
void fakeFailStepAfter(FakeStep step, int successes) { failAfter[step] = successes; }
void fakeSetDisplayChangeResult(int result) { displayChangeResult = result; }
const std::vector<std::string>& fakeCallLog() { return calls; }
void fakeRecordCalls(bool record) { recordCalls = record; }
int fakeCursorCounter()
{
    // The window system offers the counter only as the result of a change, so it is raised and
    // lowered again. A counter of -1 gives 0 on show, goes back to -1 on hide, and 0 - 1 is
    // returned. Going to windowSystem directly keeps both calls out of the log.
    int counter = windowSystem::showCursor(true);
    windowSystem::showCursor(false);
    return counter - 1;
}
void fakeUsePerformanceCounter(bool available)
{
    // Even with available true this leaves real time behind: the frequency and counter stay at
    // their set values until a test changes them.
    fakeClock = true;
    counterAvailable = available;
}
void fakeSetPerformanceCounter(int64_t frequency, int64_t counter)
{
    fakeClock = true;
    fakeFrequency = frequency;
    fakeCounter = counter;
}
void fakeSetMillisecondClock(uint32_t milliseconds)
{
    fakeClock = true;
    fakeMilliseconds = milliseconds;
}
void fakeOnSwapBuffers(std::function<void(int)> hook) { swapHook = std::move(hook); }
void fakeOnWaitMessage(std::function<void(int)> hook) { waitHook = std::move(hook); }
void fakeReset()
{
    // Only the state of this layer and a noted interrupt or failure cause are reset. Windows,
    // classes, GL contexts and the cursor counter belong to the window system and stay, so a test
    // has to undo those itself.
    swapHook = nullptr;
    swapCount = 0;
    waitHook = nullptr;
    waitCount = 0;
    peekHook = nullptr;
    peekCount = 0;
    standardErrorTerminal = false;
    windowSystem::forgetInterrupt();
    noteFailureCause("");
    boxes.clear();
    answers.clear();
    failing.clear();
    failAfter.clear();
    calls.clear();
    recordCalls = true;
    displayChangeResult = displayChangeSuccessful;
    fakeClock = false;
    counterAvailable = true;
    fakeFrequency = 1000000;
    fakeCounter = 0;
    fakeMilliseconds = 0;
}

// Tests always run on the offscreen driver, whatever display is around.
bool platformStart(bool) { return windowSystem::start(true); }
void platformStop() { windowSystem::stop(); }
bool platformHeadless() { return true; }
Instance platformInstance()
{
    // The address of a static is non-null and the same on every call, so a class registered with
    // this instance can be unregistered with it later.
    static int module;
    return &module;
}

int messageBox(WindowHandle owner, const char* text, const char* caption, unsigned flags)
{
    // Taking the failure cause here ties it to the box that reports it. Null text or caption is
    // recorded as an empty string, since a std::string can't be built from null.
    boxes.push_back(
        RecordedMessageBox{text ? text : "", caption ? caption : "", flags, owner != nullptr, takeFailureCause()});
    log("messageBox");
    // The low four bits hold the kind of buttons: boxYesNo | boxIconQuestion is 0x24, masked to
    // 0x4, while boxOk | boxIconError is 0x10, masked to 0. A box with only OK returns here and
    // leaves the queued answers for the next Yes/No box.
    if ((flags & 0xF) != boxYesNo) return answerOk;
    if (!answers.empty()) {
        int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    return (flags & boxUnattendedNo) ? answerNo : answerYes;
}

bool registerWindowClass(const WindowClass& windowClass)
{
    // Logged before the failure check, so the log also shows attempts that failed.
    log(std::string("registerWindowClass(") + (windowClass.className ? windowClass.className : "") + ")");
    if (fails(FakeStep::registerClass)) return false;
    return windowSystem::registerWindowClass(windowClass);
}
bool unregisterWindowClass(const char* className, Instance instance)
{
    log(std::string("unregisterWindowClass(") + (className ? className : "") + ")");
    if (fails(FakeStep::unregisterClass)) return false;
    return windowSystem::unregisterWindowClass(className, instance);
}
int changeDisplayMode(const DisplayMode* mode, unsigned flags)
{
    log(mode ? "changeDisplayMode(mode)" : "changeDisplayMode(restore)");
    // Only a request for a mode can be made to fail; the way back to the desktop's mode is passed
    // down whatever result is set.
    if (mode && displayChangeResult != displayChangeSuccessful) return displayChangeResult;
    return windowSystem::changeDisplayMode(mode, flags);
}
bool adjustWindowRect(Rect& rect, uint32_t style, bool menu, uint32_t exStyle)
{
    return windowSystem::adjustWindowRect(rect, style, menu, exStyle);
}
WindowHandle createWindow(uint32_t exStyle, const char* className, const char* title, uint32_t style, int x, int y,
                          int width, int height, WindowHandle parent, Instance instance)
{
    log("createWindow");
    if (fails(FakeStep::createWindow)) return nullptr;
    return windowSystem::createWindow(exStyle, className, title, style, x, y, width, height, parent, instance);
}
bool showWindow(WindowHandle window, int command)
{
    log("showWindow");
    return windowSystem::showWindow(window, command);
}
bool setForegroundWindow(WindowHandle window)
{
    log("setForegroundWindow");
    return windowSystem::setForegroundWindow(window);
}
WindowHandle setFocus(WindowHandle window)
{
    log("setFocus");
    return windowSystem::setFocus(window);
}
bool destroyWindow(WindowHandle window)
{
    log("destroyWindow");
    // After an injected failure the window still exists and its handle stays valid, so its class
    // can't be unregistered until a later call destroys it.
    if (fails(FakeStep::destroyWindow)) return false;
    return windowSystem::destroyWindow(window);
}
bool getClientRect(WindowHandle window, Rect& rect) { return windowSystem::getClientRect(window, rect); }
DeviceContext getDeviceContext(WindowHandle window)
{
    log("getDeviceContext");
    if (fails(FakeStep::getDeviceContext)) return nullptr;
    return windowSystem::getDeviceContext(window);
}
bool releaseDeviceContext(WindowHandle window, DeviceContext deviceContext)
{
    log("releaseDeviceContext");
    if (fails(FakeStep::releaseDeviceContext)) return false;
    return windowSystem::releaseDeviceContext(window, deviceContext);
}
int choosePixelFormat(DeviceContext deviceContext, const PixelFormatDescriptor& descriptor)
{
    log("choosePixelFormat");
    if (fails(FakeStep::choosePixelFormat)) return 0;
    return windowSystem::choosePixelFormat(deviceContext, descriptor);
}
bool setPixelFormat(DeviceContext deviceContext, int format, const PixelFormatDescriptor& descriptor)
{
    log("setPixelFormat");
    if (fails(FakeStep::setPixelFormat)) return false;
    return windowSystem::setPixelFormat(deviceContext, format, descriptor);
}
GlContext createGlContext(DeviceContext deviceContext)
{
    log("createGlContext");
    if (fails(FakeStep::createGlContext)) return nullptr;
    return windowSystem::createGlContext(deviceContext);
}
bool makeGlContextCurrent(DeviceContext deviceContext, GlContext glContext)
{
    // Releasing means two nulls and has its own failure step, so a test can fail the teardown
    // without failing the setup. With just one null the call counts as makeCurrent.
    bool release = !deviceContext && !glContext;
    log(release ? "makeGlContextCurrent(null)" : "makeGlContextCurrent");
    if (fails(release ? FakeStep::releaseCurrent : FakeStep::makeCurrent)) return false;
    return windowSystem::makeGlContextCurrent(deviceContext, glContext);
}
bool deleteGlContext(GlContext glContext)
{
    log("deleteGlContext");
    if (fails(FakeStep::deleteGlContext)) return false;
    return windowSystem::deleteGlContext(glContext);
}
bool swapBuffers(DeviceContext deviceContext)
{
    log("swapBuffers");
    ++swapCount;
    // The hook runs before the swap, while the finished frame is still in the back buffer and can
    // be read. It gets the number of this call, counted from 1 since the last fakeReset, even if
    // the hook was set later.
    if (swapHook) swapHook(swapCount);
    return windowSystem::swapBuffers(deviceContext);
}

bool setWindowTitle(WindowHandle window, const char* title)
{
    // The title is set first and then read back, so the log holds what the window really shows:
    // for a null title that is the one given to createWindow.
    bool result = windowSystem::setWindowTitle(window, title);
    const char* now = windowSystem::windowTitle(window);
    log(std::string("setWindowTitle(") + (now ? now : "") + ")");
    return result;
}
// Never sleeps: the hook stands for the event that would end the wait.
bool waitMessage()
{
    log("waitMessage");
    ++waitCount;
    // A message the hook posts is already queued when the window system is asked, so this same
    // call can report it.
    if (waitHook) waitHook(waitCount);
    return windowSystem::waitMessage(false);
}
bool peekMessage(Message& message)
{
    // Peeks are counted but not logged. The hook runs before the queue is read, so a message it
    // posts can be taken by this call; a hook that posts every time keeps a loop that empties the
    // queue from ending.
    ++peekCount;
    if (peekHook) peekHook(peekCount);
    return windowSystem::peekMessage(message);
}
bool interruptRequested() { return windowSystem::interruptRequested(); }
void catchInterrupts() { windowSystem::catchInterrupts(); }
// Answers from the test's setting, so results don't depend on where the test run's own standard
// error goes.
bool standardErrorIsTerminal() { return standardErrorTerminal; }
bool takeOpenedFile(OpenedFileUse& use, std::string& path) { return windowSystem::takeOpenedFile(use, path); }
void fakeRaiseInterrupt() { windowSystem::noteInterrupt(); }
void fakeSetStandardErrorTerminal(bool terminal) { standardErrorTerminal = terminal; }
void fakeOnPeekMessage(std::function<void(int)> hook) { peekHook = std::move(hook); }
bool translateMessage(const Message& message) { return windowSystem::translateMessage(message); }
intptr_t dispatchMessage(const Message& message) { return windowSystem::dispatchMessage(message); }
bool postMessage(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    return windowSystem::postMessage(window, message, wParam, lParam);
}
void postQuitMessage(int exitCode) { windowSystem::postQuitMessage(exitCode); }
intptr_t defWindowProc(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    return windowSystem::defWindowProc(window, message, wParam, lParam);
}

int showCursor(bool show)
{
    log(show ? "showCursor(true)" : "showCursor(false)");
    return windowSystem::showCursor(show);
}
bool getCursorPos(Point& point) { return windowSystem::getCursorPos(point); }
bool setCursorPos(int x, int y) { return windowSystem::setCursorPos(x, y); }
bool placeCursor(int x, int y)
{
    log("placeCursor");
    return windowSystem::placeCursor(x, y);
}

bool queryPerformanceFrequency(int64_t& frequency)
{
    if (!fakeClock) {
        return windowSystem::queryPerformanceFrequency(frequency);
    }
    // With the default frequency of 1000000, a counter of 500000 stands for half a second. An
    // unavailable counter gives 0 and false.
    frequency = counterAvailable ? fakeFrequency : 0;
    return counterAvailable;
}
bool queryPerformanceCounter(int64_t& counter)
{
    if (!fakeClock) {
        return windowSystem::queryPerformanceCounter(counter);
    }
    counter = fakeCounter;
    return counterAvailable;
}
// Set apart from the performance counter: moving one leaves the other where it was, so a test that
// needs both to agree sets both.
uint32_t millisecondClock() { return fakeClock ? fakeMilliseconds : windowSystem::millisecondClock(); }

unsigned char* allocatePixelBuffer(size_t bytes)
{
    if (fails(FakeStep::allocatePixelBuffer)) return nullptr;
    return static_cast<unsigned char*>(std::malloc(bytes));
}
void releasePixelBuffer(unsigned char* buffer) { std::free(buffer); }

std::FILE* openOutputFile(const char* path)
{
    log("openOutputFile");
    // A failed open is not passed down, so no file is created or emptied.
    if (fails(FakeStep::openOutputFile)) {
        failedWith(EACCES);
        return nullptr;
    }
    return outputFileSteps::openOutputFile(path);
}
bool writeOutputFile(std::FILE* file, const void* data, size_t bytes)
{
    log("writeOutputFile");
    if (fails(FakeStep::writeOutputFile)) {
        // Half of the data really goes into the file, as on a disk that fills up: of 4096 bytes
        // 2048 are written. errno is set after that, because the real write may change it.
        outputFileSteps::writeOutputFile(file, data, bytes / 2);
        return failedWith(ENOSPC);
    }
    return outputFileSteps::writeOutputFile(file, data, bytes);
}
bool flushOutputFile(std::FILE* file)
{
    log("flushOutputFile");
    // The file stays open after a failed flush or sync; the caller still has to close it.
    if (fails(FakeStep::flushOutputFile)) return failedWith(ENOSPC);
    return outputFileSteps::flushOutputFile(file);
}
bool syncOutputFile(std::FILE* file)
{
    log("syncOutputFile");
    if (fails(FakeStep::syncOutputFile)) return failedWith(ENOSPC);
    return outputFileSteps::syncOutputFile(file);
}
bool closeOutputFile(std::FILE* file)
{
    log("closeOutputFile");
    if (fails(FakeStep::closeOutputFile)) {
        // The file is closed even when failure is reported, so the handle doesn't leak, and the
        // caller must not use or close it again.
        outputFileSteps::closeOutputFile(file);
        return failedWith(ENOSPC);
    }
    return outputFileSteps::closeOutputFile(file);
}
bool replaceFile(const char* from, const char* to)
{
    log("replaceFile");
    // An injected failure leaves both files as they were, so a test can check that the old target
    // survives.
    if (fails(FakeStep::replaceFile)) return failedWith(EACCES);
    return outputFileSteps::replaceFile(from, to);
}
// Neither logged nor made to fail, so a removal doesn't show up in a test's expected call order.
bool removeFile(const char* path) { return outputFileSteps::removeFile(path); }
