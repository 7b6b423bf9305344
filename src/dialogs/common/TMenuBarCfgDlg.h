// The menu bar's submenus and tool buttons, chosen and ordered on two pages. Works on the lists
// it is given; Accept hands them on through onAccept, "Load default" refills them through
// loadDefaults without closing.
#pragma once

#include <functional>

#include <wx/dialog.h>

#include "app/TMenuBarCfgLists.h"

class wxButton;
class wxListBox;
class wxNotebook;
class wxTextCtrl;

class TMenuBarCfgDlg : public wxDialog {
public:
    TMenuBarCfgDlg(wxWindow* parent, TMenuBarCfgLists& lists, std::function<void(TMenuBarCfgLists&)> loadDefaults);

    std::function<void(const TMenuBarCfgLists&)> onAccept;

    enum : int {
        bMenuAdd, bMenuRemove, bMenuClear, bMenuUp, bMenuDown,
        bToolAdd, bToolRemove, bToolSep, bToolClear, bToolUp, bToolDown,
        bAccept, bDiscard, bDefaults, bCount
    };
    wxButton* button(int which) const { return buttons_[which]; }
    wxListBox* list(int which) const { return lists_[which]; }
    wxTextCtrl* filterBox() const { return filter_; }
    wxNotebook* pages() const { return pages_; }
    bool Show(bool show = true) override;

private:
    void refresh();
    void readSelection(int list);
    void updateButtons();
    void clearFilter();

    TMenuBarCfgLists& model_;
    std::function<void(TMenuBarCfgLists&)> loadDefaults_;
    int updating_ = 0;
    wxNotebook* pages_ = nullptr;
    wxTextCtrl* filter_ = nullptr;
    wxListBox* lists_[TMenuBarCfgLists::listCount] = {};
    wxButton* buttons_[bCount] = {};
};

// True on Accept (after onAccept ran).
bool runMenuBarCfgDlg(wxWindow* parent, TMenuBarCfgLists& lists, std::function<void(TMenuBarCfgLists&)> loadDefaults,
                      std::function<void(const TMenuBarCfgLists&)> onAccept);
