#include "view/TSrcWinActions.h"

#include "app/TEnvironmentManager.h"
#include "app/THotKeyGroup.h"
#include "app/TNotifyHub.h"
#include "foundation/TNotifyKinds.h"
#include "foundation/Conversions.h"
#include "gui/TMenuBarActions.h"
#include "render/THotKeyCode.h"
#include "view/TSourceWindow.h"
#include "view/TSrcWinLineList.h"

namespace {

struct Row {
    const char* id;
    const char* caption;
    const char* category;
    int hotKey;
    const char* hint;
};

const Row rows[swaCount] = {
    {"srcWin_close", "Close window", "Windows", noHotKey, "Close the last used source window."},
    {"srcWin_go2Sel", "Scroll to selection", "Config", noHotKey, "Scroll the first selected line into view."},
    {"srcWin_expAll", "Expand all nodes", "Tree nodes", 307, "Recursively expand all nodes."},
    {"srcWin_colAll", "Collapse all nodes", "Tree nodes", 308, "Recursively collapse all nodes."},
    {"srcWin_nodeExpAll", "?", "Tree nodes", 304, "Recursively expand all current node."},
    {"srcWin_nodeColAll", "?", "Tree nodes", 305, "Recursively collapse all current node."},
    {"srcWin_toggleTextFormat", "Text format", "Config", noHotKey,
     "Toggle the the text format used in the current source window."},
    {"srcWin_flipSyncHotLines", "Sync hot lines", "Config", noHotKey,
     "Enable/disable hot tracking sync between the current source and editing windows."},
    {"srcWin_toggleFollowSel", "Follow selection", "Config", noHotKey,
     "Toggle how the current source window should respond to selection changes."},
    {"srcWin_flipFollowStep", "Follow step", "Config", noHotKey,
     "Toggle how building step changes are tracked in the current source window."},
    {"srcWin_flipShowCurStep", "Show current step", "Config", noHotKey,
     "Enable/disable the current building step indication of the current source window."},
    {"srcWin_flipScroll2Shadow", "Scroll source to shadow", "Config", noHotKey,
     "Enable/disable the automatic scroll to the shadow content offset in source windows when starting a new "
     "part edit session."},
};

// The option each state kind (6 to 11) changes.
constexpr int kindOption[swaCount] = {-1, -1, -1, -1, -1, -1, swoTextFormat, swoSyncHotLines, swoFollowSel,
                                      swoFollowStep, swoShowCurStep, swoScroll2Shadow};

const char* const scrollIds[8] = {"srcWin_scrollUp",     "srcWin_scrollDown",     "srcWin_scrollLeft",
                                  "srcWin_scrollRight",  "srcWin_scrollPageUp",   "srcWin_scrollPageDown",
                                  "srcWin_scrollFirst",  "srcWin_scrollLast"};

bool validKind(int kind) { return kind >= 0 && kind < swaCount; }

// Expands or collapses the whole tree, the first visible row kept in view.
bool expandAll(TSrcWinLineList& list, bool expand) {
    list.ensureRows();
    TLDLineTree* keep = list.getRow(list.firstVisibleRow());
    TLDLineTree* root = list.rows.root.get();
    if (!root || !root->setExpandedRecursive(expand))
        return false;
    list.markRowsDirty();
    list.ensureRows();
    // A collapsed tree keeps the visible row's top-level ancestor.
    while (keep && list.rowIndexOf(keep) < 0)
        keep = keep->parent && !keep->parent->isRoot() ? keep->parent : nullptr;
    if (keep)
        list.scrollToRows(keep);
    return true;
}

}  // namespace

// ---------------------------------------------------------------- TSrcWinAction

TSrcWinAction::TSrcWinAction(int kind) : kind_(kind) { setHotKey(getDefaultHotKey()); }

void TSrcWinAction::getName(TString& out) const { out = TString(validKind(kind_) ? rows[kind_].id : ""); }

int TSrcWinAction::getDefaultHotKey() const { return validKind(kind_) ? rows[kind_].hotKey : noHotKey; }

void TSrcWinAction::getCaption(TString& out) const { out = TString(validKind(kind_) ? rows[kind_].caption : ""); }

void TSrcWinAction::getHint(TString& out, bool detailed) const {
    (void)detailed;
    out = TString(validKind(kind_) ? rows[kind_].hint : "");
}

void TSrcWinAction::getCategory(TString& out) const {
    out = TString(validKind(kind_) ? rows[kind_].category : "");
}

void TSrcWinAction::getStateText(TString& out) const {
    if (!window_ || !hasStateText()) {
        out = TString("none");
        return;
    }
    out = TString(window_->settings().stateText(kindOption[kind_]));
}

void TSrcWinAction::watchState(TNotifyClient& client) const {
    if (kind_ == swaClose)
        client.subscribe(nkEnvOption);
    else if (hasStateText())
        client.subscribe(nkSrcWinSwitch);
}

bool TSrcWinAction::isEnabled() const {
    window_ = TSourceWindow::active();
    if (!window_)
        return false;
    if (kind_ == swaClose) {
        const TEnvironmentManager* env = environmentManager();
        return !(env && env->lockDocking() && window_->docked());
    }
    return true;
}

bool TSrcWinAction::execute(int step) {
    if (!validKind(kind_) || !isEnabled())
        return false;
    TSourceWindow* w = window_;
    TSrcWinLineList* list = w->currentList();
    switch (kind_) {
        case swaClose:
            w->closeWindow();
            return true;
        case swaGo2Sel: {
            if (!list)
                return false;
            list->ensureRows();
            TLDLineTree* first = list->firstSelectedRow();
            const bool moved = first && list->scrollToRows(first);
            if (moved)
                w->contentChanged(true, true);
            return moved;
        }
        case swaExpAll:
        case swaColAll:
            if (!list || !expandAll(*list, kind_ == swaExpAll))
                return false;
            w->contentChanged(true, true);
            return true;
        case swaNodeExpAll:
        case swaNodeColAll: {
            if (!list)
                return false;
            list->ensureRows();
            TLDLineTree* node = list->getRow(w->hotRow());
            if (!node || !node->setExpandedRecursive(kind_ == swaNodeExpAll))
                return false;
            list->markRowsDirty();
            list->ensureRows();
            w->contentChanged(true, true);
            return true;
        }
        default: break;
    }
    const int option = kindOption[kind_];
    const int old = w->settings().value(option);
    int next = !old;
    if (option == swoTextFormat)
        next = cycleIndex(old, step, 2);
    else if (option == swoFollowSel)
        next = cycleIndex(old, step, 3);
    if (next != old || (option != swoTextFormat && option != swoFollowSel))
        w->setOption(option, next);
    return true;
}

// ---------------------------------------------------------------- TSrcWinScrollAction

TSrcWinScrollAction::TSrcWinScrollAction(int kind) : kind_(kind) { setHotKey(getDefaultHotKey()); }

void TSrcWinScrollAction::getName(TString& out) const {
    out = TString(kind_ >= 0 && kind_ < 8 ? scrollIds[kind_] : "");
}

int TSrcWinScrollAction::getDefaultHotKey() const { return navigationHotKey(kind_); }

void TSrcWinScrollAction::getHint(TString& out, bool detailed) const {
    (void)detailed;
    out = TString(navigationHint(kind_));
}

bool TSrcWinScrollAction::isEnabled() const {
    window_ = TSourceWindow::active();
    return window_ && window_->currentList();
}

bool TSrcWinScrollAction::execute(int step) {
    (void)step;
    if (!isEnabled())
        return false;
    TSrcWinLineList* list = window_->currentList();
    if (!list->vScroll.doScrollAction(kind_) && !list->hScroll.doScrollAction(kind_))
        return false;
    window_->contentChanged(true, true);
    return true;
}

void addSourceWindowActions(THotKeyGroup& group) {
    for (int kind = 0; kind < swaCount; ++kind)
        group.addAction(new TSrcWinAction(kind));
    for (int kind = 0; kind < 8; ++kind)
        group.addAction(new TSrcWinScrollAction(kind));
}
