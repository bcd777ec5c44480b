// The display list names alive now: GL hands out a free block above the
// highest name in use, so a fresh name bounds the search.
#include "support/live_lists.h"

#include <GL/gl.h>

std::set<unsigned int> liveDisplayLists()
{
    unsigned int fresh = glGenLists(1);
    glDeleteLists(fresh, 1);
    std::set<unsigned int> names;
    for (unsigned int name = 1; name < fresh + 64; ++name)
        if (glIsList(name)) names.insert(name);
    return names;
}
