// The tests' entry point: the platform runs headless on the offscreen driver.
#include "platform/platform.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    platformStop();
    return result;
}
