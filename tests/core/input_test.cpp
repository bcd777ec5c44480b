// The key table at its limit: codes 0..255 are kept, every larger code is
// ignored and leaves the whole table as it was (past the table it would write
// beyond the array, which the sanitizer build sees).
#include "core/input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <vector>

namespace {

std::vector<bool> table() { return std::vector<bool>(std::begin(keys), std::end(keys)); }

TEST(Keys, CodesUpTo255AreKeptAndLargerOnesIgnored)
{
    clearKeys();
    keyDown('A');
    frameSawKeys();
    // The last code of the table: down, a tap that lasts one frame, then up.
    keyDown(255);
    EXPECT_TRUE(keys[255]);
    keyUp(255);
    EXPECT_TRUE(keys[255]);
    frameSawKeys();
    EXPECT_FALSE(keys[255]);
    keyDown(255);
    frameSawKeys();
    keyUp(255);
    EXPECT_FALSE(keys[255]);

    const std::vector<bool> before = table();
    EXPECT_EQ(std::count(before.begin(), before.end(), true), 1);
    for (unsigned code : {256u, 257u, 1000u, unsigned(INT_MAX), UINT_MAX}) {
        SCOPED_TRACE(code);
        keyDown(code);
        EXPECT_EQ(table(), before);
        keyUp(code);
        frameSawKeys();
        EXPECT_EQ(table(), before);
    }
    EXPECT_TRUE(keys['A']);
    clearKeys();
}

}  // namespace
