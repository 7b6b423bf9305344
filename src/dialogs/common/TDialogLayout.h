// Layout steps the fixed dialogs share.
#pragma once

#include <wx/defs.h>

class wxFlexGridSizer;
class wxShowEvent;
class wxSizer;
class wxStaticBoxSizer;
class wxStaticText;
class wxWindow;

// On showing, the sizer lays the dialog out again, the dialog is fitted to it and centred on
// both axes; the event goes on.
void refitShownDialog(wxWindow* dialog, wxSizer* sizer, wxShowEvent& event);

// Gives the window its sizer, fits the window to it and takes its minimum size from it.
void setFittedSizer(wxWindow* window, wxSizer* sizer);

// Lays the dialog out, fits it to its sizer and centres it on both axes.
void fitAndCentre(wxWindow* dialog);

// A titled box (its sizer of the orientation) around a grid whose first column holds the labels;
// the other columns grow. The controls of the cells belong to parent().
struct TBoxGrid {
    TBoxGrid(wxWindow* window, const char* caption, int rows, int columns = 2, int border = 4, int orient = wxVERTICAL);

    wxWindow* parent() const;
    wxStaticText* label(const char* caption);
    // A control filling its cell.
    void cell(wxWindow* control);
    // A label and the control after it.
    template <class Control>
    Control* row(const char* caption, Control* control) {
        label(caption);
        cell(control);
        return control;
    }
    // The box with the grid in it, to add to the window's sizer.
    wxStaticBoxSizer* finished();

    wxStaticBoxSizer* box;
    wxFlexGridSizer* grid;
    int border;
};
