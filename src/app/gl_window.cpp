// The window with its GL context (creation, release, the fullscreen switch),
// the window procedure, and the main loop that alternates between draining
// messages and running one frame of the Scene.
#include "app/gl_window.h"

#include "app/batch_capture.h"
#include "app/program_options.h"
#include "app/settings_reader.h"
#include "core/context_window.h"
#include "core/data_folder.h"
#include "core/input.h"
#include "core/load_error.h"
#include "core/settings.h"
#include "core/user_files.h"
#include "core/window_handles.h"
#include "platform/failure_cause.h"
#include "platform/file_access.h"
#include "scene/frame_state.h"
#include "scene/gl_check.h"
#include "scene/scene.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <new>
#include <string>

Scene* scene = nullptr;

namespace {

const char* const className = "OpenGL";
const char* const windowTitle = "Lumivane";
constexpr int programIconGroup = 103;

void shellError(const char* text, unsigned icon) { messageBox(nullptr, text, "ERROR", boxOk | icon); }

// The folder relative file names are read from, for messages about them.
std::string workingDirectory()
{
    std::error_code error;
    std::string path = utf8Path(std::filesystem::current_path(error));
    return error ? std::string("(unknown)") : path;
}

// A file of the data folder as a message names it: with the working folder
// when it is read from there.
std::string whereRead(const std::string& path)
{
    return dataFolderIsWorkingFolder() ? path + " in " + workingDirectory() : path;
}

// Chooses the data folder and says on standard error where it is when it is
// not the working folder's data/, or where it was looked for in vain.
void announceDataFolder()
{
    if (chooseDataFolder()) {
        if (!dataFolderIsWorkingFolder())
            std::fprintf(stderr, "lumivane: the working folder has no data/; reading the program's files from %s\n",
                         dataFolder().c_str());
        return;
    }
    std::string places;
    for (const std::string& place : dataFolderCandidates())
        places += (places.empty() ? "" : ", ") + (place == "data/" ? "data/ in " + workingDirectory() : place);
    std::fprintf(stderr, "lumivane: no data folder found; looked in %s\n", places.c_str());
}

std::string sizeSettings(int width, int height)
{
    return "width=" + std::to_string(width) + ", height=" + std::to_string(height);
}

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

    const std::string wanted = std::to_string(width) + " x " + std::to_string(height) + " at " + std::to_string(bits) +
                               " bits (" + sizeSettings(width, height) + ", colorbit=" + std::to_string(bits) + ")";
    if (result == displayChangeBadMode)
        noteFailureCause("fullscreen needs a display mode of exactly " + wanted + "; the display offers none");
    else
        noteFailureCause("the display refused the fullscreen mode " + wanted + " (result " + std::to_string(result) +
                         ")");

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
    noteFailureCause("no fullscreen mode, and a window was declined");
    shellError("Program se uzavrie.", boxIconError);
    return false;
}

// Fails the window steps: releases what exists, then tells the user, with
// the cause (and the window system's own reason, when it gave one).
bool windowStepFailed(const char* text, const std::string& cause)
{
    std::string detail = pendingFailureCause();
    noteFailureCause("");
    destroyGLWindow();
    noteFailureCause(detail.empty() ? cause : cause + ": " + detail);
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
        noteFailureCause(std::string("the window class \"") + className + "\" can't be registered (it is already)");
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
    const std::string format = "a double-buffered RGBA pixel format of colorbit=" + std::to_string(bits) + " bits";
    switch (step) {
    case ContextWindowStep::createWindow:
        return windowStepFailed("Chyba pri tvorbe okna.", "no window with a client area of " + std::to_string(width) +
                                                              " x " + std::to_string(height) + " can be made (" +
                                                              sizeSettings(width, height) + "; each side 1 to " +
                                                              std::to_string(maxWindowSide) + ")");
    case ContextWindowStep::getDeviceContext:
        return windowStepFailed("Nejde vytvorit GL Device Context.", "the window gave no device context");
    case ContextWindowStep::choosePixelFormat:
        return windowStepFailed("Nejde nájst PixelFormat.",
                                "no pixel format fits: " + format + " was asked for (8, 15, 16, 24 or 32 can be had)");
    case ContextWindowStep::setPixelFormat:
        return windowStepFailed("Nejde nastavit PixelFormat.", "the window system refused " + format);
    case ContextWindowStep::createGlContext:
        return windowStepFailed("Nejde vytvorit GL Rendering Context.", "no GL context can be made for the window");
    case ContextWindowStep::makeCurrent:
        return windowStepFailed("Nejde aktivovat GL Rendering Context.", "the GL context can't be made current");
    case ContextWindowStep::done:
        break;
    }

    showWindow(hWnd, showCommandShow);
    setForegroundWindow(hWnd);
    setFocus(hWnd);
    // Hidden over the new window also after the fullscreen switch, where the
    // previous Scene's destructor showed the cursor once more than this hides.
    for (int counter = showCursor(false); counter >= 0;) counter = showCursor(false);

    // A cause written before the Scene (the start-up question's) is not its cause.
    const std::string causeBefore = lastFailureCause();
    scene = new (std::nothrow) Scene;
    if (!scene || loadError) {
        // A loader that showed no box of its own left its cause pending.
        std::string why = !scene ? std::string("out of memory") : pendingFailureCause();
        if (why.empty())
            why = lastFailureCause() == causeBefore ? std::string("a file could not be loaded") : lastFailureCause();
        delete scene;
        scene = nullptr;
        noteFailureCause("");
        destroyGLWindow();
        // The user's own file that failed is the one cause; the data folder is not to blame.
        noteFailureCause(userFileFailed ? why : "the scene was not built from " + whereRead(dataFolder()) + ": " + why);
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
        if (!makeGlContextCurrent(nullptr, nullptr)) {
            noteFailureCause("the GL context can't be released from the window");
            shellError("DC a RC chyba.", boxIconInformation);
        }
        if (!deleteGlContext(hRC)) {
            noteFailureCause("the GL context can't be deleted");
            shellError("Chyba: Delete Rendering Context.", boxIconInformation);
        }
        hRC = nullptr;
    }
    if (hDC) {
        if (!releaseDeviceContext(hWnd, hDC)) {
            noteFailureCause("the window's device context can't be released");
            shellError("Chyba: Uvolnenia Device Context.", boxIconInformation);
        }
        hDC = nullptr;
    }
    if (hWnd) {
        if (!destroyWindow(hWnd)) {
            noteFailureCause("the window can't be destroyed");
            shellError("Chyba: hWnd.", boxIconInformation);
        }
        hWnd = nullptr;
    }
    if (!unregisterWindowClass(className, hInstance)) {
        noteFailureCause(std::string("the window class \"") + className + "\" can't be unregistered");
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
        keyDown(unsigned(wParam < 256 ? wParam : 256));
        return 0;
    case msgKeyUp:
        keyUp(unsigned(wParam < 256 ? wParam : 256));
        return 0;
    case msgSize:
        if (scene) scene->resize(int(lParam & 0xFFFF), int((lParam >> 16) & 0xFFFF));
        return 0;
    case msgLButtonDown:
        keyDown(vkLButton);
        return 0;
    case msgLButtonUp:
        keyUp(vkLButton);
        return 0;
    case msgRButtonDown:
        keyDown(vkRButton);
        return 0;
    case msgRButtonUp:
        keyUp(vkRButton);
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
    std::FILE* settings = openRegularFile(settingsFile().c_str(), "rb");
    if (settings) {
        std::fclose(settings);
        noteFailureCause("asked because " + settingsFile() + " says fullscreen=maybe");
    } else {
        noteFailureCause(describeErrno(
            "asked because " + whereRead(settingsFile()) + " can't be read, so the built-in settings are used", errno));
    }
    fullscreen = messageBox(nullptr, text, caption, boxYesNo | boxIconQuestion | boxUnattendedNo) == answerYes;
}

// The files the Scene is built from that a file handed over at run time replaces.
struct SceneFiles {
    std::string model, skyFaces, skyPanorama, skyCube;
};

SceneFiles currentSceneFiles()
{
    return SceneFiles{userModelPath, environmentSkyFaces, environmentSkyPanorama, environmentSkyCube};
}

void useSceneFiles(const SceneFiles& files)
{
    userModelPath = files.model;
    environmentSkyFaces = files.skyFaces;
    environmentSkyPanorama = files.skyPanorama;
    environmentSkyCube = files.skyCube;
}

// Builds the Scene anew with a file the user handed over (one sky kind
// replaces the others); when it can't be built with it (the boxes said why),
// the files before come back. False when no window can be made at all.
bool reopenWith(OpenedFileUse use, const std::string& path)
{
    const SceneFiles before = currentSceneFiles();
    SceneFiles wanted = before;
    if (use == OpenedFileUse::model) {
        wanted.model = path;
    } else {
        wanted.skyFaces = use == OpenedFileUse::skyFaces ? path : "";
        wanted.skyPanorama = use == OpenedFileUse::skyPanorama ? path : "";
        wanted.skyCube = use == OpenedFileUse::skyCube ? path : "";
    }
    delete scene;
    scene = nullptr;
    destroyGLWindow();
    // Each build starts with no loader's failure noted (the flag is only ever set).
    useSceneFiles(wanted);
    userFileFailed = false;
    loadError = 0;
    if (createGLWindow(windowTitle, screenWidth, screenHeight, colorBits, fullscreen)) return true;
    useSceneFiles(before);
    userFileFailed = false;
    loadError = 0;
    return createGLWindow(windowTitle, screenWidth, screenHeight, colorBits, fullscreen);
}

int runCapture(const ProgramOptions& options)
{
    // The ray cast runs on the CPU alone: no window, no GL context, no Scene.
    if (!batchCaptureNeedsScene(options)) return runBatchCapture(nullptr, options);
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
    // A ray-cast capture starts no window system, so no GL library is even
    // loaded (its message boxes go to standard error, as headless ones do).
    const bool windowSystem = !capture || batchCaptureNeedsScene(options);
    if (windowSystem && !platformStart(options.headless || capture)) return 1;
    // The ray cast opens no window but still stops on Ctrl+C.
    if (!windowSystem) catchInterrupts();
    if (options.checkGl) checkGlErrors = true;
    pngCopies = options.png;
    rayCastThreads = options.castThreads;

    hInstance = instance;
    userModelPath = options.model;
    userModelZUp = options.modelZUp;
    userEnvironmentPath = options.environment;
    announceDataFolder();
    bool ask = readSettings();
    if (capture) return runCapture(options);
    environmentSkyFaces = options.skyFaces;
    environmentSkyPanorama = options.skyPanorama;
    environmentSkyCube = options.skyCube;
    environmentTestSky = options.testSky;
    for (int face = 0; face < 6; ++face) {
        environmentSkyTurns[face] = options.skyOrientation.quarterTurns[face];
        environmentSkyFlips[face] =
            (options.skyOrientation.flipH[face] ? 1 : 0) | (options.skyOrientation.flipV[face] ? 2 : 0);
    }
    environmentSkyZUp = options.skyOrientation.zUp;
    userSphereMapPath = options.sphereMap;
    userSphereMapsFolder = options.sphereMaps;
    userSphereMapExposure = options.toneMapping.exposure;
    userSphereMapToneCurve = int(options.toneMapping.curve);
    // The user asked to see their single map: it is on show from the start.
    if (!options.sphereMap.empty() && options.sphereMaps.empty()) frameState.useSixMaps = false;
    if (ask) askFullscreen();
    // A start that makes no window ends with status 1; the boxes said why.
    if (!createGLWindow(windowTitle, screenWidth, screenHeight, colorBits, fullscreen)) return 1;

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
        // Minimised: nothing to draw, so sleep until the window system has news.
        if (!active) {
            waitMessage();
            continue;
        }
        // Scripted input for the coming frame enters the queue like real input.
        if (!options.keyScript.empty() && scriptedFrame <= framesRun) {
            scriptedFrame = framesRun + 1;
            if (scriptedFrame <= INT_MAX)
                options.keyScript.deliver(int(scriptedFrame), hWnd, screenWidth / 2, screenHeight / 2);
            continue;
        }
        scene->frame();
        ++framesRun;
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
            if (!createGLWindow(windowTitle, screenWidth, screenHeight, colorBits, fullscreen)) return 1;
        }
        // A file the user handed over (the web page's) rebuilds the Scene with it.
        OpenedFileUse use;
        std::string openedPath;
        if (takeOpenedFile(use, openedPath) && !reopenWith(use, openedPath)) return 1;
        // Keys tapped before this frame go up now that it has seen them.
        frameSawKeys();
        if (done) break;
    }
    delete scene;
    scene = nullptr;
    destroyGLWindow();
    // The quit message carries the exit code; a loop ended by ESC ends well.
    return endedOnQuit ? int(message.wParam) : 0;
}
