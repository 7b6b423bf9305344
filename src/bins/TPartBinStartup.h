// The part bin in its slot of the start-up: made after the colour bin with its share of
// "main.cfg" and the global display filter record, joined to the library manager (the end of
// a group batch, the inventories' refresh); its groups load after the library manager has
// started, and are written back at shutdown.
#pragma once

#include <functional>

#include "bins/TPartBin.h"

class TAppLifecycle;
class TLDrawManager;

// links: how thumbnails are painted (the shell's model painter); the layout's "partBin" leaf
// and floating part bin windows are made through the window manager's window links.
void installPartBin(TAppLifecycle& life, std::function<TLDrawManager*()> library, TPartBinLinks links = TPartBinLinks());
// The program's part bin while it exists.
TPartBin* partBin();
