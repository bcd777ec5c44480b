// Shared parts of the fuzz harnesses.
#include "fuzz_support.h"

#include "core/context_window.h"
#include "core/load_error.h"
#include "platform/platform_fake.h"

#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <string>

// Gives the harnesses their set-up and their way to fail. The scratch directory and the GL context
// are made once and kept in function statics from input to input, while the input file is written
// anew for each. Trouble in the set-up aborts just as a broken promise does.
void fuzzFailure(const char* condition, const char* file, int line)
{
    std::fprintf(stderr, "fuzz: promise broken at %s:%d: %s\n", file, line, condition);
    std::abort();
}

const char* writeFuzzInput(const char* name, const uint8_t* data, size_t size)
{
    static bool ready = false;
    if (!ready) {
        // A writable array, because mkdtemp puts the final name into it for chdir.
        char pattern[] = "/tmp/lumivane-fuzz-XXXXXX";
        if (!mkdtemp(pattern) || chdir(pattern) != 0 || mkdir("data", 0700) != 0) {
            std::perror("fuzz: scratch directory");
            std::abort();
        }
        ready = true;
    }
    std::FILE* file = std::fopen(name, "wb");
    // An empty input may come without bytes at all (a null pointer).
    if (!file || (size && std::fwrite(data, 1, size, file) != size) || std::fclose(file) != 0) {
        std::perror("fuzz: input file");
        std::abort();
    }
    return name;
}

void ensureFuzzGlContext()
{
    static ContextWindow made;
    if (made.glContext) return;
    if (!openPlainContextWindow(256, 256, true, made)) std::abort();
}

void resetFuzzState()
{
    fakeReset();
    loadError = 0;
}
