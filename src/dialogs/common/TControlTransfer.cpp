#include "dialogs/common/TControlTransfer.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/numformatter.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include "dialogs/common/TTransferText.h"
#include "foundation/TLogManager.h"
#include "foundation/TStringList.h"
#include "foundation/wx/WxString.h"

namespace {

char16_t gPinnedMark = 0;

TString controlTransferTextOf(const wxTextEntry* control) { return fromWxString(control->GetValue()); }

void setText(wxTextEntry* control, const TString& text) { control->SetValue(toWxString(text)); }

bool refused(const TString& text, const char* what, const std::string& why) {
    if (why.empty())
        logMessage(defaultLog(), logLevelWarning, "\"%s\" is not %s; the previous value was kept.",
                   text.toUtf8().c_str(), what);
    else
        logMessage(defaultLog(), logLevelWarning, "\"%s\" is not %s (%s); the previous value was kept.",
                   text.toUtf8().c_str(), what, why.c_str());
    return false;
}

// read(text, why) answers whether the text was taken; why may get the reason of a refusal.
template <class Read>
bool readOrKeep(const wxTextEntry* control, const char* what, Read read) {
    const TString text = controlTransferTextOf(control);
    std::string why;
    return read(text, &why) || refused(text, what, why);
}

// A control whose own value type is the variable's.
template <class Control, class T>
bool transferOwnValue(Control* control, T* value, bool toVariable) {
    if (toVariable)
        *value = control->GetValue();
    else
        control->SetValue(*value);
    return true;
}

bool transferEntryText(wxTextEntry* control, TString* value, bool toVariable) {
    if (toVariable)
        *value = controlTransferTextOf(control);
    else
        setText(control, *value);
    return true;
}

// A whole number (hex: hexadecimal digits) into *value, else the value is kept.
template <class T>
bool readWholeNumberOrKeep(const wxTextEntry* control, T* value, bool hex) {
    return readOrKeep(control, "a whole number", [value, hex](const TString& text, std::string*) {
        uint32_t v = 0;
        if (!transfertext::readInt(text, hex, v))
            return false;
        *value = static_cast<T>(v);
        return true;
    });
}

}  // namespace

char16_t userDecimalMark() {
    if (gPinnedMark)
        return gPinnedMark;
    const wxChar mark = wxNumberFormatter::GetDecimalSeparator();
    return mark > 0 && mark < 0x10000 ? static_cast<char16_t>(mark) : u'.';
}

void setUserDecimalMarkForTesting(char16_t mark) { gPinnedMark = mark; }

TString readCtrlText(const wxTextEntry* control) {
    return control ? fromWxString(control->GetValue()).trimmed() : TString();
}

bool transferCheckBox(wxCheckBox* control, bool* value, bool toVariable) {
    return transferOwnValue(control, value, toVariable);
}

bool transferSpinInt(wxSpinCtrl* control, int* value, bool toVariable) {
    return transferOwnValue(control, value, toVariable);
}

bool transferText(wxTextCtrl* control, TString* value, bool toVariable) {
    return transferEntryText(control, value, toVariable);
}

void setPathField(wxTextEntry* control, const TString& path) {
    TString shown(path);
    shown.setPathDelim(false);
    control->ChangeValue(toWxString(shown));
}

TString pathFieldText(const wxTextEntry* control) {
    TString path = controlTransferTextOf(control);
    path.setPathDelim(true);
    return path;
}

bool transferPathText(wxTextCtrl* control, TString* path, bool toVariable) {
    if (toVariable)
        *path = pathFieldText(control);
    else
        setPathField(control, *path);
    return true;
}

bool transferComboText(wxComboBox* control, TString* value, bool toVariable) {
    return transferEntryText(control, value, toVariable);
}

bool transferInt(wxTextCtrl* control, int* value, bool toVariable) {
    if (!toVariable) {
        setText(control, TString(*value));
        return true;
    }
    return readWholeNumberOrKeep(control, value, false);
}

bool transferUInt(wxTextCtrl* control, unsigned* value, bool hex, int width, bool toVariable) {
    if (!toVariable) {
        setText(control, transfertext::writeUInt(*value, hex, width));
        return true;
    }
    return readWholeNumberOrKeep(control, value, false);
}

bool transferComboUInt(wxTextEntry* control, unsigned* value, bool hex, bool toVariable) {
    if (!toVariable) {
        setText(control, transfertext::writeComboUInt(*value, hex));
        return true;
    }
    return readWholeNumberOrKeep(control, value, hex);
}

bool transferDouble(wxTextCtrl* control, double* value, int decimals, bool toVariable) {
    if (!toVariable) {
        setText(control, transfertext::writeDecimal(*value, decimals, userDecimalMark()));
        return true;
    }
    return readOrKeep(control, "a number", [value](const TString& text, std::string* why) {
        return transfertext::readDecimal(text, userDecimalMark(), *value, why);
    });
}

bool transferFloat(wxTextCtrl* control, float* value, int decimals, bool toVariable) {
    double d = *value;
    const bool ok = transferDouble(control, &d, decimals, toVariable);
    if (toVariable && ok)
        *value = static_cast<float>(d);
    return ok;
}

bool transferVec3f(wxTextCtrl* x, wxTextCtrl* y, wxTextCtrl* z, float value[3], bool toVariable) {
    const bool okX = transferFloat(x, &value[0], 3, toVariable);
    const bool okY = transferFloat(y, &value[1], 3, toVariable);
    const bool okZ = transferFloat(z, &value[2], 3, toVariable);
    return okX && okY && okZ;
}

bool transferVector(wxTextCtrl* control, TPoint3* value, int decimals, bool toVariable) {
    if (!toVariable) {
        setText(control, transfertext::writeVector(*value, decimals));
        return true;
    }
    return readOrKeep(control, "a point of three numbers", [value](const TString& text, std::string* why) {
        return transfertext::readVector(text, userDecimalMark(), *value, why);
    });
}

bool transferMatrix(wxTextCtrl* control, TMatrix* value, int decimals, bool toVariable) {
    if (!toVariable) {
        setText(control, transfertext::writeMatrix(*value, decimals));
        return true;
    }
    return readOrKeep(control, "an orientation of nine numbers", [value](const TString& text, std::string* why) {
        return transfertext::readMatrix(text, userDecimalMark(), *value, why);
    });
}

bool transferLength(wxTextCtrl* control, TUnitValue* value, bool toVariable) {
    if (!toVariable) {
        setText(control, transfertext::writeLength(*value));
        return true;
    }
    return readOrKeep(control, "a length (a number, optionally followed by \"mm\" or \"%\")",
                      [value](const TString& text, std::string* why) {
                          return transfertext::readLength(text, userDecimalMark(), *value, why);
                      });
}

bool transferStringList(wxTextCtrl* control, TStringList* value, bool toVariable) {
    if (toVariable)
        transfertext::readStringList(controlTransferTextOf(control), *value);
    else
        setText(control, transfertext::writeStringList(*value));
    return true;
}

bool transferChoiceText(wxChoice* control, TString* value, bool toVariable) {
    if (toVariable) {
        const int sel = control->GetSelection();
        *value = sel == wxNOT_FOUND ? TString() : fromWxString(control->GetString(static_cast<unsigned>(sel)));
        return true;
    }
    int found = wxNOT_FOUND;
    for (unsigned i = 0; i < control->GetCount() && found == wxNOT_FOUND; ++i)
        if (fromWxString(control->GetString(i)).compare(*value, true) == 0)
            found = static_cast<int>(i);
    control->SetSelection(found);
    return true;
}

void* getChoiceClientData(wxChoice* control, void* def) {
    const int sel = control->GetSelection();
    if (sel == wxNOT_FOUND || control->GetCount() == 0 || !control->HasClientUntypedData())
        return def;
    return control->GetClientData(static_cast<unsigned>(sel));
}

void selectChoiceByClientData(wxChoice* control, const void* data) {
    if (!control->HasClientUntypedData())
        return;
    for (unsigned i = 0; i < control->GetCount(); ++i)
        if (control->GetClientData(i) == data) {
            control->SetSelection(static_cast<int>(i));
            return;
        }
}
