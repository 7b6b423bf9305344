/*
 * Makes the font manager in its lifecycle slot, starts it in an init step and closes it in a
 * release step. Both steps use the manager and the environment unchecked, so the slot must be
 * filled by then.
 */
#include "app/shell/TFontStartup.h"

#include "app/TAppEnv.h"
#include "app/TAppLifecycle.h"
#include "render/font/TFontManager.h"

TFontParts::TFontParts() = default;
TFontParts::~TFontParts() = default;

void installFonts(TAppLifecycle& life, TFontParts& fonts) {
    life.setManager(
        amFontManager, [&fonts] { fonts.manager = std::make_unique<TFontManager>(); },
        [&fonts] { fonts.manager.reset(); });
    // On failure only a dummy face draws.
    life.addInitStep([&fonts] {
        TStringList folders;
        appEnv()->getFontFolders(folders);
        fonts.manager->init(folders);
    });
    life.addReleaseStep([&fonts] { fonts.manager->deinit(); });
}
