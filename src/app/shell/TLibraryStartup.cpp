/*
 * Builds the library manager with the adapters that join it to the hub, the renderer and the
 * environment, then brings it up in init steps: settle the main library, start the manager,
 * validate the inventories. The parts refer to one another by raw pointer or reference, so the
 * order in which the release step deletes them matters. The path helpers turn a library named by
 * the user into the program's internal form.
 */
#include "app/shell/TLibraryStartup.h"

#include <cstdio>
#include <cstdlib>

#include "app/TAppEnv.h"
#include "app/TAppHubClients.h"
#include "app/TAppLifecycle.h"
#include "app/TAppLifecycleFiles.h"
#include "app/TAppLifecycleLibrary.h"
#include "app/TEnvironmentManager.h"
#include "app/TEnvQuestionAdapters.h"
#include "app/TLDHubPoster.h"
#include "app/TLDrawEnv.h"
#include "app/shell/TEnvironmentStartup.h"
#include "app/shell/TGlobalSlots.h"
#include "app/shell/TRendererLinks.h"
#include "app/shell/TRendererStartup.h"
#include "foundation/TLogManager.h"
#include "foundation/platform/FileSys.h"
#include "ldraw/library/TFileMonitor.h"
#include "ldraw/library/TLDInventories.h"
#include "ldraw/library/TLDrawManager.h"
#include "render/TSubFileRenderPrep.h"
#include "render/gl/TGLRenderer.h"
#include "render/texture/TResourceManager.h"

TLibraryParts::TLibraryParts() = default;
TLibraryParts::~TLibraryParts() = default;

TString libraryFromEnvironment() {
    const char* value = std::getenv(libraryEnvVar);
    // A variable that is set but empty counts as naming no library.
    if (!value || !*value)
        return TString();
    return libraryFromNative(value);
}

// Converts the separators, trims, and resolves the name against the working folder. With an
// existing folder "lib" there the result ends in "lib\", while an archive "lib.zip" gets no
// separator.
TString libraryFromNative(const std::string& native) {
    if (native.empty())
        return TString();
    TString path(zplat::fromNativePath(native), true);
    path.trim();
    if (!path.makeAbsolute(TAppEnv::getCurrentFolder()))
        return TString();
    // Only a folder that exists now gets the separator, and one that already ends in it does not
    // get a second.
    if (folderExists(path) && path.last() != u'\\')
        path += u'\\';
    return path;
}

void installLibrary(TAppLifecycle& life, TLibraryParts& library, TRendererParts& render, TEnvironmentParts& env) {
    life.setManager(
        amLDrawManager,
        [&library, &render, &env] {
            // The environment and, further down, the renderer are used unchecked, so both must be
            // in place before this slot is filled.
            TAppEnv& app = *appEnv();
            TLDrawEnvDefaults defaults = ldrawEnvDefaults(app);
            defaults.setup.libZip = app.options().defLibZip;
            defaults.setup.donorsDir = app.folders().donorsDir;
            defaults.setup.shadowDir = app.folders().shadowDir;
            defaults.setup.libCSL = app.options().defLibCSL;
            defaults.setup.startFolder = TAppEnv::getCurrentFolder();
            library.manager = std::make_unique<TLDrawManager>(defaults);
            globalslots::library(library.manager.get());
            library.poster = std::make_unique<TLDHubPoster>();
            library.preparer = std::make_unique<TRenderPrepLink>();
            library.rendererLink = std::make_unique<TLibraryRendererLink>(*render.renderer);
            library.inventories = std::make_unique<TLDInventories>(*library.manager, app.folders().cfgDir);
            TLDManagerLinks links;
            links.hub = library.poster.get();
            links.renderer = library.rendererLink.get();
            links.preparer = library.preparer.get();
            links.inventories = library.inventories.get();
            // Both come from the environment manager's slot; were that filled later, the links
            // would hold null.
            links.questions = env.libraryQuestions.get();
            links.dialogs = env.libraryDialogs.get();
            links.glData = &render.renderer->libraryGLData();
            links.images = resourceManager();
            library.manager->setLinks(links);
            // The renderer's state is asked for at each call, since it can become ready, or go,
            // after the party is made.
            library.party = std::make_unique<TLDrawSettingsParty>(*library.manager, [&render] {
                return render.renderer && render.renderer->caps().platformReady;
            });
            app.setSettingsParty(ssLDrawManager, library.party.get());
            library.client = std::make_unique<TLibraryHubClient>(*library.manager);
            library.rendererLibraryLink = std::make_unique<TRendererLibraryLink>(*library.manager);
            // Starting from the renderer's present links keeps the other fields as they are.
            TGLRendererLinks rlinks = render.renderer->links();
            rlinks.library = library.rendererLibraryLink.get();
            render.renderer->setLinks(rlinks);
        },
        [&library, &render] {
            // The renderer's pointer is cleared before the object behind it is deleted; the
            // renderer itself may already be gone.
            if (render.renderer) {
                TGLRendererLinks rlinks = render.renderer->links();
                rlinks.library = nullptr;
                render.renderer->setLinks(rlinks);
            }
            library.rendererLibraryLink.reset();
            library.client.reset();
            if (TAppEnv* app = appEnv())
                app->setSettingsParty(ssLDrawManager, nullptr);
            library.party.reset();
            // The header jobs end with the inventories, every other job when the manager stops
            // its pool; only then go the objects the jobs use.
            library.inventories.reset();
            library.manager.reset();
            globalslots::library(nullptr);
            library.rendererLink.reset();
            library.preparer.reset();
            library.poster.reset();
        });
    life.addInitStep([&library, &env] {
        // The environment's step before this one made the file monitor, when it is on.
        TLDManagerLinks links = library.manager->links();
        // Null when monitoring is off, so the manager then has no watcher.
        links.watcher = env.fileMonitor.get();
        library.manager->setLinks(links);
        TMainLibraryStart start;
        // The option wins: the environment variable is considered only when this is empty.
        start.named = library.namedLibrary;
        start.namedBy = "--library";
        const char* fromEnv = std::getenv(libraryEnvVar);
        // The internal path form uses the backslash as its separator, so a native name that
        // contains one is not taken. It is reported in the log, on stderr and in a message, and
        // the start goes on with no named library.
        if (start.named.isEmpty() && fromEnv && nativeNameHasBackslash(fromEnv)) {
            const std::string text =
                backslashNameProblem(fromEnv) + " It was named by " + libraryEnvVar + " and is not used.";
            logText(defaultLog(), logLevelWarning, text);
            std::fprintf(stderr, "%s\n", text.c_str());
            if (env.manager)
                env.manager->showMessage(TString(text, true), TString());
        } else if (start.named.isEmpty()) {
            start.named = libraryFromEnvironment();
            start.namedBy = libraryEnvVar;
        }
        start.setup = library.manager->env().setup;
        start.questions = env.libraryQuestions.get();
        // The text reaches stderr even when there is no manager to show it.
        start.tell = [&env](const std::string& text) {
            std::fprintf(stderr, "%s\n", text.c_str());
            if (env.manager)
                env.manager->showMessage(TString(text, true), TString());
        };
        settleMainLibrary(library.manager->configuredLocations(), start, defaultLog());
    });
    // A step of its own after the one above, so the main library is settled before the manager
    // starts.
    life.addInitStep([&library] { library.manager->init(); });
    // The bins load their groups here, then the environment manager restores the layouts.
    // The editing manager and the scripts start here, then the menu bar is built.
    life.addInitStep([&library] { library.inventories->validateInventories(true); });
}
