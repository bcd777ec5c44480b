// ProgramOptions: what the command line asks for beyond the plain program
// (which takes no options), and its parser.
#pragma once

#include "app/key_script.h"
#include "images/tone_mapping.h"
#include "raycast/sky_source.h"

#include <string>
#include <vector>

enum class CaptureMode { none, single, six };
enum class CaptureMethod { rayCast, perTexelGl };
enum class MapFileFormat { raw, png, hdr, exr };

struct ProgramOptions {
    bool help = false;
    bool version = false;
    bool headless = false;                    // offscreen driver and software GL, nothing on screen
    long long frameLimit = 0;                 // end after this many frames, as ESC would; 0: no limit
    KeyScript keyScript;                      // scripted input, delivered through the message queue
    bool checkGl = false;                     // check GL errors after each frame step
    CaptureMode capture = CaptureMode::none;  // compute maps in batch and exit
    bool png = false;                         // U, I and F also write PNG files beside the raw files
    // How batch maps are made and where they go.
    CaptureMethod captureMethod = CaptureMethod::rayCast;  // --method raycast|gl
    int castThreads = 0;                                   // --threads: threads of the ray cast, 0 for one per core
    int captureSize = 256;                                 // --size: a power of two, 64 .. 4096
    MapFileFormat captureFormat = MapFileFormat::raw;      // --format raw|png|hdr|exr
    int pngDepth = 8;                                      // --depth 8|16 (PNG maps)
    ToneMapping toneMapping;                               // --exposure EV, --tonemap clip|aces|reinhard
    int samples = 1;                                       // --samples N: stratified rays per texel
    double roughness = 0;                                  // --roughness R: a prefiltered GGX map
    bool irradiance = false;                               // --irradiance: the diffuse map
    bool pad = false;                                      // --pad: the rim's colour outside the disc
    std::string outputFolder;                              // --out; empty: the working directory
    std::string skyFaces;                // --faces DIR: six skybox faces instead of the environment's pictures
    std::string skyPanorama;             // --panorama FILE: a 2:1 panorama instead of them
    std::string skyCube;                 // --cube FILE: six faces in one picture (a cross or a strip)
    bool testSky = false;                // --test-sky: the labelled test environment
    SkyOrientation skyOrientation;       // --face-turn, --face-flip, --up
    std::string model;                   // a .3ds or .dxf shown in place of the teapot; "" for the teapot
    bool modelZUp = false;               // the model's files store z up (--model-up z)
    std::string environment;             // a .dxf in place of the environment cube; "" for the shipped one
    std::string sphereMap;               // --spheremap FILE: a picture shown as the single map
    std::string sphereMaps;              // --spheremaps DIR: a folder of six pictures shown as the six maps
    bool info = false;                   // print what the readers make of infoFiles and exit
    std::vector<std::string> infoFiles;  // the arguments that are no options, with --info
};

// Reads argv[1..argc-1] into options. Returns false with a one-line reason in
// error for an unknown option, a missing or malformed value or a bad script.
bool parseCommandLine(int argc, const char* const* argv, ProgramOptions& options, std::string& error);

// The text of --help.
const char* programUsage();
