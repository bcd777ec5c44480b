// Input as the frame sees it: key state by virtual-key code and the pointer's
// resting place. The window procedure writes the keys through keyDown and
// keyUp; the frame and the camera read them and clear one-shot keys after
// acting.
#pragma once

#include "platform/platform.h"  // the virtual-key codes

extern bool keys[256];  // key state by virtual-key code (1, 2: mouse buttons); written by keyDown and keyUp

// The window procedure's key and mouse-button messages. A key released before
// any frame has run since it went down stays down until one frame has run
// (frameSawKeys), so a tap shorter than a frame acts as one press; a key held
// across a frame goes up at its key-up, as before. Codes of 256 and above are
// ignored.
void keyDown(unsigned key);
void keyUp(unsigned key);
// Called by the main loop after each frame: releases the keys tapped before it.
void frameSawKeys();
// Every key up, nothing pending (a new start).
void clearKeys();

// The pointer's resting place: the integer halves of the configured size. On
// this platform cursor positions are window client coordinates, so the centre
// is the middle of a client area of the configured size, in a window and
// fullscreen alike.
int pointerCentreX();
int pointerCentreY();
