// The checks, registries and packing both window systems share.
#include "platform/window_system_common.h"

#include <algorithm>
#include <atomic>
#include <map>

namespace windowSystem {

namespace {

// Holds the state shared by the whole process: classes by name, windows oldest first, the focused
// window and the pointer's home. The list points to records it does not own, so a window has to be
// unlisted before its record is freed. Handles from the program are matched against that list, and
// messages leave the queue in order, with the quit kept apart as a flag until the queue is empty.
std::map<std::string, WindowClass> classes;
std::vector<WindowRecord*> windows;
WindowRecord* focused = nullptr;
Point home{0, 0};
bool homeSet = false;

}  // namespace

bool colorBitsSupported(unsigned bits) { return bits == 8 || bits == 15 || bits == 16 || bits == 24 || bits == 32; }

bool clientSizeAllowed(long long width, long long height)
{
    return width >= 1 && height >= 1 && width <= maxWindowSide && height <= maxWindowSide;
}

int32_t heldAdd(int32_t value, int64_t delta)
{
    // Adding in 64 bits lets the sum pass the 32-bit ends before it is clamped: 2147483647 + 1
    // gives 2147483647 rather than wrapping.
    int64_t sum = int64_t(value) + delta;
    if (sum > INT32_MAX) return INT32_MAX;
    if (sum < INT32_MIN) return INT32_MIN;
    return int32_t(sum);
}

bool windowClassAcceptable(const WindowClass& windowClass)
{
    // The name is tested for null before the lookup below, which builds a std::string from it.
    if (windowClass.size != sizeof(WindowClass) || !windowClass.className || !*windowClass.className ||
        !windowClass.windowProc)
        return false;
    return classes.count(windowClass.className) == 0;
}

void keepWindowClass(const WindowClass& windowClass) { classes[windowClass.className] = windowClass; }

const WindowClass* findWindowClass(const char* className)
{
    if (!className) return nullptr;
    auto found = classes.find(className);
    // The pointer stays good while other classes come and go, because map entries do not move; it
    // ends when this class is forgotten.
    return found == classes.end() ? nullptr : &found->second;
}

bool windowClassReleasable(const char* className, Instance instance)
{
    const WindowClass* windowClass = findWindowClass(className);
    if (!windowClass || windowClass->instance != instance) return false;
    for (const WindowRecord* window : windows)
        if (window->className == className) return false;
    return true;
}

void forgetWindowClass(const char* className)
{
    if (className) classes.erase(className);
}

void listWindow(WindowRecord* window) { windows.push_back(window); }

void unlistWindow(WindowRecord* window)
{
    auto found = std::find(windows.begin(), windows.end(), window);
    if (found != windows.end()) windows.erase(found);
    if (focused == window) focused = nullptr;
    // The home lasts only as long as some window does, so a window made later does not inherit an
    // old pointer position.
    if (windows.empty()) homeSet = false;
}

WindowRecord* listedWindow(const WindowRecord* handle)
{
    if (!handle) return nullptr;
    // Only addresses are compared and the handle is never dereferenced, so a handle to a destroyed
    // window can be passed in.
    for (WindowRecord* window : windows)
        if (window == handle) return window;
    return nullptr;
}

WindowRecord* newestWindow() { return windows.empty() ? nullptr : windows.back(); }

const std::vector<WindowRecord*>& listedWindows() { return windows; }

WindowRecord* focusedWindow() { return focused; }

WindowRecord* noteFocus(WindowRecord* window)
{
    WindowRecord* previous = focused;
    focused = window;
    return previous;
}

WindowRecord* pointerWindow() { return focused ? focused : newestWindow(); }

bool cursorHome(Point& at)
{
    if (homeSet) at = home;
    return homeSet;
}

void setCursorHome(Point at)
{
    home = at;
    homeSet = true;
}

void fillWindowRecord(WindowRecord& window, const WindowClass& windowClass, const char* className, const char* title)
{
    // The record takes its own copy of the class, so it needs no further lookup by name.
    window.windowClass = windowClass;
    window.className = className;
    window.title = window.createdTitle = title ? title : "";
}

const std::string& retitle(WindowRecord& window, const char* title)
{
    window.title = title ? title : window.createdTitle;
    return window.title;
}

int checkDisplayModeRecord(const DisplayMode& mode, unsigned flags, bool sensible)
{
    if (flags != changeFullscreen) return displayChangeBadFlags;
    if (mode.size != displayModeRecordSize) return displayChangeBadParam;
    unsigned known = modeBitsPerPixel | modePixelWidth | modePixelHeight;
    if ((mode.fields & ~known) != 0) return displayChangeBadParam;
    // The flags, size and field bits are checked either way; without `sensible`, the depth and
    // sides are left for the caller to judge.
    if (!sensible) return displayChangeSuccessful;
    if ((mode.fields & modeBitsPerPixel) && !colorBitsSupported(mode.bitsPerPixel)) return displayChangeBadMode;
    // A side counts only when its field bit is set, so a width of 0 passes if modePixelWidth is
    // absent.
    bool badWidth = (mode.fields & modePixelWidth) && (mode.pixelWidth < 1 || mode.pixelWidth > maxWindowSide);
    bool badHeight = (mode.fields & modePixelHeight) && (mode.pixelHeight < 1 || mode.pixelHeight > maxWindowSide);
    return badWidth || badHeight ? displayChangeBadMode : displayChangeSuccessful;
}

bool pixelFormatRequestSupported(const PixelFormatDescriptor& descriptor)
{
    if (descriptor.size != sizeof(PixelFormatDescriptor) || descriptor.version != 1) return false;
    uint32_t needed = pixelDrawToWindow | pixelSupportOpenGl | pixelDoubleBuffer;
    // All three flags must be present; additional ones do not cause a refusal.
    if ((descriptor.flags & needed) != needed) return false;
    if (descriptor.pixelType != pixelTypeRgba) return false;
    return colorBitsSupported(descriptor.colorBits) && descriptor.depthBits <= 32;
}

void MessageQueue::add(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    messages.push_back(Message{window, message, wParam, lParam});
}

bool MessageQueue::take(Message& message)
{
    if (!messages.empty()) {
        message = messages.front();
        messages.pop_front();
        return true;
    }
    if (!quitPosted) return false;
    // Clearing the flag delivers the quit once. Posting twice before that still gives one msgQuit,
    // with the later exit code.
    quitPosted = false;
    message = Message{nullptr, msgQuit, uintptr_t(quitCode), 0};
    return true;
}

void MessageQueue::postQuit(int exitCode)
{
    quitPosted = true;
    quitCode = exitCode;
}

bool MessageQueue::translate(const Message& message)
{
    if (message.message != msgKeyDown) return false;
    unsigned key = unsigned(message.wParam);
    bool printable = key == vkSpace || (key >= 0x30 && key <= 0x39) || (key >= 0x41 && key <= 0x5A);
    if (!printable) return false;
    // Put at the front, the character is the next message taken, ahead of keys already waiting.
    // Key 0x41 gives the character 65, 'A', whether or not shift is held.
    messages.push_front(Message{message.window, msgChar, key, message.lParam});
    return true;
}

void MessageQueue::dropWindow(WindowHandle window)
{
    // erase returns the element after the removed one, so the iterator steps on by itself only
    // when a message is kept.
    for (auto it = messages.begin(); it != messages.end();) it = it->window == window ? messages.erase(it) : it + 1;
}

void MessageQueue::dropMouseMoves()
{
    for (auto it = messages.begin(); it != messages.end();)
        it = it->message == msgMouseMove ? messages.erase(it) : it + 1;
}

int firstAnswer(unsigned flags) { return (flags & 0xF) == boxYesNo ? answerYes : answerOk; }

int unattendedAnswer(unsigned flags)
{
    // The low four bits choose the buttons. boxUnattendedNo matters only with boxYesNo; an OK box
    // still answers OK.
    return (flags & 0xF) == boxYesNo && (flags & boxUnattendedNo) ? answerNo : firstAnswer(flags);
}

intptr_t packPoint(int x, int y)
{
    // Going through uint16_t keeps a negative x from spilling into y's half: (-1, 2) packs to
    // 0x0002FFFF.
    return intptr_t((uint32_t(uint16_t(int16_t(x)))) | (uint32_t(uint16_t(int16_t(y))) << 16));
}

Point unpackPoint(intptr_t lParam)
{
    // The int16_t casts bring the sign back, 0xFFFF becoming -1. Coordinates outside -32768 to
    // 32767 do not survive the trip: 40000 returns as -25536.
    return Point{int16_t(uint16_t(lParam & 0xFFFF)), int16_t(uint16_t((lParam >> 16) & 0xFFFF))};
}

namespace {

// Lock-free, so the signal handler may write them.
std::atomic<bool> interrupted{false};
std::atomic<bool> closeAsked{false};

}  // namespace

void noteInterrupt() { interrupted.store(true); }
bool interruptNoted() { return interrupted.load(); }
// The exchange lets one call win even if several ask at once, and the && leaves closeAsked
// untouched until an interrupt is noted.
bool takeInterruptForClose() { return interrupted.load() && !closeAsked.exchange(true); }
void forgetInterrupt()
{
    // Both flags are reset; with closeAsked left set, a later interrupt would not produce a close
    // request.
    interrupted.store(false);
    closeAsked.store(false);
}

}  // namespace windowSystem
