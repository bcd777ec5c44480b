// Reading a DXF file into a DxfMesh: one pass over the text that picks out the
// 3DFACE entities and passes over everything else line by line. A face is read
// by its group codes, so corners may come in any order.
#include "geometry/dxf_mesh.h"

#include "core/load_error.h"
#include "geometry/decimal_number.h"
#include "platform/failure_cause.h"
#include "platform/file_access.h"
#include "platform/platform.h"
#include "textures/texture_loader.h"

#include <GL/gl.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool is(const char* line, const char* text) { return std::strcmp(line, text) == 0; }

// Leading blanks, an optional sign, then digits up to the first other
// character; no digits gives 0. At most 9 digits are taken, so a line of
// digits as long as a line may be cannot overflow.
int parseInteger(const char* text)
{
    while (*text == ' ' || *text == '\t') ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    int value = 0;
    for (int taken = 0; taken < 9 && *text >= '0' && *text <= '9'; ++taken) value = value * 10 + (*text++ - '0');
    return negative ? -value : value;
}

// A group-code line (spaces already removed): an optional sign and one to
// nine digits, nothing else; a tab stays part of the line, as in every
// comparison. Anything else means the lines of an entity are no longer in pairs.
bool parseGroupCode(const char* text, int& code)
{
    const char* start = text;
    if (*text == '-' || *text == '+') ++text;
    const char* digits = text;
    while (*text >= '0' && *text <= '9') ++text;
    if (text == digits || text - digits > 9 || *text) return false;
    code = parseInteger(start);
    return true;
}

}  // namespace

DxfMesh::DxfMesh(const char* path, const TextureFolder& textures)
    : textureFolder(textures), sourcePath(path ? path : "")
{
    file = openRegularFile(path, "rb");
    if (!file) {
        // No box of its own: the scene's box gives this cause.
        const std::string cause = openFailureCause(path, errno);
        noteFailureCauseUnlessPending(cause);
        refuse(ReadRefusal::notOpened, cause);
        return;
    }
    // Comment pairs (group code 999) before the first section are passed over.
    if (!readGroupCode()) return;
    while (groupCode == 999)
        if (!skipValue() || !readGroupCode()) return;
    if (!readLine()) return;
    if (groupCode != 0 || !is(line, "SECTION")) {
        const std::string cause =
            std::string(path ? path : "") + " is not a DXF file: it doesn't begin with 0 / SECTION";
        noteFailureCause(cause);
        messageBox(nullptr, "Chybny zaciatok suboru", "Chyba", boxOk);
        refuse(ReadRefusal::wrongFormat, cause);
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
        FaceEnd end = readFace();
        if (end == FaceEnd::stopped) return;
        if (end == FaceEnd::fileEnded) {
            loadLevelTextures();
            return;
        }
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

void DxfMesh::refuse(ReadRefusal refusal, const std::string& cause)
{
    result.refuse(refusal, cause);
    loadError = 1;
    closeFile();
}

void DxfMesh::endOfFile()
{
    const std::string cause = "a DXF file ends in the middle of a group";
    noteFailureCause(cause);
    messageBox(nullptr, "Predcasny koniec suboru.", "Chyba", boxOk);
    refuse(ReadRefusal::endedEarly, cause);
}

bool DxfMesh::refillReadBuffer()
{
    constexpr size_t readPiece = 64 * 1024;
    if (!file) return false;
    if (readBuffer.empty()) readBuffer.resize(readPiece);
    readAt = 0;
    readEnd = std::fread(readBuffer.data(), 1, readBuffer.size(), file);
    return readEnd > 0;
}

bool DxfMesh::readRawLine(char* buffer, int limit)
{
    // The line is looked for in the bytes read ahead, so each byte is looked
    // at once. A line ends at LF, CR LF or a CR alone; what it holds beyond
    // the limit is passed over, never read as a line of its own.
    int count = 0;
    bool any = false;
    for (;;) {
        if (readAt == readEnd && !refillReadBuffer()) break;
        any = true;
        const char* const from = readBuffer.data() + readAt;
        const char* const end = readBuffer.data() + readEnd;
        const char* stop = from;
        while (stop < end && *stop != '\n' && *stop != '\r') ++stop;
        const int kept = static_cast<int>(std::min<ptrdiff_t>(stop - from, limit - count));
        std::memcpy(buffer + count, from, static_cast<size_t>(kept));
        count += kept;
        readAt = static_cast<size_t>(stop - readBuffer.data());
        if (stop == end) continue;  // the line goes on in the next piece
        ++readAt;
        if (*stop == '\r' && (readAt < readEnd || refillReadBuffer()) && readBuffer[readAt] == '\n') ++readAt;
        break;
    }
    buffer[count] = 0;
    if (any) ++lineNumber;
    return any;
}

bool DxfMesh::readGroupCode()
{
    char buffer[maxLineLength + 1];
    if (!file || !readRawLine(buffer, maxLineLength)) {
        endOfFile();
        return false;
    }
    groupCode = parseInteger(buffer);
    return true;
}

bool DxfMesh::readLine()
{
    if (!file || !readRawLine(line, maxLineLength)) {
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
    char buffer[maxLineLength + 1];
    if (!file || !readRawLine(buffer, maxLineLength)) {
        endOfFile();
        return false;
    }
    value = decimalNumber(buffer, buffer + std::strlen(buffer));
    return true;
}

bool DxfMesh::skipValue()
{
    char nothing[1];
    if (!file || !readRawLine(nothing, 0)) {
        endOfFile();
        return false;
    }
    return true;
}

DxfMesh::FaceEnd DxfMesh::readFace()
{
    // Each corner value goes to the corner and axis its code names (10..13 x,
    // 20..23 y, 30..33 z). The layer counts when it comes before the first
    // corner value. Files that write the codes in their usual order read as
    // they always did.
    char layer[nameLength + 1] = {};
    bool hasLayer = false;
    bool cornerSeen = false;
    float values[4][3] = {};
    bool given[4][3] = {};
    auto allGiven = [&given] {
        for (auto& corner : given)
            for (bool axis : corner)
                if (!axis) return false;
        return true;
    };
    auto build = [&values](DxfFace& face) {
        for (int k = 0; k < 4; ++k) face.corners[k] = Vec3(values[k][0], values[k][1], values[k][2]);
        Vec3 e1 = face.corners[1] - face.corners[0];
        Vec3 e2 = face.corners[2] - face.corners[1];
        face.normal = cross(e1, e2).normalized();
    };
    for (;;) {
        if (!readLine()) {
            // The file ended between pairs: a face with all twelve values is kept.
            if (!allGiven()) return FaceEnd::stopped;
            DxfFace face;
            build(face);
            return addFace(face, hasLayer ? layer : nullptr) ? FaceEnd::fileEnded : FaceEnd::stopped;
        }
        int code = 0;
        // A line that is no group code: the pairs are lost. A face with all
        // twelve values is kept, any other dropped; the scan goes on from this line.
        if (!parseGroupCode(line, code)) {
            if (!allGiven()) {
                std::fprintf(stderr,
                             "lumivane: warning: %s: line %ld, \"%.40s\", is no group code: the lines of a 3DFACE "
                             "are out of step, and the face is left out\n",
                             sourcePath.c_str(), lineNumber, line);
                return FaceEnd::next;
            }
            DxfFace face;
            build(face);
            return addFace(face, hasLayer ? layer : nullptr) ? FaceEnd::next : FaceEnd::stopped;
        }
        if (code == 0) break;
        int axis = code / 10 - 1, corner = code % 10;
        if (code >= 10 && code <= 33 && axis <= 2 && corner <= 3) {
            float value = 0;
            if (!readNumber(value)) return FaceEnd::stopped;
            values[corner][axis] = value;
            given[corner][axis] = true;
            cornerSeen = true;
        } else if (code == 8 && !cornerSeen && !hasLayer) {
            if (!readLine()) return FaceEnd::stopped;
            // A name longer than the field is cut; it is compared as cut.
            const size_t kept = strnlen(line, nameLength);
            std::memcpy(layer, line, kept);
            layer[kept] = 0;
            hasLayer = true;
        } else if (!skipValue()) {
            return FaceEnd::stopped;
        }
    }

    // The entity ended. Its first three corners must be there (an axis not
    // given is 0); a missing fourth corner is the third, as DXF defines it.
    bool corners[4];
    for (int k = 0; k < 4; ++k) corners[k] = given[k][0] || given[k][1] || given[k][2];
    if (corners[0] && corners[1] && corners[2]) {
        if (!corners[3])
            for (int a = 0; a < 3; ++a) values[3][a] = values[2][a];
        DxfFace face;
        build(face);
        if (!addFace(face, hasLayer ? layer : nullptr)) return FaceEnd::stopped;
    } else {
        std::fprintf(stderr,
                     "lumivane: warning: %s: the 3DFACE ending at line %ld lacks its first, second or third corner "
                     "and is left out\n",
                     sourcePath.c_str(), lineNumber - 1);
    }
    // The next entity's name, for the scan.
    return readLine() ? FaceEnd::next : FaceEnd::fileEnded;
}

bool DxfMesh::addFace(const DxfFace& face, const char* layer)
{
    DxfLevel* level = nullptr;
    if (layer) {
        for (DxfLevel& candidate : levels)
            if (candidate.named && is(candidate.name, layer)) {
                level = &candidate;
                break;
            }
        if (!level)
            for (DxfLevel& candidate : levels)
                if (candidate.faceCount == 0) {
                    level = &candidate;
                    std::memcpy(level->name, layer, nameLength + 1);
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
        const std::string cause =
            "a DXF file has faces on more layers than the mesh holds (" + std::to_string(levelCount) + ")";
        noteFailureCause(cause);
        messageBox(nullptr, "Nie je miesto pre dalsie levely", "ERROR", boxOk);
        refuse(ReadRefusal::noLevelLeft, cause);
        return false;
    }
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
        if (!textureFolder.load) continue;
        if (textureFolder.userFiles && hasImageExtension(level.name) &&
            findTextureFile(textureFolder.path, level.name).empty()) {
            std::fprintf(stderr,
                         "lumivane: warning: the layer's picture %s is not in %s; the layer is drawn untextured\n",
                         level.name, textureFolder.path.empty() ? "the working directory" : textureFolder.path.c_str());
            level.named = false;
            continue;
        }
        if (!loadTextureIn(textureFolder, level.name, &level.texture)) level.named = false;
    }
}

void DxfMesh::prepare()
{
    for (int mode = 1; mode <= 3; ++mode) preparedModes[mode - 1].record([this, mode] { drawImmediate(mode); });
}

void DxfMesh::draw(int mode) const
{
    if (mode >= 1 && mode <= 3 && preparedModes[mode - 1].recorded())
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
        if (level.named || mode == 3) {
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
