// The missing files overview: one top item per file that misses something with its missing
// files below, all expanded; items never stay selected; only entries with a session end it.
#include "dialogs/common/TMissingFilesDlg.h"

#include <gtest/gtest.h>

#include <wx/treectrl.h>

#include <string>
#include <vector>

#include "DialogDisplay.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

using dialogtest::whenModal;

// Flattens the tree into rows, top items first to last, each followed by its children indented by
// two spaces. A top item that has children but isn't expanded gets " (closed)" appended. The root
// is left out, and nothing deeper than two levels is read.
std::vector<std::string> shownItems(wxTreeCtrl* tree) {
    std::vector<std::string> out;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId top = tree->GetFirstChild(tree->GetRootItem(), cookie); top.IsOk();
         top = tree->GetNextSibling(top)) {
        out.push_back(tree->GetItemText(top).ToStdString() + (tree->ItemHasChildren(top) && !tree->IsExpanded(top) ? " (closed)" : ""));
        wxTreeItemIdValue inner;
        for (wxTreeItemId c = tree->GetFirstChild(top, inner); c.IsOk(); c = tree->GetNextSibling(c))
            out.push_back("  " + tree->GetItemText(c).ToStdString());
    }
    return out;
}

TEST(MissingFilesDlg, ListsPerFileAndEndsOnlyOnAnEntryWithASession) {
    ZARVO_NEED_DISPLAY();
    TLDFile model(TString("\\m\\house.ldr"), TString(), lkPlain, dkModel, true, false);
    TLDFile roof(TString("\\m\\roof.ldr"), TString(), lkPlain, dkModel, true, false);
    TLDFile gone(TString("gone.dat"), dkModel);
    TLDFile lost(TString("lost.dat"), dkModel);
    TLDSubFile* m = model.mainSubFile();
    TLDSubFile* r = roof.mainSubFile();
    TMissingDependencyList list;
    // Three pairs, with gone.dat missing from two files. The rows become 0 house, 1 gone, 2 lost,
    // 3 roof, 4 gone.
    list.add(m, gone.mainSubFile());
    list.add(m, lost.mainSubFile());
    list.add(r, gone.mainSubFile());

    TMissingFilesDlg dlg(nullptr);
    dlg.fill(list, [&](TLDSubFile* s) { return s == m; });  // only the house has a session
    whenModal([&](wxDialog*) {
        dialogtest::expectNothingCut(&dlg);
        EXPECT_TRUE(dialogtest::screenshot(&dlg, "missing_files_dialog.png"));
        std::vector<std::string> items = shownItems(dlg.tree());
        // Two top items and three entries make five; an assertion, because rows up to 4 are
        // indexed next.
        ASSERT_EQ(items.size(), 5u);
        EXPECT_EQ(items[1], "  gone.dat");
        EXPECT_EQ(items[2], "  lost.dat");
        EXPECT_EQ(items[4], "  gone.dat");  // listed under both files that use it
        EXPECT_EQ(items[0].find(" (closed)"), std::string::npos);
        EXPECT_GE(dlg.tree()->GetSize().GetWidth(), 600);
        // a selection attempt is refused
        wxTreeItemIdValue cookie;
        dlg.tree()->SelectItem(dlg.tree()->GetFirstChild(dlg.tree()->GetRootItem(), cookie));
        // The tree may report no selection at all or an item that isn't marked as selected; either
        // counts as refused.
        EXPECT_FALSE(dlg.tree()->GetSelection().IsOk() && dlg.tree()->IsSelected(dlg.tree()->GetSelection()));
        // activate takes a row number in the same order as shownItems, tops included: row 4 is
        // gone.dat below the roof, row 2 is lost.dat below the house.
        EXPECT_FALSE(dlg.activate(4));  // the roof has no session: stays open
        EXPECT_TRUE(dlg.IsModal());
        EXPECT_TRUE(dlg.activate(2));
    });
    EXPECT_EQ(dlg.ShowModal(), wxID_OK);
    // The choice is a pair: the same missing file can stand below several files, so the missing
    // one alone would not say which file to go to. The dialog object still exists after its modal
    // run, so both can be read here.
    EXPECT_EQ(dlg.chosenReferencing(), m);
    EXPECT_EQ(dlg.chosenMissing(), lost.mainSubFile());
}

TEST(MissingFilesDlg, NothingMissingShowsNoneAndCloseAnswersFalse) {
    ZARVO_NEED_DISPLAY();
    TMissingDependencyList list;
    TLDSubFile* referencing = nullptr;
    TLDSubFile* missing = nullptr;
    whenModal([&](wxDialog* d) {
        auto* dlg = static_cast<TMissingFilesDlg*>(d);
        // An empty list gives the single row "none". It has no children, so shownItems adds no "
        // (closed)" to it.
        EXPECT_EQ(shownItems(dlg->tree()), std::vector<std::string>{"none"});
        EXPECT_FALSE(dlg->activate(0));
        dialogtest::escape(dlg);
    });
    // The predicate grants a session to every file, so the refusal of row 0 comes from there being
    // no entry behind it and not from a lacking session.
    EXPECT_FALSE(runMissingFilesDlg(nullptr, list, [](TLDSubFile*) { return true; }, referencing, missing));
    // The output stays null when the dialog is left without a choice.
    EXPECT_EQ(referencing, nullptr);
}

}  // namespace
