// LiveSphereMap: the cast runs on the frame's own thread and the row pool's
// helpers, while the software GL's drawing threads wait for the frame's
// first draw; so the frame pays the cast's time and shows its own map.
#include "raycast/live_sphere_map.h"

#include <GL/gl.h>

#include <algorithm>

LiveSphereMap::LiveSphereMap(std::unique_ptr<MapEnvironment> environment, int size)
    : environment(std::move(environment)), size(size), map(static_cast<size_t>(size) * size * 3, 0)
{
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, size, size, 0, GL_RGB, GL_UNSIGNED_BYTE, map.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
}

LiveSphereMap::~LiveSphereMap() { glDeleteTextures(1, &texture_); }

unsigned int LiveSphereMap::update(const MapTurn& turn)
{
    glBindTexture(GL_TEXTURE_2D, texture_);
    // A camera that has not turned needs no new map.
    if (haveMap && std::equal(&turn.m[0][0], &turn.m[0][0] + 9, &lastTurn.m[0][0])) return texture_;
    castSphereMap(*environment, size, Vec3(0, 0, 0), turn, map.data());
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, size, size, GL_RGB, GL_UNSIGNED_BYTE, map.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    ++uploads_;
    lastTurn = turn;
    haveMap = true;
    return texture_;
}
