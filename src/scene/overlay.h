// The texts of the status line and the help page, in English and Slovak.
#pragma once

struct HelpLine {
    int row;
    int column;
    int glyphSet;
    const char* english;
    const char* slovak;
};

// The help page from its title down, rows 3 to 31 (14, 20 and 23 stay empty).
// The second line is the credit line, drawn in its own colour.
extern const HelpLine helpLines[];
extern const int helpLineCount;

const char* calculationLabel(bool english);
