/*
 * Edits the kind and the three angles of a step line, and exchanges the angles with an editing
 * view or the clipboard. The controls hold the working state: each action reads them into a
 * temporary TRotStepInfo through transfer, changes or uses it, and writes it back where needed.
 * Only applyValues commits a mutation for the line, so sampling and pasting stay provisional until
 * then. The view comes from a source function set from outside through setStepViewSource.
 */
#include "dialogs/meta/TStepMetaDlg.h"

#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include <utility>

#include "app/TEnvironmentManager.h"
#include "dialogs/common/TControlTransfer.h"
#include "dialogs/common/TTransferText.h"
#include "edit/TEditSettings.h"
#include "edit/TMetaPropsMutations.h"
#include "foundation/wx/WxString.h"
#include "ldraw/meta/TLDStepMetaLine.h"
#include "ldraw/model/TLDStepList.h"
#include "ldraw/model/TLDSubFile.h"
#include "ldraw/meta/TLDVocabulary.h"

namespace {

// The function-local static is created on first use, so the source can be set during start-up
// without depending on the initialisation order of other files.
std::function<TStepViewLink*()>& viewSource() {
    static std::function<TStepViewLink*()> source;
    return source;
}

// Asks the source again on each call instead of keeping the pointer, so a view that has since
// closed is not remembered here. Null means that no source is set or that it has no view to offer.
TStepViewLink* lastUsedView() { return viewSource() ? viewSource()() : nullptr; }

}  // namespace

// Replaces the earlier source; an empty function switches sampling and applying off.
void setStepViewSource(std::function<TStepViewLink*()> source) { viewSource() = std::move(source); }

TStepMetaDlg::TStepMetaDlg(wxWindow* parent, TLDLineBase* line, TEditManagerSession* session, const TString& title)
    : TMetaLineDlg(parent, line, session, title), menu_(std::make_unique<wxMenu>()) {
    // Fresh ids keep the two menu commands apart from the dialog's other controls, as the handlers
    // below are bound by id.
    const wxWindowID copyId = wxWindow::NewControlId();
    const wxWindowID pasteId = wxWindow::NewControlId();
    menu_->Append(copyId, tr("Copy angles"));
    menu_->Append(pasteId, tr("Paste angles"));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { copyAngles(); }, copyId);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { pasteAngles(); }, pasteId);
    // The dialog's own surface only: controls keep their own menus.
    Bind(wxEVT_RIGHT_UP, &TStepMetaDlg::onRightUp, this);
}

// Defined here, where wxMenu is a complete type, as deleting through the unique_ptr requires.
TStepMetaDlg::~TStepMetaDlg() = default;

void TStepMetaDlg::buildRows() {
    addStaticText(0, 0, TString("Step type"));
    // The 5 must agree with the range test in transfer, which accepts the kinds 0 to 4.
    kind_ = addTableChoice(stepKindCaptions, 5, 1, 0, TString("Normal STEP or ROTSTEP meta."), -2);
    static const char* const labels[3] = {"X angle", "Y angle", "Z angle"};
    static const char* const tips[3] = {"X rotation angle in degrees.", "Y rotation angle in degrees.",
                                        "Z rotation angle in degrees."};
    for (int i = 0; i < 3; ++i) {
        angle_[i] = addLabelledText(0, i + 1, TString(labels[i]), TString(tips[i]), -2);
    }
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { sampleView(); },
         addButton(TString("Sample view"), TString("Get the step rotation angles from the last used editing view.")));
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { applyToView(); },
         addButton(TString("Apply to view"),
                   TString("Apply the resulting absolute step rotation to the last used editing view.")));
}

// The kind is the item's position in the list. A kind outside 0 to 4, such as 7, is shown as item
// 0 and is then also read back as 0. Text that is no number reads as angle 0.
void TStepMetaDlg::transfer(TRotStepInfo& info, bool toControls) {
    double* values[3] = {&info.x, &info.y, &info.z};
    if (toControls) {
        kind_->SetSelection(info.kind >= 0 && info.kind < 5 ? int(info.kind) : 0);
        for (int i = 0; i < 3; ++i)
            angle_[i]->ChangeValue(toWxString(transfertext::writeDecimal(*values[i], 3, userDecimalMark())));
        return;
    }
    info.kind = kind_->GetSelection() == wxNOT_FOUND ? 0 : kind_->GetSelection();
    for (int i = 0; i < 3; ++i) {
        double v = 0;
        *values[i] = transfertext::readDecimal(fromWxString(angle_[i]->GetValue()), userDecimalMark(), v) ? v : 0;
    }
}

void TStepMetaDlg::loadValues() {
    // Works on a copy, since transfer takes a non-const reference. The cast relies on the line
    // type that runStepMetaDlg names.
    TRotStepInfo info = static_cast<TLDStepMetaLine*>(line())->info;
    transfer(info, true);
}

void TStepMetaDlg::setInitialFocus() { kind_->SetFocus(); }

void TStepMetaDlg::applyValues() {
    TRotStepInfo info;
    transfer(info, false);
    commitItem(std::make_unique<TStepPropsMutation>(static_cast<TLDStepMetaLine*>(line()), info));
}

TMatrix TStepMetaDlg::defaultOrientation() {
    TEditSettings* settings = editSettings();
    return settings ? settings->defStepRotOri : TEditSettings::defaultStepRotOri();
}

// Gives the rotation in force ahead of this line, starting from the default orientation. A line
// that belongs to no subfile gets that default unchanged.
TMatrix TStepMetaDlg::rotationBefore() const {
    TMatrix before = defaultOrientation();
    if (const TLDSubFile* subFile = line()->getSubFile())
        subFile->stepList().rotationUpTo(line(), before, false, false);
    return before;
}

void TStepMetaDlg::sampleView() {
    TStepViewLink* view = lastUsedView();
    if (!view)
        return;
    if (view->is2D()) {
        if (TEnvironmentManager* env = environmentManager())
            env->showMessage(TString("Can't sample a 2D view."), TString());
        return;
    }
    TRotStepInfo info;
    // Reads the controls first so that info starts with the chosen kind and not with a default.
    transfer(info, false);
    TMatrix seen = view->orientation();
    // Flips Y and Z between the view's axes and those of the step rotation. The flip is its own
    // inverse, so applyToView uses the same one on the way out.
    seen.scale(1, -1, -1);
    info.setFromMatrices(seen, rotationBefore(), defaultOrientation(), true, 0);
    transfer(info, true);
}

void TStepMetaDlg::applyToView() {
    TStepViewLink* view = lastUsedView();
    if (!view)
        return;
    TRotStepInfo info;
    transfer(info, false);
    // The order counts: the step's rotation goes on top of the earlier one, and the flip to the
    // view's axes comes last.
    TMatrix m = rotationBefore();
    info.apply(m, defaultOrientation());
    m.scale(1, -1, -1);
    view->applyOrientation(m);
}

// Copies what the fields show, as X, Y and Z separated by single spaces, even when it has not been
// accepted yet.
void TStepMetaDlg::copyAngles() {
    TRotStepInfo info;
    transfer(info, false);
    TString text;
    text.appendFloat(info.x, -1, true, true);
    text += TString(" ");
    text.appendFloat(info.y, -1, true, true);
    text += TString(" ");
    text.appendFloat(info.z, -1, true, true);
    if (TEnvironmentManager* env = environmentManager())
        env->copyToClipboard(text);
}

void TStepMetaDlg::pasteAngles() {
    TRotStepInfo info;
    // Loads the current entries before parsing, so whatever parse leaves alone keeps its value
    // when the controls are refilled.
    transfer(info, false);
    TString text;
    if (TEnvironmentManager* env = environmentManager())
        env->getClipboardText(text);
    info.parse(text);
    transfer(info, true);
}

// The event position and PopupMenu both use the dialog's client coordinates, so no conversion is
// needed. The dialog keeps ownership of the menu, which can be shown again.
void TStepMetaDlg::onRightUp(wxMouseEvent& event) { PopupMenu(menu_.get(), event.GetPosition()); }

bool runStepMetaDlg(wxWindow* parent, TLDLineBase* line, TEditManagerSession* session) {
    return runMetaLineDlg<TStepMetaDlg, TLDStepMetaLine>(parent, line, session, TString("Step properties"));
}
