// Reading a DXF file into a DxfMesh: one pass over the text that picks out the
// 3DFACE entities and passes over everything else line by line.
#include "geometry/dxf_mesh.h"

#include "core/load_error.h"
#include "platform/file_access.h"
#include "platform/platform.h"
#include "textures/texture_loader.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const int groupCodeLimit = 8;
const int lineLimit = 98;
const int numberLimit = 28;

bool is(const char* line, const char* text) { return std::strcmp(line, text) == 0; }

// Leading blanks, an optional sign, then digits up to the first other
// character; no digits gives 0. At most 9 characters, so no overflow.
int parseInteger(const char* text)
{
    while (*text == ' ' || *text == '\t') ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    int value = 0;
    while (*text >= '0' && *text <= '9') value = value * 10 + (*text++ - '0');
    return negative ? -value : value;
}

}  // namespace

DxfMesh::DxfMesh(const char* path)
{
    file = openRegularFile(path, "rb");
    if (!file) {
        loadError = 1;
        return;
    }
    if (!readGroupCode() || !readLine()) return;
    if (groupCode != 0 || !is(line, "SECTION")) {
        messageBox(nullptr, "Chybny zaciatok suboru", "Chyba", boxOk);
        loadError = 1;
        closeFile();
        return;
    }
    for (;;) {
        while (!is(line, "3DFACE") && !is(line, "EOF")) {
            if (!readLine()) {
                // A file without "EOF" still gets the textures of what it held.
                loadLevelTextures();
                return;
            }
        }
        if (is(line, "EOF")) break;
        if (!readFace()) return;
    }
    closeFile();
    loadLevelTextures();
}

DxfMesh::~DxfMesh()
{
    closeFile();
    for (DxfLevel& level : levels)
        if (level.named) glDeleteTextures(1, &level.texture);
}

unsigned int DxfMesh::levelTexture(unsigned int index) const
{
    return index < unsigned(levelCount) ? levels[index].texture : 0;
}

void DxfMesh::closeFile()
{
    if (file) std::fclose(file);
    file = nullptr;
}

void DxfMesh::endOfFile()
{
    messageBox(nullptr, "Predcasny koniec suboru.", "Chyba", boxOk);
    loadError = 1;
    closeFile();
}

bool DxfMesh::readRawLine(char* buffer, int limit)
{
    // Character by character without stream locking: the file is ours alone.
    int count = 0;
    bool any = false;
    while (count <= limit) {
        int c = getc_unlocked(file);
        if (c == EOF) break;
        any = true;
        if (c == '\n') break;
        if (c == '\r') {
            int next = getc_unlocked(file);
            if (next == '\n') break;
            if (next != EOF) std::ungetc(next, file);
        }
        buffer[count++] = char(c);
    }
    buffer[count] = 0;
    return any;
}

bool DxfMesh::readGroupCode()
{
    char buffer[groupCodeLimit + 2];
    if (!file || !readRawLine(buffer, groupCodeLimit)) {
        endOfFile();
        return false;
    }
    groupCode = parseInteger(buffer);
    return true;
}

bool DxfMesh::readLine()
{
    if (!file || !readRawLine(line, lineLimit)) {
        endOfFile();
        return false;
    }
    // Spaces go wherever they stand, so "  8" is "8"; tabs stay.
    char* to = line;
    for (const char* from = line; *from; ++from)
        if (*from != ' ') *to++ = *from;
    *to = 0;
    return true;
}

bool DxfMesh::readNumber(float& value)
{
    char buffer[numberLimit + 2];
    if (!file || !readRawLine(buffer, numberLimit)) {
        endOfFile();
        return false;
    }
    value = std::strtof(buffer, nullptr);
    return true;
}

bool DxfMesh::readFace()
{
    DxfLevel* level = nullptr;
    while (!is(line, "8") && !is(line, "10"))
        if (!readLine()) return false;
    if (is(line, "8")) {
        if (!readLine()) return false;
        // A name longer than the field is cut; it is compared as cut.
        char name[nameLength + 1];
        std::snprintf(name, sizeof name, "%.*s", nameLength, line);
        for (DxfLevel& candidate : levels)
            if (candidate.named && is(candidate.name, name)) {
                level = &candidate;
                break;
            }
        if (!level)
            for (DxfLevel& candidate : levels)
                if (candidate.faceCount == 0) {
                    level = &candidate;
                    std::memcpy(level->name, name, sizeof name);
                    level->named = true;
                    break;
                }
    } else {
        // Faces without a layer share the first level not taken by a layer.
        for (DxfLevel& candidate : levels)
            if (!candidate.named) {
                level = &candidate;
                break;
            }
    }
    if (!level) {
        messageBox(nullptr, "Nie je miesto pre dalsie levely", "ERROR", boxOk);
        closeFile();
        loadError = 1;
        return false;
    }
    while (!is(line, "10"))
        if (!readLine()) return false;

    // The group codes 20, 30, 11, ... 33 are taken to follow in their fixed
    // order, one value line each; their own lines are read, not examined.
    float values[12];
    if (!readNumber(values[0])) return false;
    for (int i = 1; i < 12; ++i)
        if (!readLine() || !readNumber(values[i])) return false;
    DxfFace face;
    for (int k = 0; k < 4; ++k) face.corners[k] = Vec3(values[3 * k], values[3 * k + 1], values[3 * k + 2]);

    Vec3 e1 = face.corners[1] - face.corners[0];
    Vec3 e2 = face.corners[2] - face.corners[1];
    face.normal = cross(e1, e2).normalized();

    level->faces.push_back(face);
    ++level->faceCount;
    return true;
}

void DxfMesh::loadLevelTextures()
{
    for (DxfLevel& level : levels) {
        if (!level.named) continue;
        for (char* c = level.name; *c; ++c)
            if (*c == '_') *c = '.';
        if (!loadTexture(level.name, &level.texture)) level.named = false;
    }
}

void DxfMesh::prepare()
{
    for (int mode = 1; mode <= 2; ++mode) preparedModes[mode - 1].record([this, mode] { drawImmediate(mode); });
}

void DxfMesh::draw(int mode) const
{
    if ((mode == 1 || mode == 2) && preparedModes[mode - 1].recorded())
        preparedModes[mode - 1].call();
    else
        drawImmediate(mode);
}

void DxfMesh::drawImmediate(int mode) const
{
    static const float texCoords[4][2] = {{1, 0}, {0, 0}, {1, 1}, {0, 1}};
    static const int cornerOrder[4] = {1, 0, 2, 3};
    for (const DxfLevel& level : levels) {
        if (level.faceCount == 0) continue;
        if (level.named) {
            glEnable(GL_TEXTURE_2D);
            if (mode == 1) glBindTexture(GL_TEXTURE_2D, level.texture);
        } else {
            glDisable(GL_TEXTURE_2D);
        }
        for (const DxfFace& face : level.faces) {
            glBegin(GL_TRIANGLE_STRIP);
            glNormal3fv(&face.normal.x);
            for (int k = 0; k < 4; ++k) {
                glTexCoord2fv(texCoords[k]);
                glVertex3fv(&face.corners[cornerOrder[k]].x);
            }
            glEnd();
        }
    }
    glEnable(GL_TEXTURE_2D);
}
