// The committed model files in data/: the DXF solids and the environment cube
// read back as meshes with their faces, outward normals and layout; the teapot
// as one welded, consistently turned object with smooth outward normals.
#include "app/gl_window.h"
#include "core/load_error.h"
#include "geometry/dxf_mesh.h"
#include "geometry/reader3ds.h"
#include "platform/platform_fake.h"
#include "support/gl_test_context.h"
#include "support/scratch_directory.h"
#include "textures/texture_loader.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float length(const Vec3& a) { return std::sqrt(dot(a, a)); }
bool same(const Vec3& a, const Vec3& b, float tol = 1e-5f) { return length(a - b) < tol; }

// Edges of a closed surface: each used once in each direction.
template <typename Key>
void expectClosedAndConsistent(const std::map<std::pair<Key, Key>, int>& directed)
{
    for (const auto& [edge, count] : directed) {
        EXPECT_EQ(count, 1) << "an edge runs the same way in two faces";
        auto back = directed.find({edge.second, edge.first});
        EXPECT_TRUE(back != directed.end()) << "an edge with one face";
    }
}

class DataFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureGlContext();
        fakeReset();
        loadError = 0;
    }
};

// Whether a level naming the image can be textured: the image is there and
// loadTexture makes textures (it is a silent stub until the texture loaders exist).
bool imageLoadable(const char* file)
{
    unsigned int texture = 0;
    if (!loadTexture(file, &texture, nullptr)) return false;
    glDeleteTextures(1, &texture);
    fakeReset();
    return true;
}

}  // namespace

TEST_F(DataFiles, Solids)
{
    const float a = 2.0f / 3;  // the cross's half edge
    auto insideCross = [a](const Vec3& p) {
        float c[3] = {std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)};
        for (int axis = 0; axis < 3; ++axis) {
            bool arm = c[axis] <= 3 * a && c[(axis + 1) % 3] <= a && c[(axis + 2) % 3] <= a;
            if (arm) return true;
        }
        return false;
    };
    struct Case {
        const char* path;
        int faces;
        bool triangles;
        float radius;                             // farthest corner
        std::function<bool(const Vec3&)> inside;  // null: convex, the origin inside
    } cases[] = {
        {"data/Tetrahedron_4.dxf", 4, true, 2, nullptr},
        {"data/Hexahedron_6.dxf", 6, false, 2, nullptr},
        {"data/Octahedron_8.dxf", 8, true, 2, nullptr},
        {"data/Icosahedron_20.dxf", 20, true, 2, nullptr},
        {"data/6kriz.dxf", 30, false, a * std::sqrt(11.0f), insideCross},
    };
    bool textured = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        fakeReset();
        DxfMesh mesh(c.path);
        EXPECT_TRUE(fakeMessageBoxes().empty());
        EXPECT_EQ(loadError, 0);
        const DxfLevel& level = mesh.levels[0];
        EXPECT_STREQ(level.name, "chrome.bmp");
        ASSERT_EQ(level.faceCount, c.faces);
        EXPECT_EQ(mesh.levels[1].faceCount, 0);
        textured = textured || level.named;
        if (level.named) {
            EXPECT_TRUE(glIsTexture(mesh.levelTexture(0)));
        }

        float farthest = 0, edge = -1;
        std::map<std::pair<std::string, std::string>, int> directed;
        auto key = [](const Vec3& p) {
            char text[64];
            std::snprintf(text, sizeof text, "%.4f %.4f %.4f", p.x + 0.0, p.y + 0.0, p.z + 0.0);
            return std::string(text);
        };
        for (const DxfFace& f : level.faces) {
            int corners = c.triangles ? 3 : 4;
            if (c.triangles) {
                EXPECT_TRUE(same(f.corners[3], f.corners[2])) << "triangle's fourth corner";
            }
            EXPECT_NEAR(length(f.normal), 1, 1e-5);
            Vec3 centre(0, 0, 0);
            for (int k = 0; k < corners; ++k) {
                centre += f.corners[k] * (1.0f / corners);
                farthest = std::max(farthest, length(f.corners[k]));
                const Vec3& from = f.corners[k];
                const Vec3& to = f.corners[(k + 1) % corners];
                // Regular faces: every edge as long as the first.
                if (edge < 0) edge = length(to - from);
                EXPECT_NEAR(length(to - from), edge, 1e-4);
                EXPECT_NEAR(dot(to - from, f.normal), 0, 1e-4) << "planar";
                ++directed[{key(from), key(to)}];
            }
            // Outward: a step along the normal leaves the solid, a step against it enters.
            if (c.inside) {
                EXPECT_FALSE(c.inside(centre + f.normal * 0.01f));
                EXPECT_TRUE(c.inside(centre - f.normal * 0.01f));
            } else {
                EXPECT_GT(dot(f.normal, centre), 0);
            }
        }
        EXPECT_NEAR(farthest, c.radius, 1e-4);
        expectClosedAndConsistent(directed);
    }
    if (imageLoadable("chrome.bmp") && !textured) ADD_FAILURE() << "data/chrome.bmp exists but no level got it";
}

TEST_F(DataFiles, WrittenAsDxfR12)
{
    for (const char* path : {"data/Tetrahedron_4.dxf", "data/6kriz.dxf", "data/environment_jpg.dxf"}) {
        SCOPED_TRACE(path);
        std::string text = readWholeFile(path);
        EXPECT_EQ(text.rfind("  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$ACADVER\r\n  1\r\nAC1009\r\n", 0), 0u);
        EXPECT_NE(text.find("  2\r\nTABLES\r\n  0\r\nTABLE\r\n  2\r\nLAYER\r\n"), std::string::npos);
        EXPECT_NE(text.find("  2\r\nENTITIES\r\n  0\r\n3DFACE\r\n  8\r\n"), std::string::npos);
        EXPECT_EQ(text.substr(text.size() - 10), "  0\r\nEOF\r\n");
    }
}

TEST_F(DataFiles, EnvironmentCube)
{
    DxfMesh mesh("data/environment_jpg.dxf");
    EXPECT_TRUE(fakeMessageBoxes().empty());
    EXPECT_EQ(loadError, 0);
    // Where each image's (s, t) falls, seen from inside the cube, upright and unmirrored.
    struct Side {
        const char* name;
        std::function<bool(const Vec3&)> onFace;
        std::function<void(const Vec3&, float&, float&)> st;
    } sides[] = {
        {"back.jpg", [](const Vec3& p) { return p.z == 1; },
         [](const Vec3& p, float& s, float& t) { s = (1 - p.x) / 2, t = (p.y + 1) / 2; }},
        {"top.jpg", [](const Vec3& p) { return p.y == 1; },
         [](const Vec3& p, float& s, float& t) { s = (p.x + 1) / 2, t = (p.z + 1) / 2; }},
        {"down.jpg", [](const Vec3& p) { return p.y == -1; },
         [](const Vec3& p, float& s, float& t) { s = (p.x + 1) / 2, t = (1 - p.z) / 2; }},
        {"right.jpg", [](const Vec3& p) { return p.x == 1; },
         [](const Vec3& p, float& s, float& t) { s = (p.z + 1) / 2, t = (p.y + 1) / 2; }},
        {"left.jpg", [](const Vec3& p) { return p.x == -1; },
         [](const Vec3& p, float& s, float& t) { s = (1 - p.z) / 2, t = (p.y + 1) / 2; }},
        {"front.jpg", [](const Vec3& p) { return p.z == -1; },
         [](const Vec3& p, float& s, float& t) { s = (p.x + 1) / 2, t = (p.y + 1) / 2; }},
    };
    // DxfMesh::draw gives the corners (0,0), (1,0), (1,1), (0,1) in corner order.
    const float drawn[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(sides[i].name);
        const DxfLevel& level = mesh.levels[i];
        EXPECT_STREQ(level.name, sides[i].name);
        ASSERT_EQ(level.faceCount, 1);
        if (imageLoadable(sides[i].name)) {
            EXPECT_TRUE(level.named);
            EXPECT_TRUE(glIsTexture(mesh.levelTexture(unsigned(i))));
        }
        for (int k = 0; k < 4; ++k) {
            const Vec3& p = level.faces[0].corners[k];
            EXPECT_TRUE(sides[i].onFace(p));
            float s, t;
            sides[i].st(p, s, t);
            EXPECT_FLOAT_EQ(s, drawn[k][0]) << "corner " << k;
            EXPECT_FLOAT_EQ(t, drawn[k][1]) << "corner " << k;
        }
    }
    EXPECT_EQ(mesh.levels[6].faceCount, 0);

    // The unfolded cross: level 5 in the middle, 4 to its left, 3 and then 0
    // to its right, 1 above, 2 below. Neighbours share the edge between them:
    // a's corners (ka0, ka1) lie on b's corners (kb0, kb1).
    auto corner = [&](int level, int k) { return mesh.levels[level].faces[0].corners[k]; };
    struct Join {
        int a, ka0, ka1, b, kb0, kb1;
    } joins[] = {
        {4, 1, 2, 5, 0, 3},  // left's right edge is front's left edge
        {5, 1, 2, 3, 0, 3},  // front's right edge is right's left edge
        {3, 1, 2, 0, 0, 3},  // right's right edge is back's left edge
        {0, 1, 2, 4, 0, 3},  // back's right edge closes the ring on left's left edge
        {5, 3, 2, 1, 0, 1},  // front's top edge is top's bottom edge
        {2, 3, 2, 5, 0, 1},  // down's top edge is front's bottom edge
    };
    for (const Join& j : joins) {
        SCOPED_TRACE(::testing::Message() << j.a << " meets " << j.b);
        EXPECT_TRUE(same(corner(j.a, j.ka0), corner(j.b, j.kb0)));
        EXPECT_TRUE(same(corner(j.a, j.ka1), corner(j.b, j.kb1)));
    }
}

TEST_F(DataFiles, Teapot)
{
    ModelData3ds model;
    Reader3ds().read(model, "data/teapot.3ds");
    EXPECT_TRUE(fakeMessageBoxes().empty());
    ASSERT_EQ(model.materialCount, 1);
    EXPECT_STREQ(model.materials[0].name, "chrome");
    EXPECT_STREQ(model.materials[0].textureFile, "chrome.jpg");
    EXPECT_GT(model.materials[0].colour[0], 0);
    ASSERT_EQ(model.objectCount, 1);
    const Object3ds& pot = model.objects[0];
    EXPECT_EQ(pot.materialIndex, 0);
    EXPECT_TRUE(pot.textured);
    EXPECT_EQ(pot.texCoordCount, pot.vertexCount);
    EXPECT_GT(pot.faceCount, 5000);

    // About as large as the sphere, centred.
    Vec3 low(1e9f, 1e9f, 1e9f), high(-1e9f, -1e9f, -1e9f);
    for (const Vec3& p : pot.vertices) {
        low = Vec3(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
        high = Vec3(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
    }
    EXPECT_NEAR(high.x, 2, 1e-3);
    EXPECT_NEAR(low.x, -2, 1e-3);
    EXPECT_NEAR(low.y + high.y, 0, 1e-3);
    EXPECT_NEAR(low.z + high.z, 0, 1e-3);
    EXPECT_LT(high.y, high.x) << "y up: the pot is wider than tall";

    // Welded: vertices share a place only where two separate surfaces touch
    // (handle or spout on the body), never along a seam of one smooth surface,
    // where they would split the smooth normal into a crease.
    std::map<std::tuple<long, long, long>, int> cells;
    for (int i = 0; i < pot.vertexCount; ++i) {
        const Vec3& p = pot.vertices[size_t(i)];
        auto cell = std::make_tuple(std::lround(p.x * 1e4), std::lround(p.y * 1e4), std::lround(p.z * 1e4));
        auto other = cells.find(cell);
        if (other != cells.end()) {
            EXPECT_LT(dot(pot.normals[size_t(i)], pot.normals[size_t(other->second)]), 0.5f)
                << "vertex " << i << " repeats vertex " << other->second << " on a smooth surface";
        }
        cells[cell] = i;
    }
    // Consistently turned: no edge runs the same way twice.
    std::map<std::pair<int, int>, int> directed;
    for (const Face3ds& f : pot.faces) {
        const Vec3& p0 = pot.vertices[size_t(f.vertexIndex[0])];
        Vec3 n = cross(pot.vertices[size_t(f.vertexIndex[1])] - p0, pot.vertices[size_t(f.vertexIndex[2])] - p0);
        EXPECT_GT(length(n), 0) << "zero-area triangle";
        for (int k = 0; k < 3; ++k) ++directed[{f.vertexIndex[k], f.vertexIndex[(k + 1) % 3]}];
    }
    for (const auto& [edge, count] : directed) EXPECT_EQ(count, 1);

    // Smooth normals agree with every face around them (a flipped patch, or a
    // vertex shared by surfaces that only touch, would show here) and point
    // outward at the extremes.
    for (const Face3ds& f : pot.faces) {
        const Vec3& p0 = pot.vertices[size_t(f.vertexIndex[0])];
        Vec3 n = cross(pot.vertices[size_t(f.vertexIndex[1])] - p0, pot.vertices[size_t(f.vertexIndex[2])] - p0);
        normalize(n);
        for (int k : f.vertexIndex) {
            EXPECT_NEAR(length(pot.normals[size_t(k)]), 1, 1e-5);
            EXPECT_GT(dot(n, pot.normals[size_t(k)]), 0.5f) << "corner " << k;
        }
    }
    auto extreme = [&](const std::function<float(const Vec3&)>& measure) {
        size_t best = 0;
        for (size_t i = 1; i < pot.vertices.size(); ++i)
            if (measure(pot.vertices[i]) > measure(pot.vertices[best])) best = i;
        return pot.normals[best];
    };
    EXPECT_GT(extreme([](const Vec3& p) { return p.y; }).y, 0.9f) << "lid knob";
    EXPECT_LT(extreme([](const Vec3& p) { return -p.y; }).y, -0.9f) << "bottom";
    EXPECT_GT(extreme([](const Vec3& p) { return p.z; }).z, 0.9f) << "body, front";
    EXPECT_LT(extreme([](const Vec3& p) { return -p.z; }).z, -0.9f) << "body, back";
    EXPECT_LT(extreme([](const Vec3& p) { return -p.x; }).x, -0.9f) << "handle";
}

namespace {

// FNV-1a over the bytes of what a reader made of a file, so that a change to
// a reader that alters any shipped file's faces shows as a changed digest.
struct Digest {
    uint64_t value = 1469598103934665603ull;
    void add(const void* data, size_t size)
    {
        const unsigned char* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) value = (value ^ bytes[i]) * 1099511628211ull;
    }
    void add(int number) { add(&number, sizeof number); }
    void add(const Vec3& v) { add(&v.x, 3 * sizeof(float)); }
    void add(const char* text) { add(text, std::strlen(text) + 1); }
};

uint64_t meshDigest(const DxfMesh& mesh)
{
    Digest digest;
    for (const DxfLevel& level : mesh.levels) {
        digest.add(level.faceCount);
        digest.add(level.name);
        digest.add(level.named ? 1 : 0);
        for (const DxfFace& face : level.faces) {
            for (const Vec3& corner : face.corners) digest.add(corner);
            digest.add(face.normal);
        }
    }
    return digest.value;
}

uint64_t modelDigest(const ModelData3ds& model)
{
    Digest digest;
    for (const Material3ds& material : model.materials) {
        digest.add(material.name);
        digest.add(material.textureFile);
        digest.add(material.colour, 3);
    }
    for (const Object3ds& object : model.objects) {
        digest.add(object.name);
        digest.add(object.materialIndex);
        digest.add(object.textured ? 1 : 0);
        for (const Vec3& v : object.vertices) digest.add(v);
        for (const Vec3& n : object.normals) digest.add(n);
        for (const TexCoord3ds& t : object.texCoords) digest.add(&t, sizeof t);
        for (const Face3ds& f : object.faces) digest.add(f.vertexIndex, sizeof f.vertexIndex);
    }
    return digest.value;
}

}  // namespace

namespace {

// A 3DFACE as the file's own text gives it: the layer and the twelve corner
// numbers (codes 10..13, 20..23, 30..33), picked out of the code/value pairs
// of the ENTITIES section without the reader.
struct FileFace {
    std::string layer;
    float corners[4][3] = {};
};

std::vector<FileFace> threeDFacesOf(const std::string& text)
{
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find("\r\n", at);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    std::vector<FileFace> faces;
    bool inFace = false;
    for (size_t k = 0; k + 1 < lines.size(); k += 2) {
        const int code = std::stoi(lines[k]);
        const std::string& value = lines[k + 1];
        if (code == 0) {
            inFace = value == "3DFACE";
            if (inFace) faces.emplace_back();
        } else if (inFace && code == 8) {
            faces.back().layer = value;
        } else if (inFace && code >= 10 && code <= 33 && code % 10 <= 3) {
            faces.back().corners[code % 10][code / 10 - 1] = std::strtof(value.c_str(), nullptr);
        }
    }
    return faces;
}

// The point and face counts of a 3DS file's first mesh, found by walking its
// chunks (main, editor, object, mesh) without the reader.
void meshCountsOf(const std::string& bytes, int& points, int& faces)
{
    points = faces = -1;
    const auto u16 = [&](size_t at) { return int(uint8_t(bytes[at])) | int(uint8_t(bytes[at + 1])) << 8; };
    const auto u32 = [&](size_t at) { return uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16; };
    std::function<void(size_t, size_t)> walk = [&](size_t from, size_t to) {
        while (from + 6 <= to) {
            const int id = u16(from);
            const size_t end = std::min(to, from + u32(from + 2));
            size_t data = from + 6;
            if (id == 0x4000) data = bytes.find('\0', data) + 1;  // the object's name comes first
            if (id == 0x4D4D || id == 0x3D3D || id == 0x4000 || id == 0x4100) walk(data, end);
            if (id == 0x4110 && points < 0) points = u16(data);
            if (id == 0x4120 && faces < 0) faces = u16(data);
            if (end <= from) return;
            from = end;
        }
    };
    walk(0, bytes.size());
}

}  // namespace

// The meshes hold what the files say, read here without the readers: every
// 3DFACE with its corners as written, in its layer's level (levels in the
// order the layers first appear), and the teapot's point and face counts.
TEST_F(DataFiles, HoldWhatTheFilesSay)
{
    for (const char* path : {"data/Tetrahedron_4.dxf", "data/Hexahedron_6.dxf", "data/Octahedron_8.dxf",
                             "data/Icosahedron_20.dxf", "data/6kriz.dxf", "data/environment_jpg.dxf"}) {
        SCOPED_TRACE(path);
        const std::vector<FileFace> written = threeDFacesOf(readWholeFile(path));
        ASSERT_FALSE(written.empty());
        DxfMesh mesh(path);
        std::vector<std::string> layers;
        std::map<std::string, size_t> taken;
        for (const FileFace& face : written) {
            size_t level = std::find(layers.begin(), layers.end(), face.layer) - layers.begin();
            if (level == layers.size()) layers.push_back(face.layer);
            ASSERT_LT(level, size_t(DxfMesh::levelCount));
            const size_t index = taken[face.layer]++;
            ASSERT_LT(index, mesh.levels[level].faces.size()) << face.layer;
            const DxfFace& read = mesh.levels[level].faces[index];
            for (int k = 0; k < 4; ++k) {
                EXPECT_EQ(read.corners[k].x, face.corners[k][0]) << face.layer << " face " << index << " corner " << k;
                EXPECT_EQ(read.corners[k].y, face.corners[k][1]) << face.layer << " face " << index << " corner " << k;
                EXPECT_EQ(read.corners[k].z, face.corners[k][2]) << face.layer << " face " << index << " corner " << k;
            }
        }
        for (size_t level = 0; level < layers.size(); ++level)
            EXPECT_EQ(mesh.levels[level].faceCount, int(taken[layers[level]])) << layers[level];
        EXPECT_EQ(mesh.levels[layers.size()].faceCount, 0);
    }

    int points = 0, faces = 0;
    meshCountsOf(readWholeFile("data/teapot.3ds"), points, faces);
    ASSERT_GT(points, 0);
    ModelData3ds model;
    Reader3ds().read(model, "data/teapot.3ds");
    ASSERT_EQ(model.objectCount, 1);
    EXPECT_EQ(model.objects[0].vertexCount, points);
    EXPECT_EQ(model.objects[0].faceCount, faces);
}

// Every shipped model file reads to exactly the faces, corners and normals it
// gave before the readers learned to tolerate other programs' files (a
// change detector: the tests above say why the content is right).
TEST_F(DataFiles, ReadExactlyAsBefore)
{
    struct Case {
        const char* path;
        uint64_t digest;
    } cases[] = {
        {"data/6kriz.dxf", 0x3506a37182075f1dull},          {"data/Tetrahedron_4.dxf", 0xd8fddbe767b8bf4bull},
        {"data/Hexahedron_6.dxf", 0x3ca4d39ee9cc4a35ull},   {"data/Octahedron_8.dxf", 0x4e6a4f78f20ba057ull},
        {"data/Icosahedron_20.dxf", 0x625237dff9050fa7ull}, {"data/environment_jpg.dxf", 0x60e93abd018870e7ull},
        {"data/teapot.3ds", 0xf3d4bb54df35087aull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        uint64_t digest = 0;
        if (std::strstr(c.path, ".3ds")) {
            ModelData3ds model;
            Reader3ds().read(model, c.path);
            digest = modelDigest(model);
        } else {
            DxfMesh mesh(c.path);
            digest = meshDigest(mesh);
        }
        EXPECT_EQ(digest, c.digest) << std::hex << "0x" << digest;
        EXPECT_EQ(loadError, 0);
        EXPECT_TRUE(fakeMessageBoxes().empty());
    }
}
