/*
 * Checks the actions of the colour bin: their ids and texts, when they are enabled, and what their
 * default keys do to a window. The fixture writes a small tree of bin files, sets the wheel size
 * and calls init, so a test starts with a loaded bin and no window. Tests then open a window and
 * either look actions up through the registry or send key events to the window. Window actions
 * stay disabled until a window is open, and wheel actions also need a wheel on show.
 */
#include <gtest/gtest.h>

#include <set>

#include "app/TAction.h"
#include "app/TActionRegistry.h"
#include "app/THotKeyGroup.h"
#include "bins/ColorBinFixture.h"
#include "bins/TColorBinKinds.h"
#include "bins/TColorBinMenuView.h"
#include "bins/TColorBinWindow.h"
#include "render/TGuiInputEvent.h"
#include "render/THotKeyCode.h"

namespace {

using bintest::BinFixture;

// Bin "a" leads from a menu to a static group of 40 colours, while bin "b" is a menu without
// items. The files and the segment count are in place before init runs, because init loads the bin
// from them.
struct ActionFixture : BinFixture {
    ActionFixture() : BinFixture(true) {
        std::string items;
        for (int i = 0; i < 40; ++i)
            items += std::to_string(i) + "\n";
        bintest::writeFile(binFile("sysRoot.cbg"), "[options]\nkind=sysRoot\n");
        bintest::writeFile(binFile("a/root.cbg"), "[options]\nkind=menu\n\n<items>\nmany\n");
        bintest::writeFile(binFile("a/many.cbg"), "[options]\nkind=static\ncaption=Many\n\n<items>\n" + items);
        bintest::writeFile(binFile("b/root.cbg"), "[options]\nkind=menu\n");
        // With 8 segments the 40 colours of "many" fill 40 / 8 = 5 wheel pages, numbered 0 to 4.
        // The paging checks depend on both numbers.
        bin->setColorWheelSegCount(8);
        bin->init();
    }
    TAction* action(const char* id) { return bin->registry().findAction(TString(id)); }
    TColorBinWindow* open(bool docked) {
        TColorBinWindow* w = bin->newWindow(docked, false);
        w->setBounds(TRect(0, 0, 275, 300), true);
        return w;
    }
    // A key as the window receives it.
    bool press(TColorBinWindow& w, const char* hotKey) {
        TGuiInputEvent k;
        k.kind = TGuiInputEvent::keyInput;
        // Dividing the code by 8 gives the key index, and the modifiers are read from the same
        // code. C has index 2 and becomes 'A' + 2; the digit 3 has index 29 and becomes '0' + 29 -
        // 26.
        const int code = textToHotKey(TString(hotKey));
        const int keyIndex = code / 8;
        if (keyIndex < 26) {
            k.keyChar = k.keyCharUpper = char('A' + keyIndex);
        } else if (keyIndex < 36) {
            k.keyChar = k.keyCharUpper = char('0' + keyIndex - 26);
        } else {
            // Keys that are neither letters nor digits, such as PGUP or ESC, carry no character
            // and travel as a name index.
            k.keyNameIndex = keyIndex - 39;
        }
        k.shift = hotKeyHasShift(code);
        k.ctrl = hotKeyHasCtrl(code);
        // The event must turn back into the code it was built from, or the result would say
        // nothing about the window's key handling.
        EXPECT_EQ(k.getHotKey(), code) << hotKey;
        w.keyEvent(k);
        // False means that the window left the key for others, which some tests expect.
        return k.handled;
    }
};

TEST(TColorBinActions, IdsAreTheTablesAndClashWithNoOtherAction) {
    ActionFixture f;
    // The expected ids are written out as numbers, so renumbering an action fails here even if the
    // bin stays consistent in itself.
    std::set<int> ids;
    for (int k = 0; k < 2; ++k)
        ids.insert(40000 + k);
    for (int k = 0; k < 7; ++k)
        ids.insert(41000 + k);
    for (int k = 7; k <= 12; ++k)
        ids.insert(k);
    // 43002 and 43003 are left out of this range on purpose: the lookup of 43002 below must find
    // nothing.
    for (int k : {0, 1, 4, 5, 6, 7})
        ids.insert(43000 + k);
    for (int k = 0; k < 6; ++k)
        ids.insert(44000 + k);
    THotKeyGroup* groups[] = {&f.bin->globalKeys(), &f.bin->windowKeys(), &f.bin->menuKeys(), &f.bin->wheelKeys()};
    std::set<int> found;
    std::set<std::string> names;
    for (THotKeyGroup* g : groups)
        for (int i = 0; i < g->count(); ++i) {
            TAction* a = g->at(i);
            // A set hides duplicates, but two actions with one id would still be caught: the
            // registry can return only one of them, so the lookup fails for the other.
            found.insert(a->getId());
            names.insert(a->name().toUtf8());
            // The registry (shared with the editing manager's actions) answers this action.
            EXPECT_EQ(f.bin->registry().findActionById(a->getId()), a) << a->getId();
        }
    EXPECT_EQ(found, ids);
    // As many names as ids means that no two actions share a name.
    EXPECT_EQ(names.size(), ids.size());
    EXPECT_EQ(f.bin->registry().findActionById(43002), nullptr);
    EXPECT_EQ(f.bin->registry().globalChainGroup(gksColorBin), &f.bin->globalKeys());

    struct Row {
        const char* id;
        const char* category;
        const char* hint;
        const char* key;
    } rows[] = {
        {"colBinWheel_rotRight", "Navigation", "Rotate wheel to the right.", "RIGHT"},
        {"colBinWheel_pageUp", "Navigation", "Go to the next color wheel page.", "PGUP"},
        {"colBinWheel_pageLast", "Rotation", "Go to the last color wheel page.", "END"},
        {"colBinWin_dirColNr", "Windows", "Enter a color number.", "C"},
        {"colBinWin_viewSel3", "View navigation", "Change current view to #3.", "3"},
        {"colBinMenu_scrollPageDown", "Navigation", "Move/scroll a page down.", "PGDN"},
    };
    // Spot checks of a few actions from different groups; the trace names the row that failed.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        TAction* a = f.action(r.id);
        ASSERT_NE(a, nullptr);
        TString s;
        a->getCategory(s);
        EXPECT_EQ(s.toUtf8(), r.category);
        s.clear();
        a->getHint(s, false);
        EXPECT_EQ(s.toUtf8(), r.hint);
        EXPECT_EQ(hotKeyToText(a->getDefaultHotKey(), false, false).toUtf8(), r.key);
    }
}

TEST(TColorBinActions, EnabledStatesFollowTheLastWindowAndTheDockingLock) {
    ActionFixture f;
    // Without a window, commands that act on one are disabled, while those that work on the bin
    // itself stay enabled.
    for (const char* id : {"colBinWin_close", "colBinWin_dirColNr", "colBinWin_viewSel1", "colBinMenu_scrollUp",
                           "colBinWheel_pageDown", "colBinWin_grpNavUp"})
        EXPECT_FALSE(f.action(id)->isEnabled()) << id;
    for (const char* id : {"colBin_favAdd", "colBin_hisClear", "colBinWin_new"})
        EXPECT_TRUE(f.action(id)->isEnabled()) << id;

    TColorBinWindow* w = f.open(true);
    EXPECT_EQ(f.bin->lastWindow(), w);
    // The lock matters here because the window was opened docked. It is released again at once, so
    // the later checks see only the effect of the view on top.
    f.env->setLockDocking(true);
    EXPECT_FALSE(f.action("colBinWin_close")->isEnabled());
    f.env->setLockDocking(false);
    EXPECT_TRUE(f.action("colBinWin_close")->isEnabled());
    EXPECT_TRUE(f.action("colBinMenu_scrollUp")->isEnabled());  // the bin's menu
    EXPECT_FALSE(f.action("colBinWheel_pageDown")->isEnabled());
    TString hint;
    f.action("colBinWin_viewSel1")->getHint(hint, true);
    EXPECT_EQ(hint.toUtf8(), "Change current view to #1 ().");  // the bins list has no caption
    hint.clear();
    f.action("colBinWin_viewSel1")->getHint(hint, false);
    EXPECT_EQ(hint.toUtf8(), "Change current view to #1.");

    // The window closes; the actions lose their window.
    w->close();
    f.env->deleteClosedWindows();
    EXPECT_EQ(f.bin->lastWindow(), nullptr);
    EXPECT_FALSE(f.action("colBinWin_dirColNr")->isEnabled());
}

TEST(TColorBinActions, DefaultKeysRunTheirCommandsInTheirContexts) {
    ActionFixture f;
    TColorBinWindow* w = f.open(false);
    f.edit->setWorkColor(f.colour(4));
    EXPECT_TRUE(f.press(*w, "F"));
    // The second F is taken as well but adds no duplicate, so the count stays at 1.
    EXPECT_TRUE(f.press(*w, "F"));
    EXPECT_EQ(f.bin->favorites().count(), 1);
    EXPECT_TRUE(f.press(*w, "SHIFT+F"));
    EXPECT_EQ(f.bin->favorites().count(), 0);

    // The menu of bin "a": Down scrolls nothing (all rows fit), a click enters "many".
    TBinGroupList* many = f.bin->findGroup(TString("many"), f.bin->root()->findItem(TString("a"), false));
    ASSERT_NE(many, nullptr);
    w->pushGroup(many);
    // The cast relies on "many" being a static group, which the window shows as a wheel.
    auto* wheel = static_cast<TColorWheelView*>(w->currentStack().top());
    TDrawList list;
    w->drawNow(list);  // prepares the wheel
    ASSERT_EQ(wheel->getPageCount(), 5);
    EXPECT_TRUE(f.press(*w, "PGDN"));
    EXPECT_EQ(wheel->page(), 1);
    EXPECT_TRUE(f.press(*w, "PGUP"));
    EXPECT_EQ(wheel->page(), 0);
    EXPECT_TRUE(f.press(*w, "END"));
    EXPECT_EQ(wheel->page(), 4);
    EXPECT_TRUE(f.press(*w, "HOME"));
    EXPECT_EQ(wheel->page(), 0);
    EXPECT_TRUE(f.press(*w, "RIGHT"));
    // One step turns the wheel by one segment, 360 / 8 = 45 degrees, from 300 to 345.
    EXPECT_EQ(wheel->angle(), 360 - 60 + 45);

    // A digit shows that view; ESC leaves the group.
    EXPECT_TRUE(f.press(*w, "3"));
    // Keys count views from 1 and curView from 0, so "3" selects index 2.
    EXPECT_EQ(w->curView(), 2);
    EXPECT_FALSE(f.press(*w, "3"));  // already current: the key goes on
    EXPECT_TRUE(f.press(*w, "1"));
    // View 1 still shows "many" after the detour, so a view keeps its own stack while another is
    // current.
    EXPECT_EQ(w->currentStack().group(), many);
    EXPECT_TRUE(f.press(*w, "ESC"));
    EXPECT_NE(w->currentStack().group(), many);

    // C asks for a number.
    f.dialogs.input = "0x0E";
    EXPECT_TRUE(f.press(*w, "C"));
    EXPECT_EQ(f.workCode(), 14);
    EXPECT_EQ(f.dialogs.asked.back(), "Input|Enter a valid Color number (use 0x prefix for hex)|");
    f.dialogs.input = "nonsense";
    EXPECT_TRUE(f.press(*w, "C"));
    // Text that is no number is not ignored: the key is taken and the work colour becomes 0.
    EXPECT_EQ(f.workCode(), 0);

    // The menu actions scroll the root list of a short window.
    EXPECT_TRUE(f.press(*w, "ESC"));
    auto* menu = dynamic_cast<TColorBinMenuView*>(w->currentStack().top());
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(f.press(*w, "DOWN"));  // everything fits: nothing to scroll
    // At the root ESC changes nothing and is still taken.
    ASSERT_EQ(w->currentStack().levelCount(), 1);
    TBinGroupList* root = w->currentStack().group();
    EXPECT_TRUE(f.press(*w, "ESC"));
    EXPECT_EQ(w->currentStack().group(), root);
}

}  // namespace
