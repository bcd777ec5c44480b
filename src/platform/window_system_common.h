// What the two window systems (platform_sdl.cpp, platform_win32.cpp) do alike:
// the checks on the records the program hands in, the registry of window
// classes and windows, titles, the unattended answers of message boxes and the
// packing of points into message parameters. Not for use above src/platform.
#pragma once

#include "platform/platform.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace windowSystem {

// The part of a window's record both window systems keep; each one's
// PlatformWindow adds its native handles.
struct WindowRecord {
    WindowClass windowClass{};
    std::string className;
    std::string title;         // shown in the title bar
    std::string createdTitle;  // the title given to createWindow, put back by setWindowTitle(null)
    bool visible = false;
    bool pixelFormatSet = false;
};

// Colour depths offered for pixel formats and display modes: 8, 15, 16, 24, 32.
bool colorBitsSupported(unsigned bits);
// A client area both systems make: 1 to maxWindowSide on each side.
bool clientSizeAllowed(long long width, long long height);
// value + delta held at the ends of the 32-bit range (sizes from the
// settings file may be absurd).
int32_t heldAdd(int32_t value, int64_t delta);

// A class record that may be registered: complete, and its name not taken.
bool windowClassAcceptable(const WindowClass& windowClass);
void keepWindowClass(const WindowClass& windowClass);
// The registered class of that name, or null.
const WindowClass* findWindowClass(const char* className);
// Whether the class may be unregistered: registered for that instance, and no
// listed window of it left.
bool windowClassReleasable(const char* className, Instance instance);
void forgetWindowClass(const char* className);

// The windows that exist, in the order they were made. Unlisting a window
// also forgets the focus it had.
void listWindow(WindowRecord* window);
void unlistWindow(WindowRecord* window);
// The listed record, or null when it is not listed (handles may be stale).
WindowRecord* listedWindow(const WindowRecord* handle);
// The newest window, or null when there is none.
WindowRecord* newestWindow();
const std::vector<WindowRecord*>& listedWindows();

// The window the program gave the keyboard focus last; null when none, or
// when it is gone.
WindowRecord* focusedWindow();
// Records the focus and returns the window that had it.
WindowRecord* noteFocus(WindowRecord* window);
// The window whose client coordinates the pointer's position is in: the
// focused one, else the newest.
WindowRecord* pointerWindow();
// Where the program last put the pointer: it goes back there when the window
// gets the focus and after a message box. False before the program put it
// anywhere, and again once the last window is gone.
bool cursorHome(Point& home);
void setCursorHome(Point home);

// Fills the common part of a new window's record.
void fillWindowRecord(WindowRecord& window, const WindowClass& windowClass, const char* className, const char* title);
// Sets the title to show (null: the one given to createWindow) and returns it.
const std::string& retitle(WindowRecord& window, const char* title);

// The checks of changeDisplayMode on a mode record, before any system is
// asked: displayChangeSuccessful, or the reason it is refused. With
// `sensible`, also the depth and the sizes (what a display without a list of
// its own modes can offer).
int checkDisplayModeRecord(const DisplayMode& mode, unsigned flags, bool sensible);
// The checks of choosePixelFormat on a descriptor: version 1, RGBA, drawn to
// a double-buffered GL window, a supported colour depth, at most 32 depth bits.
bool pixelFormatRequestSupported(const PixelFormatDescriptor& descriptor);

// The answer of a box nobody answers: No for a Yes/No box with
// boxUnattendedNo, else the first button (Yes or OK).
int unattendedAnswer(unsigned flags);
// The first button's answer: Yes for a Yes/No box, OK otherwise.
int firstAnswer(unsigned flags);

// The message queue of a window system that makes its messages itself from
// its events (SDL2, the browser); Win32 has the system's own.
class MessageQueue {
public:
    void add(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam);
    // Takes the oldest message; msgQuit once nothing else is queued after
    // postQuit. False when there is none.
    bool take(Message& message);
    // A message or the quit can be taken.
    bool ready() const { return !messages.empty() || quitPosted; }
    bool empty() const { return messages.empty(); }
    void postQuit(int exitCode);
    // For a printable key's msgKeyDown: queues msgChar (the key's code as
    // the character) before everything else; returns whether it did.
    bool translate(const Message& message);
    // Drops the messages of a window that is gone.
    void dropWindow(WindowHandle window);
    // Drops the pointer motion queued before the pointer was put home.
    void dropMouseMoves();

private:
    std::deque<Message> messages;
    bool quitPosted = false;
    int quitCode = 0;
};

// x and y in the low and high 16 bits of a message parameter, as the desktop
// packs positions and sizes; and back, with the sign.
intptr_t packPoint(int x, int y);
Point unpackPoint(intptr_t lParam);

// Interrupt signals, as both window systems take them: the system's handler
// notes one (safe inside a signal handler and from any thread); the message
// queue turns the first into a close request for the newest window.
void noteInterrupt();
bool interruptNoted();
// True once for the interrupt noted first, when it has not been turned into
// a close request yet.
bool takeInterruptForClose();
// Forgets a noted interrupt (at start, and when a test begins anew).
void forgetInterrupt();

}  // namespace windowSystem
