/*
 * Lets the user arrange submenus and toolbuttons by moving items between an available list and a
 * menubar list on each of two pages. The model holds the items and their selection, and the four
 * list boxes only mirror it under the same list numbers. A button changes the model and then
 * refresh rebuilds the boxes, while a click in a box goes the other way through readSelection. The
 * shared counter updating_ mutes the box and filter handlers while the code itself changes the
 * controls. Accept hands the model to the onAccept callback before the dialog ends.
 */
#include "dialogs/common/TMenuBarCfgDlg.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <initializer_list>

#include "dialogs/common/TDialogIcon.h"
#include "foundation/wx/WxString.h"

namespace {

using L = TMenuBarCfgLists;

// One entry of a button column. The number is the button's slot in buttons_; for a gap only the
// null caption counts and the other fields are ignored.
struct TMenuBarCfgButtonSpec {
    int which;
    const char* caption;  // null: a gap
    const char* hint;
    const char* name;
};

// Raises a counter for the length of a scope and lowers it on every way out. Being a count and not
// a flag, it lets scopes nest: the inner one ending takes 2 back to 1, and handlers stay muted
// until the outer one ends.
struct MenuDepth {
    explicit MenuDepth(int& d) : d_(d) { ++d_; }
    ~MenuDepth() { --d_; }
    int& d_;
};

}  // namespace

TMenuBarCfgDlg::TMenuBarCfgDlg(wxWindow* parent, TMenuBarCfgLists& lists,
                               std::function<void(TMenuBarCfgLists&)> loadDefaults)
    : wxDialog(parent, wxID_ANY, wxGetTranslation(wxS("Menubar configuration")), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE, wxS("id")),
      model_(lists),
      loadDefaults_(std::move(loadDefaults)) {
    // Stores each button in its slot as it is made. The handlers bound further down and
    // updateButtons reach the buttons through these slots, so each slot must be filled first.
    auto makeButton = [this](wxWindow* parent, int which, const char* caption, const char* hint, const char* name,
                             wxWindowID id = wxID_ANY) {
        buttons_[which] = new wxButton(parent, id, wxGetTranslation(wxString::FromUTF8(caption)), wxDefaultPosition,
                                       wxDefaultSize, 0, wxDefaultValidator, wxString::FromUTF8(name));
        buttons_[which]->SetToolTip(wxGetTranslation(wxString::FromUTF8(hint)));
        return buttons_[which];
    };
    // The slot number is also the model's list number, which is what lets readSelection and
    // refresh treat all four boxes alike. Extended selection allows several rows to be moved at
    // once.
    auto makeList = [this](wxWindow* parent, int which, const char* hint, const char* name, long extra) {
        lists_[which] = new wxListBox(parent, wxID_ANY, wxDefaultPosition, wxSize(350, 250), 0, nullptr,
                                      wxLB_EXTENDED | extra, wxDefaultValidator, wxString::FromUTF8(name));
        lists_[which]->SetMinSize(wxSize(350, 250));
        lists_[which]->SetToolTip(wxGetTranslation(wxString::FromUTF8(hint)));
        lists_[which]->Bind(wxEVT_LISTBOX, [this, which](wxCommandEvent&) {
            // Only the buttons are updated after a user's click. A full refresh would empty and
            // refill the very box being clicked in.
            if (updating_ == 0) {
                readSelection(which);
                updateButtons();
            }
        });
        return lists_[which];
    };
    // A page's column of buttons, top down; a gap stretches.
    const TMenuBarCfgButtonSpec gap{0, nullptr, nullptr, nullptr};
    // Creates the buttons in the order of the entries, which also sets their tab order. Gaps share
    // the spare height, so the groups between them spread over the column.
    auto makeButtonColumn = [&makeButton](wxWindow* page, std::initializer_list<TMenuBarCfgButtonSpec> specs) {
        auto* column = new wxBoxSizer(wxVERTICAL);
        for (const TMenuBarCfgButtonSpec& spec : specs) {
            if (spec.caption)
                column->Add(makeButton(page, spec.which, spec.caption, spec.hint, spec.name), 0, wxALL | wxEXPAND, 5);
            else
                column->AddStretchSpacer();
        }
        return column;
    };
    auto* main = new wxFlexGridSizer(2, 1, 0, 0);
    main->AddGrowableCol(0);
    // Only the first row grows, so extra height goes to the notebook and the footer keeps its own.
    main->AddGrowableRow(0);
    pages_ = new wxNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, wxS("ID_NOTEBOOK1"));

    auto* menus = new wxPanel(pages_, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, wxS("ID_PANEL1"));
    auto* menuRow = new wxFlexGridSizer(1, 3, 0, 0);
    menuRow->AddGrowableRow(0);
    menuRow->Add(makeList(menus, L::availMenus, "Available submenus that can be placed on the menubar.",
                          "ID_LISTBOX1", 0),
                 1, wxALL | wxEXPAND, 5);
    menuRow->Add(makeButtonColumn(menus, {{bMenuAdd, ">>>", "Add selected items to the menubar", "ID_BUTTON3"},
                                          {bMenuRemove, "<<<", "Remove the selected items from the menubar",
                                           "ID_BUTTON4"},
                                          gap,
                                          {bMenuClear, "Clear", "Clear all items on currently on the menubar",
                                           "ID_BUTTON5"},
                                          gap,
                                          {bMenuUp, "Move up", "Move selection up", "ID_BUTTON12"},
                                          {bMenuDown, "Move down", "Move selection down", "ID_BUTTON13"}}),
                 1, wxALL | wxEXPAND, 5);
    menuRow->Add(makeList(menus, L::barMenus, "Submenus displayed on the menubar.", "ID_LISTBOX2", 0), 1,
                 wxALL | wxEXPAND, 5);
    menus->SetSizer(menuRow);
    pages_->AddPage(menus, wxGetTranslation(wxS("Submenus")), true);

    auto* tools = new wxPanel(pages_, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, wxS("ID_PANEL3"));
    auto* toolRow = new wxFlexGridSizer(1, 3, 0, 0);
    toolRow->AddGrowableRow(0);
    auto* left = new wxBoxSizer(wxVERTICAL);
    auto* filterRow = new wxFlexGridSizer(1, 2, 0, 0);
    filterRow->AddGrowableCol(1);
    filterRow->Add(new wxStaticText(tools, wxID_ANY, wxGetTranslation(wxS("Filter")), wxDefaultPosition, wxDefaultSize,
                                    0, wxS("ID_STATICTEXT1")),
                   0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    filter_ = new wxTextCtrl(tools, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER,
                             wxDefaultValidator, wxS("ID_TEXTCTRL1"));
    filter_->SetToolTip(wxGetTranslation(wxS("Filter the available items on the given text.")));
    filterRow->Add(filter_, 1, wxALL | wxEXPAND, 5);
    left->Add(filterRow, 0, wxEXPAND);
    left->Add(makeList(tools, L::availTools, "Available items that can be used as toolbuttons on the menubar.",
                       "ID_LISTBOX3", wxLB_HSCROLL),
              1, wxALL | wxEXPAND, 5);
    toolRow->Add(left, 1, wxEXPAND);
    toolRow->Add(makeButtonColumn(tools, {{bToolAdd, ">>>", "Add selected items to the menubar", "ID_BUTTON6"},
                                          {bToolRemove, "<<<", "Remove the selected items from the menubar",
                                           "ID_BUTTON7"},
                                          gap,
                                          {bToolSep, "Add sep", "Add separator, can be used to group tools",
                                           "ID_BUTTON9"},
                                          {bToolClear, "Clear", "Clear all items on currently on the menubar",
                                           "ID_BUTTON8"},
                                          gap,
                                          {bToolUp, "Move up", "Move selection up", "ID_BUTTON10"},
                                          {bToolDown, "Move down", "Move selection down", "ID_BUTTON11"}}),
                 1, wxALL | wxEXPAND, 5);
    toolRow->Add(makeList(tools, L::barTools, "Toolbuttons displayed on the menubar.", "ID_LISTBOX4", wxLB_HSCROLL), 1,
                 wxALL | wxEXPAND, 5);
    tools->SetSizer(toolRow);
    pages_->AddPage(tools, wxGetTranslation(wxS("Toolbuttons")));
    main->Add(pages_, 1, wxALL | wxEXPAND, 5);

    auto* footer = new wxBoxSizer(wxHORIZONTAL);
    // Accept uses the stock id wxID_OK, but its handler below doesn't skip the event, so the
    // default handling of wxDialog doesn't run as well.
    footer->Add(makeButton(this, bAccept, "Accept", "Apply changes and close", "ID_BUTTON1", wxID_OK), 2,
                wxALL | wxALIGN_CENTER_VERTICAL, 5);
    buttons_[bAccept]->SetDefault();
    // No handler is bound for Discard: wxDialog itself ends a modal dialog on wxID_CANCEL, and
    // onAccept isn't called on that path.
    footer->Add(makeButton(this, bDiscard, "Discard", "Close without saving changes", "wxID_CANCEL", wxID_CANCEL), 2,
                wxALL | wxALIGN_CENTER_VERTICAL, 5);
    footer->Add(makeButton(this, bDefaults, "Load default", "Load the default menubar configuration", "ID_BUTTON14"), 2,
                wxALL | wxALIGN_CENTER_VERTICAL, 5);
    main->Add(footer, 1, wxALL | wxEXPAND, 5);
    SetSizerAndFit(main);

    // Binds an action that changes the model and redraws everything after it, so the actions below
    // needn't touch the list boxes. The function is captured by value because it must outlive this
    // constructor.
    auto on = [this](int which, std::function<void()> fn) {
        buttons_[which]->Bind(wxEVT_BUTTON, [this, fn](wxCommandEvent&) {
            fn();
            refresh();
        });
    };
    // In these calls the third argument is true for moves onto the menubar and false for moves
    // back. The last one is true for the Clear buttons, which are enabled without any selection.
    on(bMenuAdd, [this] { model_.moveItems(L::availMenus, L::barMenus, true, false); });
    on(bMenuRemove, [this] { model_.moveItems(L::barMenus, L::availMenus, false, false); });
    on(bMenuClear, [this] { model_.moveItems(L::barMenus, L::availMenus, false, true); });
    on(bMenuUp, [this] { model_.moveSelection(L::barMenus, true); });
    on(bMenuDown, [this] { model_.moveSelection(L::barMenus, false); });
    on(bToolAdd, [this] { model_.moveItems(L::availTools, L::barTools, true, false); });
    // The filter is emptied first, in both the box and the model, so the removed items return to
    // an unfiltered list. The refresh that follows shows both changes.
    on(bToolRemove, [this] {
        clearFilter();
        model_.moveItems(L::barTools, L::availTools, false, false);
    });
    on(bToolSep, [this] { model_.addSeparator(); });
    on(bToolClear, [this] { model_.moveItems(L::barTools, L::availTools, false, true); });
    on(bToolUp, [this] { model_.moveSelection(L::barTools, true); });
    on(bToolDown, [this] { model_.moveSelection(L::barTools, false); });
    // The order matters: the model is cleared and the filter text emptied before the loader fills
    // the lists. Without a loader the lists stay as clear leaves them.
    on(bDefaults, [this] {
        model_.clear();
        {
            // ChangeValue sends no text event, and the raised counter would mute the filter
            // handler in any case.
            MenuDepth d(updating_);
            filter_->ChangeValue(wxString());
        }
        if (loadDefaults_)
            loadDefaults_(model_);
    });
    // The callback runs while the dialog still exists, and only then is the modal loop told to
    // end. An unset callback is allowed; the result is still wxID_OK.
    buttons_[bAccept]->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (onAccept)
            onAccept(model_);
        EndModal(wxID_OK);
    });
    // Runs on each change of the text, so the available tools narrow while the user types. The
    // counter check ignores changes made by the code.
    filter_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
        if (updating_ > 0)
            return;
        model_.applyFilter(fromWxString(filter_->GetValue()));
        refresh();
    });
    setDialogIcon(this, TString());
    // The boxes are still empty here; this first refresh fills them from the model and sets the
    // initial button states.
    refresh();
}

// Size and position are worked out again at each showing, before the window appears. Hiding skips
// this and goes straight to the base class.
bool TMenuBarCfgDlg::Show(bool show) {
    if (show) {
        GetSizer()->Layout();
        Fit();
        Centre(wxBOTH);
    }
    return wxDialog::Show(show);
}

// Empties the filter without redrawing, so the caller must refresh afterwards, as the wrapper
// around the button actions does. An empty box returns early and leaves the model untouched.
void TMenuBarCfgDlg::clearFilter() {
    if (filter_->GetValue().empty())
        return;
    {
        MenuDepth d(updating_);
        filter_->ChangeValue(wxString());
    }
    // The text handler doesn't run for this change, so the model has to be told directly that the
    // filter is gone.
    model_.applyFilter(TString());
}

// Copies the state of every row, since one click with Shift can change many. Row i of the box
// stands for item i of the model, so after a change in the model's items refresh must run before
// this is called again.
void TMenuBarCfgDlg::readSelection(int list) {
    for (int i = 0; i < static_cast<int>(lists_[list]->GetCount()); ++i)
        model_.setSelected(list, i, lists_[list]->IsSelected(i));
}

// Rebuilds all four boxes from the model. The counter stays raised throughout, so an event from a
// half-filled box can't write a partial selection back into the model.
void TMenuBarCfgDlg::refresh() {
    MenuDepth d(updating_);
    for (int l = 0; l < L::listCount; ++l) {
        wxListBox* box = lists_[l];
        box->Freeze();
        box->Clear();
        const std::vector<TMenuBarCfgItem>& items = model_.items(l);
        for (const TMenuBarCfgItem& item : items)
            box->Append(toWxString(item.text));
        // Selects only after all the rows exist. Restoring the model's selection keeps the moved
        // rows selected, so Move up can be pressed several times in a row.
        for (int i = 0; i < static_cast<int>(items.size()); ++i)
            if (items[static_cast<size_t>(i)].selected)
                box->SetSelection(i);
        box->Thaw();
    }
    updateButtons();
}

// Derives the button states from the model and not from the boxes, so readSelection must have run
// after a click. Add and Remove need a selection, while Clear needs only a non-empty menubar list.
// The separator, default and closing buttons are not handled here and stay enabled.
void TMenuBarCfgDlg::updateButtons() {
    buttons_[bMenuAdd]->Enable(model_.selectedCount(L::availMenus) > 0);
    buttons_[bMenuRemove]->Enable(model_.selectedCount(L::barMenus) > 0);
    buttons_[bMenuClear]->Enable(!model_.items(L::barMenus).empty());
    buttons_[bMenuUp]->Enable(model_.canMoveUp(L::barMenus));
    buttons_[bMenuDown]->Enable(model_.canMoveDown(L::barMenus));
    buttons_[bToolAdd]->Enable(model_.selectedCount(L::availTools) > 0);
    buttons_[bToolRemove]->Enable(model_.selectedCount(L::barTools) > 0);
    buttons_[bToolClear]->Enable(!model_.items(L::barTools).empty());
    buttons_[bToolUp]->Enable(model_.canMoveUp(L::barTools));
    buttons_[bToolDown]->Enable(model_.canMoveDown(L::barTools));
}

// The callback is set between construction and ShowModal, which is early enough because only the
// Accept handler uses it. The call blocks until the dialog closes, and closing it in any way other
// than Accept returns false.
bool runMenuBarCfgDlg(wxWindow* parent, TMenuBarCfgLists& lists, std::function<void(TMenuBarCfgLists&)> loadDefaults,
                      std::function<void(const TMenuBarCfgLists&)> onAccept) {
    TMenuBarCfgDlg dlg(parent, lists, std::move(loadDefaults));
    dlg.onAccept = std::move(onAccept);
    return dlg.ShowModal() == wxID_OK;
}
