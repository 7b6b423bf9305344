/*
 * Edits hot keys in a table loaded from the action registry and shows one context group at a time
 * in a virtual list. Changes from the check boxes, the key choice, sampling and the resets go into
 * the table, and the list redraws from it. The actions take the keys when Accept calls apply();
 * the runner's callback then writes the file and refreshes the menus. A depth counter marks the
 * dialog's own writes into its controls, so that their events are not taken for user input.
 */
#include "dialogs/common/THotkeyDlg.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "app/TActionRegistry.h"
#include "app/TEnvironmentManager.h"
#include "app/THotKeyGroup.h"
#include "dialogs/common/TDialogIcon.h"
#include "foundation/platform/FileSys.h"
#include "foundation/wx/WxString.h"
#include "render/TGuiInputEvent.h"

namespace {

// The rows of the shown group; doubly used keys in red.
class THotkeyEditCtrl : public wxListCtrl {
public:
    // A virtual list stores no texts but asks for them when it draws, so a change in the table
    // needs no more than a repaint. The dialog is still being built at this point, so its
    // reference is only stored.
    THotkeyEditCtrl(wxWindow* parent, THotkeyDlg& dlg)
        : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxSize(640, 300),
                     wxLC_REPORT | wxLC_VIRTUAL | wxLC_SINGLE_SEL, wxDefaultValidator, wxS("ID_LISTVIEW1")),
          dlg_(dlg) {
        red_.SetTextColour(wxColour(255, 0, 0));
        red_.SetBackgroundColour(wxColour(255, 255, 255));
        red_.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    }
    wxString OnGetItemText(long item, long column) const override {
        // Between the change of group and the new item count the control still holds the previous
        // group's count, so a row past the end must give an empty text.
        if (item < 0 || item >= dlg_.table().rowCount(dlg_.group()))
            return wxString();
        return toWxString(dlg_.table().rowText(dlg_.group(), static_cast<int>(item), static_cast<int>(column)));
    }
    wxListItemAttr* OnGetItemAttr(long item) const override {
        if (item < 0 || item >= dlg_.table().rowCount(dlg_.group()))
            return nullptr;
        // The list control does not take ownership of the attribute, so one object serves all
        // conflicting rows. It is mutable because this override is const.
        return dlg_.table().rows(dlg_.group())[static_cast<size_t>(item)].conflict ? &red_ : nullptr;
    }

private:
    THotkeyDlg& dlg_;
    mutable wxListItemAttr red_;
};

// Raises a counter for the life of a block and lowers it on every way out, exceptions included.
struct Depth {
    explicit Depth(int& d) : d_(d) { ++d_; }
    ~Depth() { --d_; }
    int& d_;
};

}  // namespace

THotkeyDlg::THotkeyDlg(wxWindow* parent, TActionRegistry& registry, TKeySampler sampler)
    : wxDialog(parent, wxID_ANY, wxGetTranslation(wxS("Hotkey management")), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE, wxS("id")),
      registry_(registry),
      sampler_(std::move(sampler)) {
    // Buttons are created inside the Add calls, which keeps the order of creation, and with it the
    // Tab order, in line with the layout.
    auto button = [this](int which, const char* caption, const char* hint, const char* name,
                         wxWindowID buttonId = wxID_ANY, long style = 0) {
        buttons_[which] = new wxButton(this, buttonId, wxGetTranslation(wxString::FromUTF8(caption)),
                                       wxDefaultPosition, wxDefaultSize, style, wxDefaultValidator,
                                       wxString::FromUTF8(name));
        buttons_[which]->SetToolTip(wxGetTranslation(wxString::FromUTF8(hint)));
        return buttons_[which];
    };
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* groupRow = new wxBoxSizer(wxHORIZONTAL);
    groupRow->Add(new wxStaticText(this, wxID_ANY, wxGetTranslation(wxS("Group")), wxDefaultPosition, wxDefaultSize,
                                   0, wxS("ID_STATICTEXT1")),
                  0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    groups_ = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0, wxDefaultValidator,
                           wxS("ID_CHOICE1"));
    for (int kind = 0; kind < THotKeyTable::kGroupCount; ++kind)
        groups_->Append(wxGetTranslation(wxString::FromUTF8(hotKeyContextCaptions[kind])));
    groupRow->Add(groups_, 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    column->Add(groupRow, 0, wxEXPAND);

    auto* keyRow = new wxBoxSizer(wxHORIZONTAL);
    keyRow->Add(new wxStaticText(this, wxID_ANY, wxGetTranslation(wxS("Current key")), wxDefaultPosition,
                                 wxDefaultSize, 0, wxS("ID_STATICTEXT2")),
                0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    const char* boxes[3][3] = {{"CTRL", "Use ctrl key with the current item", "ID_CHECKBOX4"},
                               {"ALT", "Use alt key with the current item", "ID_CHECKBOX1"},
                               {"SHIFT", "Use shift key with the current item", "ID_CHECKBOX5"}};
    // The order CTRL, ALT, SHIFT is the index order of modifiers_ that showCurrent() and
    // applyControls() rely on.
    for (int i = 0; i < 3; ++i) {
        modifiers_[i] = new wxCheckBox(this, wxID_ANY, wxString::FromUTF8(boxes[i][0]), wxDefaultPosition,
                                       wxDefaultSize, 0, wxDefaultValidator, wxString::FromUTF8(boxes[i][2]));
        modifiers_[i]->SetToolTip(wxGetTranslation(wxString::FromUTF8(boxes[i][1])));
        modifiers_[i]->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { applyControls(); });
        keyRow->Add(modifiers_[i], 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    }
    key_ = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0, wxDefaultValidator,
                        wxS("ID_CHOICE2"));
    // The position in this choice is the key index that keyOf() gives and codeOf() takes, so the
    // entries must stay in the order of keyTexts().
    for (const TString& text : THotKeyTable::keyTexts())
        key_->Append(toWxString(text));
    key_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { applyControls(); });
    keyRow->Add(key_, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    // Takes the keys itself while it has the focus, Tab and Enter too.
    keyRow->Add(button(bSample, "!!Sample!!", "Ckick here to sample a hotkey for the current item.", "ID_BUTTON7",
                       wxID_ANY, wxWANTS_CHARS),
                0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    keyRow->Add(button(bNone, "None", "Clear the hotkey for the current item.", "ID_BUTTON5"), 0,
                wxALL | wxALIGN_CENTER_VERTICAL, 5);
    keyRow->Add(button(bReset, "Reset", "Reset the current item to its default hotkey.", "ID_BUTTON6"), 0,
                wxALL | wxALIGN_CENTER_VERTICAL, 5);
    column->Add(keyRow, 0, wxEXPAND);

    list_ = new THotkeyEditCtrl(this, *this);
    list_->SetMinSize(wxSize(640, 300));
    column->Add(list_, 1, wxALL | wxEXPAND, 5);
    // With the minimum width of 640 the description column starts at 640 - 270 = 370, which leaves
    // 30 pixels beside the columns of 100 and 140. Show() sets it anew.
    const int width = list_->GetMinSize().GetWidth();
    list_->AppendColumn(wxGetTranslation(wxS("Subgroup")), wxLIST_FORMAT_LEFT, 100);
    list_->AppendColumn(wxGetTranslation(wxS("Description")), wxLIST_FORMAT_LEFT, width - 270);
    list_->AppendColumn(wxGetTranslation(wxS("HotKey")), wxLIST_FORMAT_LEFT, 140);

    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->Add(button(bAccept, "Accept", "Apply changes and close", "ID_BUTTON1", wxID_OK), 0, wxALL, 5);
    buttons_[bAccept]->SetDefault();
    bottom->Add(button(bDiscard, "Discard", "Close without saving changes", "wxID_CANCEL", wxID_CANCEL), 0, wxALL, 5);
    bottom->AddStretchSpacer();
    bottom->Add(button(bClearGroup, "Clear group", "Clear hotkeys for current group", "ID_BUTTON3"), 0, wxALL, 5);
    bottom->Add(button(bResetGroup, "Reset group", "Load the default hotkey settings for the currentl group.",
                       "ID_BUTTON4"),
                0, wxALL, 5);
    bottom->Add(button(bResetAll, "Reset all", "Load the default hotkey settings for all groups.", "ID_BUTTON2"), 0,
                wxALL, 5);
    column->Add(bottom, 0, wxEXPAND);
    SetSizerAndFit(column);
    Centre(wxBOTH);

    groups_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { showGroup(groups_->GetSelection()); });
    list_->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& event) {
        // selectRow() changes the selection itself; without this test its own event could call it
        // again.
        if (updating_ == 0)
            selectRow(static_cast<int>(event.GetIndex()));
    });
    buttons_[bNone]->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { setCurrentCode(noHotKey); });
    buttons_[bReset]->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (row_ >= 0)
            setCurrentCode(table_.rows(group_)[static_cast<size_t>(row_)].action->getDefaultHotKey());
    });
    buttons_[bSample]->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // The normal caption is stored at the first press only. A second press while "Sampling" is
        // shown would otherwise store that word as the caption to return to.
        if (sampleLabel_.empty())
            sampleLabel_ = buttons_[bSample]->GetLabel();
        buttons_[bSample]->SetLabel(wxGetTranslation(wxS("Sampling")));
        buttons_[bSample]->SetFocus();
    });
    // The sampler sees both the character events and the key releases and tells them apart by the
    // flag. Neither handler skips its event, so the key is not processed further.
    buttons_[bSample]->Bind(wxEVT_CHAR, [this](wxKeyEvent& event) { sample(event, false); });
    buttons_[bSample]->Bind(wxEVT_KEY_UP, [this](wxKeyEvent& event) { sample(event, true); });
    buttons_[bClearGroup]->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // Clearing or resetting a group can change many rows at once, so the group is shown
        // afresh, which also puts the selection back on row 0.
        table_.clearGroup(group_);
        showGroup(group_);
    });
    buttons_[bResetGroup]->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        table_.resetGroup(group_);
        showGroup(group_);
    });
    buttons_[bResetAll]->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        table_.resetAll();
        showGroup(group_);
    });
    buttons_[bAccept]->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // The event is not skipped, so the default closing of a wxID_OK button does not run and
        // EndModal here is what closes the dialog. When onAccepted gives false the dialog stays
        // open, although apply() has already run.
        table_.apply();
        if (!onAccepted || onAccepted())
            EndModal(wxID_OK);
    });
    setDialogIcon(this, TString());
    // The table must be loaded before showGroup() reads its row counts. SetSelection sends no
    // event, so the first group has to be shown by an explicit call.
    table_.load(registry_);
    groups_->SetSelection(0);
    showGroup(0);
}

bool THotkeyDlg::Show(bool show) {
    // A client width of 640 gives 640 - 244 = 396 pixels; below 344 the floor of 100 applies.
    if (show)  // the description takes the list's width left by the other two columns
        list_->SetColumnWidth(1, std::max(100, list_->GetClientSize().GetWidth() - 100 - 140 - 4));
    return wxDialog::Show(show);
}

void THotkeyDlg::showGroup(int group) {
    if (group < 0 || group >= THotKeyTable::kGroupCount)
        return;
    group_ = group;
    // The old row index belongs to the previous group. In a group without rows it stays -1, and
    // showCurrent() then shows the controls as for an action without a key.
    row_ = -1;
    list_->Freeze();
    {
        Depth d(updating_);
        list_->DeleteAllItems();
        list_->SetItemCount(table_.rowCount(group));
    }
    if (table_.rowCount(group) > 0)
        selectRow(0);
    else
        showCurrent();
    list_->Refresh();
    list_->Thaw();
}

void THotkeyDlg::selectRow(int row) {
    if (row < 0 || row >= table_.rowCount(group_))
        return;
    // The row is set here and not by the selection event, which is ignored while updating_ is
    // raised below.
    row_ = row;
    {
        Depth d(updating_);
        list_->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                            wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        list_->EnsureVisible(row);
    }
    showCurrent();
}

void THotkeyDlg::showCurrent() {
    Depth d(updating_);
    const int code = row_ >= 0 ? table_.rows(group_)[static_cast<size_t>(row_)].code : noHotKey;
    // The modifiers are tested only for a real code, so noHotKey shows three empty boxes whatever
    // its bits are.
    modifiers_[0]->SetValue(code != noHotKey && hotKeyHasCtrl(code));
    modifiers_[1]->SetValue(code != noHotKey && hotKeyHasAlt(code));
    modifiers_[2]->SetValue(code != noHotKey && hotKeyHasShift(code));
    key_->SetSelection(THotKeyTable::keyOf(code));
}

void THotkeyDlg::applyControls() {
    // Values written by showCurrent() must not flow back into the table, and without a row there
    // is nothing to write to.
    if (updating_ > 0 || row_ < 0)
        return;
    // The code is built anew from all four controls, so a click on one check box keeps the key and
    // the other modifiers as they are shown.
    const int code = THotKeyTable::codeOf(key_->GetSelection(), modifiers_[0]->GetValue(), modifiers_[1]->GetValue(),
                                           modifiers_[2]->GetValue());
    if (table_.setCode(group_, row_, code))
        refreshRows();
}

void THotkeyDlg::setCurrentCode(int code) {
    if (row_ < 0)
        return;
    if (table_.setCode(group_, row_, code))
        refreshRows();
    // The code came from a button or a sampled key, not from the controls, so they are set from
    // the table. applyControls() can leave this out, as there the controls were the source.
    showCurrent();
}

// The whole list is repainted, not just the changed row, because a new key can start or end a
// conflict with other rows.
void THotkeyDlg::refreshRows() { list_->Refresh(); }

void THotkeyDlg::sample(const wxKeyEvent& event, bool rawKey) {
    if (row_ < 0 || !sampler_)
        return;
    const int code = sampler_(event, rawKey);
    // An event without a code changes nothing, and the button keeps its "Sampling" caption until a
    // later event gives one.
    if (code == noHotKey)
        return;
    setCurrentCode(code);
    // The label is empty when the button was never pressed: it answers keys whenever it has the
    // focus, and then there is no caption to put back.
    if (!sampleLabel_.empty())
        buttons_[bSample]->SetLabel(sampleLabel_);
}

bool runHotkeyDlg(wxWindow* parent, TActionRegistry& registry, const TString& path, THotkeyDlg::TKeySampler sampler,
                  const std::function<void()>& refreshMenus) {
    THotkeyDlg dlg(parent, registry, std::move(sampler));
    // The captured references hold because the registry, the path and refreshMenus outlive the
    // local dialog that keeps this callback.
    dlg.onAccepted = [&] {
        // A failed write is reported but still counts as accepted: the actions already have the
        // new keys, so the menus must be refreshed and the dialog closes.
        if (!registry.hotKeyFileIO(path, false)) {
            const TString text = TString("The hot keys are in use but could not be saved to \"") +
                                 TString(zplat::toNativePath(path.toUtf8()), true) +
                                 TString("\"; they will be lost at the next start.");
            if (TEnvironmentManager* env = environmentManager())
                env->showMessage(text, TString());
            else
                wxMessageBox(toWxString(text), wxGetTranslation(wxS("Message")), wxOK, &dlg);
        }
        if (refreshMenus)
            refreshMenus();
        return true;
    };
    return dlg.ShowModal() == wxID_OK;
}
