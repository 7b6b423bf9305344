/*
 * Hooks the part bin into the application life cycle. The create callback builds the parts in
 * dependency order (library adapter, bin, settings party, manager link) and publishes the bin
 * through partBin(); the destroy callback undoes the joins to outside objects and then frees the
 * parts. Two further steps start the bin and close it down. The lambdas handed out ask partBin()
 * when they run instead of holding the bin, so they do nothing for it once it is gone.
 */
#include "bins/TPartBinStartup.h"

#include <memory>

#include "app/TAppEnv.h"
#include "app/TAppLifecycle.h"
#include "app/TEnvironmentManager.h"
#include "bins/TPartBin.h"
#include "bins/TPartBinDisplayFilter.h"
#include "bins/TPartBinLibrary.h"
#include "bins/TPartBinWindow.h"
#include "ldraw/library/TLDInventories.h"
#include "ldraw/library/TLDrawManager.h"

class TPartBinParts::Settings : public TSettingsParty {
public:
    explicit Settings(TPartBin& bin) : bin_(bin) {}
    void exchangeSettings(TIniFile& cfg, bool load, bool firstRun) override {
        (void)firstRun;
        bin_.settingsIO(cfg, load);
    }

private:
    TPartBin& bin_;
};

TPartBinParts::TPartBinParts() = default;
TPartBinParts::~TPartBinParts() = default;

namespace {

// Not owned: TPartBinParts::bin holds the object. The slot is filled right after the bin is made
// and emptied before the bin is destroyed.
TPartBin* thePartBin = nullptr;

}  // namespace

TPartBin* partBin() { return thePartBin; }

void installPartBin(TAppLifecycle& life, TPartBinParts& parts, const TPartBinShellLinks& shellLinks) {
    life.setManager(
        amPartBin,
        [&parts, library = shellLinks.library, binLinks = shellLinks.bin] {
            TPartBinParts& p = parts;
            TAppEnv& env = *appEnv();
            p.manager = library ? library() : nullptr;
            p.inventories = p.manager ? dynamic_cast<TLDInventories*>(p.manager->links().inventories) : nullptr;
            if (p.manager)
                p.library = std::make_unique<TPartBinManagerLibrary>(*p.manager, p.inventories);
            // Without a manager the library pointer is null here, and the bin is made all the
            // same.
            p.bin = std::make_unique<TPartBin>(env.folders().partBinDir, env.folders().cfgDir, p.library.get());
            p.bin->setLinks(binLinks);
            thePartBin = p.bin.get();
            // The layout's "partBin" leaf and the floating part bin windows.
            if (TEnvironmentManager* windows = environmentManager()) {
                TEnvWindowLinks windowLinks = windows->windowLinks();
                // The handler found here is kept by value. It gets the window kinds that are not
                // the part bin's, and part bin requests as well once partBin() answers null.
                auto previous = windowLinks.createWindow;
                windowLinks.createWindow = [previous](int kind, int instance, const TString& word,
                                                      bool floating) -> TGuiWidget* {
                    if (kind == dockKindPartBin && partBin())
                        return partBin()->newWindow(!floating, false);
                    return previous ? previous(kind, instance, word, floating) : nullptr;
                };
                windows->setWindowLinks(windowLinks);
            }
            p.settings = std::make_unique<TPartBinParts::Settings>(*p.bin);
            env.setSettingsParty(ssPartBin, p.settings.get());
            env.setDisplayFilterState(std::make_unique<TPartBinDisplayFilterState>());
            if (p.manager) {
                TLDManagerLinks links = p.manager->links();
                // The link takes over the manager's bins entry and is given the former one, which
                // the destroy callback puts back through previous().
                p.link = std::make_unique<TPartBinLink>(*p.bin, links.bins);
                links.bins = p.link.get();
                p.manager->setLinks(links);
            }
            // The inventories were rebuilt or found current: the computed groups follow.
            if (p.inventories)
                p.inventories->setRefreshHook([] {
                    if (TPartBin* bin = partBin())
                        bin->syncAll();
                });
        },
        [&parts] {
            TPartBinParts& p = parts;
            if (TAppEnv* env = appEnv())
                env->setSettingsParty(ssPartBin, nullptr);
            if (p.inventories)
                p.inventories->setRefreshHook(nullptr);
            // The former entry goes back only while the manager still points at this link; an
            // entry set later by someone else stays.
            if (p.manager && p.link && p.manager->links().bins == p.link.get()) {
                TLDManagerLinks links = p.manager->links();
                links.bins = p.link->previous();
                p.manager->setLinks(links);
            }
            if (thePartBin == p.bin.get())
                thePartBin = nullptr;
            // The bin goes before the library adapter, whose raw pointer it was given.
            p.bin.reset();
            p.link.reset();
            p.settings.reset();
            p.library.reset();
            p.manager = nullptr;
            p.inventories = nullptr;
        });
    life.addInitStep([] {
        if (TPartBin* bin = partBin())
            bin->init();
    });
    life.addSaveStep([] {
        if (TPartBin* bin = partBin())
            bin->deinit();
    });
}
