// The start-up settings reader: the line splitter over any bytes, then the
// whole reader over data/init.txt.
#include "fuzz_support.h"

#include "app/settings_reader.h"
#include "core/settings.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// True for an empty string too. A carriage return is not among the characters looked for.
bool clean(const char* text)
{
    for (const char* c = text; *c; ++c)
        if (*c == ' ' || *c == '\t' || *c == '\n' || *c == '/' || *c == '=') return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0) {
        // fmemopen wants writable memory, and the fuzzer's input is const. The copy must outlive
        // the stream, and the size test above avoids a zero length, which fmemopen may refuse.
        std::vector<char> bytes(data, data + size);
        std::FILE* file = fmemopen(bytes.data(), size, "rb");
        FUZZ_CHECK(file != nullptr);
        char line[settingLineSize], key[settingLineSize], value[settingLineSize];
        size_t lines = 0;
        while (readSettingLine(line, file, key, value, settingLineSize)) {
            // Every call consumes at least one byte, and every buffer stays terminated.
            FUZZ_CHECK(++lines <= size);
            FUZZ_CHECK(std::strlen(line) < size_t(settingLineSize));
            FUZZ_CHECK(std::strlen(key) < size_t(settingLineSize));
            FUZZ_CHECK(std::strlen(value) < size_t(settingLineSize));
            FUZZ_CHECK(clean(key));
            FUZZ_CHECK(clean(value));
            // The result is dropped: the call only has to survive any value.
            settingNumber(value);
        }
        // The call that reports the end must leave all three buffers empty, not holding the last
        // line.
        FUZZ_CHECK(line[0] == '\0' && key[0] == '\0' && value[0] == '\0');
        std::fclose(file);
    }

    writeFuzzInput("data/init.txt", data, size);
    // Zeroed so that values from an earlier input can't satisfy the check below: readSettings
    // itself must set all three, even from an empty file.
    screenWidth = screenHeight = colorBits = 0;
    readSettings();
    FUZZ_CHECK(screenWidth != 0 && screenHeight != 0 && colorBits != 0);
    return 0;
}
