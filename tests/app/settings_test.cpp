// The reader of data/init.txt: line splitting, keys and values, defaults.
#include "core/settings.h"
#include "app/gl_window.h"
#include "app/settings_reader.h"
#include "core/input.h"
#include "support/scratch_directory.h"

#include "support/portable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// Checks the settings reader at three depths: one line split into key and value, one value turned
// into a number, and a whole data/init.txt read into the global settings. The splitting tests read
// from in-memory files, while the whole-file tests write real ones by relative path after creating
// a ScratchDirectory. Since readSettings reports through globals and returns only whether to ask,
// the fixture puts those globals at known values before a read. Most tests run a table of cases
// and name the current one with SCOPED_TRACE, so a failure shows which entry it belongs to.
struct SplitCase {
    const char* input;
    const char* key;
    const char* value;
};

// Splits the first piece of input with readSettingLine.
void split(const std::string& input, char* line, char* key, char* value)
{
    std::FILE* file = memoryFile(input);
    ASSERT_NE(file, nullptr);
    // True is expected for blank and comment-only lines too, because the result tells whether a
    // piece was read, not whether it held a setting.
    EXPECT_TRUE(readSettingLine(line, file, key, value, settingLineSize));
    std::fclose(file);
}

TEST(ReadSettingLine, SplitsKeyAndValue)
{
    // Blanks and tabs vanish even inside a word, so "8 00" gives "800" and "color bit" gives
    // "colorbit". One slash is enough to start a comment, and equals signs after the first are
    // dropped, as in "a=b=c=d" giving "bcd". A carriage return stays in the value, and the key
    // keeps its case.
    const SplitCase cases[] = {
        {"width=1024\n", "width", "1024"},
        {"height = 768   // window height\n", "height", "768"},
        {"WIDTH=8 00\n", "WIDTH", "800"},
        {"\tcolor bit\t=\t32\n", "colorbit", "32"},
        {"width=1024 /comment\n", "width", "1024"},
        {"width=/1024\n", "width", ""},
        {"width==1024\n", "width", "1024"},
        {"a=b=c=d\n", "a", "bcd"},
        {"=1024\n", "", "1024"},
        {"fullscreen\n", "fullscreen", ""},
        {"width=1024\r\n", "width", "1024\r"},
        {"/ only a comment\n", "", ""},
        {"\n", "", ""},
        {"language=1", "language", "1"},  // last line without a line feed
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.input);
        // The buffers start uninitialised for each case, so the reader itself has to terminate key
        // and value even when both are empty.
        char line[settingLineSize], key[settingLineSize], value[settingLineSize];
        split(c.input, line, key, value);
        EXPECT_STREQ(key, c.key);
        EXPECT_STREQ(value, c.value);
    }
}

TEST(ReadSettingLine, SplitsLongLinesAfter99CharactersAndEmptiesAtEnd)
{
    // 150 characters: the second piece starts at the 100th character.
    std::string input = "width=" + std::string(93, '1') + "height=" + std::string(44, '2') + "\n";
    // The count is 6 + 93 for the width part, 7 + 44 for the height part and 1 for the line feed,
    // which puts the cut after 99 characters exactly before "height=".
    ASSERT_EQ(input.size(), 151u);
    std::FILE* file = memoryFile(input);
    ASSERT_NE(file, nullptr);
    char line[settingLineSize], key[settingLineSize], value[settingLineSize];

    ASSERT_TRUE(readSettingLine(line, file, key, value, settingLineSize));
    EXPECT_EQ(std::string(line).size(), 99u);
    EXPECT_STREQ(key, "width");
    EXPECT_EQ(std::string(value), std::string(93, '1'));

    ASSERT_TRUE(readSettingLine(line, file, key, value, settingLineSize));
    // The line buffer keeps the line feed, although it does not reach key or value.
    EXPECT_EQ(std::string(line), "height=" + std::string(44, '2') + "\n");
    EXPECT_STREQ(key, "height");

    // At the end of the file the call returns false and also empties all three buffers, so the
    // "height" of the previous call cannot be taken for a new setting.
    EXPECT_FALSE(readSettingLine(line, file, key, value, settingLineSize));
    EXPECT_STREQ(line, "");
    EXPECT_STREQ(key, "");
    EXPECT_STREQ(value, "");
    std::fclose(file);
}

TEST(SettingNumber, ConvertsLikeTheStartOfADecimalNumber)
{
    // Conversion stops at the first character that is not a digit, so "768\r" is still 768 despite
    // the carriage return the splitter leaves in place. Text without leading digits gives 0, and
    // values out of range stop at the limits of int.
    const struct {
        const char* text;
        int number;
    } cases[] = {
        {"1024", 1024},
        {"-5", -5},
        {"+7", 7},
        {"", 0},
        {"en", 0},
        {"12ab3", 12},
        {"768\r", 768},
        {"-", 0},
        {"99999999999999999999", 2147483647},
        {"-99999999999999999999", -2147483647 - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(settingNumber(c.text), c.number);
    }
}

// One init.txt and the state expected after reading it; ask is the expected return value of
// readSettings.
struct FileCase {
    const char* name;
    const char* contents;  // null: no file
    int width, height, bits;
    bool fullscreenAfter, english, ask;
};

class ReadSettingsTest : public ::testing::Test {
protected:
    // These are also the defaults the reader falls back to for zero sizes and depth. Fullscreen
    // starts as true, so a case that must show it being left alone first switches it off with
    // "fullscreen=no".
    void SetUp() override
    {
        screenWidth = 800;
        screenHeight = 600;
        colorBits = 16;
        englishText = true;
        fullscreen = true;
    }
    // The settings are globals shared with other tests, so the same values are put back
    // afterwards.
    void TearDown() override { SetUp(); }
};

TEST_F(ReadSettingsTest, AppliesFilesInLineOrder)
{
    // Lines take effect in order, but a request to ask is not withdrawn: "fullscreen=m" followed
    // by "fullscreen=n" ends windowed and still returns true. For language, 1 turns English off, 0
    // turns it on and 2 leaves it as it was; "en" counts as 0 because it has no digits.
    const FileCase cases[] = {
        {"missing file asks, keeps defaults", nullptr, 800, 600, 16, true, true, true},
        {"typical file", "width=1024\nheight = 768   // window height\ncolorbit=32\nfullscreen=M\nlanguage=1\n", 1024,
         768, 32, true, false, true},
        {"keys in any case", "WIDTH=1024\nHeight=700\nColorBit=24\n", 1024, 700, 24, true, true, false},
        {"no fullscreen line: fullscreen without asking", "width=640\n", 640, 600, 16, true, true, false},
        {"yes", "fullscreen=yes\n", 800, 600, 16, true, true, false},
        {"ano", "fullscreen=ano\n", 800, 600, 16, true, true, false},
        {"no", "fullscreen=no\n", 800, 600, 16, false, true, false},
        {"nie", "fullscreen=nie\n", 800, 600, 16, false, true, false},
        {"maybe asks and keeps the mode", "fullscreen=no\nfullscreen=maybe\n", 800, 600, 16, false, true, true},
        {"ask stays set, later line still sets the mode", "fullscreen=m\nfullscreen=n\n", 800, 600, 16, false, true,
         true},
        {"value 1 has no effect", "fullscreen=no\nfullscreen=1\n", 800, 600, 16, false, true, false},
        {"empty fullscreen value has no effect", "fullscreen=\n", 800, 600, 16, true, true, false},
        {"language=en is 0: English", "language=1\nlanguage=en\n", 800, 600, 16, true, true, false},
        {"language=2 changes nothing", "language=1\nlanguage=2\n", 800, 600, 16, true, false, false},
        {"zeros become defaults", "width=0\nheight=abc\ncolorbit=\n", 800, 600, 16, true, true, false},
        {"comment-only value is 0: default", "width=/1024\n", 800, 600, 16, true, true, false},
        {"later line wins", "width=640\nwidth=1280\n", 1280, 600, 16, true, true, false},
        {"carriage-return line ends", "width=1024\r\nheight=768\r\nfullscreen=no\r\nlanguage=1\r\n", 1024, 768, 16,
         false, false, false},
        {"double equals and empty key", "width==1024\n=640\n", 1024, 600, 16, true, true, false},
        {"negative and huge values pass unchanged", "width=-5\nheight=99999999999\ncolorbit=7\n", -5, 2147483647, 7,
         true, true, false},
        {"unknown keys ignored", "depth=24\nwidthx=1\n", 800, 600, 16, true, true, false},
        {"empty file", "", 800, 600, 16, true, true, false},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework calls SetUp once per test, not per case, so without this call the values
        // of one case could pass for the result of the next.
        SetUp();
        ScratchDirectory directory;
        // A null makes no file at all, which must ask, whereas an empty string makes an empty
        // file, which must not.
        if (c.contents) {
            std::filesystem::create_directory("data");
            writeWholeFile("data/init.txt", c.contents);
        }
        EXPECT_EQ(readSettings(), c.ask);
        EXPECT_EQ(screenWidth, c.width);
        EXPECT_EQ(screenHeight, c.height);
        EXPECT_EQ(colorBits, c.bits);
        EXPECT_EQ(fullscreen, c.fullscreenAfter);
        EXPECT_EQ(englishText, c.english);
    }
}

TEST_F(ReadSettingsTest, DirectoryInPlaceOfTheFileCountsAsMissing)
{
    ScratchDirectory directory;
    // On Linux, fopen can open a directory for reading and only the read fails, so a successful
    // open does not prove there is a file.
    std::filesystem::create_directories("data/init.txt");
    // Set away from the fixture's value, to show that a missing file keeps the mode instead of
    // switching to fullscreen.
    fullscreen = false;
    EXPECT_TRUE(readSettings());
    EXPECT_EQ(screenWidth, 800);
    EXPECT_FALSE(fullscreen);
}

TEST_F(ReadSettingsTest, LongLineContinuesAsALineOfItsOwn)
{
    ScratchDirectory directory;
    std::filesystem::create_directory("data");
    // The first 99 characters are a comment; the rest is read as "width=1234".
    std::string line = "/" + std::string(98, 'x') + "width=1234\n";
    writeWholeFile("data/init.txt", line + "height=700\n");
    readSettings();
    // The comment ends with its 99-character piece and does not carry over, so the remainder
    // counts as a setting.
    EXPECT_EQ(screenWidth, 1234);
    EXPECT_EQ(screenHeight, 700);
}

// Every byte value, NUL and 0xFF (EOF if read into a char) among them: the
// garbage sets nothing, and the lines after it are still read.
TEST_F(ReadSettingsTest, BinaryGarbageSetsNothingAndLaterLinesStillCount)
{
    ScratchDirectory directory;
    std::filesystem::create_directory("data");
    std::string garbage;
    // Because 131 is odd, any 256 consecutive steps give each byte value once; 4000 bytes make 15
    // such rounds and 160 bytes more.
    for (int i = 0; i < 4000; ++i) garbage += char((i * 131 + 7) % 256);
    writeWholeFile("data/init.txt", garbage);
    EXPECT_FALSE(readSettings());
    EXPECT_EQ(screenWidth, 800);
    EXPECT_EQ(screenHeight, 600);
    EXPECT_EQ(colorBits, 16);
    EXPECT_TRUE(fullscreen);
    EXPECT_TRUE(englishText);

    // The leading line feed closes the last line of garbage; without it "width=1234" would be
    // joined to those bytes and lose its key.
    writeWholeFile("data/init.txt", garbage + "\nwidth=1234\nfullscreen=no\nlanguage=1\n");
    EXPECT_FALSE(readSettings());
    EXPECT_EQ(screenWidth, 1234);
    EXPECT_EQ(screenHeight, 600);
    EXPECT_FALSE(fullscreen);
    EXPECT_FALSE(englishText);
}

}  // namespace
