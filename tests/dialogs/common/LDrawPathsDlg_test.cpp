// The search paths dialog over a location list: the editor follows the current row, type changes
// and "New" reach the list and its rows, troubled locations are marked, Accept and Discard.
#include "dialogs/common/TLDrawPathsDlg.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <string>

#include "DialogDisplay.h"
#include "ldraw/library/LibraryFixture.h"

namespace {

using dialogtest::press;
using dialogtest::whenModal;
using E = TLDSearchPathEntry;
using LDrawPathsDlgD = TLDrawPathsDlg;

// The columns read below are 0 for the type, 2 for the shadow and 3 for the trouble found with the
// location.
std::string cell(wxListCtrl* list, int row, int column) { return list->GetItemText(row, column).ToStdString(); }

// SetValue sends no event, so the one a click would cause is sent by hand. The dialog has handled
// it by the time this returns.
void lDrawPathsDlgChoose(wxRadioButton* radio) {
    radio->SetValue(true);
    wxCommandEvent event(wxEVT_RADIOBUTTON, radio->GetId());
    event.SetEventObject(radio);
    event.SetInt(1);
    radio->GetEventHandler()->ProcessEvent(event);
}

TEST(LDrawPathsDlg, AnEmptyListOffersOnlyNew) {
    ZARVO_NEED_DISPLAY();
    TLDSearchPathEntryList list;
    LDrawPathsDlgD dlg(nullptr);
    // The list is handed over first, since fillList builds the rows from it; the dialog works on
    // this object, so it has to outlive the modal run.
    dlg.setEntryList(&list);
    dlg.fillList();
    whenModal([&](wxDialog*) {
        EXPECT_FALSE(dlg.locationBox()->IsEnabled());
        EXPECT_FALSE(dlg.shadowBox()->IsEnabled());
        EXPECT_TRUE(dlg.typeRadio(E::sptOfficial)->GetValue());
        // These buttons all act on a current row, and an empty list has none.
        for (int b : {LDrawPathsDlgD::bMoveUp, LDrawPathsDlgD::bMoveDown, LDrawPathsDlgD::bDelete, LDrawPathsDlgD::bBrowseFolder, LDrawPathsDlgD::bBrowseArchive, LDrawPathsDlgD::bShadowNone})
            EXPECT_FALSE(dlg.button(b)->IsEnabled()) << b;
        for (int b : {LDrawPathsDlgD::bNew, LDrawPathsDlgD::bAccept, LDrawPathsDlgD::bDiscard})
            EXPECT_TRUE(dlg.button(b)->IsEnabled()) << b;
        // An empty list is a valid result: Accept still closes with wxID_OK.
        press(dlg.button(LDrawPathsDlgD::bAccept));
    });
    EXPECT_EQ(dlg.ShowModal(), wxID_OK);
}

TEST(LDrawPathsDlg, EditsReachTheListAndItsRows) {
    ZARVO_NEED_DISPLAY();
    libtest::TempTree tree;
    tree.add({"lib/parts/", "lib/p/", "shadow/"});
    TLDSearchPathEntryList list;
    // "gone" is never created in the tree, which is what puts the trouble text in row 0. The
    // official entry has both of its folders and stays unmarked.
    list.add(E(E::sptUser, tree.folder("gone"), TString()));
    list.add(E(E::sptOfficial, tree.folder("lib"), tree.folder("shadow")));
    LDrawPathsDlgD dlg(nullptr);
    dlg.setEntryList(&list);
    dlg.fillList();
    wxListCtrl* rows = dlg.list();
    whenModal([&](wxDialog*) {
        dialogtest::expectNothingCut(&dlg);
        EXPECT_TRUE(dialogtest::screenshot(&dlg, "ldraw_paths_dialog.png"));
        ASSERT_EQ(rows->GetItemCount(), 2);
        EXPECT_EQ(cell(rows, 0, 0), "User");
        EXPECT_EQ(cell(rows, 0, 3), "Folder not found");
        EXPECT_EQ(cell(rows, 1, 0), "Official");
        EXPECT_EQ(cell(rows, 1, 3), "");
        EXPECT_FALSE(cell(rows, 1, 2).empty());
        EXPECT_TRUE(dlg.note()->GetFont().GetWeight() == wxFONTWEIGHT_BOLD);
        // the last row is current: a library, so its shadow may be edited
        EXPECT_EQ(dlg.edit()->current(), 1);
        EXPECT_TRUE(dlg.shadowBox()->IsEnabled());
        EXPECT_TRUE(dlg.button(LDrawPathsDlgD::bMoveUp)->IsEnabled());
        // Row 1 of 2 is the last, so it can only move up.
        EXPECT_FALSE(dlg.button(LDrawPathsDlgD::bMoveDown)->IsEnabled());

        // "None" empties the shadow column
        press(dlg.button(LDrawPathsDlgD::bShadowNone));
        // One press has to change both the row and the entry behind it.
        EXPECT_EQ(cell(rows, 1, 2), "");
        EXPECT_FALSE(list.at(1).hasShadow);

        // New copies the current row; a type change shows at once
        press(dlg.button(LDrawPathsDlgD::bNew));
        // The copy lands at the end as row 2 and becomes the current one, so the type change that
        // follows hits the copy and leaves the official entry alone.
        ASSERT_EQ(rows->GetItemCount(), 3);
        EXPECT_EQ(dlg.edit()->current(), 2);
        lDrawPathsDlgChoose(dlg.typeRadio(E::sptDonors));
        EXPECT_EQ(list.at(2).type, E::sptDonors);
        EXPECT_EQ(cell(rows, 2, 0), "Donors");
        // The shadow box follows the type: open for the official entry above, closed once the type
        // is Donors.
        EXPECT_FALSE(dlg.shadowBox()->IsEnabled());

        // moved to the top: the first row is looked at first
        press(dlg.button(LDrawPathsDlgD::bMoveUp));
        // Two presses take the copy from row 2 over row 1 to row 0, and the current row moves
        // along with it.
        press(dlg.button(LDrawPathsDlgD::bMoveUp));
        EXPECT_EQ(dlg.edit()->current(), 0);
        EXPECT_EQ(cell(rows, 0, 0), "Donors");
        EXPECT_FALSE(dlg.button(LDrawPathsDlgD::bMoveUp)->IsEnabled());

        press(dlg.button(LDrawPathsDlgD::bDelete));
        EXPECT_EQ(rows->GetItemCount(), 2);
        // Two rows remain, but the editor stays closed after the delete.
        EXPECT_FALSE(dlg.locationBox()->IsEnabled());
        press(dlg.button(LDrawPathsDlgD::bDiscard));
    });
    EXPECT_EQ(dlg.ShowModal(), wxID_CANCEL);
    // New and Delete cancel out: of three entries the Donors copy is gone, so the User entry is
    // first again.
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.at(0).type, E::sptUser);
}

TEST(LDrawPathsDlg, TypedLocationIsAppliedOnAccept) {
    ZARVO_NEED_DISPLAY();
    libtest::TempTree tree;
    tree.add({"mine/"});
    TLDSearchPathEntryList list;
    list.add(E(E::sptUser, tree.folder("gone"), TString()));
    whenModal([&](wxDialog* d) {
        auto* dlg = static_cast<LDrawPathsDlgD*>(d);
        // ChangeValue sends no text event, so the dialog hears nothing of the typing. The new path
        // can only reach the list if Accept reads the box itself.
        dlg->locationBox()->ChangeValue(wxString::FromUTF8(tree.native("mine")));
        press(dlg->button(LDrawPathsDlgD::bAccept));
    });
    EXPECT_TRUE(runLDrawPathsDlg(nullptr, list));
    // The path was typed in the platform's own form, while the list must hold it in the form the
    // tree gives for its folders.
    EXPECT_EQ(list.at(0).path, tree.folder("mine"));
}

}  // namespace
