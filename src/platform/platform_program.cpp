// The program's platform (platform.h): each call goes straight down to the
// window system CMake linked (window_system.h: SDL2 or Win32) and the output
// files' plain steps; clocks and memory are the real ones. It is only
// forwarding, and on purpose: the window systems don't define platform.h
// themselves so that the tests' platform (platform_fake.cpp) can stand in
// this file's place on the same window system, recording and failing calls
// before it passes them down.
#include "platform/file_access.h"
#include "platform/output_file_steps.h"
#include "platform/window_system.h"

#include <cstdlib>

// On the SDL layer a second start while running returns true and ignores its argument, so changing
// mode needs platformStop first. True does not promise a desktop either: outside Windows it may
// have fallen back to offscreen, which platformHeadless tells.
bool platformStart(bool headless) { return windowSystem::start(headless); }
void platformStop() { windowSystem::stop(); }
bool platformHeadless() { return windowSystem::headless(); }
Instance platformInstance()
{
    // Only the address matters: it is non-null and the same on every call, so a class registered
    // with it can be unregistered with it.
    static int module;
    return &module;
}

int messageBox(WindowHandle owner, const char* text, const char* caption, unsigned flags)
{
    return windowSystem::showMessageBox(owner, text, caption, flags);
}

bool registerWindowClass(const WindowClass& windowClass) { return windowSystem::registerWindowClass(windowClass); }
bool unregisterWindowClass(const char* className, Instance instance)
{
    return windowSystem::unregisterWindowClass(className, instance);
}
// On the SDL layer an accepted mode is only kept pending until setPixelFormat creates a popup
// window, so it must be set before that. A null mode goes back to the desktop's and needs flags of
// 0.
int changeDisplayMode(const DisplayMode* mode, unsigned flags) { return windowSystem::changeDisplayMode(mode, flags); }
bool adjustWindowRect(Rect& rect, uint32_t style, bool menu, uint32_t exStyle)
{
    // With SDL's nominal frame, a client area of 0,0,800,600 becomes -8,-31,808,608; createWindow
    // takes the same 16 and 39 pixels off 816 by 639 again. Popup styles stay unchanged.
    return windowSystem::adjustWindowRect(rect, style, menu, exStyle);
}
WindowHandle createWindow(uint32_t exStyle, const char* className, const char* title, uint32_t style, int x, int y,
                          int width, int height, WindowHandle parent, Instance instance)
{
    return windowSystem::createWindow(exStyle, className, title, style, x, y, width, height, parent, instance);
}
// The result is the earlier visibility, not success. SDL's layer calls the window procedure for
// size and activation before a first show returns.
bool showWindow(WindowHandle window, int command) { return windowSystem::showWindow(window, command); }
bool setForegroundWindow(WindowHandle window) { return windowSystem::setForegroundWindow(window); }
WindowHandle setFocus(WindowHandle window) { return windowSystem::setFocus(window); }
// The device context lives inside SDL's window record and is freed with it, so release it and the
// GL context first.
bool destroyWindow(WindowHandle window) { return windowSystem::destroyWindow(window); }
bool getClientRect(WindowHandle window, Rect& rect) { return windowSystem::getClientRect(window, rect); }
DeviceContext getDeviceContext(WindowHandle window) { return windowSystem::getDeviceContext(window); }
bool releaseDeviceContext(WindowHandle window, DeviceContext deviceContext)
{
    return windowSystem::releaseDeviceContext(window, deviceContext);
}
int choosePixelFormat(DeviceContext deviceContext, const PixelFormatDescriptor& descriptor)
{
    return windowSystem::choosePixelFormat(deviceContext, descriptor);
}
bool setPixelFormat(DeviceContext deviceContext, int format, const PixelFormatDescriptor& descriptor)
{
    // Works once per window; on SDL this creates the native window, so createGlContext fails
    // before it.
    return windowSystem::setPixelFormat(deviceContext, format, descriptor);
}
GlContext createGlContext(DeviceContext deviceContext) { return windowSystem::createGlContext(deviceContext); }
bool makeGlContextCurrent(DeviceContext deviceContext, GlContext glContext)
{
    // Two nulls release the current context; on SDL, just one null is refused.
    return windowSystem::makeGlContextCurrent(deviceContext, glContext);
}
bool deleteGlContext(GlContext glContext) { return windowSystem::deleteGlContext(glContext); }
bool swapBuffers(DeviceContext deviceContext) { return windowSystem::swapBuffers(deviceContext); }

bool setWindowTitle(WindowHandle window, const char* title) { return windowSystem::setWindowTitle(window, title); }
// True lets the wait sleep, but SDL's layer wakes after 250 ms to notice signals, so false can
// simply mean that nothing came yet.
bool waitMessage() { return windowSystem::waitMessage(true); }
bool peekMessage(Message& message) { return windowSystem::peekMessage(message); }
bool interruptRequested() { return windowSystem::interruptRequested(); }
void catchInterrupts() { windowSystem::catchInterrupts(); }
bool standardErrorIsTerminal() { return windowSystem::standardErrorIsTerminal(); }
bool takeOpenedFile(OpenedFileUse& use, std::string& path) { return windowSystem::takeOpenedFile(use, path); }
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

// Calls are counted: after two hides from 0 the counter is -2, and SDL shows the cursor again only
// at 0 or above.
int showCursor(bool show) { return windowSystem::showCursor(show); }
bool getCursorPos(Point& point) { return windowSystem::getCursorPos(point); }
bool setCursorPos(int x, int y) { return windowSystem::setCursorPos(x, y); }
// Unlike setCursorPos, SDL's version also drops queued mouse moves, so the jump isn't read as a
// turn.
bool placeCursor(int x, int y) { return windowSystem::placeCursor(x, y); }

bool queryPerformanceFrequency(int64_t& frequency) { return windowSystem::queryPerformanceFrequency(frequency); }
bool queryPerformanceCounter(int64_t& counter) { return windowSystem::queryPerformanceCounter(counter); }
// The 32-bit count wraps after about 49.7 days; unsigned differences stay right across one wrap.
uint32_t millisecondClock() { return windowSystem::millisecondClock(); }

// The bytes are uninitialised and the result is null when memory runs out; give it back through
// releasePixelBuffer, which accepts null.
unsigned char* allocatePixelBuffer(size_t bytes) { return static_cast<unsigned char*>(std::malloc(bytes)); }
void releasePixelBuffer(unsigned char* buffer) { std::free(buffer); }

std::FILE* openOutputFile(const char* path) { return outputFileSteps::openOutputFile(path); }
// Success may only mean the bytes reached the FILE's buffer; a full disk can first show at the
// flush or close, so check those results too.
bool writeOutputFile(std::FILE* file, const void* data, size_t bytes)
{
    return outputFileSteps::writeOutputFile(file, data, bytes);
}
bool flushOutputFile(std::FILE* file) { return outputFileSteps::flushOutputFile(file); }
bool syncOutputFile(std::FILE* file) { return outputFileSteps::syncOutputFile(file); }
bool closeOutputFile(std::FILE* file) { return outputFileSteps::closeOutputFile(file); }
bool replaceFile(const char* from, const char* to) { return outputFileSteps::replaceFile(from, to); }
bool removeFile(const char* path) { return outputFileSteps::removeFile(path); }
