// raw2png: converts raw images written by the program (maps, screen grabs)
// into PNG, or JPEG with --jpeg.
#include "app/settings_reader.h"
#include "core/settings.h"
#include "platform/program_arguments.h"
#include "raw_convert.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Converts raw RGB files named on the command line to PNG or JPEG, one after the other. All
// arguments are parsed before the first file is touched, so an option applies to every input
// wherever it stands. Each input then gets its size and target name, is read, and is encoded. A
// file that fails is reported and counted while the rest are still tried; the exit code is 1 if
// any failed and 2 for a bad command line.
const char* const usage =
    "usage: raw2png [--size WxH] [--jpeg[=QUALITY]] [--output FILE] FILE.raw...\n"
    "Converts raw RGB images (top row first, no header) to PNG, or to JPEG with --jpeg\n"
    "(quality 1..100, 95 by default). Without --size, files named spheremap*.raw are\n"
    "256x256 and others take the width and height of data/init.txt (800x600 without).\n"
    "The output replaces .raw with .png (.jpg); --output names it for a single input.\n";

std::string outputName(const std::string& input, bool jpeg)
{
    const char* extension = jpeg ? ".jpg" : ".png";
    if (input.size() > 4 && input.compare(input.size() - 4, 4, ".raw") == 0)
        return input.substr(0, input.size() - 4) + extension;
    return input + extension;
}

}  // namespace

int main(int argc, char** rawArgv)
{
    // The arguments in UTF-8, whatever the system's code page.
    const std::vector<std::string> arguments = programArguments(argc, rawArgv);
    std::vector<const char*> argv;
    // These pointers stay valid because the strings they point into are const and live until main
    // returns.
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    argc = int(argv.size());
    int width = 0, height = 0, quality = 95;
    bool sizeGiven = false, jpeg = false;
    std::string output;
    std::vector<std::string> inputs;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(usage, stdout);
            return 0;
        } else if (arg == "--size" && i + 1 < argc) {
            // Consumes the following argument, so the message below already finds the size text at
            // argv[i]. A --size in last place doesn't get here and is refused as an unknown
            // option.
            if (!parseRawSize(argv[++i], width, height)) {
                std::fprintf(stderr, "raw2png: bad size '%s' (want WxH, 1..%d each)\n", argv[i], largestRawSide);
                return 2;
            }
            sizeGiven = true;
        } else if (arg == "--jpeg") {
            jpeg = true;
        } else if (arg.compare(0, 7, "--jpeg=") == 0) {
            jpeg = true;
            char* end = nullptr;
            long q = std::strtol(arg.c_str() + 7, &end, 10);
            // Trailing characters, as in "80x", leave end short of the terminator. An empty value
            // parses as 0 and fails the range test.
            if (*end != '\0' || q < 1 || q > 100) {
                std::fprintf(stderr, "raw2png: bad JPEG quality '%s'\n", arg.c_str() + 7);
                return 2;
            }
            quality = static_cast<int>(q);
        } else if (arg == "--output" && i + 1 < argc) {
            output = argv[++i];
        } else if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "raw2png: unknown option '%s'\n%s", arg.c_str(), usage);
            return 2;
        } else {
            inputs.push_back(arg);
        }
    }
    // One output name can serve only one input; with more, each result would replace the one
    // before.
    if (inputs.empty() || (!output.empty() && inputs.size() != 1)) {
        std::fputs(usage, stderr);
        return 2;
    }
    // Only the default sizes below use the screen dimensions, so a given --size makes reading the
    // settings unnecessary.
    if (!sizeGiven) readSettings();

    int failures = 0;
    for (const std::string& input : inputs) {
        // Fresh copies for each input, so the 256x256 of a sphere map doesn't carry over to the
        // next file.
        int w = width, h = height;
        if (!sizeGiven) defaultRawSize(input, screenWidth, screenHeight, w, h);
        RawImage image;
        std::string problem;
        const std::string target = output.empty() ? outputName(input, jpeg) : output;
        // Encoding starts only after a successful read, so problem holds the message of the step
        // that failed.
        bool good = readRawImage(input, w, h, image, problem) &&
                    (jpeg ? writeJpeg(target, image, quality, problem) : writePng(target, image, problem));
        if (!good) {
            std::fprintf(stderr, "raw2png: %s\n", problem.c_str());
            ++failures;
        }
    }
    return failures ? 1 : 0;
}
