// Window system in the browser (window_system.h), on Emscripten's html5.h and
// WebGL 1 with the fixed-function layer (src/fixed_gl) drawing the program's
// GL; the page (packaging/web) supplies the dialogs and the file chooser.
//
// Implemented features:
//  [X] One window at a time: the page's canvas, given the window's client
//      size when the pixel format is set; a fresh canvas element for every
//      window, so each GL context starts as a new one does on the desktop.
//  [X] GL contexts as WebGL 1 contexts with the fixed-function layer started
//      on them; GL lookup through the layer (gl_query.h).
//  [X] The main loop yields to the browser at every buffer swap (ASYNCIFY:
//      the swap waits for the next animation frame), and a loop that only
//      takes messages (a long computation asking for ESC) yields every 16 ms.
//  [X] Keys as virtual-key codes (the number row as digits on any layout),
//      mouse buttons, focus; the camera's pointer as pointer-lock motion: a
//      click on the canvas captures the pointer while the program hides it,
//      ESC (the browser's) releases it; a shown pointer (the inspector) is
//      read where it is on the canvas.
//  [X] Message boxes and the start-up question as the page's own dialogs,
//      which the program waits for while the page stays live; Return answers
//      Yes (or OK), Escape No; every box also on standard error.
//  [X] Fullscreen (F1) through the Fullscreen API; the browser leaving
//      fullscreen by itself is an F1 press, so the program follows.
//  [X] Files handed over by the page (chosen or dropped) as opened files in
//      the memory file system.
// Missing features:
//  [ ] No display modes: fullscreen scales the canvas to the screen.
//  [ ] No signals: interruptRequested is never true.
//  [ ] msgChar carries the key's code, not the character the layout makes.
#include "platform/window_system.h"

#include "fixed_gl/fixed_gl.h"
#include "platform/failure_cause.h"
#include "platform/gl_query.h"
#include "platform/window_system_common.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <string>

struct PlatformDeviceContext {
    PlatformWindow* window;
};

struct PlatformWindow : windowSystem::WindowRecord {
    uint32_t style = 0;
    int clientWidth = 0, clientHeight = 0;
    bool realised = false;  // the canvas is this window's
    PlatformDeviceContext deviceContext{};
    bool deviceContextTaken = false;
};

struct PlatformGlContext {
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE handle = 0;
    bool layerStarted = false;
};

// The page's side: its dialogs, its canvas and its fullscreen state.
EM_ASYNC_JS(int, pageDialog, (const char* text, const char* caption, int yesNo, int icon),
            { return await Module.lumivanePage.dialog(UTF8ToString(text), UTF8ToString(caption), yesNo != 0, icon); });
// Waits for the next animation frame: the page draws what the program drew.
EM_ASYNC_JS(void, nextAnimationFrame, (), {
    await new Promise(function(resolve) { requestAnimationFrame(resolve); });
    Module.lumivanePage.frames++;
});
EM_JS(void, pageFreshCanvas, (int width, int height, const char* title),
      { Module.lumivanePage.freshCanvas(width, height, UTF8ToString(title)); });
EM_JS(void, pageTitle, (const char* title), { Module.lumivanePage.title(UTF8ToString(title)); });
EM_JS(void, pagePointerShown, (int shown), { Module.lumivanePage.pointerShown(shown != 0); });
EM_JS(void, pageFullscreen, (int on), { Module.lumivanePage.fullscreen(on != 0); });

namespace windowSystem {

namespace {

const char* const canvasTarget = "#canvas";

bool started = false;
bool offscreen = false;
MessageQueue queue;
int cursorCounter = 0;
Point cursor{0, 0};
bool pointerLocked = false;
double pointerReleasedAt = -1e9;  // when the lock was last lost (ms)
double lastYield = 0;
bool wantFullscreen = false;   // a fullscreen mode was asked for the next popup window
bool fullscreenShown = false;  // the page is in fullscreen for the program
std::deque<std::pair<OpenedFileUse, std::string>> openedFiles;

// A loop that only takes messages still lets the browser run this often.
constexpr double yieldMilliseconds = 16;
// An ESC this soon after the browser released the pointer was the release.
constexpr double releaseKeyMilliseconds = 500;
constexpr int waitSliceMilliseconds = 10;
constexpr int signalCheckMilliseconds = 250;

PlatformWindow* findWindow(WindowHandle handle) { return static_cast<PlatformWindow*>(listedWindow(handle)); }
PlatformWindow* canvasWindow()
{
    for (WindowRecord* record : listedWindows()) {
        auto* window = static_cast<PlatformWindow*>(record);
        if (window->realised) return window;
    }
    return nullptr;
}

void queueMessage(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    queue.add(window, message, wParam, lParam);
}

intptr_t callWindowProc(PlatformWindow* window, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    if (!window || !window->windowClass.windowProc) return 0;
    return window->windowClass.windowProc(window, message, wParam, lParam);
}

void yieldToBrowser()
{
    emscripten_sleep(0);
    lastYield = emscripten_get_now();
}

unsigned virtualKey(const EmscriptenKeyboardEvent& event)
{
    // The number row gives the digit codes whatever the layout prints on it.
    if (std::strncmp(event.code, "Digit", 5) == 0 && event.code[5] >= '0' && event.code[5] <= '9' && !event.code[6])
        return unsigned(event.code[5]);
    unsigned code = unsigned(event.keyCode);
    // The browser's key codes are the desktop's virtual-key codes for these.
    if (code >= 0x41 && code <= 0x5A) return code;
    if (code >= 0x30 && code <= 0x39) return code;
    if (code >= vkF1 && code <= vkF1 + 11) return code;
    switch (code) {
    case vkBack:
    case 0x09:  // Tab
    case 0x0D:  // Return
    case vkShift:
    case vkControl:
    case vkMenu:
    case vkEscape:
    case vkSpace:
    case vkPrior:
    case vkNext:
    case vkEnd:
    case vkHome:
    case vkLeft:
    case vkUp:
    case vkRight:
    case vkDown:
    case vkInsert:
    case vkDelete:
        return code;
    default:
        return 0;
    }
}

EM_BOOL onKey(int eventType, const EmscriptenKeyboardEvent* event, void*)
{
    PlatformWindow* window = canvasWindow();
    unsigned key = virtualKey(*event);
    if (!window || key == 0) return EM_FALSE;
    bool down = eventType == EMSCRIPTEN_EVENT_KEYDOWN;
    // The ESC that released the pointer lock only released it.
    if (key == vkEscape && (pointerLocked || emscripten_get_now() - pointerReleasedAt < releaseKeyMilliseconds))
        return EM_TRUE;
    bool system = event->altKey || key == vkMenu || key == vkF10;
    unsigned message = system ? (down ? msgSysKeyDown : msgSysKeyUp) : (down ? msgKeyDown : msgKeyUp);
    intptr_t lParam = event->repeat ? (1 << 30) : 0;
    if (!down) lParam |= intptr_t(3u << 30);
    queueMessage(window, message, key, lParam);
    // The page does not scroll, go back or open its own help for the program's keys.
    return EM_TRUE;
}

// Canvas coordinates of a mouse event (the canvas may be shown scaled).
Point canvasPoint(const EmscriptenMouseEvent& event, const PlatformWindow& window)
{
    double shownWidth = 0, shownHeight = 0;
    emscripten_get_element_css_size(canvasTarget, &shownWidth, &shownHeight);
    double x = event.targetX, y = event.targetY;
    if (shownWidth > 0 && shownHeight > 0) {
        x *= window.clientWidth / shownWidth;
        y *= window.clientHeight / shownHeight;
    }
    return Point{int32_t(x), int32_t(y)};
}

EM_BOOL onMouse(int eventType, const EmscriptenMouseEvent* event, void*)
{
    PlatformWindow* window = canvasWindow();
    if (!window) return EM_FALSE;
    if (eventType == EMSCRIPTEN_EVENT_MOUSEMOVE) {
        if (pointerLocked) {
            // The camera's pointer: motion since the program last put it home.
            cursor.x = heldAdd(cursor.x, event->movementX);
            cursor.y = heldAdd(cursor.y, event->movementY);
            queueMessage(window, msgMouseMove, 0, packPoint(cursor.x, cursor.y));
        } else if (cursorCounter >= 0) {
            Point at = canvasPoint(*event, *window);
            queueMessage(window, msgMouseMove, 0, packPoint(at.x, at.y));
        }
        return EM_TRUE;
    }
    bool down = eventType == EMSCRIPTEN_EVENT_MOUSEDOWN;
    // While the program hides the pointer, the first click captures it.
    if (down && cursorCounter < 0 && !pointerLocked) {
        emscripten_request_pointerlock(canvasTarget, EM_TRUE);
        return EM_TRUE;
    }
    unsigned message;
    if (event->button == 0)
        message = down ? msgLButtonDown : msgLButtonUp;
    else if (event->button == 2)
        message = down ? msgRButtonDown : msgRButtonUp;
    else
        return EM_FALSE;
    Point at = pointerLocked ? cursor : canvasPoint(*event, *window);
    queueMessage(window, message, 0, packPoint(at.x, at.y));
    return EM_TRUE;
}

EM_BOOL onPointerLock(int, const EmscriptenPointerlockChangeEvent* event, void*)
{
    bool locked = event->isActive && std::strcmp(event->id, "canvas") == 0;
    if (pointerLocked && !locked) pointerReleasedAt = emscripten_get_now();
    pointerLocked = locked;
    // Motion counts from the pointer's home again.
    Point home;
    if (cursorHome(home)) cursor = home;
    return EM_TRUE;
}

EM_BOOL onFocus(int eventType, const EmscriptenFocusEvent*, void*)
{
    PlatformWindow* window = canvasWindow();
    if (!window) return EM_FALSE;
    bool gained = eventType == EMSCRIPTEN_EVENT_FOCUS;
    queueMessage(window, msgActivate, gained ? activateActive : activateInactive, 0);
    return EM_FALSE;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* event, void*)
{
    // A hidden page is a minimised window: no frames until it shows again.
    PlatformWindow* window = canvasWindow();
    if (!window) return EM_FALSE;
    queueMessage(window, msgActivate, event->hidden ? (activateInactive | (1u << 16)) : activateActive, 0);
    return EM_FALSE;
}

EM_BOOL onFullscreen(int, const EmscriptenFullscreenChangeEvent* event, void*)
{
    // The browser left fullscreen by itself (its own ESC): the program's F1
    // takes it back to a window, as it would have done.
    PlatformWindow* window = canvasWindow();
    if (!event->isFullscreen && fullscreenShown && window) {
        fullscreenShown = false;
        queueMessage(window, msgKeyDown, vkF1, 0);
        queueMessage(window, msgKeyUp, vkF1, intptr_t(3u << 30));
    }
    return EM_FALSE;
}

void listenToCanvas()
{
    emscripten_set_keydown_callback(canvasTarget, nullptr, EM_TRUE, onKey);
    emscripten_set_keyup_callback(canvasTarget, nullptr, EM_TRUE, onKey);
    emscripten_set_mousedown_callback(canvasTarget, nullptr, EM_TRUE, onMouse);
    emscripten_set_mouseup_callback(canvasTarget, nullptr, EM_TRUE, onMouse);
    emscripten_set_mousemove_callback(canvasTarget, nullptr, EM_TRUE, onMouse);
    emscripten_set_focus_callback(canvasTarget, nullptr, EM_TRUE, onFocus);
    emscripten_set_blur_callback(canvasTarget, nullptr, EM_TRUE, onFocus);
}

}  // namespace

bool start(bool wantHeadless)
{
    if (started) return true;
    forgetInterrupt();
    offscreen = wantHeadless;
    emscripten_set_pointerlockchange_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, onPointerLock);
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, onVisibility);
    emscripten_set_fullscreenchange_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, onFullscreen);
    lastYield = emscripten_get_now();
    started = true;
    return true;
}

void stop()
{
    if (!started) return;
    emscripten_html5_remove_all_event_listeners();
    started = false;
}

bool headless() { return offscreen; }

int showMessageBox(WindowHandle, const char* text, const char* caption, unsigned flags)
{
    // Every box is also told on standard error, with its cause when one was noted.
    writeMessageBoxLines(text, caption);
    if (!started || offscreen) return unattendedAnswer(flags);
    if (pointerLocked) emscripten_exit_pointerlock();
    bool yesNo = (flags & 0xF) == boxYesNo;
    int answer = pageDialog(text ? text : "", caption ? caption : "", yesNo ? 1 : 0, int(flags & 0xF0));
    lastYield = emscripten_get_now();
    // The pointer moved to answer the box; the next frame must not read that as a turn.
    Point home;
    if (cursorHome(home)) cursor = home;
    queue.dropMouseMoves();
    if (yesNo) return answer == answerNo ? answerNo : answerYes;
    return answerOk;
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
        wantFullscreen = false;
        if (fullscreenShown) {
            fullscreenShown = false;
            pageFullscreen(0);
        }
        return displayChangeSuccessful;
    }
    // The page shows any size fullscreen: the canvas is scaled to the screen.
    int refused = checkDisplayModeRecord(*mode, flags, true);
    if (refused != displayChangeSuccessful) return refused;
    wantFullscreen = true;
    return displayChangeSuccessful;
}

bool adjustWindowRect(Rect&, uint32_t, bool, uint32_t) { return true; }

WindowHandle createWindow(uint32_t, const char* className, const char* title, uint32_t style, int, int, int width,
                          int height, WindowHandle parent, Instance)
{
    const WindowClass* windowClass = findWindowClass(className);
    if (!windowClass || parent) return nullptr;
    // The canvas has no frame: the window's size is its client area.
    if (!clientSizeAllowed(width, height)) return nullptr;
    auto* window = new PlatformWindow;
    fillWindowRecord(*window, *windowClass, className, title);
    window->style = style;
    window->clientWidth = width;
    window->clientHeight = height;
    window->deviceContext.window = window;
    listWindow(window);
    return window;
}

bool showWindow(WindowHandle handle, int command)
{
    PlatformWindow* window = findWindow(handle);
    if (!window) return false;
    bool wasVisible = window->visible;
    window->visible = command != 0;
    if (window->visible && !wasVisible) {
        callWindowProc(window, msgSize, 0, packPoint(window->clientWidth, window->clientHeight));
        callWindowProc(window, msgActivate, activateActive, 0);
    }
    return wasVisible;
}

bool setForegroundWindow(WindowHandle handle) { return findWindow(handle) != nullptr; }

WindowHandle setFocus(WindowHandle handle)
{
    PlatformWindow* window = findWindow(handle);
    if (!window) return nullptr;
    if (window->realised) EM_ASM({ Module.canvas.focus(); });
    return static_cast<PlatformWindow*>(noteFocus(window));
}

bool destroyWindow(WindowHandle handle)
{
    PlatformWindow* window = findWindow(handle);
    if (!window) return false;
    if (window->realised && pointerLocked) emscripten_exit_pointerlock();
    unlistWindow(window);
    queue.dropWindow(window);
    delete window;
    return true;
}

bool getClientRect(WindowHandle handle, Rect& rect)
{
    PlatformWindow* window = findWindow(handle);
    if (!window) return false;
    rect = Rect{0, 0, window->clientWidth, window->clientHeight};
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
    return int(descriptor.colorBits);
}

bool setPixelFormat(DeviceContext deviceContext, int format, const PixelFormatDescriptor&)
{
    if (!deviceContext) return false;
    PlatformWindow* window = findWindow(deviceContext->window);
    if (!window || window->pixelFormatSet || !colorBitsSupported(unsigned(format))) return false;
    if (canvasWindow()) {
        noteFailureCause("the page has one canvas, and another window has it");
        return false;
    }
    // WebGL's drawing buffer is 8 bits a channel whatever the depth asked for.
    pageFreshCanvas(window->clientWidth, window->clientHeight, window->title.c_str());
    listenToCanvas();
    window->realised = true;
    window->pixelFormatSet = true;
    if ((window->style & stylePopup) && wantFullscreen) {
        fullscreenShown = true;
        pageFullscreen(1);
    }
    return true;
}

GlContext createGlContext(DeviceContext deviceContext)
{
    if (!deviceContext) return nullptr;
    PlatformWindow* window = findWindow(deviceContext->window);
    if (!window || !window->realised) return nullptr;
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_TRUE;
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_FALSE;
    // The page reads the canvas (downloads, tests) after the frame was shown.
    attributes.preserveDrawingBuffer = EM_TRUE;
    attributes.majorVersion = 1;
    attributes.minorVersion = 0;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE handle = emscripten_webgl_create_context(canvasTarget, &attributes);
    if (handle <= 0) {
        noteFailureCause("the browser gives the canvas no WebGL 1 context (result " + std::to_string(handle) + ")");
        return nullptr;
    }
    return new PlatformGlContext{handle, false};
}

bool makeGlContextCurrent(DeviceContext deviceContext, GlContext glContext)
{
    if (!deviceContext && !glContext) return emscripten_webgl_make_context_current(0) == EMSCRIPTEN_RESULT_SUCCESS;
    if (!deviceContext || !glContext) return false;
    PlatformWindow* window = findWindow(deviceContext->window);
    if (!window || !window->realised) return false;
    if (emscripten_webgl_make_context_current(glContext->handle) != EMSCRIPTEN_RESULT_SUCCESS) return false;
    // The fixed-function layer is made once for each context, on its first use.
    if (!glContext->layerStarted) {
        std::string cause;
        if (!fixedGl::start(cause)) {
            noteFailureCause("the fixed-function GL can't be set up on WebGL: " + cause);
            emscripten_webgl_make_context_current(0);
            return false;
        }
        glContext->layerStarted = true;
    }
    return true;
}

bool deleteGlContext(GlContext glContext)
{
    if (!glContext) return false;
    if (glContext->layerStarted &&
        emscripten_webgl_make_context_current(glContext->handle) == EMSCRIPTEN_RESULT_SUCCESS) {
        fixedGl::stop();
        emscripten_webgl_make_context_current(0);
    }
    emscripten_webgl_destroy_context(glContext->handle);
    delete glContext;
    return true;
}

bool swapBuffers(DeviceContext deviceContext)
{
    if (!deviceContext) return false;
    PlatformWindow* window = findWindow(deviceContext->window);
    if (!window || !window->realised) return false;
    // The browser shows the canvas once the program lets it run.
    nextAnimationFrame();
    lastYield = emscripten_get_now();
    return true;
}

bool setWindowTitle(WindowHandle handle, const char* title)
{
    PlatformWindow* window = findWindow(handle);
    if (!window) return false;
    const std::string& shown = retitle(*window, title);
    if (window->realised) pageTitle(shown.c_str());
    return true;
}

bool interruptRequested() { return interruptNoted(); }
void catchInterrupts() {}
bool standardErrorIsTerminal() { return false; }

const char* windowTitle(WindowHandle handle)
{
    PlatformWindow* window = findWindow(handle);
    return window ? window->title.c_str() : nullptr;
}

bool waitMessage(bool block)
{
    if (queue.ready()) return true;
    if (!started) return false;
    if (block) {
        // The browser's events arrive only while the program sleeps.
        for (int waited = 0; queue.empty() && waited < signalCheckMilliseconds; waited += waitSliceMilliseconds)
            emscripten_sleep(waitSliceMilliseconds);
        lastYield = emscripten_get_now();
    } else if (emscripten_get_now() - lastYield >= yieldMilliseconds) {
        yieldToBrowser();
    }
    return queue.ready();
}

bool peekMessage(Message& message)
{
    // A loop that takes messages without drawing still lets the page run.
    if (started && queue.empty() && emscripten_get_now() - lastYield >= yieldMilliseconds) yieldToBrowser();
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
    int before = cursorCounter;
    cursorCounter += show ? 1 : -1;
    if ((before >= 0) != (cursorCounter >= 0)) {
        // A shown pointer is the user's again (the inspector picks with it).
        if (cursorCounter >= 0 && pointerLocked) emscripten_exit_pointerlock();
        if (started) pagePointerShown(cursorCounter >= 0 ? 1 : 0);
    }
    return cursorCounter;
}

bool getCursorPos(Point& point)
{
    point = cursor;
    return true;
}

bool setCursorPos(int x, int y)
{
    // A browser can't move the pointer: under the pointer lock, motion is
    // counted from here on.
    cursor = Point{x, y};
    setCursorHome(cursor);
    return true;
}

bool placeCursor(int x, int y) { return setCursorPos(x, y); }

bool queryPerformanceFrequency(int64_t& frequency)
{
    // emscripten_get_now counts milliseconds with microsecond steps.
    frequency = 1000000;
    return true;
}
bool queryPerformanceCounter(int64_t& counter)
{
    counter = int64_t(emscripten_get_now() * 1000.0);
    return true;
}
uint32_t millisecondClock() { return uint32_t(uint64_t(emscripten_get_now())); }

bool takeOpenedFile(OpenedFileUse& use, std::string& path)
{
    if (openedFiles.empty()) return false;
    use = openedFiles.front().first;
    path = openedFiles.front().second;
    openedFiles.pop_front();
    return true;
}

}  // namespace windowSystem

void* glProcAddress(const char* name) { return name ? fixedGl::procAddress(name) : nullptr; }

bool currentDrawableSize(int& width, int& height)
{
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_get_current_context();
    if (context <= 0) return false;
    return emscripten_webgl_get_drawing_buffer_size(context, &width, &height) == EMSCRIPTEN_RESULT_SUCCESS;
}

// The page hands over a file it put into the memory file system: `use` is
// 0 a model, 1 a panorama, 2 a cube layout, 3 a folder of six faces. The
// program takes it between frames.
extern "C" EMSCRIPTEN_KEEPALIVE void lumivaneOpenFile(int use, const char* path)
{
    if (use < 0 || use > 3 || !path) return;
    windowSystem::openedFiles.emplace_back(static_cast<OpenedFileUse>(use), path);
}

// The page's buttons press and release the program's keys (virtual-key
// codes) as the keyboard would.
extern "C" EMSCRIPTEN_KEEPALIVE void lumivaneKey(int key, int down)
{
    PlatformWindow* window = windowSystem::canvasWindow();
    if (!window || key <= 0 || key >= 256) return;
    windowSystem::queueMessage(window, down ? msgKeyDown : msgKeyUp, uintptr_t(key), down ? 0 : intptr_t(3u << 30));
}
