// The font manager in its slot of the start-up: made in the font manager's slot, FreeType started
// with the font folders after "main.cfg" is read, and closed after the hub is disabled.
#pragma once

#include <memory>

class TAppLifecycle;
class TFontManager;

struct TFontParts {
    TFontParts();
    ~TFontParts();

    std::unique_ptr<TFontManager> manager;
};

void installFonts(TAppLifecycle& life, TFontParts& fonts);
