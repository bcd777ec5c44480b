// Scene construction and destruction: the map textures, the font, the camera,
// the meshes and the teapot, built in order inside the current GL context.
#include "scene/scene.h"

#include "camera/camera.h"
#include "core/gl_extensions.h"
#include "core/load_error.h"
#include "envmap/live_sphere_map.h"
#include "geometry/dxf_mesh.h"
#include "geometry/model3ds.h"
#include "platform/platform.h"
#include "textures/bitmap_font.h"
#include "textures/texture_loader.h"

#include <GL/gl.h>

namespace {

// The six maps in index order: left, front, right, back, top, down.
const char* const sixMapFiles[6] = {
    "spheremap_left.jpg", "spheremap_front.jpg", "spheremap_right.jpg",
    "spheremap_back.jpg", "spheremap_top.jpg",   "spheremap_down.jpg",
};

}  // namespace

Scene::Scene()
{
    // Before any texture: the loaders take their wrap mode from the result.
    detectEdgeClamp();

    // A missing map ends construction at once; nothing after it is created.
    if (!loadTexture("spheremap_front.jpg", &sphereMapTexture)) {
        loadError = 1;
        return;
    }
    for (int i = 0; i < 6; ++i)
        if (!loadTexture(sixMapFiles[i], &sixMapTextures[i])) {
            loadError = 1;
            return;
        }

    // From here on a failing loader sets loadError and the rest is still built.
    // The font writes its outcome, 0 or 1, into the flag it is given; it gets
    // one of its own so that it can only add an error, never clear one.
    int fontError = 0;
    font = new BitmapFont("data/font.bmp", &fontError);
    if (fontError) loadError = 1;
    camera = new Camera;
    crossMesh = new DxfMesh("data/6kriz.dxf");
    tetrahedronMesh = new DxfMesh("data/Tetrahedron_4.dxf");
    hexahedronMesh = new DxfMesh("data/Hexahedron_6.dxf");
    octahedronMesh = new DxfMesh("data/Octahedron_8.dxf");
    icosahedronMesh = new DxfMesh("data/Icosahedron_20.dxf");
    environmentMesh = new DxfMesh("data/environment_jpg.dxf");
    paintEnvironmentSky();
    // Also switches lighting on, which the first frame's object is drawn with.
    teapotModel = new Model3ds("data/teapot.3ds");
    prepareDrawing();

    if (loadError == 0) initGL();
}

Scene::~Scene()
{
    // Joins the live map's worker before anything else goes.
    delete liveMap;
    delete font;
    delete camera;
    delete crossMesh;
    delete environmentMesh;
    delete teapotModel;
    delete tetrahedronMesh;
    delete hexahedronMesh;
    delete octahedronMesh;
    delete icosahedronMesh;

    // One call per name; names never created are 0, which GL ignores.
    glDeleteTextures(1, &sphereMapTexture);
    for (unsigned int& texture : sixMapTextures) glDeleteTextures(1, &texture);

    showCursor(true);
}
