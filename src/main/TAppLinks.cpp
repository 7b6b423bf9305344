// What the subsystems ask of the application: the environment's hooks, the editing manager's
// and the editing area's links, the menus' dialogs, the meta dialogs' inventories and the
// animation's renderer.
#include "main/TApp.h"

#include "app/TActionRegistry.h"
#include "app/TAppEnv.h"
#include "app/TEnvironmentManager.h"
#include "dialogs/common/TDialogStartup.h"
#include "dialogs/structure/TStructureDlgStartup.h"
#include "edit/TEditManager.h"
#include "gui/TGuiTemplateManager.h"
#include "gui/TMenuBarManager.h"
#include "ldraw/library/TLDInventories.h"
#include "ldraw/library/TLDrawManager.h"
#include "render/canvas/TCanvasKeys.h"
#include "render/gl/TGLRenderer.h"

namespace {

// Builds the bundles of callbacks through which the subsystems reach the application. Most of the
// callbacks look their manager up when they are called, so a bundle can be made before the manager
// exists and answers null or does nothing while it is absent. guiColorReload differs: it keeps the
// pointer it found when it was called. The dialog runners get their parent through appLinksParent,
// which asks for the main frame at each call. The beforeIdle hook is what sets off firstTick.
wxWindow* appLinksParent() { return mainFrame(); }

}  // namespace

TEnvironmentHooks TApp::environmentHooks() {
    // Copied into the hook that needs it, because this local is gone by the time the hook runs.
    auto library = [this] { return library_.manager.get(); };
    TEnvironmentHooks hooks;
    hooks.makeCommonDialogs = [] { return makeStructureCommonDialogs(appLinksParent); };
    hooks.processScheduledReloads = [this] {
        if (library_.manager)
            library_.manager->processScheduledReloads();
    };
    hooks.makeLibraryDialogs = [library] {
        // The folder is also asked for at call time; without an application environment it is an
        // empty name.
        TLibraryDialogRunners runners = libraryDialogRunners(
            appLinksParent, library, [] { return appEnv() ? appEnv()->folders().appDir : TString(); });
        addCopyPasteDefaultsRunner(runners, appLinksParent, library);
        return runners;
    };
    hooks.windowLinks = [this] { return windowLinks(); };
    hooks.beforeIdle = [this] {
        // Tested at each call; once started_ is set the hook does nothing.
        if (!started_)
            firstTick();
    };
    return hooks;
}

TEditLinks TApp::editLinks() {
    TEditLinks links;
    links.library = [this] { return library_.manager.get(); };
    links.missingFiles = missingFilesRunner(appLinksParent, [](TLDSubFile* subFile) {
        TEditManager* edit = editManager();
        // True only for a file with a session in the edit manager; without that manager the answer
        // is false for every file.
        return edit && edit->sessionOf(subFile) != nullptr;
    });
    return links;
}

TViewShellLinks TApp::viewLinks() {
    TViewShellLinks links;
    links.library = [this] { return library_.manager.get(); };
    links.fonts = [this] { return fonts_.manager.get(); };
    // Null until the start step of installPainters has run, and again after its clean-up.
    links.painter = [this]() -> TViewRenderer* { return viewPainter_.get(); };
    links.docInfoIcon = [this] { return docInfoIcon(); };
    // Without a renderer there is no setting to read, and hot tracking counts as allowed;
    // menuLinks answers the same way.
    links.hotTracking = [this] { return !renderer_.renderer || renderer_.renderer->settings().allowHotTracking; };
    links.openFiles = [this](const TStringList& names) { openFiles(names); };
    return links;
}

TMenuBarDialogs TApp::menuBarDialogs() {
    TMenuBarDialogs dialogs;
    dialogs.hotKeyDlg = hotKeyDialogRunner(
        appLinksParent,
        [](const wxKeyEvent& event, bool rawKey) {
            TGuiInputEvent key;
            // A key press that cannot be translated becomes noHotKey, so the untouched key object
            // is never read.
            return translateKeyEvent(event, rawKey, 0, 0, key) ? key.getHotKey() : noHotKey;
        },
        [this] {
            if (menuBar_.manager)
                menuBar_.manager->invalidateMenuWindows(true);
        });
    dialogs.menuBarCfgDlg =
        menuBarCfgDialogRunner(appLinksParent, [this]() -> TMenuBarCfgSource* { return menuBar_.cfgEdit.get(); });
    return dialogs;
}

TMetaDialogLinks TApp::metaDialogLinks() {
    TMetaDialogLinks links;
    links.mainWindow = appLinksParent;
    links.inventories = [this] { return library_.inventories.get(); };
    return links;
}

std::function<bool()> TApp::guiColorReload() {
    TGuiTemplateManager* templates = guiTemplate_.manager.get();
    // The null becomes an empty function, which the caller must test for, as calling it would
    // throw.
    if (!templates)
        return nullptr;
    // Holds a plain pointer, so the function must not be called after the template manager has
    // gone.
    return [templates] { return templates->reloadColors(); };
}

void TApp::saveHotKeys() {
    // Being static, this goes through the global accessors. Without a manager, an environment or a
    // usable configuration folder nothing is written.
    if (TEnvironmentManager* env = environmentManager(); env && appEnv() && appEnv()->configFolderOk())
        env->actionRegistry().saveHotKeys(appEnv()->folders().cfgDir + TString(mainHotKeyFileName));
}
