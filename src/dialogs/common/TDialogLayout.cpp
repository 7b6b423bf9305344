/*
 * Sizes and centres dialogs, and builds captioned boxes holding a grid. A TBoxGrid is filled cell
 * by cell through label() and cell(), then finished() hands over the box for the dialog's sizer.
 */
#include "dialogs/common/TDialogLayout.h"

#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/window.h>

#include "foundation/wx/WxString.h"

void refitShownDialog(wxWindow* dialog, wxSizer* sizer, wxShowEvent& event) {
    if (event.IsShown()) {
        sizer->Layout();
        sizer->Fit(dialog);
        dialog->Centre(wxBOTH);
    }
    // Lets other show handlers, the toolkit's included, see the event.
    event.Skip();
}

void setFittedSizer(wxWindow* window, wxSizer* sizer) {
    window->SetSizer(sizer);
    sizer->Fit(window);
    sizer->SetSizeHints(window);
}

void fitAndCentre(wxWindow* dialog) {
    dialog->Layout();
    dialog->Fit();
    dialog->Centre(wxBOTH);
}

TBoxGrid::TBoxGrid(wxWindow* window, const char* caption, int rows, int columns, int border, int orient)
    : box(new wxStaticBoxSizer(orient, window, tr(caption))),
      grid(new wxFlexGridSizer(rows, columns, 0, 0)),
      border(border) {
    // Column 0 keeps its natural width; with two columns, only column 1 stretches.
    for (int c = 1; c < columns; ++c)
        grid->AddGrowableCol(size_t(c));
}

wxWindow* TBoxGrid::parent() const { return box->GetStaticBox(); }

wxStaticText* TBoxGrid::label(const char* caption) {
    auto* text = new wxStaticText(parent(), wxID_ANY, tr(caption));
    grid->Add(text, 0, wxALIGN_CENTER_VERTICAL | wxALL, border);
    return text;
}

void TBoxGrid::cell(wxWindow* control) { grid->Add(control, 1, wxEXPAND | wxALL, border); }

wxStaticBoxSizer* TBoxGrid::finished() {
    // The grid joins the box only here, so call this exactly once.
    box->Add(grid, 1, wxEXPAND, 0);
    return box;
}
