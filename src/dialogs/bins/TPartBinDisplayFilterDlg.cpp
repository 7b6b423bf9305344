/*
 * Builds and runs the modal dialog that edits one part bin display filter. Values pass between the
 * controls and a settings record through filterIO alone: the constructor fills the controls with
 * it, onAccept reads them back, and the "Options ..." handlers call it with other records. The
 * edited filter therefore keeps its old values until Accept, while the menu entries that store or
 * apply settings act at once and are not undone by Discard. The last two functions run the dialog,
 * through the environment manager when there is one, and install the hook by which part bin
 * windows open it.
 */
#include "dialogs/bins/TPartBinDisplayFilterDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/TAppLifecycle.h"
#include "app/TEnvironmentManager.h"
#include "bins/TPartBin.h"
#include "bins/TPartBinDisplayFilter.h"
#include "bins/TPartBinGrid.h"
#include "bins/TPartBinWindow.h"
#include "dialogs/common/TDialogIcon.h"
#include "foundation/TLogManager.h"
#include "foundation/wx/WxString.h"

namespace {

wxString text(const char* s) { return wxString::FromUTF8(s); }

// A control's window name, caption and tooltip.
struct TFilterDlgRow {
    // All three point at string literals, so the rows can be local arrays in the constructor;
    // text() turns them into wxStrings while the controls are made.
    const char* name;
    const char* caption;
    const char* tip;
};

// A titled column of check boxes, one a row.
wxStaticBoxSizer* newFilterCheckColumn(wxWindow* dialog, const char* title, const TFilterDlgRow* rows, int count,
                                       wxCheckBox** boxes) {
    // The caller's boxes array needs room for count pointers. It receives the check boxes in row
    // order, and filterIO relies on that order to pair each box with its setting.
    auto* column = new wxStaticBoxSizer(wxVERTICAL, dialog, text(title));
    for (int i = 0; i < count; ++i) {
        // The parent is the sizer's static box rather than the dialog, as wx advises for controls
        // that lie inside such a box.
        boxes[i] = new wxCheckBox(column->GetStaticBox(), wxID_ANY, text(rows[i].caption), wxDefaultPosition,
                                  wxDefaultSize, 0, wxDefaultValidator, text(rows[i].name));
        boxes[i]->SetToolTip(text(rows[i].tip));
        column->Add(boxes[i], 0, wxALL, 4);
    }
    return column;
}

}  // namespace

// The filter is held by reference and must outlive the dialog; bin may be null. The controls are
// children of the dialog, so wx deletes them with it and the member pointers own nothing.
TPartBinDisplayFilterDlg::TPartBinDisplayFilterDlg(wxWindow* parent, TPartBinDisplayFilter& filter, TPartBin* bin)
    : wxDialog(parent, wxID_ANY, text("Part bin display filter")), filter_(filter), bin_(bin) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* textRow = new wxBoxSizer(wxHORIZONTAL);
    textRow->Add(new wxStaticText(this, wxID_ANY, text("text"), wxDefaultPosition, wxDefaultSize, 0,
                                  text("ID_STATICTEXT1")),
                 0, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    text_ = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(260, -1), 0, wxDefaultValidator,
                           text("ID_TEXTCTRL1"));
    text_->SetToolTip(text("Enter the text to filter on"));
    textRow->Add(text_, 1, wxALL | wxEXPAND, 4);
    top->Add(textRow, 0, wxALL | wxEXPAND, 4);

    auto* match = new wxStaticBoxSizer(wxVERTICAL, this, text("Match kind"));
    const TFilterDlgRow radios[4] = {
        {"ID_RADIOBUTTON1", "Match any of the words in the given text  (OR)",
         "Items will be included if they have at least one word from the given text in them (OR function)"},
        {"ID_RADIOBUTTON2", "Match all words in the given text  (AND)",
         "Items will be included if they have all words given in the text in them (AND function)"},
        {"ID_RADIOBUTTON5", "Exact (partial) match only",
         "Items will be included if they contain the whole given text"},
        {"ID_RADIOBUTTON3", "Exact (full phrase) match only",
         "Items will be included if they exactly match the whole given text"},
    };
    for (int i = 0; i < 4; ++i) {
        // Only the first button carries wxRB_GROUP; the three after it join its group, so checking
        // one clears the others. The index i is also the match kind that filterIO stores, so
        // reordering these rows would change the meaning of saved settings.
        radios_[i] = new wxRadioButton(match->GetStaticBox(), wxID_ANY, text(radios[i].caption), wxDefaultPosition,
                                       wxDefaultSize, i == 0 ? wxRB_GROUP : 0, wxDefaultValidator,
                                       text(radios[i].name));
        radios_[i]->SetToolTip(text(radios[i].tip));
        match->Add(radios_[i], 0, wxALL, 4);
    }
    top->Add(match, 0, wxALL | wxEXPAND, 4);

    auto* boxes = new wxBoxSizer(wxHORIZONTAL);
    // Row order is a contract with filterIO: tests_[0] to tests_[3] are name, description,
    // keywords and update tag there too, whatever the numbers in the window names say.
    const TFilterDlgRow tests[4] = {
        {"ID_CHECKBOX1", "Name", "Include items when it's (file)name matches the query"},
        {"ID_CHECKBOX2", "Description", "Include items when it's description matches the query"},
        {"ID_CHECKBOX3", "Keywords", "Include items when one of it's keywords matches the query"},
        {"ID_CHECKBOX9", "Update tag", "Include items when it's update tag matches the query"},
    };
    boxes->Add(newFilterCheckColumn(this, "Match on", tests, 4, tests_), 1, wxALL | wxEXPAND, 4);
    // The same contract holds here: includes_[0] to includes_[5] must stay official, unofficial,
    // templates, alias, shortcuts and color, the order in which filterIO lists the flags.
    const TFilterDlgRow includes[6] = {
        {"ID_CHECKBOX4", "Official parts", "Include official part library items"},
        {"ID_CHECKBOX5", "Unofficial parts", "Include unofficial part library items"},
        {"ID_CHECKBOX6", "Templates", "Include template library items"},
        {"ID_CHECKBOX7", "Alias parts", "Include alias (moved etc) part items"},
        {"ID_CHECKBOX10", "Shortcuts", "Include shortcut part items"},
        {"ID_CHECKBOX8", "Color parts", "Include physical color part items"},
    };
    boxes->Add(newFilterCheckColumn(this, "Include", includes, 6, includes_), 1, wxALL | wxEXPAND, 4);
    top->Add(boxes, 0, wxALL | wxEXPAND, 4);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* accept = new wxButton(this, wxID_ANY, text("Accept"), wxDefaultPosition, wxDefaultSize, 0,
                                wxDefaultValidator, text("ID_BUTTON1"));
    accept->SetToolTip(text("Apply changes and close"));
    // With the id wxID_CANCEL, wx turns Escape and the close box into a press of this button, so
    // they end in onDiscard as well.
    auto* discard = new wxButton(this, wxID_CANCEL, text("Discard"));
    discard->SetToolTip(text("Close without saving changes"));
    auto* options = new wxButton(this, wxID_ANY, text("Options ..."), wxDefaultPosition, wxDefaultSize, 0,
                                 wxDefaultValidator, text("ID_BUTTON3"));
    options->SetToolTip(text("Manage default options and general option related stuff"));
    buttons->Add(accept, 0, wxALL, 4);
    buttons->Add(discard, 0, wxALL, 4);
    buttons->AddStretchSpacer(1);
    buttons->Add(options, 0, wxALL, 4);
    top->Add(buttons, 0, wxALL | wxEXPAND, 4);
    SetSizer(top);

    options_.Append(idLoadDefault, text("Load default"));
    options_.Append(idSetAsDefault, text("Set as default"));
    options_.AppendSeparator();
    options_.Append(idApplyToBin, text("Apply to all filters of current bin"));
    options_.Append(idApplyToAll, text("Apply to all filters"));
    options_.AppendSeparator();
    options_.Append(idApplyToAllDefault, text("Apply to all and use as default"));

    accept->Bind(wxEVT_BUTTON, &TPartBinDisplayFilterDlg::onAccept, this);
    discard->Bind(wxEVT_BUTTON, &TPartBinDisplayFilterDlg::onDiscard, this);
    options->Bind(wxEVT_BUTTON, &TPartBinDisplayFilterDlg::onOptions, this);
    // PopupMenu sends the chosen entry's event to the window that shows the menu, so the handlers
    // are bound on the dialog, one for each entry id.
    Bind(wxEVT_MENU, &TPartBinDisplayFilterDlg::onLoadDefault, this, idLoadDefault);
    Bind(wxEVT_MENU, &TPartBinDisplayFilterDlg::onSetAsDefault, this, idSetAsDefault);
    Bind(wxEVT_MENU, &TPartBinDisplayFilterDlg::onApplyToBin, this, idApplyToBin);
    Bind(wxEVT_MENU, &TPartBinDisplayFilterDlg::onApplyToAll, this, idApplyToAll);
    Bind(wxEVT_MENU, &TPartBinDisplayFilterDlg::onApplyToAllDefault, this, idApplyToAllDefault);

    Bind(wxEVT_INIT_DIALOG, &TPartBinDisplayFilterDlg::onInit, this);

    // Has to follow the creation of every control, because filterIO uses the text field, radio
    // buttons and check boxes without testing for null.
    filterIO(true, nullptr);
    text_->SelectAll();
    setDialogIcon(this, TString());
}

void TPartBinDisplayFilterDlg::onInit(wxInitDialogEvent& event) {
    if (wxSizer* top = GetSizer()) {
        Layout();
        top->Fit(this);
        // Makes the fitted size the minimum as well, so the user can't shrink the dialog until
        // controls are cut off.
        top->SetSizeHints(this);
    }
    CentreOnParent();
    // Once shown, the text has the focus with all of it selected (a late focus-in can drop a
    // selection made before the dialog was mapped).
    CallAfter([this] {
        text_->SetFocus();
        text_->SelectAll();
    });
    // Lets wx's own handling of the init event run too, which a bound handler would otherwise
    // replace.
    event.Skip();
}

void TPartBinDisplayFilterDlg::filterIO(bool toControls, TPartBinDisplayFilterSettings* settings) {
    // s is a reference, so reading the controls writes straight into the caller's record or, with
    // null, into the live settings of the filter.
    TPartBinDisplayFilterSettings& s = settings ? *settings : filter_.settings;
    // Radio order on screen: kinds 0, 1, 2, 3 (the third and fourth swap places in their ids).
    if (toControls) {
        // The text belongs to the filter and not to the settings record, so loading defaults
        // leaves what the user typed. ChangeValue, unlike SetValue, sends no text event.
        if (!settings)
            text_->ChangeValue(toWxString(filter_.text()));
        for (int i = 0; i < 4; ++i)
            radios_[i]->SetValue(i == s.kind);
        // Both arrays follow the row order of the constructor, so that index i means the same
        // setting in the record and on screen. For example tests_[2], "Keywords", shows
        // testKeywords.
        bool* tests[4] = {&s.testName, &s.testDescription, &s.testKeywords, &s.testUpdateTag};
        bool* incl[6] = {&s.inclOff, &s.inclUnOff, &s.inclTempl, &s.inclAlias, &s.inclShortCuts, &s.inclCol};
        for (int i = 0; i < 4; ++i)
            tests_[i]->SetValue(*tests[i]);
        for (int i = 0; i < 6; ++i)
            includes_[i]->SetValue(*incl[i]);
        return;
    }
    // The first checked radio button gives the kind: with "Exact (partial) match only" checked, i
    // stops at 2 and s.kind becomes 2. If none is checked, kind stays -1, the error is logged and
    // the record keeps the kind it had, while the check boxes below are still read.
    int kind = -1;
    for (int i = 0; i < 4 && kind < 0; ++i)
        if (radios_[i]->GetValue())
            kind = i;
    if (kind < 0)
        logMessage(defaultLog(), logLevelError,
                   "Should not happen (%s), this should never happen and is probably caused by e.g. out of sync enum handling.",
                   "TPartBinDisplayFilterDlg::filterIO (a)");
    else
        s.kind = kind;
    // The values are passed by position, in the same row order as the pointer arrays above; a new
    // check box has to be added in the constructor, in those arrays and in these calls together.
    s.setTests(tests_[0]->GetValue(), tests_[1]->GetValue(), tests_[2]->GetValue(), tests_[3]->GetValue());
    s.setIncludes(includes_[0]->GetValue(), includes_[1]->GetValue(), includes_[2]->GetValue(),
                  includes_[3]->GetValue(), includes_[4]->GetValue(), includes_[5]->GetValue());
    if (!settings) {
        filter_.settings = s;
        filter_.setText(fromWxString(text_->GetValue()));
    }
}

void TPartBinDisplayFilterDlg::onAccept(wxCommandEvent&) {
    // The order matters: the filter must hold the new text and settings before rebuild() runs on
    // it, and the dialog ends last.
    filterIO(false, nullptr);
    filter_.rebuild();
    EndModal(wxID_OK);
}

// Nothing has to be restored, since the edited filter is written only by onAccept.
void TPartBinDisplayFilterDlg::onDiscard(wxCommandEvent&) { EndModal(wxID_CANCEL); }

void TPartBinDisplayFilterDlg::onOptions(wxCommandEvent&) { PopupMenu(&options_); }

void TPartBinDisplayFilterDlg::onLoadDefault(wxCommandEvent&) {
    // Starts from the record's built-in values, which are what the controls show when there is no
    // global record. Only the controls change here; the filter follows on Accept.
    TPartBinDisplayFilterSettings defaults;
    if (TPartBinDisplayFilterSettings* global = globalDisplayFilterSettings())
        defaults = *global;
    filterIO(true, &defaults);
}

void TPartBinDisplayFilterDlg::onSetAsDefault(wxCommandEvent&) {
    // Writes into the global record in place. The typed text is not part of it, so a default never
    // carries a search text.
    if (TPartBinDisplayFilterSettings* global = globalDisplayFilterSettings())
        filterIO(false, global);
}

void TPartBinDisplayFilterDlg::applyToWindows(bool all) {
    TPartBin* bin = bin_;
    if (!bin)
        return;
    // A record of its own, read once from the controls, so that the windows get what is on screen
    // now even though the edited filter has not been accepted yet.
    TPartBinDisplayFilterSettings settings;
    filterIO(false, &settings);
    if (!all) {
        // Without all, just the bin's last window is reached, and a bin that has none is left
        // alone.
        if (TPartBinWindow* w = bin->lastWindow())
            w->applyFilterSettings(true, true, settings);
        return;
    }
    for (TPartBinWindow* w : bin->windows())
        w->applyFilterSettings(true, true, settings);
}

void TPartBinDisplayFilterDlg::onApplyToBin(wxCommandEvent&) { applyToWindows(false); }
void TPartBinDisplayFilterDlg::onApplyToAll(wxCommandEvent&) { applyToWindows(true); }

void TPartBinDisplayFilterDlg::onApplyToAllDefault(wxCommandEvent& event) {
    // Each call reads the controls for itself. Without a bin the first does nothing, yet the
    // settings still become the default.
    onApplyToAll(event);
    onSetAsDefault(event);
}

bool runPartBinDisplayFilterDlg(wxWindow* parent, TPartBinDisplayFilter& filter, TPartBin* bin) {
    // The dialog lives on the stack of this lambda and is gone before the result is returned. The
    // captures are references, so the lambda must not be kept beyond this call.
    auto run = [&] {
        TPartBinDisplayFilterDlg dlg(parent, filter, bin);
        return dlg.ShowModal() == wxID_OK;
    };
    if (TEnvironmentManager* env = environmentManager())
        return env->runModal(run);
    return run();
}

void installPartBinDialogs(TAppLifecycle& life, const TDialogLinks& links) {
    // Copied so that the hook does not depend on links after this function returns; the main
    // window itself is asked for at each opening.
    std::function<wxWindow*()> parent = links.mainWindow;
    setPartBinDisplayFilterDlg([parent](TPartBinWindow& window) {
        // A view without a top grid has no filter to edit, so the hook answers false and no dialog
        // appears.
        TPartBinGroupGrid* grid = window.currentView().top();
        return grid && runPartBinDisplayFilterDlg(parent(), grid->filter(), window.bin());
    });
    // Clears the hook when the release steps run, and with it the stored copy of the main window
    // function.
    life.addReleaseStep([] { setPartBinDisplayFilterDlg(nullptr); });
}
