// The reader of "data/init.txt": key=value lines that set the screen size,
// colour depth, display mode and language, with "/" starting a comment.

#include "app/settings_reader.h"
#include "app/gl_window.h"
#include "core/data_folder.h"
#include "core/settings.h"
#include "platform/file_access.h"

#include <cctype>
#include <climits>
#include <cstring>

std::string settingsFile() { return dataPath("init.txt"); }

namespace {

// Applies one key and value; sets ask for a "fullscreen" value beginning with M.
void applySetting(const char* rawKey, const char* value, bool& ask)
{
    char key[settingLineSize];
    size_t length = std::strlen(rawKey);
    if (length == 0 || length >= sizeof key) return;
    for (size_t i = 0; i <= length; ++i) key[i] = char(std::tolower(static_cast<unsigned char>(rawKey[i])));

    if (std::strcmp(key, "width") == 0) {
        screenWidth = settingNumber(value);
    } else if (std::strcmp(key, "height") == 0) {
        screenHeight = settingNumber(value);
    } else if (std::strcmp(key, "colorbit") == 0) {
        colorBits = settingNumber(value);
    } else if (std::strcmp(key, "fullscreen") == 0) {
        switch (value[0]) {
        case 'A':
        case 'a':
        case 'Y':
        case 'y':
            fullscreen = true;
            break;
        case 'N':
        case 'n':
            fullscreen = false;
            break;
        case 'M':
        case 'm':
            ask = true;
            break;
        default:
            break;
        }
    } else if (std::strcmp(key, "language") == 0) {
        int language = settingNumber(value);
        if (language == 0)
            englishText = true;
        else if (language == 1)
            englishText = false;
    }
}

}  // namespace

int settingNumber(const char* text)
{
    const char* c = text;
    bool negative = false;
    if (*c == '+' || *c == '-') negative = *c++ == '-';
    long long number = 0;
    for (; *c >= '0' && *c <= '9'; ++c) {
        number = number * 10 + (*c - '0');
        // Held at the end of the range instead of overflowing.
        if (number > static_cast<long long>(INT_MAX) + 1) number = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) return int(-number);
    return number > INT_MAX ? INT_MAX : int(number);
}

bool readSettingLine(char* line, std::FILE* file, char* key, char* value, int limit)
{
    key[0] = value[0] = line[0] = '\0';
    if (limit < 1) return false;
    int length = 0;
    while (length < limit - 1) {
        int c = std::getc(file);
        if (c == EOF) break;
        line[length++] = char(c);
        if (c == '\n') break;
    }
    line[length] = '\0';
    if (length == 0) return false;

    int keyLength = 0, valueLength = 0;
    bool inValue = false;
    for (int i = 0; i < length; ++i) {
        char c = line[i];
        if (c == ' ' || c == '\t') continue;
        if (c == '\n' || c == '/') break;
        if (c == '=') {
            inValue = true;
            continue;
        }
        if (inValue)
            value[valueLength++] = c;
        else
            key[keyLength++] = c;
    }
    key[keyLength] = '\0';
    value[valueLength] = '\0';
    return true;
}

bool readSettings()
{
    // Read as bytes: carriage returns reach the parser and fall into the value,
    // where neither the number nor the first-character test looks at them.
    std::FILE* file = openRegularFile(settingsFile().c_str(), "rb");
    if (!file) return true;
    bool ask = false;
    char line[settingLineSize], key[settingLineSize], value[settingLineSize];
    while (readSettingLine(line, file, key, value, settingLineSize)) applySetting(key, value, ask);
    std::fclose(file);
    if (screenWidth == 0) screenWidth = 800;
    if (screenHeight == 0) screenHeight = 600;
    if (colorBits == 0) colorBits = 16;
    return ask;
}
