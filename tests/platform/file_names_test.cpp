// Paths as the system writes them: folder separators (on Windows "\" and
// drive letters too), and names in Slovak, Czech, Greek and Japanese made,
// written, replaced, listed, read and removed through the program's file
// calls. Under Wine these run with the ANSI code page the stage sets (1252,
// then 1250), neither of which holds all of these letters.
#include "core/user_files.h"
#include "platform/file_access.h"
#include "platform/platform_fake.h"
#include "support/portable.h"
#include "textures/texture_loader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

TEST(FileNames, FolderAndExtensionWithEitherSeparator)
{
    struct Case {
        const char* path;
        const char* folder;     // on Windows
        const char* extension;  // on Windows
        const char* folderElsewhere;
        const char* extensionElsewhere;
    } cases[] = {
        {"models/cube.3DS", "models/", "3ds", "models/", "3ds"},
        {"C:\\models\\cube.3DS", "C:\\models\\", "3ds", "", "3ds"},
        {"C:\\env.d\\environment", "C:\\env.d\\", "", "", "d\\environment"},
        {"D:/sky/pano.JPG", "D:/sky/", "jpg", "D:/sky/", "jpg"},
        {"data\\teapot.3ds", "data\\", "3ds", "", "3ds"},
        {"\\\\server\\share\\x.dxf", "\\\\server\\share\\", "dxf", "", "dxf"},
        {"teapot", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
#ifdef _WIN32
        EXPECT_EQ(folderOf(c.path), c.folder);
        EXPECT_EQ(lowerExtension(c.path), c.extension);
#else
        // Elsewhere "\" is a letter of the name like any other.
        EXPECT_EQ(folderOf(c.path), c.folderElsewhere);
        EXPECT_EQ(lowerExtension(c.path), c.extensionElsewhere);
#endif
    }
}

std::string readAll(const std::string& path)
{
    std::FILE* file = openRegularFile(path.c_str(), "rb");
    if (!file) return "(can't open)";
    std::string text;
    char buffer[64];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
    std::fclose(file);
    return text;
}

bool writeFile(const std::string& path, const char* text)
{
    std::FILE* file = openOutputFile(path.c_str());
    if (!file) return false;
    bool written = writeOutputFile(file, text, std::strlen(text));
    return closeOutputFile(file) && written;
}

TEST(FileNames, NamesInAnyScript)
{
    fakeReset();
    const std::string root = utf8Path(makeTemporaryDirectory("names"));
    const char* folders[] = {"Zuzana Kováčová", "Příliš žluťoučký kůň", "Ελληνικά", "日本語のフォルダ"};
    for (const char* name : folders) {
        SCOPED_TRACE(name);
        const std::string folder = root + "/" + name;
        ASSERT_TRUE(std::filesystem::create_directory(systemPath(folder)));
        EXPECT_TRUE(isFolder(folder));
        const std::string file = folder + "/Mapa č.1 αβγ 地図.raw";
        // Made new, then replaced through a temporary, as the maps are written.
        ASSERT_TRUE(writeFile(file + ".part", "first"));
        ASSERT_TRUE(replaceFile((file + ".part").c_str(), file.c_str()));
        ASSERT_TRUE(writeFile(file + ".part", "second"));
        ASSERT_TRUE(replaceFile((file + ".part").c_str(), file.c_str()));
        EXPECT_EQ(readAll(file), "second");
        // Listed and found again by a name written in another letter case.
        ASSERT_TRUE(writeFile(folder + "/Obrázok.JPG", "picture"));
        EXPECT_EQ(readAll(findTextureFile(folder + "/", "OBRáZOK.jpg")), "picture");
        EXPECT_TRUE(removeFile(file.c_str()));
        EXPECT_EQ(openRegularFile(file.c_str(), "rb"), nullptr);
    }
    std::filesystem::remove_all(systemPath(root));
}

}  // namespace
