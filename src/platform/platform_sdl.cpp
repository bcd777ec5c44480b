// Window system on SDL2 (window_system.h), below the program's and the tests'
// platforms: the program's on Linux, and a second layer on Windows.
//
// Implemented features:
//  [X] Window classes kept here; windows as records whose SDL window (with
//      its GL drawable and the program's icon) appears when the pixel
//      format is set, since SDL needs the GL attributes before the window.
//  [X] GL contexts through SDL_GL_*, made current only when asked (as WGL).
//  [X] Fullscreen modes from the display's own list of modes; offscreen,
//      every sensible mode.
//  [X] The message queue fed from SDL's events: keys as virtual-key codes
//      (the number row as digits on any layout), mouse, focus, minimise,
//      size, close; an interrupt or termination signal as a close request.
//  [X] Message boxes through SDL_ShowMessageBox: Return chooses Yes (or OK),
//      Escape No; every box also on standard error.
//  [X] The cursor: display counter, position and the home it is put back to.
//  [X] Headless on SDL's offscreen driver with Mesa (on Windows, windows that
//      are never shown), falling back to it when no display can be reached.
//  [X] GL function lookup and the drawable size (gl_query.h).
// Missing features:
//  [ ] Window frames are nominal (8 pixels, 31 on top): the desktop draws
//      the real one, so adjustWindowRect does not know its size.
//  [ ] msgChar carries the key's code, not the character the layout makes.
//  [ ] Boxes use SDL's icons (a question shows the information icon), put
//      the buttons in SDL's order and have no keyboard letters.
//  [ ] No resources: the exe's icon, version and manifest are Win32's.
#include "platform/window_system.h"

#include <GL/gl.h>
#include "platform/failure_cause.h"
#include "platform/gl_query.h"
#include "platform/program_icon.h"
#include "platform/window_system_common.h"

#include <SDL2/SDL.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

struct PlatformDeviceContext {
    PlatformWindow* window;
};

struct PlatformWindow : windowSystem::WindowRecord {
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int x = 0, y = 0, clientWidth = 0, clientHeight = 0;
    SDL_Window* native = nullptr;
    PlatformDeviceContext deviceContext{};
    bool deviceContextTaken = false;
};

struct PlatformGlContext {
    SDL_GLContext context;
};

namespace windowSystem {

namespace {

bool started = false;
bool offscreen = false;
bool glLibraryHeld = false;  // start took a reference on SDL's GL library, stop gives it back
MessageQueue queue;
int cursorCounter = 0;
Point cursor{0, 0};
bool fullscreenModePending = false;
DisplayMode pendingMode{};

// Longest sleep of waitMessage: how soon a signal is noticed while the window is minimised.
constexpr int signalCheckMilliseconds = 250;
#ifdef _WIN32
constexpr bool hiddenWhenHeadless = true;
#else
constexpr bool hiddenWhenHeadless = false;
#endif

// Frame added around the client area of an overlapped window by adjustWindowRect
// and taken off again by createWindow: the desktop draws the real frame.
constexpr int frameSide = 8;
constexpr int frameTop = 31;

PlatformWindow* findWindow(WindowHandle handle) { return static_cast<PlatformWindow*>(listedWindow(handle)); }

PlatformWindow* findNative(Uint32 windowId)
{
    for (WindowRecord* record : listedWindows()) {
        auto* window = static_cast<PlatformWindow*>(record);
        if (window->native && SDL_GetWindowID(window->native) == windowId) return window;
    }
    return nullptr;
}

// Ctrl+C and SIGTERM are only noted here; the message queue and
// interruptRequested tell the program. (SDL's own handlers are turned off:
// they would only queue a quit event that a busy program never reads.)
void onSignal(int) { windowSystem::noteInterrupt(); }

void takeSignals()
{
    windowSystem::forgetInterrupt();
    // Taken once: a second time would keep our own handlers as the previous ones.
    static bool taken = false;
    if (taken) return;
    taken = true;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
}

PlatformWindow* anyWindow() { return static_cast<PlatformWindow*>(newestWindow()); }

unsigned virtualKey(const SDL_Keysym& key)
{
    SDL_Keycode code = key.sym;
    if (code >= SDLK_a && code <= SDLK_z) return 0x41 + unsigned(code - SDLK_a);
    if (code >= SDLK_0 && code <= SDLK_9) return 0x30 + unsigned(code - SDLK_0);
    // The number row gives the digit codes whatever the layout prints on it
    // (on some layouts its unshifted keys are punctuation).
    SDL_Scancode scan = key.scancode;
    if (scan >= SDL_SCANCODE_1 && scan <= SDL_SCANCODE_9) return 0x31 + unsigned(scan - SDL_SCANCODE_1);
    if (scan == SDL_SCANCODE_0) return 0x30;
    if (code >= SDLK_F1 && code <= SDLK_F12) return vkF1 + unsigned(code - SDLK_F1);
    switch (code) {
    case SDLK_BACKSPACE:
        return vkBack;
    case SDLK_TAB:
        return 0x09;
    case SDLK_RETURN:
        return 0x0D;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return vkShift;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return vkControl;
    case SDLK_LALT:
    case SDLK_RALT:
        return vkMenu;
    case SDLK_ESCAPE:
        return vkEscape;
    case SDLK_SPACE:
        return vkSpace;
    case SDLK_PAGEUP:
        return vkPrior;
    case SDLK_PAGEDOWN:
        return vkNext;
    case SDLK_END:
        return vkEnd;
    case SDLK_HOME:
        return vkHome;
    case SDLK_LEFT:
        return vkLeft;
    case SDLK_UP:
        return vkUp;
    case SDLK_RIGHT:
        return vkRight;
    case SDLK_DOWN:
        return vkDown;
    case SDLK_INSERT:
        return vkInsert;
    case SDLK_DELETE:
        return vkDelete;
    default:
        return 0;
    }
}

void queueMessage(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    queue.add(window, message, wParam, lParam);
}

// Moves the real pointer to its home in the program's window and drops the
// motion reported before the move: those positions are older than the move,
// and a frame would read their distance from the home as a turn.
void warpCursorHome()
{
    Point home;
    if (!cursorHome(home)) return;
    cursor = home;
    if (!started || offscreen) return;
    auto* window = static_cast<PlatformWindow*>(pointerWindow());
    if (!window || !window->native || !window->visible) return;
    SDL_WarpMouseInWindow(window->native, home.x, home.y);
    SDL_PumpEvents();
    SDL_FlushEvent(SDL_MOUSEMOTION);
    queue.dropMouseMoves();
}

// Turns one SDL event into the messages the desktop would send.
void convertEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        PlatformWindow* window = findNative(event.key.windowID);
        if (!window) window = anyWindow();
        unsigned key = virtualKey(event.key.keysym);
        if (key == 0) return;
        bool down = event.type == SDL_KEYDOWN;
        // Keys pressed with Alt, Alt itself and F10 are system keys.
        bool system = (event.key.keysym.mod & KMOD_ALT) || key == vkMenu || key == vkF10;
        unsigned message = system ? (down ? msgSysKeyDown : msgSysKeyUp) : (down ? msgKeyDown : msgKeyUp);
        intptr_t lParam = event.key.repeat ? (1 << 30) : 0;
        if (!down) lParam |= intptr_t(3u << 30);
        queueMessage(window, message, key, lParam);
        return;
    }
    case SDL_MOUSEMOTION: {
        PlatformWindow* window = findNative(event.motion.windowID);
        queueMessage(window ? window : anyWindow(), msgMouseMove, 0, packPoint(event.motion.x, event.motion.y));
        return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        PlatformWindow* window = findNative(event.button.windowID);
        bool down = event.type == SDL_MOUSEBUTTONDOWN;
        unsigned message;
        if (event.button.button == SDL_BUTTON_LEFT)
            message = down ? msgLButtonDown : msgLButtonUp;
        else if (event.button.button == SDL_BUTTON_RIGHT)
            message = down ? msgRButtonDown : msgRButtonUp;
        else
            return;
        queueMessage(window ? window : anyWindow(), message, 0, packPoint(event.button.x, event.button.y));
        return;
    }
    case SDL_QUIT: {
        // An interrupt or termination signal: asked to close, like the close button.
        PlatformWindow* window = anyWindow();
        if (window) queueMessage(window, msgClose, 0, 0);
        return;
    }
    case SDL_WINDOWEVENT: {
        PlatformWindow* window = findNative(event.window.windowID);
        if (!window) return;
        switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            window->clientWidth = event.window.data1;
            window->clientHeight = event.window.data2;
            queueMessage(window, msgSize, 0, packPoint(event.window.data1, event.window.data2));
            return;
        case SDL_WINDOWEVENT_MINIMIZED:
            queueMessage(window, msgActivate, activateInactive | (1u << 16), 0);
            return;
        case SDL_WINDOWEVENT_RESTORED:
            queueMessage(window, msgActivate, activateActive, 0);
            return;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST: {
            // The high word says whether the window is minimised now, so a focus
            // change that arrives after the minimise keeps the frames stopped.
            bool gained = event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
            bool minimised = window->native && (SDL_GetWindowFlags(window->native) & SDL_WINDOW_MINIMIZED);
            // The pointer was not moved while another window had the focus.
            if (gained) warpCursorHome();
            queueMessage(window, msgActivate,
                         (gained ? activateActive : activateInactive) | (minimised ? (1u << 16) : 0u), 0);
            return;
        }
        case SDL_WINDOWEVENT_CLOSE:
            queueMessage(window, msgClose, 0, 0);
            return;
        default:
            return;
        }
    }
    default:
        return;
    }
}

// The program's icon as an SDL surface (null when it can't be made).
SDL_Surface* makeProgramIcon()
{
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, programIconSide, programIconSide, 32, SDL_PIXELFORMAT_RGBA32);
    if (!icon) return nullptr;
    std::vector<unsigned char> rgba(size_t(programIconSide) * programIconSide * 4);
    programIconPixels(rgba.data());
    for (int row = 0; row < programIconSide; ++row)
        std::memcpy(static_cast<Uint8*>(icon->pixels) + row * icon->pitch, rgba.data() + row * programIconSide * 4,
                    size_t(programIconSide) * 4);
    return icon;
}

// A signal noted since asks the newest window to close, once.
void closeOnSignal()
{
    PlatformWindow* window = anyWindow();
    if (window && windowSystem::takeInterruptForClose()) queueMessage(window, msgClose, 0, 0);
}

intptr_t callWindowProc(PlatformWindow* window, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    if (!window || !window->windowClass.windowProc) return 0;
    return window->windowClass.windowProc(window, message, wParam, lParam);
}

}  // namespace

#ifdef _WIN32
// Windows always has its desktop. SDL's offscreen driver has no GL there, so
// headless runs use the desktop driver with windows that are never shown.
bool start(bool wantHeadless)
{
    if (started) return true;
    takeSignals();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "lumivane: the video driver does not start: %s\n", SDL_GetError());
        return false;
    }
    offscreen = wantHeadless;
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    started = true;
    return true;
}
#else
bool start(bool wantHeadless)
{
    if (started) return true;
    takeSignals();
    bool desktop = false;
    if (!wantHeadless) {
        const char* display = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        bool x11 = display && *display;
        bool waylandDisplay = wayland && *wayland;
        std::string reason;
        if (!x11 && !waylandDisplay) {
            reason = "neither DISPLAY nor WAYLAND_DISPLAY is set";
        } else {
            // With only an X display named, go straight to X (SDL_VIDEODRIVER still wins).
            if (!waylandDisplay) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
                reason = std::string(waylandDisplay ? wayland : display) + ": " + SDL_GetError();
            } else {
                // SDL falls back to drivers without a screen on its own; those
                // count as no display.
                const char* driver = SDL_GetCurrentVideoDriver();
                if (driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0) {
                    desktop = true;
                } else {
                    reason = std::string("no desktop video driver reaches ") + (x11 ? display : wayland);
                    SDL_QuitSubSystem(SDL_INIT_VIDEO);
                }
            }
        }
        if (!desktop)
            std::fprintf(stderr, "lumivane: no display can be reached (%s); running headless\n", reason.c_str());
    }
    if (!desktop) {
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            std::fprintf(stderr, "lumivane: the offscreen video driver does not start: %s\n", SDL_GetError());
            return false;
        }
    }
    offscreen = !desktop;
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // SDL loads the GL library with the first GL window and unloads it with
    // the last, so every fullscreen switch would load and initialise the
    // driver anew, and each time the driver keeps about 30 KB it never gives
    // back. Held from here until platformStop, it is loaded once.
    glLibraryHeld = SDL_GL_LoadLibrary(nullptr) == 0;
    started = true;
    return true;
}
#endif

void stop()
{
    if (!started) return;
    if (glLibraryHeld) SDL_GL_UnloadLibrary();
    glLibraryHeld = false;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
    started = false;
}

bool headless() { return offscreen; }

int showMessageBox(WindowHandle owner, const char* text, const char* caption, unsigned flags)
{
    bool yesNo = (flags & 0xF) == boxYesNo;
    int defaultAnswer = firstAnswer(flags);
    // Every box is also told on standard error, with its cause when one was noted.
    writeMessageBoxLines(text, caption);
    if (!started || offscreen) return unattendedAnswer(flags);
    SDL_MessageBoxButtonData buttons[2];
    int count = 0;
    if (yesNo) {
        buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, answerYes, "Yes"};
        buttons[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, answerNo, "No"};
        count = 2;
    } else {
        buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, answerOk,
                      "OK"};
        count = 1;
    }
    Uint32 kind = 0;
    switch (flags & 0xF0) {
    case boxIconError:
        kind = SDL_MESSAGEBOX_ERROR;
        break;
    case boxIconWarning:
        kind = SDL_MESSAGEBOX_WARNING;
        break;
    case boxIconInformation:
    case boxIconQuestion:
        kind = SDL_MESSAGEBOX_INFORMATION;
        break;
    default:
        break;
    }
    PlatformWindow* window = findWindow(owner);
    SDL_MessageBoxData data{};
    data.flags = kind;
    data.window = window ? window->native : nullptr;
    data.title = caption ? caption : "";
    data.message = text ? text : "";
    data.numbuttons = count;
    data.buttons = buttons;
    int answer = defaultAnswer;
    if (SDL_ShowMessageBox(&data, &answer) != 0) return defaultAnswer;
    // The pointer moved to answer the box; the next frame must not read that as a turn.
    warpCursorHome();
    return answer < 0 ? defaultAnswer : answer;
}

bool registerWindowClass(const WindowClass& windowClass)
{
    if (!windowClassAcceptable(windowClass)) return false;
    keepWindowClass(windowClass);
    return true;
}

bool unregisterWindowClass(const char* className, Instance instance)
{
    if (!windowClassReleasable(className, instance)) return false;
    forgetWindowClass(className);
    return true;
}

int changeDisplayMode(const DisplayMode* mode, unsigned flags)
{
    if (!mode) {
        if (flags != 0) return displayChangeBadParam;
        fullscreenModePending = false;
        for (WindowRecord* record : listedWindows()) {
            auto* window = static_cast<PlatformWindow*>(record);
            if (window->native && (SDL_GetWindowFlags(window->native) & SDL_WINDOW_FULLSCREEN))
                SDL_SetWindowFullscreen(window->native, 0);
        }
        return displayChangeSuccessful;
    }
    int refused = checkDisplayModeRecord(*mode, flags, true);
    if (refused != displayChangeSuccessful) return refused;
    int width = (mode->fields & modePixelWidth) ? int(mode->pixelWidth) : 0;
    int height = (mode->fields & modePixelHeight) ? int(mode->pixelHeight) : 0;
    if (!offscreen) {
        // The desktop offers a fixed list of sizes; a fullscreen mode must be one of them.
        bool found = false;
        int count = SDL_GetNumDisplayModes(0);
        for (int i = 0; i < count && !found; ++i) {
            SDL_DisplayMode offered;
            if (SDL_GetDisplayMode(0, i, &offered) != 0) continue;
            if ((width == 0 || offered.w == width) && (height == 0 || offered.h == height)) found = true;
        }
        if (!found) return displayChangeBadMode;
    }
    // Offscreen nothing is displayed, so every sensible mode can be had.
    pendingMode = *mode;
    fullscreenModePending = true;
    return displayChangeSuccessful;
}

bool adjustWindowRect(Rect& rect, uint32_t style, bool, uint32_t)
{
    if (style & stylePopup) return true;
    rect.left = heldAdd(rect.left, -frameSide);
    rect.right = heldAdd(rect.right, frameSide);
    rect.top = heldAdd(rect.top, -frameTop);
    rect.bottom = heldAdd(rect.bottom, frameSide);
    return true;
}

WindowHandle createWindow(uint32_t exStyle, const char* className, const char* title, uint32_t style, int x, int y,
                          int width, int height, WindowHandle parent, Instance)
{
    const WindowClass* windowClass = findWindowClass(className);
    if (!windowClass || parent) return nullptr;
    int clientWidth = width, clientHeight = height;
    if (!(style & stylePopup)) {
        clientWidth = heldAdd(width, -2 * frameSide);
        clientHeight = heldAdd(height, -(frameTop + frameSide));
    }
    if (!clientSizeAllowed(clientWidth, clientHeight)) return nullptr;
    auto* window = new PlatformWindow;
    fillWindowRecord(*window, *windowClass, className, title);
    window->style = style;
    window->exStyle = exStyle;
    window->x = x;
    window->y = y;
    window->clientWidth = clientWidth;
    window->clientHeight = clientHeight;
    window->deviceContext.window = window;
    listWindow(window);
    return window;
}

bool showWindow(WindowHandle handle, int command)
{
    PlatformWindow* window = findWindow(handle);
    if (!window) return false;
    bool wasVisible = window->visible;
    if (command != 0) {
        if (window->native && !(hiddenWhenHeadless && offscreen)) SDL_ShowWindow(window->native);
        window->visible = true;
        if (!wasVisible) {
            // The desktop sends these synchronously while it shows a window.
            callWindowProc(window, msgSize, 0, packPoint(window->clientWidth, window->clientHeight));
            callWindowProc(window, msgActivate, activateActive, 0);
        }
    } else {
        if (window->native) SDL_HideWindow(window->native);
        window->visible = false;
    }
    return wasVisible;
}

bool setForegroundWindow(WindowHandle handle)
{
    PlatformWindow* window = findWindow(handle);
    if (!window) return false;
    if (window->native && !offscreen) SDL_RaiseWindow(window->native);
    return true;
}

WindowHandle setFocus(WindowHandle handle)
{
    PlatformWindow* window = findWindow(handle);
    if (!window) return nullptr;
    if (window->native && !offscreen) SDL_SetWindowInputFocus(window->native);
    return static_cast<PlatformWindow*>(noteFocus(window));
}

bool destroyWindow(WindowHandle handle)
{
    PlatformWindow* window = findWindow(handle);
    if (!window) return false;
    if (window->native) SDL_DestroyWindow(window->native);
    unlistWindow(window);
    // Messages for a destroyed window are dropped.
    queue.dropWindow(window);
    delete window;
    return true;
}

bool getClientRect(WindowHandle handle, Rect& rect)
{
    PlatformWindow* window = findWindow(handle);
    if (!window) return false;
    int width = window->clientWidth, height = window->clientHeight;
    if (window->native) SDL_GL_GetDrawableSize(window->native, &width, &height);
    rect = Rect{0, 0, width, height};
    return true;
}

DeviceContext getDeviceContext(WindowHandle handle)
{
    PlatformWindow* window = findWindow(handle);
    if (!window) return nullptr;
    window->deviceContextTaken = true;
    return &window->deviceContext;
}

bool releaseDeviceContext(WindowHandle handle, DeviceContext deviceContext)
{
    PlatformWindow* window = findWindow(handle);
    if (!window || deviceContext != &window->deviceContext || !window->deviceContextTaken) return false;
    window->deviceContextTaken = false;
    return true;
}

int choosePixelFormat(DeviceContext deviceContext, const PixelFormatDescriptor& descriptor)
{
    if (!deviceContext || !findWindow(deviceContext->window)) return 0;
    if (!pixelFormatRequestSupported(descriptor)) return 0;
    // One format per colour depth is offered.
    return int(descriptor.colorBits);
}

bool setPixelFormat(DeviceContext deviceContext, int format, const PixelFormatDescriptor& descriptor)
{
    if (!deviceContext) return false;
    PlatformWindow* window = findWindow(deviceContext->window);
    if (!window || window->pixelFormatSet || !colorBitsSupported(unsigned(format))) return false;
    SDL_GL_ResetAttributes();
    int red = 8, green = 8, blue = 8;
    if (format == 16) red = 5, green = 6, blue = 5;
    if (format == 15) red = 5, green = 5, blue = 5;
    if (format == 8) red = 3, green = 3, blue = 2;
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, red);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, green);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, blue);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, descriptor.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, descriptor.stencilBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, (descriptor.flags & pixelDoubleBuffer) ? 1 : 0);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    bool fullscreenWindow = (window->style & stylePopup) && fullscreenModePending;
    if (fullscreenWindow && !offscreen) flags |= SDL_WINDOW_FULLSCREEN;
    if (!(window->style & stylePopup)) flags |= SDL_WINDOW_RESIZABLE;
    window->native =
        SDL_CreateWindow(window->title.c_str(), window->x, window->y, window->clientWidth, window->clientHeight, flags);
    if (!window->native) {
        // A smaller depth buffer or colour depth may still be offered.
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 1);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 1);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 1);
        window->native = SDL_CreateWindow(window->title.c_str(), window->x, window->y, window->clientWidth,
                                          window->clientHeight, flags);
    }
    if (!window->native) {
        noteFailureCause(std::string("SDL_CreateWindow: ") + SDL_GetError());
        return false;
    }
    if (fullscreenWindow && !offscreen) {
        SDL_DisplayMode wanted{};
        wanted.w = window->clientWidth;
        wanted.h = window->clientHeight;
        SDL_DisplayMode closest;
        if (SDL_GetClosestDisplayMode(0, &wanted, &closest)) SDL_SetWindowDisplayMode(window->native, &closest);
    }
    if (window->windowClass.smallIcon != 0) {
        SDL_Surface* icon = makeProgramIcon();
        if (icon) {
            SDL_SetWindowIcon(window->native, icon);
            SDL_FreeSurface(icon);
        }
    }
    window->pixelFormatSet = true;
    return true;
}

GlContext createGlContext(DeviceContext deviceContext)
{
    if (!deviceContext) return nullptr;
    PlatformWindow* window = findWindow(deviceContext->window);
    if (!window || !window->native) return nullptr;
    SDL_GLContext context = SDL_GL_CreateContext(window->native);
    if (!context) {
        noteFailureCause(std::string("SDL_GL_CreateContext: ") + SDL_GetError());
        return nullptr;
    }
    // SDL makes a new context current at once; the desktop does not.
    SDL_GL_MakeCurrent(window->native, nullptr);
    return new PlatformGlContext{context};
}

bool makeGlContextCurrent(DeviceContext deviceContext, GlContext glContext)
{
    if (!deviceContext && !glContext) {
        SDL_Window* current = SDL_GL_GetCurrentWindow();
        return SDL_GL_MakeCurrent(current, nullptr) == 0;
    }
    if (!deviceContext || !glContext) return false;
    PlatformWindow* window = findWindow(deviceContext->window);
    if (!window || !window->native) return false;
    return SDL_GL_MakeCurrent(window->native, glContext->context) == 0;
}

bool deleteGlContext(GlContext glContext)
{
    if (!glContext) return false;
    SDL_GL_DeleteContext(glContext->context);
    delete glContext;
    return true;
}

bool swapBuffers(DeviceContext deviceContext)
{
    if (!deviceContext) return false;
    PlatformWindow* window = findWindow(deviceContext->window);
    if (!window || !window->native) return false;
    SDL_GL_SwapWindow(window->native);
    // The offscreen driver's surface is a pbuffer, whose swap does nothing: the
    // software renderer would keep binning frame after frame into its command
    // buffers (hundreds of megabytes within seconds). A window's swap hands the
    // frame over; the flush does the same here without waiting for it.
    if (offscreen) glFlush();
    return true;
}

bool setWindowTitle(WindowHandle handle, const char* title)
{
    PlatformWindow* window = findWindow(handle);
    if (!window) return false;
    const std::string& shown = retitle(*window, title);
    if (!window->native) return true;
    SDL_SetWindowTitle(window->native, shown.c_str());
#ifdef _WIN32
    // As on the Win32 layer: a busy program takes no messages, and the title
    // shows (and the desktop sees the program answer) only once the thread's
    // queue is looked at. SDL keeps the events it takes for the next poll.
    SDL_PumpEvents();
#endif
    return true;
}

bool interruptRequested() { return windowSystem::interruptNoted(); }
void catchInterrupts() { takeSignals(); }

// Files reach the desktop program on its command line only.
bool takeOpenedFile(OpenedFileUse&, std::string&) { return false; }

bool standardErrorIsTerminal()
{
#ifdef _WIN32
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(STDERR_FILENO) != 0;
#endif
}

const char* windowTitle(WindowHandle handle)
{
    PlatformWindow* window = findWindow(handle);
    return window ? window->title.c_str() : nullptr;
}

bool waitMessage(bool block)
{
    if (queue.ready()) return true;
    if (!started) return false;
    SDL_Event event;
    // A signal does not end SDL's wait, only the next event does; waking now
    // and then lets an interrupt or termination signal close the program.
    if (block && SDL_WaitEventTimeout(&event, signalCheckMilliseconds)) convertEvent(event);
    while (SDL_PollEvent(&event)) convertEvent(event);
    closeOnSignal();
    return queue.ready();
}

bool peekMessage(Message& message)
{
    if (started) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) convertEvent(event);
    }
    closeOnSignal();
    return queue.take(message);
}

bool translateMessage(const Message& message) { return queue.translate(message); }

intptr_t dispatchMessage(const Message& message)
{
    PlatformWindow* window = findWindow(message.window);
    if (message.message == msgMouseMove) cursor = unpackPoint(message.lParam);
    if (!window) return 0;
    return callWindowProc(window, message.message, message.wParam, message.lParam);
}

bool postMessage(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    if (window && !findWindow(window)) return false;
    queueMessage(window, message, wParam, lParam);
    return true;
}

void postQuitMessage(int exitCode) { queue.postQuit(exitCode); }

intptr_t defWindowProc(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t)
{
    if (message == msgSysCommand && wParam == sysCommandClose) {
        PlatformWindow* target = findWindow(window);
        if (target) callWindowProc(target, msgClose, 0, 0);
    }
    return 0;
}

int showCursor(bool show)
{
    cursorCounter += show ? 1 : -1;
    if (started && !offscreen) SDL_ShowCursor(cursorCounter >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return cursorCounter;
}

bool getCursorPos(Point& point)
{
    point = cursor;
    return true;
}

bool queryPerformanceFrequency(int64_t& frequency)
{
    frequency = int64_t(SDL_GetPerformanceFrequency());
    return frequency > 0;
}
bool queryPerformanceCounter(int64_t& counter)
{
    counter = int64_t(SDL_GetPerformanceCounter());
    return true;
}
uint32_t millisecondClock() { return SDL_GetTicks(); }

bool setCursorPos(int x, int y)
{
    cursor = Point{x, y};
    setCursorHome(cursor);
    if (started && !offscreen) {
        auto* window = static_cast<PlatformWindow*>(pointerWindow());
        if (window && window->native && (SDL_GetWindowFlags(window->native) & SDL_WINDOW_INPUT_FOCUS))
            SDL_WarpMouseInWindow(window->native, x, y);
    }
    return true;
}

bool placeCursor(int x, int y)
{
    setCursorHome(Point{x, y});
    warpCursorHome();
    return true;
}

}  // namespace windowSystem

void* glProcAddress(const char* name) { return name ? SDL_GL_GetProcAddress(name) : nullptr; }

bool currentDrawableSize(int& width, int& height)
{
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    if (!window || !SDL_GL_GetCurrentContext()) return false;
    SDL_GL_GetDrawableSize(window, &width, &height);
    return true;
}
