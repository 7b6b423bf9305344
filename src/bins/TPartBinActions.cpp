/*
 * Turns tables of named commands into action rows for the part bin and builds a popup menu from
 * the same names. Registration walks the tables, wraps the plain functions of an entry in closures
 * over the bin, and adds the row to the global or the window hot-key group. The closures store no
 * window: they ask the bin for its last used window when they run, so one row serves whichever
 * window was used last. The menu looks its items up by name in the bin's registry, so a name has
 * to be spelled the same in the tables and in the menu list.
 */
#include "bins/TPartBinActions.h"

#include <cstdio>

#include "app/TActionRow.h"
#include "app/TEnvironmentManager.h"
#include "app/THotKeyGroup.h"
#include "bins/TBinActionRows.h"
#include "bins/TPartBin.h"
#include "bins/TPartBinGrid.h"
#include "bins/TPartBinWindow.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "edit/TWorkPart.h"
#include "foundation/TNotifyKinds.h"
#include "gui/TGuiContextMenu.h"
#include "gui/TGuiMenuItem.h"
#include "ldraw/model/TLDLineBase.h"
#include "render/THotKeyCode.h"

namespace {

using Run = bool (*)(TPartBin& bin, TPartBinWindow* w);
using Enabled = bool (*)(TPartBin& bin);

// One table entry as plain data, with captureless functions so that the tables can be constant
// arrays. A null run is allowed only where the caller replaces the finished row's run, as the view
// and navigation loops do.
struct PartBinRow {
    const char* name;
    const char* caption;
    const char* hint;
    const char* category;
    const char* hotKey;
    Run run;
    Enabled enabled;  // null: always
};

bool partBinActionsHasWindow(TPartBin& bin) { return bin.lastWindow() != nullptr; }

bool hasSession(TPartBin&) {
    TEditManager* edit = editManager();
    return edit && edit->currentSession();
}

// Needs an edit manager and a non-empty working part, but no window: favourites can be changed
// while no part bin window is open.
bool hasWorkPart(TPartBin&) {
    TEditManager* edit = editManager();
    return edit && !edit->workPart().isEmpty();
}

// The position matters: it is added to pbaBinBase to form the action id, and registration picks
// out entry 1, the hot tracking switch, by its index. New entries belong at the end.
const PartBinRow binRows[] = {
    {"partBinWin_new", "New part bin window", "Open a new part bin window.", "Windows", "",
     [](TPartBin& bin, TPartBinWindow*) { return bin.newWindow(false, true) != nullptr; }, nullptr},
    {"partBinWin_flipHotTracking", "In part bins",
     "Enable/disable hot tracking in the partBin (The OpenGL option will override this).", "Config", "",
     [](TPartBin& bin, TPartBinWindow*) {
         bin.setHotTracking(!bin.useHotTracking);
         return true;
     },
     nullptr},
};

// The position gives the id (pbaWindowBase + k), and registration treats entries 0 (close) and 19
// (unofficial indication) specially by index. Inserting a row in the middle shifts the later ids
// and attaches the state text to the wrong action.
const PartBinRow partWindowRows[] = {
    {"partBinWin_close", "Close window", "Close last used part bin window.", "Windows", "",
     [](TPartBin&, TPartBinWindow* w) {
         if (!w)
             return false;
         w->closeWindow();
         return true;
     },
     [](TPartBin& bin) {
         TPartBinWindow* w = bin.lastWindow();
         const TEnvironmentManager* env = environmentManager();
         // A floating window can be closed at any time. A docked one can be closed only while
         // docking is not locked, and a missing environment manager counts as not locked.
         return w && (!w->docked() || !env || !env->lockDocking());
     }},
    {"partBinWin_selFind", "Locate selection",
     "Locate (and navigate to) the main part of the current selection in the partbin.", "Selection", "",
     [](TPartBin&, TPartBinWindow* w) {
         // The enabling test asks for a session and not for a window, so w may be null here and
         // the lambda below has to check it.
         TEditManagerSession* session = currentEditSession();
         // Without a window the session says the part is not there.
         auto reveal = [w](TLDSubFile* part) { return w && w->findSubfile(part); };
         return session && session->showMainPartInBin(reveal);
     },
     hasSession},
    {"partBinWin_cellsInc", "Increase cells", "Increase the number of cells used in the partbin.", "Grid", "+",
     [](TPartBin&, TPartBinWindow* w) { return w && w->setZoom(w->zoom() + 1); }, partBinActionsHasWindow},
    {"partBinWin_cellsDec", "Decrease cells", "Decrease the number of cells used in the partbin.", "Grid", "-",
     [](TPartBin&, TPartBinWindow* w) { return w && w->setZoom(w->zoom() - 1); }, partBinActionsHasWindow},
    {"partBinWin_filterOpen", "Conditions", "Open the filter dialog for the current partbin view.", "Filter", "F03",
     [](TPartBin&, TPartBinWindow* w) { return w && w->openFilterDialog(); }, partBinActionsHasWindow},
    {"partBinWin_filterClearCur", "Clear current", "Clear the filter text for the current view.", "Filter", "",
     [](TPartBin&, TPartBinWindow* w) { return w && w->clearFilters(false); }, partBinActionsHasWindow},
    {"partBinWin_filterClearAll", "Clear all", "Clear the filter text for all views.", "Filter", "",
     [](TPartBin&, TPartBinWindow* w) { return w && w->clearFilters(true); }, partBinActionsHasWindow},
    {"partBinWin_filterUse4All", "Use for all", "Use the filter options of the current view for all views.",
     "Filter", "", [](TPartBin&, TPartBinWindow* w) { return w && w->filterToAll(); }, partBinActionsHasWindow},
    {"partBin_favAdd", "Add current", "Add the current working part to your favorites.", "Favorites", "F",
     [](TPartBin& bin, TPartBinWindow*) { return bin.addWorkPartFavorite(); }, hasWorkPart},
    {"partBin_favDel", "Remove current", "Remove the current working part from your favorites.", "Favorites",
     "SHIFT+F", [](TPartBin& bin, TPartBinWindow*) { return bin.removeWorkPartFavorite(); }, hasWorkPart},
    {"partBin_favClear", "Clear", "Clear all parts in the favorites group.", "Favorites", "",
     [](TPartBin& bin, TPartBinWindow*) { return bin.clearFavorites(); }, nullptr},
    {"partBin_hisClear", "Clear", "Clear part usage history.", "History", "",
     [](TPartBin& bin, TPartBinWindow*) { return bin.clearHistory(); }, nullptr},
    {"partBinWin_rotateResetCur", "Reset", "Reset part rotation if the current partbin view to the default.",
     "Rotation", "R", [](TPartBin&, TPartBinWindow* w) { return w && w->resetOrientation(false); }, partBinActionsHasWindow},
    {"partBinWin_rotateResetAll", "Reset all", "Reset part rotation in all partbin views to the default.",
     "Rotation", "CTRL+R", [](TPartBin&, TPartBinWindow* w) { return w && w->resetOrientation(true); }, partBinActionsHasWindow},
    {"partBinWin_rotateUseForAll", "Use for all", "Use the current partbin view rotation for all partbin views.",
     "Rotation", "", [](TPartBin&, TPartBinWindow* w) { return w && w->orientationToAll(); }, partBinActionsHasWindow},
    {"partBinWin_rotateSetAsDef", "Set as default", "Make the current partbin view rotation the default.",
     "Rotation", "", [](TPartBin&, TPartBinWindow* w) { return w && w->orientationToDefault(); }, partBinActionsHasWindow},
    {"partBinWin_groupUp", "?", "Navigate to parent group.", "Navigation", "ESC",
     [](TPartBin&, TPartBinWindow* w) {
         // The depth test keeps the view's last remaining level: at depth 1 the action returns
         // false without calling truncate, at depth 2 it goes on to it.
         return w && w->acceptsInput() && w->currentView().depth() > 1 && w->currentView().truncate(-1, true);
     },
     partBinActionsHasWindow},
    {"partBinWin_partIns", "?", "Insert part below the mouse into the current subfile.", "Useage", "INS",
     [](TPartBin&, TPartBinWindow* w) { return w && w->acceptsInput() && w->insertHovered(); }, partBinActionsHasWindow},
    {"partBinWin_export", "Export ..",
     "Export the current group's items to an tab separated values (TSV) file.", "Windows", "",
     [](TPartBin&, TPartBinWindow* w) { return w && w->exportGroup(); }, partBinActionsHasWindow},
    {"partBinWin_flipUnOffLbl", "Unofficial indication", "Enable/disable unofficial part indication.", "Config", "",
     [](TPartBin&, TPartBinWindow* w) { return w && w->flipUnofficialLabel(); }, partBinActionsHasWindow},
};

// Name, hint and key of the scroll actions. The row's index is itself the direction handed to
// scrollBy, from 0 for up to 7 for the end, so the order has to agree with that method.
const char* const navRows[][3] = {
    {"partBinWin_navUp", "Move/scroll up.", "UP"},
    {"partBinWin_navDown", "Move/scroll down.", "DOWN"},
    {"partBinWin_navLeft", "Move/scroll left.", "LEFT"},
    {"partBinWin_navRight", "Move/scroll right.", "RIGHT"},
    {"partBinWin_navPageUp", "Move/scroll a page up.", "PGUP"},
    {"partBinWin_navPageDown", "Move/scroll a page down.", "PGDN"},
    {"partBinWin_navFirst", "Move/scroll to top/start.", "HOME"},
    {"partBinWin_navLast", "Move/scroll to bottom/end.", "END"},
};

// Builds the action row for one entry. The entry may be a local of the caller's loop, so the
// closures copy its function pointers and the bin's address and never refer to r itself.
TActionRow partRowOf(TPartBin& bin, int id, const PartBinRow& r) {
    TActionRow row = binActionRow(id, r.name, r.caption, r.hotKey, r.category, r.hint);
    TPartBin* b = &bin;
    Enabled enabled = r.enabled;
    Run run = r.run;
    if (enabled)
        row.enabled = [b, enabled] { return enabled(*b); };
    // The enabled test is repeated at run time, so a call that arrives after the state has changed
    // returns false instead of acting. Entries without a test run even when the last window is
    // null, which their functions must tolerate.
    row.run = [b, run, enabled](int) { return (!enabled || enabled(*b)) && run(*b, b->lastWindow()); };
    return row;
}

// The text a view's hint names its group by: description, else caption, else name.
TString groupText(const TPartBinGroup& g) {
    if (!g.description.isEmpty())
        return g.description;
    if (!g.caption.isEmpty())
        return g.caption;
    return g.name();
}

}  // namespace

// Call this once the bin's hot-key groups exist, since globalKeys() gives a null pointer before
// that. The rows keep the bin's address, so the bin must outlive them.
void registerPartBinActions(TPartBin& bin) {
    TPartBin* b = &bin;
    for (int k = 0; k < int(std::size(binRows)); ++k) {
        TActionRow row = partRowOf(bin, pbaBinBase + k, binRows[k]);
        if (k == 1) {
            // The flag is read whenever the text is asked for, so the row shows the current
            // setting and not the one at registration.
            row.stateText = [b](TString& out) { enabledText(b->useHotTracking, out); };
            row.refreshKinds = {nkHotTracking};
        }
        bin.globalKeys()->addRow(std::move(row));
    }
    for (int k = 0; k < int(std::size(partWindowRows)); ++k) {
        TActionRow row = partRowOf(bin, pbaWindowBase + k, partWindowRows[k]);
        // Whether closing is enabled depends on the docking lock as well as on the window, hence a
        // refresh for environment options too.
        if (k == 0)
            row.refreshKinds = {nkEnvOption, nkPartBinState};
        else if (k == 19) {
            // The label flag belongs to a window, not to the bin, so without a last window there
            // is no state to show and the text is "none".
            row.stateText = [b](TString& out) {
                if (TPartBinWindow* w = b->lastWindow())
                    enabledText(w->showUnofficialLabel(), out);
                else
                    out += TString("none");
            };
            row.refreshKinds = {nkPartBinState, nkPartBinWindowFlags};
        }
        bin.windowKeys()->addRow(std::move(row));
    }
    // Indices count from 0 and the visible numbers from 1: k = 0 gives "partBinWin_viewSel1",
    // caption "View 1" and key "1", yet selects view 0.
    for (int k = 0; k < TPartBinWindow::viewCount; ++k) {
        char name[32], caption[16], key[4];
        std::snprintf(name, sizeof name, "partBinWin_viewSel%i", k + 1);
        std::snprintf(caption, sizeof caption, "View %i", k + 1);
        std::snprintf(key, sizeof key, "%i", k + 1);
        const PartBinRow r{name, caption, "", "View navigation", key, nullptr, partBinActionsHasWindow};
        TActionRow row = partRowOf(bin, pbaViewBase + k, r);
        // Replaces the run made by partRowOf, which would call the entry's null function. The
        // window check is made here because the enabled test went with the old closure.
        row.run = [b, k](int) {
            TPartBinWindow* w = b->lastWindow();
            return w && w->acceptsInput() && w->selectView(k);
        };
        row.hintText = [b, k](TString& out, bool detailed) {
            TPartBinWindow* w = b->lastWindow();
            // Both the window and the view's top grid can be missing; the hint then gets an empty
            // group text.
            TPartBinGroupGrid* g = w ? w->view(k).top() : nullptr;
            appendBinViewHint(out, k, w != nullptr, g ? groupText(g->group()) : TString(), detailed);
        };
        row.refreshKinds = {nkPartBinState};
        bin.windowKeys()->addRow(std::move(row));
    }
    for (int k = 0; k < int(std::size(navRows)); ++k) {
        const PartBinRow r{navRows[k][0], "?", navRows[k][1], "Navigation", navRows[k][2], nullptr, partBinActionsHasWindow};
        TActionRow row = partRowOf(bin, pbaNavBase + k, r);
        // Takes the place of the null run, as for the views; k is passed on as the scroll
        // direction.
        row.run = [b, k](int) {
            TPartBinWindow* w = b->lastWindow();
            return w && w->acceptsInput() && w->scrollBy(k);
        };
        bin.windowKeys()->addRow(std::move(row));
    }
}

namespace {

class PartBinContextMenu : public TGuiContextMenu {
public:
    explicit PartBinContextMenu(TPartBin& bin) : TGuiContextMenu(26), bin_(bin) {}
    TString getCaption() const override { return TString("Part bin"); }
    // Entries starting with "|" or "#" become separators whose text is the rest of the string:
    // "#Filter" gives the heading "Filter", while "|" gives one without text. Other entries are
    // action names, so no action name may start with either mark.
    void fillChildren() override {
        static const char* const rows[] = {
            "partBinWin_new", "partBinWin_close", "partBinWin_selFind", "partBinWin_export", "|",
            "partBinWin_cellsInc", "partBinWin_cellsDec", "partBinWin_flipUnOffLbl", "#Filter",
            "partBinWin_filterOpen", "partBinWin_filterClearCur", "partBinWin_filterClearAll",
            "partBinWin_filterUse4All", "#Favorites", "partBin_favAdd", "partBin_favDel", "partBin_favClear",
            "#History", "partBin_hisClear", "#Rotation", "partBinWin_rotateResetCur", "partBinWin_rotateResetAll",
            "partBinWin_rotateUseForAll", "partBinWin_rotateSetAsDef"};
        for (const char* row : rows) {
            if (row[0] == '|' || row[0] == '#')
                addChild(new TGuiMenuSeparator(this, TString(row + 1), true));
            else
                addChild(new TGuiMenuItem(this, bin_.registry()->findAction(TString(row))));
        }
    }

private:
    // Held by reference, so the menu must not be used after the bin is gone.
    TPartBin& bin_;
};

}  // namespace

std::unique_ptr<TGuiContextMenu> newPartBinContextMenu(TPartBin& bin) {
    return std::make_unique<PartBinContextMenu>(bin);
}
