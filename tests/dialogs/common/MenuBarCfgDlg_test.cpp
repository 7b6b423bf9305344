// The menu-bar configuration dialog: both pages fit, buttons follow the selections, the filter
// box filters the available tools, Load default then Discard hands nothing on, Accept does.
#include "dialogs/common/TMenuBarCfgDlg.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>

#include <vector>

#include "DialogDisplay.h"
#include "app/FakeAction.h"
#include "render/THotKeyCode.h"

namespace {

using acttest::FakeAction;
using dialogtest::press;
using dialogtest::whenModal;
using MenuBarCfgDlgD = TMenuBarCfgDlg;
using L = TMenuBarCfgLists;

// The lists are loaded with pointers to these three actions, so an Actions object has to be
// declared before the lists and outlive them.
struct Actions {
    // Only save is given a hot key, which is why the filter text "ctrl" can later match one tool
    // and no more.
    Actions() : save("save", 1, textToHotKey(TString("CTRL+S"))), open("open", 2), zoom("zoom", 3) {
        save.setHotKey(save.getDefaultHotKey());
    }
    // Two states that differ in length: the defaults put groups 1, 2, 3 and the tools save,
    // separator, open on the bars, while the other state has group 2 and zoom alone. A count is
    // enough to tell which one is loaded.
    void fill(L& lists, bool defaults) {
        const std::vector<TMenuBarCfgItem> groups{{TString("Files"), 1}, {TString("Grid"), 2}, {TString("Views"), 3}};
        if (defaults)
            lists.load(groups, {1, 2, 3}, {&save, &open, &zoom}, {&save, nullptr, &open});
        else
            lists.load(groups, {2}, {&save, &open, &zoom}, {&zoom});
    }
    FakeAction save, open, zoom;
};

// SetSelection changes the row without sending an event. The event is therefore built by hand and
// sent through the list's handler, as a click would do, or the buttons would not follow.
void menuBarCfgDlgSelect(wxListBox* list, int row) {
    list->SetSelection(row);
    wxCommandEvent event(wxEVT_LISTBOX, list->GetId());
    event.SetEventObject(list);
    event.SetInt(row);
    list->GetEventHandler()->ProcessEvent(event);
}

TEST(MenuBarCfgDlg, PagesFitAndTheButtonsFollowTheLists) {
    ZARVO_NEED_DISPLAY();
    Actions a;
    L lists;
    a.fill(lists, false);
    MenuBarCfgDlgD dlg(nullptr, lists, [&](L& l) { a.fill(l, true); });
    whenModal([&](wxDialog*) {
        dialogtest::expectNothingCut(&dlg);
        EXPECT_TRUE(dialogtest::screenshot(&dlg, "menubar_config_submenus.png"));
        EXPECT_FALSE(dlg.button(MenuBarCfgDlgD::bMenuAdd)->IsEnabled());
        menuBarCfgDlgSelect(dlg.list(L::availMenus), 0);  // "Files"
        EXPECT_TRUE(dlg.button(MenuBarCfgDlgD::bMenuAdd)->IsEnabled());
        press(dlg.button(MenuBarCfgDlgD::bMenuAdd));
        // The menu bar held "Grid" alone, so "Files" lands in row 1 below it. As the selected last
        // row it can move up but not down.
        EXPECT_EQ(dlg.list(L::barMenus)->GetString(1), wxS("Files"));
        EXPECT_TRUE(dlg.list(L::barMenus)->IsSelected(1));
        EXPECT_TRUE(dlg.button(MenuBarCfgDlgD::bMenuUp)->IsEnabled());
        EXPECT_FALSE(dlg.button(MenuBarCfgDlgD::bMenuDown)->IsEnabled());

        dlg.pages()->SetSelection(1);
        dialogtest::pump();
        dialogtest::expectNothingCut(&dlg);
        EXPECT_TRUE(dialogtest::screenshot(&dlg, "menubar_config_tools.png"));
        // SetValue sends a text event, unlike ChangeValue, so the filter reacts as it does to
        // typing.
        dlg.filterBox()->SetValue(wxS("ctrl"));  // the hot-key part matches
        EXPECT_EQ(dlg.list(L::availTools)->GetCount(), 1u);
        press(dlg.button(MenuBarCfgDlgD::bToolSep));
        // Zoom was the only tool on the bar; the separator goes in behind it as row 1 and becomes
        // the selection.
        EXPECT_EQ(dlg.list(L::barTools)->GetCount(), 2u);
        EXPECT_TRUE(dlg.list(L::barTools)->IsSelected(1));
        press(dlg.button(MenuBarCfgDlgD::bDiscard));
    });
    EXPECT_EQ(dlg.ShowModal(), wxID_CANCEL);
}

TEST(MenuBarCfgDlg, LoadDefaultThenDiscardHandsNothingOnAcceptDoes) {
    ZARVO_NEED_DISPLAY();
    Actions a;
    int accepted = 0;
    std::vector<int> groups;
    std::vector<TAction*> actions;
    // Copies the groups and actions out of the lists so they can be compared once the dialog has
    // returned.
    auto accept = [&](const L& l) {
        ++accepted;
        groups = l.barGroups();
        actions = l.barActions();
    };
    {
        // The first run has lists of its own, so the defaults loaded there can't leak into the
        // second run and make it pass by accident.
        L lists;
        a.fill(lists, false);
        whenModal([&](wxDialog* d) {
            // The dialog is created inside runMenuBarCfgDlg, so the pointer given to the callback
            // is the way to reach it.
            auto* dlg = static_cast<MenuBarCfgDlgD*>(d);
            press(dlg->button(MenuBarCfgDlgD::bDefaults));
            // Three groups instead of one show that the defaults did reach the dialog, so Discard
            // really has something to drop.
            EXPECT_EQ(dlg->list(L::barMenus)->GetCount(), 3u);
            press(dlg->button(MenuBarCfgDlgD::bDiscard));
        });
        EXPECT_FALSE(runMenuBarCfgDlg(nullptr, lists, [&](L& l) { a.fill(l, true); }, accept));
        EXPECT_EQ(accepted, 0);
    }
    L lists;
    a.fill(lists, false);
    whenModal([&](wxDialog* d) {
        auto* dlg = static_cast<MenuBarCfgDlgD*>(d);
        press(dlg->button(MenuBarCfgDlgD::bDefaults));
        press(dlg->button(MenuBarCfgDlgD::bAccept));
    });
    EXPECT_TRUE(runMenuBarCfgDlg(nullptr, lists, [&](L& l) { a.fill(l, true); }, accept));
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(groups, (std::vector<int>{1, 2, 3}));
    // The null entry is the separator, which keeps its place between the two tools.
    EXPECT_EQ(actions, (std::vector<TAction*>{&a.save, nullptr, &a.open}));
}

}  // namespace
