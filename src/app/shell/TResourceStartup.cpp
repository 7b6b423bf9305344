/*
 * Publishes the picture cache through setResourceManager while its start-up slot is up, and gives
 * the renderer image calls that look the manager up afresh each time.
 */
#include "app/shell/TResourceStartup.h"

#include "app/TAppLifecycle.h"
#include "render/texture/TResourceManager.h"

// Defaulted here, where TResourceManager is complete, as unique_ptr's deleter needs.
TResourceParts::TResourceParts() = default;
TResourceParts::~TResourceParts() = default;

const TImageData* TResourceImageSource::loadImage(const TString& name, bool makeTransparent) {
    TResourceManager* manager = resourceManager();
    return manager ? manager->loadImage(name, makeTransparent) : nullptr;
}

const TImageData* TResourceImageSource::getBlankImage(int width, int height, bool alpha, int fillKind, TString& key) {
    TResourceManager* manager = resourceManager();
    return manager ? manager->getBlankImage(width, height, alpha, fillKind, key) : nullptr;
}

void installResources(TAppLifecycle& life, TResourceParts& resources) {
    life.setManager(
        amResourceManager,
        [&resources] {
            resources.manager = std::make_unique<TResourceManager>();
            setResourceManager(resources.manager.get());
        },
        [&resources] {
            // Unpublished before it is destroyed, so a loadImage in between gets null, not a
            // dangling pointer.
            setResourceManager(nullptr);
            resources.manager.reset();
        });
}
