// Window system on Win32 itself (window_system.h), below the program's and
// the tests' platforms: the program's default layer on Windows.
//
// Implemented features:
//  [X] Real window classes (with the program's icon), windows, device
//      contexts, pixel formats (ChoosePixelFormat, SetPixelFormat) and WGL
//      contexts; frames as AdjustWindowRectEx computes them.
//  [X] Fullscreen through ChangeDisplaySettings with CDS_FULLSCREEN.
//  [X] The thread's message queue (PeekMessage, TranslateMessage,
//      DispatchMessage, MsgWaitForMultipleObjects); msgChar as the system
//      makes it.
//  [X] MessageBox with the system's icons and buttons, the first the default;
//      every box also on standard error.
//  [X] The cursor (ShowCursor, GetCursorPos and SetCursorPos in client
//      coordinates) and the clocks (QueryPerformanceCounter, timeGetTime).
//  [X] Text to and from the system as UTF-16.
//  [X] Headless: windows that are never shown, boxes answered on standard
//      error, the cursor kept here.
//  [X] GL function lookup and the drawable size (gl_query.h).
// Missing features:
//  [ ] Display modes are not listed in advance: ChangeDisplaySettings says
//      whether it has the mode only when asked for it.
//  [ ] Moves of the mouse posted by the program move the pointer only when
//      dispatched (the system does not know them as input).
#include "platform/failure_cause.h"
#include "platform/gl_query.h"
#include "platform/program_icon.h"
#include "platform/window_system.h"
#include "platform/window_system_common.h"

#include <windows.h>
// windows.h first: the GL and multimedia headers need its types.
#include <GL/gl.h>
#include <mmsystem.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

struct PlatformDeviceContext {
    PlatformWindow* window;
    HDC native;
};

struct PlatformWindow : windowSystem::WindowRecord {
    HWND native = nullptr;
    PlatformDeviceContext deviceContext{};
};

struct PlatformGlContext {
    HGLRC native;
};

namespace windowSystem {

namespace {

bool started = false;
DWORD mainThread = 0;  // the thread that started the window system, woken by Ctrl+C
bool offscreen = false;
std::map<std::string, HICON> classIcons;
// Mouse moves posted by the program (scripted input): dispatching one moves
// the cursor there, as a real move would have.
std::deque<std::pair<PlatformWindow*, intptr_t>> postedMoves;
MSG lastNative{};
// Headless: the cursor and its display counter are kept here, the desktop's
// own are left alone.
int cursorCounter = 0;
Point cursor{0, 0};

std::wstring wide(const char* text)
{
    if (!text || !*text) return std::wstring();
    int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (length <= 0) return std::wstring();
    std::wstring result(size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, &result[0], length);
    result.resize(size_t(length - 1));
    return result;
}

// "<call>: <the system's text for GetLastError()>", the window system's own
// reason for a failed call, noted as the cause of the box that follows.
void noteSystemFailure(const char* call)
{
    const DWORD error = GetLastError();
    wchar_t* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string reason = "error " + std::to_string(error);
    if (text) {
        int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
        if (length > 1) {
            reason.assign(size_t(length - 1), '\0');
            WideCharToMultiByte(CP_UTF8, 0, text, -1, &reason[0], length, nullptr, nullptr);
        }
        LocalFree(text);
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' '))
            reason.pop_back();
    }
    noteFailureCause(std::string(call) + ": " + reason);
}

PlatformWindow* findWindow(WindowHandle handle) { return static_cast<PlatformWindow*>(listedWindow(handle)); }

PlatformWindow* findNative(HWND native)
{
    if (!native) return nullptr;
    for (WindowRecord* record : listedWindows()) {
        auto* window = static_cast<PlatformWindow*>(record);
        if (window->native == native) return window;
    }
    return nullptr;
}

PlatformWindow* pointerWindowRecord() { return static_cast<PlatformWindow*>(pointerWindow()); }

// Puts the pointer back where the program last put it (when there is such a place).
void putCursorHome()
{
    Point home;
    if (cursorHome(home)) setCursorPos(home.x, home.y);
}

// The messages the program's window procedure sees; the rest go to the
// system's default handling directly.
bool forProgram(UINT message)
{
    switch (message) {
    case msgSize:
    case msgActivate:
    case msgClose:
    case msgKeyDown:
    case msgKeyUp:
    case msgChar:
    case msgSysKeyDown:
    case msgSysKeyUp:
    case msgSysCommand:
    case msgMouseMove:
    case msgLButtonDown:
    case msgLButtonUp:
    case msgRButtonDown:
    case msgRButtonUp:
        return true;
    default:
        return false;
    }
}

LRESULT CALLBACK nativeWindowProc(HWND native, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* window = static_cast<PlatformWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        window->native = native;
        SetWindowLongPtrW(native, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    }
    auto* window = reinterpret_cast<PlatformWindow*>(GetWindowLongPtrW(native, GWLP_USERDATA));
    if (window && message == WM_GETMINMAXINFO) {
        // The system would hold a window to the screen's size; the client area
        // is to be what was asked for, up to maxWindowSide.
        LRESULT result = DefWindowProcW(native, message, wParam, lParam);
        auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
        limits->ptMaxTrackSize.x = std::max<LONG>(limits->ptMaxTrackSize.x, 2 * maxWindowSide);
        limits->ptMaxTrackSize.y = std::max<LONG>(limits->ptMaxTrackSize.y, 2 * maxWindowSide);
        return result;
    }
    if (window && message == WM_SETFOCUS) putCursorHome();
    if (window && window->windowClass.windowProc && forProgram(message))
        return LRESULT(window->windowClass.windowProc(window, message, wParam, lParam));
    return DefWindowProcW(native, message, wParam, lParam);
}

intptr_t callWindowProc(PlatformWindow* window, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    if (!window || !window->windowClass.windowProc) return 0;
    return window->windowClass.windowProc(window, message, wParam, lParam);
}

// The program's icon as a system icon (null when it can't be made).
HICON makeProgramIcon()
{
    unsigned char rgba[programIconSide * programIconSide * 4];
    programIconPixels(rgba);
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof header;
    header.bV5Width = programIconSide;
    header.bV5Height = -programIconSide;  // top row first, as the pixels are
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP colour =
        CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (!colour) return nullptr;
    auto* target = static_cast<unsigned char*>(bits);
    for (int i = 0; i < programIconSide * programIconSide; ++i) {
        target[i * 4 + 0] = rgba[i * 4 + 2];
        target[i * 4 + 1] = rgba[i * 4 + 1];
        target[i * 4 + 2] = rgba[i * 4 + 0];
        target[i * 4 + 3] = rgba[i * 4 + 3];
    }
    HBITMAP mask = CreateBitmap(programIconSide, programIconSide, 1, 1, nullptr);
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmMask = mask;
    info.hbmColor = colour;
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(colour);
    if (mask) DeleteObject(mask);
    return icon;
}

// The window's frame for its styles: how much wider and taller than the
// client area it is.
void frameSize(uint32_t style, uint32_t exStyle, long long& width, long long& height)
{
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    width = (long long)frame.right - frame.left;
    height = (long long)frame.bottom - frame.top;
}

// The console's Ctrl+C and Ctrl+Break arrive on a thread of their own: they
// are noted, and the program's thread is woken from its wait for messages.
// Closing the console or logging off is left to the system.
BOOL WINAPI onConsoleControl(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    noteInterrupt();
    PostThreadMessageW(mainThread, WM_NULL, 0, 0);
    return TRUE;
}

// A signal noted since asks the newest window to close, once.
void closeOnSignal()
{
    auto* window = static_cast<PlatformWindow*>(newestWindow());
    if (window && window->native && takeInterruptForClose()) PostMessageW(window->native, WM_CLOSE, 0, 0);
}

}  // namespace

bool start(bool wantHeadless)
{
    if (started) return true;
    offscreen = wantHeadless;
    catchInterrupts();
    started = true;
    return true;
}

void stop()
{
    if (!started) return;
    started = false;
}

bool headless() { return offscreen; }

int showMessageBox(WindowHandle owner, const char* text, const char* caption, unsigned flags)
{
    // Every box is also told on standard error, with its cause when one was noted.
    writeMessageBoxLines(text, caption);
    std::fflush(stderr);
    if (!started || offscreen) return unattendedAnswer(flags);
    PlatformWindow* window = findWindow(owner);
    // The buttons and the icon are the system's own values; the first button
    // is the default.
    UINT style = UINT(flags & (0xF | 0xF0)) | MB_DEFBUTTON1;
    int answer = MessageBoxW(window ? window->native : nullptr, wide(text).c_str(), wide(caption).c_str(), style);
    // The click that answered the box moved the pointer away from its home.
    putCursorHome();
    return answer == 0 ? firstAnswer(flags) : answer;
}

bool registerWindowClass(const WindowClass& windowClass)
{
    if (!windowClassAcceptable(windowClass)) return false;
    std::wstring name = wide(windowClass.className);
    WNDCLASSEXW native{};
    native.cbSize = sizeof native;
    native.style = windowClass.style;
    native.lpfnWndProc = nativeWindowProc;
    native.cbClsExtra = windowClass.classExtra;
    native.cbWndExtra = windowClass.windowExtra;
    native.hInstance = GetModuleHandleW(nullptr);
    native.hIcon = nullptr;
    native.hCursor = nullptr;
    native.hbrBackground = nullptr;
    native.lpszMenuName = nullptr;
    native.lpszClassName = name.c_str();
    HICON icon = windowClass.smallIcon != 0 ? makeProgramIcon() : nullptr;
    native.hIconSm = icon;
    if (!RegisterClassExW(&native)) {
        if (icon) DestroyIcon(icon);
        return false;
    }
    keepWindowClass(windowClass);
    classIcons[windowClass.className] = icon;
    return true;
}

bool unregisterWindowClass(const char* className, Instance instance)
{
    if (!windowClassReleasable(className, instance)) return false;
    if (!UnregisterClassW(wide(className).c_str(), GetModuleHandleW(nullptr))) return false;
    forgetWindowClass(className);
    HICON icon = classIcons[className];
    if (icon) DestroyIcon(icon);
    classIcons.erase(className);
    return true;
}

int changeDisplayMode(const DisplayMode* mode, unsigned flags)
{
    if (!mode) {
        if (flags != 0) return displayChangeBadParam;
        if (!offscreen) ChangeDisplaySettingsW(nullptr, 0);
        return displayChangeSuccessful;
    }
    // Headless nothing is displayed, so every sensible mode can be had; the
    // desktop's display says itself which modes it has.
    int refused = checkDisplayModeRecord(*mode, flags, offscreen);
    if (refused != displayChangeSuccessful || offscreen) return refused;
    DEVMODEW native{};
    native.dmSize = sizeof native;
    native.dmFields = mode->fields;
    native.dmBitsPerPel = mode->bitsPerPixel;
    native.dmPelsWidth = mode->pixelWidth;
    native.dmPelsHeight = mode->pixelHeight;
    return int(ChangeDisplaySettingsW(&native, CDS_FULLSCREEN));
}

bool adjustWindowRect(Rect& rect, uint32_t style, bool menu, uint32_t exStyle)
{
    // Held at the ends of the range: sizes from the settings file may be absurd.
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, style, menu, exStyle);
    rect.left = heldAdd(rect.left, frame.left);
    rect.top = heldAdd(rect.top, frame.top);
    rect.right = heldAdd(rect.right, frame.right);
    rect.bottom = heldAdd(rect.bottom, frame.bottom);
    return true;
}

WindowHandle createWindow(uint32_t exStyle, const char* className, const char* title, uint32_t style, int x, int y,
                          int width, int height, WindowHandle parent, Instance)
{
    const WindowClass* windowClass = findWindowClass(className);
    if (!windowClass || parent) return nullptr;
    long long frameWidth, frameHeight;
    frameSize(style, exStyle, frameWidth, frameHeight);
    long long clientWidth = (long long)width - frameWidth, clientHeight = (long long)height - frameHeight;
    if (!clientSizeAllowed(clientWidth, clientHeight)) return nullptr;
    auto* window = new PlatformWindow;
    fillWindowRecord(*window, *windowClass, className, title);
    window->deviceContext.window = window;
    listWindow(window);
    // The system calls the window procedure from inside: the record is
    // listed already.
    HWND native = CreateWindowExW(exStyle, wide(className).c_str(), wide(title).c_str(), style, x, y, width, height,
                                  nullptr, nullptr, GetModuleHandleW(nullptr), window);
    if (!native) {
        noteSystemFailure("CreateWindowEx");
        unlistWindow(window);
        delete window;
        return nullptr;
    }
    return window;
}

bool showWindow(WindowHandle handle, int command)
{
    PlatformWindow* window = findWindow(handle);
    if (!window) return false;
    bool wasVisible = window->visible;
    window->visible = command != 0;
    if (!offscreen) {
        ShowWindow(window->native, command);
        return wasVisible;
    }
    // Never shown headless; the messages the desktop would send come here.
    if (command != 0 && !wasVisible) {
        RECT client;
        GetClientRect(window->native, &client);
        callWindowProc(window, msgSize, 0, packPoint(client.right, client.bottom));
        callWindowProc(window, msgActivate, activateActive, 0);
    }
    return wasVisible;
}

bool setForegroundWindow(WindowHandle handle)
{
    PlatformWindow* window = findWindow(handle);
    if (!window) return false;
    return offscreen || SetForegroundWindow(window->native);
}

WindowHandle setFocus(WindowHandle handle)
{
    PlatformWindow* window = findWindow(handle);
    if (!window) return nullptr;
    WindowHandle previous = static_cast<PlatformWindow*>(focusedWindow());
    if (!offscreen) previous = findNative(SetFocus(window->native));
    noteFocus(window);
    return previous;
}

bool destroyWindow(WindowHandle handle)
{
    PlatformWindow* window = findWindow(handle);
    if (!window) return false;
    if (window->native) DestroyWindow(window->native);
    unlistWindow(window);
    for (auto it = postedMoves.begin(); it != postedMoves.end();)
        it = it->first == window ? postedMoves.erase(it) : it + 1;
    delete window;
    return true;
}

bool getClientRect(WindowHandle handle, Rect& rect)
{
    PlatformWindow* window = findWindow(handle);
    RECT client;
    if (!window || !GetClientRect(window->native, &client)) return false;
    rect = Rect{0, 0, int32_t(client.right), int32_t(client.bottom)};
    return true;
}

DeviceContext getDeviceContext(WindowHandle handle)
{
    PlatformWindow* window = findWindow(handle);
    if (!window || window->deviceContext.native) return window ? &window->deviceContext : nullptr;
    window->deviceContext.native = GetDC(window->native);
    return window->deviceContext.native ? &window->deviceContext : nullptr;
}

bool releaseDeviceContext(WindowHandle handle, DeviceContext deviceContext)
{
    PlatformWindow* window = findWindow(handle);
    if (!window || deviceContext != &window->deviceContext || !window->deviceContext.native) return false;
    bool released = ReleaseDC(window->native, window->deviceContext.native) == 1;
    window->deviceContext.native = nullptr;
    return released;
}

PIXELFORMATDESCRIPTOR nativeDescriptor(const PixelFormatDescriptor& descriptor)
{
    PIXELFORMATDESCRIPTOR native{};
    native.nSize = sizeof native;
    native.nVersion = descriptor.version;
    native.dwFlags = descriptor.flags;
    native.iPixelType = descriptor.pixelType;
    native.cColorBits = descriptor.colorBits;
    native.cRedBits = descriptor.redBits;
    native.cRedShift = descriptor.redShift;
    native.cGreenBits = descriptor.greenBits;
    native.cGreenShift = descriptor.greenShift;
    native.cBlueBits = descriptor.blueBits;
    native.cBlueShift = descriptor.blueShift;
    native.cAlphaBits = descriptor.alphaBits;
    native.cAlphaShift = descriptor.alphaShift;
    native.cAccumBits = descriptor.accumBits;
    native.cAccumRedBits = descriptor.accumRedBits;
    native.cAccumGreenBits = descriptor.accumGreenBits;
    native.cAccumBlueBits = descriptor.accumBlueBits;
    native.cAccumAlphaBits = descriptor.accumAlphaBits;
    native.cDepthBits = descriptor.depthBits;
    native.cStencilBits = descriptor.stencilBits;
    native.cAuxBuffers = descriptor.auxBuffers;
    native.iLayerType = BYTE(descriptor.layerType);
    native.bReserved = descriptor.reserved;
    native.dwLayerMask = descriptor.layerMask;
    native.dwVisibleMask = descriptor.visibleMask;
    native.dwDamageMask = descriptor.damageMask;
    return native;
}

int choosePixelFormat(DeviceContext deviceContext, const PixelFormatDescriptor& descriptor)
{
    if (!deviceContext || !findWindow(deviceContext->window) || !deviceContext->native) return 0;
    if (!pixelFormatRequestSupported(descriptor)) return 0;
    PIXELFORMATDESCRIPTOR native = nativeDescriptor(descriptor);
    return ChoosePixelFormat(deviceContext->native, &native);
}

bool setPixelFormat(DeviceContext deviceContext, int format, const PixelFormatDescriptor& descriptor)
{
    if (!deviceContext || !deviceContext->native) return false;
    PlatformWindow* window = findWindow(deviceContext->window);
    if (!window || window->pixelFormatSet || format < 1) return false;
    PIXELFORMATDESCRIPTOR native = nativeDescriptor(descriptor);
    if (!SetPixelFormat(deviceContext->native, format, &native)) return false;
    window->pixelFormatSet = true;
    return true;
}

GlContext createGlContext(DeviceContext deviceContext)
{
    if (!deviceContext || !deviceContext->native || !findWindow(deviceContext->window)) return nullptr;
    HGLRC context = wglCreateContext(deviceContext->native);
    if (!context) {
        noteSystemFailure("wglCreateContext");
        return nullptr;
    }
    return new PlatformGlContext{context};
}

bool makeGlContextCurrent(DeviceContext deviceContext, GlContext glContext)
{
    // Releasing when nothing is current succeeds: there is nothing to release.
    if (!deviceContext && !glContext) return !wglGetCurrentContext() || wglMakeCurrent(nullptr, nullptr);
    if (!deviceContext || !glContext || !deviceContext->native || !findWindow(deviceContext->window)) return false;
    return wglMakeCurrent(deviceContext->native, glContext->native);
}

bool deleteGlContext(GlContext glContext)
{
    if (!glContext) return false;
    bool deleted = wglDeleteContext(glContext->native);
    delete glContext;
    return deleted;
}

bool swapBuffers(DeviceContext deviceContext)
{
    if (!deviceContext || !deviceContext->native || !findWindow(deviceContext->window)) return false;
    return SwapBuffers(deviceContext->native);
}

bool waitMessage(bool block)
{
    closeOnSignal();
    MSG native;
    if (PeekMessageW(&native, nullptr, 0, 0, PM_NOREMOVE)) return true;
    if (!block) return false;
    // Sleeps until the thread's queue gets input or a posted message, at most
    // a quarter of a second so that Ctrl+C's handler is seen while minimised.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 250, QS_ALLINPUT);
    return PeekMessageW(&native, nullptr, 0, 0, PM_NOREMOVE) != 0;
}

bool peekMessage(Message& message)
{
    closeOnSignal();
    MSG native;
    if (!PeekMessageW(&native, nullptr, 0, 0, PM_REMOVE)) return false;
    lastNative = native;
    message = Message{findNative(native.hwnd), native.message, native.wParam, native.lParam};
    return true;
}

// The system's record of a message: the one last taken from the queue when
// it is that message, else one made up from it.
MSG nativeMessage(const Message& message)
{
    PlatformWindow* window = findWindow(message.window);
    HWND native = window ? window->native : nullptr;
    if ((native == lastNative.hwnd || !window) && message.message == lastNative.message &&
        message.wParam == lastNative.wParam && message.lParam == lastNative.lParam)
        return lastNative;
    MSG made{};
    made.hwnd = native;
    made.message = message.message;
    made.wParam = message.wParam;
    made.lParam = message.lParam;
    made.time = GetMessageTime();
    return made;
}

bool translateMessage(const Message& message)
{
    MSG native = nativeMessage(message);
    bool keyDown = message.message == msgKeyDown;
    // The system says yes for every key message; the answer here is whether a
    // character was queued.
    return TranslateMessage(&native) && keyDown && MapVirtualKeyW(UINT(message.wParam), MAPVK_VK_TO_CHAR) != 0;
}

intptr_t dispatchMessage(const Message& message)
{
    PlatformWindow* window = findWindow(message.window);
    if (message.message == msgMouseMove && !postedMoves.empty() && postedMoves.front().first == window &&
        postedMoves.front().second == message.lParam) {
        postedMoves.pop_front();
        Point point = unpackPoint(message.lParam);
        setCursorPos(point.x, point.y);
    }
    if (offscreen && message.message == msgMouseMove) cursor = unpackPoint(message.lParam);
    MSG native = nativeMessage(message);
    if (!native.hwnd) return 0;
    return intptr_t(DispatchMessageW(&native));
}

bool postMessage(WindowHandle handle, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    PlatformWindow* window = nullptr;
    if (handle) {
        window = findWindow(handle);
        if (!window) return false;
    }
    bool posted = window ? PostMessageW(window->native, message, wParam, lParam)
                         : PostThreadMessageW(GetCurrentThreadId(), message, wParam, lParam);
    if (posted && message == msgMouseMove) postedMoves.emplace_back(window, lParam);
    return posted;
}

void postQuitMessage(int exitCode) { PostQuitMessage(exitCode); }

intptr_t defWindowProc(WindowHandle handle, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    PlatformWindow* window = findWindow(handle);
    // A close request destroys nothing: the program posts its own quit.
    if (!window || message == msgClose) return 0;
    return intptr_t(DefWindowProcW(window->native, message, wParam, lParam));
}

int showCursor(bool show)
{
    if (offscreen || !started) {
        cursorCounter += show ? 1 : -1;
        return cursorCounter;
    }
    return ShowCursor(show);
}

bool getCursorPos(Point& point)
{
    if (offscreen || !started) {
        point = cursor;
        return true;
    }
    POINT native;
    if (!GetCursorPos(&native)) return false;
    PlatformWindow* window = pointerWindowRecord();
    if (window) ScreenToClient(window->native, &native);
    point = Point{int32_t(native.x), int32_t(native.y)};
    return true;
}

bool setCursorPos(int x, int y)
{
    if (offscreen || !started) {
        cursor = Point{x, y};
        return true;
    }
    POINT native{x, y};
    PlatformWindow* window = pointerWindowRecord();
    if (window) ClientToScreen(window->native, &native);
    return SetCursorPos(native.x, native.y);
}

bool placeCursor(int x, int y)
{
    setCursorHome(Point{x, y});
    // The system moves the pointer whether or not the window has the focus.
    return setCursorPos(x, y);
}

bool setWindowTitle(WindowHandle handle, const char* title)
{
    PlatformWindow* window = findWindow(handle);
    if (!window) return false;
    const std::string& shown = retitle(*window, title);
    if (!window->native) return true;
    SetWindowTextW(window->native, wide(shown.c_str()).c_str());
    // A busy program (a capture) takes no messages meanwhile. Looking at the
    // queue lets the system show the new title (Wine hands it to the X server
    // only then) and tells the desktop that the program still answers; what
    // is queued stays there, messages sent to the window are handled as at
    // any look at the queue.
    MSG pending;
    PeekMessageW(&pending, nullptr, 0, 0, PM_NOREMOVE);
    return true;
}

bool interruptRequested() { return interruptNoted(); }

void catchInterrupts()
{
    forgetInterrupt();
    // Taken once, until the program ends.
    if (mainThread) return;
    mainThread = GetCurrentThreadId();
    SetConsoleCtrlHandler(onConsoleControl, TRUE);
}

// Files reach the desktop program on its command line only.
bool takeOpenedFile(OpenedFileUse&, std::string&) { return false; }

bool standardErrorIsTerminal()
{
    DWORD mode = 0;
    HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    return error && error != INVALID_HANDLE_VALUE && GetConsoleMode(error, &mode);
}

const char* windowTitle(WindowHandle handle)
{
    PlatformWindow* window = findWindow(handle);
    return window ? window->title.c_str() : nullptr;
}

bool queryPerformanceFrequency(int64_t& frequency)
{
    LARGE_INTEGER value;
    if (!QueryPerformanceFrequency(&value)) {
        frequency = 0;
        return false;
    }
    frequency = value.QuadPart;
    return frequency > 0;
}

bool queryPerformanceCounter(int64_t& counter)
{
    LARGE_INTEGER value;
    if (!QueryPerformanceCounter(&value)) return false;
    counter = value.QuadPart;
    return true;
}

uint32_t millisecondClock() { return timeGetTime(); }

}  // namespace windowSystem

void* glProcAddress(const char* name)
{
    if (!name) return nullptr;
    // wglGetProcAddress knows only what lies beyond GL 1.1 (and some drivers
    // answer 1, 2, 3 or -1 for nothing); opengl32 itself exports the rest.
    auto address = reinterpret_cast<intptr_t>(wglGetProcAddress(name));
    if (address == 0 || address == 1 || address == 2 || address == 3 || address == -1) {
        HMODULE library = GetModuleHandleW(L"opengl32.dll");
        address = library ? reinterpret_cast<intptr_t>(GetProcAddress(library, name)) : 0;
    }
    return reinterpret_cast<void*>(address);
}

bool currentDrawableSize(int& width, int& height)
{
    HDC deviceContext = wglGetCurrentDC();
    if (!deviceContext || !wglGetCurrentContext()) return false;
    RECT client;
    if (!GetClientRect(WindowFromDC(deviceContext), &client)) return false;
    width = client.right;
    height = client.bottom;
    return true;
}
