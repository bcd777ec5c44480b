// The program's entry point (the command line and the main loop come here).
#include "platform/platform.h"

int main()
{
    return platformStart(false) ? 0 : 1;
}
