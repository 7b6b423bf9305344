/*
 * Builds menus whose rows follow the running scripts, their macros and the animations. A
 * notification marks a menu's children dirty and, once OpenGL is ready, lays out its open windows
 * again; fillChildren() then makes the rows from the lists as they are at that moment. Script
 * menus are the exception to remaking: TScriptEnvMenuList keeps them across rebuilds and deletes
 * one only when its script is no longer listed. Rows hold copies of paths and entries, and an
 * environment pointer is compared with the current list before it is used to open a script.
 */
#include "view/TBinScriptMenus.h"

#include <algorithm>

#include "app/TAppNotification.h"
#include "app/TScriptActivity.h"
#include "foundation/platform/FileSys.h"
#include "render/THotKeyCode.h"
#include "foundation/TNotifyKinds.h"
#include "edit/TEditManager.h"

using namespace mainmenus;

TPartBinFilterMenu::TPartBinFilterMenu(TGuiMenuBase* parent)
    : TRelayoutOnNotify(parent, 26,
                      {"partBinWin_new", "partBinWin_close", "partBinWin_selFind", "partBinWin_export", "|",
                       "partBinWin_cellsInc", "partBinWin_cellsDec", "partBinWin_flipUnOffLbl", "#Filter",
                       "partBinWin_filterOpen", "partBinWin_filterClearCur", "partBinWin_filterClearAll",
                       "partBinWin_filterUse4All", "#Favorites", "partBin_favAdd", "partBin_favDel", "partBin_favClear",
                       "#History", "partBin_hisClear", "#Rotation", "partBinWin_rotateResetCur",
                       "partBinWin_rotateResetAll", "partBinWin_rotateUseForAll", "partBinWin_rotateSetAsDef"},
                      0) {
    subscribe(nkPartBinState);
}

TColorBinMenu::TColorBinMenu(TGuiMenuBase* parent)
    : TRelayoutOnNotify(parent, 25,
                      {"colBinWin_new", "colBinWin_close", "#Favorites", "colBin_favAdd", "colBin_favRemove",
                       "colBin_favClear", "#History", "colBin_hisClear"}) {
    subscribe(nkColorBinState);
}

// ---- scripts

TString scriptMenuCaption(const TString& path) {
    // One pass finds the last separator and the last dot. In "edit\templates\x.lua" they are at 14
    // and 16, so one character from 15 on remains: "x". Only the last dot counts, so "a.b.lua"
    // gives "a.b".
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

// Both lists get this menu as parent, so their script menus become its direct children.
TGlobalLocalMenu::TGlobalLocalMenu(TGuiMenuBase* parent)
    : TGuiSubMenu(parent, 40), globalMenus_(this), localMenus_(this) {
    subscribe(nkScriptEnvAdded);
    subscribe(nkScriptEnvRemoved);
    subscribe(nkMacroAdded);
    subscribe(nkMacroRemoved);
}

// All children are taken out first, because the lists may delete menus in sync() and the parent
// must not still hold them then.
void TGlobalLocalMenu::fillChildren() {
    // The console command stays first; the script menus stay alive (their lists decide), the
    // captions go.
    std::vector<TGuiMenuBase*> taken = takeChildren(0);
    for (size_t i = 0; i < taken.size(); ++i) {
        if (i == 0)
            addChild(taken[i]);
        else if (!dynamic_cast<TScriptEnvMenu*>(taken[i]))
            delete taken[i];
    }
    // Only a build that finds no children adds the command; later ones keep it as child 0, so it
    // has to be the first row added.
    if (taken.empty())
        addItem(this, "scriptMan_showConsole");
    std::vector<TScriptMenuEntry> globals, locals;
    for (const TScriptMenuEntry& entry : scriptMenuEntries())
        (entry.global ? globals : locals).push_back(entry);
    // Each list is synced before it is appended, so a vanished script's menu is gone before the
    // rows are put back.
    globalMenus_.sync(globals);
    globalMenus_.appendTo(TString("Global"));
    localMenus_.sync(locals);
    localMenus_.appendTo(TString("Local"));
}

// Adds first, then removes, then sorts. With menus s1 and s2 and the scripts s2 and s10 listed,
// s10 is added, s1 is deleted, and s2 and s10 remain. A script listed twice gets one menu, since
// the second entry already finds it.
void TScriptEnvMenuList::sync(const std::vector<TScriptMenuEntry>& scripts) {
    for (const TScriptMenuEntry& script : scripts)
        if (std::none_of(menus_.begin(), menus_.end(), [&](const TScriptEnvMenu* m) { return m->isFor(script); }))
            menus_.push_back(new TScriptEnvMenu(parent_, script.path, script.env));
    // Runs backwards so that erasing an element does not shift those still to be checked.
    for (size_t i = menus_.size(); i-- > 0;)
        if (std::none_of(scripts.begin(), scripts.end(),
                         [&](const TScriptMenuEntry& script) { return menus_[i]->isFor(script); })) {
            delete menus_[i];
            menus_.erase(menus_.begin() + long(i));
        }
    // Stable, so scripts with the same file name in different folders keep their relative order
    // from one rebuild to the next.
    std::stable_sort(menus_.begin(), menus_.end(), [](const TScriptEnvMenu* a, const TScriptEnvMenu* b) {
        return a->getCaption().compareNatural(b->getCaption()) < 0;
    });
}

// An empty list returns before the caption, so no heading stands without rows.
void TScriptEnvMenuList::appendTo(const TString& caption) {
    if (menus_.empty())
        return;
    if (!caption.isEmpty())
        addCaption(parent_, caption.toUtf8().c_str());
    for (TScriptEnvMenu* menu : menus_)
        parent_->addChild(menu);
}

// The caption is worked out once, as the path never changes during the menu's life.
TScriptEnvMenu::TScriptEnvMenu(TGuiMenuBase* parent, const TString& path, TLuaEnv* env)
    : TGuiSubMenu(parent, 40), path_(path), env_(env), caption_(scriptMenuCaption(path)) {
    for (TNotifyKind kind : {nkScriptEnvClosed, nkScriptFileRun, nkScriptEnvRemoved, nkMacroAdded, nkMacroRemoved,
                             nkAnimationAdded, nkAnimationRemoved})
        subscribe(kind);
}

// Shows the whole path, which tells apart scripts whose captions are equal.
TString TScriptEnvMenu::getHint() const { return TString(zplat::toNativePath(path_.toUtf8()), true); }

int TScriptEnvMenu::getHotKey() const { return noHotKey; }

// The first two rows depend only on path_ and env_, which stay fixed, so they can be used again.
// The rest mirrors lists that may have changed.
void TScriptEnvMenu::fillChildren() {
    // The two script entries stay; macros and animations are made again.
    std::vector<TGuiMenuBase*> taken = takeChildren(0);
    // Starts at 2 to spare the reload and open entries; captions, macros and animations behind
    // them are deleted.
    for (size_t i = 2; i < taken.size(); ++i)
        delete taken[i];
    if (taken.size() >= 2) {
        addChild(taken[0]);
        addChild(taken[1]);
    } else {
        addChild(new TReloadScriptMenuItem(this, path_));
        addChild(new TOpenScriptItem(this, env_, path_));
    }
    // Read afresh by path at each build. Each item copies its entry, so the rows do not depend on
    // this local list.
    const std::vector<TScriptMacroEntry> macros = scriptMacroEntries(path_);
    if (!macros.empty()) {
        addCaption(this, "Macros");
        for (const TScriptMacroEntry& macro : macros)
            addChild(new TMacroMenuItem(this, path_, macro));
    }
    const std::vector<TAnimationMenuEntry> animations = scriptAnimationEntries(path_);
    if (!animations.empty()) {
        addCaption(this, "Animations");
        for (const TAnimationMenuEntry& animation : animations)
            addChild(new TAnimMenuItem(this, animation));
    }
}

// A removal reaches the menus of all scripts, so each checks whether its own is still listed and
// closes its windows only if not. The menu object itself stays until TScriptEnvMenuList::sync()
// deletes it.
void TScriptEnvMenu::onNotify(TAppNotification* msg) {
    if (msg->kind() == nkScriptEnvRemoved) {
        const std::vector<TScriptMenuEntry> listed = scriptMenuEntries();
        if (std::none_of(listed.begin(), listed.end(), [this](const TScriptMenuEntry& e) { return isFor(e); }))
            closeWindows();
        return;
    }
    // Marked even without OpenGL, so that the next build is up to date; only the window layout
    // needs the context.
    setChildrenDirty();
    if (glReady())
        relayoutWindows(this);
}

TMacroMenuItem::TMacroMenuItem(TGuiMenuBase* parent, const TString& path, const TScriptMacroEntry& macro)
    : TGuiMenuBase(parent, mkScriptItem), path_(path), macro_(macro) {}

// A negative key in the entry means that the macro has none.
int TMacroMenuItem::getHotKey() const { return macro_.hotKey < 0 ? noHotKey : macro_.hotKey; }

// Passes path and name rather than a pointer to the macro, so the row holds nothing that a script
// reload could leave dangling.
bool TMacroMenuItem::execute(TGuiMenuWindow*) { return runScriptMacro(path_, macro_.name); }

TString TAnimMenuItem::getHint() const {
    return TString("Play the \"") + animation_.name + TString("\" animation.");
}

bool TAnimMenuItem::execute(TGuiMenuWindow*) { return playAnimation(animation_); }

TReloadScriptMenuItem::TReloadScriptMenuItem(TGuiMenuBase* parent, const TString& path)
    : TGuiRunMenuEntry(parent, mkReloadScript), path_(path) {}

TString TReloadScriptMenuItem::getHint() const {
    return TString("Reload the \"" + zplat::toNativePath(path_.toUtf8()) + "\" lua script.", true);
}

// Goes by path alone and needs no environment pointer, unlike opening the script.
void TReloadScriptMenuItem::run() { reloadScriptByPath(path_); }

TString TOpenScriptItem::getHint() const {
    return TString("Open the \"" + zplat::toNativePath(path_.toUtf8()) +
                       "\" lua script using the system's default .lua handler.",
                   true);
}

// The environment may have gone since the row was made. Its pointer is only compared here, and is
// passed on only when the current list still contains it.
bool TOpenScriptItem::execute(TGuiMenuWindow*) {
    const std::vector<TScriptMenuEntry> listed = scriptMenuEntries();
    if (std::none_of(listed.begin(), listed.end(), [this](const TScriptMenuEntry& e) { return e.env == scriptEnv(); }))
        return false;
    return openScriptEnv(scriptEnv());
}

// Scripts and macros coming or going are handled alike: the rebuild compares the whole list, so
// the message's content is not needed.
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
    subscribe(nkAnimationRemoved);
    subscribe(nkCurrentAnimation);
}

// Made from scratch each time, since nothing outside keeps pointers to these rows.
void TSelectAnimMenu::fillChildren() {
    clearChildren(0);
    TEditManager* manager = editManager();
    // Without a session the menu stays empty; the "none" row is for a session without animations.
    if (!manager || !manager->currentSession())
        return;
    const std::vector<TAnimationMenuEntry> entries = animationMenuEntries();
    // Two passes over one list put the local entries first. A caption is added at a group's first
    // entry, so G1, L1, G2 become Local, L1, Global, G1, G2, and a group without entries gets no
    // caption.
    for (bool global : {false, true}) {
        bool first = true;
        for (const TAnimationMenuEntry& entry : entries) {
            if (entry.global != global)
                continue;
            if (first)
                addCaption(this, global ? "Global" : "Local");
            first = false;
            addChild(new TSetActiveAnimMenuItem(this, entry));
        }
    }
    // Without any animation: the single "none" row.
    if (entries.empty())
        addChild(new TSetActiveAnimMenuItem(this));
}

TString TSetActiveAnimMenuItem::getHint() const {
    if (!hasAnimation_)
        return TString("There is no animation available for the current session.");
    return TString("Make \"") + entry_.name + TString("\" the active animation of the current session.");
}

// The "none" row has an empty entry, so choosing it must do nothing.
void TSetActiveAnimMenuItem::select() {
    if (hasAnimation_)
        makeAnimationCurrent(entry_);
}

// A change of the current animation leaves the rows as they are: each row asks whether it is
// current when queried, so a new layout is enough.
void TSelectAnimMenu::onNotify(TAppNotification* msg) {
    if (msg->kind() != nkCurrentAnimation)
        setChildrenDirty();
    if (glReady())
        relayoutWindows(this);
}

// ---- the Session menu's Animation menu

void TSessionAnimationMenu::fillChildren() {
    // Also kept in a member for direct access; it is null until the first build. The submenu has
    // its own subscriptions, so this menu's fixed rows need none.
    selectAnimMenu = new TSelectAnimMenu(this);
    addChild(selectAnimMenu);
    addItem(this, "editSes_applyAniPosOri");
    addItem(this, "editWin_aniApplyCam");
    addLine(this);
    addItem(this, "editWin_aniOpenGLExport");
    addItem(this, "editWin_aniPovRayExport");
}
