/*
 * Checks the table in which a user edits hot keys before they take effect. Each test loads the
 * table from a small action registry, changes rows by group and row index, and looks at the codes
 * and conflict marks that result. The edits stay in the table until accept passes them to the
 * actions and writes the file. The static conversions between key choice, modifiers and code are
 * checked without a registry.
 */
#include <gtest/gtest.h>

#include <string>

#include "FakeAction.h"
#include "app/TActionRegistry.h"
#include "app/THotKeyTable.h"
#include "foundation/TIniFile.h"
#include "render/THotKeyCode.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"
#include "foundation/platform/FileSys.h"

namespace {

using acttest::add;
using acttest::KindGroup;

int key(const char* text) { return textToHotKey(TString(text)); }

struct Registry {
    // Both groups are built on reg, so reg has to stay declared above them: members are
    // constructed in that order and destroyed in reverse.
    Registry() : global(reg), edit(reg, hkcEditWin) {
        add(global, "g1", 1, key("CTRL+S"));
        add(global, "g2", 2, key("F01"));
        add(global, "g3", 3);
        add(edit, "e1", 4, key("CTRL+S"));
        // Gives the actions their default codes as current ones, so a table loaded afterwards
        // starts with CTRL+S in row 0, F01 in row 1 and no key in row 2.
        reg.resetToDefaults();
    }
    TActionRegistry reg;
    THotKeyGroup global;
    KindGroup edit;
};

TEST(THotKeyTable, DuplicatesInOneGroupAreMarkedUntilOneChanges) {
    Registry r;
    THotKeyTable t;
    t.load(r.reg);
    ASSERT_EQ(t.rowCount(hkcGlobal), 3);
    EXPECT_EQ(t.rowCount(hkcMacros), 0);
    EXPECT_EQ(t.rowText(hkcGlobal, 0, 2).toUtf8(), "CTRL+S");
    EXPECT_TRUE(t.rowText(hkcGlobal, 2, 2).isEmpty());

    // the same code in another group is no conflict
    EXPECT_TRUE(t.setCode(hkcGlobal, 1, key("CTRL+S")));
    EXPECT_TRUE(t.rows(hkcGlobal)[0].conflict);
    EXPECT_TRUE(t.rows(hkcGlobal)[1].conflict);
    EXPECT_FALSE(t.rows(hkcEditWin)[0].conflict);
    // changing one clears both; two rows without a key never conflict
    EXPECT_TRUE(t.setCode(hkcGlobal, 0, noHotKey));
    // Row 0 now has no key and row 1 is alone with CTRL+S, so the mark has to go from the row that
    // was not touched as well.
    EXPECT_FALSE(t.rows(hkcGlobal)[0].conflict || t.rows(hkcGlobal)[1].conflict);
    EXPECT_FALSE(t.rows(hkcGlobal)[2].conflict);
    // Setting the code a row already has is no change and answers false.
    EXPECT_FALSE(t.setCode(hkcGlobal, 0, noHotKey));

    t.resetGroup(hkcGlobal);
    EXPECT_EQ(t.rows(hkcGlobal)[0].code, key("CTRL+S"));
    EXPECT_EQ(t.rows(hkcGlobal)[1].code, key("F01"));
    t.clearGroup(hkcGlobal);
    EXPECT_EQ(t.rows(hkcGlobal)[0].code, noHotKey);
    // The edit window row shares CTRL+S with the global row just cleared, and keeps it because
    // clearing stays within one group.
    EXPECT_EQ(t.rows(hkcEditWin)[0].code, key("CTRL+S"));
    // nothing reached the actions yet
    EXPECT_EQ(r.global.at(0)->hotKey(), key("CTRL+S"));
}

TEST(THotKeyTable, KeyControlsGiveCodes) {
    const std::vector<TString> keys = THotKeyTable::keyTexts();
    ASSERT_EQ(keys.size(), 70u);
    EXPECT_EQ(keys[0].toUtf8(), "None");
    EXPECT_EQ(keys[1].toUtf8(), "A");
    EXPECT_EQ(keys[69].toUtf8(), "F12");
    struct Case {
        int key;
        bool ctrl, alt, shift;
        const char* code;
    } cases[] = {
        {1, true, false, true, "CTRL+SHIFT+A"},
        {28, true, false, false, "CTRL+1"},
        {0, true, true, true, ""},  // "None" ignores the modifiers
        {69, false, true, false, "ALT+F12"},
    };
    for (const Case& c : cases) {
        // The code is turned into text and then back into the key index. With index 0 and all
        // three modifiers the text is empty and keyOf still gives 0.
        const int code = THotKeyTable::codeOf(c.key, c.ctrl, c.alt, c.shift);
        EXPECT_EQ(hotKeyToText(code, false, false).toUtf8(), c.code);
        EXPECT_EQ(THotKeyTable::keyOf(code), c.key);
    }
}

TEST(THotKeyTable, AcceptWritesTheFileAndAFailedWriteKeepsTheKeys) {
    Registry r;
    zarvo_test::TempDir dir;
    THotKeyTable t;
    t.load(r.reg);
    // Row 2 is g3, which starts without a key, so ALT+X can reach the action and the file only
    // through this edit.
    t.setCode(hkcGlobal, 2, key("ALT+X"));
    const TString path(zplat::fromNativePath(dir.file("main.hkc")), true);
    ASSERT_TRUE(t.accept(r.reg, path));
    EXPECT_EQ(r.global.at(2)->hotKey(), key("ALT+X"));
    TIniFile written;
    ASSERT_TRUE(written.loadFromFile(path));
    TIniValueIO& store = written.getKeyGroup(TString("globalHotKeys"))->store;
    EXPECT_EQ(store.valueAt(store.indexOf(TString("g3"), true)).toUtf8(), "ALT+X");

    t.setCode(hkcGlobal, 2, key("ALT+Y"));
    zarvo_test::LogCapture quiet;
    EXPECT_FALSE(t.accept(r.reg, TString(zplat::fromNativePath(dir.file("missing/folder/main.hkc")), true)));
    // The action has ALT+Y although accept answered false: the new keys hold for the running
    // program even when they could not be stored.
    EXPECT_EQ(r.global.at(2)->hotKey(), key("ALT+Y"));
}

}  // namespace
