#include "dialogs/common/TDialogLayout.h"

#include <wx/sizer.h>
#include <wx/window.h>

void refitShownDialog(wxWindow* dialog, wxSizer* sizer, wxShowEvent& event) {
    if (event.IsShown()) {
        sizer->Layout();
        sizer->Fit(dialog);
        dialog->Centre(wxBOTH);
    }
    event.Skip();
}

void fitAndCentre(wxWindow* dialog) {
    dialog->Layout();
    dialog->Fit();
    dialog->Centre(wxBOTH);
}
