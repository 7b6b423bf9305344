/*
 * Builds the action rows through which menus and hot keys drive the source window: twelve commands
 * and eight scroll keys. The closures in a row hold just the kind number and the command, and look
 * up the active source window when they are called, so one set of rows serves whichever window is
 * active at that moment. Tree and scroll commands act on that window's current line list and then
 * call contentChanged, while option commands go through setOption, which stores and announces the
 * value. A command returns false when it had nothing to act on.
 */
#include "view/TSrcWinActions.h"

#include "app/TEnvironmentManager.h"
#include "app/THotKeyGroup.h"
#include "app/TNotifyHub.h"
#include "edit/TEditManager.h"
#include "foundation/TNotifyKinds.h"
#include "foundation/Conversions.h"
#include "gui/TMenuBarActions.h"
#include "render/THotKeyCode.h"
#include "view/TSourceWindow.h"
#include "view/TSrcWinLineList.h"

namespace {

// Fixed texts and default key of one command. The kind isn't stored here; it is the entry's
// position in the table below.
struct Row {
    const char* id;
    const char* caption;
    const char* category;
    int hotKey;
    const char* hint;
};

// Indexed by TSrcWinActionKind, so the order must match the enum: the entry at position 3,
// srcWin_colAll, is swaColAll and gets the id aidSourceWin + 3. An entry put in the wrong place
// would show one command's caption and run another.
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

// The position is the scroll action number handed to doScrollAction, navigationHint and
// navigationHotKey, so these ids can't be reordered on their own.
const char* const scrollIds[8] = {"srcWin_scrollUp",     "srcWin_scrollDown",     "srcWin_scrollLeft",
                                  "srcWin_scrollRight",  "srcWin_scrollPageUp",   "srcWin_scrollPageDown",
                                  "srcWin_scrollFirst",  "srcWin_scrollLast"};

// Expands or collapses the whole tree, the first visible row kept in view.
bool expandAll(TSrcWinLineList& list, bool expand) {
    // The rows must be current before the first visible one is read, otherwise the remembered node
    // could come from an outdated list.
    list.ensureRows();
    // The node is remembered rather than its row number, because row numbers shift as soon as
    // nodes open or close.
    TLDLineTree* keep = list.getRow(list.firstVisibleRow());
    TLDLineTree* root = list.rows.root.get();
    if (!root || !root->setExpandedRecursive(expand))
        return false;
    // Expanding changes just the tree. The flat row list has to be marked and refreshed before
    // rowIndexOf can tell whether the remembered node still has a row.
    list.markRowsDirty();
    list.ensureRows();
    // A collapsed tree keeps the visible row's top-level ancestor.
    while (keep && list.rowIndexOf(keep) < 0)
        keep = keep->parent && !keep->parent->isRoot() ? keep->parent : nullptr;
    // Example: the first visible row was a line at depth 3. After collapsing it has no row, nor
    // has its parent at depth 2, so the loop climbs to the depth 1 ancestor, which is scrolled to.
    if (keep)
        list.scrollToRows(keep);
    return true;
}

}  // namespace

// ---------------------------------------------------------------- the commands

namespace {

// Succeeds, and redraws, when there is a selected row and scrollToRows reports a move. A selection
// without a row gives false.
bool scrollToSelection(TSourceWindow& w) {
    TSrcWinLineList* list = w.currentList();
    if (!list)
        return false;
    list->ensureRows();
    TLDLineTree* first = list->firstSelectedRow();
    const bool moved = first && list->scrollToRows(first);
    if (moved)
        w.contentChanged(true, true);
    return moved;
}

bool expandTree(TSourceWindow& w, bool expand) {
    TSrcWinLineList* list = w.currentList();
    if (!list || !expandAll(*list, expand))
        return false;
    w.contentChanged(true, true);
    return true;
}

bool expandHotNode(TSourceWindow& w, bool expand) {
    TSrcWinLineList* list = w.currentList();
    if (!list)
        return false;
    list->ensureRows();
    // hotRow is -1 when the mouse is over no row, so the null test below is what turns the command
    // into a no-op then. Unlike expandAll, this leaves the scroll position alone.
    TLDLineTree* node = list->getRow(w.hotRow());
    if (!node || !node->setExpandedRecursive(expand))
        return false;
    list->markRowsDirty();
    list->ensureRows();
    w.contentChanged(true, true);
    return true;
}

// The text format and the selection following step through their values, the rest flip.
bool stepOption(TSourceWindow& w, int option, int step) {
    // The flip options hold 0 or 1, so the negation is their other value; the two options with
    // named states replace it by cycling among 2 or 3 values.
    const int old = w.settings().value(option);
    int next = !old;
    if (option == swoTextFormat)
        next = cycleIndex(old, step, 2);
    else if (option == swoFollowSel)
        next = cycleIndex(old, step, 3);
    // setOption announces even an unchanged value, so a cycling option that ends on its old value
    // is not set again. The command still counts as done.
    if (next != old || (option != swoTextFormat && option != swoFollowSel))
        w.setOption(option, next);
    return true;
}

// What each command does to the active window, by kind.
using TSrcWinCommand = std::function<bool(TSourceWindow&, int step)>;
// Takes a kind from 0 to swaCount - 1. Option kinds share stepOption with the option number bound
// in; the others come from the table below.
TSrcWinCommand commandOf(int kind) {
    if (kindOption[kind] >= 0)
        return [option = kindOption[kind]](TSourceWindow& w, int step) { return stepOption(w, option, step); };
    // Sized by swaTextFormat, the first option kind, and indexed by kind. A new command that isn't
    // an option must therefore come before swaTextFormat in the enum, at the same position here.
    const TSrcWinCommand commands[swaTextFormat] = {
        [](TSourceWindow& w, int) {
            // Closing goes through the editing manager when there is one, and its answer is the
            // result. Without a manager the window is closed directly and the comma expression
            // yields true.
            TEditManager* m = editManager();
            return m ? m->closeActiveSrcWin() : (w.closeWindow(), true);
        },
        [](TSourceWindow& w, int) { return scrollToSelection(w); },
        [](TSourceWindow& w, int) { return expandTree(w, true); },
        [](TSourceWindow& w, int) { return expandTree(w, false); },
        [](TSourceWindow& w, int) { return expandHotNode(w, true); },
        [](TSourceWindow& w, int) { return expandHotNode(w, false); },
    };
    return commands[kind];
}

bool commandEnabled(int kind) {
    TSourceWindow* w = TSourceWindow::active();
    if (!w)
        return false;
    if (kind == swaClose) {
        const TEnvironmentManager* env = environmentManager();
        // Closing is refused only while docking is locked and the window is docked; a floating
        // window can be closed even then.
        return !(env && env->lockDocking() && w->docked());
    }
    return true;
}

}  // namespace

std::vector<TActionRow> sourceWindowRows() {
    std::vector<TActionRow> out;
    for (int kind = 0; kind < swaCount; ++kind) {
        TActionRow row = describedRow(aidSourceWin + kind, rows[kind].id, rows[kind].caption, rows[kind].category,
                                      rows[kind].hint, rows[kind].hotKey);
        row.enabled = [kind] { return commandEnabled(kind); };
        // The enabled test runs again here because a key may arrive after the window has gone. It
        // also guards the dereference: commandEnabled is false without an active window, and &&
        // then stops before active() is used.
        row.run = [kind, command = commandOf(kind)](int step) {
            return commandEnabled(kind) && command(*TSourceWindow::active(), step);
        };
        // Whether closing is allowed depends on the docking lock, an environment option, so this
        // row is refreshed when such an option changes.
        if (kind == swaClose)
            row.refreshKinds = {nkEnvOption};
        if (kindOption[kind] >= 0) {
            // "none" without an active window.
            row.stateText = [kind](TString& out) {
                TSourceWindow* w = TSourceWindow::active();
                out = TString(w ? w->settings().stateText(kindOption[kind]) : "none");
            };
            // The text shown belongs to the active window and has to be fetched again when another
            // window takes over.
            row.refreshKinds = {nkSrcWinSwitch};
        }
        out.push_back(std::move(row));
    }
    return out;
}

std::vector<TActionRow> sourceWindowScrollRows() {
    std::vector<TActionRow> out;
    for (int kind = 0; kind < 8; ++kind) {
        TActionRow row = describedRow(aidSourceWinNav + kind, scrollIds[kind], "?", "Navigation", navigationHint(kind),
                                      navigationHotKey(kind));
        // Stricter than the commands: a window without a current list has nothing to scroll.
        row.enabled = [] { return TSourceWindow::active() && TSourceWindow::active()->currentList(); };
        row.run = [kind](int) {
            TSourceWindow* w = TSourceWindow::active();
            TSrcWinLineList* list = w ? w->currentList() : nullptr;
            // The vertical bar is asked first and the horizontal one only if it declines, so one
            // key press moves at most one bar.
            if (!list || (!list->vScroll.doScrollAction(kind) && !list->hScroll.doScrollAction(kind)))
                return false;
            w->contentChanged(true, true);
            return true;
        };
        out.push_back(std::move(row));
    }
    return out;
}

// Adds the commands before the scroll keys, the order the header promises.
void addSourceWindowActions(THotKeyGroup& group) {
    group.addRows(sourceWindowRows());
    group.addRows(sourceWindowScrollRows());
}
