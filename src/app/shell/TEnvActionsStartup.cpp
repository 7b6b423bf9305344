/*
 * Hooks two steps to the editing manager's slot: the first builds the command groups and the
 * global key chain, the second takes them apart. The steps keep references to parts, render and
 * library, so these must outlive the lifecycle's use of them.
 */
#include "app/shell/TEnvActionsStartup.h"

#include "app/TActionRegistry.h"
#include "app/TAppLifecycle.h"
#include "app/TEnvActions.h"
#include "app/TEnvironmentManager.h"
#include "app/shell/TAboutDlg.h"
#include "app/shell/TEnvActionsRenderer.h"
#include "app/shell/TLibraryStartup.h"
#include "app/shell/TMainFrame.h"
#include "app/shell/TRendererStartup.h"
#include "ldraw/library/TLDrawManager.h"
#include "render/gl/TGLRenderer.h"

TEnvActionParts::TEnvActionParts() = default;
TEnvActionParts::~TEnvActionParts() = default;

void installEnvActions(TAppLifecycle& life, TEnvActionParts& parts, TRendererParts& render, TLibraryParts& library,
                       std::function<std::function<bool()>()> reloadColors,
                       std::function<bool(TGuiInputEvent&)> chainEnd) {
    life.addToManager(
        amEditManager,
        [&parts, &render, &library, reloadColors, chainEnd] {
            TEnvironmentManager* env = environmentManager();
            if (!env)
                return;
            TEnvActionLinks links;
            // The frame is looked up when the command runs, so one made after this step is found
            // and one already gone gives false.
            links.aboutDialog = [env] {
                TMainFrame* frame = mainFrame();
                return frame && env->runModal([frame] { return runAboutDlg(frame); });
            };
            if (reloadColors)
                links.reloadColors = reloadColors();
            links.closeMainWindow = [] {
                if (TMainFrame* frame = mainFrame())
                    frame->requestClose();
            };
            if (render.renderer) {
                parts.renderControl = std::make_unique<TEnvActionsRenderer>(*render.renderer);
                links.renderer = parts.renderControl.get();
            }
            parts.groups = std::make_unique<TEnvActionGroups>(env->actionRegistry(), library.manager.get(), links);
            env->setGlobalKeyChain([env, chainEnd](TGuiInputEvent& key) {
                // The registry comes first; only a key it leaves goes on to chainEnd.
                if (env->actionRegistry().dispatchGlobalKey(key))
                    return true;
                return chainEnd && chainEnd(key);
            });
        },
        [&parts] {
            // The chain is replaced before anything is deleted, so chainEnd is no longer called
            // from here on.
            if (TEnvironmentManager* env = environmentManager())
                env->setGlobalKeyChain([env](TGuiInputEvent& key) { return env->actionRegistry().dispatchGlobalKey(key); });
            // The groups go before renderControl, because their links hold a raw pointer to it.
            parts.groups.reset();
            parts.renderControl.reset();
        });
}
