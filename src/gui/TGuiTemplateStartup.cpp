/*
 * Registers three callbacks with the life cycle: one creates the template manager and connects it
 * to its users, one disconnects and destroys it, and an init step loads the template by folder and
 * name. All three hold parts by reference, so parts must live as long as they can still run.
 */
#include "gui/TGuiTemplateStartup.h"

#include "app/TAppEnv.h"
#include "app/TAppLifecycle.h"
#include "gui/TGuiTemplateManager.h"
#include "render/TRenderColors.h"

// Defined here, where TGuiTemplateManager is complete, because the unique_ptr's deleter needs the
// full type.
TGuiTemplateParts::TGuiTemplateParts() = default;
TGuiTemplateParts::~TGuiTemplateParts() = default;

void installGuiTemplate(TAppLifecycle& life, TGuiTemplateParts& parts, const TGuiTemplateLinks& links) {
    life.setManager(
        amGuiTemplateManager,
        [&parts, watcher = links.watcher] {
            // Calling an empty std::function throws, so it is tested first.
            parts.manager = std::make_unique<TGuiTemplateManager>(watcher ? watcher() : nullptr);
            setGuiTemplateManager(parts.manager.get());
            renderColors().setSource(&parts.manager->colors());
            if (TAppEnv* env = appEnv())
                env->setFontFolderSource(parts.manager.get());
        },
        [&parts] {
            // The users let go before the manager is destroyed; otherwise they would be left with
            // dangling pointers.
            if (TAppEnv* env = appEnv())
                env->setFontFolderSource(nullptr);
            renderColors().setSource(nullptr);
            setGuiTemplateManager(nullptr);
            parts.manager.reset();
        });
    // The result is not needed: without "main.gui" the built-in colours and fonts stay.
    life.addInitStep([&parts] {
        TAppEnv* env = appEnv();
        if (!env || !parts.manager)
            return;
        TString folder = env->folders().guiDir;
        if (!folder.isEmpty() && folder.last() != u'\\')
            folder += u'\\';
        parts.manager->init(folder, env->settings().guiTemplateName);
    });
}
