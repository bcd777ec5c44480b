// DisplayList: recording with glNewList / glEndList, replay with glCallList.
#include "geometry/display_list.h"

#include <GL/gl.h>

DisplayList::~DisplayList() { release(); }

void DisplayList::record(const std::function<void()>& draw)
{
    // Released before a new name is asked for, so a failed glGenLists leaves nothing recorded.
    release();
    name = glGenLists(1);
    if (name == 0) return;
    glNewList(name, GL_COMPILE);
    draw();
    glEndList();
}

void DisplayList::call() const
{
    if (name) glCallList(name);
}

void DisplayList::release()
{
    if (name) glDeleteLists(name, 1);
    // At 0, a second release or the destructor deletes nothing more.
    name = 0;
}
