// The real program, headless, with one data file replaced by a hostile one:
// the cases found by fuzzing and by hand, and damaged copies of the shipped
// files. Every run must end by itself (no signal), within the time limit and
// under 500 MB of resident memory, and say what it refused.
#include "bmp_files.h"
#include "progressive_jpeg.h"
#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves it to the program to declare this variable. runProgram hands it to posix_spawn, so
// the child runs with the test's own environment.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// Linux reports ru_maxrss in kilobytes, so the limit is kept in that unit and compared without
// conversion: 500 MB is 512000.
constexpr long memoryLimitKilobytes = 500 * 1024;

// The defaults describe a run that never started. Status -1 equals neither 0 nor 1, the statuses
// the cases expect, so a failed launch also fails the status check.
struct ProgramRun {
    bool signalled = false;
    int status = -1;
    double seconds = 0;
    long peakKilobytes = 0;
    std::string err;
};

// Starts the program in the current directory with its output in files,
// waits for it (ending it after a generous guard) and reads its peak
// resident memory from the kernel's account of the child.
ProgramRun runProgram(const std::vector<const char*>& extra)
{
    // These actions are carried out in the child only, so the test's own streams stay as they are.
    // Files are used rather than pipes because a full pipe would block the child while the parent
    // is only polling for its end.
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, "out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&files, 2, "err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<const char*> argv = {LUMIVANE_PROGRAM, "--headless", "--frames", "20"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    // The argument list must end in a null pointer, so this has to stay after the case's own
    // arguments. The vector holds borrowed pointers, which must stay valid until posix_spawn
    // returns.
    argv.push_back(nullptr);
    pid_t child = 0;
    ProgramRun run;
    const auto start = std::chrono::steady_clock::now();
    // posix_spawn returns an error number instead of setting errno, so anything but 0 is a
    // failure. The cast only satisfies the parameter type.
    if (posix_spawn(&child, LUMIVANE_PROGRAM, &files, nullptr, const_cast<char**>(argv.data()), environ) != 0) {
        posix_spawn_file_actions_destroy(&files);
        ADD_FAILURE() << "can't start " << LUMIVANE_PROGRAM;
        return run;
    }
    posix_spawn_file_actions_destroy(&files);
    int raw = 0;
    rusage usage{};
    for (;;) {
        // With WNOHANG the call returns 0 while the child still runs. The call that returns the
        // child's id also fills in its wait status and resource usage.
        pid_t done = wait4(child, &raw, WNOHANG, &usage);
        if (done == child) break;
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(120)) {
            // After the kill a blocking wait reaps the child, so no zombie remains and `raw` holds
            // the final state. A child ended here counts as signalled and fails the test in the
            // same way as a crash.
            kill(child, SIGKILL);
            wait4(child, &raw, 0, &usage);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The time covers the launch and can include one polling sleep, so it may read about 10 ms too
    // long.
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.signalled = WIFSIGNALED(raw);
    // The exit status has a meaning only after a normal exit. A child ended by a signal keeps -1.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.peakKilobytes = usage.ru_maxrss;
    // The child has been reaped by now, so its error output is complete. The relative name works
    // because the child shares the test's current directory.
    run.err = readWholeFile("err.txt");
    return run;
}

// data/ holds the shipped files as links, except `replaced`, which holds `bytes`.
void makeData(const std::string& replaced, const std::string& bytes)
{
    fs::create_directory("data");
    // The replaced file and init.txt are left out because opening a link for writing would reach
    // the shipped file itself. A link's target is resolved from the link's own directory, so
    // LUMIVANE_SOURCE_DIR must be an absolute path. create_symlink throws if the name exists, so
    // each call needs a fresh directory.
    for (const auto& entry : fs::directory_iterator(fs::path(LUMIVANE_SOURCE_DIR) / "data"))
        if (entry.path().filename() != "init.txt" && entry.path().filename() != replaced)
            fs::create_symlink(entry.path(), fs::path("data") / entry.path().filename());
    // Runs start from this one fixed setting, unless the settings are themselves the hostile file,
    // which the next line then writes.
    if (replaced != "init.txt") writeWholeFile("data/init.txt", "fullscreen=no\n");
    writeWholeFile("data/" + replaced, bytes);
}

std::string shipped(const std::string& name)
{
    return readWholeFile(std::string(LUMIVANE_SOURCE_DIR) + "/data/" + name);
}

std::string firstHalf(const std::string& name)
{
    // The cut rounds down: 1001 bytes leave 500. The start of the file stays as shipped, so the
    // damage is the missing end.
    const std::string bytes = shipped(name);
    return bytes.substr(0, bytes.size() / 2);
}

// A 24-bit 8 x 8 BMP with the sides changed, cut to `length` bytes (0: whole).
std::string bmpClaiming(uint32_t width, uint32_t height, size_t length = 0)
{
    // The whole file has 246 bytes: 54 of headers and 8 rows of 24. The sides occupy bytes 18 to
    // 25, so cuts to 29, 30 or 32 bytes keep both claims but break off inside the 40-byte info
    // header. The patches have to come before the cut.
    std::string file = encodeBmpLayout(8, 8, std::vector<int>(64, 3), {});
    putLittle32(file, 18, width);
    putLittle32(file, 22, height);
    return length ? file.substr(0, length) : file;
}

// A run-length file claiming 4096 x 4096 whose data ends after one run.
std::string rleClaimingTheLimit()
{
    // The 4 x 4 picture encodes to 26 bytes of commands. Dropping the last 8 removes the top row's
    // four literal pixels, its end-of-row mark and the end-of-picture mark, so the data stops just
    // after the command announcing those pixels. 4096 is the largest side the decoder takes, so
    // the sides alone don't cause the refusal.
    std::string file = encodeBmpLayout(4, 4, std::vector<int>(16, 1), {8, 1, false, false, 40});
    putLittle32(file, 18, 4096);
    putLittle32(file, 22, 4096);
    // The old size of 26 would claim more than the 18 bytes left, and an excessive claim is
    // refused for a different reason. Zero lets the decoder reach the point where the data ends.
    putLittle32(file, 34, 0);
    file.resize(file.size() - 8);
    return file;
}

// The fuzzer's finding: a 13 x 7 grey picture with a colour profile, then an
// sPLT chunk whose length claims 0x67676767 bytes.
std::string pngClaimingAHugeChunk()
{
    return readWholeFile(std::string(LUMIVANE_SOURCE_DIR) + "/fuzz/corpus/png/splt_claims_1_7_gb.png");
}

std::string noise(size_t length)
{
    std::string bytes(length, '\0');
    // The fixed start value gives the same bytes on every run, so a failure can be repeated. The
    // arithmetic wraps at 32 bits, and the byte is taken from bits 23 to 30 because the low bits
    // of such a generator repeat after short periods.
    uint32_t state = 7;
    for (char& byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = char(state >> 23);
    }
    return bytes;
}

// A seed of the fuzz corpora.
std::string corpusFile(const std::string& name)
{
    return readWholeFile(std::string(LUMIVANE_SOURCE_DIR) + "/fuzz/corpus/" + name);
}

// The content is a function rather than a string, so files are read and large inputs built only
// when their case runs, not while the table is being initialized.
struct HostileCase {
    const char* name;
    const char* file;                         // the data file replaced
    std::function<std::string()> bytes;       // its hostile content
    const char* said;                         // part of what the program says on standard error
    int status;                               // 1: the program can't run without the file; 0: it runs on
    std::vector<const char*> arguments = {};  // given after --headless --frames 20
};

// The refusal's text goes on with the file name and the cause, which a case's `said` holds. For a
// BMP file both parts are looked for.
const std::string bmpRefusal = "BMP: Unable to read the picture data/";

// The expected status follows from the file replaced, not from the kind of damage: the same 30
// bytes stop the program as font.bmp but not as chrome.bmp. A panorama or cube case names its
// picture twice, as `file` and under data/ in its arguments, and the two must agree. The cube seed
// is used from its second byte on.
const HostileCase cases[] = {
    {"30-byte font claiming 30000 x 30000", "font.bmp", [] { return bmpClaiming(30000, 30000, 30); },
     "font.bmp: the file is too short for its header", 1},
    {"30-byte chrome texture claiming 30000 x 30000", "chrome.bmp", [] { return bmpClaiming(30000, 30000, 30); },
     "chrome.bmp: the file is too short for its header", 0},
    {"29-byte font claiming 8 x 989,909,088", "font.bmp", [] { return bmpClaiming(8, 989909088, 29); },
     "font.bmp: the file is too short for its header", 1},
    {"32-byte font claiming 16557 x 128", "font.bmp", [] { return bmpClaiming(16557, 128, 32); },
     "font.bmp: the file is too short for its header", 1},
    {"font with a whole header claiming 16557 x 128", "font.bmp", [] { return bmpClaiming(16557, 128); },
     "font.bmp: the header claims a picture of 16557 x 128 pixels", 1},
    {"font with a height of INT_MIN", "font.bmp", [] { return bmpClaiming(8, 0x80000000u); },
     "font.bmp: the header claims a picture of 8 x -2147483648 pixels", 1},
    {"font claiming 4096 x 4096 in 54 bytes of rows", "font.bmp", [] { return bmpClaiming(4096, 4096); },
     "font.bmp: the file is too short for its 4096 x 4096 picture", 1},
    {"run-length font claiming 4096 x 4096 that ends early", "chrome.bmp", rleClaimingTheLimit,
     "chrome.bmp: its compressed pixel data ends before the picture does", 0},
    {"empty font", "font.bmp", [] { return std::string(); }, "font.bmp: the file is too short for a BMP header", 1},
    {"front sphere map, 4096 x 4096 with 10,001 scans", "spheremap_front.jpg",
     [] { return progressiveJpegWithScans(4096, 4096, 10001); }, "Chyba načítania obrázka.", 1},
    {"front sphere map, 4096 x 4096 with 100,001 scans", "spheremap_front.jpg",
     [] { return progressiveJpegWithScans(4096, 4096, 100001); }, "Chyba načítania obrázka.", 1},
    {"front face cut in half", "front.jpg", [] { return firstHalf("front.jpg"); }, "Chyba načítania obrázka.", 0},
    {"front face of noise", "front.jpg", [] { return noise(30000); }, "Chyba načítania obrázka.", 0},
    {"teapot cut in half", "teapot.3ds", [] { return firstHalf("teapot.3ds"); }, "", 0},
    {"empty teapot", "teapot.3ds", [] { return std::string(); }, "Unable to load PRIMARY chuck from file", 0},
    {"octahedron cut in half", "Octahedron_8.dxf", [] { return firstHalf("Octahedron_8.dxf"); },
     "Chyba: Predcasny koniec suboru.", 1},
    {"environment cube of noise", "environment_jpg.dxf", [] { return noise(5000); }, "Chyba: Chybny zaciatok suboru",
     1},
    {"settings of noise", "init.txt", [] { return noise(4000); }, "", 0},
    // 133 bytes whose chunk after the colour profile claims 1.7 GB.
    {"panorama PNG claiming a 1.7 GB chunk",
     "sky.png",
     [] { return pngClaimingAHugeChunk(); },
     "sky.png is not a readable PNG picture (the file ends early)",
     1,
     {"--panorama", "data/sky.png"}},
    {"the same panorama for a batch capture",
     "sky.png",
     [] { return pngClaimingAHugeChunk(); },
     "sky.png is not a readable PNG picture (the file ends early)",
     1,
     {"--capture", "single", "--panorama", "data/sky.png"}},
    // The HDR, EXR and cube-layout readers' hostile seeds, from their corpora.
    {"HDR panorama claiming 1000000 x 1000000",
     "sky.hdr",
     [] { return corpusFile("hdr/claims_huge_sides.hdr"); },
     "sky.hdr is 1000000 x 1000000 pixels, more than the",
     1,
     {"--capture", "single", "--panorama", "data/sky.hdr"}},
    {"HDR panorama whose run overflows its row",
     "sky.hdr",
     [] { return corpusFile("hdr/run_overflows_its_row.hdr"); },
     "sky.hdr is damaged (a run-length count of",
     1,
     {"--capture", "single", "--panorama", "data/sky.hdr"}},
    {"HDR panorama with a run count of 0",
     "sky.hdr",
     [] { return corpusFile("hdr/run_count_zero.hdr"); },
     "sky.hdr is damaged (a run-length count of 0",
     1,
     {"--capture", "single", "--panorama", "data/sky.hdr"}},
    {"HDR panorama cut short",
     "sky.hdr",
     [] { return corpusFile("hdr/cut.hdr"); },
     "sky.hdr is damaged (the file ends before its last row)",
     1,
     {"--capture", "single", "--panorama", "data/sky.hdr"}},
    {"EXR panorama claiming a 100000 x 100000 window",
     "sky.exr",
     [] { return corpusFile("exr/claims_huge_window.exr"); },
     "sky.exr is not a readable OpenEXR picture",
     1,
     {"--capture", "single", "--panorama", "data/sky.exr"}},
    {"EXR panorama cut in half",
     "sky.exr",
     [] { return corpusFile("exr/cut.exr"); },
     "the file ends early); no map computed",
     1,
     {"--capture", "single", "--panorama", "data/sky.exr"}},
    {"cube picture of no layout's aspect",
     "cube.png",
     [] { return corpusFile("cube/wrong_proportions.png").substr(1); },
     "it must be a horizontal cross (4:3)",
     1,
     {"--capture", "single", "--cube", "data/cube.png"}},
};

TEST(HostileInput, TheProgramRefusesEachCaseInTimeAndMemory)
{
    for (const HostileCase& entry : cases) {
        SCOPED_TRACE(entry.name);
        // Each case gets its own directory, made before makeData and runProgram because both work
        // with relative paths. It also keeps one case's links and output away from the next.
        ScratchDirectory scratch;
        makeData(entry.file, entry.bytes());
        const ProgramRun run = runProgram(entry.arguments);
        // Without a newline find returns npos, and substr then takes the whole text.
        const std::string firstLine = run.err.substr(0, run.err.find('\n'));
        std::printf("%s: status %d, %.2f s, %ld MB; %s\n", entry.name, run.status, run.seconds,
                    run.peakKilobytes / 1024, firstLine.c_str());
        // The checks are EXPECT rather than ASSERT, so one failing case doesn't keep the later
        // ones from running. The error output is attached to show what the program said.
        EXPECT_FALSE(run.signalled) << run.err;
        EXPECT_EQ(run.status, entry.status) << run.err;
        EXPECT_LE(run.seconds, LUMIVANE_HOSTILE_SECONDS) << "a hang guard, not a speed test";
        EXPECT_LE(run.peakKilobytes, memoryLimitKilobytes);
        EXPECT_NE(run.err.find(entry.said), std::string::npos) << run.err;
        if (std::string(entry.file).find(".bmp") != std::string::npos) {
            EXPECT_NE(run.err.find(bmpRefusal), std::string::npos) << run.err;
        }
    }
}

}  // namespace
