// The colour bin in the program's life: made right after the library manager (its colour
// table and bin link), its settings in "main.cfg", its groups, favourites and history loaded
// once the library is up, the layout's "colBin" leaf made through it, and everything saved at
// shutdown.
#pragma once

#include <functional>
#include <memory>

class TAppLifecycle;
class TColorBin;
class TLDrawManager;
class TMatrix;
struct TManipDrawing;

struct TColorBinParts {
    TColorBinParts();
    ~TColorBinParts();

    class LibraryLink;
    std::unique_ptr<TColorBin> bin;
    std::unique_ptr<LibraryLink> link;
};

struct TColorBinShellLinks {
    // The library manager once made (may answer null).
    std::function<TLDrawManager*()> library;
    // Draws the wheel's lit ring with its projection while the GL context is current.
    std::function<void(const TManipDrawing&, const TMatrix&)> paintScene;
};

// Fills the colorBin() slot while the bin exists.
void installColorBin(TAppLifecycle& life, TColorBinParts& parts, const TColorBinShellLinks& links);
