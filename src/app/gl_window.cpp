// The window with its GL context (creation, release, the fullscreen switch),
// the window procedure, and the main loop that alternates between draining
// messages and running one frame of the Scene.
#include "app/gl_window.h"

#include "app/batch_capture.h"
#include "app/program_options.h"
#include "app/settings.h"
#include "scene/gl_check.h"
#include "scene/scene.h"

#include <climits>
#include <cstdio>
#include <new>

bool keys[256];
bool active = true;
bool fullscreen = true;
Instance hInstance = nullptr;
WindowHandle hWnd = nullptr;
DeviceContext hDC = nullptr;
GlContext hRC = nullptr;
Scene* scene = nullptr;
int loadError = 0;

namespace {

const char* const className = "OpenGL";
const char* const windowTitle = "Lumivane";
constexpr int programIconGroup = 103;

void shellError(const char* text, unsigned icon) { messageBox(nullptr, text, "ERROR", boxOk | icon); }

// Asks for the fullscreen mode. Returns true when the window is to be made
// (fullscreen, or windowed after a refused mode the user agreed to), false
// when the user declined and the program ends.
bool enterFullscreen(int width, int height, int bits)
{
    DisplayMode mode{};
    mode.size = displayModeRecordSize;
    mode.fields = modeBitsPerPixel | modePixelWidth | modePixelHeight;
    mode.pixelWidth = unsigned(width);
    mode.pixelHeight = unsigned(height);
    mode.bitsPerPixel = unsigned(bits);
    int result = changeDisplayMode(&mode, changeFullscreen);
    if (result == displayChangeSuccessful) return true;

    const char* reason = nullptr;
    switch (result) {
    case displayChangeRestart:
        reason = "The computer must be restarted in order for the graphics mode to work.";
        break;
    case displayChangeBadFlags:
        reason = "An invalid set of flags was passed in.";
        break;
    case displayChangeBadMode:
        reason = "The graphics mode is not supported.";
        break;
    case displayChangeFailed:
        reason = "The display driver failed the specified graphics mode.";
        break;
    default:
        break;
    }
    if (reason) messageBox(nullptr, reason, "Chyba pri inicializacii grafickeho rezimu", boxOk | boxIconError);
    int answer = messageBox(nullptr, "Chyba pri inicializacii grafickeho rezimu. Chcete pokracovat v okne?", "Chyba",
                            boxYesNo | boxIconWarning);
    if (answer == answerYes) {
        fullscreen = false;
        return true;
    }
    shellError("Program se uzavrie.", boxIconError);
    return false;
}

// A window side from a rectangle, held in the int range (absurd sizes from
// the settings file must not overflow; createWindow refuses them).
int side(int32_t low, int32_t high)
{
    long long length = static_cast<long long>(high) - low;
    if (length > INT_MAX) return INT_MAX;
    if (length < INT_MIN) return INT_MIN;
    return int(length);
}

// Fails the window steps: releases what exists, then tells the user.
bool windowStepFailed(const char* text)
{
    destroyGLWindow();
    shellError(text, boxIconWarning);
    return false;
}

}  // namespace

bool createGLWindow(const char* title, int width, int height, int bits, bool fullscreenFlag)
{
    fullscreen = fullscreenFlag;
    Rect windowRect{0, 0, width, height};

    WindowClass windowClass{};
    windowClass.size = sizeof(WindowClass);
    windowClass.style = classHRedraw | classVRedraw | classOwnDc;
    windowClass.windowProc = windowProc;
    windowClass.classExtra = 0;
    windowClass.windowExtra = 0;
    windowClass.instance = hInstance;
    windowClass.largeIcon = 0;
    windowClass.cursor = 0;
    windowClass.background = 0;
    windowClass.menuName = nullptr;
    windowClass.className = className;
    windowClass.smallIcon = programIconGroup;
    if (!registerWindowClass(windowClass)) {
        shellError("Chyba pri registracii triedy okna.", boxIconWarning);
        return false;
    }

    // A refused mode the user declines leaves the class registered: nothing else exists yet.
    if (fullscreen && !enterFullscreen(width, height, bits)) return false;

    uint32_t style, exStyle;
    if (fullscreen) {
        style = stylePopup | styleClipSiblings | styleClipChildren;
        exStyle = exStyleAppWindow;
    } else {
        style = styleOverlappedWindow | styleClipSiblings | styleClipChildren;
        exStyle = exStyleAppWindow | exStyleWindowEdge;
    }
    adjustWindowRect(windowRect, style, false, exStyle);
    hWnd = createWindow(exStyle, className, title, style | styleClipSiblings | styleClipChildren, 0, 0,
                        side(windowRect.left, windowRect.right), side(windowRect.top, windowRect.bottom), nullptr,
                        hInstance);
    if (!hWnd) return windowStepFailed("Chyba pri tvorbe okna.");

    PixelFormatDescriptor descriptor{};
    descriptor.size = sizeof(PixelFormatDescriptor);
    descriptor.version = 1;
    descriptor.flags = pixelDrawToWindow | pixelSupportOpenGl | pixelDoubleBuffer;
    descriptor.pixelType = pixelTypeRgba;
    // A depth that does not fit the record's byte is none at all, not its low byte.
    descriptor.colorBits = (bits >= 0 && bits <= 255) ? uint8_t(bits) : 0;
    descriptor.depthBits = 16;
    descriptor.layerType = layerMainPlane;

    hDC = getDeviceContext(hWnd);
    if (!hDC) return windowStepFailed("Nejde vytvorit GL Device Context.");
    int pixelFormat = choosePixelFormat(hDC, descriptor);
    if (!pixelFormat) return windowStepFailed("Nejde nájst PixelFormat.");
    if (!setPixelFormat(hDC, pixelFormat, descriptor)) return windowStepFailed("Nejde nastavit PixelFormat.");
    hRC = createGlContext(hDC);
    if (!hRC) return windowStepFailed("Nejde vytvorit GL Rendering Context.");
    if (!makeGlContextCurrent(hDC, hRC)) return windowStepFailed("Nejde aktivovat GL Rendering Context.");

    showWindow(hWnd, showCommandShow);
    setForegroundWindow(hWnd);
    setFocus(hWnd);
    // Hidden over the new window also after the fullscreen switch, where the
    // previous Scene's destructor showed the cursor once more than this hides.
    for (int counter = showCursor(false); counter >= 0;) counter = showCursor(false);

    scene = new (std::nothrow) Scene;
    if (!scene || loadError) {
        delete scene;
        scene = nullptr;
        destroyGLWindow();
        shellError("Chyba pri vytvarani sceny.", boxIconWarning);
        return false;
    }
    return true;
}

void destroyGLWindow()
{
    showCursor(true);
    if (fullscreen) changeDisplayMode(nullptr, 0);
    if (hRC) {
        if (!makeGlContextCurrent(nullptr, nullptr)) shellError("DC a RC chyba.", boxIconInformation);
        if (!deleteGlContext(hRC)) shellError("Chyba: Delete Rendering Context.", boxIconInformation);
        hRC = nullptr;
    }
    if (hDC) {
        if (!releaseDeviceContext(hWnd, hDC)) shellError("Chyba: Uvolnenia Device Context.", boxIconInformation);
        hDC = nullptr;
    }
    if (hWnd) {
        if (!destroyWindow(hWnd)) shellError("Chyba: hWnd.", boxIconInformation);
        hWnd = nullptr;
    }
    if (!unregisterWindowClass(className, hInstance)) {
        shellError("Nejde odregistrovat okno.", boxIconInformation);
        hInstance = nullptr;
    }
}

intptr_t windowProc(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    switch (message) {
    case msgSysCommand:
        if (wParam == sysCommandScreenSave || wParam == sysCommandMonitorPower) return 0;
        break;
    case msgActivate:
        active = ((wParam >> 16) & 0xFFFF) == 0;
        return 0;
    case msgClose:
        postQuitMessage(0);
        return 0;
    case msgKeyDown:
        if (wParam < 256) keys[wParam] = true;
        return 0;
    case msgKeyUp:
        if (wParam < 256) keys[wParam] = false;
        return 0;
    case msgSize:
        if (scene) scene->resize(int(lParam & 0xFFFF), int((lParam >> 16) & 0xFFFF));
        return 0;
    case msgLButtonDown:
    case msgLButtonUp:
        keys[vkLButton] = message == msgLButtonDown;
        return 0;
    case msgRButtonDown:
    case msgRButtonUp:
        keys[vkRButton] = message == msgRButtonDown;
        return 0;
    default:
        break;
    }
    return defWindowProc(window, message, wParam, lParam);
}

namespace {

// Puts the start-up question; its answer sets the display mode. With nobody
// to answer (headless) the answer is No, so such a run gets a window.
void askFullscreen()
{
    const char* text = englishText ? "Would You Like To Run In Fullscreen Mode?" : "Cela obrazovka?";
    const char* caption = englishText ? "Start FullScreen?" : "Nastavenie obrazovky (pocas behu pomocou F1)";
    fullscreen = messageBox(nullptr, text, caption, boxYesNo | boxIconQuestion | boxUnattendedNo) == answerYes;
}

int runCapture(bool sixMaps)
{
    fullscreen = false;
    if (!createGLWindow(windowTitle, screenWidth, screenHeight, colorBits, false)) return 1;
    int status = runBatchCapture(*scene, sixMaps);
    delete scene;
    scene = nullptr;
    destroyGLWindow();
    return status;
}

}  // namespace

int runProgram(Instance instance, const ProgramOptions& options)
{
    bool capture = options.capture != CaptureMode::none;
    if (!platformStart(options.headless || capture)) return 1;
    if (options.checkGl) checkGlErrors = true;

    hInstance = instance;
    bool ask = readSettings();
    if (capture) return runCapture(options.capture == CaptureMode::six);
    if (ask) askFullscreen();
    if (!createGLWindow(windowTitle, screenWidth, screenHeight, colorBits, fullscreen)) return 0;

    Message message{nullptr, 0, 0, 0};
    bool done = false;
    bool endedOnQuit = false;
    long long framesRun = 0;
    long long scriptedFrame = 0;  // the last frame whose scripted input was posted
    for (;;) {
        // Every pending message is handled before a frame runs.
        if (peekMessage(message)) {
            if (message.message == msgQuit) {
                endedOnQuit = true;
                break;
            }
            translateMessage(message);
            dispatchMessage(message);
            continue;
        }
        if (active) {
            // Scripted input for the coming frame enters the queue like real input.
            if (!options.keyScript.empty() && scriptedFrame <= framesRun) {
                scriptedFrame = framesRun + 1;
                if (scriptedFrame <= INT_MAX)
                    options.keyScript.deliver(int(scriptedFrame), hWnd, screenWidth / 2, screenHeight / 2);
                continue;
            }
            scene->frame();
            ++framesRun;
        }
        if (keys[vkEscape] || (options.frameLimit > 0 && framesRun >= options.frameLimit))
            done = true;
        else
            swapBuffers(hDC);
        if (keys[vkF1]) {
            keys[vkF1] = false;
            delete scene;
            scene = nullptr;
            destroyGLWindow();
            fullscreen = !fullscreen;
            if (!createGLWindow(windowTitle, screenWidth, screenHeight, colorBits, fullscreen)) return 0;
        }
        if (done) break;
    }
    delete scene;
    scene = nullptr;
    destroyGLWindow();
    // The quit message carries the exit code; a loop ended by ESC ends well.
    return endedOnQuit ? int(message.wParam) : 0;
}

int winMain(Instance instance, Instance, const char*, int) { return runProgram(instance, ProgramOptions()); }
