// The model and environment files the user named on the command line in place
// of the shipped ones. Written by the program's start before any window
// exists; read by the Scene's construction.
#pragma once

#include <string>

extern std::string userModelPath;  // --model: a .3ds or .dxf in place of the teapot; "" for the teapot
extern bool userModelZUp;          // --model-up z: the model's file stores z up; turned to y up when read
extern std::string
    userEnvironmentPath;  // --environment: a .dxf in place of the environment cube; "" for the shipped one
// --spheremap and --spheremaps: pictures shown in place of the program's single
// map and six maps; "" for the program's own.
extern std::string userSphereMapPath;
extern std::string userSphereMapsFolder;
// How their HDR pictures are brought to 8 bits: --exposure (EV) and --tonemap
// (0 clip, 1 reinhard, 2 aces, as ToneCurve counts them).
extern double userSphereMapExposure;
extern int userSphereMapToneCurve;
extern bool userFileFailed;  // set by the Scene when a user's file can't be read; read by createGLWindow

// The folder part of a path, with its separator ("" for a bare file name):
// where a user's model's textures are looked up. On Windows "\\" separates
// as "/" does.
std::string folderOf(const std::string& path);
// The lower-case extension after the last dot of the file name ("" without one).
std::string lowerExtension(const std::string& path);
