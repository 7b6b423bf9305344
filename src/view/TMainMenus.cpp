#include "view/TMainMenus.h"

#include <set>

#include "app/TAction.h"
#include "app/TActionRegistry.h"
#include "app/TAppEnv.h"
#include "app/TAppNotification.h"
#include "app/TEnvironmentManager.h"
#include "foundation/TNotifyKinds.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "foundation/TDirScanner.h"
#include "foundation/TLogManager.h"
#include "foundation/TStringList.h"
#include "gui/TGuiDrawHelpers.h"
#include "gui/TGuiMenuWindow.h"
#include "gui/TMenuBarManager.h"
#include "view/TEditWindowActions.h"
#include "view/TEditorView.h"
#include "view/TBinScriptMenus.h"
#include "view/TEditMenus.h"
#include "view/TMenuChoiceEntries.h"
#include "view/TPrefsMenus.h"
#include "foundation/TShownPath.h"

// ---- helpers

namespace mainmenus {
namespace {
// Constructed at the first call, so links() works before setLinks has run. The functions here test
// a link before calling it, because it may still be unset.
TMainMenuLinks& linkStore() {
    static TMainMenuLinks links;
    return links;
}
}  // namespace

// Replaces the whole set: a link left empty in the argument also drops the one stored earlier.
void setLinks(const TMainMenuLinks& links) { linkStore() = links; }
const TMainMenuLinks& links() { return linkStore(); }

// Null when the registry does not know the id, and also when there is no environment to ask.
TAction* findAction(const char* idText) {
    TEnvironmentManager* env = environmentManager();
    TAction* action = env ? env->actionRegistry().findAction(TString(idText)) : nullptr;
    if (!action) {
        static std::set<std::string> reported;
        // Menus can be built many times; insert reports true only when the id is new to the set,
        // so a missing action is logged once per run and not at every build.
        if (reported.insert(idText).second)
            logMessage(defaultLog(), logLevelInfo, "Menu entry \"%s\" shown disabled: no such action.", idText);
    }
    return action;
}

// Ids are matched as text, so a misspelt one does not fail the build: it gives a
// TMissingActionItem row and one log line.
void addItem(TGuiMenuBase* menu, const char* idText) {
    if (TAction* action = findAction(idText))
        menu->addChild(new TGuiMenuItem(menu, action));
    else
        menu->addChild(new TMissingActionItem(menu, TString(idText)));
}

void addLine(TGuiMenuBase* menu) { menu->addChild(new TGuiMenuSeparator(menu, TString(), true)); }

// Hands the submenu back so that a caller can create it, attach it and keep its pointer in one
// expression, as TFileMenu::fill does.
TGuiMenuBase* addSubmenu(TGuiMenuBase* menu, TGuiMenuBase* submenu) {
    menu->addChild(submenu);
    return submenu;
}

void addCaption(TGuiMenuBase* menu, const char* caption) {
    menu->addChild(new TGuiMenuSeparator(menu, TString(caption), true));
}

// The number of rows a menu can show without scrolling, at least 1 even for an empty menu or a
// tiny canvas. With a canvas of 600 and a pitch of 20, (600 - 38) / 20 gives 28: a menu of 40
// children shows 28 rows, one of 10 shows all 10.
int allRows(TGuiMenuBase* menu) {
    const int count = std::max(menu->childCount(), 1);
    const TEnvironmentManager* env = environmentManager();
    const int canvas = env ? env->clientHeight() : 0;
    // Each row takes the line height plus 4 pixels, so a pitch of 4 or less means the font gave no
    // height. The test below then returns the plain child count, which also keeps a zero out of
    // the division.
    const int pitch = menuText::lineHeight(menuText::face(menuText::itemSlot())) + 4;
    if (canvas <= 0 || pitch <= 4)
        return count;
    // A menu window adds its title band and margins (42 pixels) to rows - 4 pixels.
    return std::max(1, std::min(count, (canvas - 38) / pitch));
}

// False as well when there is no menu bar manager or its glReady link is unset; callers then skip
// work on the menu windows.
bool glReady() {
    const TMenuBarManager* manager = menuBarManager();
    return manager && manager->links().glReady && manager->links().glReady();
}

void relayoutWindows(TGuiMenuBase* menu) {
    // Walks a copy of the window list, so the loop stays valid even if refreshing a window changes
    // the menu's own list.
    for (TGuiMenuWindow* w : std::vector<TGuiMenuWindow*>(menu->windows())) {
        w->refreshLayout();
        w->invalidate();
    }
}

// Null when the link is unset, and the link itself may answer null, so callers have to test the
// result before using it.
const TStringList* recentList() { return links().recentFiles ? links().recentFiles() : nullptr; }

// The link wins over the environment's folder; with neither, the result is an empty string.
TString examplesFolder() {
    if (links().examplesDir)
        return links().examplesDir();
    return appEnv() ? appEnv()->folders().examplesDir : TString();
}

namespace {
bool openPath(const TString& path) {
    // A set link decides alone: when it answers false, the environment is not tried as a second
    // way.
    if (links().openFile)
        return links().openFile(path);
    TEnvironmentManager* env = environmentManager();
    TEnvEditing* editing = env ? env->windowLinks().editing : nullptr;
    // False when there is no environment or it has no editing link, so the entry's execute reports
    // that nothing was opened.
    return editing && editing->openFile(path, 0);
}


}  // namespace
}  // namespace mainmenus

using namespace mainmenus;

// ---- entries

TRecentFileItem::TRecentFileItem(TGuiMenuBase* parent, int recentIndex, const TString& path)
    : TGuiMenuBase(parent, mkRecentFile), recentIndex_(recentIndex), path_(path) {}

// Only the displayed text goes through shownPath; path_ keeps its stored form, which execute needs
// for the list lookup and for opening.
TString TRecentFileItem::getCaption() const { return TString(shownPath(path_), true); }

TString TRecentFileItem::getHint() const { return TString("Reopen: ") + TString(shownPath(path_), true); }

bool TRecentFileItem::execute(TGuiMenuWindow* window) {
    (void)window;
    // The list may have changed since the menu was built: only a path it still holds opens.
    const TStringList* recent = recentList();
    // Looks the path up instead of using recentIndex_, because after a change of the list the same
    // index could stand for another file.
    if (!recent || recent->indexOf(path_) < 0)
        return false;
    return openPath(path_);
}

TExampleFileItem::TExampleFileItem(TGuiMenuBase* parent, const TString& filePath, bool scripted)
    : TGuiMenuBase(parent, mkExampleFile), filePath_(filePath), scripted_(scripted) {}

TString TExampleFileItem::getCaption() const {
    TString caption(shownPath(filePath_), true);
    // The suffix belongs to the caption alone; filePath_, which execute opens, never contains it.
    if (scripted_)
        caption += " {scripted}";
    return caption;
}

TString TExampleFileItem::getHint() const { return TString("Open: ") + TString(shownPath(filePath_), true); }

bool TExampleFileItem::execute(TGuiMenuWindow* window) {
    (void)window;
    return openPath(filePath_);
}

// findAction may answer null, and unlike addItem there is no replacement row: the base class
// receives the null action.
TTestedActionChoice::TTestedActionChoice(TGuiMenuBase* parent, const char* idText)
    : TGuiActionChoice(parent, findAction(idText)) {}

namespace {
// Indexed by the edit plane number that isCurrent compares with the camera's, so the order must
// follow that numbering: 0 sides, 1 top, 2 front.
const char* const planeActionIds[3] = {"editWin_planeSetSides", "editWin_planeSetTop", "editWin_planeSetFront"};
}  // namespace

// plane must be 0 to 2; it indexes planeActionIds without a check.
TEditPlaneChoice::TEditPlaneChoice(TGuiMenuBase* parent, int plane)
    : TTestedActionChoice(parent, planeActionIds[plane]), plane_(plane) {
    // isCurrent asks the active view, so the marked row can change with another session or another
    // active window as well as with the plane itself.
    subscribe(nkCurrentSession);
    subscribe(nkActiveSrcWin);
    subscribe(nkEditPlane);
}

// Without an active view none of the three planes is marked as current.
bool TEditPlaneChoice::isCurrent() const {
    TEditorView* view = activeEditView();
    return view && int(view->camera().editPlane()) == plane_;
}

// This entry is a row in its parent's windows, so the parent's windows are laid out again. Without
// a GL context nothing is done.
void TEditPlaneChoice::onNotify(TAppNotification* msg) {
    (void)msg;
    if (glReady() && parent())
        relayoutWindows(parent());
}

// ---- submenus built from fixed rows

void TActionListMenu::fillChildren() { fillRows(this, rows_); }

// Translates the row notation by its first character: "|" is a line, "#Hot tracking" a caption
// reading "Hot tracking", anything else an action id. Rows are appended; what the menu already
// holds stays.
void TActionListMenu::fillRows(TGuiMenuBase* menu, const std::vector<const char*>& rows) {
    for (const char* row : rows) {
        if (row[0] == '|')
            addLine(menu);
        else if (row[0] == '#')
            addCaption(menu, row + 1);
        else
            addItem(menu, row);
    }
}

TSessionSettingsMenu::TSessionSettingsMenu(TGuiMenuBase* parent)
    : TActionListMenu(parent, 5,
                      {"editSes_toggleGridSnapMode", "editSes_flipUseBufExChg", "editSes_flipGridVis", "editSes_flipTrGen",
                       "editSes_flipPartInfoVis", "editSes_flipDocInfoVis", "|", "editSes_flipAniCtrlHide",
                       "editSes_flipAniCmps", "editSes_flipAniCamsEnabled"}) {}

TPlacementMenu::TPlacementMenu(TGuiMenuBase* parent)
    : TActionListMenu(parent, 20,
                      {"editWin_selSnapPlane", "editWin_selSnapGrid", "editWin_selSnapPlaneAll", "editWin_selSnapGridAll",
                       "editSes_selSetAsZero", "editSes_selResetRotation"}) {}

TSelCenterMenu::TSelCenterMenu(TGuiMenuBase* parent)
    : TActionListMenu(parent, 22, {"editSes_selCenDlg", "editSes_flipCustSelIsStatic", "editSes_selResetCustSelCen"}) {}

TEditPrefsMenu::TEditPrefsMenu(TGuiMenuBase* parent)
    : TActionListMenu(parent, 30,
                      {"edit_copyPasteCfgDlg", "edit_gridCfgDlg", "|", "edit_toggleNewSesOptionsInitKind",
                       "edit_flipLeftViewAngleIsDef", "|", "render_horFOV", "edit_flipInverseMouse", "edit_toggleZoomMode",
                       "edit_flipMapKeyMove2Screen", "edit_flipMapKeyRotate2Screen", "|", "edit_toggle3DPinVisMode",
                       "edit_flipCompassShowAbs", "edit_flipXORGridLine", "edit_togglePartInfoPanelFontSize",
                       "#Advanced options", "render_flipSnapInfo"}) {}

// The part editing submenu is added by hand after the fixed rows, because the row notation knows
// only ids, lines and captions.
void TEditPrefsMenu::fillChildren() {
    TActionListMenu::fillChildren();
    addChild(new TPartEditPrefsMenu(this));
}

TPartEditPrefsMenu::TPartEditPrefsMenu(TGuiMenuBase* parent)
    : TActionListMenu(parent, 31,
                      {"edit_flipAllowPartEdit", "edit_flipShadowSyncDescr", "edit_flipShadowAddAuthor",
                       "edit_flipShadowAddLicense"}) {}

// Here the submenu goes in before the fixed rows, so the templates head the menu.
void TGuiPrefsMenu::fillChildren() {
    addChild(templateMenu = new TGuiTemplateMenu(this));
    TActionListMenu::fillChildren();
}

TGuiPrefsMenu::TGuiPrefsMenu(TGuiMenuBase* parent)
    : TActionListMenu(parent, 29,
                      {"envMan_flipUseAbsFileNameInTitleBar", "envMan_flipHideMainTitleBar", "envMan_flipLockDocking",
                       "menuMan_flipShowMenuBar", "env_flipZoomEditArea", "menuMan_toggleFontSize",
                       "menuMan_menuBarCfgDlg", "menuMan_hotKeyManDlg", "#Hot tracking", "menuMan_flipHotTracking",
                       "colBin_flipHotTracking", "partBinWin_flipHotTracking", "edit_flipHotTracking",
                       "srcWins_flipHotTracking"},
                      0) {}

// A positive maxRows_ is a fixed limit; 0, as TGuiPrefsMenu passes, asks for as many rows as fit.
// The const_cast is there because allRows takes a non-const menu, though it only reads the child
// count.
int TActionListMenu::maxVisibleRows() const {
    if (maxRows_ > 0)
        return maxRows_;
    // Every row at once, without a scroll bar, as far as the canvas allows.
    return allRows(const_cast<TActionListMenu*>(this));
}

// The caption "Base edit mode" must stay the last row: it heads the three pin mode entries that
// fillChildren appends right after the fixed rows.
TEditViewsMenu::TEditViewsMenu(TGuiMenuBase* parent)
    : TActionListMenu(parent, 23,
                      {"editWin_flipPerspective", "editWin_toggleRotCtrl", "editWin_viewSelCenter", "editWin_viewFitModel",
                       "editWin_flipStepRot", "#Base edit mode"}) {}

void TEditViewsMenu::fillChildren() {
    TActionListMenu::fillChildren();
    for (int i = 0; i < 3; ++i)
        addChild(new TPinModeChoiceEntry(this, i));
    addLine(this);
    addChild(editPlaneMenu = new TEditPlaneMenu(this));
    addChild(viewAngleMenu = new TViewAngleMenu(this));
    addChild(viewSplitMenu = new TViewSplitMenu(this));
    addChild(exportMenu = new TViewExportMenu(this));
}

namespace {
// One list for both the constructor and the static fill, so the two cannot drift apart. Its
// closing "|" separates the rows from the submenus that fill adds.
const std::vector<const char*>& selectionRows() {
    static const std::vector<const char*> rows = {
        "editSes_selPartProps", "editSes_selRotateDlg", "editSes_selMoveDlg", "editSes_SelMirror", "|",
        "editSes_selDup",       "editSes_selDel",       "editSes_editCut",    "editSes_editCopy",  "editSes_editPaste",
        "|"};
    return rows;
}
}  // namespace

TEditSelectionMenu::TEditSelectionMenu(TGuiMenuBase* parent) : TActionListMenu(parent, 15, selectionRows(), 0) {}

// Works on any target menu, so a popup can hold the same contents; the submenus get that target as
// their parent, not a TEditSelectionMenu.
void TEditSelectionMenu::fill(TGuiMenuBase* menu) {
    fillRows(menu, selectionRows());
    menu->addChild(new TPlacementMenu(menu));
    menu->addChild(new TSelCenterMenu(menu));
    menu->addChild(new TStepMenu(menu, false));
    menu->addChild(new TReorganizeMenu(menu));
    menu->addChild(new TEditGroupingMenu(menu));
    menu->addChild(new TEditGhostingMenu(menu));
    menu->addChild(new TEditNestExclMenu(menu));
    menu->addChild(new TEditSelInfoMenu(menu));
}

void TPrefsRootMenu::fillChildren() {
    addChild(ldrawMenu = new TPrefsMenu(this));
    addChild(openGLMenu = new TOpenGLPrefsMenu(this));
    addChild(editingMenu = new TEditPrefsMenu(this));
    addChild(new TAnimationPrefsMenu(this));
    addChild(new TSystemPrefsMenu(this));
    addChild(guiMenu = new TGuiPrefsMenu(this));
}

void TEditPlaneMenu::fill(TGuiMenuBase* menu) {
    addItem(menu, "editSes_gridSelOri");
    addItem(menu, "editSes_gridResetOri");
    addItem(menu, "editWin_flipAutoPlane");
    addItem(menu, "editWin_flipPartSnap");
    addCaption(menu, "Edit plane");
    // Runs from the highest plane number down, which lists front, top and sides in that order.
    for (int plane : {2, 1, 0})
        menu->addChild(new TEditPlaneChoice(menu, plane));
}

void TReorganizeMenu::fillChildren() {
    addChild(new TStepMenu(this, false));
    for (const char* id : {"editSes_selInlineSf", "edtiSes_selRemoveRedir", "editSes_selMove2Sf", "editSes_selMove2Top",
                           "editSes_SelEmbed", "editSes_SelDetach"})
        addItem(this, id);
}

// ---- interaction and grid

TInteractionMenu::TInteractionMenu(TGuiMenuBase* parent) : TRelayoutOnNotify(parent, 6) { subscribe(nkPlayMode); }

void TInteractionMenu::fillChildren() {
    for (int i = 0; i < 4; ++i)
        addChild(new TModeChoiceEntry(this, i));
    addLine(this);
    addItem(this, "editSes_setNestInsDst");
    addItem(this, "editSes_modeEndNest");
    addLine(this);
    addChild(new TSelectAnimMenu(this));
    addItem(this, "editSes_modeEndAni");
}

// The rows come from the edit manager's preset lists. Edit option notifications arrive for other
// settings too, so onNotify sorts those out before it flags the rows.
TGridMenu::TGridMenu(TGuiMenuBase* parent) : TGuiSubMenu(parent, 4) {
    subscribe(nkGridStepPreset);
    subscribe(nkCurrentSession);
    subscribe(nkEditOption);
}

void TGridMenu::fill(TGuiMenuBase* menu) {
    // This fill can run again on the same menu when the presets change; without clearing, each run
    // would append a second set of rows.
    menu->clearChildren(0);
    addItem(menu, "editSes_toggleGridSnapMode");
    // Without an edit manager both counts are 0 and the two captions stand with no entries under
    // them. A list of 12 presets yields 9 rows, with indexes 0 to 8.
    TEditManager* manager = editManager();
    // Nine preset actions exist per list.
    const int positions = manager ? std::min(manager->settings().movePresets.count(), 9) : 0;
    const int rotations = manager ? std::min(int(manager->settings().rotatePresets.presets.size()), 9) : 0;
    addCaption(menu, "Position");
    for (int i = 0; i < positions; ++i)
        menu->addChild(new TSteppingChoiceEntry(menu, i, true));
    addCaption(menu, "Rotation");
    for (int i = 0; i < rotations; ++i)
        menu->addChild(new TSteppingChoiceEntry(menu, i, false));
}

int TGridMenu::maxVisibleRows() const {
    return allRows(const_cast<TGridMenu*>(this));
}

void TGridMenu::onNotify(TAppNotification* msg) {
    // Only this kind needs a closer look; the other subscribed kinds go straight on to flagging
    // the rows. A message that does not cast to the option type is ignored.
    if (msg->kind() == nkEditOption) {
        const auto* option = notificationCast<TEditOptionNotification>(msg);
        // Only an edit of the grid-step preset lists.
        if (!option || option->payload().option != 16)
            return;
    }
    // Flagged without a GL context too: the rows follow the presets at the next build.
    setChildrenDirty();
    // Open windows are refreshed at once only with a GL context; otherwise the flag set above is
    // all that happens.
    if (glReady())
        refreshWindows(true);
}

// ---- the tree

void TFileMenu::fill(TGuiMenuBase* menu, TFileMenu* keep) {
    TActionListMenu::fillRows(menu, {"file_newModel", "file_new", "file_open", "file_reload", "|", "file_save",
                                     "file_saveAs", "file_saveAll", "|", "file_close", "file_closeAll",
                                     "file_closeAllNonChg", "|", "file_clean"});
    TGuiMenuBase* exportMenu = addSubmenu(menu, new TViewExportMenu(menu));
    addLine(menu);
    TGuiMenuBase* recentMenu = addSubmenu(menu, new TFileRecentMenu(menu));
    TGuiMenuBase* exampleMenu = addSubmenu(menu, new TFileExampleMenu(menu));
    addLine(menu);
    addItem(menu, "envMan_exit");
    // The submenu pointers are recorded only for a real TFileMenu. A popup passes null, so filling
    // it leaves the main menu's pointers as they are.
    if (keep) {
        keep->exportMenu = exportMenu;
        keep->recentMenu = recentMenu;
        keep->exampleMenu = exampleMenu;
    }
}

TFileMenu::TFileMenu(TGuiMenuBase* parent) : TRelayoutOnNotify(parent, 1) {
    subscribe(nkCurrentSession);
    subscribe(nkSessionClosed);
}

void TViewMenu::fill(TGuiMenuBase* menu, TViewMenu* keep) {
    TActionListMenu::fillRows(menu, {"colBinWin_new", "partBinWin_new", "srcWin_new", "|"});
    TGuiMenuBase* editViewsMenu = addSubmenu(menu, new TEditViewsMenu(menu));
    if (keep)
        keep->editViewsMenu = editViewsMenu;
}

void TEditMenu::fill(TGuiMenuBase* menu, TEditMenu* keep) {
    TActionListMenu::fillRows(menu, {"editSes_propsDlg", "|", "editSes_editUndo", "editSes_editRedo", "|",
                                     "editSes_editCut", "editSes_editCopy", "editSes_editPaste", "|"});
    TGuiMenuBase* selectMenu = addSubmenu(menu, new TEditSelectMenu(menu));
    TGuiMenuBase* selectionMenu = addSubmenu(menu, new TEditSelectionMenu(menu));
    // Passes true, while the selection and reorganize menus create their TStepMenu with false, so
    // steppingMenu does not stand for those.
    TGuiMenuBase* steppingMenu = addSubmenu(menu, new TStepMenu(menu, true));
    menu->addChild(new TEditGroupingMenu(menu));
    menu->addChild(new TEditGhostingMenu(menu));
    menu->addChild(new TEditNestExclMenu(menu));
    if (keep) {
        keep->selectMenu = selectMenu;
        keep->selectionMenu = selectionMenu;
        keep->steppingMenu = steppingMenu;
    }
}

// The order of the calls is the order of the entries, and the two lines divide them into three
// groups. The submenu pointers are set here, so they refer to this tree only once this has run.
void TMainMenu::fillChildren() {
    addChild(fileMenu = new TFileMenu(this));
    addChild(sessionMenu = new TModelMenu(this));
    addChild(viewMenu = new TViewMenu(this));
    addChild(editMenu = new TEditMenu(this));
    addChild(scriptsMenu = new TGlobalLocalMenu(this));
    addLine(this);
    addChild(colorBinMenu = new TColorBinMenu(this));
    addChild(partBinMenu = new TPartBinFilterMenu(this));
    addChild(sourceMenu = new TSrcWinMenu(this));
    addLine(this);
    addChild(prefsMenu = new TPrefsRootMenu(this));
    addItem(this, "misc_aboutDlg");
}

// ---- popup menus of the editing area

namespace {
// A popup holding the entries of one of the main menus.
class TFilledPopup : public TGuiContextMenu {
public:
    TFilledPopup(int group, std::function<void(TGuiMenuBase*)> fill, bool rebuild = false)
        : TGuiContextMenu(group), fill_(std::move(fill)), rebuild_(rebuild) {}
    // With rebuild_ set, the children are reported as invalid at every query, so the rows never
    // pass for up to date. The grid popup needs this: its rows depend on presets that can change,
    // and unlike TGridMenu this class does not subscribe to their notifications.
    bool childrenValid() const override { return !rebuild_; }
    // Passes the popup itself as the target, so it becomes the parent of the entries fill creates.
    void fillChildren() override { fill_(this); }
    int maxVisibleRows() const override { return allRows(const_cast<TFilledPopup*>(this)); }

private:
    std::function<void(TGuiMenuBase*)> fill_;
    bool rebuild_;
};
}  // namespace

// Makes a new popup at each call and gives it to the caller; a kind not listed yields null. The
// number passed first repeats that of the menu whose rows are borrowed, such as 1 for TFileMenu
// and 4 for TGridMenu.
std::unique_ptr<TGuiContextMenu> mainmenus::makePopup(int kind) {
    switch (kind) {
        case pkEmptyArea: return std::make_unique<TFilledPopup>(1, [](TGuiMenuBase* m) { TFileMenu::fill(m, nullptr); });
        case pkViewMode: return std::make_unique<TFilledPopup>(13, [](TGuiMenuBase* m) { TViewMenu::fill(m, nullptr); });
        case pkEditing: return std::make_unique<TFilledPopup>(24, [](TGuiMenuBase* m) { TEditMenu::fill(m, nullptr); });
        // Both kinds share one popup with the TModelMenu contents.
        case pkAnimation:
        case pkNoMode: return std::make_unique<TFilledPopup>(9, [](TGuiMenuBase* m) { TModelMenu::fill(m, nullptr); });
        case pkCompass:
            // Joins two menus that are separate submenus in TEditViewsMenu: the edit plane rows
            // lie directly in the popup, the view angles stay a submenu below the line.
            return std::make_unique<TFilledPopup>(10, [](TGuiMenuBase* m) {
                TEditPlaneMenu::fill(m);
                addLine(m);
                m->addChild(new TViewAngleMenu(m));
            });
        // The closing true asks for a rebuild; TGridMenu::fill clears its target first, so
        // repeated filling does not double the rows.
        case pkStepping: return std::make_unique<TFilledPopup>(4, [](TGuiMenuBase* m) { TGridMenu::fill(m); }, true);
        case pkManipHandles:
            // What the handles do, by dialog: the three placement dialogs, the handles' mode and
            // the centre they turn about.
            return std::make_unique<TFilledPopup>(20, [](TGuiMenuBase* m) {
                for (const char* id : {"editSes_selRotateDlg", "editSes_selMoveDlg", "editSes_selCenDlg"})
                    addItem(m, id);
                addCaption(m, "Base edit mode");
                for (int i = 0; i < 3; ++i)
                    m->addChild(new TPinModeChoiceEntry(m, i));
                addLine(m);
                addItem(m, "editSes_selResetCustSelCen");
            });
        default: return nullptr;
    }
}

// Chosen by menu number, not by popup kind as in makePopup. Only 14 and 15 have a popup here; for
// any other number the caller gets null and must be ready for it.
std::unique_ptr<TGuiContextMenu> mainmenus::makeMenuPopup(int group) {
    switch (group) {
        case 14:
            // Uses only the fixed rows of the select menu, whereas 15 runs the full fill with its
            // submenus.
            return std::make_unique<TFilledPopup>(
                14, [](TGuiMenuBase* m) { TActionListMenu::fillRows(m, TEditSelectMenu::rowList()); });
        case 15: return std::make_unique<TFilledPopup>(15, [](TGuiMenuBase* m) { TEditSelectionMenu::fill(m); });
        default: return nullptr;
    }
}
