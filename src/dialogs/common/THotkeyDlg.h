// Hot keys of every action, per context: a group choice, the current row's key controls with a
// sampling button, the rows (doubly used keys in red) and the group and global resets. Works on
// a copy; the actions change on Accept, which also writes the hot-key file.
#pragma once

#include <functional>

#include <wx/dialog.h>

#include "app/THotKeyTable.h"

class TActionRegistry;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxKeyEvent;
class wxListCtrl;

class THotkeyDlg : public wxDialog {
public:
    // Gives the hot-key code of a key event (rawKey: a key release), noHotKey for none.
    using TKeySampler = std::function<int(const wxKeyEvent& event, bool rawKey)>;

    THotkeyDlg(wxWindow* parent, TActionRegistry& registry, TKeySampler sampler);

    // The shown group and row (-1: none).
    int group() const { return group_; }
    int row() const { return row_; }
    THotKeyTable& table() { return table_; }
    void showGroup(int group);
    void selectRow(int row);
    bool Show(bool show = true) override;

    enum : int { bSample, bNone, bReset, bAccept, bDiscard, bClearGroup, bResetGroup, bResetAll, bCount };
    wxButton* button(int which) const { return buttons_[which]; }
    wxChoice* groupChoice() const { return groups_; }
    wxChoice* keyChoice() const { return key_; }
    wxCheckBox* modifier(int which) const { return modifiers_[which]; }  // 0 CTRL, 1 ALT, 2 SHIFT
    wxListCtrl* rows() const { return list_; }
    // Answers a sampled key as the sampling button's key handlers do.
    void sample(const wxKeyEvent& event, bool rawKey);

    // Set by the runner: what Accept does after the actions have their keys (false keeps the
    // dialog open).
    std::function<bool()> onAccepted;

private:
    void showCurrent();
    void applyControls();
    void setCurrentCode(int code);
    void refreshRows();

    TActionRegistry& registry_;
    TKeySampler sampler_;
    THotKeyTable table_;
    int group_ = 0;
    int row_ = -1;
    int updating_ = 0;
    wxString sampleLabel_;
    wxChoice* groups_ = nullptr;
    wxChoice* key_ = nullptr;
    wxCheckBox* modifiers_[3] = {};
    wxListCtrl* list_ = nullptr;
    wxButton* buttons_[bCount] = {};
};

// Runs the dialog; on Accept the actions take the keys, the file at path is written (a failure
// is shown; the keys stay in the program) and refreshMenus runs. True on Accept.
bool runHotkeyDlg(wxWindow* parent, TActionRegistry& registry, const TString& path, THotkeyDlg::TKeySampler sampler,
                  const std::function<void()>& refreshMenus);
