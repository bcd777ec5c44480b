// The 3DS reader on files made by a small writer: chunks, materials and their
// groups, vertex normals, the messages, and damaged or hostile files.
#include "geometry/reader3ds.h"
#include "platform/platform.h"
#include "platform/platform_fake.h"
#include "support/foreign_files.h"
#include "support/scratch_directory.h"
#include "support/writer3ds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>

using namespace w3ds;

namespace {

// Fixture for the reader tests. Files go in by relative name, and readBytes gathers write, read
// and consistency check in one call, so a test that uses it gets the general rules checked as well
// as its own expectations.
class Reading3ds : public ::testing::Test {
protected:
    void SetUp() override
    {
        fakeReset();
        scratch = std::make_unique<ScratchDirectory>();
    }
    void TearDown() override { scratch.reset(); }

    // Writes the bytes as m.3ds, reads them into a new model with a new reader, and returns the
    // model. The read's result goes to lastRead because the return value is already taken. Each
    // call overwrites the file and lastRead, so look at lastRead before the next call.
    ModelData3ds readBytes(const std::string& bytes)
    {
        writeWholeFile("m.3ds", bytes);
        // The reset comes after the write and just before the read, so the message boxes a test
        // looks at belong to this read alone, even when one test calls readBytes many times.
        fakeReset();
        ModelData3ds model;
        lastRead = Reader3ds().read(model, "m.3ds");
        // The ASSERT macros return from the function they stand in and need it to be void, which
        // is why the checks have their own function. A failure there marks the test as failed, but
        // readBytes still returns the model.
        expectConsistent(model);
        return model;
    }

    // What drawing relies on, whatever the file held.
    static void expectConsistent(const ModelData3ds& model)
    {
        // The counts are kept beside the vectors and must agree with them, since code may loop by
        // one and index the other.
        ASSERT_EQ(model.objectCount, int(model.objects.size()));
        ASSERT_EQ(model.materialCount, int(model.materials.size()));
        EXPECT_LE(model.materialCount, ModelData3ds::maxMaterials);
        for (const Object3ds& o : model.objects) {
            ASSERT_EQ(o.vertexCount, int(o.vertices.size()));
            // There is one normal per vertex even for an object without faces, so a vertex index
            // is valid in both arrays.
            ASSERT_EQ(o.normals.size(), o.vertices.size());
            ASSERT_EQ(o.faceCount, int(o.faces.size()));
            ASSERT_EQ(o.texCoordCount, int(o.texCoords.size()));
            // Texture coordinates are all or nothing: with 3 vertices, 2 coordinates must end as
            // 0, while 4 may stay 4. A vertex index can then be used on texCoords whenever the
            // count isn't zero.
            EXPECT_TRUE(o.texCoordCount == 0 || o.texCoordCount >= o.vertexCount);
            // Each index must lie in 0 to vertexCount - 1; an object with no vertices can
            // therefore hold no faces.
            for (const Face3ds& f : o.faces)
                for (int k : f.vertexIndex) ASSERT_TRUE(k >= 0 && k < o.vertexCount);
            EXPECT_LT(std::strlen(o.name), sizeof o.name);
        }
        // strnlen stops at the end of the array, so a text without a terminator yields sizeof and
        // fails the comparison instead of running into the next field.
        for (const Material3ds& m : model.materials) {
            EXPECT_LT(strnlen(m.name, sizeof m.name), sizeof m.name);
            EXPECT_LT(strnlen(m.textureFile, sizeof m.textureFile), sizeof m.textureFile);
        }
    }

    std::unique_ptr<ScratchDirectory> scratch;
    ReadResult lastRead;  // what readBytes's read returned
};

void expectVec(const Vec3& got, const Vec3& want, float tol = 1e-6f)
{
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

// A right triangle in the plane z = 0, counter-clockwise seen from +z, so that the face {0, 1, 2}
// has the normal (0, 0, 1).
const std::vector<Vec3> triangle = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};

// One textured object with a material group inside its face list, after its material.
std::string texturedModel()
{
    // "plain" stands before "chrome" so that the matched index is 1. An object without any group
    // has index 0, so a match on the first material would not show in the index.
    return primary(version(3) +
                   editor(material(materialName("plain") + diffuse(9, 8, 7)) +
                          material(materialName("chrome") + diffuse(10, 20, 30, true) + textureMap("chrome.jpg")) +
                          object("pot", mesh(points(triangle) + mapping({{0, 0}, {1, 0}, {0, 1}}) +
                                             faces({{0, 1, 2}}, materialGroup("chrome", {0}))))));
}

}  // namespace

TEST_F(Reading3ds, AWholeModel)
{
    ModelData3ds model = readBytes(texturedModel());
    EXPECT_TRUE(fakeMessageBoxes().empty());
    ASSERT_EQ(model.materialCount, 2);
    EXPECT_STREQ(model.materials[1].name, "chrome");
    EXPECT_STREQ(model.materials[1].textureFile, "chrome.jpg");
    EXPECT_STREQ(model.materials[0].textureFile, "");
    // Only the first colour sub-chunk counts; the second is met and skipped.
    EXPECT_EQ(model.materials[1].colour[0], 10);
    EXPECT_EQ(model.materials[1].colour[1], 20);
    EXPECT_EQ(model.materials[1].colour[2], 30);
    EXPECT_EQ(model.materials[0].colour[2], 7);
    ASSERT_EQ(model.objectCount, 1);
    const Object3ds& pot = model.objects[0];
    EXPECT_STREQ(pot.name, "pot");
    ASSERT_EQ(pot.vertexCount, 3);
    expectVec(pot.vertices[1], Vec3(1, 0, 0));
    ASSERT_EQ(pot.faceCount, 1);
    EXPECT_EQ(pot.faces[0].vertexIndex[2], 2);
    ASSERT_EQ(pot.texCoordCount, 3);
    EXPECT_FLOAT_EQ(pot.texCoords[2].v, 1);
    // The group inside the face list is reached as a child of the mesh.
    EXPECT_EQ(pot.materialIndex, 1);
    EXPECT_TRUE(pot.textured);
}

// The editor chunk's first child is the mesh version only when it is one:
// a material, an object or anything else written first is read as usual.
TEST_F(Reading3ds, EditorChunkInAnyOrder)
{
    // The file name is in capitals to show that the reader keeps its case; the check below
    // compares it exactly.
    const std::string chrome = material(materialName("chrome") + textureMap("CHROME.JPG"));
    const std::string pot = object("pot", mesh(points(triangle) + faces({{0, 1, 2}}, materialGroup("chrome"))));
    struct Case {
        const char* label;
        std::string file;
    } cases[] = {
        {"mesh version first", primary(editor(chrome + pot))},
        {"material before the mesh version", primary(bareEditor(chrome + meshVersion(3) + pot))},
        {"no mesh version", primary(bareEditor(chrome + pot))},
        {"an unknown chunk first", primary(bareEditor(chunk(0x0100, f32(1)) + chrome + pot))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ModelData3ds model = readBytes(c.file);
        EXPECT_TRUE(fakeMessageBoxes().empty());
        ASSERT_EQ(model.materialCount, 1);
        EXPECT_STREQ(model.materials[0].textureFile, "CHROME.JPG");
        ASSERT_EQ(model.objectCount, 1);
        EXPECT_EQ(model.objects[0].faceCount, 1);
        // Index 0 is also what an object without a matching group list starts with, so the
        // textured flag on the next line is what proves that the group was found.
        EXPECT_EQ(model.objects[0].materialIndex, 0);
        EXPECT_TRUE(model.objects[0].textured);
    }
    // Cut anywhere, the material-first file still ends cleanly.
    const std::string whole = primary(bareEditor(chrome + meshVersion(3) + pot));
    // The returned model is dropped on purpose: the checks are those inside readBytes, run for
    // every length from 0 to one byte short of the whole.
    for (size_t length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE(length);
        readBytes(whole.substr(0, length));
    }
}

TEST_F(Reading3ds, StartOfFile)
{
    // A null message means that the file is accepted in silence and gives an empty model. A
    // primary chunk that claims 2 bytes, less than its own 6-byte header, belongs to that group; a
    // wrong identifier or fewer than 6 bytes in the file does not.
    struct Case {
        const char* label;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"empty primary chunk", primary(""), nullptr},
        {"primary chunk smaller than its header", u16(0x4D4D) + u32(2), nullptr},
        {"not a primary chunk", chunk(0x3D3D, ""), "Unable to load PRIMARY chuck from file: m.3ds!"},
        {"empty file", "", "Unable to load PRIMARY chuck from file: m.3ds!"},
        {"half a header", u16(0x4D4D), "Unable to load PRIMARY chuck from file: m.3ds!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ModelData3ds model = readBytes(c.bytes);
        EXPECT_EQ(model.objectCount, 0);
        EXPECT_EQ(model.materialCount, 0);
        if (!c.message) {
            EXPECT_TRUE(fakeMessageBoxes().empty());
            continue;
        }
        // Asserted before the box is indexed: with no box the next line would read past the end of
        // the list.
        ASSERT_EQ(fakeMessageBoxes().size(), 1u);
        EXPECT_EQ(fakeMessageBoxes()[0].text, c.message);
        EXPECT_EQ(fakeMessageBoxes()[0].caption, "Error");
        EXPECT_EQ(fakeMessageBoxes()[0].flags, unsigned(boxOk));
        EXPECT_FALSE(fakeMessageBoxes()[0].hasOwner);
    }
}

TEST_F(Reading3ds, MissingFile)
{
    // A directory where the file should be counts as a missing file.
    ScratchDirectory scratch;
    // Both paths must give the same message, so a path that exists but is no regular file may not
    // reach the chunk reading.
    std::filesystem::create_directories("folder/teapot.3ds");
    for (const char* path : {"nowhere/teapot.3ds", "folder/teapot.3ds"}) {
        SCOPED_TRACE(path);
        fakeReset();
        ModelData3ds model;
        // Called directly and not through readBytes, which would create the file first. The
        // message must repeat the path just as it was passed, folder included.
        Reader3ds().read(model, path);
        ASSERT_EQ(fakeMessageBoxes().size(), 1u);
        EXPECT_EQ(fakeMessageBoxes()[0].text, std::string("Unable to find the file: ") + path + "!");
        EXPECT_EQ(fakeMessageBoxes()[0].caption, "Error");
        EXPECT_EQ(fakeMessageBoxes()[0].flags, unsigned(boxOk));
        EXPECT_EQ(model.objectCount, 0);
    }
}

TEST_F(Reading3ds, Version)
{
    // The limit is on the low 16 bits: 0x10003 is 65539 as a whole, yet gives no warning because
    // its low half is 3. 0xFFFF does warn, so that half is not taken as a negative number.
    struct Case {
        uint32_t number;
        bool warning;
    } cases[] = {{3, false}, {0, false}, {4, true}, {0xFFFF, true}, {0x10003, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        ModelData3ds model = readBytes(primary(version(c.number) + editor(object("o", mesh(points(triangle))))));
        if (c.warning) {
            ASSERT_EQ(fakeMessageBoxes().size(), 1u);
            EXPECT_EQ(fakeMessageBoxes()[0].text, "This 3DS file is over version 3 so it may load incorrectly");
            EXPECT_EQ(fakeMessageBoxes()[0].caption, "Warning");
            EXPECT_EQ(fakeMessageBoxes()[0].flags, unsigned(boxOk));
        } else {
            EXPECT_TRUE(fakeMessageBoxes().empty());
        }
        // Read on after the warning.
        ASSERT_EQ(model.objectCount, 1);
        EXPECT_EQ(model.objects[0].vertexCount, 3);
    }
}

TEST_F(Reading3ds, MaterialGroups)
{
    const std::string plain = material(materialName("plain"));
    const std::string chrome = material(materialName("chrome") + textureMap("chrome.jpg"));
    // Puts the groups inside the face list of an otherwise fixed object, so the cases differ only
    // in groups and in the order of materials.
    auto objectWith = [](const std::string& groups) {
        return object("o", mesh(points(triangle) + faces({{0, 1, 2}}, groups)));
    };
    // Three outcomes for the index: 0 when no group was met, the position of the material when the
    // name matches, -1 when it matches none of the materials read so far. With no materials at all
    // it stays 0, so 0 does not prove that a material exists. A group is resolved when it is read,
    // hence -1 if its material follows later. The textured flag is only ever raised here: "chrome"
    // then "gold" ends with index -1 and textured still true.
    struct Case {
        const char* label;
        std::string content;
        int materialIndex;
        bool textured;
    } cases[] = {
        {"no group", plain + chrome + objectWith(""), 0, false},
        {"matched", plain + chrome + objectWith(materialGroup("chrome")), 1, true},
        {"matched, no texture", plain + chrome + objectWith(materialGroup("plain")), 0, false},
        {"unmatched", plain + chrome + objectWith(materialGroup("gold")), -1, false},
        {"match is case-sensitive", plain + chrome + objectWith(materialGroup("Chrome")), -1, false},
        {"no materials at all", objectWith(materialGroup("chrome")), 0, false},
        {"group before its material", plain + objectWith(materialGroup("chrome")) + chrome, -1, false},
        {"last group wins, textured stays",
         plain + chrome + objectWith(materialGroup("chrome") + materialGroup("gold")), -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ModelData3ds model = readBytes(primary(editor(c.content)));
        ASSERT_EQ(model.objectCount, 1);
        EXPECT_EQ(model.objects[0].materialIndex, c.materialIndex);
        EXPECT_EQ(model.objects[0].textured, c.textured);
    }
}

// 100 materials are kept; the 101st and later are skipped whole, so a group
// naming one of them matches nothing, and the object after them is read.
TEST_F(Reading3ds, MaterialsUpToTheLimit)
{
    // Run exactly at the limit and one above. With 100 materials the group names m99 and gets
    // index 99; with 101 it names m100, which was not kept, and gets -1.
    for (int count : {ModelData3ds::maxMaterials, ModelData3ds::maxMaterials + 1}) {
        SCOPED_TRACE(count);
        std::string materials;
        for (int k = 0; k < count; ++k) materials += material(materialName("m" + std::to_string(k)));
        const std::string last = "m" + std::to_string(count - 1);
        ModelData3ds model = readBytes(
            primary(editor(materials + object("o", mesh(points(triangle) + faces({{0, 1, 2}}, materialGroup(last)))))));
        ASSERT_EQ(model.materialCount, ModelData3ds::maxMaterials);
        EXPECT_STREQ(model.materials[99].name, "m99");
        ASSERT_EQ(model.objectCount, 1);
        // The face shows that the reader went past the skipped material by its full length and
        // found the object behind it.
        EXPECT_EQ(model.objects[0].faceCount, 1);
        EXPECT_EQ(model.objects[0].materialIndex, count == ModelData3ds::maxMaterials ? 99 : -1);
    }
}

TEST_F(Reading3ds, OnlyTheTextureMapNamesTheFile)
{
    // A file name under another map (here a reflection map, 0xA220) is skipped whole.
    std::string other = chunk(0xA220, chunk(0xA300, text("reflection.jpg")));
    // The material itself must still be counted; only the file name under the other map is
    // ignored.
    ModelData3ds model = readBytes(primary(editor(material(materialName("m") + other))));
    ASSERT_EQ(model.materialCount, 1);
    EXPECT_STREQ(model.materials[0].textureFile, "");
}

TEST_F(Reading3ds, VertexNormals)
{
    // Two triangles on the edge (0,0,0)-(2,0,0): areas 1 (facing +z) and 3
    // (facing +y); the shared vertices lean 1 to 3.
    std::vector<Vec3> vertices = {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {0, 0, 3}, {5, 5, 5}};
    // Face normals are summed with their length, which is twice the area, and only the sum is
    // normalised. For "pair" the faces give (0, 0, 2) and (0, 6, 0), so a shared vertex gets (0,
    // 6, 2), which is (0, 3, 1) over the root of 10. Normalising each face first would give equal
    // parts of y and z.
    ModelData3ds model =
        readBytes(primary(editor(object("single", mesh(points(triangle) + faces({{0, 1, 2}}))) +
                                 object("pair", mesh(points(vertices) + faces({{0, 1, 2}, {0, 3, 1}}))))));
    ASSERT_EQ(model.objectCount, 2);
    for (const Vec3& n : model.objects[0].normals) expectVec(n, Vec3(0, 0, 1));
    const std::vector<Vec3>& n = model.objects[1].normals;
    const float s = 1 / std::sqrt(10.0f);
    expectVec(n[0], Vec3(0, 3 * s, s));
    expectVec(n[1], Vec3(0, 3 * s, s));
    expectVec(n[2], Vec3(0, 0, 1));
    expectVec(n[3], Vec3(0, 1, 0));
    expectVec(n[4], Vec3(0, 0, 0));  // in no face
}

TEST_F(Reading3ds, VertexNormalsMatchTheDirectSum)
{
    // The per-vertex formula evaluated directly (every vertex against every
    // face, in face order) must give the very same floats.
    ModelData3ds model;
    // The model is built by hand, without a file, so the counts have to be set along with the
    // vectors.
    model.objects.emplace_back();
    model.objectCount = 1;
    Object3ds& o = model.objects[0];
    unsigned seed = 12345;
    // A fixed seed makes the sequence the same on every run. Unsigned arithmetic wraps by
    // definition, and the comma first updates the seed and then returns its bits 8 to 23, as the
    // low bits of such a generator repeat quickly.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFF; };
    o.vertexCount = 40;
    // The order in which the three arguments call next is up to the compiler, so coordinates may
    // differ between builds. That does no harm, because both computations work on the same stored
    // vertices.
    for (int i = 0; i < o.vertexCount; ++i)
        o.vertices.emplace_back(float(next() % 200) / 17, float(next() % 200) / 13, float(next() % 200) / 11);
    for (int f = 0; f < 300; ++f) {
        Face3ds face;
        for (int& k : face.vertexIndex) k = int(next() % 40);
        // Such a face has zero area and adds nothing to the sum, but it still counts for its
        // vertices, and once only, though one vertex is named twice.
        if (f % 10 == 0) face.vertexIndex[2] = face.vertexIndex[0];  // names a vertex twice
        o.faces.push_back(face);
    }
    o.faceCount = int(o.faces.size());
    buildVertexNormals(model);
    for (int i = 0; i < o.vertexCount; ++i) {
        Vec3 sum(0, 0, 0);
        int count = 0;
        for (const Face3ds& face : o.faces) {
            const int* v = face.vertexIndex;
            // One test per face, not per corner, so a face that names vertex i twice is added and
            // counted a single time.
            if (v[0] != i && v[1] != i && v[2] != i) continue;
            // This order of edges gives a cross product that points backwards: for (0,0,0),
            // (1,0,0), (0,1,0), u is (0,-1,0) and w is (-1,1,0), so the product is (0,0,-1).
            // Dividing by minus the count below turns it to +z.
            Vec3 u = o.vertices[v[0]] - o.vertices[v[2]], w = o.vertices[v[2]] - o.vertices[v[1]];
            sum += Vec3(u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x);
            ++count;
        }
        // A vertex in no face has nothing to compare here, and dividing by a zero count would give
        // NaN. VertexNormals covers that vertex, which gets a zero normal.
        if (count == 0) continue;
        Vec3 n(sum.x / -float(count), sum.y / -float(count), sum.z / -float(count));
        float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        // The comparison is exact. Float addition depends on order and the divisor affects
        // rounding, so buildVertexNormals must add in face order and divide by the same count; a
        // rewrite that is only mathematically equal can fail here.
        EXPECT_EQ(o.normals[i].x, n.x / length) << i;
        EXPECT_EQ(o.normals[i].y, n.y / length) << i;
        EXPECT_EQ(o.normals[i].z, n.z / length) << i;
    }
}

TEST_F(Reading3ds, DamagedFiles)
{
    // Stands first in every case, to show that damage further on leaves an object already read
    // untouched.
    const std::string good = object("first", mesh(points(triangle) + faces({{0, 1, 2}})));
    std::string longName(300, 'n');
    std::string badChunk = u16(0x4000) + u32(3);           // smaller than its header
    std::string tooLarge = u16(0x4000) + u32(1000) + "x";  // larger than the parent's rest
    std::string vertexCountTooLarge = chunk(0x4110, u16(500) + f32(1) + f32(2) + f32(3));
    std::string vertexDataTooLong = chunk(0x4110, u16(1) + f32(1) + f32(2) + f32(3) + std::string(24, '\x7f'));
    std::string faceCountTooLarge = chunk(0x4120, u16(900) + u16(0) + u16(1) + u16(2) + u16(0));
    std::string unterminated = u16(0x4000) + u32(6 + 4) + "abcd";
    // Two kinds of damage are told apart. A chunk size that can't be right ends the reading, since
    // the next chunk can't be located: the good object after badChunk is not read, so the count is
    // 1. A wrong count inside a chunk of valid size costs only that chunk's data: 500 vertices
    // announced with 12 bytes present gives none, and the face {0, 0, 0} then goes too, as index 0
    // needs at least one vertex. Faces may precede their vertices, so indices can't be judged
    // until the vertices are known.
    struct Case {
        const char* label;
        std::string content;
        int objects;
        int secondVertices;  // vertices of the second object, -1 for none
        int secondFaces;
        int secondTexCoords;
    } cases[] = {
        {"chunk smaller than its header", good + badChunk + good, 1, -1, 0, 0},
        {"chunk larger than the parent's rest", good + tooLarge, 1, -1, 0, 0},
        {"vertex count beyond the data", good + object("o", mesh(vertexCountTooLarge + faces({{0, 0, 0}}))), 2, 0, 0,
         0},
        {"vertex data beyond the count", good + object("o", mesh(vertexDataTooLong + faces({{0, 0, 0}}))), 2, 1, 1, 0},
        {"face count beyond the data", good + object("o", mesh(points(triangle) + faceCountTooLarge)), 2, 3, 0, 0},
        {"face indices at or above vertexCount",
         good + object("o", mesh(points(triangle) + faces({{0, 1, 3}, {2, 1, 0}, {65535, 0, 1}}))), 2, 3, 1, 0},
        {"faces before their vertices", good + object("o", mesh(faces({{0, 1, 2}}) + points(triangle))), 2, 3, 1, 0},
        {"fewer texture coordinates than vertices",
         good + object("o", mesh(points(triangle) + mapping({{0, 0}, {1, 1}}) + faces({{0, 1, 2}}))), 2, 3, 1, 0},
        {"more texture coordinates than vertices",
         good + object("o", mesh(points(triangle) + mapping({{0, 0}, {1, 1}, {1, 0}, {0, 1}}) + faces({{0, 1, 2}}))), 2,
         3, 1, 4},
        {"object name without terminator", good + unterminated, 2, 0, 0, 0},
        {"object name of 300 characters", good + object(longName, mesh(points(triangle) + faces({{0, 1, 2}}))), 2, 3, 1,
         0},
        {"material group name without terminator", good + object("o", mesh(points(triangle) + chunk(0x4130, "chrome"))),
         2, 3, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ModelData3ds model = readBytes(primary(editor(c.content)));
        // Damage inside the file raises no message box; it is reported through the returned
        // ReadResult alone.
        EXPECT_TRUE(fakeMessageBoxes().empty());
        ASSERT_EQ(model.objectCount, c.objects);
        EXPECT_STREQ(model.objects[0].name, "first");
        EXPECT_EQ(model.objects[0].faceCount, 1);
        if (c.objects < 2) continue;
        const Object3ds& second = model.objects[1];
        EXPECT_EQ(second.vertexCount, c.secondVertices);
        EXPECT_EQ(second.faceCount, c.secondFaces);
        EXPECT_EQ(second.texCoordCount, c.secondTexCoords);
    }
    ModelData3ds named = readBytes(primary(editor(object(longName, mesh(points(triangle))))));
    // A name of 300 characters keeps its first 254, followed by the terminator.
    EXPECT_EQ(std::string(named.objects[0].name), longName.substr(0, 254));
}

// What the reader returns: read, or the refusal with a cause that names the file
// or the damage.
TEST_F(Reading3ds, ReturnsWhatHappened)
{
    const std::string good = object("first", mesh(points(triangle) + faces({{0, 1, 2}})));
    // The bytes field only says whether a file is written; what goes into it is content. The cause
    // is a part to be found in the result's text, so the system's own words after "can't open
    // m.3ds: " are left open, and an empty cause demands an empty text.
    struct Case {
        const char* label;
        const char* bytes;  // null: no file
        std::string content;
        ReadRefusal refusal;
        const char* cause;
    } cases[] = {
        {"whole file", "", primary(editor(good)), ReadRefusal::none, ""},
        {"missing file", nullptr, "", ReadRefusal::notOpened, "can't open m.3ds: "},
        {"not a primary chunk", "", chunk(0x3D3D, ""), ReadRefusal::wrongFormat, "m.3ds is not a 3DS file"},
        {"chunk larger than the parent's rest", "", primary(editor(good + u16(0x4000) + u32(1000) + "x")),
         ReadRefusal::damaged, "damaged or ends inside a chunk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new directory for each case, or the m.3ds written by the first case would still be
        // there for "missing file".
        ScratchDirectory files;
        if (c.bytes) writeWholeFile("m.3ds", c.content);
        fakeReset();
        ModelData3ds model;
        const ReadResult result = Reader3ds().read(model, "m.3ds");
        EXPECT_EQ(result.refusal, c.refusal);
        // read() must agree with the refusal: true for none and false for each of the others.
        EXPECT_EQ(result.read(), c.refusal == ReadRefusal::none);
        if (c.cause[0])
            EXPECT_NE(result.cause.find(c.cause), std::string::npos) << result.cause;
        else
            EXPECT_TRUE(result.cause.empty()) << result.cause;
    }
}

TEST_F(Reading3ds, LongMaterialTexts)
{
    std::string name(300, 'm'), file(400, 'f');
    ModelData3ds model = readBytes(primary(editor(
        material(materialName(name) + textureMap(file) + materialName("next")) + material(materialName("second")))));
    ASSERT_EQ(model.materialCount, 2);
    // The name chunk comes twice; the last wins, the long file name is cut.
    EXPECT_STREQ(model.materials[0].name, "next");
    EXPECT_EQ(std::string(model.materials[0].textureFile), file.substr(0, 254));
    // The second material is intact, so the bytes beyond the cut of the long texts were skipped
    // and not taken for chunks.
    EXPECT_STREQ(model.materials[1].name, "second");
    // Here the long name is the only one, since above it was replaced by "next" before its own cut
    // could be seen.
    model = readBytes(primary(editor(material(materialName(name)))));
    EXPECT_EQ(std::string(model.materials[0].name), name.substr(0, 254));
}

TEST_F(Reading3ds, AtMostAHundredMaterials)
{
    std::string materials;
    // Twenty materials too many, so that skipping has to work repeatedly and not just for the
    // first one above the limit. Two objects then name the last kept material and the first
    // dropped one.
    for (int i = 0; i < 120; ++i) materials += material(materialName("m" + std::to_string(i)));
    ModelData3ds model = readBytes(
        primary(editor(materials + object("a", mesh(points(triangle) + faces({{0, 1, 2}}, materialGroup("m99")))) +
                       object("b", mesh(points(triangle) + faces({{0, 1, 2}}, materialGroup("m100")))))));
    EXPECT_EQ(model.materialCount, 100);
    ASSERT_EQ(model.objectCount, 2);
    EXPECT_EQ(model.objects[0].materialIndex, 99);
    EXPECT_EQ(model.objects[1].materialIndex, -1);
}

TEST_F(Reading3ds, DeepNestingEndsCleanly)
{
    std::string nested = points(triangle) + faces({{0, 1, 2}});
    // Wraps the points and faces in 2000 further mesh chunks. Each layer is valid in itself, so
    // only the depth can stop the reader from reaching them.
    for (int i = 0; i < 2000; ++i) nested = mesh(nested);
    std::string maps = chunk(0xA300, text("deep.jpg"));
    for (int i = 0; i < 2000; ++i) maps = chunk(0xA200, maps);
    ModelData3ds model = readBytes(primary(editor(object("o", nested) + material(maps))));
    ASSERT_EQ(model.objectCount, 1);
    EXPECT_EQ(model.objects[0].vertexCount, 0);  // too deep: skipped
    // The material comes after the deep object in the file, so finding it shows that the reader
    // skipped the nested part and carried on behind it.
    EXPECT_EQ(model.materialCount, 1);
}

// Every read is consistent (readBytes checks what drawing relies on). A file
// cut anywhere is refused and gives no more than the whole file holds; a changed byte never gives more vertices, faces
// or texture coordinates than the file has bytes for.
TEST_F(Reading3ds, EveryTruncationAndEveryFlippedByte)
{
    // Ours, and another program's (material before the mesh version).
    for (const std::string& whole : {texturedModel(), foreignBox3ds("HULL.PNG", "SAIL.JPG")}) {
        const ModelData3ds full = readBytes(whole);
        // The uncut file must read without refusal, or the comparisons with it would prove
        // nothing.
        ASSERT_TRUE(lastRead.read()) << lastRead.cause;
        ASSERT_GT(full.objectCount, 0);
        // The full length is left out because each shorter one has to be refused, even a cut that
        // falls exactly between two chunks: the primary chunk still announces the original size.
        for (size_t length = 0; length < whole.size(); ++length) {
            SCOPED_TRACE(length);
            const ModelData3ds cut = readBytes(whole.substr(0, length));
            EXPECT_FALSE(lastRead.read());
            // An assertion, because the loop below uses the same k on both models and would run
            // past the end of full.objects.
            ASSERT_LE(cut.objectCount, full.objectCount);
            EXPECT_LE(cut.materialCount, full.materialCount);
            for (int k = 0; k < cut.objectCount; ++k) {
                EXPECT_LE(cut.objects[k].vertexCount, full.objects[k].vertexCount);
                EXPECT_LE(cut.objects[k].faceCount, full.objects[k].faceCount);
            }
        }
        // No refusal is expected here, as a changed byte in a name or coordinate still leaves a
        // valid file, and some bytes already have the value written. What must hold is that counts
        // stay within the data: a point count of 3 with its high byte set to 0xFF becomes 65283,
        // which would need 783396 bytes.
        for (size_t at = 0; at < whole.size(); ++at)
            for (unsigned char value : {0x00, 0xFF, 0x80, 0x07}) {
                std::string changed = whole;
                changed[at] = char(value);
                SCOPED_TRACE(at);
                const ModelData3ds model = readBytes(changed);
                for (const Object3ds& o : model.objects) {
                    // Points take 12 bytes, faces 8, texture coordinates 8.
                    EXPECT_LE(size_t(o.vertexCount) * 12, whole.size());
                    EXPECT_LE(size_t(o.faceCount) * 8, whole.size());
                    EXPECT_LE(size_t(o.texCoordCount) * 8, whole.size());
                }
            }
    }
}
