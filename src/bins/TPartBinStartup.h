// The part bin in its slot of the start-up: made after the colour bin with its share of
// "main.cfg" and the global display filter record, joined to the library manager (the end of
// a group batch, the inventories' refresh); its groups load after the library manager has
// started, and are written back at shutdown.
#pragma once

#include <functional>

class TAppLifecycle;
class TLDrawManager;
class TPartBin;

void installPartBin(TAppLifecycle& life, std::function<TLDrawManager*()> library);
// The program's part bin while it exists.
TPartBin* partBin();
