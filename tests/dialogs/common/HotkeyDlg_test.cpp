// The hot-key dialog over a registry: rows per group, red duplicates, the key controls,
// sampling, Discard leaving everything alone and Accept writing the file.
#include "dialogs/common/THotkeyDlg.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listctrl.h>

#include <string>

#include "DialogDisplay.h"
#include "app/FakeAction.h"
#include "app/TActionRegistry.h"
#include "foundation/TIniFile.h"
#include "foundation/platform/FileSys.h"
#include "render/THotKeyCode.h"
#include "support/TestSupport.h"

namespace {

using acttest::add;
using acttest::KindGroup;
using dialogtest::press;
using dialogtest::whenModal;
using HotkeyDlgD = THotkeyDlg;

// Goes through the same parser as the dialog's texts, so the tests compare key codes and not
// spellings.
int key(const char* text) { return textToHotKey(TString(text)); }

// One registry with three actions in the global group and an empty macro group. The actions take
// rows 0 to 2 in the order they are added, and the tests address them by those numbers.
struct Registry {
    Registry() : global(reg), macros(reg, hkcMacros) {
        add(global, "env_save", 1, key("CTRL+S")).category = "File";
        add(global, "env_open", 2, key("CTRL+O")).category = "File";
        // No default key is given, so this action is the one still free to receive a key in the
        // Accept test.
        add(global, "env_zoom", 3).category = "View";
        // Has to follow the adds, so that the reset covers all three actions.
        reg.resetToDefaults();
    }
    // Declared before the groups because both take it in their constructors, and members are built
    // in declaration order.
    TActionRegistry reg;
    THotKeyGroup global;
    KindGroup macros;  // none in it
};

// SetSelection alone sends no event, so the dialog's handler is reached with one made by hand.
// ProcessEvent returns after the handler has run, so the next line can check the result.
void choose(wxChoice* choice, int item) {
    choice->SetSelection(item);
    wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
    event.SetEventObject(choice);
    event.SetInt(item);
    choice->GetEventHandler()->ProcessEvent(event);
}

bool red(wxListCtrl* list, int row) {
    wxListItem item;
    item.SetId(row);
    return list->GetItemTextColour(row) == wxColour(255, 0, 0);
}

TEST(HotkeyDlg, DuplicatesAreRedAndTheKeyControlsEditTheCopy) {
    ZARVO_NEED_DISPLAY();
    Registry r;
    // Captured by reference: a later assignment changes what the dialog's next sampling call gets.
    int sampled = noHotKey;
    HotkeyDlgD dlg(nullptr, r.reg, [&](const wxKeyEvent&, bool) { return sampled; });
    // Only queues the steps; they run inside ShowModal below, which returns once the last press
    // ends the dialog.
    whenModal([&](wxDialog*) {
        dialogtest::expectNothingCut(&dlg);
        ASSERT_EQ(dlg.rows()->GetItemCount(), 3);
        EXPECT_EQ(dlg.row(), 0);
        EXPECT_TRUE(dlg.modifier(0)->GetValue());  // CTRL+S shown
        EXPECT_EQ(dlg.keyChoice()->GetStringSelection(), wxS("S"));

        // the open action gets CTRL+S too: both rows red; changing one clears both
        dlg.selectRow(1);
        // The CTRL box is still ticked from CTRL+O, so choosing S alone turns row 1 into CTRL+S,
        // the code of row 0.
        choose(dlg.keyChoice(), dlg.keyChoice()->FindString(wxS("S")));
        EXPECT_TRUE(dlg.table().rows(hkcGlobal)[0].conflict && dlg.table().rows(hkcGlobal)[1].conflict);
        EXPECT_TRUE(dialogtest::screenshot(&dlg, "hotkey_dialog.png"));
        EXPECT_TRUE(red(dlg.rows(), 0));
        // With SHIFT added, row 1 differs from row 0 again, and the conflict must go from both
        // rows, not just the edited one.
        dialogtest::tick(dlg.modifier(2), true);  // CTRL+SHIFT+S
        EXPECT_FALSE(dlg.table().rows(hkcGlobal)[0].conflict || dlg.table().rows(hkcGlobal)[1].conflict);
        EXPECT_EQ(hotKeyToText(dlg.table().rows(hkcGlobal)[1].code, false, false).toUtf8(), "CTRL+SHIFT+S");

        // "None" in the key choice clears the key whatever the boxes say
        choose(dlg.keyChoice(), 0);
        EXPECT_EQ(dlg.table().rows(hkcGlobal)[1].code, noHotKey);
        // A modifier without a key is no hot key, so the code stays empty even though the box is
        // now ticked.
        dialogtest::tick(dlg.modifier(1), true);
        EXPECT_EQ(dlg.table().rows(hkcGlobal)[1].code, noHotKey);

        // sampling: a usable key becomes the row's code
        sampled = key("CTRL+1");
        // The press only starts sampling and changes the label; the code is taken when a key event
        // arrives.
        press(dlg.button(HotkeyDlgD::bSample));
        EXPECT_EQ(dlg.button(HotkeyDlgD::bSample)->GetLabel(), wxS("Sampling"));
        wxKeyEvent up(wxEVT_KEY_UP);
        // Stands in for the keyboard: the sampler ignores the event and answers CTRL+1, which ends
        // the sampling and restores the label.
        dlg.sample(up, true);
        EXPECT_EQ(dlg.table().rows(hkcGlobal)[1].code, key("CTRL+1"));
        EXPECT_EQ(dlg.button(HotkeyDlgD::bSample)->GetLabel(), wxS("!!Sample!!"));

        // a group without actions: no row, the controls do nothing
        choose(dlg.groupChoice(), hkcMacros);
        EXPECT_EQ(dlg.rows()->GetItemCount(), 0);
        EXPECT_EQ(dlg.row(), -1);
        // With no current row (-1) this press must pass without touching a table entry.
        press(dlg.button(HotkeyDlgD::bNone));
        choose(dlg.groupChoice(), hkcGlobal);
        press(dlg.button(HotkeyDlgD::bClearGroup));
        EXPECT_EQ(dlg.row(), 0);
        EXPECT_EQ(dlg.table().rows(hkcGlobal)[0].code, noHotKey);
        press(dlg.button(HotkeyDlgD::bDiscard));
    });
    EXPECT_EQ(dlg.ShowModal(), wxID_CANCEL);
    // Discard: the actions keep their keys
    EXPECT_EQ(r.global.at(0)->hotKey(), key("CTRL+S"));
    // Row 1 went through CTRL+S, CTRL+SHIFT+S, none and CTRL+1 in the dialog's table, yet the
    // action still has CTRL+O.
    EXPECT_EQ(r.global.at(1)->hotKey(), key("CTRL+O"));
}

TEST(HotkeyDlg, AcceptGivesTheActionsTheirKeysAndWritesTheFile) {
    ZARVO_NEED_DISPLAY();
    Registry r;
    zarvo_test::TempDir dir;
    const TString path(zplat::fromNativePath(dir.file("main.hkc")), true);
    int refreshed = 0;
    whenModal([&](wxDialog* d) {
        // The dialog is created inside runHotkeyDlg, so the pointer handed over here is the only
        // way to reach it.
        auto* dlg = static_cast<HotkeyDlgD*>(d);
        dlg->selectRow(2);
        choose(dlg->keyChoice(), dlg->keyChoice()->FindString(wxS("F05")));
        press(dlg->button(HotkeyDlgD::bAccept));
    });
    // No sampler is passed, as this run never samples. The callback must come exactly once after
    // Accept.
    EXPECT_TRUE(runHotkeyDlg(nullptr, r.reg, path, nullptr, [&] { ++refreshed; }));
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(r.global.at(2)->hotKey(), key("F05"));
    // Reads the file back on its own, so the check does not lean on the registry that was just
    // changed.
    TIniFile written;
    ASSERT_TRUE(written.loadFromFile(path));
    TIniValueIO& store = written.getKeyGroup(TString("globalHotKeys"))->store;
    EXPECT_EQ(store.valueAt(store.indexOf(TString("env_zoom"), true)).toUtf8(), "F05");
}

}  // namespace
