// Conversions between TString and the GUI toolkit's string.
#pragma once

#include <wx/string.h>

#include "foundation/TString.h"

wxString toWxString(const TString& text);
// The empty TString when the toolkit string has no UTF-8 form.
TString fromWxString(const wxString& text);

// A text shown to the user, in the user's language where a translation exists.
wxString tr(const char* text);

// Toolkit assertions go to the log instead of a dialog that would stop the program.
void logToolkitAsserts();
