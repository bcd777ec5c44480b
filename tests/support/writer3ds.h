// A small 3DS writer for the geometry tests: chunks are strings of bytes,
// nested by concatenation.
#pragma once

#include "geometry/vec3.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace w3ds {

std::string u16(unsigned value);
std::string u32(uint32_t value);
std::string f32(float value);
std::string text(const std::string& s);  // with its terminator
std::string chunk(unsigned id, const std::string& data);

std::string primary(const std::string& children);
std::string version(uint32_t number);
// Editor chunk with its mesh-version child first.
std::string editor(const std::string& children);
// Editor chunk holding only the given children (no mesh version, or one placed by the caller).
std::string bareEditor(const std::string& children);
std::string meshVersion(uint32_t number);
std::string object(const std::string& name, const std::string& children);
std::string mesh(const std::string& children);
std::string points(const std::vector<Vec3>& vertices);
// Face list; sub-chunks (material groups) are stored inside it, as 3DS does.
std::string faces(const std::vector<std::array<int, 3>>& triangles, const std::string& subChunks = "");
std::string materialGroup(const std::string& material, const std::vector<int>& faceList = {});
std::string mapping(const std::vector<std::array<float, 2>>& uv);
std::string material(const std::string& children);
std::string materialName(const std::string& name);
// Diffuse colour with a 24-bit colour sub-chunk (and optionally a second one).
std::string diffuse(unsigned char r, unsigned char g, unsigned char b, bool secondSubChunk = false);
std::string textureMap(const std::string& file);

}  // namespace w3ds
