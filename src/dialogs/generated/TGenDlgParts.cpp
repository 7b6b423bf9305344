/*
 * Gives the path and spring dialogs one way to move numbers, lengths and colour codes between
 * controls and variables, and ties a page to the lifetime of its window. The colour functions
 * share the caller's hexShown flag, which records the base of the text now in the field.
 */
#include "dialogs/generated/TGenDlgParts.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/textctrl.h>
#include <wx/window.h>

#include "dialogs/common/TControlTransfer.h"
#include "dialogs/generated/TGenDialogLogic.h"
#include "foundation/wx/WxString.h"
#include "ldraw/model/TGenPropsPage.h"

namespace gendlg {

void writeDouble(wxTextCtrl* field, double value) { transferDouble(field, &value, 3, false); }

double readDouble(wxTextCtrl* field) {
    double value = 0;
    // A failed transfer counts as 0, whatever it left in the variable.
    if (!transferDouble(field, &value, 3, true))
        value = 0;
    return value;
}

int readInt(wxTextCtrl* field) {
    int value = 0;
    if (!transferInt(field, &value, true))
        value = 0;
    return value;
}

void writeLength(wxTextCtrl* field, const TUnitValue& value) {
    // The transfer takes a pointer it could write through, so it gets a copy.
    TUnitValue v = value;
    transferLength(field, &v, false);
}

TUnitValue readLength(wxTextCtrl* field, const TUnitValue& start) {
    return readLengthText(fromWxString(field->GetValue()), start);
}

void transferColorField(wxTextCtrl* field, wxCheckBox* hex, bool& hexShown, unsigned& code, bool toVariable) {
    if (toVariable) {
        code = parseColorText(fromWxString(field->GetValue()), hexShown);
    } else {
        hexShown = hex->GetValue();
        field->ChangeValue(toWxString(colorText(code, hexShown)));
    }
}

wxTextCtrl* newTextField(wxWindow* parent, const char* tip) {
    auto* field = new wxTextCtrl(parent, wxID_ANY);
    field->SetToolTip(tr(tip));
    return field;
}

wxChoice* newChoiceField(wxWindow* parent, const char* tip) {
    auto* choice = new wxChoice(parent, wxID_ANY);
    choice->SetToolTip(tr(tip));
    return choice;
}

void reformatColorField(wxTextCtrl* field, wxCheckBox* hex, bool& hexShown) {
    unsigned code = 0;
    // The read must come first, while hexShown still has the old base. Ticking the box over "16"
    // reads decimal 16 and then shows "00000010".
    transferColorField(field, hex, hexShown, code, true);
    transferColorField(field, hex, hexShown, code, false);
}

void trackPagePanel(TGenPropsPage& page, wxWindow* window) {
    page.panel = window;
    // The notebook destroys the panel with its dialog: forget it then.
    window->Bind(wxEVT_DESTROY, [&page, window](wxWindowDestroyEvent& e) {
        // Destroy events of child windows also travel up to this handler, so the source is
        // compared. The second test keeps a newer panel from being forgotten. The page is captured
        // by reference and must outlive the window.
        if (e.GetEventObject() == window && page.panel == window)
            page.panel = nullptr;
        e.Skip();
    });
}

}  // namespace gendlg
