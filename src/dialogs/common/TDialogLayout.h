// Layout steps the fixed dialogs share.
#pragma once

class wxShowEvent;
class wxSizer;
class wxWindow;

// On showing, the sizer lays the dialog out again, the dialog is fitted to it and centred on
// both axes; the event goes on.
void refitShownDialog(wxWindow* dialog, wxSizer* sizer, wxShowEvent& event);

// Lays the dialog out, fits it to its sizer and centres it on both axes.
void fitAndCentre(wxWindow* dialog);
