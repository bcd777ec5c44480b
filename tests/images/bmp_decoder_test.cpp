// The BMP reader: every layout it takes decodes to the same picture, and
// headers that are short, foreign or claim more than the file holds are
// refused with a reason before any pixel memory is reserved.
#include "images/bmp_decoder.h"

#include "bmp_files.h"
#include "platform/platform.h"
#include "platform/platform_fake.h"
#include "support/scratch_directory.h"
#include "textures/texture_pictures.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// The decoded picture, or null with the refusal's cause in `reason`.
std::unique_ptr<Picture> decode(const std::string& bytes, std::string& reason)
{
    PictureResult result = decodeBmp(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    // The cause is copied out before the early return, so the caller has it on a refusal as well.
    reason = result.cause;
    if (!result) return nullptr;
    return std::make_unique<Picture>(std::move(result.picture));
}

// Neighbouring pixels come in equal pairs and each row is shifted by 3, so swapped rows or shifted
// columns show up. With 8 colours a 5-pixel row 0 is 0 0 1 1 2 and row 1 is 3 3 4 4 5. The results
// stay below `colours`, which must fit the depth.
std::vector<int> pattern(int width, int height, int colours)
{
    std::vector<int> indices(size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) indices[size_t(y) * width + x] = (x / 2 + y * 3) % colours;
    return indices;
}

// Compares a decoded picture (bottom row first) with indices (top row first).
void expectPicture(const Picture& image, int width, int height, const std::vector<int>& indices)
{
    // The size checks come first because the loops below trust them when they index the pixels. An
    // ASSERT here leaves only this helper, not the test that called it.
    ASSERT_EQ(image.width, width);
    ASSERT_EQ(image.height, height);
    ASSERT_EQ(image.sampleType, SampleType::uint8);
    // Three bytes a pixel with no padding between rows, which the address calculation below relies
    // on.
    ASSERT_EQ(image.byteCount(), size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char expected[3];
            // The row is flipped here: in a picture 3 pixels high, decoded row 0 is compared with
            // row 2 of the indices.
            bmpTestColour(indices[size_t(height - 1 - y) * width + x], expected);
            const unsigned char* got = image.pixels.get() + (size_t(y) * width + x) * 3;
            // The first wrong pixel ends the comparison, so a broken layout gives one message
            // instead of one for each pixel.
            ASSERT_TRUE(got[0] == expected[0] && got[1] == expected[1] && got[2] == expected[2])
                << "pixel " << x << ", " << y << " (from the bottom)";
        }
}

struct LayoutCase {
    const char* name;
    BmpLayout layout;
};

// The values are depth, compression, top-down, core header and info header size. Compression 1 is
// RLE8, 2 is RLE4 and 3 is bit fields. No masks are given, so the writer uses its defaults for the
// depth. For a core header the writer puts down 12 bytes whatever the last value says.
const LayoutCase layouts[] = {
    {"1 bit", {1, 0, false, false, 40}},
    {"4 bits", {4, 0, false, false, 40}},
    {"8 bits", {8, 0, false, false, 40}},
    {"16 bits 5-5-5", {16, 0, false, false, 40}},
    {"16 bits 5-6-5 fields", {16, 3, false, false, 40}},
    {"24 bits", {24, 0, false, false, 40}},
    {"32 bits", {32, 0, false, false, 40}},
    {"32 bits fields", {32, 3, false, false, 40}},
    {"32 bits fields in a v3 header", {32, 3, false, false, 56}},
    {"16 bits fields in a v4 header", {16, 3, false, false, 108}},
    {"24 bits v5 header", {24, 0, false, false, 124}},
    {"RLE8", {8, 1, false, false, 40}},
    {"RLE4", {4, 2, false, false, 40}},
    {"24 bits top-down", {24, 0, true, false, 40}},
    {"4 bits top-down", {4, 0, true, false, 40}},
    {"core header 24 bits", {24, 0, false, true, 12}},
    {"core header 8 bits", {8, 0, false, true, 12}},
};

// A row of 13 pixels at 24 bits takes 39 bytes and is padded to 40. At 300 pixels the writer
// splits a literal row into commands of 254 and 46 pixels, and 1 x 1 leaves a single run of one
// pixel.
TEST(BmpReader, EveryLayoutGivesThePicture)
{
    // 13 pixels a row pads every depth; 300 splits runs and literal runs.
    for (const auto& [width, height] : {std::pair{13, 7}, std::pair{300, 3}, std::pair{1, 1}})
        for (const LayoutCase& entry : layouts) {
            SCOPED_TRACE(std::string(entry.name) + " " + std::to_string(width) + " x " + std::to_string(height));
            // One bit can hold only the indices 0 and 1. The other layouts use all eight test
            // colours, so each channel is seen both on and off.
            const auto indices = pattern(width, height, entry.layout.depth == 1 ? 2 : 8);
            std::string reason;
            auto image = decode(encodeBmpLayout(width, height, indices, entry.layout), reason);
            // A refused layout ends the test here, because the next line dereferences the picture.
            ASSERT_TRUE(image) << reason;
            expectPicture(*image, width, height, indices);
        }
}

TEST(BmpReader, RunLengthJumpsAndEdgesStayInsideThePicture)
{
    // 4 x 3, 8 bits: a run past the right edge, a jump, a jump off the picture's top;
    // pixels never drawn stay black.
    std::string file = encodeBmpLayout(4, 3, std::vector<int>(12, 0), {8, 1, false, false, 40});
    // The file header, the info header and 256 palette entries of 4 bytes end at byte 1078.
    // Cutting there keeps them valid while the commands below replace the pixel data.
    const size_t dataAt = 14 + 40 + 256 * 4;
    file.resize(dataAt);
    const unsigned char commands[] = {200, 1,        // 200 pixels of red on the bottom row: 4 drawn
                                      0,   0,        // next row
                                      0,   2, 1, 0,  // jump one right
                                      2,   2,        // two green pixels at x 1 and 2 of the middle row
                                      0,   2, 0, 9,  // jump far above the picture
                                      3,   4,        // dropped
                                      0,   1};
    file.append(reinterpret_cast<const char*>(commands), sizeof commands);
    // The compressed size is written again from the array, so the header keeps matching when a
    // command is added or removed.
    putLittle32(file, 34, sizeof commands);
    std::string reason;
    auto image = decode(file, reason);
    ASSERT_TRUE(image) << reason;
    // The indices are listed from the top row. The last four are the clipped run. In the middle
    // row the jump skipped pixel 0 and nothing reached pixel 3. The top row was never drawn, and
    // index 0 is black.
    expectPicture(*image, 4, 3, {0, 0, 0, 0, 0, 2, 2, 0, 1, 1, 1, 1});
}

// Files made from a valid 8 x 8 24-bit picture with one field changed.
std::string patched(size_t at, uint32_t value, int bytes = 4)
{
    // The fields patched below are the pixel data's start at byte 10, header size at 14, width at
    // 18, height at 22, depth at 28 and compression at 30.
    std::string file = encodeBmpLayout(8, 8, pattern(8, 8, 8), {});
    // The depth has only two bytes. Writing four at byte 28 would also clear the compression field
    // behind it, and the case would no longer change a single field.
    if (bytes == 2)
        putLittle16(file, at, value);
    else
        putLittle32(file, at, value);
    return file;
}

TEST(BmpReader, HostileHeadersAreRefused)
{
    std::string shortClaim = patched(18, 30000);
    putLittle32(shortClaim, 22, 30000);
    std::string tallClaim = patched(18, 8);
    putLittle32(tallClaim, 22, 989909088);
    std::string sdlReadWide = patched(18, 16557);
    putLittle32(sdlReadWide, 22, 128);
    // The file header and a core header take 14 + 12 = 26 bytes, so the cut to 25 below misses the
    // header's end by one byte.
    std::string core = encodeBmpLayout(4, 4, pattern(4, 4, 8), {24, 0, false, true, 12});
    std::string rleClaim = encodeBmpLayout(8, 8, pattern(8, 8, 8), {8, 1, false, false, 40});
    putLittle32(rleClaim, 34, 1u << 30);
    std::string topDownRle = encodeBmpLayout(8, 8, pattern(8, 8, 8), {8, 1, false, false, 40});
    // A negative height marks rows stored from the top, which is valid for plain rows but not for
    // run lengths.
    putLittle32(topDownRle, 22, uint32_t(-8));
    std::string rleTruncated = encodeBmpLayout(8, 8, pattern(8, 8, 8), {8, 1, false, false, 40});
    // The commands take 90 bytes. The last 20 hold the end mark, the whole top row and the second
    // half of the row below it, so pixels are really missing and not just the end mark.
    rleTruncated.resize(rleTruncated.size() - 20);
    // The old size would now exceed the data and be refused as a false claim. Zero leaves the
    // early end as the reason.
    putLittle32(rleTruncated, 34, 0);
    std::string paletteCut = encodeBmpLayout(8, 8, pattern(8, 8, 8), {8, 0, false, false, 40});
    // The full palette needs 1024 bytes, and the 100 left hold 25 of its 256 entries.
    paletteCut.resize(14 + 40 + 100);

    // The reasons also fix the order of the checks. 16557 x 128 is refused for a short header
    // while the header is cut, and for its sides once it is whole. A width of 4096 passes the side
    // limit and then fails on length: 8 rows of 12288 bytes are claimed where 192 are stored.
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;  // start of the reason given
    } cases[] = {
        {"empty", "", "the file is too short for a BMP header"},
        {"not BMP", "GIF89a and then some more bytes", "it is not a BMP file"},
        {"30 bytes claiming 30000 x 30000", shortClaim.substr(0, 30), "the file is too short for its header"},
        {"29 bytes claiming 8 x 989909088", tallClaim.substr(0, 29), "the file is too short for its header"},
        {"16557 x 128 in 32 bytes", sdlReadWide.substr(0, 32), "the file is too short for its header"},
        {"16557 x 128 whole header", sdlReadWide, "the header claims a picture of 16557 x 128 pixels"},
        {"30000 x 30000 whole header", shortClaim, "the header claims a picture of 30000 x 30000 pixels"},
        {"height INT_MIN", patched(22, uint32_t(INT_MIN)), "the header claims a picture of 8 x -2147483648 pixels"},
        {"width INT_MIN", patched(18, uint32_t(INT_MIN)), "the header claims a picture of -2147483648 x 8 pixels"},
        {"width 0", patched(18, 0), "the header claims a picture of 0 x 8 pixels"},
        {"4097 wide", patched(18, 4097), "the header claims a picture of 4097 x 8 pixels"},
        {"4096 wide, 8 rows of 8", patched(18, 4096), "the file is too short for its 4096 x 8 picture"},
        {"core header cut", core.substr(0, 25), "the file is too short for its header"},
        {"header size 0", patched(14, 0), "its header has an unknown size of 0 bytes"},
        {"header size 4 GB", patched(14, 0xFFFFFFFF), "its header has an unknown size of 4294967295 bytes"},
        {"depth 0", patched(28, 0, 2), "it has an unsupported depth of 0 bits"},
        {"depth 2", patched(28, 2, 2), "it has an unsupported depth of 2 bits"},
        {"JPEG inside", patched(30, 4), "it uses an unsupported compression (4)"},
        {"RLE8 on 24 bits", patched(30, 1), "its run-length compression does not fit"},
        {"bit fields on 24 bits", patched(30, 3), "its bit fields do not fit"},
        {"pixels beyond the end", patched(10, 1u << 31), "its pixel data would start at byte 2147483648"},
        {"pixels inside the header", patched(10, 20), "its pixel data would start at byte 20"},
        {"RLE claims 1 GB", rleClaim, "its header claims 1073741824 bytes of compressed pixels"},
        {"RLE top-down", topDownRle, "run-length compressed pictures can't be stored top-down"},
        {"RLE ends early", rleTruncated, "its compressed pixel data ends before the picture does"},
        {"palette cut", paletteCut, "the file ends inside its palette"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        std::string reason;
        EXPECT_FALSE(decode(entry.bytes, reason));
        // rfind from position 0 can match only at the start, so this compares the beginning and
        // leaves the rest of the wording free.
        EXPECT_EQ(reason.rfind(entry.reason, 0), 0u) << reason;
    }
}

// A cut file may be refused or accepted, but an accepted one must have every pixel right and a
// refused one must give a reason. A partly filled picture fails.
TEST(BmpReader, EveryTruncationIsRefusedOrWhole)
{
    for (const LayoutCase& entry : layouts) {
        SCOPED_TRACE(entry.name);
        const auto indices = pattern(13, 7, entry.layout.depth == 1 ? 2 : 8);
        const std::string file = encodeBmpLayout(13, 7, indices, entry.layout);
        for (size_t length = 0; length < file.size(); ++length) {
            // Cut the bytes and the claimed size of compressed data with them.
            std::string cut = file.substr(0, length);
            // The size field covers bytes 34 to 37, so it is there from a length of 38 on. A core
            // header ends at byte 26, and the same bytes would then be palette or pixels. With the
            // old size in place, cut run-length data could be refused for its claim before its end
            // is ever reached.
            if (length >= 38 && !entry.layout.coreHeader) putLittle32(cut, 34, 0);
            std::string reason;
            auto image = decode(cut, reason);
            // Run-length data may lose its end marker and still be whole.
            if (image)
                expectPicture(*image, 13, 7, indices);
            else
                EXPECT_FALSE(reason.empty());
        }
    }
}

TEST(BmpReader, FilesAreReadWholeAndRefusedWithTheirPath)
{
    fakeReset();
    ScratchDirectory scratch;
    writeWholeFile("good.bmp", encodeBmpLayout(5, 3, pattern(5, 3, 8), {}));
    PictureResult image = readBmpFile("good.bmp");
    ASSERT_TRUE(image) << image.cause;
    expectPicture(image.picture, 5, 3, pattern(5, 3, 8));
    EXPECT_TRUE(fakeMessageBoxes().empty());

    // A file longer than any acceptable picture is refused unread (sparse here).
    writeWholeFile("huge.bmp", "BM");
    // One byte above the limit is the smallest size that must be refused. Growing the file this
    // way writes no data.
    std::filesystem::resize_file("huge.bmp", uintmax_t(maxBmpFileBytes) + 1);
    // A folder exists under its name, yet it has to be reported like a file that can't be opened.
    std::filesystem::create_directory("folder.bmp");
    writeWholeFile("short.bmp", "BM\x10");
    // The decoder refuses without a box; the texture loader's reader tells
    // the user of a file it could open, with the decoder's reason.
    const struct {
        const char* path;
        PictureRefusal refusal;
        const char* text;
        bool box;
    } refusals[] = {
        {"huge.bmp", PictureRefusal::tooLarge,
         "Unable to read the picture huge.bmp: the file is larger than any picture the program accepts", true},
        {"missing.bmp", PictureRefusal::cantOpen, "Unable to read the picture missing.bmp: the file can't be opened",
         false},
        {"folder.bmp", PictureRefusal::cantOpen, "Unable to read the picture folder.bmp: the file can't be opened",
         false},
        {"short.bmp", PictureRefusal::notPicture,
         "Unable to read the picture short.bmp: the file is too short for a BMP header", true},
    };
    for (const auto& entry : refusals) {
        SCOPED_TRACE(entry.path);
        // The recorded boxes are cleared for each entry, so the counts below belong to this path
        // alone.
        fakeReset();
        PictureResult refused = readBmpFile(entry.path);
        EXPECT_FALSE(refused);
        EXPECT_EQ(refused.refusal, entry.refusal);
        // One expected text serves twice: here it checks the path and cause put together, and
        // further down the complete text of the box.
        EXPECT_EQ(std::string("Unable to read the picture ") + entry.path + ": " + refused.cause, entry.text);
        // This has to come before loadBmpImage, which shows a box for some of the same files.
        // Checked later, it couldn't tell which of the two calls had shown it.
        EXPECT_TRUE(fakeMessageBoxes().empty());
        EXPECT_FALSE(loadBmpImage(entry.path));
        // An ASSERT, because the lines below read the first box and there must be one.
        ASSERT_EQ(fakeMessageBoxes().size(), entry.box ? 1u : 0u);
        if (!entry.box) continue;
        EXPECT_EQ(fakeMessageBoxes()[0].text, entry.text);
        EXPECT_EQ(fakeMessageBoxes()[0].caption, "BMP");
        EXPECT_EQ(fakeMessageBoxes()[0].flags, unsigned(boxOk | boxIconError));
    }
}

}  // namespace
