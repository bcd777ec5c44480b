// Where the program's own files (pictures, models, init.txt) are read from:
// the folder data/ in the working folder, else beside the executable, else the
// installed data folder. Chosen once at start-up; everyone asks dataFolder().
// What the program writes (maps, screen grabs) goes to the working folder, not here.
#pragma once

#include <string>
#include <vector>

// The folders looked in, in order, each ending in "/": the working folder's
// "data/"; "data/" beside the executable; the installed data folder
// (share/lumivane/data under the install prefix), found from the
// executable's folder and from the prefix the program was built for. A place
// that names the same folder as an earlier one is left out.
std::vector<std::string> dataFolderCandidates();

// Makes the first candidate that is a folder the data folder and returns
// true; false when none is (the working folder's "data/" is kept, and the
// files' own messages say what is missing).
bool chooseDataFolder();

// The data folder: "data/" until chooseDataFolder picks another; ends in "/".
const std::string& dataFolder();

// True when the data folder is the working folder's own "data/".
bool dataFolderIsWorkingFolder();

// A file of the program's own: dataFolder() + name.
std::string dataPath(const std::string& name);
