#include "dialogs/placement/TPlacementFields.h"

#include <wx/button.h>
#include <wx/textctrl.h>

#include <cmath>

#include "dialogs/common/TControlTransfer.h"
#include "dialogs/common/TTransferText.h"
#include "foundation/wx/WxString.h"

namespace placementui {


void writeField(wxTextCtrl* field, double value, int decimals) {
    if (!std::isfinite(value))
        value = 0;
    field->ChangeValue(toWxString(transfertext::writeDecimal(value, decimals, userDecimalMark())));
}

double readField(wxTextCtrl* field) {
    double v = 0;
    if (!transfertext::readDecimal(fromWxString(field->GetValue()).trimmed(), userDecimalMark(), v) || !std::isfinite(v))
        return 0;
    return v;
}

void writePoint(wxTextCtrl* const fields[3], const TPoint3& p, int decimals) {
    writeField(fields[0], p.x, decimals);
    writeField(fields[1], p.y, decimals);
    writeField(fields[2], p.z, decimals);
}

TPoint3 readPoint(wxTextCtrl* const fields[3]) {
    return TPoint3(readField(fields[0]), readField(fields[1]), readField(fields[2]));
}

wxTextCtrl* newField(wxWindow* parent, const char* tip, const char* name) {
    auto* f = new wxTextCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                             wxDefaultValidator, wxString::FromUTF8(name));
    f->SetToolTip(tr(tip));
    return f;
}

wxButton* newAcceptButton(wxWindow* parent, const char* tip) {
    auto* b = new wxButton(parent, wxID_OK, tr("Accept"));
    b->SetToolTip(tr(tip));
    b->SetDefault();
    return b;
}

wxButton* newDiscardButton(wxWindow* parent, const char* tip) {
    auto* b = new wxButton(parent, wxID_CANCEL, tr("Discard"));
    b->SetToolTip(tr(tip));
    return b;
}

}  // namespace placementui
