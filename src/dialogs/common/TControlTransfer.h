// Moving a dialog's values between its variables and its wx controls: one function per kind of
// control and value, one direction flag. toVariable false writes the variable into the control
// (when the dialog opens), true reads the control into the variable (when the user accepts).
//
// Every function answers false when, reading, the control holds no valid value: the variable
// keeps its value and a warning naming the text is logged, so the dialog can refuse to close.
// Decimals shown by transferDouble and transferFloat use the user's decimal mark as the
// toolkit reports it; points, orientations and lengths are written with ".". Reading accepts
// ".", "," and the user's mark everywhere (the text forms are in TTransferText.h).
#pragma once

#include "foundation/TMatrix.h"
#include "foundation/TString.h"
#include "foundation/TUnitValue.h"
#include "foundation/TVector.h"

class TStringList;
class wxCheckBox;
class wxChoice;
class wxComboBox;
class wxSpinCtrl;
class wxTextCtrl;
class wxTextEntry;

// The user's decimal mark as the toolkit's number formatter reports it.
char16_t userDecimalMark();
// Tests pin the mark; 0 gives the toolkit's own back.
void setUserDecimalMarkForTesting(char16_t mark);

// The control's text with blanks, tabs, CR and LF cut at both ends.
TString readCtrlText(const wxTextEntry* control);

bool transferCheckBox(wxCheckBox* control, bool* value, bool toVariable);
bool transferSpinInt(wxSpinCtrl* control, int* value, bool toVariable);
bool transferText(wxTextCtrl* control, TString* value, bool toVariable);
bool transferComboText(wxComboBox* control, TString* value, bool toVariable);
// A path field: the user sees and types "/", the variable keeps the program's own separator.
void setPathField(wxTextEntry* control, const TString& path);
TString pathFieldText(const wxTextEntry* control);
bool transferPathText(wxTextCtrl* control, TString* path, bool toVariable);
bool transferInt(wxTextCtrl* control, int* value, bool toVariable);
// hex: written as "#" and upper-case digits padded to width.
bool transferUInt(wxTextCtrl* control, unsigned* value, bool hex, int width, bool toVariable);
// hex: written as eight upper-case digits without prefix, read as hexadecimal.
bool transferComboUInt(wxTextEntry* control, unsigned* value, bool hex, bool toVariable);
bool transferDouble(wxTextCtrl* control, double* value, int decimals, bool toVariable);
bool transferFloat(wxTextCtrl* control, float* value, int decimals, bool toVariable);
// Three fields, each with three decimals; a field that is no number keeps its element.
bool transferVec3f(wxTextCtrl* x, wxTextCtrl* y, wxTextCtrl* z, float value[3], bool toVariable);
bool transferVector(wxTextCtrl* control, TPoint3* value, int decimals, bool toVariable);
// Only the orientation is exchanged; reading resets the translation.
bool transferMatrix(wxTextCtrl* control, TMatrix* value, int decimals, bool toVariable);
bool transferLength(wxTextCtrl* control, TUnitValue* value, bool toVariable);
bool transferStringList(wxTextCtrl* control, TStringList* value, bool toVariable);
// Writing selects the first item equal to the text ignoring case, or none; reading gives the
// selected item's text, empty when none is selected.
bool transferChoiceText(wxChoice* control, TString* value, bool toVariable);

// The selected item's client data; def when nothing is selected.
void* getChoiceClientData(wxChoice* control, void* def);
// Selects the first item carrying the data; the selection stays when none does.
void selectChoiceByClientData(wxChoice* control, const void* data);

template <class T>
bool transferChoiceData(wxChoice* control, T** value, T* def, bool toVariable) {
    if (toVariable)
        *value = static_cast<T*>(getChoiceClientData(control, const_cast<void*>(static_cast<const void*>(def))));
    else
        selectChoiceByClientData(control, *value);
    return true;
}
