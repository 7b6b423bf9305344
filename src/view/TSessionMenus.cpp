// The session, step, file, export and source menus of the main menu.
#include <algorithm>

#include "app/TAppNotification.h"
#include "foundation/TNotifyKinds.h"
#include "edit/TChangeList.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "foundation/TDirScanner.h"
#include "foundation/TStringList.h"
#include "gui/TGuiDrawHelpers.h"
#include "gui/TGuiMenuWindow.h"
#include "gui/TMenuGroups.h"
#include "ldraw/model/TLDSubFile.h"
#include "view/TBinScriptMenus.h"
#include "view/TMainMenus.h"
#include "edit/TEditNotifications.h"

using namespace mainmenus;

namespace {

// A null subFile gives an empty name, so callers need no check of their own.
TString displayName(const TLDSubFile* subFile) {
    TString name;
    if (subFile)
        subFile->getDisplayName(name, false, false);
    return name;
}
}  // namespace

// ---- Session

void TModelMenu::fill(TGuiMenuBase* menu, TModelMenu* keep) {
    // The calls run in the order the rows appear. TSessionMenu has to stay a direct child of this
    // menu: the session toolbar finds it by looking through the children for that type.
    TGuiMenuBase* sessionMenu = addSubmenu(menu, new TSessionMenu(menu));
    TActionListMenu::fillRows(menu, {"editSes_sesPrev", "editSes_sesMain", "|", "file_save", "editSes_newSubModel",
                                     "editSes_newSub", "editSes_subfileDel", "|", "editSes_headerDlg",
                                     "editSes_MPDMakeMainSf", "editSes_missingFilesDlg", "|", "editSes_subfileDup",
                                     "editSes_subfileMir", "editSes_subfileDetach", "|", "editSes_defStateLoad",
                                     "editSes_defStateSave", "|"});
    TGuiMenuBase* gridMenu = addSubmenu(menu, new TGridMenu(menu));
    TGuiMenuBase* interactionMenu = addSubmenu(menu, new TInteractionMenu(menu));
    TGuiMenuBase* settingsMenu = addSubmenu(menu, new TSessionSettingsMenu(menu));
    TGuiMenuBase* scriptingMenu = addSubmenu(menu, new TSessionScriptingMenu(menu));
    TGuiMenuBase* animationMenu = addSubmenu(menu, new TSessionAnimationMenu(menu));
    // Only a caller that wants to reach the submenus later passes keep; the rows are the same
    // without it.
    if (keep) {
        keep->sessionMenu = sessionMenu;
        keep->gridMenu = gridMenu;
        keep->interactionMenu = interactionMenu;
        keep->settingsMenu = settingsMenu;
        keep->scriptingMenu = scriptingMenu;
        keep->animationMenu = animationMenu;
    }
}

int TModelMenu::maxVisibleRows() const { return allRows(const_cast<TModelMenu*>(this)); }

// ---- Recent

TFileRecentMenu::TFileRecentMenu(TGuiMenuBase* parent) : TGuiSubMenu(parent, 2) { subscribe(nkRecentFiles); }

void TFileRecentMenu::fillChildren() {
    clearChildren(0);
    const TStringList* recent = recentList();
    // A missing list and an empty one look alike: a single label and no clear item, as there is
    // nothing to clear.
    if (!recent || recent->count() == 0) {
        addChild(new TGuiMenuLabel(this, TString("none")));
        return;
    }
    addItem(this, "file_clearRecent");
    addLine(this);
    for (int i = 0; i < recent->count(); ++i)
        addChild(new TRecentFileItem(this, i, recent->at(i)));
}

void TFileRecentMenu::onNotify(TAppNotification* msg) {
    (void)msg;
    // Flagged even before the GL context exists, so the next reader builds the new rows.
    if (!childrenValid())
        setChildrenDirty();
    if (glReady())
        relayoutWindows(this);
}

// ---- Example

void TFileExampleMenu::fillChildren() {
    TDirWalker walker;
    walker.extensions.add(TString("ldr"));
    walker.extensions.add(TString("mpd"));
    const TString dir = examplesFolder();
    // Without an examples folder the walk is skipped, the walker stays empty and so does the menu.
    if (!dir.isEmpty())
        walker.walk(dir, false, false);
    TStringList paths(true, false, false);
    for (int i = 0; i < walker.count(); ++i)
        paths.add(walker.at(i));
    clearChildren(0);
    for (int i = 0; i < paths.count(); ++i) {
        const TString& path = paths.at(i);
        // The extension is cut off and replaced to get the path of a script beside the model, so
        // car.mpd asks for car.lua. The item is told whether that file exists.
        const TString ext = path.fileExt(0, true);
        const TString lua = path.mid(0, path.length() - ext.length()) + TString(".lua");
        addChild(new TExampleFileItem(this, path, pathExists(lua)));
    }
}

// ---- Export

void TViewExportMenu::fillChildren() {
    addItem(this, "editWin_flipExportFrame");
    addItem(this, "editWin_editExportFrame");
    addLine(this);
    addItem(this, "editWin_viewOpenGLExport");
    addItem(this, "editWin_aniOpenGLExport");
    addLine(this);
    addItem(this, "editWin_viewPovRayExport");
    addItem(this, "editWin_aniPovRayExport");
}

// ---- Source

TSrcWinMenu::TSrcWinMenu(TGuiMenuBase* parent) : TRelayoutOnNotify(parent, 39) { subscribe(nkSrcWinSwitch); }

void TSrcWinMenu::fill(TGuiMenuBase* menu) {
    TActionListMenu::fillRows(menu, {"srcWin_new", "srcWin_close", "|", "srcWin_go2Sel", "srcWin_expAll",
                                     "srcWin_colAll", "#Options", "srcWin_flipSyncHotLines", "srcWin_toggleTextFormat",
                                     "srcWin_toggleFollowSel", "srcWin_flipShowCurStep", "srcWin_flipFollowStep",
                                     "srcWin_flipScroll2Shadow"});
}

int TSrcWinMenu::maxVisibleRows() const { return allRows(const_cast<TSrcWinMenu*>(this)); }

// ---- the session switch menu

TString TSessionSwitchItem::getCaption() const { return displayName(subFile_); }

TString TSessionSwitchItem::getHint() const {
    return TString("Switch to \"") + displayName(subFile_) + TString("\" session.");
}

// Compares subfile pointers, not names, so two sessions with equal captions are still told apart.
// Without a current session no entry is current.
bool TSessionSwitchItem::isCurrent() const {
    TEditManagerSession* session = currentEditSession();
    return session && session->subFile() == subFile_;
}

void TSessionSwitchItem::select() {
    TEditManager* manager = editManager();
    // The session may have closed since the menu was built.
    if (manager && manager->sessionOf(subFile_))
        manager->activateSessionOf(subFile_, false);
}

// The same six kinds are tested in onNotify(); a kind added here alone would be dropped there.
TSessionMenu::TSessionMenu(TGuiMenuBase* parent) : TGuiSubMenu(parent, 0) {
    for (TNotifyKind kind : {nkSessionOpened, nkSessionClosed, nkCurrentSession, nkSubFileRefresh, nkMainSubFileChanged,
                     nkSubFileRemoved})
        subscribe(kind);
}

void TSessionMenu::fillChildren() {
    // Cleared before the manager is looked up, so that without a manager the menu ends up empty
    // instead of keeping old entries.
    clearChildren(0);
    TEditManager* manager = editManager();
    if (!manager)
        return;
    // By name; equal names keep the manager's order.
    std::vector<std::pair<TString, TLDSubFile*>> sessions;
    // Sessions without a subfile get no entry, since an entry is identified by its subfile alone.
    for (int i = 0; i < manager->sessionCount(); ++i)
        if (TLDSubFile* subFile = manager->sessionAt(i)->subFile())
            sessions.emplace_back(displayName(subFile), subFile);
    // Only the names are compared. The default order of pairs would fall back on the pointers for
    // equal names and undo the stable order.
    std::stable_sort(sessions.begin(), sessions.end(), [](const auto& a, const auto& b) {
        return a.first.compare(b.first) < 0;
    });
    for (const auto& s : sessions)
        addChild(new TSessionSwitchItem(this, s.second));
}

void TSessionMenu::onNotify(TAppNotification* msg) {
    const int kind = msg->kind();
    if (kind != nkCurrentSession && kind != nkSessionOpened && kind != nkSessionClosed && kind != nkSubFileRefresh &&
        kind != nkMainSubFileChanged && kind != nkSubFileRemoved)
        return;
    // A closed session's subfile must not stay behind in an entry: the rows are built again
    // before they are next read, even without a GL context.
    if (kind != nkCurrentSession)
        setChildrenDirty();
    // A mere switch of the current session gets here with its rows kept: the entries stay the
    // same, and isCurrent() looks up the session each time it is called.
    if (glReady())
        relayoutWindows(this);
}

// ---- step menus

TString TStepMenuItem::getCaption() const {
    TString caption("Step ");
    caption.appendInt(step_);
    return caption;
}

TString TStepMenuItem::getHint() const {
    TString n;
    n.appendInt(step_);
    if (goTo_)
        return TString("Go to step ") + n + TString(" of the building instructions.");
    return TString("Move the selection to step ") + n + TString(" of the building instructions.");
}

// Disabled wins over current: the current step's row is drawn in the disabled colour when it can't
// be used. step_ is compared directly with the session's current step, so both must count alike.
TDrawColor TStepMenuItem::textColor() const {
    if (!isEnabled())
        return guiDrawColor("menu_itemTextDis");
    TEditManagerSession* session = currentEditSession();
    if (session && session->getCurStep() == step_)
        return guiDrawColor("menu_itemTextCur");
    return guiDrawColor("menu_itemTextNor");
}

// One item class serves both menus: goTo_ decides whether the click changes the current step or
// moves the selection to step_. The session is looked up at the click, and without one the call
// reports false.
bool TStepMenuItem::execute(TGuiMenuWindow* window) {
    (void)window;
    TEditManagerSession* session = currentEditSession();
    if (!session)
        return false;
    return goTo_ ? session->setCurStep(step_, true) : session->moveSelectionToStep(step_);
}

// The class plays two parts: the stepping menu, and the "Move to step" menu nested in it.
// isStepping_ selects the fixed rows, the caption and what a click on a step row does.
TStepMenu::TStepMenu(TGuiMenuBase* parent, bool isStepping)
    : TGuiContextMenu(parent, isStepping ? 35 : 0), isStepping_(isStepping) {
    for (TNotifyKind kind : {nkCurrentSession, nkSessionClosed, nkSessionIdle, nkCurStep, nkChangeLinesAdded, nkChangeLinesDeleted})
        subscribe(kind);
}

TString TStepMenu::getCaption() const {
    return isStepping_ ? TGuiSubMenu::getCaption() : TString("Move to step");
}

TString TStepMenu::getHint() const {
    return isStepping_ ? TGuiSubMenu::getHint() : TString("Move the current selection to another building step.");
}

// Keeps the rows it has and only adds or removes step rows at the end, so a change in the step
// count does not rebuild the whole menu. fixedCount_ is the number of rows ahead of the steps and
// stays negative until those are built.
void TStepMenu::fillChildren() {
    if (fixedCount_ < 0) {
        if (isStepping_) {
            for (const char* id : {"editSes_stepFirst", "editSes_stepLast", "editSes_stepPrev", "editSes_stepNext",
                                   "editSes_selGoToMainStep"})
                addItem(this, id);
            addLine(this);
            for (const char* id :
                 {"editSes_stepAppend", "editSes_stepEdit", "editSes_stepDel", "editSes_stepInsert", "editSes_stepSelInsert"})
                addItem(this, id);
            // The nested menu is made with isStepping false and takes the other branch when
            // filled, which ends the recursion.
            addChild(new TStepMenu(this, false));
        } else {
            addItem(this, "editSes_selMove2CurStep");
        }
        addLine(this);
        // Must equal the rows added above: 5 items, a line, 5 items, the submenu and a line make
        // 13; the nested menu has an item and a line, 2. A row added there without changing this
        // number would shift the step numbers and the cut below.
        fixedCount_ = isStepping_ ? 13 : 2;
        builtCount_ = fixedCount_;
    }
    TEditManagerSession* session = currentEditSession();
    int target = fixedCount_;
    // While the subfile is still loading, the target is the fixed rows alone, and step rows built
    // earlier are removed below.
    if (session && session->subFile() && session->subFile()->loadState() != lsLoading)
        target += session->getStepCount();
    // The children list is read only after the build: the count is kept here.
    while (builtCount_ < target) {
        // Step numbers start at 1: in the stepping menu the row at index 13 becomes 13 - 13 + 1 =
        // step 1, and the row at index 15 step 3.
        addChild(new TStepMenuItem(this, builtCount_ - fixedCount_ + 1, isStepping_));
        ++builtCount_;
    }
    // Drops the rows from index target on. Going from 5 steps to 3 in the stepping menu,
    // builtCount_ is 18 and target 16, so the rows of steps 4 and 5 go.
    if (builtCount_ > target) {
        clearChildren(target);
        builtCount_ = target;
    }
}

// With children false the rows are kept and only laid out again, which is enough when the number
// of steps is the same.
void TStepMenu::rebuild(bool children) {
    // Flagged even without a GL context, so no stale step count outlives a change.
    if (children)
        setChildrenDirty();
    if (glReady())
        relayoutWindows(this);
}

void TStepMenu::onNotify(TAppNotification* msg) {
    switch (msg->kind()) {
    case nkSessionIdle:
    case nkCurrentSession:
    case nkSessionClosed:
        rebuild(true);
        break;
    case nkChangeLinesAdded:
    case nkChangeLinesDeleted: {
        // Line changes are frequent, so the rows are rebuilt only for a change list that touches
        // steps. A message of another type or with another payload gives a null group and is
        // ignored.
        const auto* change = notificationCast<TChangeNotification>(msg);
        const auto* group = change ? dynamic_cast<const TChangeList*>(change->payload().group) : nullptr;
        if (group && group->touchesSteps())
            rebuild(true);
        break;
    }
    case nkCurStep:
        // The step rows stay as they are; only the row drawn in the current colour differs, and
        // textColor() works that out by itself.
        rebuild(false);
        break;
    default:
        break;
    }
}
