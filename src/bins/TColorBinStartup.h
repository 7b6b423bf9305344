// The colour bin in the program's life: made right after the library manager (its colour
// table and bin link), its settings in "main.cfg", its groups, favourites and history loaded
// once the library is up, the layout's "colBin" leaf made through it, and everything saved at
// shutdown.
#pragma once

#include <functional>

class TAppLifecycle;
class TLDrawManager;
class TMatrix;
struct TManipDrawing;

// library: the library manager once made (may answer null). paintScene: draws the wheel's lit
// ring with its projection while the GL context is current.
void installColorBin(TAppLifecycle& life, std::function<TLDrawManager*()> library,
                     std::function<void(const TManipDrawing&, const TMatrix&)> paintScene);
