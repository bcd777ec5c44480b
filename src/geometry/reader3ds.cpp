// Reading 3DS files. Every read is bounded by its chunk and every chunk by
// its parent; a handler adds to its chunk's consumed exactly what it reads.
#include "geometry/reader3ds.h"

#include "platform/failure_cause.h"
#include "platform/file_access.h"
#include "platform/platform.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// The nesting at which the walks stop going deeper and skip a child instead. It bounds the
// recursion, so a file of chunks packed inside one another can't use up the stack.
const int maxDepth = 32;

// Puts the path in by plain replacement instead of printf, so a percent sign in the path stays as
// it is. A null path becomes empty text.
std::string withPath(const char* format, const char* path)
{
    std::string text = format;
    size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, path ? path : "");
    return text;
}

uint16_t littleU16(const unsigned char* b) { return uint16_t(b[0] | (b[1] << 8)); }
uint32_t littleU32(const unsigned char* b)
{
    return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}
float littleFloat(const unsigned char* b)
{
    uint32_t bits = littleU32(b);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace

ReadResult Reader3ds::read(ModelData3ds& target, const char* path)
{
    ReadResult result;
    std::FILE* source = openRegularFile(path, "rb");
    if (!source) {
        result.refuse(ReadRefusal::notOpened, openFailureCause(path, errno));
        noteFailureCause(result.cause);
        messageBox(nullptr, withPath("Unable to find the file: %s!", path).c_str(), "Error", boxOk);
        return result;
    }
    result = readFile(target, source, path);
    std::fclose(source);
    return result;
}

ReadResult Reader3ds::readFile(ModelData3ds& target, std::FILE* source, const char* path)
{
    ReadResult result;
    file = source;
    // The walks and loaders reach the file and the model through these two members. They borrow
    // both for the length of this call, and each exit sets them back to null.
    model = &target;
    walkDamaged = false;
    depth = 0;
    Chunk3ds primary;
    // The primary chunk has no parent to be measured against, so its size is taken as written; if
    // it claims more than the file holds, a later read comes up short and sets walkDamaged.
    if (!readChunkHeader(primary, nullptr) || primary.id != 0x4D4D) {
        result.refuse(ReadRefusal::wrongFormat,
                      std::string(path ? path : "") + " is not a 3DS file: it doesn't begin with the main chunk 4D4D");
        noteFailureCause(result.cause);
        messageBox(nullptr, withPath("Unable to load PRIMARY chuck from file: %s!", path).c_str(), "Error", boxOk);
        file = nullptr;
        model = nullptr;
        return result;
    }
    walkTopLevel(primary);

    // What a damaged file left inconsistent is dropped before anything indexes it.
    for (Object3ds& object : target.objects) {
        // Indices come from unsigned 16-bit values, so only the upper end needs a test: with 3
        // vertices a face 0, 1, 3 goes and 0, 1, 2 stays. This waits for the end of the walk
        // because faces may precede their points in the file.
        std::vector<Face3ds> kept;
        kept.reserve(object.faces.size());
        for (const Face3ds& face : object.faces) {
            bool inside = true;
            for (int index : face.vertexIndex) inside = inside && index < object.vertexCount;
            if (inside) kept.push_back(face);
        }
        object.faces.swap(kept);
        object.faceCount = int(object.faces.size());
        // Coordinates are looked up by vertex index, so a list that is too short is dropped whole;
        // a longer one stays.
        if (object.texCoordCount < object.vertexCount) {
            object.texCoords.clear();
            object.texCoordCount = 0;
        }
    }
    buildVertexNormals(target);
    file = nullptr;
    model = nullptr;
    if (walkDamaged)
        result.refuse(ReadRefusal::damaged, "the file is damaged or ends inside a chunk; what came before was read");
    return result;
}

bool Reader3ds::readChunkHeader(Chunk3ds& chunk, const Chunk3ds* parent)
{
    unsigned char header[6];
    size_t got = std::fread(header, 1, sizeof header, file);
    chunk.consumed = uint32_t(got);
    if (got < sizeof header) {
        walkDamaged = true;
        return false;
    }
    chunk.id = littleU16(header);
    chunk.size = littleU32(header + 2);
    // A child must hold its own header and fit in what its parent has left: a parent of 100 bytes
    // with 40 consumed takes a child of 6 to 60. The lower limit also makes every child move the
    // walk forward. Callers ask only while the parent has bytes left, so the subtraction can't
    // wrap.
    if (parent && (chunk.size < sizeof header || chunk.size > parent->size - parent->consumed)) {
        walkDamaged = true;
        return false;
    }
    return true;
}

bool Reader3ds::readBytes(Chunk3ds& chunk, void* destination, uint32_t count)
{
    // The first test guards the second: with consumed beyond size the unsigned difference would
    // wrap to a huge allowance. A refused request reads nothing.
    if (chunk.consumed > chunk.size || count > chunk.size - chunk.consumed) {
        walkDamaged = true;
        return false;
    }
    size_t got = std::fread(destination, 1, count, file);
    chunk.consumed += uint32_t(got);
    if (got < count) {
        walkDamaged = true;
        return false;
    }
    return true;
}

bool Reader3ds::readU16(Chunk3ds& chunk, uint16_t& value)
{
    unsigned char bytes[2];
    if (!readBytes(chunk, bytes, 2)) return false;
    value = littleU16(bytes);
    return true;
}

void Reader3ds::skip(Chunk3ds& chunk)
{
    unsigned char discard[4096];
    // Reads the rest instead of seeking past it, because a seek beyond the end can succeed and
    // hide a file that was cut off. 10000 bytes go in pieces of 4096, 4096 and 1808.
    while (!walkDamaged && chunk.consumed < chunk.size) {
        uint32_t rest = chunk.size - chunk.consumed;
        readBytes(chunk, discard, rest < sizeof discard ? rest : uint32_t(sizeof discard));
    }
}

void Reader3ds::readText(Chunk3ds& chunk, char (&text)[255])
{
    uint32_t rest = chunk.consumed < chunk.size ? chunk.size - chunk.consumed : 0;
    uint32_t kept = rest < 254 ? rest : 254;
    std::memset(text, 0, sizeof text);
    if (readBytes(chunk, text, kept)) skip(chunk);
}

bool Reader3ds::readName(Chunk3ds& chunk, char (&name)[255])
{
    // Byte by byte up to the terminator; a name longer than 254 characters is cut.
    size_t length = 0;
    for (;;) {
        unsigned char c;
        // Each byte is charged to the chunk, so a name without a terminator fails at the chunk's
        // end and can't run into the next chunk.
        if (!readBytes(chunk, &c, 1)) return false;
        if (c == 0) break;
        if (length < 254) name[length++] = char(c);
    }
    name[length] = 0;
    return true;
}

// Parent and child share one file position: a child's bytes are charged to the parent once it has
// been handled, so the next header is read where the child stopped. A failure anywhere sets
// walkDamaged, which ends this loop and the loops of the callers.
void Reader3ds::walkTopLevel(Chunk3ds& parent)
{
    while (!walkDamaged && parent.consumed < parent.size) {
        Chunk3ds child;
        if (!readChunkHeader(child, &parent)) return;
        if (depth >= maxDepth) {
            skip(child);
        } else if (child.id == 0x0002) {
            unsigned char version[4] = {};
            uint32_t rest = child.size - child.consumed;
            // A chunk with fewer than four data bytes leaves the missing ones zero. Only the low
            // 16 bits are compared, and a higher version brings a warning, not a refusal.
            if (readBytes(child, version, rest < 4 ? rest : 4)) skip(child);
            if ((littleU32(version) & 0xFFFF) > 3)
                messageBox(nullptr, "This 3DS file is over version 3 so it may load incorrectly", "Warning", boxOk);
        } else if (child.id == 0x3D3D) {
            // Its children, the mesh version (0x3D3E) among them, are walked
            // like the primary chunk's; the version is skipped as unknown, so
            // a material or object written first is read like any other.
            ++depth;
            walkTopLevel(child);
            --depth;
        } else if (child.id == 0x4000) {
            model->objects.emplace_back();
            model->objectCount = int(model->objects.size());
            size_t object = model->objects.size() - 1;
            if (!readName(child, model->objects[object].name)) return;
            ++depth;
            walkObject(child, object);
            --depth;
        } else if (child.id == 0xAFFF && model->materialCount < ModelData3ds::maxMaterials) {
            // Once maxMaterials is reached the condition fails and the chunk falls to the skip
            // below, so material indices stay under 100.
            model->materials.emplace_back();
            model->materialCount = int(model->materials.size());
            ++depth;
            walkMaterial(child);
            --depth;
        } else {
            skip(child);
        }
        parent.consumed += child.consumed;
    }
}

// A mesh chunk (0x4100) is walked again with the same index, so its lists land in the object that
// encloses it.
void Reader3ds::walkObject(Chunk3ds& parent, size_t objectIndex)
{
    while (!walkDamaged && parent.consumed < parent.size) {
        Chunk3ds child;
        if (!readChunkHeader(child, &parent)) return;
        Object3ds& object = model->objects[objectIndex];
        if (depth >= maxDepth) {
            skip(child);
        } else if (child.id == 0x4100) {
            ++depth;
            walkObject(child, objectIndex);
            --depth;
        } else if (child.id == 0x4110) {
            loadPoints(child, object);
        } else if (child.id == 0x4120) {
            // Returns with the sub-chunks of the face list unread. A chunk of 100 bytes with 5
            // faces consumes 6 + 2 + 40 = 48; the parent is charged 48, and its loop reads the
            // next header from the remaining 52.
            loadTriangles(child, object);
        } else if (child.id == 0x4130) {
            loadMaterialGroup(child, object);
        } else if (child.id == 0x4140) {
            loadMapping(child, object);
        } else {
            skip(child);
        }
        parent.consumed += child.consumed;
    }
}

void Reader3ds::walkMaterial(Chunk3ds& parent)
{
    while (!walkDamaged && parent.consumed < parent.size) {
        Chunk3ds child;
        if (!readChunkHeader(child, &parent)) return;
        // The material added last is the one being walked; nothing here adds another, so back() is
        // the same at each nesting level.
        Material3ds& material = model->materials.back();
        if (depth >= maxDepth) {
            skip(child);
        } else if (child.id == 0xA000) {
            readText(child, material.name);
        } else if (child.id == 0xA020) {
            loadColour(child, material);
        } else if (child.id == 0xA200) {
            ++depth;
            walkMaterial(child);
            --depth;
        } else if (child.id == 0xA300) {
            readText(child, material.textureFile);
        } else {
            skip(child);
        }
        parent.consumed += child.consumed;
    }
}

// A 16-bit count, then count records of recordSize bytes. The count is checked
// against the chunk's data before anything is made; records that don't fit
// mark the file walkDamaged.
bool Reader3ds::readCountedRecords(Chunk3ds& chunk, uint32_t recordSize, uint16_t& count,
                                   std::vector<unsigned char>& bytes)
{
    if (!readU16(chunk, count)) return false;
    // The product fits 32 bits: the largest, 65535 * 12, is 786420. Testing it first means a false
    // count reserves no memory.
    if (uint32_t(count) * recordSize > chunk.size - chunk.consumed) {
        walkDamaged = true;
        return false;
    }
    bytes.resize(size_t(count) * recordSize);
    return readBytes(chunk, bytes.data(), uint32_t(bytes.size()));
}

void Reader3ds::loadPoints(Chunk3ds& chunk, Object3ds& object)
{
    uint16_t count = 0;
    std::vector<unsigned char> bytes;
    if (!readCountedRecords(chunk, 12, count, bytes)) return;
    // A second chunk of this kind in one object replaces the list of the first.
    object.vertices.assign(count, Vec3(0, 0, 0));
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* b = &bytes[12 * i];
        object.vertices[i] = Vec3(littleFloat(b), littleFloat(b + 4), littleFloat(b + 8));
    }
    object.vertexCount = count;
    // Data beyond the count is read and discarded.
    skip(chunk);
}

void Reader3ds::loadTriangles(Chunk3ds& chunk, Object3ds& object)
{
    uint16_t count = 0;
    std::vector<unsigned char> bytes;
    if (!readCountedRecords(chunk, 8, count, bytes)) return;
    // A record is four 16-bit values, of which the first three are kept: face 1 takes bytes 8 to
    // 13 and passes over 14 and 15.
    object.faces.assign(count, Face3ds());
    for (size_t i = 0; i < count; ++i)
        for (int k = 0; k < 3; ++k) object.faces[i].vertexIndex[k] = littleU16(&bytes[8 * i + 2 * k]);
    object.faceCount = count;
    // Deliberately no more: the material groups and other sub-chunks stored
    // inside the face list are met by the object walk as children of the mesh.
}

void Reader3ds::loadMaterialGroup(Chunk3ds& chunk, Object3ds& object)
{
    char name[255] = {};
    if (!readName(chunk, name)) return;
    // Searches the materials read so far, so a material that follows later in the file isn't
    // found. Names over 254 characters were cut alike on both sides and still match.
    for (int i = 0; i < model->materialCount; ++i) {
        const Material3ds& material = model->materials[size_t(i)];
        if (std::strcmp(material.name, name) == 0) {
            object.materialIndex = i;
            if (material.textureFile[0]) object.textured = true;
            break;
        }
        object.materialIndex = -1;
    }
    // What follows the name is discarded, so a material holds for the whole object and a later
    // group can replace the choice of an earlier one.
    skip(chunk);
}

void Reader3ds::loadMapping(Chunk3ds& chunk, Object3ds& object)
{
    uint16_t count = 0;
    std::vector<unsigned char> bytes;
    if (!readCountedRecords(chunk, 8, count, bytes)) return;
    // The count isn't compared with the vertices here, as the points may not have been read yet;
    // readFile does that after the walk.
    object.texCoords.assign(count, TexCoord3ds());
    for (size_t i = 0; i < count; ++i)
        object.texCoords[i] = TexCoord3ds{littleFloat(&bytes[8 * i]), littleFloat(&bytes[8 * i + 4])};
    object.texCoordCount = count;
    skip(chunk);
}

void Reader3ds::loadColour(Chunk3ds& chunk, Material3ds& material)
{
    // Deliberately only the first sub-chunk: further colour sub-chunks are met
    // by the material walk and skipped.
    if (chunk.consumed >= chunk.size) return;
    Chunk3ds colour;
    if (!readChunkHeader(colour, &chunk)) return;
    unsigned char rgb[3] = {};
    // Missing bytes stay zero: a sub-chunk with two data bytes gives a third component of 0.
    uint32_t rest = colour.size - colour.consumed;
    if (readBytes(colour, rgb, rest < 3 ? rest : 3)) skip(colour);
    std::memcpy(material.colour, rgb, 3);
    // Charged by hand, since this sub-chunk was read outside a walk's loop; the material walk then
    // continues just behind it.
    chunk.consumed += colour.consumed;
}

void buildVertexNormals(ModelData3ds& model)
{
    for (Object3ds& object : model.objects) {
        size_t vertexCount = size_t(object.vertexCount > 0 ? object.vertexCount : 0);
        if (object.vertices.size() < vertexCount) vertexCount = object.vertices.size();
        std::vector<Vec3> sums(vertexCount, Vec3(0, 0, 0));
        std::vector<int> counts(vertexCount, 0);
        for (const Face3ds& face : object.faces) {
            const int* v = face.vertexIndex;
            bool inside = true;
            for (int k = 0; k < 3; ++k) inside = inside && v[k] >= 0 && size_t(v[k]) < vertexCount;
            if (!inside) continue;
            const Vec3& p0 = object.vertices[size_t(v[0])];
            const Vec3& p1 = object.vertices[size_t(v[1])];
            const Vec3& p2 = object.vertices[size_t(v[2])];
            // These edges give the normal turned away from the counter-clockwise side: (0, 0, 0),
            // (1, 0, 0), (0, 1, 0) yields f = (0, 0, -1). Its length is twice the triangle's area,
            // which is what weights the sum.
            Vec3 u = p0 - p2, w = p2 - p1;
            Vec3 f(u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x);
            // Each distinct vertex of the face once, so the sums follow face order.
            for (int k = 0; k < 3; ++k) {
                bool repeated = (k >= 1 && v[k] == v[0]) || (k == 2 && v[2] == v[1]);
                if (repeated) continue;
                sums[size_t(v[k])] += f;
                ++counts[size_t(v[k])];
            }
        }
        object.normals.assign(vertexCount, Vec3(0, 0, 0));
        for (size_t i = 0; i < vertexCount; ++i) {
            if (counts[i] == 0) continue;
            // The negative divisor turns the sum round, so the example above ends at (0, 0, 1).
            // Dividing by the count itself leaves the direction alone.
            float negative = -float(counts[i]);
            Vec3 n(sums[i].x / negative, sums[i].y / negative, sums[i].z / negative);
            object.normals[i] = n.normalized();
        }
    }
}
