// Scene construction and destruction: the map textures, the font, the camera,
// the meshes and the teapot, built in order inside the current GL context.
#include "scene/scene.h"

#include "camera/camera.h"
#include "core/data_folder.h"
#include "core/gl_extensions.h"
#include "core/load_error.h"
#include "core/user_files.h"
#include "core/window_handles.h"
#include "geometry/dxf_mesh.h"
#include "geometry/model3ds.h"
#include "geometry/model_fit.h"
#include "platform/failure_cause.h"
#include "platform/platform.h"
#include "raycast/live_sphere_map.h"
#include "scene/see_why.h"
#include "textures/bitmap_font.h"
#include "textures/texture_loader.h"

#include <GL/gl.h>

#include <cstdio>
#include <string>

namespace {

// The six maps in index order: left, front, right, back, top, down.
const char* const sixMapFiles[6] = {
    "spheremap_left.jpg", "spheremap_front.jpg", "spheremap_right.jpg",
    "spheremap_back.jpg", "spheremap_top.jpg",   "spheremap_down.jpg",
};

// The largest side of the teapot's bounds: a user's model is scaled to it.
constexpr float teapotSize = 4;

// The program's own textures in the data folder, the readers' boxes owned by the window.
TextureFolder dataTextures()
{
    TextureFolder folder;
    folder.owner = hWnd;
    return folder;
}

TextureFolder besideFile(const std::string& path)
{
    TextureFolder folder = dataTextures();
    folder.path = folderOf(path);
    folder.userFiles = true;
    return folder;
}

// A user's file that can't be shown: a box (which also goes to standard error).
void reportUserFile(const std::string& text) { messageBox(nullptr, text.c_str(), "Error", boxOk | boxIconError); }

int faceCount(const DxfMesh& mesh)
{
    int count = 0;
    for (const DxfLevel& level : mesh.levels) count += level.faceCount;
    return count;
}

// Reads a user's DXF file; false (after the reader's message or ours) when it
// can't be read or holds no face. A failure sets loadError, as the reader's own do.
bool readUserMesh(DxfMesh*& mesh, const std::string& path, const char* what)
{
    mesh = new DxfMesh(path.c_str(), besideFile(path));
    const ReadResult& result = mesh->readResult();
    if (result.refusal == ReadRefusal::notOpened) {
        // The reader has no message for a file it can't open.
        reportUserFile("The " + std::string(what) + " " + path + " can't be opened.");
    } else if (result.read() && faceCount(*mesh) == 0) {
        reportUserFile("The " + std::string(what) + " " + path + " holds no 3DFACE to show.");
        loadError = 1;
    }
    return result.read() && faceCount(*mesh) > 0;
}

}  // namespace

Scene::Scene()
{
    seeWhy = new SeeWhy;
    // Before any texture: the loaders take their wrap mode from the result.
    detectEdgeClamp();

    // A missing map ends construction at once; nothing after it is created.
    if (!loadTexture("spheremap_front.jpg", &sphereMapTexture, hWnd)) {
        loadError = 1;
        return;
    }
    for (int i = 0; i < 6; ++i)
        if (!loadTexture(sixMapFiles[i], &sixMapTextures[i], hWnd)) {
            loadError = 1;
            return;
        }

    // From here on a failing loader sets loadError and the rest is still built.
    // The font writes its outcome, 0 or 1, into the flag it is given; it gets
    // one of its own so that it can only add an error, never clear one.
    int fontError = 0;
    font = new BitmapFont(dataPath("font.bmp").c_str(), &fontError);
    if (fontError) loadError = 1;
    camera = new Camera;
    crossMesh = new DxfMesh(dataPath("6kriz.dxf").c_str(), dataTextures());
    tetrahedronMesh = new DxfMesh(dataPath("Tetrahedron_4.dxf").c_str(), dataTextures());
    hexahedronMesh = new DxfMesh(dataPath("Hexahedron_6.dxf").c_str(), dataTextures());
    octahedronMesh = new DxfMesh(dataPath("Octahedron_8.dxf").c_str(), dataTextures());
    icosahedronMesh = new DxfMesh(dataPath("Icosahedron_20.dxf").c_str(), dataTextures());
    if (userEnvironmentPath.empty())
        environmentMesh = new DxfMesh(dataPath("environment_jpg.dxf").c_str(), dataTextures());
    else if (!readUserMesh(environmentMesh, userEnvironmentPath, "environment"))
        userFileFailed = true;
    const bool skyPainted = paintEnvironmentSky();
    // The maps from data/ show the shipped environment; any other gets its own at once.
    if ((skyPainted || !userEnvironmentPath.empty()) && loadError == 0) castEnvironmentMaps();
    // The user's own maps win over the shipped ones and those of a given sky.
    if (loadError == 0 && !loadUserSphereMaps()) {
        userFileFailed = true;
        loadError = 1;
    }
    // Also switches lighting on, which the first frame's object is drawn with.
    if (userModelPath.empty()) {
        teapotModel = new Model3ds(dataPath("teapot.3ds").c_str(), dataTextures());
    } else if (lowerExtension(userModelPath) == "dxf") {
        if (readUserMesh(userMesh, userModelPath, "model"))
            fitMesh(*userMesh, teapotSize, userModelZUp);
        else
            userFileFailed = true;
    } else {
        teapotModel = new Model3ds(userModelPath.c_str(), besideFile(userModelPath));
        int triangles = 0;
        for (const Object3ds& object : teapotModel->modelData.objects) triangles += object.faceCount;
        const ReadResult& result = teapotModel->readResult();
        if (triangles > 0) {
            fitModel(teapotModel->modelData, teapotSize, userModelZUp);
        } else {
            // A file the reader refused has had its box; one that read
            // (or broke off) without a triangle gets ours.
            if (result.refusal != ReadRefusal::notOpened && result.refusal != ReadRefusal::wrongFormat) {
                if (!result.read()) noteFailureCause(result.cause);
                reportUserFile("The model " + userModelPath + " holds no triangles to show.");
            }
            userFileFailed = true;
            loadError = 1;
        }
    }
    prepareDrawing();

    if (loadError == 0) initGL();
}

Scene::~Scene()
{
    // Joins the live map's worker before anything else goes.
    delete liveMap;
    // The inspector showed the pointer once more; the count is balanced
    // before the Scene's own show below.
    if (seeWhy && seeWhy->inspecting) showCursor(false);
    delete seeWhy;
    delete font;
    delete camera;
    delete crossMesh;
    delete environmentMesh;
    delete teapotModel;
    delete userMesh;
    delete tetrahedronMesh;
    delete hexahedronMesh;
    delete octahedronMesh;
    delete icosahedronMesh;

    // One call per name; names never created are 0, which GL ignores.
    glDeleteTextures(1, &sphereMapTexture);
    for (unsigned int& texture : sixMapTextures) glDeleteTextures(1, &texture);

    showCursor(true);
}
