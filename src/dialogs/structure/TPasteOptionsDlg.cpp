/*
 * Shows the clipboard conversion questions as rows of four radio buttons and stores the picked
 * answers in a TClipboardOptions record. The constructor builds a row for each question,
 * dataToDialog sets the texts for the mode and loads the record, and transferData with false reads
 * the answers back. Row number, record entry and text table share one index, and so do button
 * number, tip and stored choice. runPasteOptionsDlg gives the order of calls and reads back only
 * after a confirm.
 */
#include "dialogs/structure/TPasteOptionsDlg.h"

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "dialogs/common/TDialogIcon.h"
#include "dialogs/common/TDialogLayout.h"
#include "foundation/TString.h"
#include "foundation/wx/WxString.h"

namespace {

// The texts of one row; tips[i] belongs to the button labelled answerLabels[i].
struct Row {
    const char* question;
    const char* tips[4];
};

// In record order.
const Row rows[ceCount] = {
    {"The main line is not the first, move it to the top before placing on the clipboard?",
     {"Move mainline to top", "Don't change the order", "Always move mainline to top, don't ask again",
      "Never change the order, don't ask again"}},
    {"The selection has position information, remove this before placing it on the clipboard?",
     {"Remove position information", "Keep position information",
      "Always remove position information, don't ask again", "Never remove position information, don't ask again"}},
    {"The selection has rotation information, remove this before placing it on the clipboard?",
     {"Remove rotation information", "Keep rotation information",
      "Always remove rotation information, don't ask again", "Never remove rotation information, don't ask again"}},
    {"There are step instructions in the selection, remove these?",
     {"Remove step instructions", "Keep step instructions", "Always remove step instructions, don't ask again",
      "Never remove step instructions, don't ask again"}},
    {"There are invisible (non step) items in the selection, remove these?",
     {"Remove items", "Keep items", "Always remove these kind of items, don't ask again",
      "Never remove these kind of items, don't ask again"}},
    {"There is a non zero work orientation active, ignore this for paste?",
     {"Ignore the current work orientation", "Use the current work orientation",
      "Always ignore the current work orientation, don't ask again",
      "Never ignore the current work orientation, don't ask again"}},
    {"The main part on the clipboard has position information, remove this?",
     {"Remove postion information", "Keep postion information", "Always remove postion information, don't ask again",
      "Never remove postion information, don't ask again"}},
    {"The main part on the clipboard has rotation information, remove this?",
     {"Remove rotation information", "Keep rotation information",
      "Always remove rotation information, don't ask again", "Never remove rotation information, don't ask again"}},
    {"There are step instructions on the clipboard, remove these?",
     {"Remove step instructions", "Keep step instructions", "Always remove step instructions, don't ask again",
      "Never remove step instructions, don't ask again"}},
    {"There are invisible (non step) items on the clipboard, remove these?",
     {"Remove items", "Keep items", "Always remove these kind of items", "Never remove these kind of items"}},
};

// The position is the value kept in TClipboardQuestion::choice: 0 for "Yes", 1 for "No", 2 for
// "Always", 3 for "Never". Reordering the labels would change the meaning of stored answers.
const char* const answerLabels[4] = {"Yes", "No", "Always", "Never"};

struct ModeTexts {
    const char* title;
    const char* confirm;
    const char* tip;
};
// Indexed by TPasteOptionsMode, so the entries follow pomCopy, pomPaste and pomDefaults.
const ModeTexts modeTexts[3] = {
    {"Copy selection to clipboard", "Copy", "Copy the selection to the clipboard using the above options"},
    {"Paste from clipboard", "Paste", "Paste the contents of the clipboard into the model, using above options"},
    {"Copy paste options", "Accept", "Save changes and close this dialog"},
};

// Finds the button by its place among the panel's children, which is the order of creation. A
// row's panel must therefore hold nothing but its four buttons, created in answer order. An index
// out of range, or a child of another class, gives null.
wxRadioButton* radioOf(wxPanel* panel, int i) {
    const wxWindowList& children = panel->GetChildren();
    return i >= 0 && size_t(i) < children.GetCount() ? dynamic_cast<wxRadioButton*>(children[size_t(i)]) : nullptr;
}

}  // namespace

TPasteOptionsDlg::TPasteOptionsDlg(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size) {
    // The title stays empty here because dataToDialog chooses it by the mode.
    Create(parent, id, wxEmptyString, pos, size, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, wxS("id"));
    topSizer_ = new wxFlexGridSizer(0, 2, 0, 0);
    for (int r = 0; r < ceCount; ++r) {
        labels_[size_t(r)] = new wxStaticText(this, wxID_ANY, tr(rows[r].question));
        topSizer_->Add(labels_[size_t(r)], 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
        auto* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
        auto* answers = new wxBoxSizer(wxHORIZONTAL);
        for (int i = 0; i < 4; ++i) {
            // wxRB_GROUP on the first button starts the group, and the three after it join it, so
            // a row has one answer at a time.
            auto* button = new wxRadioButton(panel, wxID_ANY, tr(answerLabels[i]), wxDefaultPosition, wxDefaultSize,
                                             i == 0 ? wxRB_GROUP : 0);
            button->SetToolTip(tr(rows[r].tips[i]));
            answers->Add(button, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
        }
        panel->SetSizer(answers);
        answers->Fit(panel);
        // A pick by the user ends an unset row's kept answer.
        panel->Bind(wxEVT_RADIOBUTTON, [panel](wxCommandEvent& e) {
            // Radio events are command events and travel up from the button to its panel. SetValue
            // sends none, so loading the record does not clear the mark that transferQuestion
            // sets.
            panel->SetClientData(nullptr);
            e.Skip();
        });
        panels_[size_t(r)] = panel;
        topSizer_->Add(panel, 0, wxALL | wxALIGN_CENTER_VERTICAL, 0);
    }
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    // Not the stock OK id: its label stays empty until the mode names it.
    confirm_ = new wxButton(this, wxID_ANY, wxEmptyString);
    confirm_->SetDefault();
    buttons->Add(confirm_, 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    discard_ = new wxButton(this, wxID_CANCEL, tr("Discard"));
    discard_->SetToolTip(tr("Close this dialog, do nothing"));
    buttons->Add(discard_, 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    topSizer_->Add(buttons, 1, wxALL | wxALIGN_LEFT, 5);

    // All rows are still visible at this point; onShow fits the dialog again once the record has
    // hidden some.
    setFittedSizer(this, topSizer_);
    // Both handlers sit on the dialog and are told apart by button id. Neither copies an answer;
    // that is left to the caller, after ShowModal returns.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_OK); }, confirm_->GetId());
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_CANCEL); }, wxID_CANCEL);
    Bind(wxEVT_SHOW, &TPasteOptionsDlg::onShow, this);
    setDialogIcon(this, TString());
}

wxRadioButton* TPasteOptionsDlg::answer(int row, int i) const {
    return row >= 0 && row < ceCount ? radioOf(panels_[size_t(row)], i) : nullptr;
}

// A mode outside the three known ones leaves the title and the confirm label unchanged, but the
// rows are still loaded.
void TPasteOptionsDlg::dataToDialog(TClipboardOptions& options, int mode) {
    if (mode >= pomCopy && mode <= pomDefaults) {
        const ModeTexts& t = modeTexts[mode];
        SetTitle(tr(t.title));
        confirm_->SetLabel(tr(t.confirm));
        confirm_->SetToolTip(tr(t.tip));
    }
    transferData(options, true);
}

// Hidden rows are transferred as well; their buttons still show what was loaded, so reading them
// back keeps their answers.
void TPasteOptionsDlg::transferData(TClipboardOptions& options, bool toDialog) {
    for (int r = 0; r < ceCount; ++r)
        transferQuestion(labels_[size_t(r)], panels_[size_t(r)], options.entries[r], toDialog);
}

void TPasteOptionsDlg::transferQuestion(wxStaticText* label, wxPanel* panel, TClipboardQuestion& question, bool toDialog) {
    // GTK always shows one answer of a group selected: a row set from an answer outside 0-3
    // is marked unset and keeps that answer until the user picks one.
    static char unsetMark;
    // With choice 2 the "Always" button goes on and the mark is cleared. With choice -1 no button
    // matches and the panel gets the mark.
    if (toDialog) {
        for (int i = 0; i < 4; ++i)
            if (wxRadioButton* b = radioOf(panel, i))
                b->SetValue(question.choice == i);
        const bool unset = question.choice < 0 || question.choice > 3;
        // Just the address of unsetMark matters, as a tag that the way back compares; its content
        // is not used, so all panels can share it.
        panel->SetClientData(unset ? &unsetMark : nullptr);
        // Label and panel are hidden together, otherwise the two-column grid would shift by one
        // cell.
        label->Show(question.applies);
        panel->Show(question.applies);
        return;
    }
    // The mark is still there, so the user picked nothing in this row: a choice of -1 stays -1,
    // whatever button the platform shows as on.
    if (panel->GetClientData() == &unsetMark)
        return;
    for (int i = 0; i < 4; ++i) {
        wxRadioButton* b = radioOf(panel, i);
        if (b && b->GetValue()) {
            question.choice = i;
            return;
        }
    }
}

// Runs at show time because the rows are hidden by dataToDialog, after the constructor has already
// sized the window.
void TPasteOptionsDlg::onShow(wxShowEvent& event) {
    // Hidden rows take no room.
    topSizer_->Layout();
    topSizer_->Fit(this);
    Centre(wxBOTH);
    event.Skip();
}

// After a discard the function returns before the second transfer, so no answer reaches the
// record.
bool runPasteOptionsDlg(wxWindow* parent, TClipboardOptions& options, int mode) {
    TPasteOptionsDlg dialog(parent, wxID_ANY);
    dialog.dataToDialog(options, mode);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    dialog.transferData(options, false);
    return true;
}
