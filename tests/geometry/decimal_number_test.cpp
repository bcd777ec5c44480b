// decimalNumber against strtof in the "C" locale: the same float, bit for bit,
// for the numbers the DXF files and their tests hold and for the forms
// exporters write, and the same treatment of what is no number.
#include "geometry/decimal_number.h"

#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

void expectAsStrtof(const std::string& text)
{
    const float want = std::strtof(text.c_str(), nullptr);
    const float got = decimalNumber(text.data(), text.data() + text.size());
    if (std::isnan(want)) {
        EXPECT_TRUE(std::isnan(got)) << text;
        return;
    }
    EXPECT_EQ(std::memcmp(&want, &got, sizeof want), 0)
        << "\"" << text.substr(0, 60) << "\": strtof " << want << ", decimalNumber " << got;
}

}  // namespace

TEST(DecimalNumber, ReadsAsStrtofDoes)
{
    const std::vector<std::string> cases = {
        "0",
        "1",
        "-1",
        "+1",
        "1.5",
        " 2.25",
        "\t-3e2",
        "1.000000",
        "-0.577350",
        "0.666667",
        // 17 significant digits and an exponent, and longer
        "-1.2345678901234567E+002",
        "6.2831853071795862",
        "3.3333333333333331E-01",
        std::string(2049, '9'),
        "0." + std::string(400, '0') + "1",
        "+" + std::string(36, '0') + "2.5",
        // the limits of float
        "3.4028235e38",
        "3.4028236e38",
        "3.40282357e38",
        "1e39",
        "-1e39",
        "1.17549435e-38",
        "1e-39",
        "1.4e-45",
        "7e-46",
        "8e-46",
        "1e-46",
        "-1e-46",
        "1e999999999999999999",
        "-1e-999999999999999",
        "-0",
        // no number, or a number with something after it
        "",
        ".",
        "-",
        "+",
        "e5",
        "1e",
        "1e+",
        "1.",
        "-.5",
        "abc",
        "12ab3",
        "1,5",
        "   +7.5e-3xyz",
        "inf",
        "-Infinity",
        "nan",
        "NaN",
    };
    for (const std::string& text : cases) expectAsStrtof(text);

    // Every number line of the shipped DXF files.
    int shipped = 0;
    for (const auto& entry : std::filesystem::directory_iterator("data")) {
        if (entry.path().extension() != ".dxf") continue;
        const std::string text = readWholeFile(entry.path().string());
        for (size_t at = 0; at < text.size();) {
            size_t end = text.find('\n', at);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(at, end - at);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.find_first_of("0123456789") != std::string::npos) {
                expectAsStrtof(line);
                ++shipped;
            }
            at = end + 1;
        }
    }
    EXPECT_GT(shipped, 1000);

    // The forms writers use, over values of every magnitude float holds.
    uint32_t seed = 5;
    for (int i = 0; i < 30000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const double value = std::ldexp((seed >> 8) / double(1 << 24), int(seed % 300) - 150) * (seed & 1 ? -1 : 1);
        char text[64];
        std::snprintf(text, sizeof text, i % 3 == 0 ? "%.17g" : i % 3 == 1 ? "%.16E" : "%.6f", value);
        expectAsStrtof(text);
    }
}

// Two signs start no number: 0, with no sign (one C library here gives -0
// for "-+1").
TEST(DecimalNumber, TwoSignsAreNoNumber)
{
    for (const std::string text : {"-+1", "+-1", "--1", "++1"}) {
        const float value = decimalNumber(text.data(), text.data() + text.size());
        EXPECT_EQ(value, 0) << text;
        EXPECT_FALSE(std::signbit(value)) << text;
    }
}

TEST(DecimalNumber, ReadsOnlyItsRange)
{
    const std::string text = "12.5e2";
    EXPECT_EQ(decimalNumber(text.data(), text.data() + 2), 12);
    EXPECT_EQ(decimalNumber(text.data(), text.data() + 4), 12.5f);
    EXPECT_EQ(decimalNumber(text.data(), text.data()), 0);
}
