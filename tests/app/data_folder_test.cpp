// Where the program finds its own files: the working folder's data/ first,
// then data/ beside the executable, then the installed data folder
// (share/lumivane/data beside the executable's bin/), run as the real
// program from a folder of its own with the executable copied into place.
#include "support/portable.h"
#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// A folder as the program names it: plain form, "/" between parts and after.
std::string shown(const fs::path& folder) { return folder.lexically_normal().generic_string() + "/"; }

struct Layout {
    const char* name;
    const char* executableFolder;  // under the scratch folder
    const char* dataFolder;        // under the scratch folder; "" for none
    bool workingData;              // the working folder has data/ too
    const char* readFrom;          // the folder the notice names; "" for no notice
};

}  // namespace

TEST(DataFolder, FoundInTheWorkingFolderBesideTheExecutableOrInstalled)
{
    const Layout layouts[] = {
        {"beside the executable", "app", "app/data", false, "app/data"},
        {"installed", "prefix/bin", "prefix/share/lumivane/data", false, "prefix/share/lumivane/data"},
        {"working folder first", "app", "app/data", true, ""},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        ScratchDirectory scratch;
        const fs::path root = fs::current_path();
        const fs::path program = root / layout.executableFolder / fs::path(LUMIVANE_PROGRAM).filename();
        fs::create_directories(program.parent_path());
        fs::copy_file(LUMIVANE_PROGRAM, program);
        fs::create_directories(fs::path(root / layout.dataFolder).parent_path());
        linkOrCopy(fs::path(LUMIVANE_SOURCE_DIR) / "data", root / layout.dataFolder);
        fs::create_directory("work");
        if (layout.workingData) linkOrCopy(fs::path(LUMIVANE_SOURCE_DIR) / "data", "work/data");

        fs::current_path("work");
        const int status = runCommand(program.string(), "--capture single --size 64", "../out.txt", "../err.txt");
        fs::current_path(root);
        const std::string err = readWholeFile("err.txt");
        EXPECT_EQ(status, 0) << err;
        // The map goes to the working folder whichever data was read.
        EXPECT_EQ(fs::file_size("work/spheremap.raw"), 64u * 64u * 3u);
        const std::string notice = "the working folder has no data/; reading the program's files from ";
        if (*layout.readFrom)
            EXPECT_NE(err.find(notice + shown(root / layout.readFrom)), std::string::npos) << err;
        else
            EXPECT_EQ(err.find(notice), std::string::npos) << err;
    }
}

TEST(DataFolder, NoneFoundSaysWhereItLooked)
{
    ScratchDirectory scratch;
    const fs::path root = fs::current_path();
    const fs::path program = root / "lonely" / fs::path(LUMIVANE_PROGRAM).filename();
    fs::create_directories(program.parent_path());
    fs::copy_file(LUMIVANE_PROGRAM, program);
    fs::create_directory("work");

    fs::current_path("work");
    const int status = runCommand(program.string(), "--capture single --size 64", "../out.txt", "../err.txt");
    fs::current_path(root);
    const std::string err = readWholeFile("err.txt");
    // The prefix the program was built for may hold an installed copy.
    if (err.find("reading the program's files from") != std::string::npos) GTEST_SKIP() << err;
    EXPECT_EQ(status, 1) << err;
    const std::string places = "no data folder found; looked in data/ in " + (root / "work").string() + ", " +
                               shown(root / "lonely" / "data") + ", " + shown(root / "share" / "lumivane" / "data");
    EXPECT_NE(err.find(places), std::string::npos) << err;
    EXPECT_FALSE(fs::exists("work/spheremap.raw"));
}
