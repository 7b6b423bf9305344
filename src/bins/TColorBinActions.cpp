/*
 * Turns tables of plain function pointers into the action rows of the colour bin's four hot-key
 * contexts. registerColorBinActions() passes each table entry through rowOf(), which wraps the
 * handler and its enabled rule in closures over the bin, then adds what a few commands need on
 * top, such as state text, view hints and refresh kinds. Nothing about a window is stored: each
 * window command looks up the bin's last used window at the moment it runs, so a null window is an
 * ordinary case. The closures hold the bin by address, so the bin has to outlive the rows.
 */
#include "bins/TColorBinActions.h"

#include "app/TActionRow.h"

#include <cstdio>
#include <iterator>

#include "app/TEnvironmentManager.h"
#include "app/TNotifyHub.h"
#include "foundation/TNotifyKinds.h"
#include "bins/TBinActionRows.h"
#include "bins/TColorBin.h"
#include "bins/TColorBinGroup.h"
#include "bins/TColorBinMenuView.h"
#include "bins/TColorBinWheel.h"
#include "bins/TColorBinWindow.h"
#include "render/THotKeyCode.h"

namespace {

// Null while no window has been used; handlers must test it before each use.
TColorBinWindow* target(TColorBin& bin) { return bin.lastWindow(); }

// Looks only at the top of the current view's stack, so a menu lying beneath an open wheel does
// not count. Null covers three cases alike: no window, an empty top, and a view of another kind.
TColorBinGroupView* topView(TColorBin& bin, int kind) {
    TColorBinWindow* w = target(bin);
    TColorBinGroupView* v = w ? w->currentStack().top() : nullptr;
    return v && v->viewKind() == kind ? v : nullptr;
}

// The downcast is valid only because topView() has already compared viewKind(); a new view class
// must not reuse the kind of another.
TColorWheelView* wheel(TColorBin& bin) { return static_cast<TColorWheelView*>(topView(bin, cbvWheel)); }
TColorBinMenuView* menu(TColorBin& bin) { return static_cast<TColorBinMenuView*>(topView(bin, cbvMenu)); }

bool hasWindow(TColorBin& bin) { return target(bin) != nullptr; }
bool hasMenu(TColorBin& bin) { return menu(bin) != nullptr; }
bool hasWheel(TColorBin& bin) { return wheel(bin) != nullptr; }

// The scroll code goes to the menu view untouched. False, when no menu is on top or the view
// declines, tells the caller that the command did nothing.
bool scrollMenu(TColorBin& bin, int kind) {
    TColorBinMenuView* m = menu(bin);
    return m && m->scroll(kind);
}

bool stepWheel(TColorBin& bin, bool forward, bool toEnd) {
    TColorWheelView* w = wheel(bin);
    return w && w->stepPage(forward, toEnd);
}

bool rotateWheel(TColorBin& bin, bool left) {
    TColorWheelView* w = wheel(bin);
    return w && w->rotateStep(left);
}

// Both rows leave the enabled rule null, because they must work before any window exists.
const TColorBinActionRow globalRows[] = {
    {40000, "colBinWin_new", "New color bin window", "Open a new color bin window", "Windows", "",
     [](TColorBin& bin) { return bin.newWindow(false, true) != nullptr; }, nullptr},
    {40001, "colBin_flipHotTracking", "In color bins",
     "Enable/disable hot tracking in the colorBin (The OpenGL option will override this).", "Config", "",
     [](TColorBin& bin) {
         // Flips the bin's own stored setting, the same value that the row's state text shows, and
         // not the result of isHotTracking().
         bin.setHotTracking(!bin.useHotTracking());
         return true;
     },
     nullptr},
};

const TColorBinActionRow windowRows[] = {
    {41000, "colBinWin_close", "Close window", "Close last used color bin window", "Windows", "",
     [](TColorBin& bin) {
         TColorBinWindow* w = target(bin);
         if (!w)
             return false;
         w->closeWindow();
         return true;
     },
     [](TColorBin& bin) {
         // A floating window can be closed at any time. A docked one can be closed only while
         // docking is not locked; without an environment manager there is no lock to respect.
         TColorBinWindow* w = target(bin);
         const TEnvironmentManager* env = environmentManager();
         return w && (!w->docked() || !env || !env->lockDocking());
     }},
    {41001, "colBin_favAdd", "Add current", "Add the current working color to your favorites.", "Favorites", "F",
     [](TColorBin& bin) {
         // addFavorite() returns nothing, so the command counts as done whether or not the list
         // changed.
         bin.addFavorite();
         return true;
     },
     nullptr},
    {41002, "colBin_favRemove", "Remove current", "Remove the current working color from your favorites.",
     "Favorites", "SHIFT+F", [](TColorBin& bin) { return bin.removeFavorite(); }, nullptr},
    {41003, "colBin_favClear", "Clear", "Clear all colors in the favorites group.", "Favorites", "",
     [](TColorBin& bin) { return bin.clearFavorites(); }, nullptr},
    {41004, "colBin_hisClear", "Clear", "Clear color usage history.", "History", "",
     [](TColorBin& bin) { return bin.clearHistory(); }, nullptr},
    {41005, "colBinWin_grpNavUp", "?", "Navigate to the parent group.", "Navigation", "ESC",
     // At the root group nothing changes, and the key is still taken.
     [](TColorBin& bin) {
         TColorBinWindow* w = target(bin);
         if (!w)
             return false;
         // A null group asks for the parent level. With levelCount() at 1 there is no parent, so
         // the call is left out.
         if (w->currentStack().levelCount() > 1)
             w->pushGroup(nullptr);
         return true;
     },
     hasWindow},
    {41006, "colBinWin_dirColNr", "?", "Enter a color number.", "Windows", "C",
     [](TColorBin& bin) {
         TColorBinWindow* w = target(bin);
         return w && w->enterColorNumber(true);
     },
     hasWindow},
};

// The run column is null because a plain function pointer cannot carry the view index;
// registerColorBinActions() supplies a closure with it. Array position k is the index passed to
// selectView(), so the order of the rows matters, not their ids.
const TColorBinActionRow viewRows[TColorBinWindow::viewCount] = {
    {7, "colBinWin_viewSel1", "View 1", "", "View navigation", "1", nullptr, hasWindow},
    {8, "colBinWin_viewSel2", "View 2", "", "View navigation", "2", nullptr, hasWindow},
    {9, "colBinWin_viewSel3", "View 3", "", "View navigation", "3", nullptr, hasWindow},
    {10, "colBinWin_viewSel4", "View 4", "", "View navigation", "4", nullptr, hasWindow},
    {11, "colBinWin_viewSel5", "View 5", "", "View navigation", "5", nullptr, hasWindow},
    {12, "colBinWin_viewSel6", "View 6", "", "View navigation", "6", nullptr, hasWindow},
};

// The codes given to scrollMenu() are not consecutive: 0 and 1 move a step, 4 and 5 a page, 6 and
// 7 to either end. Their meaning belongs to the menu view's scroll().
const TColorBinActionRow menuRows[] = {
    {43000, "colBinMenu_scrollUp", "?", "Move/scroll up.", "Navigation", "UP",
     [](TColorBin& bin) { return scrollMenu(bin, 0); }, hasMenu},
    {43001, "colBinMenu_scrollDown", "?", "Move/scroll down.", "Navigation", "DOWN",
     [](TColorBin& bin) { return scrollMenu(bin, 1); }, hasMenu},
    {43004, "colBinMenu_scrollPageUp", "?", "Move/scroll a page up.", "Navigation", "PGUP",
     [](TColorBin& bin) { return scrollMenu(bin, 4); }, hasMenu},
    {43005, "colBinMenu_scrollPageDown", "?", "Move/scroll a page down.", "Navigation", "PGDN",
     [](TColorBin& bin) { return scrollMenu(bin, 5); }, hasMenu},
    {43006, "colBinMenu_scrollPageFirst", "?", "Move/scroll to top/start.", "Navigation", "HOME",
     [](TColorBin& bin) { return scrollMenu(bin, 6); }, hasMenu},
    {43007, "colBinMenu_scrollPageLast", "?", "Move/scroll to bottom/end.", "Navigation", "END",
     [](TColorBin& bin) { return scrollMenu(bin, 7); }, hasMenu},
};

// PGUP goes to the previous page and PGDN to the next, whatever their hints say.
const TColorBinActionRow wheelRows[] = {
    {44000, "colBinWheel_rotLeft", "?", "Rotate wheel to the left.", "Navigation", "LEFT",
     [](TColorBin& bin) { return rotateWheel(bin, true); }, hasWheel},
    {44001, "colBinWheel_rotRight", "?", "Rotate wheel to the right.", "Navigation", "RIGHT",
     [](TColorBin& bin) { return rotateWheel(bin, false); }, hasWheel},
    {44002, "colBinWheel_pageUp", "?", "Go to the next color wheel page.", "Navigation", "PGUP",
     [](TColorBin& bin) { return stepWheel(bin, false, false); }, hasWheel},
    {44003, "colBinWheel_pageDown", "?", "Go to the previous color wheel page.", "Navigation", "PGDN",
     [](TColorBin& bin) { return stepWheel(bin, true, false); }, hasWheel},
    {44004, "colBinWheel_pageFirst", "?", "Go to the first color wheel page.", "Rotation", "HOME",
     [](TColorBin& bin) { return stepWheel(bin, false, true); }, hasWheel},
    {44005, "colBinWheel_pageLast", "?", "Go to the last color wheel page.", "Rotation", "END",
     [](TColorBin& bin) { return stepWheel(bin, true, true); }, hasWheel},
};

}  // namespace

// ---------------------------------------------------------------- rows

namespace {

// Copies the two function pointers out of the table entry, so the closures depend on the bin but
// not on r.
TActionRow rowOf(TColorBin& bin, const TColorBinActionRow& r) {
    TActionRow row = binActionRow(r.id, r.name, r.caption, r.hotKey, r.category, r.hint);
    auto enabled = r.enabled;
    auto run = r.run;
    TColorBin* b = &bin;
    // Without a rule the row's enabled function stays unset instead of getting one that returns
    // true.
    if (enabled)
        row.enabled = [b, enabled] { return enabled(*b); };
    // The rule is tested again when the command runs, so a key pressed while the row is disabled
    // returns false and never reaches the handler. The integer argument is ignored.
    if (run)
        row.run = [b, run, enabled](int) { return (!enabled || enabled(*b)) && run(*b); };
    return row;
}

}  // namespace

// Expects the bin's four contexts to exist already, and makes no check for rows added by an
// earlier call.
void registerColorBinActions(TColorBin& bin) {
    TColorBin* b = &bin;
    for (const TColorBinActionRow& r : globalRows) {
        TActionRow row = rowOf(bin, r);
        // The extras are attached by id, so changing an id in the tables means changing it here
        // too.
        if (r.id == 40001) {
            row.stateText = [b](TString& out) { enabledText(b->useHotTracking(), out); };
            row.refreshKinds = {nkHotTracking};
        }
        bin.globalKeys().addRow(std::move(row));
    }
    for (const TColorBinActionRow& r : windowRows) {
        TActionRow row = rowOf(bin, r);
        // The close command's rule reads both the docking lock and the last window, so it
        // refreshes on two kinds of notice; the colour number command depends on the window alone.
        if (r.id == 41000)
            row.refreshKinds = {nkEnvOption, nkColorBinState};
        else if (r.id == 41006)
            row.refreshKinds = {nkColorBinState};
        bin.windowKeys().addRow(std::move(row));
    }
    // The views of the last used window; the hint names the group each shows.
    for (int k = 0; k < TColorBinWindow::viewCount; ++k) {
        TActionRow row = rowOf(bin, viewRows[k]);
        // Replaces the run function that rowOf() left unset. It bypasses the enabled test there,
        // so it checks the window itself.
        row.run = [b, k](int) {
            TColorBinWindow* w = b->lastWindow();
            return w && w->selectView(k);
        };
        // Evaluated on demand, so the text follows the group that stack k shows now. A missing
        // window and a view without a group both give an empty group text; the separate flag tells
        // them apart.
        row.hintText = [b, k](TString& out, bool detailed) {
            TColorBinWindow* w = b->lastWindow();
            TBinGroupList* g = w ? w->stack(k).group() : nullptr;
            appendBinViewHint(out, k, w != nullptr, g ? g->displayText() : TString(), detailed);
        };
        row.refreshKinds = {nkColorBinState};
        bin.windowKeys().addRow(std::move(row));
    }
    for (const TColorBinActionRow& r : menuRows)
        bin.menuKeys().addRow(rowOf(bin, r));
    for (const TColorBinActionRow& r : wheelRows)
        bin.wheelKeys().addRow(rowOf(bin, r));
}
