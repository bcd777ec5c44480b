// The flag every loader sets when it can't read what the Scene needs; window
// creation tests it after building the Scene.
#pragma once

extern int loadError;  // set to 1 by any loader that fails while the Scene is built; read by createGLWindow
