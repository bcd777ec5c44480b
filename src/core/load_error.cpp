// The loaders' failure flag.
#include "core/load_error.h"

int loadError = 0;
