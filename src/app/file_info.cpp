// --info: each file read as the program would read a user's model, with the
// readers' messages caught from standard error, where they go while no window
// system is started.
#include "app/file_info.h"

#include "core/user_files.h"
#include "geometry/dxf_mesh.h"
#include "geometry/model_fit.h"
#include "geometry/reader3ds.h"
#include "platform/failure_cause.h"
#include "platform/file_access.h"
#include "textures/texture_loader.h"

#include <set>
#include <tuple>

namespace {

// Runs read with standard error going to a temporary file and returns the
// lines written there (the message boxes, as "caption: text", each followed
// by its cause, here without the program's name).
template <typename Read>
std::vector<std::string> catchStandardError(Read read)
{
    std::vector<std::string> lines;
    std::FILE* caught = std::tmpfile();
    int saved = caught ? redirectStandardError(caught) : -1;
    // Without a temporary file or a redirection, read still runs exactly once; its messages then
    // stay on standard error and the returned list is empty.
    if (saved < 0) {
        if (caught) std::fclose(caught);
        read();
        return lines;
    }
    read();
    // Standard error goes back before the file is rewound and closed, so that nothing written
    // later ends up in it.
    restoreStandardError(saved);
    std::rewind(caught);
    std::string line;
    // c is an int so that EOF stays distinct from every byte value, 0xFF included.
    for (int c; (c = std::fgetc(caught)) != EOF;) {
        if (c == '\n') {
            const std::string programName = "lumivane: ";
            // rfind with position 0 matches only at the start of the line: "lumivane: no faces"
            // becomes "no faces", while the same text further along is kept.
            lines.push_back(line.rfind(programName, 0) == 0 ? line.substr(programName.size()) : line);
            line.clear();
        } else if (c != '\r') {
            line += char(c);
        }
    }
    // A last line without a newline still counts as a message.
    if (!line.empty()) lines.push_back(line);
    std::fclose(caught);
    return lines;
}

void printBounds(std::FILE* out, const Bounds& bounds)
{
    if (bounds.empty) {
        std::fprintf(out, "bounds: none\n");
        return;
    }
    std::fprintf(out, "bounds: %g %g %g %g %g %g\n", bounds.low.x, bounds.low.y, bounds.low.z, bounds.high.x,
                 bounds.high.y, bounds.high.z);
}

const char* yesNo(bool value) { return value ? "yes" : "no"; }

// Texture name, and whether it is there, for a name that may be no picture at all.
void printTexture(std::FILE* out, const std::string& folder, const char* name)
{
    // Writes only a piece of the caller's line, hence the leading space and no newline. An empty
    // name or one without an image extension gives "none" and the folder is not searched.
    if (!name[0] || !hasImageExtension(name))
        std::fprintf(out, " texture=none");
    else
        std::fprintf(out, " texture=%s found=%s", name, yesNo(!findTextureFile(folder, name).empty()));
}

bool print3ds(std::FILE* out, const std::string& path, std::vector<std::string>& messages)
{
    ModelData3ds model;
    ReadResult result;
    // The model is read completely before anything is printed; the caller prints the messages
    // after this function's lines.
    messages = catchStandardError([&] { result = Reader3ds().read(model, path.c_str()); });
    const std::string folder = folderOf(path);
    long triangles = 0, vertices = 0, zeroArea = 0;
    for (const Object3ds& object : model.objects) {
        triangles += object.faceCount;
        vertices += object.vertexCount;
        for (const Face3ds& face : object.faces) {
            const Vec3& a = object.vertices[size_t(face.vertexIndex[0])];
            const Vec3& b = object.vertices[size_t(face.vertexIndex[1])];
            const Vec3& c = object.vertices[size_t(face.vertexIndex[2])];
            // The cross product of two edges is as long as twice the triangle's area. Corners
            // (0,0,0), (1,0,0), (2,0,0) give exactly 0 and are counted; a very thin triangle with
            // a nonzero result is not.
            if (cross(b - a, c - a).length() == 0) ++zeroArea;
        }
    }
    std::fprintf(out, "objects: %d\ntriangles: %ld\nvertices: %ld\n", model.objectCount, triangles, vertices);
    for (const Object3ds& object : model.objects) {
        // An index outside the material list gives an empty name, printed as "none": with two
        // materials, both -1 and 2 do so. A material whose own name is empty prints the same.
        const char* material = object.materialIndex >= 0 && object.materialIndex < model.materialCount
                                   ? model.materials[size_t(object.materialIndex)].name
                                   : "";
        std::fprintf(out, "object: triangles=%d vertices=%d material=%s name=%s\n", object.faceCount,
                     object.vertexCount, material[0] ? material : "none", object.name);
    }
    std::fprintf(out, "materials: %d\n", model.materialCount);
    for (const Material3ds& material : model.materials) {
        std::fprintf(out, "material:");
        printTexture(out, folder, material.textureFile);
        std::fprintf(out, " name=%s\n", material.name);
    }
    printBounds(out, boundsOf(model));
    std::fprintf(out, "zero-area-faces: %ld\n", zeroArea);
    // A refusal with a box has put its lines among the messages already.
    if (result.refusal == ReadRefusal::damaged) messages.push_back(result.cause);
    return result.read();
}

bool printDxf(std::FILE* out, const std::string& path, std::vector<std::string>& messages)
{
    const std::string folder = folderOf(path);
    TextureFolder textures;
    textures.path = folder;
    textures.userFiles = true;
    // No window is open here, so there is no GL context to hold textures; printTexture looks for
    // the files by name instead.
    textures.load = false;
    DxfMesh* mesh = nullptr;
    // The mesh is built inside the lambda so that its constructor's messages are caught, and on
    // the heap so that it outlives the lambda.
    messages = catchStandardError([&] { mesh = new DxfMesh(path.c_str(), textures); });
    const ReadResult result = mesh->readResult();
    // The reader has no message for a file it can't open; the cause it noted
    // for the scene's box is dropped, as no box follows here.
    if (result.refusal == ReadRefusal::notOpened) {
        noteFailureCause("");
        messages.push_back("the file can't be opened");
    }

    long faces = 0, zeroArea = 0, levels = 0;
    // Corners at equal coordinates merge, so the vertex count is of distinct positions: two faces
    // sharing an edge add its end points once.
    std::set<std::tuple<float, float, float>> corners;
    for (const DxfLevel& level : mesh->levels) {
        // Levels without faces are skipped here and in the printing loop below, which keeps the
        // "levels" count equal to the number of "level" lines.
        if (level.faceCount == 0) continue;
        ++levels;
        faces += level.faceCount;
        for (const DxfFace& face : level.faces) {
            // Decided by the normal stored with the face, all three components exactly 0, where
            // print3ds works from the vertices.
            if (face.normal.x == 0 && face.normal.y == 0 && face.normal.z == 0) ++zeroArea;
            for (const Vec3& c : face.corners) corners.insert({c.x, c.y, c.z});
        }
    }
    std::fprintf(out, "faces: %ld\nvertices: %zu\nlevels: %ld\n", faces, corners.size(), levels);
    for (const DxfLevel& level : mesh->levels) {
        if (level.faceCount == 0) continue;
        std::fprintf(out, "level: faces=%d", level.faceCount);
        // An unnamed level passes an empty string and so gets "texture=none", though its name
        // field is still printed.
        printTexture(out, folder, level.named ? level.name : "");
        std::fprintf(out, " name=%s\n", level.name);
    }
    printBounds(out, boundsOf(*mesh));
    std::fprintf(out, "zero-area-faces: %ld\n", zeroArea);
    // result is a copy, so it can still be used once the mesh is gone.
    delete mesh;
    return result.read();
}

}  // namespace

int printFileInfo(const std::vector<std::string>& paths, std::FILE* out)
{
    int status = 0;
    for (size_t i = 0; i < paths.size(); ++i) {
        const std::string& path = paths[i];
        if (i > 0) std::fprintf(out, "\n");
        std::fprintf(out, "file: %s\n", path.c_str());
        const std::string extension = lowerExtension(path);
        std::vector<std::string> messages;
        bool read = false;
        if (extension == "3ds") {
            std::fprintf(out, "format: 3ds\n");
            read = print3ds(out, path, messages);
        } else if (extension == "dxf") {
            std::fprintf(out, "format: dxf\n");
            read = printDxf(out, path, messages);
        } else {
            std::fprintf(out, "format: unknown\n");
            // read stays false on this path, so an unknown extension also makes the exit status 1.
            messages.push_back("only .3ds and .dxf files are read");
        }
        for (const std::string& message : messages) std::fprintf(out, "message: %s\n", message.c_str());
        std::fprintf(out, "read: %s\n", yesNo(read));
        // One failure settles the status but doesn't stop the loop: if the second of three files
        // fails, the third is still reported and 1 is returned. An empty list returns 0.
        if (!read) status = 1;
    }
    std::fflush(out);
    return status;
}
