/*
 * Fills, reads and commits two property dialogs whose records hold small enumerated choices, a
 * rotation shown as nine numbers and, for the mirror record, a name, a centre and a flag. One
 * transfer method per dialog moves values both ways: loadValues runs it towards the controls, and
 * applyValues runs it back into a fresh record that goes to commitItem inside a mutation. The line
 * itself is not written here. The controls exist once buildRows has run, so that call must come
 * first.
 */
#include "dialogs/meta/THintsMetaDlg.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/textctrl.h>

#include "dialogs/common/TControlTransfer.h"
#include "dialogs/common/TTransferText.h"
#include "edit/TMetaPropsMutations.h"
#include "foundation/wx/WxString.h"
#include "ldraw/meta/TLDHintsMetaLine.h"
#include "ldraw/meta/TMirrorInfoMetaLine.h"

namespace {

// The position of a caption is the value stored in the record: "yes" is 1 and "no" is 2 here.
// Reordering these tables would change the meaning of stored values, and normalizeMirrorKind
// relies on "static" being index 2.
const char* const fakeSeamCaptions[3] = {"def", "yes", "no"};
const char* const baseFlipCaptions[4] = {"none", "X", "Y", "Z"};
const char* const counterPartCaptions[3] = {"self", "auto", "static"};
const char* const identityText = "1 0 0 0 1 0 0 0 1";


// An empty selection reads as 0, the first caption, so the record does not receive wxNOT_FOUND,
// which is -1.
int selected(const wxChoice* choice) { return choice->GetSelection() == wxNOT_FOUND ? 0 : choice->GetSelection(); }

// A value outside the list leaves the choice as it stands, since wxChoice::SetSelection needs a
// valid index.
void select(wxChoice* choice, int value) {
    if (value >= 0 && value < int(choice->GetCount()))
        choice->SetSelection(value);
}

// The 3x3 part as nine numbers; text that reads as no matrix keeps the value.
void transferOrientation(wxTextCtrl* field, TMatrix& value, int decimals, bool toControls) {
    if (toControls) {
        field->ChangeValue(toWxString(transfertext::writeMatrix(value, decimals)));
        return;
    }
    TMatrix read;
    if (transfertext::readMatrix(fromWxString(field->GetValue()), userDecimalMark(), read))
        value.setRotFrom(read);
}

wxTextCtrl* wide(wxTextCtrl* field) {
    field->SetMinSize(wxSize(320, -1));
    return field;
}

}  // namespace

// ---- hints

void THintsMetaDlg::buildRows() {
    fakeSeam_ = addLabelledChoice(0, 0, TString("Fake seam"),
                                  TString("Override fake seam handling in exports for this part."), -2);
    for (const char* caption : fakeSeamCaptions)
        fakeSeam_->Append(tr(caption));
    binOri_ = wide(addLabelledText(0, 1, TString("Bin orientation"),
                                   TString("Part bin thumbnail orientation correction (3x3 LDraw matrix)."), -2));
    // The button replaces the text alone; the matrix reaches the record when Accept reads the
    // field.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { binOri_->ChangeValue(tr(identityText)); },
         addButton(TString("Reset ori"), TString("Reset the bin matrix.")));
}

void THintsMetaDlg::transfer(TPartHints& hints, bool toControls) {
    if (toControls)
        select(fakeSeam_, hints.fakeSeam);
    else
        hints.fakeSeam = selected(fakeSeam_);
    transferOrientation(binOri_, hints.binOri, line()->getDecimals(true), toControls);
}

void THintsMetaDlg::loadValues() {
    TPartHints hints;
    hints.assign(static_cast<TLDHintsMetaLine*>(line()));
    transfer(hints, true);
}

void THintsMetaDlg::setInitialFocus() { fakeSeam_->SetFocus(); }

// The record starts from assign(nullptr), not from the line, and the two controls then fill it;
// the mutation receives the line along with the new record.
void THintsMetaDlg::applyValues() {
    TPartHints hints;
    hints.assign(nullptr);
    transfer(hints, false);
    commitItem(std::make_unique<THintsPropsMutation>(static_cast<TLDHintsMetaLine*>(line()), hints));
}

// ---- mirror info

void normalizeMirrorKind(TMirrorInfo& info) {
    // The name decides: a name with kind 0 or 1 gives 2, no name with kind 2 gives 0, and no name
    // with kind 1 stays 1.
    if (!info.counterPartName.isEmpty())
        info.counterPartKind = 2;
    else if (info.counterPartKind == 2)
        info.counterPartKind = 0;
}

void TMirrorInfoMetaDlg::buildRows() {
    baseFlip_ =
        addLabelledChoice(0, 0, TString("Base flip"),
                          TString("Axis to use for the initial mirror flip, use an symetric side if possible ."), -2);
    for (const char* caption : baseFlipCaptions)
        baseFlip_->Append(tr(caption));
    kind_ = addLabelledChoice(0, 1, TString("Counterpart kind"),
                              TString("Determns how the counter part is assigned/looked for."), -2);
    for (const char* caption : counterPartCaptions)
        kind_->Append(tr(caption));
    name_ = addLabelledText(0, 2, TString("Counterpart name"),
                            TString("Reference name of LDraw part to use when kind is set to \"static\"."), -2);
    centre_ = addLabelledText(0, 3, TString("Center"), TString("(x y z) center to use with the counter part."), -2);
    orientation_ =
        wide(addLabelledText(0, 4, TString("Orientation"),
                             TString("3x3 LDraw matrix used to rotate the counter part before mirroring."), -2));
    addStaticText(0, 5, TString("inheritable"));
    inheritable_ = addCheckBox(1, 5, TString(),
                               TString("Controls if direct descendends can inherit this meta if they have none of their own.."),
                               -1, 2);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { orientation_->ChangeValue(tr(identityText)); },
         addButton(TString("Reset ori"), TString("Reset the correction matrix.")));
}

void TMirrorInfoMetaDlg::transfer(TMirrorInfo& info, bool toControls) {
    const int decimals = line()->getDecimals(true);
    if (toControls) {
        select(baseFlip_, info.baseFlip);
        select(kind_, info.counterPartKind);
        name_->ChangeValue(toWxString(info.counterPartName));
        centre_->ChangeValue(toWxString(transfertext::writeVector(info.posCor, decimals)));
        inheritable_->SetValue(info.inheritable);
    } else {
        info.baseFlip = selected(baseFlip_);
        info.counterPartKind = selected(kind_);
        info.counterPartName = fromWxString(name_->GetValue());
        // A centre that does not parse leaves posCor as the record was created, while the other
        // fields are still taken over.
        TPoint3 centre;
        if (transfertext::readVector(fromWxString(centre_->GetValue()), userDecimalMark(), centre))
            info.posCor = centre;
        info.inheritable = inheritable_->GetValue();
    }
    transferOrientation(orientation_, info.oriCor, decimals, toControls);
}

void TMirrorInfoMetaDlg::loadValues() {
    TMirrorInfo info = static_cast<TMirrorInfoMetaLine*>(line())->mirrorInfo;
    transfer(info, true);
}

void TMirrorInfoMetaDlg::setInitialFocus() { kind_->SetFocus(); }

void TMirrorInfoMetaDlg::applyValues() {
    auto* meta = static_cast<TMirrorInfoMetaLine*>(line());
    // The new record takes its owner from the line's present one; the controls supply the values.
    TMirrorInfo info(meta->mirrorInfo.owner);
    transfer(info, false);
    // This must follow the transfer, which copies name and kind separately: with "self" chosen and
    // a name typed, the record would otherwise hold kind 0 beside that name.
    normalizeMirrorKind(info);
    commitItem(std::make_unique<TMirrorInfoMutation>(meta, info));
}

// The second template argument is the class the line must have; the static casts in the dialog
// rely on that check having passed.
bool runHintsMetaDlg(wxWindow* parent, TLDLineBase* line, TEditManagerSession* session) {
    return runMetaLineDlg<THintsMetaDlg, TLDHintsMetaLine>(parent, line, session, TString("Hints properties"));
}

bool runMirrorInfoMetaDlg(wxWindow* parent, TLDLineBase* line, TEditManagerSession* session) {
    return runMetaLineDlg<TMirrorInfoMetaDlg, TMirrorInfoMetaLine>(parent, line, session,
                                                                   TString("Mirror info properties"));
}
