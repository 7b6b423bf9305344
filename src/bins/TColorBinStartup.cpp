/*
 * Registers four steps with the program's lifecycle: make the colour bin, destroy it, start it up
 * and save it. Making it fills the global slot, puts a link in front of the library manager's
 * present bin link, joins the settings and wraps the function that creates dock windows.
 * Destroying it takes back the settings entry, the link and the slot. The steps capture a raw
 * pointer to the parts object, which must outlive them.
 */
#include "bins/TColorBinStartup.h"

#include <memory>

#include "app/TAppEnv.h"
#include "app/TAppLifecycle.h"
#include "app/TEnvironmentManager.h"
#include "bins/TColorBin.h"
#include "bins/TColorBinWindow.h"
#include "ldraw/library/TLDManagerLinks.h"
#include "ldraw/library/TLDrawManager.h"

// The library's bin link: a changed colour table rebuilds the filter groups; the rest goes to
// the link that was installed before (the part bin's).
class TColorBinParts::LibraryLink : public TLDBinLink {
public:
    explicit LibraryLink(TLDBinLink* next) : next_(next) {}
    void refreshColorGroups() override {
        // The colour bin goes first, then the call travels down the chain, so the earlier link
        // still gets its refresh.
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

TColorBinParts::TColorBinParts() = default;
TColorBinParts::~TColorBinParts() = default;

void installColorBin(TAppLifecycle& life, TColorBinParts& parts, const TColorBinShellLinks& shellLinks) {
    TColorBinParts* p = &parts;
    life.setManager(
        amColorBin,
        [p, library = shellLinks.library, paintScene = shellLinks.paintScene] {
            p->bin = std::make_unique<TColorBin>();
            setColorBin(p->bin.get());
            TColorBinLinks links;
            links.paintScene = paintScene;
            p->bin->setLinks(links);
            if (TLDrawManager* manager = library ? library() : nullptr) {
                p->bin->setColorTable(&manager->colors());
                TLDManagerLinks managerLinks = manager->links();
                // The present link is read before it is replaced and becomes the next one of the
                // new link, so its work goes on behind the colour bin's.
                p->link = std::make_unique<TColorBinParts::LibraryLink>(managerLinks.bins);
                managerLinks.bins = p->link.get();
                manager->setLinks(managerLinks);
            }
            if (TAppEnv* app = appEnv())
                app->setSettingsParty(ssColorBin, p->bin.get());
            // The layout's "colBin" leaf and the floating colour bin windows.
            if (TEnvironmentManager* env = environmentManager()) {
                TEnvWindowLinks windowLinks = env->windowLinks();
                // The earlier factory is captured by value; it still serves the other window
                // kinds, and this kind too while no bin exists.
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
        [p, library = shellLinks.library] {
            if (TAppEnv* app = appEnv())
                app->setSettingsParty(ssColorBin, nullptr);
            if (TLDrawManager* manager = library ? library() : nullptr; manager && p->link) {
                TLDManagerLinks managerLinks = manager->links();
                // The earlier link is put back only while this one still stands at the front, so a
                // link set by someone else is not overwritten.
                if (managerLinks.bins == p->link.get())
                    managerLinks.bins = p->link->next();
                manager->setLinks(managerLinks);
            }
            // The slot is emptied before the bin is destroyed, so colorBin() does not answer a
            // dead object.
            if (colorBin() == p->bin.get())
                setColorBin(nullptr);
            p->bin.reset();
            p->link.reset();
        });
    life.addInitStep([p] {
        if (p->bin)
            p->bin->init();
    });
    life.addSaveStep([p] {
        if (p->bin)
            p->bin->deinit();
    });
}
