#include "view/TBinScriptMenus.h"

#include "app/TAppNotification.h"
#include "app/TScriptActivity.h"
#include "foundation/platform/FileSys.h"
#include "render/THotKeyCode.h"
#include "foundation/TNotifyKinds.h"
#include "edit/TEditManager.h"

using namespace mainmenus;

TPartBinFilterMenu::TPartBinFilterMenu(TGuiMenuBase* parent)
    : TActionListMenu(parent, 26,
                      {"partBinWin_new", "partBinWin_close", "partBinWin_selFind", "partBinWin_export", "|",
                       "partBinWin_cellsInc", "partBinWin_cellsDec", "partBinWin_flipUnOffLbl", "#Filter",
                       "partBinWin_filterOpen", "partBinWin_filterClearCur", "partBinWin_filterClearAll",
                       "partBinWin_filterUse4All", "#Favorites", "partBin_favAdd", "partBin_favDel", "partBin_favClear",
                       "#History", "partBin_hisClear", "#Rotation", "partBinWin_rotateResetCur",
                       "partBinWin_rotateResetAll", "partBinWin_rotateUseForAll", "partBinWin_rotateSetAsDef"},
                      0) {
    subscribe(nkPartBinState);
}

void TPartBinFilterMenu::onNotify(TAppNotification* msg) {
    (void)msg;
    if (glReady())
        relayoutWindows(this);
}

TColorBinMenu::TColorBinMenu(TGuiMenuBase* parent)
    : TActionListMenu(parent, 25,
                      {"colBinWin_new", "colBinWin_close", "#Favorites", "colBin_favAdd", "colBin_favRemove",
                       "colBin_favClear", "#History", "colBin_hisClear"}) {
    subscribe(nkColorBinState);
}

void TColorBinMenu::onNotify(TAppNotification* msg) {
    (void)msg;
    if (glReady())
        relayoutWindows(this);
}

// ---- scripts

TString scriptMenuCaption(const TString& path) {
    int sep = -1;
    int dot = -1;
    for (int i = 0; i < path.length(); ++i) {
        if (path[i] == u'/' || path[i] == u'\\')
            sep = i;
        else if (path[i] == u'.')
            dot = i;
    }
    if (dot < 0)
        return path.mid(sep + 1);
    if (dot < sep)
        return TString();
    return path.mid(sep + 1, dot - sep - 1);
}

TGlobalLocalMenu::TGlobalLocalMenu(TGuiMenuBase* parent) : TGuiSubMenu(parent, 40) {
    subscribe(nkScriptEnvAdded);
    subscribe(nkScriptEnvRemoved);
    subscribe(nkMacroAdded);
    subscribe(nkMacroRemoved);
}

void TGlobalLocalMenu::fillChildren() {
    clearChildren(0);
    addItem(this, "scriptMan_showConsole");
    const std::vector<TScriptMenuEntry> entries = scriptMenuEntries();
    for (bool global : {true, false}) {
        bool first = true;
        for (const TScriptMenuEntry& entry : entries) {
            if (entry.global != global)
                continue;
            if (first)
                addCaption(this, global ? "Global" : "Local");
            first = false;
            addChild(new TScriptEnvMenu(this, entry.path));
        }
    }
}

TScriptEnvMenu::TScriptEnvMenu(TGuiMenuBase* parent, const TString& path) : TGuiSubMenu(parent, 40), path_(path) {}

TString TScriptEnvMenu::getHint() const { return TString(zplat::toNativePath(path_.toUtf8()), true); }

int TScriptEnvMenu::getHotKey() const { return noHotKey; }

void TScriptEnvMenu::fillChildren() {
    clearChildren(0);
    addChild(new TReloadScriptMenuItem(this, path_));
    const std::vector<TScriptMacroEntry> macros = scriptMacroEntries(path_);
    if (macros.empty())
        return;
    addCaption(this, "Macros");
    for (const TScriptMacroEntry& macro : macros)
        addChild(new TMacroMenuItem(this, path_, macro));
}

TMacroMenuItem::TMacroMenuItem(TGuiMenuBase* parent, const TString& path, const TScriptMacroEntry& macro)
    : TGuiMenuBase(parent, mkScriptItem), path_(path), macro_(macro) {}

int TMacroMenuItem::getHotKey() const { return macro_.hotKey < 0 ? noHotKey : macro_.hotKey; }

bool TMacroMenuItem::execute(TGuiMenuWindow*) { return runScriptMacro(path_, macro_.name); }

TReloadScriptMenuItem::TReloadScriptMenuItem(TGuiMenuBase* parent, const TString& path)
    : TGuiRunMenuEntry(parent, mkReloadScript), path_(path) {}

TString TReloadScriptMenuItem::getHint() const {
    return TString("Reload the \"" + zplat::toNativePath(path_.toUtf8()) + "\" lua script.", true);
}

void TReloadScriptMenuItem::run() { reloadScriptByPath(path_); }

void TGlobalLocalMenu::onNotify(TAppNotification* msg) {
    (void)msg;
    // Flagged without a GL context too: the next build follows the scripts.
    setChildrenDirty();
    if (glReady())
        relayoutWindows(this);
}

// ---- animation selection

TSelectAnimMenu::TSelectAnimMenu(TGuiMenuBase* parent) : TGuiSubMenu(parent, 38) {
    subscribe(nkCurrentSession);
    subscribe(nkSessionClosed);
    subscribe(nkAnimationAdded);
    subscribe(nkPlaybackTimer);
    subscribe(nkCurrentAnimation);
}

void TSelectAnimMenu::fillChildren() {
    clearChildren(0);
    TEditManager* manager = editManager();
    if (!manager || !manager->currentSession())
        return;
    const std::vector<TAnimationMenuEntry> entries = animationMenuEntries();
    for (const TAnimationMenuEntry& entry : entries)
        addChild(new TSetActiveAnimMenuItem(this, entry));
    // Without any animation: the single "none" row.
    if (entries.empty())
        addChild(new TSetActiveAnimMenuItem(this));
}

TString TSetActiveAnimMenuItem::getHint() const {
    if (!hasAnimation_)
        return TString("There is no animation available for the current session.");
    return TString("Make \"") + entry_.name + TString("\" the active animation of the current session.");
}

void TSetActiveAnimMenuItem::select() {
    if (hasAnimation_)
        makeAnimationCurrent(entry_);
}

void TSelectAnimMenu::onNotify(TAppNotification* msg) {
    if (msg->kind() != nkCurrentAnimation)
        setChildrenDirty();
    if (glReady())
        relayoutWindows(this);
}
