/*
 * Carries values between dialog variables and wx controls, in the direction given by one flag.
 * Controls whose value cannot be invalid go through transferWith(), which always succeeds.
 * Numbers, points, matrices and lengths go through transferAsText(): their text is parsed on
 * reading, and a refusal passes through readOrKeep() to refused(), which logs it and gives the
 * false that the caller sees. The choice functions and the string list work on their controls
 * directly. The only state kept between calls is the pinned decimal mark.
 */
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

// Zero means not pinned, so userDecimalMark() asks the toolkit.
char16_t gPinnedMark = 0;

TString controlTransferTextOf(const wxTextEntry* control) { return fromWxString(control->GetValue()); }

// SetValue() also sends a text-changed event, so handlers bound to the control run while the
// dialog is being filled.
void setText(wxTextEntry* control, const TString& text) { control->SetValue(toWxString(text)); }

// Always returns false, so that readOrKeep() can use the call as its own result. An empty reason
// selects the message without brackets.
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
    // The || makes the warning depend on the read: refused() runs only when the text was not
    // taken.
    return read(text, &why) || refused(text, what, why);
}

// Moves the value between the variable and the control: read answers the control's value, show
// puts one into it.
template <class Control, class T, class Read, class Show>
bool transferWith(Control* control, T* value, bool toVariable, Read read, Show show) {
    if (toVariable)
        *value = read(control);
    else
        show(control, *value);
    return true;
}

// A control whose own value type is the variable's.
template <class Control, class T>
bool transferOwnValue(Control* control, T* value, bool toVariable) {
    return transferWith(
        control, value, toVariable, [](Control* c) { return c->GetValue(); },
        [](Control* c, const T& v) { c->SetValue(v); });
}

bool transferEntryText(wxTextEntry* control, TString* value, bool toVariable) {
    return transferWith(control, value, toVariable, controlTransferTextOf, setText);
}

// A value in its text form: write() gives the text to show; read takes the control's text back
// as readOrKeep does, refusing what is not what.
template <class Write, class Read>
bool transferAsText(wxTextEntry* control, bool toVariable, const char* what, Write write, Read read) {
    // Only one of the two callables runs: write() is never called while reading, and read is never
    // called while showing.
    if (toVariable)
        return readOrKeep(control, what, read);
    setText(control, write());
    return true;
}

// The reading of a whole number (hex: hexadecimal digits) into *value.
template <class T>
auto wholeNumberReader(T* value, bool hex) {
    // Captures the pointer, not the number, so the caller's variable must outlive the reader. It
    // is written only after the parse succeeded, which is what keeps the old value on a refusal.
    return [value, hex](const TString& text, std::string*) {
        uint32_t v = 0;
        if (!transfertext::readInt(text, hex, v))
            return false;
        *value = static_cast<T>(v);
        return true;
    };
}

}  // namespace

char16_t userDecimalMark() {
    if (gPinnedMark)
        return gPinnedMark;
    const wxChar mark = wxNumberFormatter::GetDecimalSeparator();
    // wxChar can be wider than 16 bits, so a mark that does not fit in char16_t, or a zero one,
    // falls back to a point; a comma (44) passes unchanged.
    return mark > 0 && mark < 0x10000 ? static_cast<char16_t>(mark) : u'.';
}

void setUserDecimalMarkForTesting(char16_t mark) { gPinnedMark = mark; }

TString readCtrlText(const wxTextEntry* control) {
    // A null control reads as empty text; the transfer functions below have no such check and need
    // a real control.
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
    // Works on a copy, so the caller's path keeps its separators. The false here and the true in
    // pathFieldText() are the two halves of one conversion and must stay opposite.
    TString shown(path);
    shown.setPathDelim(false);
    // Unlike SetValue(), ChangeValue() sends no text-changed event.
    control->ChangeValue(toWxString(shown));
}

TString pathFieldText(const wxTextEntry* control) {
    TString path = controlTransferTextOf(control);
    path.setPathDelim(true);
    return path;
}

bool transferPathText(wxTextCtrl* control, TString* path, bool toVariable) {
    return transferWith(control, path, toVariable, pathFieldText, setPathField);
}

bool transferComboText(wxComboBox* control, TString* value, bool toVariable) {
    return transferEntryText(control, value, toVariable);
}

bool transferInt(wxTextCtrl* control, int* value, bool toVariable) {
    return transferAsText(
        control, toVariable, "a whole number", [value] { return TString(*value); }, wholeNumberReader(value, false));
}

bool transferUInt(wxTextCtrl* control, unsigned* value, bool hex, int width, bool toVariable) {
    return transferAsText(
        control, toVariable, "a whole number", [=] { return transfertext::writeUInt(*value, hex, width); },
        wholeNumberReader(value, false));
}

bool transferComboUInt(wxTextEntry* control, unsigned* value, bool hex, bool toVariable) {
    // The same hex flag goes to the writer and the reader, so digits shown as hexadecimal are also
    // read as hexadecimal.
    return transferAsText(
        control, toVariable, "a whole number", [=] { return transfertext::writeComboUInt(*value, hex); },
        wholeNumberReader(value, hex));
}

bool transferDouble(wxTextCtrl* control, double* value, int decimals, bool toVariable) {
    // The mark is looked up when the text is written or read, not stored, so a change of the
    // pinned mark takes effect on the next call.
    return transferAsText(
        control, toVariable, "a number",
        [=] { return transfertext::writeDecimal(*value, decimals, userDecimalMark()); },
        [value](const TString& text, std::string* why) {
            return transfertext::readDecimal(text, userDecimalMark(), *value, why);
        });
}

bool transferFloat(wxTextCtrl* control, float* value, int decimals, bool toVariable) {
    // Goes through a double so that transferDouble() does the text work. When showing, d brings
    // the value in; when reading, it is copied back only after success, so a refused text leaves
    // the float exactly as it was.
    double d = *value;
    const bool ok = transferDouble(control, &d, decimals, toVariable);
    if (toVariable && ok)
        *value = static_cast<float>(d);
    return ok;
}

bool transferVec3f(wxTextCtrl* x, wxTextCtrl* y, wxTextCtrl* z, float value[3], bool toVariable) {
    // All three fields are transferred before the results are combined. Chaining the calls with &&
    // would stop at the first bad field, leaving later ones unread and their warnings unlogged.
    // With "1", "x", "3" in the fields, elements 0 and 2 are stored, element 1 stays and the
    // answer is false.
    const bool okX = transferFloat(x, &value[0], 3, toVariable);
    const bool okY = transferFloat(y, &value[1], 3, toVariable);
    const bool okZ = transferFloat(z, &value[2], 3, toVariable);
    return okX && okY && okZ;
}

bool transferVector(wxTextCtrl* control, TPoint3* value, int decimals, bool toVariable) {
    return transferAsText(
        control, toVariable, "a point of three numbers", [=] { return transfertext::writeVector(*value, decimals); },
        [value](const TString& text, std::string* why) {
            return transfertext::readVector(text, userDecimalMark(), *value, why);
        });
}

bool transferMatrix(wxTextCtrl* control, TMatrix* value, int decimals, bool toVariable) {
    return transferAsText(
        control, toVariable, "an orientation of nine numbers",
        [=] { return transfertext::writeMatrix(*value, decimals); },
        [value](const TString& text, std::string* why) {
            return transfertext::readMatrix(text, userDecimalMark(), *value, why);
        });
}

bool transferLength(wxTextCtrl* control, TUnitValue* value, bool toVariable) {
    return transferAsText(
        control, toVariable, "a length (a number, optionally followed by \"mm\" or \"%\")",
        [value] { return transfertext::writeLength(*value); },
        [value](const TString& text, std::string* why) {
            return transfertext::readLength(text, userDecimalMark(), *value, why);
        });
}

bool transferStringList(wxTextCtrl* control, TStringList* value, bool toVariable) {
    // Any text is taken as a list, so there is no refusal to report.
    if (toVariable)
        transfertext::readStringList(controlTransferTextOf(control), *value);
    else
        setText(control, transfertext::writeStringList(*value));
    return true;
}

bool transferChoiceText(wxChoice* control, TString* value, bool toVariable) {
    if (toVariable) {
        // The test must come before the cast: wxNOT_FOUND is -1 and would become a huge item
        // index.
        const int sel = control->GetSelection();
        *value = sel == wxNOT_FOUND ? TString() : fromWxString(control->GetString(static_cast<unsigned>(sel)));
        return true;
    }
    int found = wxNOT_FOUND;
    // The loop ends at the first match. Without one, found stays wxNOT_FOUND, which clears the
    // selection, and reading the control afterwards gives an empty text.
    for (unsigned i = 0; i < control->GetCount() && found == wxNOT_FOUND; ++i)
        if (fromWxString(control->GetString(i)).compare(*value, true) == 0)
            found = static_cast<int>(i);
    control->SetSelection(found);
    return true;
}

void* getChoiceClientData(wxChoice* control, void* def) {
    const int sel = control->GetSelection();
    // Asking for untyped client data is valid only when the control's items carry it, hence the
    // check before GetClientData().
    if (sel == wxNOT_FOUND || control->GetCount() == 0 || !control->HasClientUntypedData())
        return def;
    return control->GetClientData(static_cast<unsigned>(sel));
}

void selectChoiceByClientData(wxChoice* control, const void* data) {
    // Without untyped data nothing can match, and the selection stays as it is.
    if (!control->HasClientUntypedData())
        return;
    for (unsigned i = 0; i < control->GetCount(); ++i)
        if (control->GetClientData(i) == data) {
            control->SetSelection(static_cast<int>(i));
            return;
        }
}
