// The command line and --keys scripts: parsing, faults, and the messages a
// script posts for each frame.
#include "app/program_options.h"
#include "app/key_script.h"
#include "platform/platform_fake.h"
#include "support/portable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Exercises two text readers, the command line and the key script, with fixed inputs and checks
// the fields or messages they produce. Command-line tests go through one helper that adds the
// program name and forwards to parseCommandLine, which fills a ProgramOptions or leaves a reason
// in the error string. Key script tests parse a text, call deliver() with rising frame numbers and
// collect what was posted with drain(). The message queue is shared by the whole process, so it
// has to be emptied before a sequence starts and after each frame whose messages are checked.
bool parse(std::vector<const char*> arguments, ProgramOptions& options, std::string& error)
{
    arguments.insert(arguments.begin(), "lumivane");
    return parseCommandLine(int(arguments.size()), arguments.data(), options, error);
}

TEST(ParseCommandLine, ReadsEveryOption)
{
    ProgramOptions options;
    std::string error;
    // A value may follow its option as the next argument or be joined to it with an equals sign.
    // The key script holds a space but arrives as one argument, the way a shell passes a quoted
    // word.
    ASSERT_TRUE(parse({"--headless", "--frames", "12", "--keys", "5:F1 60:ESC", "--check-gl", "--capture=six", "--png"},
                      options, error))
        << error;
    EXPECT_TRUE(options.headless);
    EXPECT_EQ(options.frameLimit, 12);
    EXPECT_EQ(options.keyScript.items.size(), 2u);
    EXPECT_TRUE(options.checkGl);
    EXPECT_EQ(options.capture, CaptureMode::six);
    EXPECT_TRUE(options.png);
    EXPECT_FALSE(options.help);

    // A second, untouched object shows the defaults. A frame limit of 0 can only mean that none
    // was given, because --frames 0 is refused.
    ProgramOptions none;
    ASSERT_TRUE(parse({}, none, error));
    EXPECT_FALSE(none.headless);
    EXPECT_EQ(none.frameLimit, 0);
    EXPECT_TRUE(none.keyScript.empty());
    EXPECT_EQ(none.capture, CaptureMode::none);
    EXPECT_FALSE(none.png);
}

TEST(ParseCommandLine, ReadsTheSkyAndFilterOptions)
{
    ProgramOptions options;
    std::string error;
    // --face-turn and --face-flip may be repeated, each adding to the orientation instead of
    // replacing what an earlier one set. Faces can be named in several styles, here top, nz, front
    // and negx. The options also have to suit each other: depth 16 is accepted only because the
    // format is png.
    ASSERT_TRUE(parse(
        {"--capture",   "six",    "--cube",      "cross.exr", "--format",    "png",     "--depth",         "16",
         "--exposure",  "-1.5",   "--tonemap",   "aces",      "--samples",   "16",      "--roughness=0.5", "--pad",
         "--face-turn", "top=90", "--face-turn", "nz=270",    "--face-flip", "front=h", "--face-flip",     "negx=v",
         "--up",        "z"},
        options, error))
        << error;
    EXPECT_EQ(options.skyCube, "cross.exr");
    EXPECT_EQ(options.pngDepth, 16);
    // -1.5 and the roughness 0.5 have exact binary forms, so comparing with equality involves no
    // rounding.
    EXPECT_EQ(options.toneMapping.exposure, -1.5);
    EXPECT_EQ(options.toneMapping.curve, ToneCurve::aces);
    EXPECT_EQ(options.samples, 16);
    EXPECT_EQ(options.roughness, 0.5);
    EXPECT_TRUE(options.pad);
    // Turns are stored as quarter turns: 90 / 90 = 1 for top and 270 / 90 = 3 for nz. The indices
    // run px, nx, py, ny, pz, nz, so top is 2, nz is 5, front is 4 and negx is 1.
    EXPECT_EQ(options.skyOrientation.quarterTurns[2], 1);
    EXPECT_EQ(options.skyOrientation.quarterTurns[5], 3);
    EXPECT_TRUE(options.skyOrientation.flipH[4]);
    EXPECT_TRUE(options.skyOrientation.flipV[1]);
    EXPECT_TRUE(options.skyOrientation.zUp);

    // Irradiance needs a command line of its own, since it is refused together with the
    // --roughness used above.
    ProgramOptions diffuse;
    ASSERT_TRUE(parse({"--capture", "single", "--test-sky", "--irradiance", "--format", "hdr"}, diffuse, error))
        << error;
    EXPECT_TRUE(diffuse.testSky);
    EXPECT_TRUE(diffuse.irradiance);
    EXPECT_EQ(diffuse.captureFormat, MapFileFormat::hdr);
}

TEST(ParseCommandLine, ReadsTheCaptureOptions)
{
    ProgramOptions defaults;
    std::string error;
    ASSERT_TRUE(parse({"--capture", "single"}, defaults, error)) << error;
    // --capture alone leaves these at their defaults. The thread count 0 is also a value a user
    // may write, as the loop below shows.
    EXPECT_EQ(defaults.captureMethod, CaptureMethod::rayCast);
    EXPECT_EQ(defaults.captureSize, 256);
    EXPECT_EQ(defaults.captureFormat, MapFileFormat::raw);
    EXPECT_EQ(defaults.outputFolder, "");
    EXPECT_EQ(defaults.castThreads, 0);

    // 0 and 256 are the ends of the accepted range; -1 and 257 are in the table of refusals.
    // Unlike --size or --format, --threads is accepted without --capture.
    for (const char* threads : {"0", "1", "256"}) {
        ProgramOptions threaded;
        ASSERT_TRUE(parse({"--threads", threads}, threaded, error)) << error;
        EXPECT_EQ(threaded.castThreads, std::atoi(threads));
    }

    ProgramOptions options;
    // 4096 is the largest size accepted, and 64 in the loop below the smallest.
    ASSERT_TRUE(parse({"--capture", "six", "--method=gl", "--size", "4096", "--format", "png", "--out", "maps"},
                      options, error))
        << error;
    EXPECT_EQ(options.captureMethod, CaptureMethod::perTexelGl);
    EXPECT_EQ(options.captureSize, 4096);
    EXPECT_EQ(options.captureFormat, MapFileFormat::png);
    EXPECT_EQ(options.outputFolder, "maps");

    for (const char* size : {"64", "128", "1024"}) {
        ProgramOptions sized;
        ASSERT_TRUE(parse({"--capture", "single", "--size", size}, sized, error)) << error;
        EXPECT_EQ(sized.captureSize, std::atoi(size));
    }
    // --faces is valid without --capture, so it must not be tied to the capture options when their
    // dependencies are checked.
    ProgramOptions window;
    ASSERT_TRUE(parse({"--faces", "sky"}, window, error)) << error;
    EXPECT_EQ(window.skyFaces, "sky");
    // Naming raycast explicitly has to be as good as leaving the method out; only gl is refused
    // with --faces or --panorama.
    ProgramOptions faces, panorama;
    ASSERT_TRUE(parse({"--faces", "sky", "--capture", "six", "--method", "raycast"}, faces, error)) << error;
    EXPECT_EQ(faces.skyFaces, "sky");
    ASSERT_TRUE(parse({"--capture=single", "--panorama=sky.png"}, panorama, error)) << error;
    EXPECT_EQ(panorama.skyPanorama, "sky.png");
}

TEST(ParseCommandLine, TheUsersFilesAndInfo)
{
    ProgramOptions options;
    std::string error;
    // The extension is matched without regard to case, while the path is kept exactly as typed.
    ASSERT_TRUE(parse({"--model", "ship.3DS", "--model-up=z", "--environment", "rooms/hall.dxf"}, options, error))
        << error;
    EXPECT_EQ(options.model, "ship.3DS");
    EXPECT_TRUE(options.modelZUp);
    EXPECT_EQ(options.environment, "rooms/hall.dxf");
    EXPECT_FALSE(options.info);

    ProgramOptions info;
    // Names on both sides of --info are gathered in the order given, so a plain argument can't be
    // refused before the whole line has been read. A lone "-" counts as a file name, although "-x"
    // is an unknown option.
    ASSERT_TRUE(parse({"a.dxf", "--info", "b.3ds", "-"}, info, error)) << error;
    EXPECT_TRUE(info.info);
    EXPECT_EQ(info.infoFiles, (std::vector<std::string>{"a.dxf", "b.3ds", "-"}));
}

TEST(ParseCommandLine, RefusesBadOptionsWithAReason)
{
    // Where an option depends on another, the needed one is given too, so the fault under test is
    // the only one. For example, size 100 comes with --capture six; without it the complaint would
    // be about the missing --capture, as in the case with --size 256.
    const struct {
        std::vector<const char*> arguments;
        // A part of the expected message, not all of it, so wording around it can change without
        // breaking the case.
        const char* reasonPart;
    } cases[] = {
        {{"--fullscreen"}, "unknown option \"--fullscreen\""},
        {{"-x"}, "unknown option"},
        {{"--frames"}, "needs a value"},
        {{"--frames", "0"}, "--frames needs a whole number"},
        {{"--frames", "-3"}, "--frames needs a whole number"},
        {{"--frames", "12x"}, "--frames needs a whole number"},
        {{"--frames", "99999999999999999999"}, "--frames needs a whole number"},
        {{"--capture", "four"}, "--capture takes single or six"},
        {{"--capture"}, "needs a value"},
        {{"--headless=yes"}, "takes no value"},
        {{"--keys", "5:F2"}, "unknown key \"F2\""},
        {{"--capture", "six", "--method", "cpu"}, "--method takes raycast or gl, not \"cpu\""},
        {{"--capture", "six", "--method"}, "needs a value"},
        {{"--capture", "six", "--size", "100"}, "--size takes a power of two from 64 to 4096, not \"100\""},
        {{"--threads", "257"}, "--threads takes a number from 0 to 256, not \"257\""},
        {{"--threads", "-1"}, "--threads takes a number from 0 to 256"},
        {{"--threads", "2x"}, "--threads takes a number from 0 to 256"},
        {{"--threads", ""}, "--threads takes a number from 0 to 256"},
        {{"--capture", "six", "--size", "32"}, "--size takes a power of two"},
        {{"--capture", "six", "--size", "8192"}, "--size takes a power of two"},
        {{"--capture", "six", "--size", "0256"}, "--size takes a power of two"},
        {{"--capture", "six", "--size", "-256"}, "--size takes a power of two"},
        {{"--capture", "six", "--size", "256px"}, "--size takes a power of two"},
        {{"--capture", "six", "--format", "jpg"}, "--format takes raw, png, hdr or exr, not \"jpg\""},
        {{"--capture", "six", "--depth", "12", "--format", "png"}, "--depth takes 8 or 16, not \"12\""},
        {{"--capture", "six", "--depth", "16"}, "--depth 16 works only with --format png"},
        {{"--capture", "six", "--exposure", "bright"}, "--exposure takes a number from -32 to 32"},
        {{"--capture", "six", "--exposure", "nan"}, "--exposure takes a number"},
        {{"--capture", "six", "--tonemap", "filmic"}, "--tonemap takes clip, aces or reinhard, not \"filmic\""},
        {{"--capture", "six", "--samples", "0"}, "--samples takes a number from 1 to 256"},
        {{"--capture", "six", "--samples", "2.5"}, "--samples takes a whole number from 1 to 256"},
        {{"--capture", "six", "--samples", "257"}, "--samples takes a number from 1 to 256"},
        {{"--capture", "six", "--roughness", "1.5"}, "--roughness takes a number from 0 to 1"},
        {{"--capture", "six", "--roughness", "0.5", "--irradiance"}, "can't be given together"},
        {{"--capture", "six", "--samples", "4", "--method", "gl"}, "need --method raycast"},
        {{"--samples", "4"}, "option --samples works only with --capture"},
        {{"--capture", "six", "--cube", "c.png", "--faces", "sky"}, "can't be given together"},
        {{"--test-sky", "--panorama", "p.png"}, "can't be given together"},
        {{"--faces", "sky", "--face-turn", "px=45"}, "--face-turn takes NAME=90, NAME=180 or NAME=270"},
        {{"--faces", "sky", "--face-turn", "up=90"}, "--face-turn takes NAME=90"},
        {{"--faces", "sky", "--face-flip", "top=x"}, "--face-flip takes NAME=h or NAME=v"},
        {{"--faces", "sky", "--up", "x"}, "--up takes y or z"},
        {{"--face-turn", "px=90"}, "turn the faces of --faces, --cube or --test-sky"},
        {{"--panorama", "p.hdr", "--up", "z"}, "turn the faces of --faces, --cube or --test-sky"},
        {{"--capture", "six", "--out="}, "--out needs a path"},
        {{"--size", "256"}, "option --size works only with --capture"},
        {{"--format", "png", "--out", "maps"}, "option --format works only with --capture"},
        {{"--capture", "six", "--faces", "sky", "--panorama", "p.png"}, "can't be given together"},
        {{"--capture", "six", "--method", "gl", "--faces", "sky"}, "need --method raycast"},
        {{"--capture", "six", "--panorama", "p.jpg", "--method", "gl"}, "need --method raycast"},
        {{"--model", "ship.obj"}, "--model takes a .3ds or .dxf file"},
        {{"--model", "3ds"}, "--model takes a .3ds or .dxf file"},
        {{"--model"}, "needs a value"},
        {{"--model-up", "x"}, "--model-up takes y or z"},
        {{"--environment", "sky.3ds"}, "--environment takes a .dxf file"},
        {{"--info"}, "--info needs at least one file"},
        {{"model.3ds"}, "unexpected argument \"model.3ds\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reasonPart);
        // Fresh options and an empty error for each case keep a message from an earlier refusal
        // from satisfying a later check.
        ProgramOptions options;
        std::string error;
        EXPECT_FALSE(parse(c.arguments, options, error));
        EXPECT_NE(error.find(c.reasonPart), std::string::npos) << error;
    }
}

// A file dropped onto the program arrives as its one argument: a model or a
// panorama that exists is taken as --model or --panorama; anything else is
// the usual unexpected argument.
TEST(ParseCommandLine, TakesADroppedModelOrPanorama)
{
    const std::filesystem::path folder = makeTemporaryDirectory("dropped");
    // The contents are no real model or picture: the parser has to decide by the extension and by
    // what exists on disk, without opening the file as a model. Each temporary stream closes at
    // the end of its statement, so the files are complete before the first parse.
    for (const char* name : {"Ship.3DS", "room.dxf", "sky.JPG", "sky.png", "notes.txt"})
        std::ofstream((folder / name).string()) << "x";
    // A directory with a model's extension shows that existing isn't enough; the path must name a
    // file.
    std::filesystem::create_directory(folder / "folder.3ds");
    struct Case {
        std::string name;
        // Which option should receive the path. Both false means that the argument is refused.
        bool model, panorama;
    };
    const Case cases[] = {
        {"Ship.3DS", true, false},    {"room.dxf", true, false},   {"sky.JPG", false, true},
        {"sky.png", false, true},     {"notes.txt", false, false}, {"missing.3ds", false, false},
        {"folder.3ds", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The string is kept in a variable because parse() receives only a pointer into it, and
        // because the stored path is compared with it afterwards.
        const std::string path = (folder / c.name).string();
        ProgramOptions options;
        std::string error;
        // Parsing should succeed exactly when one of the flags is set: sky.JPG gives false ||
        // true, so true, while missing.3ds gives false || false and must fail.
        EXPECT_EQ(parse({path.c_str()}, options, error), c.model || c.panorama) << error;
        EXPECT_EQ(options.model, c.model ? path : "");
        EXPECT_EQ(options.skyPanorama, c.panorama ? path : "");
        // A file taken as a model or panorama must not also stay in the list for --info. Leftovers
        // there are tolerated only when an error was reported.
        EXPECT_TRUE(options.infoFiles.empty() || !error.empty());
    }
    // Beside any option it is not a dropped file.
    ProgramOptions options;
    std::string error;
    const std::string model = (folder / "Ship.3DS").string();
    EXPECT_FALSE(parse({"--headless", model.c_str()}, options, error));
    EXPECT_NE(error.find("unexpected argument"), std::string::npos) << error;
    // The EXPECT checks don't leave the test when they fail, so the folder is removed then too.
    std::filesystem::remove_all(folder);
}

TEST(KeyScript, ParsesPressesHoldsModifiersAndMoves)
{
    KeyScript script;
    std::string error;
    // Items are separated by spaces or tabs, with extra ones allowed at both ends, and key names
    // may be in either case. The items keep the order of the text and aren't sorted by frame: the
    // one for frame 12 stays behind the one for frame 30.
    ASSERT_TRUE(
        script.parse("  5:F1 10-40:h 20:CTRL+L\t30:shift+W 12:MOUSE+20,-5 3-4:MOUSE+0,1 7:LMB 8:pagedown ", error))
        << error;
    // An assertion that stops the test, since the indexing below would run past the end of a
    // shorter list.
    ASSERT_EQ(script.items.size(), 8u);
    const KeyScriptItem& press = script.items[0];
    // A single frame is stored as a range whose ends are equal, so 5:F1 becomes 5 to 5.
    EXPECT_EQ(press.firstFrame, 5);
    EXPECT_EQ(press.lastFrame, 5);
    EXPECT_EQ(press.key, unsigned(vkF1));
    EXPECT_EQ(script.items[1].firstFrame, 10);
    EXPECT_EQ(script.items[1].lastFrame, 40);
    // Letters use the code of their capital: the script's lower-case h gives 0x48, the code of H.
    EXPECT_EQ(script.items[1].key, 0x48u);
    EXPECT_EQ(script.items[2].modifier, unsigned(vkControl));
    EXPECT_EQ(script.items[2].key, 0x4Cu);
    EXPECT_EQ(script.items[3].modifier, unsigned(vkShift));
    EXPECT_TRUE(script.items[4].mouseMove);
    EXPECT_EQ(script.items[4].dx, 20);
    EXPECT_EQ(script.items[4].dy, -5);
    EXPECT_EQ(script.items[6].key, unsigned(vkLButton));
    EXPECT_EQ(script.items[7].key, unsigned(vkNext));
}

TEST(KeyScript, KnowsEveryKeyName)
{
    // Zero is the answer for a name that isn't known. F10 must not pass as F1 with something after
    // it, and AB must not pass as A.
    const struct {
        const char* name;
        unsigned code;
    } cases[] = {
        {"A", 0x41},
        {"Z", 0x5A},
        {"0", 0x30},
        {"9", 0x39},
        {"F1", vkF1},
        {"ESC", vkEscape},
        {"SPACE", vkSpace},
        {"BACKSPACE", vkBack},
        {"UP", vkUp},
        {"DOWN", vkDown},
        {"LEFT", vkLeft},
        {"RIGHT", vkRight},
        {"HOME", vkHome},
        {"END", vkEnd},
        {"INSERT", vkInsert},
        {"DELETE", vkDelete},
        {"PAGEUP", vkPrior},
        {"PAGEDOWN", vkNext},
        {"SHIFT", vkShift},
        {"CTRL", vkControl},
        {"LMB", vkLButton},
        {"RMB", vkRButton},
        {"F10", 0},
        {"AB", 0},
        {"", 0},
        {"ALT", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(keyScriptCode(c.name), c.code) << c.name;
}

TEST(KeyScript, RefusesMalformedItemsAndStaysEmpty)
{
    // Among these, frame 0 is refused because frames count from 1, 40-10 because the range runs
    // backwards, and 999999999999 because it doesn't fit a 32-bit int. CTRL+SHIFT+A fails since an
    // item takes one modifier at most.
    const char* bad[] = {"F1",
                         "5F1",
                         ":F1",
                         "0:F1",
                         "-3:F1",
                         "40-10:H",
                         "5-:H",
                         "a:H",
                         "5:",
                         "5:ALT+F1",
                         "5:CTRL+",
                         "5:MOUSE+20",
                         "5:MOUSE+x,1",
                         "5:MOUSE+99999,0",
                         "999999999999:A",
                         "5:F1 6:NOPE",
                         "5:CTRL+SHIFT+A"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        KeyScript script;
        std::string error;
        EXPECT_FALSE(script.parse(text, error));
        EXPECT_FALSE(error.empty());
        // Parsing is all or nothing: in "5:F1 6:NOPE" the first item is valid, yet it must not
        // remain once the second has failed.
        EXPECT_TRUE(script.empty());
    }
}

// Drains the queue, as the main loop does, into a list of messages.
std::vector<Message> drain()
{
    std::vector<Message> messages;
    // The loop ends when the queue is empty or a quit message turns up. The quit message isn't
    // returned, and whatever was queued behind it isn't fetched.
    Message message;
    while (peekMessage(message) && message.message != msgQuit) messages.push_back(message);
    return messages;
}

TEST(KeyScript, PostsPressesBeforeTheFrameAndReleasesBeforeTheNext)
{
    // Throws away whatever earlier tests left in the queue, which would otherwise be counted among
    // this script's messages.
    drain();
    KeyScript script;
    std::string error;
    // The items overlap on purpose: H is held over frames 2 and 3 while L is released and A is
    // pressed, and the move for frame 3 is written after an item for frame 4.
    ASSERT_TRUE(script.parse("2:CTRL+L 2-3:H 3:A 4:LMB 3:MOUSE+20,-5", error));
    auto* window = reinterpret_cast<WindowHandle>(0);

    // 400 and 300 are the pointer position that the move in frame 3 is added to. No item starts at
    // frame 1, so nothing may be posted.
    script.deliver(1, window, 400, 300);
    EXPECT_TRUE(drain().empty());

    script.deliver(2, window, 400, 300);
    auto messages = drain();
    // Three messages for two items: Ctrl goes down before L so that L is seen with the modifier
    // held, and H follows in script order.
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].message, unsigned(msgKeyDown));
    EXPECT_EQ(messages[0].wParam, uintptr_t(vkControl));
    EXPECT_EQ(messages[1].wParam, 0x4Cu);
    EXPECT_EQ(messages[2].wParam, 0x48u);

    // Frame 3: L and Ctrl are released first, then A is pressed, then the pointer moves.
    script.deliver(3, window, 400, 300);
    messages = drain();
    // H is still held and must give neither a release nor a second press. L is released before
    // Ctrl, the reverse of the order they went down in, so L never appears without its modifier.
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[0].message, unsigned(msgKeyUp));
    EXPECT_EQ(messages[0].wParam, 0x4Cu);
    EXPECT_EQ(messages[1].message, unsigned(msgKeyUp));
    EXPECT_EQ(messages[1].wParam, uintptr_t(vkControl));
    EXPECT_EQ(messages[2].message, unsigned(msgKeyDown));
    EXPECT_EQ(messages[2].wParam, 0x41u);
    EXPECT_EQ(messages[3].message, unsigned(msgMouseMove));
    // The move has to be dispatched before the position is read back: 400 + 20 = 420 across and
    // 300 - 5 = 295 down.
    dispatchMessage(messages[3]);
    Point cursor{};
    getCursorPos(cursor);
    EXPECT_EQ(cursor.x, 420);
    EXPECT_EQ(cursor.y, 295);

    // Frame 4: H's hold ends, A is released, the left button goes down.
    script.deliver(4, window, 400, 300);
    messages = drain();
    // The last frame of a range is still held, so H of 2-3 is released at frame 4. Releases again
    // come before the new press.
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].wParam, 0x48u);
    EXPECT_EQ(messages[0].message, unsigned(msgKeyUp));
    EXPECT_EQ(messages[1].wParam, 0x41u);
    // Mouse buttons are written like keys in a script but are posted as button messages, not as
    // key presses.
    EXPECT_EQ(messages[2].message, unsigned(msgLButtonDown));

    // No item names frame 5, but deliver() still has to be called for it, as the button pressed in
    // frame 4 is released only then.
    script.deliver(5, window, 400, 300);
    messages = drain();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, unsigned(msgLButtonUp));
}

}  // namespace
