// 3DS chunks, little-endian: identifier, size of the whole chunk, data or children.
#include "file3ds.h"

#include <cstdint>
#include <cstring>

namespace {

// Builds a 3DS file from the inside out, as strings wrapped in strings. The small helpers turn
// numbers and names into bytes, and each chunk call puts an identifier and a size in front of
// finished contents. Since the size counts those contents, children must be complete before their
// parent is made, up to the outermost 0x4D4D.
std::string u16(unsigned v) { return std::string{char(v & 255), char((v >> 8) & 255)}; }
std::string u32(uint32_t v) { return u16(v & 0xFFFF) + u16(v >> 16); }
std::string f32(double value)
{
    float f = float(value);
    uint32_t bits;
    // Takes the bit pattern, not the numeric value: 1.0 becomes 0x3F800000.
    std::memcpy(&bits, &f, 4);
    return u32(bits);
}
std::string text(const std::string& s) { return s + std::string(1, '\0'); }
// The 6 is the header itself, two bytes of identifier and four of size, so a chunk holding one u16
// has size 8.
std::string chunk(unsigned id, const std::string& data) { return u16(id) + u32(uint32_t(6 + data.size())) + data; }

}  // namespace

std::string file3ds(const std::string& objectName, const TeapotMesh& mesh, const Material& material)
{
    // Counts and vertex indices are stored in 16 bits, and u16 drops higher bits: 65536 would be
    // written as 0.
    if (mesh.vertices.size() > 65535 || mesh.triangles.size() > 65535) return {};
    std::string points = u16(unsigned(mesh.vertices.size()));
    for (const Vec& v : mesh.vertices) points += f32(v.x) + f32(v.y) + f32(v.z);
    std::string uv = u16(unsigned(mesh.texCoords.size()));
    for (const auto& t : mesh.texCoords) uv += f32(t[0]) + f32(t[1]);
    std::string faces = u16(unsigned(mesh.triangles.size()));
    std::string group = text(material.name) + u16(unsigned(mesh.triangles.size()));
    for (size_t i = 0; i < mesh.triangles.size(); ++i) {
        const auto& t = mesh.triangles[i];
        // Flags: edges AB, BC and CA visible.
        faces += u16(unsigned(t[0])) + u16(unsigned(t[1])) + u16(unsigned(t[2])) + u16(7);
        group += u16(unsigned(i));
    }
    // The material group is nested inside the face chunk, behind the face array, so its bytes
    // count towards the size of 0x4120.
    std::string triMesh = chunk(0x4110, points) + chunk(0x4140, uv) + chunk(0x4120, faces + chunk(0x4130, group));
    std::string diffuse = chunk(0x0011, std::string(reinterpret_cast<const char*>(material.diffuse), 3));
    std::string map = chunk(0x0030, u16(100)) + chunk(0xA300, text(material.textureFile));
    std::string materialChunk =
        chunk(0xAFFF, chunk(0xA000, text(material.name)) + chunk(0xA020, diffuse) + chunk(0xA200, map));
    std::string editor =
        chunk(0x3D3E, u32(3)) + materialChunk + chunk(0x4000, text(objectName) + chunk(0x4100, triMesh));
    return chunk(0x4D4D, chunk(0x0002, u32(3)) + chunk(0x3D3D, editor));
}
