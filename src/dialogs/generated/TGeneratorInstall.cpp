/*
 * Ties installing and removing the generators to the renderer's slot of the application's life.
 */
#include "dialogs/generated/TGeneratorInstall.h"

#include "app/TAppLifecycle.h"
#include "generated/path/TGeneratorStartup.h"

void installGenerators(TAppLifecycle& life) {
    life.addToManager(
        amGLRenderer, [] { installGenerators(); }, [] { removeGenerators(); });
}
