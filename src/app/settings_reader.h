// The reader of the start-up settings (core/settings.h), run once before any
// window exists.
#pragma once

#include "core/settings.h"

#include <cstdio>
#include <string>

// init.txt in the data folder (core/data_folder.h): "data/init.txt" when the
// working folder has data/.
std::string settingsFile();

// Size of the line, key and value buffers of readSettingLine.
constexpr int settingLineSize = 100;

// Reads settingsFile() into the settings (and `fullscreen`). Returns the ask
// flag: true when the file can't be opened or a "fullscreen" value begins with M.
bool readSettings();

// Reads the next piece of the file into line: at most limit - 1 characters,
// ending after a line feed. Splits it into key and value (each a buffer of
// limit characters): spaces and tabs are dropped, a line feed or "/" ends the
// line, the first "=" separates key from value and further ones are dropped.
// The key keeps its case. Returns false, with all three buffers emptied, at
// the end of the file.
bool readSettingLine(char* line, std::FILE* file, char* key, char* value, int limit);

// The decimal number at the start of text: an optional sign and the digits
// after it, stopping at the first other character; 0 without digits. Values
// beyond the 32-bit range are held at its ends.
int settingNumber(const char* text);
