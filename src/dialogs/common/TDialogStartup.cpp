/*
 * Builds the callbacks through which the program opens the common dialogs. Nothing is shown while
 * they are made: the returned functions hold the parent function and the other suppliers by value
 * and ask them anew on each call, so a window or library that appears later is still found. The
 * hot-key and menu-bar runners enter the environment's modal bracket themselves and answer false
 * when what they need is absent; the path, file list and missing file runners call straight
 * through to their dialog.
 */
#include "dialogs/common/TDialogStartup.h"

#include "app/TActionRegistry.h"
#include "app/TAppEnv.h"
#include "app/TEnvironmentManager.h"
#include "app/TMenuBarCfgLists.h"
#include "dialogs/common/TCommonDialogRunner.h"
#include "dialogs/common/TConfigFilesDlg.h"
#include "dialogs/common/TLDrawPathsDlg.h"
#include "dialogs/common/TMenuBarCfgDlg.h"
#include "ldraw/library/TLDrawManager.h"

std::unique_ptr<TCommonDialogs> makeCommonDialogs(TDialogParent parent) {
    return std::make_unique<TCommonDialogRunner>(std::move(parent));
}

TLibraryDialogRunners libraryDialogRunners(TDialogParent parent, std::function<TLDrawManager*()> library,
                                           std::function<TString()> appDir) {
    TLibraryDialogRunners runners;
    // An empty library function and one that gives null both reach the dialog as a null manager.
    runners.ldrawPaths = [parent, library](TLDSearchPathEntryList& list) {
        return runLDrawPathsDlg(parent(), list, library ? library() : nullptr);
    };
    // The first pick of an empty list starts at the library root, else at the program's folder.
    auto startFolder = [library, appDir] {
        TLDrawManager* manager = library ? library() : nullptr;
        TString folder = manager ? manager->searchList().getLibraryRoot() : TString();
        // An empty library root is treated like no library. Without appDir the folder stays empty.
        if (folder.isEmpty() && appDir)
            folder = appDir();
        return folder;
    };
    runners.configFiles = [parent, startFolder](TStringList& list) {
        return runLDrawConfigFilesDlg(parent(), list, startFolder());
    };
    runners.templateLocations = [parent, startFolder](TStringList& list) {
        return runTemplateLocationsDlg(parent(), list, startFolder());
    };
    return runners;
}

std::function<bool(const TMissingDependencyList&, TLDSubFile*&, TLDSubFile*&)> missingFilesRunner(
    TDialogParent parent, std::function<bool(TLDSubFile*)> hasSession) {
    return [parent, hasSession](const TMissingDependencyList& list, TLDSubFile*& referencing, TLDSubFile*& missing) {
        return runMissingFilesDlg(parent(), list, hasSession, referencing, missing);
    };
}

std::function<bool()> hotKeyDialogRunner(TDialogParent parent, THotkeyDlg::TKeySampler sampler,
                                         std::function<void()> refreshMenus) {
    return [parent, sampler, refreshMenus] {
        TEnvironmentManager* env = environmentManager();
        if (!env || !appEnv())
            return false;
        // The capture by reference relies on the dialog having ended before runModal returns, as
        // its result is needed here.
        return env->runModal([&] {
            return runHotkeyDlg(parent(), env->actionRegistry(),
                                appEnv()->folders().cfgDir + TString(mainHotKeyFileName), sampler, refreshMenus);
        });
    };
}

std::function<bool()> menuBarCfgDialogRunner(TDialogParent parent, std::function<TMenuBarCfgSource*()> source) {
    return [parent, source] {
        TEnvironmentManager* env = environmentManager();
        TMenuBarCfgSource* bar = source ? source() : nullptr;
        if (!env || !bar)
            return false;
        TMenuBarCfgLists lists;
        // The first filling, with false, happens before the modal bracket. The dialog gets a
        // second filler that passes true and a function that hands the edited lists back. bar is
        // fetched once, so it must outlive the modal run.
        bar->fillCfgLists(lists, false);
        return env->runModal([&] {
            return runMenuBarCfgDlg(
                parent(), lists, [bar](TMenuBarCfgLists& l) { bar->fillCfgLists(l, true); },
                [bar](const TMenuBarCfgLists& l) { bar->applyCfgLists(l); });
        });
    };
}
