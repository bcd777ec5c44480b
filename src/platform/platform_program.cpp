// The program's platform front end: every call goes straight to the window
// system CMake linked (SDL2 or Win32); clocks and memory are the real ones.
#include "platform/file_access.h"
#include "platform/file_access_core.h"
#include "platform/platform_core.h"

#include <cstdlib>

bool platformStart(bool headless) { return core::start(headless); }
void platformStop() { core::stop(); }
bool platformHeadless() { return core::headless(); }
Instance platformInstance()
{
    static int module;
    return &module;
}

int messageBox(WindowHandle owner, const char* text, const char* caption, unsigned flags)
{
    return core::showMessageBox(owner, text, caption, flags);
}

bool registerWindowClass(const WindowClass& windowClass) { return core::registerWindowClass(windowClass); }
bool unregisterWindowClass(const char* className, Instance instance)
{
    return core::unregisterWindowClass(className, instance);
}
int changeDisplayMode(const DisplayMode* mode, unsigned flags) { return core::changeDisplayMode(mode, flags); }
bool adjustWindowRect(Rect& rect, uint32_t style, bool menu, uint32_t exStyle)
{
    return core::adjustWindowRect(rect, style, menu, exStyle);
}
WindowHandle createWindow(uint32_t exStyle, const char* className, const char* title, uint32_t style, int x, int y,
                          int width, int height, WindowHandle parent, Instance instance)
{
    return core::createWindow(exStyle, className, title, style, x, y, width, height, parent, instance);
}
bool showWindow(WindowHandle window, int command) { return core::showWindow(window, command); }
bool setForegroundWindow(WindowHandle window) { return core::setForegroundWindow(window); }
WindowHandle setFocus(WindowHandle window) { return core::setFocus(window); }
bool destroyWindow(WindowHandle window) { return core::destroyWindow(window); }
bool getClientRect(WindowHandle window, Rect& rect) { return core::getClientRect(window, rect); }
DeviceContext getDeviceContext(WindowHandle window) { return core::getDeviceContext(window); }
bool releaseDeviceContext(WindowHandle window, DeviceContext deviceContext)
{
    return core::releaseDeviceContext(window, deviceContext);
}
int choosePixelFormat(DeviceContext deviceContext, const PixelFormatDescriptor& descriptor)
{
    return core::choosePixelFormat(deviceContext, descriptor);
}
bool setPixelFormat(DeviceContext deviceContext, int format, const PixelFormatDescriptor& descriptor)
{
    return core::setPixelFormat(deviceContext, format, descriptor);
}
GlContext createGlContext(DeviceContext deviceContext) { return core::createGlContext(deviceContext); }
bool makeGlContextCurrent(DeviceContext deviceContext, GlContext glContext)
{
    return core::makeGlContextCurrent(deviceContext, glContext);
}
bool deleteGlContext(GlContext glContext) { return core::deleteGlContext(glContext); }
bool swapBuffers(DeviceContext deviceContext) { return core::swapBuffers(deviceContext); }

bool setWindowTitle(WindowHandle window, const char* title) { return core::setWindowTitle(window, title); }
bool waitMessage() { return core::waitMessage(true); }
bool peekMessage(Message& message) { return core::peekMessage(message); }
bool translateMessage(const Message& message) { return core::translateMessage(message); }
intptr_t dispatchMessage(const Message& message) { return core::dispatchMessage(message); }
bool postMessage(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    return core::postMessage(window, message, wParam, lParam);
}
void postQuitMessage(int exitCode) { core::postQuitMessage(exitCode); }
intptr_t defWindowProc(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    return core::defWindowProc(window, message, wParam, lParam);
}

int showCursor(bool show) { return core::showCursor(show); }
bool getCursorPos(Point& point) { return core::getCursorPos(point); }
bool setCursorPos(int x, int y) { return core::setCursorPos(x, y); }
bool placeCursor(int x, int y) { return core::placeCursor(x, y); }

bool queryPerformanceFrequency(int64_t& frequency) { return core::queryPerformanceFrequency(frequency); }
bool queryPerformanceCounter(int64_t& counter) { return core::queryPerformanceCounter(counter); }
uint32_t millisecondClock() { return core::millisecondClock(); }

unsigned char* allocatePixelBuffer(size_t bytes) { return static_cast<unsigned char*>(std::malloc(bytes)); }
void releasePixelBuffer(unsigned char* buffer) { std::free(buffer); }

std::FILE* openOutputFile(const char* path) { return core::openOutputFile(path); }
bool writeOutputFile(std::FILE* file, const void* data, size_t bytes)
{
    return core::writeOutputFile(file, data, bytes);
}
bool flushOutputFile(std::FILE* file) { return core::flushOutputFile(file); }
bool closeOutputFile(std::FILE* file) { return core::closeOutputFile(file); }
bool replaceFile(const char* from, const char* to) { return core::replaceFile(from, to); }
bool removeFile(const char* path) { return core::removeFile(path); }
