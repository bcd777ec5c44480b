// DxfMesh: the 3DFACE entities of a DXF file, sorted into at most 150 levels by
// layer, with a normal per face and a texture per level named by its layer.
#pragma once

#include "geometry/display_list.h"
#include "geometry/read_result.h"
#include "geometry/vec3.h"
#include "textures/texture_loader.h"

#include <cstdio>
#include <string>
#include <vector>

struct DxfFace {
    Vec3 corners[4];
    Vec3 normal;
};

struct DxfLevel {
    std::vector<DxfFace> faces;
    int faceCount = 0;
    char name[32] = {};
    unsigned int texture = 0;
    bool named = false;
};

class DxfMesh {
public:
    static constexpr int levelCount = 150;
    // Longest layer name kept; longer names are cut to their first 31 characters.
    static constexpr int nameLength = 31;
    // Longest line read whole, the format's own limit; characters beyond it
    // are passed over with the rest of their line.
    static constexpr int maxLineLength = 2049;

    // Reads the file and loads the level textures (from data/ unless told
    // otherwise); never aborts (on failure it tells the user where it has a
    // message, sets loadError and records the refusal in readResult).
    explicit DxfMesh(const char* path, const TextureFolder& textures = TextureFolder());
    ~DxfMesh();
    DxfMesh(const DxfMesh&) = delete;
    DxfMesh& operator=(const DxfMesh&) = delete;

    // Texture of level index, or 0 for an index of 150 or more.
    unsigned int levelTexture(unsigned int index) const;
    // Mode 1: each textured level with its own texture; mode 2: textured
    // levels with the caller's binding, untextured levels (in both) with
    // texturing off; mode 3: every level with the caller's binding, as a
    // user's model is mirrored whatever its layers name. Leaves
    // GL_TEXTURE_2D enabled. Replays the prepared lists once prepare() made
    // them, else sends every face as drawImmediate does.
    void draw(int mode) const;
    // Sends every face in immediate mode, one strip per face (what the
    // prepared lists hold).
    void drawImmediate(int mode) const;
    // Records the three modes' drawing of the faces as read now, with the level
    // textures of now, into display lists (deleted with the mesh). The faces
    // and textures must not change afterwards; prepare() again if they do.
    void prepare();

    // How reading went: read, or the first refusal and its cause. A file
    // with no face is read (an empty mesh).
    const ReadResult& readResult() const { return result; }

    DxfLevel levels[levelCount];

private:
    // How reading one face ended: the scan goes on, reading stopped (after its
    // message), or the file ended after the last whole face (textures still load).
    enum class FaceEnd { next, stopped, fileEnded };

    // Each reader returns false after it has reported that the file ended
    // (and closed it); reading stops then.
    bool readGroupCode();
    bool readLine();
    bool readNumber(float& value);
    // Reads a value line that is not used, whatever its length.
    bool skipValue();
    // Reads one 3DFACE (line buffer holds "3DFACE") pair by pair up to the
    // next group code 0, whose value is left in the line buffer.
    FaceEnd readFace();
    // Appends a face to the level of its layer (or the unnamed level); false
    // after the message when no level is left.
    bool addFace(const DxfFace& face, const char* layer);
    // Reads one line into buffer (limit + 1 characters), without its line
    // end, keeping at most its first `limit` characters; false at the end of
    // the file.
    bool readRawLine(char* buffer, int limit);
    // Reads the next stretch of the file into readBuffer; false at its end.
    bool refillReadBuffer();
    void endOfFile();
    // Records the refusal, sets loadError and closes the file.
    void refuse(ReadRefusal refusal, const std::string& cause);
    void closeFile();
    void loadLevelTextures();

    DisplayList preparedModes[3];  // modes 1, 2 and 3
    TextureFolder textureFolder;
    ReadResult result;
    std::FILE* file = nullptr;
    // The file read ahead in large pieces: bytes [readAt, readEnd) are not taken yet.
    std::vector<char> readBuffer;
    size_t readAt = 0, readEnd = 0;
    std::string sourcePath;  // for messages
    long lineNumber = 0;     // lines read so far
    char line[maxLineLength + 1] = {};
    int groupCode = 0;
};
