// The window system as the program sees it: message boxes, the window class
// registry, windows, device and GL contexts, display modes, the message queue,
// the cursor and the two clocks. Nothing above src/platform includes SDL.
//
// One implementation is linked per binary (CMake decides): platform_program
// for the program, platform_fake for tests (see platform_fake.h), which records
// message boxes, injects failures and steps a clock but still gives a real GL
// context. Below both lies one window system (window_system.h): SDL2
// (platform_sdl.cpp) or, on Windows, Win32 itself (platform_win32.cpp).
// Numeric values of flags, messages and results follow the classic desktop
// window-system values so that key codes and message numbers read familiarly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct PlatformWindow;
struct PlatformDeviceContext;
struct PlatformGlContext;

using WindowHandle = PlatformWindow*;
using DeviceContext = PlatformDeviceContext*;
using GlContext = PlatformGlContext*;
using Instance = void*;

// ---------------------------------------------------------------------------
// Start and stop

// Starts the window system. headless: nothing on screen (SDL's offscreen video
// driver with Mesa's software GL; on Windows, windows that are never shown);
// otherwise the desktop, falling back to headless when no display can be
// reached. Returns false, after writing the reason to standard error, when no
// window system starts at all.
bool platformStart(bool headless);
// Releases whatever platformStart acquired. Safe to call when not started.
void platformStop();
// True when running on the offscreen driver (asked for, or fallen back to).
bool platformHeadless();
// The module instance handle of this program (any non-null value).
Instance platformInstance();

// ---------------------------------------------------------------------------
// Message boxes. Every message box of the program goes through messageBox.

enum : unsigned {
    boxOk = 0x0,
    boxYesNo = 0x4,
    boxIconError = 0x10,
    boxIconQuestion = 0x20,
    boxIconWarning = 0x30,
    boxIconInformation = 0x40,
    boxUnattendedNo = 0x100,  // with nobody to answer (headless), the answer is No
};
enum : int { answerOk = 1, answerYes = 6, answerNo = 7 };

// Shows a modal box with UTF-8 text and caption and waits for the answer:
// answerOk for boxOk, answerYes or answerNo for boxYesNo. owner may be null.
// Headless: writes "caption: text" on a line of standard error and answers at
// once with the first button (Yes), or with No for boxUnattendedNo. On the
// desktop Return chooses Yes and Escape No.
int messageBox(WindowHandle owner, const char* text, const char* caption, unsigned flags);

// ---------------------------------------------------------------------------
// Window classes. Names are unique: registering a name that is registered
// already fails until it is unregistered.

enum : unsigned { classVRedraw = 0x1, classHRedraw = 0x2, classOwnDc = 0x20 };

using WindowProc = intptr_t (*)(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam);

struct WindowClass {
    unsigned size;  // sizeof(WindowClass)
    unsigned style;
    WindowProc windowProc;
    int classExtra;
    int windowExtra;
    Instance instance;
    int largeIcon;   // icon resource id, 0 for none
    int cursor;      // 0: no class cursor
    int background;  // 0: no background brush
    const char* menuName;
    const char* className;
    int smallIcon;  // icon resource id, 0 for none
};

// False when the record is incomplete (no name, no procedure, wrong size) or the
// name is registered already.
bool registerWindowClass(const WindowClass& windowClass);
// False when the name is not registered for that instance, or a window of the
// class still exists.
bool unregisterWindowClass(const char* className, Instance instance);

// ---------------------------------------------------------------------------
// Display modes

enum : unsigned {
    modeBitsPerPixel = 0x00040000,
    modePixelWidth = 0x00080000,
    modePixelHeight = 0x00100000,
};
enum : unsigned { changeFullscreen = 0x4 };
enum : int {
    displayChangeSuccessful = 0,
    displayChangeRestart = 1,
    displayChangeFailed = -1,
    displayChangeBadMode = -2,
    displayChangeNotUpdated = -3,
    displayChangeBadFlags = -4,
    displayChangeBadParam = -5,
};

// A requested display mode; size must be displayModeRecordSize.
struct DisplayMode {
    uint16_t size;
    unsigned fields;  // which of the three values below are requested
    unsigned bitsPerPixel;
    unsigned pixelWidth;
    unsigned pixelHeight;
};
constexpr uint16_t displayModeRecordSize = 148;

// With a mode and changeFullscreen: asks for that mode for the next fullscreen
// window. Returns displayChangeSuccessful, or the reason it can't be had
// (displayChangeBadMode for a size or depth the display does not offer,
// displayChangeBadParam for a malformed record, displayChangeBadFlags for
// flags other than changeFullscreen). With no mode and no flags: returns to
// the desktop's own mode; always displayChangeSuccessful.
int changeDisplayMode(const DisplayMode* mode, unsigned flags);

// ---------------------------------------------------------------------------
// Windows

enum : uint32_t {
    styleOverlappedWindow = 0x00CF0000,
    stylePopup = 0x80000000,
    styleClipSiblings = 0x04000000,
    styleClipChildren = 0x02000000,
};
enum : uint32_t { exStyleWindowEdge = 0x00000100, exStyleAppWindow = 0x00040000 };
enum : int { showCommandShow = 5 };

struct Rect {
    int32_t left, top, right, bottom;
};
struct Point {
    int32_t x, y;
};

// Grows a client rectangle to the window rectangle for the style (frame and
// title bar of an overlapped window; a popup has none). Always succeeds.
bool adjustWindowRect(Rect& rect, uint32_t style, bool menu, uint32_t exStyle);

// Creates a window of a registered class. On SDL2 the native window and its
// drawable appear when the pixel format is set (the GL needs its attributes
// first), so until then the window exists only as a record; on Win32 the
// system's window exists at once (hidden), and the system may call the window
// procedure before this returns. Fails (null) for an
// unregistered class, a width or height below 1 or above maxWindowSide, or a
// parent that is not null.
WindowHandle createWindow(uint32_t exStyle, const char* className, const char* title, uint32_t style, int x, int y,
                          int width, int height, WindowHandle parent, Instance instance);
constexpr int maxWindowSide = 16384;

// Shows the window; sends msgSize (client size) and msgActivate to the window
// procedure synchronously, as the desktop does. Returns whether it was visible.
bool showWindow(WindowHandle window, int command);
bool setForegroundWindow(WindowHandle window);
// Gives the keyboard focus; returns the window that had it (may be null).
WindowHandle setFocus(WindowHandle window);
// Destroys the window and its native window. False for an unknown handle.
bool destroyWindow(WindowHandle window);
// The client area: left and top 0, right and bottom its width and height.
bool getClientRect(WindowHandle window, Rect& rect);
// Replaces the title shown in the window's title bar at once (also while the
// program is busy and takes no messages: on Windows it lets the system look at
// the queue, so the desktop also sees the program answer); null puts back the
// title given to createWindow. False for an unknown handle.
bool setWindowTitle(WindowHandle window, const char* title);

// ---------------------------------------------------------------------------
// Device context, pixel format, GL context

enum : uint32_t {
    pixelDrawToWindow = 0x4,
    pixelSupportOpenGl = 0x20,
    pixelDoubleBuffer = 0x1,
};
enum : uint8_t { pixelTypeRgba = 0 };
enum : int8_t { layerMainPlane = 0 };

struct PixelFormatDescriptor {
    uint16_t size;
    uint16_t version;
    uint32_t flags;
    uint8_t pixelType;
    uint8_t colorBits;
    uint8_t redBits, redShift, greenBits, greenShift, blueBits, blueShift;
    uint8_t alphaBits, alphaShift;
    uint8_t accumBits, accumRedBits, accumGreenBits, accumBlueBits, accumAlphaBits;
    uint8_t depthBits;
    uint8_t stencilBits;
    uint8_t auxBuffers;
    int8_t layerType;
    uint8_t reserved;
    uint32_t layerMask, visibleMask, damageMask;
};

DeviceContext getDeviceContext(WindowHandle window);
bool releaseDeviceContext(WindowHandle window, DeviceContext deviceContext);
// Returns a format index (1 or more) that fits the descriptor, or 0 when none
// does: no RGBA, no GL or double buffer asked for, or colour bits other than
// 8, 15, 16, 24 and 32.
int choosePixelFormat(DeviceContext deviceContext, const PixelFormatDescriptor& descriptor);
// Sets the format and creates the native window with its GL drawable (hidden
// until showWindow). False when it is set already or the window can't be made.
bool setPixelFormat(DeviceContext deviceContext, int format, const PixelFormatDescriptor& descriptor);
GlContext createGlContext(DeviceContext deviceContext);
// Makes the context current on the device context's drawable; with two nulls,
// releases the current context.
bool makeGlContextCurrent(DeviceContext deviceContext, GlContext glContext);
bool deleteGlContext(GlContext glContext);
// Shows the frame drawn into the back buffer. Offscreen, where nothing is
// shown, the frame's rendering is still handed to the GL (flushed), so frames
// never pile up in the driver. False for an unknown or unrealised window.
bool swapBuffers(DeviceContext deviceContext);

// ---------------------------------------------------------------------------
// Messages

enum : unsigned {
    msgSize = 0x0005,
    msgActivate = 0x0006,
    msgClose = 0x0010,
    msgQuit = 0x0012,
    msgKeyDown = 0x0100,
    msgKeyUp = 0x0101,
    msgChar = 0x0102,
    msgSysKeyDown = 0x0104,
    msgSysKeyUp = 0x0105,
    msgSysCommand = 0x0112,
    msgMouseMove = 0x0200,
    msgLButtonDown = 0x0201,
    msgLButtonUp = 0x0202,
    msgRButtonDown = 0x0204,
    msgRButtonUp = 0x0205,
};
enum : uintptr_t {
    sysCommandClose = 0xF060,
    sysCommandScreenSave = 0xF140,
    sysCommandMonitorPower = 0xF170,
};
// msgActivate: low word of wParam is one of these, high word non-zero while minimised.
enum : uintptr_t { activateInactive = 0, activateActive = 1 };

struct Message {
    WindowHandle window;
    unsigned message;
    uintptr_t wParam;
    intptr_t lParam;
};

// Takes the next message without waiting: first converts every pending event of
// the window system into messages, then removes the oldest one. msgQuit comes
// once the queue holds nothing else. False when there is no message.
bool peekMessage(Message& message);
// Waits until a message can be taken: returns at once when one is queued,
// otherwise sleeps (using no processor time) until the window system has an
// event, converts it and returns, or returns after at most a quarter of a
// second (so that an interrupt signal is seen). True when a message is queued
// then; false when none is (call again).
bool waitMessage();
// Key-down messages of printable keys also queue an msgChar. Returns whether it
// did. (SDL2 queues it next with the key's code; Win32 where and with the
// character code the system chooses.)
bool translateMessage(const Message& message);
// Calls the window procedure of the message's window class; msgMouseMove first
// updates the cursor position that getCursorPos reports. Returns its result.
intptr_t dispatchMessage(const Message& message);
// Puts a message at the end of the queue.
bool postMessage(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam);
// Asks for msgQuit with the exit code in wParam.
void postQuitMessage(int exitCode);
// Default handling: msgClose destroys nothing here (the program posts its own
// quit); msgSysCommand with sysCommandClose sends msgClose; all else returns 0.
intptr_t defWindowProc(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam);

// Virtual-key codes used by the program
enum : unsigned {
    vkLButton = 0x01,
    vkRButton = 0x02,
    vkBack = 0x08,
    vkShift = 0x10,
    vkControl = 0x11,
    vkMenu = 0x12,
    vkEscape = 0x1B,
    vkSpace = 0x20,
    vkPrior = 0x21,
    vkNext = 0x22,
    vkEnd = 0x23,
    vkHome = 0x24,
    vkLeft = 0x25,
    vkUp = 0x26,
    vkRight = 0x27,
    vkDown = 0x28,
    vkInsert = 0x2D,
    vkDelete = 0x2E,
    vkF1 = 0x70,
    vkF10 = 0x79,
};

// ---------------------------------------------------------------------------
// Cursor. Positions are in the coordinates of the program's window client area.

// Adds one (show) or subtracts one (hide) from the display counter; the cursor
// is visible while the counter is 0 or more. Returns the new counter. The
// counter starts at 0.
int showCursor(bool show);
bool getCursorPos(Point& point);
// Moves the pointer when the program's window has the keyboard focus; without
// the focus only the position getCursorPos reports is set (the pointer is not
// taken from another window). Either way (x, y) becomes the pointer's home.
bool setCursorPos(int x, int y);
// Puts the pointer at (x, y) at once, whether or not the window has the focus,
// and makes that its home. The pointer is put home again each time the window
// gets the focus and after each message box, and motion reported before such
// a move is dropped: getCursorPos reads the home until the pointer moves.
bool placeCursor(int x, int y);

// ---------------------------------------------------------------------------
// Clocks

// Counter ticks per second; false when there is no high-resolution counter.
bool queryPerformanceFrequency(int64_t& frequency);
bool queryPerformanceCounter(int64_t& counter);
// Milliseconds since the window system started, in 32 bits: wraps after about
// 49.7 days.
uint32_t millisecondClock();

// ---------------------------------------------------------------------------
// Interruption and standard error

// True once an interrupt or termination signal has reached the program since
// platformStart: Ctrl+C or SIGTERM (on Windows the console's Ctrl+C or
// Ctrl+Break). The first such signal also asks the newest window to close
// (one msgClose, as the close button would), so a program that only reads its
// messages ends as before. Cheap, and safe from any thread: a long
// computation asks it between its steps, without taking messages. False
// before platformStart.
bool interruptRequested();
// Takes those signals for interruptRequested without starting the window
// system, for work that opens no window (the ray-cast batch); platformStart
// takes them itself. They are taken until the program ends.
void catchInterrupts();

// True when standard error goes to a terminal (on Windows a console), where a
// line can be redrawn in place with a carriage return; false for a file, a
// pipe, or no standard error at all.
bool standardErrorIsTerminal();

// ---------------------------------------------------------------------------
// Files handed to the running program

// What the user gave a file for: the model shown as object 2, a panorama sky,
// a sky of six faces in one picture (a cross or strip), or a folder of six
// face pictures.
enum class OpenedFileUse { model, skyPanorama, skyCube, skyFaces };

// Takes the oldest file the user handed the running program, if any: its
// use and its path (for skyFaces a folder). Only the web page hands files
// over this way (its file chooser and drops, through the memory file
// system); the desktop window systems give none and return false.
bool takeOpenedFile(OpenedFileUse& use, std::string& path);

// ---------------------------------------------------------------------------
// Large pixel buffers (map captures, screen grabs): null when the memory can't
// be had. Release with releasePixelBuffer (null is ignored).
unsigned char* allocatePixelBuffer(size_t bytes);
void releasePixelBuffer(unsigned char* buffer);
