// What the current GL context offers beyond the GL 1.1 entry points we link
// against: functions looked up by name, and the size of its drawable.
#pragma once

// Address of the GL function `name` of the current context's implementation,
// or null when it has none by that name. A non-null address does not mean
// the context supports the function: check its version or extension string
// first. Needs a started platform.
void* glProcAddress(const char* name);

// Width and height in pixels of the drawable the current GL context renders
// into (the window's buffers). False, leaving both unchanged, when no context
// is current on this thread.
bool currentDrawableSize(int& width, int& height);
