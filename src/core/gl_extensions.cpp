// Extension and version queries of the current GL context.
#include "core/gl_extensions.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstring>
#include <string>

// Answers questions about the current GL context by parsing the strings glGetString returns, so a
// context must be current when the queries run. detectEdgeClamp rewrites the extension string one
// name per line for hasExtension and keeps its answer in edgeClampAvailable, which stays false
// until then. The other queries ask GL afresh at each call and store nothing.
bool edgeClampAvailable = false;

bool hasExtension(const char* extensionList, const char* name)
{
    if (!extensionList || !name) return false;
    size_t nameLength = std::strlen(name);
    const char* line = extensionList;
    for (;;) {
        const char* end = std::strchr(line, '\n');
        size_t length = end ? size_t(end - line) : std::strlen(line);
        // The lengths are compared first, so a name that is only the beginning of a longer
        // extension doesn't match.
        if (length == nameLength && std::strncmp(line, name, length) == 0) return true;
        if (!end) return false;
        line = end + 1;
    }
}

void detectEdgeClamp()
{
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    std::string extensionList = extensions ? extensions : "";
    for (char& c : extensionList)
        if (c == ' ') c = '\n';
    const char* names[] = {"GL_SGIS_texture_edge_clamp", "GL_SGI_texture_edge_clamp", "GL_EXT_texture_edge_clamp"};
    // Cleared first, so a call for a new context doesn't keep the previous context's answer.
    edgeClampAvailable = false;
    for (const char* name : names)
        if (hasExtension(extensionList.c_str(), name)) {
            edgeClampAvailable = true;
            break;
        }
}

bool extensionListed(const char* name)
{
    const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!list) return false;
    const size_t length = std::strlen(name);
    for (const char* at = list; (at = std::strstr(at, name)) != nullptr; at += length) {
        // strstr also finds the name inside longer words, so both neighbours are checked; at[-1]
        // is read only past the start of the list.
        bool startsWord = at == list || at[-1] == ' ';
        bool endsWord = at[length] == ' ' || at[length] == '\0';
        if (startsWord && endsWord) return true;
    }
    return false;
}

int glMajorVersion()
{
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0;
    // Reading stops at the first non-digit, so "2.1" gives 2.
    if (version && std::sscanf(version, "%d", &major) != 1) major = 0;
    return major;
}

bool cubeMapsAvailable()
{
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0, minor = 0;
    if (version && std::sscanf(version, "%d.%d", &major, &minor) == 2 && (major > 1 || (major == 1 && minor >= 3)))
        return true;
    return extensionListed("GL_ARB_texture_cube_map") || extensionListed("GL_EXT_texture_cube_map");
}
