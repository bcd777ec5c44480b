// The window-system layer below the program: class registry, display modes,
// window and pixel-format refusals, the message queue, the cursor counter and
// the conversion of SDL's key events into virtual-key messages.
#include "platform/platform.h"
#include "platform/platform_fake.h"

#ifdef LUMIVANE_SDL_WINDOW_SYSTEM
#include <SDL2/SDL.h>
#elif defined(_WIN32)
#include <windows.h>
#endif
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include <tuple>

#include <vector>

namespace {

// Drives the window-system layer with windows whose procedure records what it is given, and
// compares records, return values and fetched messages with what is expected. A test sees messages
// in two ways: peekMessage hands it those in the queue, while `received` holds what reached the
// procedure, through dispatchMessage or directly during a call such as showWindow. The fixture
// registers the class, empties the queue and clears the record before each test, since the record
// is a global shared by all of them. With the SDL window system, further tests push SDL events and
// read back the messages they become.
std::vector<Message> received;

// The odd result 42 lets the queue test tell that dispatchMessage passes on what the procedure
// returned.
intptr_t recordingProc(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    received.push_back(Message{window, message, wParam, lParam});
    return 42;
}

// Gives a complete record that registration accepts; a test that wants a refusal spoils one member
// of it.
WindowClass classNamed(const char* name)
{
    WindowClass windowClass{};
    windowClass.size = sizeof(WindowClass);
    windowClass.windowProc = recordingProc;
    windowClass.instance = platformInstance();
    windowClass.className = name;
    return windowClass;
}

// Takes messages off the queue without dispatching them.
void drain()
{
    Message message;
    while (peekMessage(message)) {}
}

// Windows made through makeWindow are destroyed after the test. One made by calling createWindow
// directly must be destroyed by the test itself, or its class can't be unregistered.
class Platform : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(platformStart(true));
        fakeReset();
        drain();
        received.clear();
        ASSERT_TRUE(registerWindowClass(classNamed("PlatformTest")));
    }
    void TearDown() override
    {
        // Windows go before their class, because a class with a window left refuses to be
        // unregistered. The drain comes last, to drop whatever the destruction queued.
        for (WindowHandle window : windows) destroyWindow(window);
        unregisterWindowClass("PlatformTest", platformInstance());
        drain();
    }
    // Gives null when the window is refused, so tests can also use it for bad sizes; only windows
    // that were made are kept for TearDown. A popup has no frame, so its client area is the size
    // asked for.
    WindowHandle makeWindow(int width = 320, int height = 200)
    {
        WindowHandle window =
            createWindow(0, "PlatformTest", "test", stylePopup, 0, 0, width, height, nullptr, platformInstance());
        if (window) windows.push_back(window);
        return window;
    }
    std::vector<WindowHandle> windows;
};

TEST_F(Platform, ClassNamesAreUniqueUntilUnregistered)
{
    // SetUp has already registered this name, so a second registration must fail.
    EXPECT_FALSE(registerWindowClass(classNamed("PlatformTest")));
    WindowClass incomplete = classNamed("Other");
    incomplete.windowProc = nullptr;
    EXPECT_FALSE(registerWindowClass(incomplete));
    WindowClass wrongSize = classNamed("Other");
    wrongSize.size = 4;
    EXPECT_FALSE(registerWindowClass(wrongSize));
    EXPECT_FALSE(unregisterWindowClass("Unknown", platformInstance()));

    // A class with a window left can't go.
    WindowHandle window = createWindow(0, "PlatformTest", "t", stylePopup, 0, 0, 10, 10, nullptr, platformInstance());
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(unregisterWindowClass("PlatformTest", platformInstance()));
    EXPECT_TRUE(destroyWindow(window));
    // The first call ended the handle's life, so the same call now reports false.
    EXPECT_FALSE(destroyWindow(window));
    EXPECT_TRUE(unregisterWindowClass("PlatformTest", platformInstance()));
    // Shows that the name is free again, and gives TearDown the class it expects to unregister.
    EXPECT_TRUE(registerWindowClass(classNamed("PlatformTest")));
}

TEST_F(Platform, DisplayModeResults)
{
    // Size and field flags are right in each record made here, so that only width, height and
    // depth decide the result.
    auto mode = [](unsigned width, unsigned height, unsigned bits) {
        DisplayMode record{};
        record.size = displayModeRecordSize;
        record.fields = modeBitsPerPixel | modePixelWidth | modePixelHeight;
        record.pixelWidth = width;
        record.pixelHeight = height;
        record.bitsPerPixel = bits;
        return record;
    };
    DisplayMode good = mode(800, 600, 16);
    EXPECT_EQ(changeDisplayMode(&good, changeFullscreen), displayChangeSuccessful);
    // The record is the one just accepted, so the refusal can only come from the flags.
    EXPECT_EQ(changeDisplayMode(&good, 0x1), displayChangeBadFlags);
    DisplayMode shortRecord = good;
    // A wrong record size is reported as a bad parameter, not as a bad mode, although the mode in
    // it is fine.
    shortRecord.size = 100;
    EXPECT_EQ(changeDisplayMode(&shortRecord, changeFullscreen), displayChangeBadParam);
    // A negative side turns into a huge unsigned one: unsigned(-5) is 4294967291. It must be
    // refused just as 100000 is.
    const DisplayMode refused[] = {mode(800, 600, 7),     mode(800, 600, 0),           mode(0, 600, 16),
                                   mode(100000, 600, 16), mode(unsigned(-5), 600, 16), mode(800, unsigned(-1), 16)};
    for (const DisplayMode& record : refused) {
        DisplayMode copy = record;
        EXPECT_EQ(changeDisplayMode(&copy, changeFullscreen), displayChangeBadMode)
            << record.pixelWidth << " x " << record.pixelHeight << " x " << record.bitsPerPixel;
    }
    // As in Win32, a null record with no flags asks for the desktop's own mode back.
    EXPECT_EQ(changeDisplayMode(nullptr, 0), displayChangeSuccessful);
}

TEST_F(Platform, WindowsAndPixelFormatsRefuseWhatCannotBeMade)
{
    EXPECT_EQ(createWindow(0, "Unregistered", "t", stylePopup, 0, 0, 10, 10, nullptr, platformInstance()), nullptr);
    // Each pair is bad on one side only, so width and height are both shown to be checked, for
    // zero and for one past the limit.
    const int sizes[][2] = {{0, 10}, {10, 0}, {-1, 10}, {maxWindowSide + 1, 10}, {10, maxWindowSide + 1}};
    for (const auto& size : sizes) EXPECT_EQ(makeWindow(size[0], size[1]), nullptr) << size[0] << " x " << size[1];
    WindowHandle window = makeWindow();
    ASSERT_NE(window, nullptr);
    // The class and size are good here; what is refused is the window passed as ninth argument,
    // where the other calls pass null.
    EXPECT_EQ(createWindow(0, "PlatformTest", "t", stylePopup, 0, 0, 10, 10, window, platformInstance()), nullptr);

    // An overlapped window's frame is added by adjustWindowRect and taken off
    // again, so the client area is what was asked for; absurd sizes don't overflow.
    Rect rect{0, 0, 640, 480};
    adjustWindowRect(rect, styleOverlappedWindow, false, 0);
    EXPECT_GT(rect.right - rect.left, 640);
    // The right edge is already the largest int32_t, so adding a frame has to stop there and not
    // wrap round to a negative number.
    Rect huge{0, 0, INT32_MAX, INT32_MAX};
    adjustWindowRect(huge, styleOverlappedWindow, false, 0);
    EXPECT_EQ(huge.right, INT32_MAX);

    DeviceContext deviceContext = getDeviceContext(window);
    ASSERT_NE(deviceContext, nullptr);
    PixelFormatDescriptor descriptor{};
    descriptor.size = sizeof descriptor;
    descriptor.version = 1;
    descriptor.flags = pixelDrawToWindow | pixelSupportOpenGl | pixelDoubleBuffer;
    descriptor.pixelType = pixelTypeRgba;
    descriptor.depthBits = 16;
    // The depth is stored in a uint8_t, so the loop tries every value it can hold. A result of 0
    // means that no format fits.
    for (int bits = 0; bits < 256; ++bits) {
        descriptor.colorBits = uint8_t(bits);
        bool offered = bits == 8 || bits == 15 || bits == 16 || bits == 24 || bits == 32;
        EXPECT_EQ(choosePixelFormat(deviceContext, descriptor) != 0, offered) << bits;
    }
    descriptor.colorBits = 32;
    // Depth 32 was accepted above, so leaving out the double-buffer flag is the sole reason for
    // the refusal.
    descriptor.flags = pixelDrawToWindow | pixelSupportOpenGl;
    EXPECT_EQ(choosePixelFormat(deviceContext, descriptor), 0);
    EXPECT_TRUE(releaseDeviceContext(window, deviceContext));
    EXPECT_FALSE(releaseDeviceContext(window, deviceContext));
}

TEST_F(Platform, MessageQueueKeepsOrderAndQuitComesLast)
{
    WindowHandle window = makeWindow();
    ASSERT_NE(window, nullptr);
    received.clear();  // what the window system sent while making the window
    // Quit is posted before the keys but must be fetched after them: it waits until the queue
    // holds nothing else.
    postQuitMessage(3);
    postMessage(window, msgKeyDown, 0x41, 0);
    postMessage(window, msgKeyDown, vkF1, 0);
    Message message;
    ASSERT_TRUE(peekMessage(message));
    EXPECT_EQ(message.wParam, 0x41u);
    // A printable key-down also queues its character (where in the queue, and
    // with which character code, is the window system's business).
    EXPECT_TRUE(translateMessage(message));
    EXPECT_EQ(dispatchMessage(message), 42);
    std::vector<Message> rest;
    while (peekMessage(message)) {
        rest.push_back(message);
        if (message.message == msgQuit) break;
    }
    // The character of the first key, the F1 key-down and quit are left.
    ASSERT_EQ(rest.size(), 3u);
    // The character may stand first or second, and 1 - charAt is the other place. If rest[0] is
    // the F1 key-down, charAt is 1 and F1 is found at 0.
    size_t charAt = rest[0].message == msgChar ? 0 : 1;
    EXPECT_EQ(rest[charAt].message, unsigned(msgChar));
    EXPECT_EQ(rest[1 - charAt].message, unsigned(msgKeyDown));
    EXPECT_EQ(rest[1 - charAt].wParam, uintptr_t(vkF1));
    // F1 has no character, so there is nothing to translate.
    EXPECT_FALSE(translateMessage(rest[1 - charAt]));
    EXPECT_EQ(rest[2].message, unsigned(msgQuit));
    EXPECT_EQ(rest[2].wParam, 3u);
    EXPECT_FALSE(peekMessage(message));
    // Only the first key-down was dispatched; the rest were fetched and kept, so the procedure
    // never saw them.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].window, window);

    // Messages for a destroyed window are dropped; a mouse move sets the cursor.
    WindowHandle other = makeWindow();
    postMessage(other, msgKeyDown, 0x42, 0);
    // The position packs x into the low 16 bits and y into the high 16. Here -7 becomes 0xFFF9,
    // and the reader must restore the sign to get -7 and not 65529.
    postMessage(window, msgMouseMove, 0, intptr_t(25 | (-7 & 0xFFFF) << 16));
    destroyWindow(other);
    // `other` was made last, so this takes its dead handle off the list before TearDown.
    windows.pop_back();
    // The key-down for `other` was posted first, so finding the mouse move here shows that it was
    // dropped.
    ASSERT_TRUE(peekMessage(message));
    EXPECT_EQ(message.message, unsigned(msgMouseMove));
    dispatchMessage(message);
    Point cursor{};
    getCursorPos(cursor);
    EXPECT_EQ(cursor.x, 25);
    EXPECT_EQ(cursor.y, -7);
    EXPECT_FALSE(peekMessage(message));
    EXPECT_TRUE(setCursorPos(400, 300));
    getCursorPos(cursor);
    EXPECT_EQ(cursor.x, 400);
    EXPECT_EQ(cursor.y, 300);
}

TEST_F(Platform, ShowWindowSendsSizeAndActivation)
{
    WindowHandle window = makeWindow(320, 200);
    DeviceContext deviceContext = getDeviceContext(window);
    PixelFormatDescriptor descriptor{};
    descriptor.size = sizeof descriptor;
    descriptor.version = 1;
    descriptor.flags = pixelDrawToWindow | pixelSupportOpenGl | pixelDoubleBuffer;
    descriptor.colorBits = 24;
    descriptor.depthBits = 16;
    int format = choosePixelFormat(deviceContext, descriptor);
    ASSERT_TRUE(setPixelFormat(deviceContext, format, descriptor));
    // A device context takes a pixel format once; even the same format is refused the second time.
    EXPECT_FALSE(setPixelFormat(deviceContext, format, descriptor));
    received.clear();
    // The result tells whether the window was visible before, as in Win32, so it is false for a
    // new window.
    EXPECT_FALSE(showWindow(window, showCommandShow));
    // Nothing is fetched or dispatched here: both messages reach the procedure during showWindow
    // itself, size before activation.
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].message, unsigned(msgSize));
    // Width is in the low 16 bits and height in the high 16: 320 + 200 * 65536 = 13107520.
    EXPECT_EQ(received[0].lParam, intptr_t(320 | (200 << 16)));
    EXPECT_EQ(received[1].message, unsigned(msgActivate));
    EXPECT_EQ(received[1].wParam, uintptr_t(activateActive));
    Rect client{};
    ASSERT_TRUE(getClientRect(window, client));
    EXPECT_EQ(client.right, 320);
    EXPECT_EQ(client.bottom, 200);
}

#if defined(_WIN32) && !defined(LUMIVANE_SDL_WINDOW_SYSTEM)
// The Win32 window system: UTF-8 names and titles reach the system as the
// same text in UTF-16, and an overlapped window's client area is what
// adjustWindowRect was given.
TEST_F(Platform, Win32WindowsCarryTheirTextAndClientSize)
{
    // The bytes C3 AD are the UTF-8 form of U+00ED. The literal is split after them because a hex
    // escape takes in all hex digits that follow, and e, d and a are hex digits too.
    ASSERT_TRUE(
        registerWindowClass(classNamed("Tr\xC3\xAD"
                                       "eda")));
    Rect rect{0, 0, 640, 480};
    const uint32_t style = styleOverlappedWindow | styleClipSiblings | styleClipChildren;
    // The frame also moves the left and top edges, so the outer size passed on below is a
    // difference of edges.
    adjustWindowRect(rect, style, false, exStyleAppWindow | exStyleWindowEdge);
    WindowHandle window = createWindow(exStyleAppWindow | exStyleWindowEdge,
                                       "Tr\xC3\xAD"
                                       "eda",
                                       "Nejde n\xC3\xA1jst", style, 0, 0, rect.right - rect.left,
                                       rect.bottom - rect.top, nullptr, platformInstance());
    ASSERT_NE(window, nullptr);
    // Asks Windows directly, so that a wrong conversion can't be hidden by the layer converting
    // the name back.
    HWND native = FindWindowW(L"Tr\u00EDeda", nullptr);
    ASSERT_NE(native, nullptr);
    wchar_t title[64] = {};
    GetWindowTextW(native, title, 64);
    EXPECT_EQ(std::wstring(title), L"Nejde n\u00E1jst");
    Rect client{};
    ASSERT_TRUE(getClientRect(window, client));
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);
    // This window isn't on the fixture's list, and its class can't go while it exists.
    EXPECT_TRUE(destroyWindow(window));
    EXPECT_TRUE(
        unregisterWindowClass("Tr\xC3\xAD"
                              "eda",
                              platformInstance()));
}
#endif

TEST_F(Platform, CursorCounterCountsShowAndHide)
{
    // Counts are compared with the starting value, which needn't be 0. Two hides and two shows
    // leave the counter as it was.
    int start = fakeCursorCounter();
    EXPECT_EQ(showCursor(false), start - 1);
    EXPECT_EQ(showCursor(false), start - 2);
    EXPECT_EQ(showCursor(true), start - 1);
    EXPECT_EQ(showCursor(true), start);
    EXPECT_EQ(fakeCursorCounter(), start);
}

#ifdef LUMIVANE_SDL_WINDOW_SYSTEM
// SDL2 window system only: its events become the desktop's messages.

// Pushes one SDL key event and returns the messages it became.
std::vector<Message> keyEvent(SDL_Keycode code, bool down, Uint16 modifiers = 0, bool repeat = false,
                              SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.sym = code;
    event.key.keysym.mod = modifiers;
    // Unknown unless the caller names one, so in the main table the key code alone decides the
    // result.
    event.key.keysym.scancode = scancode;
    SDL_PushEvent(&event);
    // Collects until the queue is empty or quit comes up; quit is taken off but not returned. No
    // message is translated, so no characters are added.
    std::vector<Message> messages;
    Message message;
    while (peekMessage(message) && message.message != msgQuit) messages.push_back(message);
    return messages;
}

TEST_F(Platform, KeyEventsBecomeVirtualKeyMessages)
{
    // `key` is the expected wParam, and `system` picks the system pair of messages over the plain
    // one. Letters give their capital's code with or without Shift: SDLK_a is 0x61 but arrives as
    // 0x41.
    const struct {
        SDL_Keycode code;
        Uint16 modifiers;
        unsigned key;
        bool system;
    } cases[] = {
        {SDLK_a, 0, 0x41, false},
        {SDLK_z, KMOD_LSHIFT, 0x5A, false},
        {SDLK_0, 0, 0x30, false},
        {SDLK_9, 0, 0x39, false},
        {SDLK_F1, 0, vkF1, false},
        {SDLK_ESCAPE, 0, vkEscape, false},
        {SDLK_SPACE, 0, vkSpace, false},
        {SDLK_BACKSPACE, 0, vkBack, false},
        {SDLK_LSHIFT, 0, vkShift, false},
        {SDLK_RSHIFT, 0, vkShift, false},
        {SDLK_LCTRL, 0, vkControl, false},
        {SDLK_RCTRL, 0, vkControl, false},
        {SDLK_PAGEUP, 0, vkPrior, false},
        {SDLK_PAGEDOWN, 0, vkNext, false},
        {SDLK_END, 0, vkEnd, false},
        {SDLK_HOME, 0, vkHome, false},
        {SDLK_LEFT, 0, vkLeft, false},
        {SDLK_UP, 0, vkUp, false},
        {SDLK_RIGHT, 0, vkRight, false},
        {SDLK_DOWN, 0, vkDown, false},
        {SDLK_INSERT, 0, vkInsert, false},
        {SDLK_DELETE, 0, vkDelete, false},
        {SDLK_l, KMOD_LCTRL, 0x4C, false},
        // Keys with Alt, and F10, are system keys.
        {SDLK_F10, 0, vkF10, true},
        {SDLK_x, KMOD_LALT, 0x58, true},
        {SDLK_F1, KMOD_RALT, vkF1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        for (bool down : {true, false}) {
            auto messages = keyEvent(c.code, down, c.modifiers);
            ASSERT_EQ(messages.size(), 1u);
            // With Alt held, x gives msgSysKeyDown and then msgSysKeyUp; without it a key gives
            // msgKeyDown and msgKeyUp.
            unsigned expected = c.system ? (down ? msgSysKeyDown : msgSysKeyUp) : (down ? msgKeyDown : msgKeyUp);
            EXPECT_EQ(messages[0].message, expected);
            EXPECT_EQ(messages[0].wParam, uintptr_t(c.key));
        }
    }
    // Auto-repeat key-downs arrive as key-downs too, marked as repeats.
    auto repeated = keyEvent(SDLK_w, true, 0, true);
    ASSERT_EQ(repeated.size(), 1u);
    EXPECT_EQ(repeated[0].message, unsigned(msgKeyDown));
    // In Win32, bit 30 of a key message's lParam says that the key was already down.
    EXPECT_NE(repeated[0].lParam & (1 << 30), 0);
    // The number row gives digits also where the layout prints punctuation on it.
    for (auto [code, scancode, key] : {std::tuple{SDL_Keycode(SDLK_AMPERSAND), SDL_SCANCODE_1, 0x31u},
                                       std::tuple{SDL_Keycode(SDLK_QUOTEDBL), SDL_SCANCODE_3, 0x33u},
                                       std::tuple{SDL_Keycode(SDLK_UNKNOWN), SDL_SCANCODE_0, 0x30u}}) {
        // The scancode has to win over the key code: the key that prints & where others have 1
        // still gives 0x31. The last case has no key code at all.
        auto messages = keyEvent(code, true, 0, false, scancode);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].wParam, uintptr_t(key));
    }
    // Keys the program has no code for make no message.
    EXPECT_TRUE(keyEvent(SDLK_CAPSLOCK, true).empty());
}

TEST_F(Platform, InterruptBecomesACloseRequest)
{
    WindowHandle window = makeWindow();
    ASSERT_NE(window, nullptr);
    SDL_Event event{};
    // SDL turns an interrupt signal into this event. It must arrive as a close request for the
    // window, not as msgQuit.
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
    Message message;
    ASSERT_TRUE(peekMessage(message));
    EXPECT_EQ(message.message, unsigned(msgClose));
    EXPECT_EQ(message.window, window);
}
#endif

TEST_F(Platform, ClocksMoveForward)
{
    int64_t frequency = 0, first = 0, second = 0;
    ASSERT_TRUE(queryPerformanceFrequency(frequency));
    EXPECT_GT(frequency, 0);
    queryPerformanceCounter(first);
    uint32_t before = millisecondClock();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    queryPerformanceCounter(second);
    EXPECT_GT(second, first);
    // Unsigned subtraction stays right when the 32-bit clock wraps between the readings: from
    // 0xFFFFFFFF to 1 it gives 2.
    EXPECT_GE(millisecondClock() - before, 1u);
}

}  // namespace
