// KeyScript: scripted key presses, holds and mouse moves at given frame
// numbers (--keys), posted into the message queue so that they take the road
// of real input through windowProc.
#pragma once

#include "platform/platform.h"

#include <string>
#include <vector>

struct KeyScriptItem {
    int firstFrame;     // frames are counted from 1
    int lastFrame;      // the key is released before lastFrame + 1
    unsigned modifier;  // vkShift or vkControl held with the key, or 0
    unsigned key;       // virtual-key code (vkLButton, vkRButton for the mouse buttons)
    bool mouseMove;     // a pointer move instead of a key
    int dx, dy;         // pointer offset from the centre of the configured screen
};

class KeyScript {
public:
    // Parses space-separated items: FRAME:KEY, FIRST-LAST:KEY, FRAME:MOD+KEY,
    // FRAME:MOUSE+DX,DY (also over a range). On a fault returns false and
    // describes it in error; the script is then left empty.
    bool parse(const std::string& text, std::string& error);
    // Posts to window the messages due before frame `frame`: releases of keys
    // whose hold has ended, then presses that start now, then pointer moves
    // to (centreX + dx, centreY + dy).
    void deliver(int frame, WindowHandle window, int centreX, int centreY) const;
    bool empty() const { return items.empty(); }

    std::vector<KeyScriptItem> items;
};

// The virtual-key code of a script key name (case does not matter), 0 when
// the name is unknown.
unsigned keyScriptCode(const std::string& name);
