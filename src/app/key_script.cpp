// Parsing of --keys scripts and posting their key, button and pointer messages.
#include "app/key_script.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <sstream>

namespace {

constexpr int maxFrame = 100000000;
// An offset is added to the screen centre and the sum goes through pointAt as a signed 16-bit
// number. With 16384 as the largest offset, a centre of up to 16383 still gives at most 32767.
constexpr int maxOffset = 16384;

struct KeyName {
    const char* name;
    unsigned code;
};
// Names are compared after upper(), so they must be in capitals here. No code may be 0, which
// keyScriptCode returns for an unknown name.
const KeyName keyNames[] = {
    {"F1", vkF1},         {"ESC", vkEscape},    {"SPACE", vkSpace},  {"BACKSPACE", vkBack}, {"UP", vkUp},
    {"DOWN", vkDown},     {"LEFT", vkLeft},     {"RIGHT", vkRight},  {"HOME", vkHome},      {"END", vkEnd},
    {"INSERT", vkInsert}, {"DELETE", vkDelete}, {"PAGEUP", vkPrior}, {"PAGEDOWN", vkNext},  {"SHIFT", vkShift},
    {"CTRL", vkControl},  {"LMB", vkLButton},   {"RMB", vkRButton},
};

std::string upper(const std::string& text)
{
    std::string result = text;
    // The cast keeps a byte above 127 from reaching toupper as a negative number, for which its
    // behaviour is undefined.
    for (char& c : result) c = char(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

// A whole decimal integer within [low, high].
bool parseInteger(const std::string& text, int low, int high, int& number)
{
    if (text.empty()) return false;
    size_t start = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (start == text.size()) return false;
    for (size_t i = start; i < text.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    // Twelve characters fit a long long, so strtoll can't overflow and the range test sees the
    // true value.
    if (text.size() > 12) return false;
    long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value < low || value > high) return false;
    number = int(value);
    return true;
}

// Splits at the first colon: "20:CTRL+L" gives firstFrame and lastFrame 20, modifier vkControl and
// key 76, the code of L.
bool parseItem(const std::string& item, KeyScriptItem& result, std::string& error)
{
    auto fail = [&](const std::string& why) {
        error = "bad key script item \"" + item + "\": " + why;
        return false;
    };
    size_t colon = item.find(':');
    if (colon == std::string::npos) return fail("expected FRAME:KEY");
    std::string frames = item.substr(0, colon);
    std::string action = upper(item.substr(colon + 1));

    result = KeyScriptItem{0, 0, 0, 0, false, 0, 0};
    size_t dash = frames.find('-');
    std::string first = dash == std::string::npos ? frames : frames.substr(0, dash);
    std::string last = dash == std::string::npos ? frames : frames.substr(dash + 1);
    // parseInteger accepts a leading plus, so it is refused separately; its success, tested first,
    // guarantees a character 0. A leading minus counts as the range dash and leaves the first
    // number empty, which fails.
    if (!parseInteger(first, 1, maxFrame, result.firstFrame) || first[0] == '+' ||
        !parseInteger(last, 1, maxFrame, result.lastFrame) || last[0] == '+')
        return fail("frame numbers are whole numbers from 1 to " + std::to_string(maxFrame));
    if (result.lastFrame < result.firstFrame) return fail("the range ends before it begins");

    // Must come before the modifier split below, which would refuse MOUSE as a modifier.
    if (action.compare(0, 6, "MOUSE+") == 0) {
        std::string offsets = action.substr(6);
        size_t comma = offsets.find(',');
        if (comma == std::string::npos || !parseInteger(offsets.substr(0, comma), -maxOffset, maxOffset, result.dx) ||
            !parseInteger(offsets.substr(comma + 1), -maxOffset, maxOffset, result.dy))
            return fail("expected MOUSE+DX,DY with whole numbers of pixels");
        result.mouseMove = true;
        return true;
    }

    size_t plus = action.find('+');
    std::string keyName = action;
    if (plus != std::string::npos) {
        std::string modifier = action.substr(0, plus);
        keyName = action.substr(plus + 1);
        if (modifier == "SHIFT")
            result.modifier = vkShift;
        else if (modifier == "CTRL")
            result.modifier = vkControl;
        else
            return fail("the modifier is SHIFT or CTRL");
    }
    result.key = keyScriptCode(keyName);
    if (result.key == 0) return fail("unknown key \"" + keyName + "\"");
    return true;
}

// Packs x into the low and y into the high 16 bits, as mouse messages carry them. For (420, 295),
// 0x01A4 and 0x0127, the result is 0x012701A4. The unsigned casts stop a negative x from spilling
// into y.
intptr_t pointAt(int x, int y)
{
    return intptr_t(uint32_t(uint16_t(int16_t(x))) | (uint32_t(uint16_t(int16_t(y))) << 16));
}

// Key-up messages carry the previous-state and transition bits, as the desktop sends them.
constexpr intptr_t keyDownBits = 1;
constexpr intptr_t keyUpBits = intptr_t(0xC0000001u);

void postKey(WindowHandle window, unsigned key, bool down, int x, int y)
{
    if (key == vkLButton)
        postMessage(window, down ? msgLButtonDown : msgLButtonUp, 0, pointAt(x, y));
    else if (key == vkRButton)
        postMessage(window, down ? msgRButtonDown : msgRButtonUp, 0, pointAt(x, y));
    else
        postMessage(window, down ? msgKeyDown : msgKeyUp, key, down ? keyDownBits : keyUpBits);
}

}  // namespace

unsigned keyScriptCode(const std::string& name)
{
    std::string key = upper(name);
    // The virtual-key codes of letters and digits are their ASCII codes in upper case, so they
    // need no table entry.
    if (key.size() == 1 && ((key[0] >= 'A' && key[0] <= 'Z') || (key[0] >= '0' && key[0] <= '9')))
        return unsigned(static_cast<unsigned char>(key[0]));
    for (const KeyName& known : keyNames)
        if (key == known.name) return known.code;
    return 0;
}

bool KeyScript::parse(const std::string& text, std::string& error)
{
    items.clear();
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        KeyScriptItem item;
        if (!parseItem(word, item, error)) {
            items.clear();
            return false;
        }
        items.push_back(item);
    }
    return true;
}

// Call it once for each frame, in order: it keeps no state and compares frame numbers exactly, so
// a skipped frame loses its presses and releases. "10-40:H" posts key-down at frame 10 and key-up
// at frame 41, with nothing between.
void KeyScript::deliver(int frame, WindowHandle window, int centreX, int centreY) const
{
    // Releases go first so that "5:A 6:A" gives an up and then a new down at frame 6. The modifier
    // is released after its key and pressed before it, so it is held for the key's whole press.
    for (const KeyScriptItem& item : items)
        if (!item.mouseMove && item.lastFrame + 1 == frame) {
            postKey(window, item.key, false, centreX, centreY);
            if (item.modifier) postKey(window, item.modifier, false, centreX, centreY);
        }
    for (const KeyScriptItem& item : items)
        if (!item.mouseMove && item.firstFrame == frame) {
            if (item.modifier) postKey(window, item.modifier, true, centreX, centreY);
            postKey(window, item.key, true, centreX, centreY);
        }
    // Unlike a key, a pointer move over a range is posted again for each of its frames.
    for (const KeyScriptItem& item : items)
        if (item.mouseMove && item.firstFrame <= frame && frame <= item.lastFrame)
            postMessage(window, msgMouseMove, 0, pointAt(centreX + item.dx, centreY + item.dy));
}
