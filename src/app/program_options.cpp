// The command line: the table of options with what each takes, the parser
// that reads argv through it, and the text of --help.
#include "app/program_options.h"

#include "core/user_files.h"
#include "platform/file_access.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// It has ten digits, which is also the longest text parseFrameCount accepts.
constexpr long long maxFrameLimit = 1000000000;

// Written by hand, not built from optionRules: an option added, renamed or given another range
// there has to be changed here too. The ranges and defaults quoted here are repeated in the
// readers below.
const char* const usage =
    "Usage: lumivane [OPTION]...\n"
    "       lumivane FILE\n"
    "Environment mapping with sphere maps: one mirror-like object inside a textured\n"
    "cube. Settings are read from init.txt in the data folder (see below).\n"
    "\n"
    "Options:\n"
    "  --help              show this text and exit\n"
    "  --version           show the version and exit\n"
    "  --headless          draw offscreen with software GL, show nothing; message\n"
    "                      boxes go to standard error and take their default answer\n"
    "                      (the start-up question: No, so a window is used;\n"
    "                      \"continue in a window?\": Yes)\n"
    "  --frames N          end after N frames, as ESC would\n"
    "  --keys SCRIPT       scripted input at frame numbers (see Key scripts below)\n"
    "  --check-gl          check for GL errors after each step of the frame\n"
    "  --capture single|six  compute the single sphere map or the six maps from the\n"
    "                      environment, write the map files and exit (headless,\n"
    "                      in a window, no start-up question)\n"
    "  --method raycast|gl   how --capture computes: by casting rays on the CPU\n"
    "                      (default) or by drawing the environment once per texel\n"
    "  --size N            map side for --capture: a power of two, 64 to 4096 (256)\n"
    "  --threads N         threads of the ray cast, 1 to 256 (0: one per core, the\n"
    "                      default)\n"
    "  --format raw|png|hdr|exr  map files for --capture: headerless 8-bit RGB,\n"
    "                      RGB PNG, Radiance HDR or OpenEXR (linear float) (raw)\n"
    "  --depth 8|16        bits per sample of --format png maps (8)\n"
    "  --exposure EV       scale linear light by 2^EV before 8- and 16-bit output\n"
    "                      (0), for --capture and HDR --spheremap pictures\n"
    "  --tonemap clip|aces|reinhard  the curve that brings light above 1 into\n"
    "                      8- and 16-bit output (clip)\n"
    "  --samples N         rays per texel, stratified and averaged in linear light,\n"
    "                      1 to 256 (1: the texel's centre, as without the option)\n"
    "  --roughness R       a prefiltered glossy map: the GGX lobe of roughness R,\n"
    "                      0 to 1, around each reflected ray (0)\n"
    "  --irradiance        the diffuse map: the cosine-weighted hemisphere around\n"
    "                      each reflected ray\n"
    "  --pad               fill the texels outside the disc with the colour of the\n"
    "                      rim instead of black, so that mipmaps and bilinear\n"
    "                      filtering don't darken the rim (either method)\n"
    "  --out DIR           folder for the --capture maps (the working directory);\n"
    "                      made when missing and its parent exists\n"
    "  --faces DIR         six skybox faces instead of the environment's pictures,\n"
    "                      in the window and for --capture: px nx py ny pz nz, posx\n"
    "                      negx .. negz or right left top bottom front back, each\n"
    "                      .jpg, .png, .hdr or .exr\n"
    "  --panorama FILE     the same from a 2:1 equirectangular picture\n"
    "  --cube FILE         the same from six faces in one picture: a horizontal\n"
    "                      cross (4:3), vertical cross (3:4), horizontal strip (6:1)\n"
    "                      or vertical strip (1:6), told apart by the aspect ratio\n"
    "                      sky pictures: .jpg .png (8 or 16 bits) .hdr .exr, up to\n"
    "                      16384 a side and 67108864 pixels\n"
    "  --test-sky          a labelled test environment instead: each face its name,\n"
    "                      an arrow to its top and a grid\n"
    "  --face-turn NAME=90|180|270  turn a face of --faces, --cube or --test-sky\n"
    "                      clockwise (NAME: px nx py ny pz nz, posx .. negz or right\n"
    "                      left top bottom front back); may be repeated\n"
    "  --face-flip NAME=h|v  mirror a face left-right (h) or top-bottom (v), before\n"
    "                      any turn; may be repeated\n"
    "  --up y|z            the axis the face names take as up (y); with z, pz is\n"
    "                      the top, nz the bottom, py the front and ny the back\n"
    "  --png               U, I and F (and --capture) also write each picture as a\n"
    "                      PNG file beside the raw file: spheremap.png, screen00.png\n"
    "  --model FILE        show FILE (.3ds or .dxf) as object 2, in place of the\n"
    "                      teapot, centred and scaled to the teapot's size; its\n"
    "                      textures are looked up beside it, in any letter case\n"
    "  --model-up y|z      the axis that is up in the model's file (y by default;\n"
    "                      3DS exporters often store z up)\n"
    "  --environment FILE  a .dxf cube in place of the environment, the pictures its\n"
    "                      layers name beside it\n"
    "  --spheremap FILE    show FILE, a sphere map or matcap from any tool (a square\n"
    "                      .jpg, .png, .bmp, .hdr or .exr up to 4096 a side; HDR\n"
    "                      pictures after --exposure and --tonemap), as the single\n"
    "                      map: on every object and --model, under all three\n"
    "                      texture generation modes and with T; the program\n"
    "                      starts with one map (B: the six). It wins over the\n"
    "                      map cast from --faces, --panorama or --environment\n"
    "  --spheremaps DIR    the same for the six maps: DIR holds spheremap_left,\n"
    "                      spheremap_front, spheremap_right, spheremap_back,\n"
    "                      spheremap_top and spheremap_down, each .jpg, .jpeg,\n"
    "                      .png, .bmp, .hdr or .exr (the names U and I write); the front one\n"
    "                      is also the single map unless --spheremap is given.\n"
    "                      U, I and V replace or cover them as they do the\n"
    "                      program's own maps\n"
    "  --info FILE...      print what the readers make of each .3ds or .dxf file\n"
    "                      as \"key: value\" lines and exit (status 1 when one\n"
    "                      can't be read)\n"
    "\n"
    "A single argument that is an existing .3ds or .dxf file is shown as with\n"
    "--model FILE, a .jpg or .png file is the sky as with --panorama FILE: a file\n"
    "dropped onto the program, or opened with it.\n"
    "\n"
    "Without a display the program says so and runs headless. The program's own\n"
    "files are read from data/ in the working directory, else from data/ beside\n"
    "the executable, else from the installed data folder; maps and screen grabs\n"
    "are written into the working directory (or --out).\n"
    "\n"
    "Key scripts:\n"
    "  FRAME:KEY           press KEY before that frame, release it before the next\n"
    "  FIRST-LAST:KEY      hold KEY over those frames\n"
    "  FRAME:MOD+KEY       the same with SHIFT or CTRL held (also over a range)\n"
    "  FRAME:MOUSE+DX,DY   move the pointer to the centre plus DX,DY\n"
    "Items are separated by spaces; frames count from 1. Keys: A-Z 0-9 F1 ESC SPACE\n"
    "BACKSPACE UP DOWN LEFT RIGHT HOME END INSERT DELETE PAGEUP PAGEDOWN SHIFT CTRL\n"
    "LMB RMB. Example: --keys \"5:F1 10-40:H 20:CTRL+L 12:MOUSE+20,-5 60:ESC\"\n"
    "\n"
    "Exit status:\n"
    "  0   after ESC, the close button, Ctrl+C or --frames; --capture wrote its maps\n"
    "  1   the program can't start (no video driver, settings refused, no window\n"
    "      or scene, a model, environment, sky or sphere map given that can't be\n"
    "      read: standard error says why); --capture: a map can't be made or\n"
    "      written; --info: a file can't be read\n"
    "  2   a bad command line or key script\n"
    "  130 --capture stopped by Ctrl+C or a termination signal (the maps\n"
    "      written before it are whole)\n"
    "\n"
    "More in README.md and docs/ beside the source.\n";

// Accepts digits only, so signs, spaces and units fail. The length is checked before the
// conversion, which therefore can't overflow. An out-of-range number is still stored in count, so
// the caller may use count only after true.
bool parseFrameCount(const char* text, long long& count)
{
    if (!text || !*text) return false;
    for (const char* c = text; *c; ++c)
        if (!std::isdigit(static_cast<unsigned char>(*c))) return false;
    if (std::strlen(text) > 10) return false;
    count = std::strtoll(text, nullptr, 10);
    return count >= 1 && count <= maxFrameLimit;
}

// Digits only, at most four, with no leading zero, so atoi can't overflow. size is written only on
// success.
bool parseMapSize(const std::string& text, int& size)
{
    if (text.empty() || text.size() > 4 || text[0] == '0') return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    const int value = std::atoi(text.c_str());
    // A power of two has a single bit set, so clearing its lowest set bit leaves zero: 256 & 255
    // is 0 and passes, while 384 & 383 is 256 and is refused.
    if (value < 64 || value > 4096 || (value & (value - 1)) != 0) return false;
    size = value;
    return true;
}

// The capture's options make sense only together with --capture, and the
// per-texel method draws only the environment cube of data/.
bool checkCaptureOptions(const ProgramOptions& options, const std::string& captureOnly, std::string& error)
{
    // captureOnly holds the name of the first such option on the line, or is empty. This test runs
    // first, so the later ones that look at a capture-only option can take --capture as given.
    if (!captureOnly.empty() && options.capture == CaptureMode::none) {
        error = "option " + captureOnly + " works only with --capture single|six";
        return false;
    }
    // Each term is 0 or 1, so the sum is the number of sky sources given. It relies on an empty
    // path meaning that the option was absent, which readPath keeps true by refusing empty values.
    const int skies =
        !options.skyFaces.empty() + !options.skyPanorama.empty() + !options.skyCube.empty() + options.testSky;
    if (skies > 1) {
        error = "--faces, --panorama, --cube and --test-sky can't be given together";
        return false;
    }
    if (options.capture != CaptureMode::none && (!options.sphereMap.empty() || !options.sphereMaps.empty())) {
        error = "--spheremap and --spheremaps show pictures in the window; --capture computes maps and can't take them";
        return false;
    }
    // Looks at the resulting values, not at whether the options were given: "--exposure 0" or
    // "--tonemap clip" alone changes nothing and passes. These two aren't marked captureOnly in
    // the table because sphere map pictures use them as well.
    const bool toneMapped = options.toneMapping.exposure != 0 || options.toneMapping.curve != ToneCurve::clip;
    if (toneMapped && options.capture == CaptureMode::none && options.sphereMap.empty() && options.sphereMaps.empty()) {
        error = "--exposure and --tonemap work with --capture single|six or with --spheremap and --spheremaps";
        return false;
    }
    const SkyOrientation& turn = options.skyOrientation;
    // True as soon as one face has a turn or a flip, or z is up. The six indices are those
    // skyFaceIndex returns to the --face-turn and --face-flip readers.
    bool turned = turn.zUp;
    for (int face = 0; face < 6; ++face)
        turned = turned || turn.quarterTurns[face] || turn.flipH[face] || turn.flipV[face];
    // A turn needs a sky made of separate faces. At most one source is left by now, so a non-empty
    // skyPanorama means the panorama is the only sky, and it has no faces to turn.
    if (turned && (skies == 0 || !options.skyPanorama.empty())) {
        error = "--face-turn, --face-flip and --up turn the faces of --faces, --cube or --test-sky";
        return false;
    }
    if (options.captureMethod == CaptureMethod::perTexelGl && skies > 0) {
        error =
            "--method gl draws the environment cube of data/; --faces, --panorama, --cube and --test-sky need "
            "--method raycast";
        return false;
    }
    // One sample, roughness 0 and no irradiance is the plain map, one ray per texel. Anything else
    // needs several rays averaged or weighted, which is left to the ray cast.
    const bool filtered = options.samples != 1 || options.roughness != 0 || options.irradiance;
    if (options.captureMethod == CaptureMethod::perTexelGl && filtered) {
        error = "--samples, --roughness and --irradiance need --method raycast";
        return false;
    }
    // The --depth reader stores only 8 or 16, so a value other than 8 means 16 was asked for.
    if (options.pngDepth != 8 && options.captureFormat != MapFileFormat::png) {
        error = "--depth 16 works only with --format png";
        return false;
    }
    // Each of the two chooses its own spread of rays around the reflected one, a GGX lobe or a
    // cosine-weighted hemisphere, so one map can't follow both. "--roughness 0" asks for no lobe
    // and is allowed beside --irradiance.
    if (options.irradiance && options.roughness != 0) {
        error = "--irradiance and --roughness can't be given together";
        return false;
    }
    return true;
}

// Each option's value, if it takes one, read into options; false with a
// one-line reason in error.
using OptionReader = bool (*)(const std::string& value, ProgramOptions& options, std::string& error);

// Reads an option with exactly two values into a bool, false for first and true for second. The
// match is exact, including letter case. isSecond keeps its old value on failure.
bool readChoice(const char* option, const std::string& value, const char* first, const char* second, bool& isSecond,
                std::string& error)
{
    if (value != first && value != second) {
        error = std::string(option) + " takes " + first + " or " + second + ", not \"" + value + "\"";
        return false;
    }
    isSecond = value == second;
    return true;
}

// A number in [low, high] written plainly ("0.5", "-2", "16"): no units, no
// hexadecimal, nothing after it.
bool readNumber(const char* option, const std::string& value, double low, double high, double& number,
                std::string& error)
{
    char* end = nullptr;
    // The character filter runs before strtod, which would otherwise also accept leading spaces,
    // "inf", "nan" and hexadecimal such as "0x10". Exponents stay allowed: "1e1" is 10.
    const bool plain = !value.empty() && value.find_first_not_of("+-.0123456789eE") == std::string::npos;
    const double parsed = plain ? std::strtod(value.c_str(), &end) : 0;
    // The filter alone lets "1-2" through; strtod stops after the 1, so end isn't at the end of
    // the text and the value is refused. The range test is written as a negation so that a NaN
    // would fail it too, and an overflow to infinity fails it as well.
    if (!plain || end != value.c_str() + value.size() || !(parsed >= low && parsed <= high)) {
        char range[64];
        std::snprintf(range, sizeof range, "%g to %g", low, high);
        error = std::string(option) + " takes a number from " + range + ", not \"" + value + "\"";
        return false;
    }
    number = parsed;
    return true;
}

// Checks only that the value isn't empty, as in "--faces=". An empty path stands for "option not
// given" in checkCaptureOptions, so storing one would make the option vanish silently. Whether the
// path exists isn't tested here.
bool readPath(const char* option, const std::string& value, std::string& path, std::string& error)
{
    if (value.empty()) {
        error = std::string("option ") + option + " needs a path, not an empty value";
        return false;
    }
    path = value;
    return true;
}

// An option is a switch (flag set to true) or takes a value (read).
struct OptionRule {
    // Compared whole, with both dashes and without any "=value" part.
    const char* name;
    // When set, parseCommandLine notes the option's name, and checkCaptureOptions refuses it if
    // the whole line has no --capture.
    bool captureOnly;  // meaningful only with --capture
    // A pointer to the bool member that the switch sets. Exactly one of flag and read is non-null
    // in each entry: parseCommandLine tells switches from value options by read, and calls read
    // whenever flag is null.
    bool ProgramOptions::*flag;
    // Gets the value as text, with the option's name already removed. On failure it must set
    // error, which main prints as it stands.
    OptionReader read;
};

// Every option the program knows, with what it takes and where it goes.
const OptionRule optionRules[] = {
    {"--help", false, &ProgramOptions::help, nullptr},
    {"--version", false, &ProgramOptions::version, nullptr},
    {"--headless", false, &ProgramOptions::headless, nullptr},
    {"--check-gl", false, &ProgramOptions::checkGl, nullptr},
    {"--png", false, &ProgramOptions::png, nullptr},
    {"--info", false, &ProgramOptions::info, nullptr},
    {"--frames", false, nullptr,
     [](const std::string& value, ProgramOptions& o, std::string& error) {
         // The count is parsed straight into frameLimit. A refused number may be left there, but
         // the false return ends the parsing.
         if (parseFrameCount(value.c_str(), o.frameLimit)) return true;
         error = "--frames needs a whole number from 1 to " + std::to_string(maxFrameLimit) + ", not \"" + value + "\"";
         return false;
     }},
    {"--keys", false, nullptr,
     [](const std::string& value, ProgramOptions& o, std::string& error) { return o.keyScript.parse(value, error); }},
    {"--capture", false, nullptr,
     [](const std::string& value, ProgramOptions& o, std::string& error) {
         bool six = false;
         if (!readChoice("--capture", value, "single", "six", six, error)) return false;
         o.capture = six ? CaptureMode::six : CaptureMode::single;
         return true;
     }},
    {"--method", true, nullptr,
     [](const std::string& value, ProgramOptions& o, std::string& error) {
         bool gl = false;
         if (!readChoice("--method", value, "raycast", "gl", gl, error)) return false;
         o.captureMethod = gl ? CaptureMethod::perTexelGl : CaptureMethod::rayCast;
         return true;
     }},
    {"--size", true, nullptr,
     [](const std::string& value, ProgramOptions& o, std::string& error) {
         if (parseMapSize(value, o.captureSize)) return true;
         error = "--size takes a power of two from 64 to 4096, not \"" + value + "\"";
         return false;
     }},
    {"--threads", false, nullptr,
     [](const std::string& value, ProgramOptions& o, std::string& error) {
         char* end = nullptr;
         // strtol reports overflow only by setting errno and never clears it, so an earlier error
         // would otherwise be taken for one of this number.
         errno = 0;
         const long threads = std::strtol(value.c_str(), &end, 10);
         // The empty test is needed because strtol turns an empty text into 0 with end at the
         // terminator, which would pass as "one per core". A text such as "4x" fails because end
         // stops at the x.
         if (!value.empty() && *end == '\0' && errno == 0 && threads >= 0 && threads <= 256) {
             o.castThreads = int(threads);
             return true;
         }
         error = "--threads takes a number from 0 to 256, not \"" + value + "\"";
         return false;
     }},
    {"--format", true, nullptr,
     [](const std::string& value, ProgramOptions& o, std::string& error) {
         // The position in this list is cast to MapFileFormat, so the order must follow the enum's
         // and a new format needs the loop bound raised. "hdr" at index 2 becomes
         // MapFileFormat(2).
         const char* names[] = {"raw", "png", "hdr", "exr"};
         for (int i = 0; i < 4; ++i)
             if (value == names[i]) {
                 o.captureFormat = MapFileFormat(i);
                 return true;
             }
         error = "--format takes raw, png, hdr or exr, not \"" + value + "\"";
         return false;
     }},
    {"--depth", true, nullptr,
     [](const std::string& value, ProgramOptions& o, std::string& error) {
         bool sixteen = false;
         if (!readChoice("--depth", value, "8", "16", sixteen, error)) return false;
         o.pngDepth = sixteen ? 16 : 8;
         return true;
     }},
    {"--exposure", false, nullptr,
     [](const std::string& value, ProgramOptions& o, std::string& error) {
         return readNumber("--exposure", value, -32, 32, o.toneMapping.exposure, error);
     }},
    {"--tonemap", false, nullptr,
     [](const std::string& value, ProgramOptions& o, std::string& error) {
         // As with --format, the index becomes the enum value, here a ToneCurve. The order is
         // therefore not free, and differs from the one used in the help text and the error
         // message.
         const char* names[] = {"clip", "reinhard", "aces"};
         for (int i = 0; i < 3; ++i)
             if (value == names[i]) {
                 o.toneMapping.curve = ToneCurve(i);
                 return true;
             }
         error = "--tonemap takes clip, aces or reinhard, not \"" + value + "\"";
         return false;
     }},
    {"--samples", true, nullptr,
     [](const std::string& value, ProgramOptions& o, std::string& error) {
         // Read as a double to share readNumber's checks, then tested for a fraction: "16" and
         // "1.6e1" pass, "2.5" is refused by the floor comparison. The range of 1 to 256 makes the
         // cast to int exact.
         double samples = 0;
         if (!readNumber("--samples", value, 1, 256, samples, error)) return false;
         if (samples != std::floor(samples)) {
             error = "--samples takes a whole number from 1 to 256, not \"" + value + "\"";
             return false;
         }
         o.samples = int(samples);
         return true;
     }},
    {"--roughness", true, nullptr,
     [](const std::string& value, ProgramOptions& o, std::string& error) {
         return readNumber("--roughness", value, 0, 1, o.roughness, error);
     }},
    {"--irradiance", true, &ProgramOptions::irradiance, nullptr},
    {"--pad", true, &ProgramOptions::pad, nullptr},
    {"--out", true, nullptr,
     [](const std::string& value, ProgramOptions& o, std::string& error) {
         return readPath("--out", value, o.outputFolder, error);
     }},
    {"--faces", false, nullptr,
     [](const std::string& value, ProgramOptions& o, std::string& error) {
         return readPath("--faces", value, o.skyFaces, error);
     }},
    {"--panorama", false, nullptr,
     [](const std::string& value, ProgramOptions& o, std::string& error) {
         return readPath("--panorama", value, o.skyPanorama, error);
     }},
    {"--test-sky", false, &ProgramOptions::testSky, nullptr},
    {"--face-turn", false, nullptr,
     [](const std::string& value, ProgramOptions& o, std::string& error) {
         // The value holds a second equals sign of its own, NAME=ANGLE. Without one, face becomes
         // -1 and the single test below reports both that case and an unknown face name.
         const size_t equals = value.find('=');
         const int face = equals == std::string::npos ? -1 : skyFaceIndex(value.substr(0, equals));
         const std::string angle = equals == std::string::npos ? "" : value.substr(equals + 1);
         if (face < 0 || (angle != "90" && angle != "180" && angle != "270")) {
             error =
                 "--face-turn takes NAME=90, NAME=180 or NAME=270 with a face name (px .. nz, posx .. negz, "
                 "right .. back), not \"" +
                 value + "\"";
             return false;
         }
         // Stored as a number of quarter turns: 90 gives 1, 180 gives 2 and 270 gives 3. Repeating
         // the option for the same face replaces the turn instead of adding to it.
         o.skyOrientation.quarterTurns[face] = std::atoi(angle.c_str()) / 90;
         return true;
     }},
    {"--face-flip", false, nullptr,
     [](const std::string& value, ProgramOptions& o, std::string& error) {
         // Split the same way as the value of --face-turn, with -1 for a missing equals sign.
         const size_t equals = value.find('=');
         const int face = equals == std::string::npos ? -1 : skyFaceIndex(value.substr(0, equals));
         const std::string axis = equals == std::string::npos ? "" : value.substr(equals + 1);
         if (face < 0 || (axis != "h" && axis != "v")) {
             error =
                 "--face-flip takes NAME=h or NAME=v with a face name (px .. nz, posx .. negz, right .. back), "
                 "not \"" +
                 value + "\"";
             // Nothing has been stored at this point. Past it, the letter picks one of two arrays,
             // so a face can have both flips when the option is given twice; the same flip given
             // twice still counts once.
             return false;
         }
         (axis == "h" ? o.skyOrientation.flipH : o.skyOrientation.flipV)[face] = true;
         return true;
     }},
    {"--up", false, nullptr,
     [](const std::string& value, ProgramOptions& o, std::string& error) {
         return readChoice("--up", value, "y", "z", o.skyOrientation.zUp, error);
     }},
    {"--cube", false, nullptr,
     [](const std::string& value, ProgramOptions& o, std::string& error) {
         return readPath("--cube", value, o.skyCube, error);
     }},
    {"--model", false, nullptr,
     [](const std::string& value, ProgramOptions& o, std::string& error) {
         // Only the extension is tested, so that a wrong kind of file is reported as a bad command
         // line. The file isn't opened here, and a missing one passes this point.
         const std::string extension = lowerExtension(value);
         if (extension != "3ds" && extension != "dxf") {
             error = "--model takes a .3ds or .dxf file, not \"" + value + "\"";
             return false;
         }
         o.model = value;
         return true;
     }},
    {"--model-up", false, nullptr,
     [](const std::string& value, ProgramOptions& o, std::string& error) {
         return readChoice("--model-up", value, "y", "z", o.modelZUp, error);
     }},
    {"--spheremap", false, nullptr,
     [](const std::string& value, ProgramOptions& o, std::string& error) {
         return readPath("--spheremap", value, o.sphereMap, error);
     }},
    {"--spheremaps", false, nullptr,
     [](const std::string& value, ProgramOptions& o, std::string& error) {
         return readPath("--spheremaps", value, o.sphereMaps, error);
     }},
    {"--environment", false, nullptr,
     [](const std::string& value, ProgramOptions& o, std::string& error) {
         // Narrower than --model: a .3ds file is refused here.
         if (lowerExtension(value) != "dxf") {
             error = "--environment takes a .dxf file, not \"" + value + "\"";
             return false;
         }
         o.environment = value;
         return true;
     }},
};

// Returns null for an unknown option and also for a plain file name; the caller tells the two
// apart by the leading dash. Abbreviated names aren't matched. The pointer refers to the static
// table and stays valid.
const OptionRule* findOption(const std::string& name)
{
    for (const OptionRule& rule : optionRules)
        if (name == rule.name) return &rule;
    return nullptr;
}

// A file dropped onto the program (or opened with it) is its one argument:
// a model is shown as --model, a panorama picture is the sky as --panorama.
// True when `path` is an existing file of one of those kinds.
bool takeDroppedFile(const std::string& path, ProgramOptions& options)
{
    const std::string extension = lowerExtension(path);
    const bool model = extension == "3ds" || extension == "dxf";
    const bool picture = extension == "jpg" || extension == "jpeg" || extension == "png";
    // The kinds are narrower than what --panorama itself takes: a lone .hdr or .exr file isn't
    // picked up here and ends as an unexpected argument.
    if (!model && !picture) return false;
    // Opened and closed again just to learn that the file is there and readable. On failure
    // options is untouched, and the caller goes on to its own error message.
    std::FILE* file = openRegularFile(path.c_str(), "rb");
    if (!file) return false;
    std::fclose(file);
    (model ? options.model : options.skyPanorama) = path;
    return true;
}

}  // namespace

const char* programUsage() { return usage; }

// Walks argv once from index 1, storing values as it goes, and leaves the rules between options to
// the checks after the loop, so the options may come in any order. Expects options to hold its
// defaults. After false, options may be partly filled and only error is of use.
bool parseCommandLine(int argc, const char* const* argv, ProgramOptions& options, std::string& error)
{
    std::string captureOnly;  // the first capture option seen
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        std::string value;
        bool hasValue = false;
        // --name=value and --name value both work for options with a value.
        size_t equals = option.find('=');
        // Only words starting with two dashes are split, so a file named "a=b.3ds" stays whole.
        // The split is at the first equals sign: "--face-turn=px=90" gives the option
        // "--face-turn" and the value "px=90".
        if (option.compare(0, 2, "--") == 0 && equals != std::string::npos) {
            value = option.substr(equals + 1);
            option = option.substr(0, equals);
            hasValue = true;
        }
        const OptionRule* rule = findOption(option);
        // rule is null for file names and unknown options; both count as taking no value, so the
        // next word isn't swallowed.
        const bool takesValue = rule && rule->read;
        if (takesValue && !hasValue) {
            if (i + 1 >= argc) {
                error = "option " + option + " needs a value";
                return false;
            }
            // The next word is taken whatever it begins with, which is what lets "--exposure -2"
            // work. Moving i past it keeps the loop from reading the value as an option or a file.
            value = argv[++i];
            hasValue = true;
        }
        // Catches a switch written with a value, such as "--png=1", which would otherwise be
        // switched on with its value ignored.
        if (!takesValue && hasValue) {
            error = "option " + option + " takes no value";
            return false;
        }

        if (rule) {
            if (rule->flag)
                options.*rule->flag = true;
            else if (!rule->read(value, options, error))
                return false;
            // Only remembered here, because --capture may still follow: "--size 512 --capture six"
            // is valid. The first name is kept for the error message.
            if (rule->captureOnly && captureOnly.empty()) captureOnly = option;
        } else if (option.compare(0, 1, "-") != 0 || option == "-") {
            // A file for --info, wherever it stands on the line.
            options.infoFiles.push_back(argv[i]);
        } else {
            // Uses the word as typed, and is reached only by words that start with a dash and
            // aren't a lone "-", which counts as a file.
            error = "unknown option \"" + std::string(argv[i]) + "\"";
            return false;
        }
    }
    // argc is 2 only when the file is the sole argument, so no other option can be set and the
    // checks below have nothing to compare. The list is cleared because the path now lives in
    // model or skyPanorama; left there, it would still look like a file for --info.
    if (argc == 2 && options.infoFiles.size() == 1 && takeDroppedFile(options.infoFiles.front(), options)) {
        options.infoFiles.clear();
        return true;
    }
    // Has to wait until the whole line is read, since files may stand before --info. It also
    // reports a single argument that takeDroppedFile turned down.
    if (!options.infoFiles.empty() && !options.info) {
        error = "unexpected argument \"" + options.infoFiles.front() + "\" (files are read with --info)";
        return false;
    }
    if (options.info && options.infoFiles.empty()) {
        error = "--info needs at least one file";
        return false;
    }
    // Runs last because its rules compare options with each other and need their final values.
    return checkCaptureOptions(options, captureOnly, error);
}
