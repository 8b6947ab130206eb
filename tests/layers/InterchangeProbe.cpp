// InterchangeProbe.cpp - compiled with the include directories of the interchange layer: its own headers and
// those below build, and with UPWARD defined an include of the command line must not.
#include "interchange/Import.h"
#ifdef UPWARD
#include "cli/Cli.h"
#endif

int main()
{
    return 0;
}
