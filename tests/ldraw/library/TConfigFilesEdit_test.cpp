/*
 * Drives the edit list for configuration files or folders without any window. load fills it from a
 * string list, select picks the entry that moving and removing act on, append adds an entry and
 * selects it, and store writes the result into the caller's list. The folder a picker opens in
 * comes from the same state: the entry being edited, the last pick or the folder given to load.
 * Entries with the auto-> prefix carry a bare name instead of a folder.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/TStringList.h"
#include "ldraw/library/TConfigFilesEdit.h"

namespace {

void fill(TStringList& l, std::initializer_list<const char*> texts) {
    for (const char* t : texts)
        l.add(TString(t));
}

std::vector<std::string> entries(const TConfigFilesEdit& e) {
    std::vector<std::string> out;
    for (int i = 0; i < e.count(); ++i)
        out.push_back(e.at(i).toUtf8());
    return out;
}

TEST(TConfigFilesEdit, SelectionMovesAndButtons) {
    TConfigFilesEdit edit(true);
    TStringList in;
    fill(in, {"\\c\\a.ldr", "auto->LDConfig.ldr", "\\c\\b.ldr"});
    edit.load(in, TString("\\lib\\"));
    EXPECT_EQ(edit.lastFolder().toUtf8(), "\\c\\");
    // Nothing is selected after a load, so each button is off until select is called.
    EXPECT_FALSE(edit.canChange() || edit.canMoveUp() || edit.canMoveDown());

    struct Case {
        int selected;
        bool up, down;
    } cases[] = {{0, false, true}, {1, true, true}, {2, true, false}};
    for (const Case& c : cases) {
        edit.select(c.selected);
        EXPECT_TRUE(edit.canChange());
        EXPECT_EQ(edit.canMoveUp(), c.up) << c.selected;
        EXPECT_EQ(edit.canMoveDown(), c.down) << c.selected;
    }
    // Move up on index 2: its text goes to 1, which stays selected
    EXPECT_TRUE(edit.moveSelected(-1));
    EXPECT_EQ(edit.selected(), 1);
    EXPECT_EQ(entries(edit), (std::vector<std::string>{"\\c\\a.ldr", "\\c\\b.ldr", "auto->LDConfig.ldr"}));
    // Removing index 1 leaves two entries and no selection, so the append below lands at index 2
    // and selects it.
    edit.removeSelected();
    EXPECT_EQ(edit.selected(), -1);
    edit.append(TString("auto->"));  // an empty relative name is taken as entered
    EXPECT_EQ(edit.selected(), 2);

    TStringList out;
    // The old content shows that store replaces the list: three entries come out, not four.
    fill(out, {"old"});
    edit.store(out);
    ASSERT_EQ(out.count(), 3);
    EXPECT_EQ(out[2].toUtf8(), "auto->");

    // a single entry can move neither way
    TConfigFilesEdit one(false);
    TStringList folders;
    fill(folders, {"\\t\\"});
    one.load(folders, TString());
    one.select(0);
    EXPECT_FALSE(one.canMoveUp() || one.canMoveDown());
    EXPECT_EQ(one.lastFolder().toUtf8(), "\\t\\");  // folder mode: the entry itself
}

TEST(TConfigFilesEdit, PickersStartWhereTheEntryOrTheLastPickWas) {
    TConfigFilesEdit empty(true);
    empty.load(TStringList(), TString("\\lib\\"));
    // With no entry and no earlier pick, the folder given to load is the start; a remembered pick
    // then replaces it, and an entry's own folder goes before both.
    EXPECT_EQ(empty.pickStart(TString()).toUtf8(), "\\lib\\");
    empty.rememberPick(TString("\\x\\y\\c.ldr"));
    EXPECT_EQ(empty.pickStart(TString()).toUtf8(), "\\x\\y\\");
    EXPECT_EQ(empty.pickStart(TString("\\c\\d.ldr")).toUtf8(), "\\c\\");

    TConfigFilesEdit autoFirst(true);
    TStringList autos;
    fill(autos, {"auto->LDConfig.ldr"});
    autoFirst.load(autos, TString("\\lib\\"));
    // An auto-> entry names no folder, and the folder given to load is not reported in its place.
    EXPECT_TRUE(autoFirst.lastFolder().isEmpty());

    EXPECT_TRUE(TConfigFilesEdit::isAuto(TString("auto->x.ldr")));
    // The prefix is compared with its case, unlike file names elsewhere in the library.
    EXPECT_FALSE(TConfigFilesEdit::isAuto(TString("AUTO->x.ldr")));
    EXPECT_EQ(TConfigFilesEdit::autoName(TString("auto->x.ldr")).toUtf8(), "x.ldr");
    EXPECT_EQ(TConfigFilesEdit::autoEntry(TConfigFilesEdit::autoName(TString("auto->x.ldr"))).toUtf8(), "auto->x.ldr");
}

}  // namespace
