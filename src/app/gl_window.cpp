// The window with its GL context (creation, release, the fullscreen switch),
// the window procedure, and the main loop that alternates between draining
// messages and running one frame of the Scene.
#include "app/gl_window.h"

#include "app/batch_capture.h"
#include "app/program_options.h"
#include "app/settings_reader.h"
#include "core/context_window.h"
#include "core/input.h"
#include "core/load_error.h"
#include "core/settings.h"
#include "core/user_files.h"
#include "core/window_handles.h"
#include "scene/gl_check.h"
#include "scene/scene.h"

#include <climits>
#include <cstdio>
#include <new>

Scene* scene = nullptr;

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
    ContextWindowRequest request;
    request.className = className;
    request.title = title;
    request.width = width;
    request.height = height;
    request.style = style;
    request.exStyle = exStyle;
    request.colorBits = bits;
    request.instance = hInstance;
    ContextWindow made;
    ContextWindowStep step = openContextWindow(request, made);
    hWnd = made.window;
    hDC = made.deviceContext;
    hRC = made.glContext;
    // The user is told which step failed, after what exists is released.
    switch (step) {
    case ContextWindowStep::createWindow:
        return windowStepFailed("Chyba pri tvorbe okna.");
    case ContextWindowStep::getDeviceContext:
        return windowStepFailed("Nejde vytvorit GL Device Context.");
    case ContextWindowStep::choosePixelFormat:
        return windowStepFailed("Nejde nájst PixelFormat.");
    case ContextWindowStep::setPixelFormat:
        return windowStepFailed("Nejde nastavit PixelFormat.");
    case ContextWindowStep::createGlContext:
        return windowStepFailed("Nejde vytvorit GL Rendering Context.");
    case ContextWindowStep::makeCurrent:
        return windowStepFailed("Nejde aktivovat GL Rendering Context.");
    case ContextWindowStep::done:
        break;
    }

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

int runCapture(const ProgramOptions& options)
{
    // A sky is ray cast on the CPU alone: no window, no Scene.
    if (batchCaptureUsesSky(options)) return runBatchCapture(nullptr, options);
    fullscreen = false;
    if (!createGLWindow(windowTitle, screenWidth, screenHeight, colorBits, false)) return 1;
    int status = runBatchCapture(scene, options);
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
    userModelPath = options.model;
    userModelZUp = options.modelZUp;
    userEnvironmentPath = options.environment;
    bool ask = readSettings();
    if (capture) return runCapture(options);
    environmentSkyFaces = options.skyFaces;
    environmentSkyPanorama = options.skyPanorama;
    if (ask) askFullscreen();
    // A model or environment the user named that can't be read ends the program as a failure.
    if (!createGLWindow(windowTitle, screenWidth, screenHeight, colorBits, fullscreen)) return userFileFailed ? 1 : 0;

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
