// The configuration files dialog in its two modes: buttons follow the selection, "New auto" only
// in file mode, moves keep the selection on the moved text, Accept and Discard.
#include "dialogs/common/TConfigFilesDlg.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/stattext.h>

#include <string>

#include "DialogDisplay.h"
#include "foundation/TStringList.h"

namespace {

using dialogtest::press;
using dialogtest::whenModal;
using D = TConfigFilesDlg;

// Runs the list dialog modally on a TStringList that takes over the edits on Accept and keeps its
// old content on Discard. The callbacks work on the dialog's own list box and buttons, and the
// caller's list is checked after the run. SetSelection sends no event, so this helper also sends
// the list box event that a click would cause; the dialog can then update its buttons.
void select(wxListBox* list, int row) {
    list->SetSelection(row);
    wxCommandEvent event(wxEVT_LISTBOX, list->GetId());
    event.SetEventObject(list);
    event.SetInt(row);
    list->GetEventHandler()->ProcessEvent(event);
}

TEST(ConfigFilesDlg, FileModeMovesAndAccepts) {
    ZARVO_NEED_DISPLAY();
    TStringList list;
    for (const char* t : {"\\c\\a.ldr", "auto->LDConfig.ldr", "\\c\\b.ldr"})
        list.add(TString(t));
    whenModal([&](wxDialog* d) {
        auto* dlg = static_cast<D*>(d);
        EXPECT_EQ(dlg->GetTitle(), wxS("LDraw configuration files"));
        dialogtest::expectNothingCut(dlg);
        EXPECT_TRUE(dialogtest::screenshot(dlg, "config_files_dialog.png"));
        EXPECT_TRUE(dlg->button(D::bNewAuto)->IsShown());
        EXPECT_EQ(dlg->list()->GetString(0), wxS("/c/a.ldr"));  // paths shown the native way
        EXPECT_EQ(dlg->list()->GetString(1), wxS("auto->LDConfig.ldr"));
        // Nothing is selected on opening, so the buttons that need a row are off.
        for (int b : {D::bChange, D::bRemove, D::bMoveUp, D::bMoveDown})
            EXPECT_FALSE(dlg->button(b)->IsEnabled()) << b;
        // Row 2 is the last of three, so it can move up but not down.
        select(dlg->list(), 2);
        EXPECT_TRUE(dlg->button(D::bMoveUp)->IsEnabled());
        EXPECT_FALSE(dlg->button(D::bMoveDown)->IsEnabled());
        // Row 2 moves to row 1 and pushes the "auto" entry down to row 2. The selection follows
        // the text, so a second press would move the same entry again.
        press(dlg->button(D::bMoveUp));
        EXPECT_EQ(dlg->list()->GetSelection(), 1);
        EXPECT_EQ(dlg->list()->GetString(1), wxS("/c/b.ldr"));
        press(dlg->button(D::bAccept));
    });
    EXPECT_TRUE(runLDrawConfigFilesDlg(nullptr, list, TString()));
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list[1].toUtf8(), "\\c\\b.ldr");  // stored in the internal form
    EXPECT_EQ(list[2].toUtf8(), "auto->LDConfig.ldr");
}

TEST(ConfigFilesDlg, FolderModeHidesNewAutoAndDiscardKeepsTheList) {
    ZARVO_NEED_DISPLAY();
    TStringList list;
    list.add(TString("\\t\\one\\"));
    list.add(TString("\\t\\two\\"));
    whenModal([&](wxDialog* d) {
        auto* dlg = static_cast<D*>(d);
        EXPECT_EQ(dlg->GetTitle(), wxS("User template locations"));
        EXPECT_FALSE(dlg->button(D::bNewAuto)->IsShown());
        dialogtest::expectNothingCut(dlg);
        EXPECT_TRUE(dialogtest::screenshot(dlg, "template_locations_dialog.png"));
        select(dlg->list(), 0);
        press(dlg->button(D::bRemove));
        EXPECT_EQ(dlg->list()->GetCount(), 1u);
        // Removing a row leaves none selected, although one row remains, so Remove goes off again.
        EXPECT_FALSE(dlg->button(D::bRemove)->IsEnabled());
        press(dlg->button(D::bDiscard));
    });
    EXPECT_FALSE(runTemplateLocationsDlg(nullptr, list, TString()));
    // The removal happened only in the dialog: the caller's list still has both entries.
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list[0].toUtf8(), "\\t\\one\\");
}

}  // namespace
