// The choice of the data folder among the working folder, the executable's
// folder and the installed data folder.
#include "core/data_folder.h"

#include "platform/file_access.h"

#include <filesystem>
#include <system_error>

#ifndef LUMIVANE_INSTALLED_DATA
#define LUMIVANE_INSTALLED_DATA ""
#endif
#ifndef LUMIVANE_INSTALLED_DATA_FROM_BIN
#define LUMIVANE_INSTALLED_DATA_FROM_BIN ""
#endif

namespace {

const char* const workingDataFolder = "data/";

std::string chosenFolder = workingDataFolder;  // written by chooseDataFolder

// A path in its plain form with a trailing "/", for showing and comparing.
std::string folderPath(const std::filesystem::path& path)
{
    // The normal form is worked out from the text alone, without reading the disk: "bin/../share"
    // becomes "share".
    std::string text = path.lexically_normal().generic_u8string();
    // dataPath joins folder and file name by plain concatenation, so a missing slash would turn
    // "data" and "init.txt" into "datainit.txt".
    if (text.empty() || text.back() != '/') text += '/';
    return text;
}

bool sameFolder(const std::string& a, const std::string& b)
{
    std::error_code error;
    // With an error code given, equivalent returns false instead of throwing when the folders
    // can't be examined; comparing the texts still recognises two identical names of a folder that
    // doesn't exist.
    return std::filesystem::equivalent(systemPath(a), systemPath(b), error) || a == b;
}

}  // namespace

std::vector<std::string> dataFolderCandidates()
{
    std::vector<std::string> places{workingDataFolder};
    auto add = [&](const std::string& place) {
        for (const std::string& earlier : places)
            if (sameFolder(earlier, place)) return;
        // Only reached when no earlier place matched, so the order of the add calls below is the
        // order of preference.
        places.push_back(place);
    };
    const std::string executable = executablePath();
    if (!executable.empty()) {
        const std::filesystem::path folder = systemPath(executable).parent_path();
        add(folderPath(folder / "data"));
        if (*LUMIVANE_INSTALLED_DATA_FROM_BIN) add(folderPath(folder / LUMIVANE_INSTALLED_DATA_FROM_BIN));
    }
    if (*LUMIVANE_INSTALLED_DATA) add(folderPath(systemPath(LUMIVANE_INSTALLED_DATA)));
    return places;
}

bool chooseDataFolder()
{
    for (const std::string& place : dataFolderCandidates())
        if (isFolder(place)) {
            chosenFolder = place;
            return true;
        }
    // A later call that finds no folder drops an earlier choice.
    chosenFolder = workingDataFolder;
    return false;
}

const std::string& dataFolder() { return chosenFolder; }

bool dataFolderIsWorkingFolder() { return chosenFolder == workingDataFolder; }

std::string dataPath(const std::string& name) { return chosenFolder + name; }
