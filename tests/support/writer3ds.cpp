// 3DS fixtures for the geometry tests.
#include "support/writer3ds.h"

#include <cstring>

namespace w3ds {

// Writes the low byte first whatever the host's byte order; every number in a fixture passes
// through here. u16(0x3D3E) gives the bytes 3E 3D. Only the low 16 bits are kept, so counts and
// indices must not exceed 65535.
std::string u16(unsigned value) { return std::string{char(value & 255), char((value >> 8) & 255)}; }
std::string u32(uint32_t value) { return u16(value & 0xFFFF) + u16(value >> 16); }
std::string f32(float value)
{
    uint32_t bits;
    // Copies the bit pattern, where a cast would convert the value: 1.0f becomes 0x3F800000,
    // written as 00 00 80 3F.
    std::memcpy(&bits, &value, 4);
    return u32(bits);
}
// The one-character string is needed because appending a plain "\0" literal would add nothing.
std::string text(const std::string& s) { return s + std::string(1, '\0'); }
// The length counts the 6 header bytes and all nested data, so children must be complete before
// they are wrapped. version(3) has 4 data bytes and a length of 10.
std::string chunk(unsigned id, const std::string& data) { return u16(id) + u32(uint32_t(6 + data.size())) + data; }

std::string primary(const std::string& children) { return chunk(0x4D4D, children); }
std::string version(uint32_t number) { return chunk(0x0002, u32(number)); }
std::string editor(const std::string& children) { return chunk(0x3D3D, meshVersion(3) + children); }
std::string bareEditor(const std::string& children) { return chunk(0x3D3D, children); }
std::string meshVersion(uint32_t number) { return chunk(0x3D3E, u32(number)); }
std::string object(const std::string& name, const std::string& children)
{
    return chunk(0x4000, text(name) + children);
}
std::string mesh(const std::string& children) { return chunk(0x4100, children); }

std::string points(const std::vector<Vec3>& vertices)
{
    std::string data = u16(unsigned(vertices.size()));
    for (const Vec3& v : vertices) data += f32(v.x) + f32(v.y) + f32(v.z);
    return chunk(0x4110, data);
}

std::string faces(const std::vector<std::array<int, 3>>& triangles, const std::string& subChunks)
{
    std::string data = u16(unsigned(triangles.size()));
    // Each triangle takes 8 bytes: three vertex indices and a constant fourth word.
    for (const auto& t : triangles) data += u16(unsigned(t[0])) + u16(unsigned(t[1])) + u16(unsigned(t[2])) + u16(7);
    // The leading count covers the triangles only; sub-chunks start 2 + 8 * count bytes into the
    // data, yet fall within this chunk's length.
    return chunk(0x4120, data + subChunks);
}

std::string materialGroup(const std::string& material, const std::vector<int>& faceList)
{
    std::string data = text(material) + u16(unsigned(faceList.size()));
    for (int f : faceList) data += u16(unsigned(f));
    return chunk(0x4130, data);
}

std::string mapping(const std::vector<std::array<float, 2>>& uv)
{
    std::string data = u16(unsigned(uv.size()));
    for (const auto& p : uv) data += f32(p[0]) + f32(p[1]);
    return chunk(0x4140, data);
}

std::string material(const std::string& children) { return chunk(0xAFFF, children); }
std::string materialName(const std::string& name) { return chunk(0xA000, text(name)); }

std::string diffuse(unsigned char r, unsigned char g, unsigned char b, bool secondSubChunk)
{
    std::string data = chunk(0x0011, std::string{char(r), char(g), char(b)});
    // The second colour is fixed, so a reader that takes it instead of the first shows up whenever
    // the caller passes other values.
    if (secondSubChunk) data += chunk(0x0012, std::string{char(1), char(2), char(3)});
    return chunk(0xA020, data);
}

std::string textureMap(const std::string& file)
{
    return chunk(0xA200, chunk(0x0030, u16(100)) + chunk(0xA300, text(file)) + chunk(0xA351, u16(0)));
}

}  // namespace w3ds
