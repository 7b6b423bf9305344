// The list selection dialog: its hooks decide whether Accept, Discard and the close box may
// end it; an empty list keeps its minimum size. And the progress holder that removes its dialog.
#include "dialogs/common/TListSelectDlg.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/progdlg.h>

#include <algorithm>
#include <string>

#include "DialogDisplay.h"
#include "dialogs/common/TProgressDlgHolder.h"

namespace {

using dialogtest::press;
using dialogtest::whenModal;

// Each hook counts its call and answers from a flag that starts false, so the dialog refuses to
// end until a test sets the flag.
struct ReloadLikeDlg : TListSelectDlg {
    ReloadLikeDlg()
        : TListSelectDlg(nullptr, TString("File reload"),
                         TString("The following files have been externally changed, do you want to reload them?")) {}
    bool allowAccept = false;
    bool allowDiscard = false;
    int accepts = 0, discards = 0;
    bool canAccept() override {
        ++accepts;
        return allowAccept;
    }
    bool canDiscard() override {
        ++discards;
        return allowDiscard;
    }
};

TEST(ListSelectDlg, HooksKeepTheDialogOpenUntilTheyAgree) {
    ZARVO_NEED_DISPLAY();
    ReloadLikeDlg d;
    d.itemList()->Append(wxS("\"a.ldr\" in \"/home/u\""));
    d.itemList()->Append(wxS("\"b.ldr\" in \"/home/u\""));
    // ShowModal blocks until the dialog ends, so the steps that drive the dialog are handed over
    // before that call.
    whenModal([&](wxDialog*) {
        EXPECT_GE(d.itemList()->GetSize().GetWidth(), 400);
        EXPECT_GE(d.itemList()->GetSize().GetHeight(), 200);
        EXPECT_TRUE(dialogtest::screenshot(&d, "list_select_dialog.png"));
        press(d.acceptButton());  // refused: stays open
        EXPECT_TRUE(d.IsModal());
        d.Close();  // the close box asks canDiscard: refused too
        EXPECT_TRUE(d.IsModal());
        d.allowAccept = true;
        d.itemList()->Check(1);
        press(d.acceptButton());
    });
    EXPECT_EQ(d.ShowModal(), wxID_OK);
    // The refused press and the accepted one make two; the close box asks canDiscard and adds
    // nothing here.
    EXPECT_EQ(d.accepts, 2);
    EXPECT_EQ(d.discards, 1);
    EXPECT_TRUE(d.itemList()->IsChecked(1));
    EXPECT_EQ(d.GetDefaultItem(), d.acceptButton());
}

TEST(ListSelectDlg, BaseHooksCloseAtOnce) {
    ZARVO_NEED_DISPLAY();
    TListSelectDlg d(nullptr, TString("Empty"), TString("Nothing to pick"));
    whenModal([&](wxDialog*) { press(d.discardButton()); });
    // One dialog object is shown three times in a row: ending a modal run hides the dialog without
    // destroying it, and each run returns its own code.
    EXPECT_EQ(d.ShowModal(), wxID_CANCEL);
    whenModal([&](wxDialog*) { d.Close(); });
    EXPECT_EQ(d.ShowModal(), wxID_CANCEL);
    whenModal([&](wxDialog*) { press(d.acceptButton()); });
    EXPECT_EQ(d.ShowModal(), wxID_OK);
}

// wxTopLevelWindows is the toolkit's own list of top-level windows. The search compares pointer
// values and never dereferences w, so it may be asked about a window that is already gone.
bool onScreen(wxWindow* w) {
    return std::find(wxTopLevelWindows.begin(), wxTopLevelWindows.end(), w) != wxTopLevelWindows.end();
}

TEST(ProgressDlgHolder, DestroyingTheHolderRemovesItsDialog) {
    ZARVO_NEED_DISPLAY();
    { TProgressDlgHolder empty; }  // nothing to remove
    // Declared outside the block so that the address outlives the holder; after the block it is
    // only compared, never used.
    wxProgressDialog* shown = nullptr;
    {
        TProgressDlgHolder holder;
        holder.maximum = 10;
        holder.dialog = std::make_unique<wxProgressDialog>(wxS("Export"), wxS("Writing frames"), holder.maximum);
        shown = holder.dialog.get();
        // At 3 of 10 the dialog hasn't reached its maximum, so its disappearance is due to the
        // holder's end and not to finished progress.
        holder.position = 3;  // stopped early
        holder.dialog->Update(holder.position);
        EXPECT_TRUE(onScreen(shown));
    }
    EXPECT_FALSE(onScreen(shown));
}

}  // namespace
