// The user's model and environment files.
#include "core/user_files.h"

#include "platform/file_access.h"

#include <cctype>

// Holds what the user asked for in place of the shipped files, and takes apart the paths of such
// files. Both path functions find the file name through lastPathSeparator, so they agree on where
// it begins.
std::string userModelPath;
bool userModelZUp = false;
std::string userEnvironmentPath;
std::string userSphereMapPath;
std::string userSphereMapsFolder;
double userSphereMapExposure = 0;
int userSphereMapToneCurve = 0;
bool userFileFailed = false;

std::string folderOf(const std::string& path)
{
    size_t slash = lastPathSeparator(path);
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string lowerExtension(const std::string& path)
{
    size_t dot = path.find_last_of('.');
    size_t slash = lastPathSeparator(path);
    // A dot before the last separator belongs to a folder: "v1.2/cup" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
    std::string extension = path.substr(dot + 1);
    for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}
