// Control ids of the dialogs laid out in advance. Each such module takes its ids once, while the
// program starts, one call per id in its declaration order, and names them after the controls
// ("ID_BUTTON1", "ID_TEXTCTRL1", ...). The ids come from the toolkit's automatic range, so they
// never meet its reserved ids (wxID_OK, wxID_CANCEL and the rest), and a dialog may bind those
// and its own ids side by side. Dialogs built in code take new ids when they are constructed.
#pragma once

#include <wx/defs.h>

#include <vector>

struct TDialogIdRecord {
    const char* module;
    const char* control;
    wxWindowID id;
};

// A new id for the module's control, recorded; meant for the initialiser of a module's constant.
wxWindowID takeDialogId(const char* module, const char* control);

// Every id taken so far, in the order taken.
const std::vector<TDialogIdRecord>& dialogIdRecords();
