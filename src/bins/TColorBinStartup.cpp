#include "bins/TColorBinStartup.h"

#include <memory>

#include "app/TAppEnv.h"
#include "app/TAppLifecycle.h"
#include "app/TEnvironmentManager.h"
#include "bins/TColorBin.h"
#include "bins/TColorBinWindow.h"
#include "ldraw/library/TLDManagerLinks.h"
#include "ldraw/library/TLDrawManager.h"

namespace {

// The library's bin link: a changed colour table rebuilds the filter groups; the rest goes to
// the link that was installed before (the part bin's).
class ColorBinLibraryLink : public TLDBinLink {
public:
    explicit ColorBinLibraryLink(TLDBinLink* next) : next_(next) {}
    void refreshColorGroups() override {
        if (TColorBin* bin = colorBin())
            bin->refreshFilterGroups();
        if (next_)
            next_->refreshColorGroups();
    }
    void finishGroupSync() override {
        if (next_)
            next_->finishGroupSync();
    }
    TLDBinLink* next() const { return next_; }

private:
    TLDBinLink* next_;
};

struct ColorBinParts {
    std::unique_ptr<TColorBin> bin;
    std::unique_ptr<ColorBinLibraryLink> link;
};

}  // namespace

void installColorBin(TAppLifecycle& life, std::function<TLDrawManager*()> library,
                     std::function<void(const TManipDrawing&, const TMatrix&)> paintScene) {
    auto parts = std::make_shared<ColorBinParts>();
    life.setManager(
        amColorBin,
        [parts, library, paintScene] {
            parts->bin = std::make_unique<TColorBin>();
            TColorBinLinks links;
            links.paintScene = paintScene;
            parts->bin->setLinks(links);
            if (TLDrawManager* manager = library ? library() : nullptr) {
                parts->bin->setColorTable(&manager->colors());
                TLDManagerLinks managerLinks = manager->links();
                parts->link = std::make_unique<ColorBinLibraryLink>(managerLinks.bins);
                managerLinks.bins = parts->link.get();
                manager->setLinks(managerLinks);
            }
            if (TAppEnv* app = appEnv())
                app->setSettingsParty(ssColorBin, parts->bin.get());
            // The layout's "colBin" leaf and the floating colour bin windows.
            if (TEnvironmentManager* env = environmentManager()) {
                TEnvWindowLinks windowLinks = env->windowLinks();
                auto previous = windowLinks.createWindow;
                windowLinks.createWindow = [previous](int kind, int instance, const TString& word,
                                                      bool floating) -> TGuiWidget* {
                    if (kind == dockKindColBin && colorBin())
                        return colorBin()->newWindow(!floating, false, false);
                    return previous ? previous(kind, instance, word, floating) : nullptr;
                };
                env->setWindowLinks(windowLinks);
            }
        },
        [parts, library] {
            if (TAppEnv* app = appEnv())
                app->setSettingsParty(ssColorBin, nullptr);
            if (TLDrawManager* manager = library ? library() : nullptr; manager && parts->link) {
                TLDManagerLinks managerLinks = manager->links();
                if (managerLinks.bins == parts->link.get())
                    managerLinks.bins = parts->link->next();
                manager->setLinks(managerLinks);
            }
            parts->bin.reset();
            parts->link.reset();
        });
    life.addInitStep([parts] {
        if (parts->bin)
            parts->bin->init();
    });
    life.addSaveStep([parts] {
        if (parts->bin)
            parts->bin->deinit();
    });
}
