// The window system below the platform contract, implemented once on SDL2
// (platform_sdl.cpp) and once on Win32 (platform_win32.cpp); CMake links one.
// Two platforms stand on it: the program's (platform_program.cpp) passes each
// call of platform.h straight down, the tests' (platform_fake.cpp) records it,
// injects failures and then passes it down. That is why the window system has
// names of its own rather than defining platform.h itself: both platforms must
// be able to sit on the same real window system. Not for use above
// src/platform. Each function keeps the contract of its namesake in platform.h.
#pragma once

#include "platform/platform.h"

namespace windowSystem {

bool start(bool headless);
void stop();
bool headless();

// Shows a real message box (or writes it to standard error when headless) and
// returns the answer.
int showMessageBox(WindowHandle owner, const char* text, const char* caption, unsigned flags);

bool registerWindowClass(const WindowClass& windowClass);
bool unregisterWindowClass(const char* className, Instance instance);
int changeDisplayMode(const DisplayMode* mode, unsigned flags);
bool adjustWindowRect(Rect& rect, uint32_t style, bool menu, uint32_t exStyle);
WindowHandle createWindow(uint32_t exStyle, const char* className, const char* title, uint32_t style, int x, int y,
                          int width, int height, WindowHandle parent, Instance instance);
bool showWindow(WindowHandle window, int command);
bool setForegroundWindow(WindowHandle window);
WindowHandle setFocus(WindowHandle window);
bool destroyWindow(WindowHandle window);
bool getClientRect(WindowHandle window, Rect& rect);
DeviceContext getDeviceContext(WindowHandle window);
bool releaseDeviceContext(WindowHandle window, DeviceContext deviceContext);
int choosePixelFormat(DeviceContext deviceContext, const PixelFormatDescriptor& descriptor);
bool setPixelFormat(DeviceContext deviceContext, int format, const PixelFormatDescriptor& descriptor);
GlContext createGlContext(DeviceContext deviceContext);
bool makeGlContextCurrent(DeviceContext deviceContext, GlContext glContext);
bool deleteGlContext(GlContext glContext);
bool swapBuffers(DeviceContext deviceContext);
bool setWindowTitle(WindowHandle window, const char* title);
// The window's current title; null for an unknown window.
const char* windowTitle(WindowHandle window);
// With block, waits for the next event of the window system when no message
// is queued; without, only converts what is pending. Returns whether a
// message is queued now.
bool waitMessage(bool block);
bool peekMessage(Message& message);
bool translateMessage(const Message& message);
intptr_t dispatchMessage(const Message& message);
bool postMessage(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam);
void postQuitMessage(int exitCode);
intptr_t defWindowProc(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam);
int showCursor(bool show);
bool getCursorPos(Point& point);
bool setCursorPos(int x, int y);
bool placeCursor(int x, int y);
bool interruptRequested();
void catchInterrupts();
bool standardErrorIsTerminal();
bool takeOpenedFile(OpenedFileUse& use, std::string& path);

// The real clocks.
bool queryPerformanceFrequency(int64_t& frequency);
bool queryPerformanceCounter(int64_t& counter);
uint32_t millisecondClock();

}  // namespace windowSystem
