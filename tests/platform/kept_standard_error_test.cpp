// The box a failed run without a console ends with: the latest of what it
// wrote on standard error, within the limits, and what to do.
#include "platform/kept_standard_error.h"

#include <gtest/gtest.h>

#include <string>

namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(FailureBox, ShowsTheLatestOfWhatWasWrittenAndWhatToDo)
{
    const std::string startFailure =
        "ERROR: Unable to load JPG File!\r\nlumivane: can't open data/back.jpg: No such "
        "file or directory\r\nlumivane: looked for data in C:\\Users\\Zuzana\\data\\\r\n";
    const std::string text = failureBoxText(1, startFailure);
    EXPECT_TRUE(contains(text, "status 1")) << text;
    EXPECT_TRUE(contains(text, "can't open data/back.jpg: No such file or directory")) << text;
    EXPECT_TRUE(contains(text, "looked for data in C:\\Users\\Zuzana\\data\\")) << text;
    EXPECT_TRUE(contains(text, "beside its data folder")) << text;

    const std::string badOption = failureBoxText(2, "lumivane: unknown option \"--modle\"\n");
    EXPECT_TRUE(contains(badOption, "unknown option \"--modle\"")) << badOption;
    EXPECT_TRUE(contains(badOption, "--help > options.txt")) << badOption;

    EXPECT_TRUE(contains(failureBoxText(1, ""), "wrote nothing about the cause"));

    // Many lines: the last ones; a flood of text: its end.
    std::string many;
    for (int line = 1; line <= maxKeptLines + 5; ++line) many += "line " + std::to_string(line) + "\n";
    const std::string latest = failureBoxText(1, many);
    EXPECT_FALSE(contains(latest, "line 5\n")) << latest;
    EXPECT_TRUE(contains(latest, "line 6\n")) << latest;
    EXPECT_TRUE(contains(latest, "line " + std::to_string(maxKeptLines + 5))) << latest;
    const std::string flood = failureBoxText(1, std::string(10 * maxKeptCharacters, 'x') + "the end");
    EXPECT_TRUE(contains(flood, "...")) << flood.size();
    EXPECT_TRUE(contains(flood, "the end"));
    EXPECT_LT(flood.size(), maxKeptCharacters + 400);
}

}  // namespace
