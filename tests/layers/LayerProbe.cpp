// LayerProbe.cpp - compiled with the include directories of the editor layer: what it may include builds,
// and with UPWARD defined an include of the layer above must not.
#include "editor/ReriRizi.h"
#ifdef UPWARD
#include "highlight/ExtHilit.h"
#endif

int main()
{
    return 0;
}
