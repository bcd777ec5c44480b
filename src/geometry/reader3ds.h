// The 3DS reader: a byte-counted walk over the chunk tree of a 3DS file that
// fills a ModelData3ds with objects and materials, then smooth vertex normals.
#pragma once

#include "geometry/read_result.h"
#include "geometry/vec3.h"

#include <cstdint>
#include <cstdio>
#include <vector>

// Bookkeeping of one chunk being read: consumed counts its bytes read so far,
// header included.
struct Chunk3ds {
    uint16_t id = 0;
    uint32_t size = 0;
    uint32_t consumed = 0;
};

struct Face3ds {
    int vertexIndex[3] = {};
};

struct TexCoord3ds {
    float u = 0, v = 0;
};

struct Object3ds {
    int vertexCount = 0;
    int faceCount = 0;
    int texCoordCount = 0;
    int materialIndex = 0;  // into materials, or -1 when the material group names no known material
    bool textured = false;  // a material group named a material with a texture file
    char name[255] = {};
    std::vector<Vec3> vertices;
    std::vector<Vec3> normals;           // unit length, one per vertex, filled after reading
    std::vector<TexCoord3ds> texCoords;  // indexed by vertex index
    std::vector<Face3ds> faces;
};

struct Material3ds {
    char name[255] = {};
    char textureFile[255] = {};
    unsigned char colour[3] = {};
};

struct ModelData3ds {
    // Materials beyond this many are skipped whole: their chunks are passed over.
    static constexpr int maxMaterials = 100;

    int objectCount = 0;
    int materialCount = 0;
    std::vector<Material3ds> materials;
    std::vector<Object3ds> objects;
};

class Reader3ds {
public:
    // Reads the file into model (expected empty), then builds the vertex
    // normals. Failures are told in message boxes; the model keeps what was read.
    //
    // A damaged file (a chunk smaller than its header or larger than what its
    // parent has left, a file that ends inside a chunk, a count larger than
    // its chunk's data, a name without its terminator) ends the walk at that
    // point: everything read before stays. After the walk, faces that name a
    // vertex at or beyond vertexCount are dropped, and texture coordinates
    // fewer than the vertices are dropped, so drawing never reads past an array.
    //
    // Returns what happened: read, or refused (not opened, no primary chunk,
    // damaged) with the cause.
    ReadResult read(ModelData3ds& model, const char* path);
    // The same on a file opened by the caller (who closes it), such as a
    // memory buffer through fmemopen; path only names it in messages.
    ReadResult readFile(ModelData3ds& model, std::FILE* source, const char* path);

private:
    bool readChunkHeader(Chunk3ds& chunk, const Chunk3ds* parent);
    bool readBytes(Chunk3ds& chunk, void* destination, uint32_t count);
    bool readU16(Chunk3ds& chunk, uint16_t& value);
    bool readCountedRecords(Chunk3ds& chunk, uint32_t recordSize, uint16_t& count, std::vector<unsigned char>& bytes);
    void skip(Chunk3ds& chunk);
    // Reads the rest of the chunk: its first bytes into text (cut to 254
    // characters and terminated), the others are discarded.
    void readText(Chunk3ds& chunk, char (&text)[255]);
    bool readName(Chunk3ds& chunk, char (&name)[255]);

    void walkTopLevel(Chunk3ds& parent);
    void walkObject(Chunk3ds& parent, size_t object);
    void walkMaterial(Chunk3ds& parent);

    void loadPoints(Chunk3ds& chunk, Object3ds& object);
    void loadTriangles(Chunk3ds& chunk, Object3ds& object);
    void loadMaterialGroup(Chunk3ds& chunk, Object3ds& object);
    void loadMapping(Chunk3ds& chunk, Object3ds& object);
    void loadColour(Chunk3ds& chunk, Material3ds& material);

    std::FILE* file = nullptr;
    ModelData3ds* model = nullptr;
    bool walkDamaged = false;  // the walk ends at once
    int depth = 0;             // nesting of walks; deeper chunks are skipped
};

// Smooth unit normals for every vertex of every object: the area-weighted sum
// of the normals of its faces, pointing to the side from which their corners
// run counter-clockwise. Linear in faces plus vertices; each vertex sums its
// faces in face order, a face naming it twice counts once. A vertex in no face
// (or whose sum has no length) gets (0, 0, 0). Indices outside the vertices are ignored.
void buildVertexNormals(ModelData3ds& model);
