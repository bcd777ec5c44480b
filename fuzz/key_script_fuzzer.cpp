// The key script of --keys: a script either parses into items that keep
// their promises or is refused with a reason and no items.
#include "fuzz_support.h"

#include "app/key_script.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    KeyScript script;
    std::string error;
    if (!script.parse(std::string(reinterpret_cast<const char*>(data), size), error)) {
        FUZZ_CHECK(script.items.empty());
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    for (const KeyScriptItem& item : script.items) {
        FUZZ_CHECK(item.firstFrame >= 1);
        FUZZ_CHECK(item.lastFrame >= item.firstFrame);
        FUZZ_CHECK(item.modifier == 0 || item.modifier == vkShift || item.modifier == vkControl);
        FUZZ_CHECK(item.mouseMove || item.key != 0);
    }
    return 0;
}
