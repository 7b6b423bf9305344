// The part bin in its slot of the start-up: made after the colour bin with its share of
// "main.cfg" and the global display filter record, joined to the library manager (the end of
// a group batch, the inventories' refresh); its groups load after the library manager has
// started, and are written back at shutdown.
#pragma once

#include <functional>
#include <memory>

#include "bins/TPartBin.h"

class TAppLifecycle;
class TLDInventories;
class TLDrawManager;
class TPartBinLink;
class TPartBinManagerLibrary;

struct TPartBinParts {
    TPartBinParts();
    ~TPartBinParts();

    class Settings;
    std::unique_ptr<TPartBinManagerLibrary> library;
    std::unique_ptr<TPartBin> bin;
    std::unique_ptr<TPartBinLink> link;
    std::unique_ptr<Settings> settings;
    TLDrawManager* manager = nullptr;
    TLDInventories* inventories = nullptr;
};

struct TPartBinShellLinks {
    // The library manager once made (may answer null).
    std::function<TLDrawManager*()> library;
    // How thumbnails are painted (the shell's model painter).
    TPartBinLinks bin;
};

// The layout's "partBin" leaf and floating part bin windows are made through the window
// manager's window links. Fills the partBin() slot while the bin exists.
void installPartBin(TAppLifecycle& life, TPartBinParts& parts, const TPartBinShellLinks& links);
// The program's part bin while it exists.
TPartBin* partBin();
