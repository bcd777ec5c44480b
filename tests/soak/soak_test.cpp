// Long runs of the real main loop, headless on the fake platform: many
// fullscreen switches (each one rebuilds the window, the GL context and the
// Scene) and many frames through every object and mode. Resident memory must
// stay flat once the first rebuilds or frames are behind, no texture or
// display list may pile up in the context, and no GL error may be seen.
#include "app/gl_window.h"
#include "app/program_options.h"
#include "core/input.h"
#include "core/load_error.h"
#include "core/settings.h"
#include "core/window_handles.h"
#include "platform/platform_fake.h"
#include "scene/gl_check.h"
#include "support/scratch_directory.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

// Resident memory of this process in kilobytes.
long residentKilobytes()
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return -1;
    char line[256];
    long kilobytes = -1;
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, "VmRSS:", 6) == 0) kilobytes = std::atol(line + 6);
    std::fclose(status);
    return kilobytes;
}

// Texture and display-list names alive in the current context. Names are
// handed out from 1 upwards, so the first few thousand hold every one made.
struct GlNames {
    int textures = 0;
    int lists = 0;
};

GlNames liveGlNames()
{
    GlNames names;
    for (GLuint name = 1; name <= 8192; ++name) {
        names.textures += glIsTexture(name) ? 1 : 0;
        names.lists += glIsList(name) ? 1 : 0;
    }
    return names;
}

// How far resident memory rose above a baseline taken once the run has settled.
struct MemoryWatch {
    long baseline = -1;
    long highest = -1;
    void settle() { baseline = highest = residentKilobytes(); }
    void sample()
    {
        if (baseline >= 0) highest = std::max(highest, residentKilobytes());
    }
    long growth() const { return highest - baseline; }
};

// After the baseline, resident memory moved by up to 1,040 kB over 800
// rebuilds with nothing leaked, on a machine busy with other builds (the
// allocator's and Mesa's pools); 2 MB still fails a leak of a few kilobytes a
// rebuild, and a leaked window, context or Scene holds megabytes.
constexpr long allowedGrowthKilobytes = 2048;

class Soak : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(platformStart(true));
        fakeReset();
        // The program's own data files, with settings that ask nothing.
        fs::create_directory("data");
        for (const auto& entry : fs::directory_iterator(fs::path(LUMIVANE_SOURCE_DIR) / "data"))
            if (entry.path().filename() != "init.txt")
                fs::create_symlink(entry.path(), fs::path("data") / entry.path().filename());
        writeWholeFile("data/init.txt", "width=320\nheight=240\ncolorbit=32\nfullscreen=no\n");
        std::fill(std::begin(keys), std::end(keys), false);
        active = true;
        loadError = 0;
        hInstance = platformInstance();
        resetGlErrorCheck();
    }

    void TearDown() override { fakeReset(); }

    int run(const std::string& script, long long frames)
    {
        ProgramOptions options;
        options.headless = true;
        options.checkGl = true;
        options.frameLimit = frames;
        std::string error;
        EXPECT_TRUE(options.keyScript.parse(script, error)) << error;
        return runProgram(platformInstance(), options);
    }

    ScratchDirectory scratch;
};

TEST_F(Soak, FullscreenSwitchesLeaveNothingBehind)
{
    // F1 before every even frame: after the swap of frame 2k the window, its
    // context and the Scene are made again, so frame 2k + 1 is the first of
    // rebuild k.
    std::string script;
    for (int rebuild = 1; rebuild <= LUMIVANE_SOAK_REBUILDS; ++rebuild) script += std::to_string(2 * rebuild) + ":F1 ";
    // The baseline is taken a fifth of the way in: the allocator and Mesa's
    // caches still settle over the first hundred rebuilds or so, most on a
    // busy machine, and only growth after that would be a leak.
    constexpr int settleRebuilds = LUMIVANE_SOAK_REBUILDS / 5 > 50 ? LUMIVANE_SOAK_REBUILDS / 5 : 50;
    MemoryWatch memory;
    GlNames first, last;
    std::string series;
    fakeOnSwapBuffers([&](int swap) {
        if (swap % 2 == 0 || swap < 3) return;
        const int rebuild = (swap - 1) / 2;
        if (rebuild == 1) first = liveGlNames();
        if (rebuild == LUMIVANE_SOAK_REBUILDS) last = liveGlNames();
        if (rebuild == settleRebuilds) memory.settle();
        memory.sample();
        if (rebuild % 100 == 0) series += " " + std::to_string(rebuild) + ":" + std::to_string(residentKilobytes());
    });
    fakeRecordCalls(false);
    EXPECT_EQ(run(script, 2LL * LUMIVANE_SOAK_REBUILDS + 2), 0);
    std::printf("resident kB after rebuild n:%s; growth after rebuild %d: %ld kB\n", series.c_str(), settleRebuilds,
                memory.growth());
    if (LUMIVANE_SOAK_CHECKS_MEMORY) {
        EXPECT_LE(memory.growth(), allowedGrowthKilobytes) << series;
    }
    EXPECT_GT(first.textures, 0);
    EXPECT_EQ(last.textures, first.textures);
    EXPECT_EQ(last.lists, first.lists);
    EXPECT_FALSE(glErrorSeen()) << firstGlErrorStep();
    EXPECT_TRUE(fakeMessageBoxes().empty());
}

TEST_F(Soak, FramesThroughEveryObjectAndModeStayFlat)
{
    // A round of 3,600 frames, again and again: every 400 frames the next
    // object (9 of them), each with another texture generation; one or six
    // maps, wireframe, the help page, the map and the cube views, the
    // language, each for a while.
    constexpr int round = 3600;
    std::string script;
    for (int start = 0; start < LUMIVANE_SOAK_FRAMES; start += round) {
        auto at = [&](int frame, const std::string& key, int heldFrames = 0) {
            if (start + frame + heldFrames >= LUMIVANE_SOAK_FRAMES) return;
            script += std::to_string(start + frame);
            if (heldFrames > 0) script += "-" + std::to_string(start + frame + heldFrames);
            script += ":" + key + " ";
        };
        for (int object = 0; object < 9; ++object) {
            at(object * 400 + 1, "SPACE");
            at(object * 400 + 50, std::string(1, char('1' + object % 3)));
        }
        at(700, "B");
        at(2500, "B");
        at(1100, "P");
        at(1300, "P");
        at(1500, "H", 30);
        at(1900, "T", 30);
        at(2300, "G", 30);
        at(3000, "CTRL+L");
    }
    // Memory in use is read after glFinish, with no frame in flight, twice
    // in every 400 frames; each reading is compared with the one at the same
    // point of the second round (the first one settles), since what the
    // renderer keeps depends on the object on screen. Resident memory also
    // counts the frames the renderer holds when the sample is taken, so it
    // gets a bound, not a tolerance: a renderer that keeps every frame grows
    // by hundreds of megabytes within seconds.
    constexpr long allowedResidentGrowthKilobytes = 64 * 1024;
    std::map<int, long> heapAtPhase;
    long heapGrowth = 0;
    MemoryWatch resident;
    GlNames settled, last;
    std::string series;
    fakeOnSwapBuffers([&](int swap) {
        if (swap % 100 == 0) resident.sample();
        if (swap < round || swap % 200 != 0) return;
        glFinish();
        const struct mallinfo2 heap = mallinfo2();
        const long inUse = long((heap.uordblks + heap.hblkhd) / 1024);
        const int phase = swap % round;
        if (swap < 2 * round) {
            heapAtPhase[phase] = inUse;
        } else {
            heapGrowth = std::max(heapGrowth, inUse - heapAtPhase[phase]);
        }
        if (swap == round) {
            resident.settle();
            settled = liveGlNames();
        }
        last = liveGlNames();
        if (swap % 2000 == 0)
            series +=
                " " + std::to_string(swap) + ":" + std::to_string(inUse) + "/" + std::to_string(residentKilobytes());
    });
    fakeRecordCalls(false);
    EXPECT_EQ(run(script, LUMIVANE_SOAK_FRAMES), 0);
    std::printf(
        "heap in use / resident kB after frame n:%s; growth after the second round: heap %ld kB, resident "
        "%ld kB\n",
        series.c_str(), heapGrowth, resident.growth());
    if (LUMIVANE_SOAK_CHECKS_MEMORY) {
        EXPECT_LE(heapGrowth, allowedGrowthKilobytes) << series;
        EXPECT_LE(resident.growth(), allowedResidentGrowthKilobytes) << series;
    }
    EXPECT_GT(settled.textures, 0);
    EXPECT_EQ(last.textures, settled.textures);
    EXPECT_EQ(last.lists, settled.lists);
    EXPECT_FALSE(glErrorSeen()) << firstGlErrorStep();
    EXPECT_TRUE(fakeMessageBoxes().empty());
}

}  // namespace
