/*
 * Shows the name, layers and placement of a selected group and applies them through the editing
 * session. dataToDialog must run before the dialog is shown, since it sets the group, the session
 * and the placement panel that onAccept works with. Items that are not a group, and groups of kind
 * skCapGroup, have name and layers locked. onAccept validates the name before it hands everything
 * to the session in a single call, so a refused name changes nothing in the group.
 */
#include "dialogs/structure/TGroupPropsDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/TEnvironmentManager.h"
#include "dialogs/common/TAcceptDiscardRow.h"
#include "dialogs/common/TDialogIcon.h"
#include "dialogs/common/TDialogLayout.h"
#include "dialogs/common/TPlacementPanelBase.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "edit/TGroupLayers.h"
#include "edit/TSelGroupSet.h"
#include "foundation/wx/WxString.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDSubFile.h"


namespace {

void groupMessage(const char* text) {
    if (TEnvironmentManager* env = environmentManager())
        env->showMessage(TString(text), TString());
}

}  // namespace

TGroupPropsDlg::TGroupPropsDlg(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxDialog(parent, id, tr("Group / selection properties"), pos, size, wxDEFAULT_DIALOG_STYLE) {
    top_ = new wxBoxSizer(wxVERTICAL);
    TBoxGrid mainBox(this, "Main", 2, 2, 5, wxHORIZONTAL);
    nameLabel_ = mainBox.label("Name");
    name_ = new wxTextCtrl(mainBox.parent(), wxID_ANY);
    mainBox.cell(name_);
    layersLabel_ = mainBox.label("Layers");
    layers_ = new wxTextCtrl(mainBox.parent(), wxID_ANY);
    layers_->SetToolTip(tr("Group layer(s) in wich this group is visible (e.g. \"1,2,3\")"));
    mainBox.cell(layers_);
    top_->Add(mainBox.finished(), 0, wxEXPAND | wxALL, 5);

    panel_ = addPlacementBox(this, top_);

    const TAcceptDiscardRow buttons = newAcceptDiscardRow(this, kFixedButtonTips, wxID_OK, false);
    accept_ = buttons.accept;
    top_->Add(buttons.row, 0, wxALL, 5);
    SetSizer(top_);

    // onAccept does not call Skip, so a refused entry leaves the dialog open and only its own
    // EndModal closes it.
    accept_->Bind(wxEVT_BUTTON, &TGroupPropsDlg::onAccept, this);
    // Bound on the dialog and not on a button: the click travels up from the Discard button as a
    // command event.
    Bind(wxEVT_BUTTON, &TGroupPropsDlg::onDiscard, this, wxID_CANCEL);
    Bind(wxEVT_SHOW, &TGroupPropsDlg::onShow, this);
    setDialogIcon(this, TString());
    top_->Fit(this);
}

void TGroupPropsDlg::dataToDialog(const TSelItem& item, TEditManagerSession* session) {
    // Null both for an item with nothing nested and for a nested object of another type. onAccept
    // later takes null as "nothing to apply".
    group_ = dynamic_cast<TSelGroupSet*>(item.nested);
    session_ = session;
    const bool anchor = !group_ || group_->kind() == skCapGroup;
    name_->ChangeValue(group_ ? toWxString(group_->name()) : wxString());
    // The text for locked items is for display only; onAccept keeps the stored mask for them and
    // does not parse this field.
    layers_->ChangeValue(anchor ? tr("All of them") : toWxString(layersToText(TLayerMask(group_->layers()))));
    for (wxWindow* w : {static_cast<wxWindow*>(nameLabel_), static_cast<wxWindow*>(name_),
                        static_cast<wxWindow*>(layersLabel_), static_cast<wxWindow*>(layers_)})
        w->Enable(!anchor);
    // A group item: its group's main line placed through the item's own path.
    TMatrix matrix, inner, chain;
    // There are three outcomes. A nested item with a main line combines that line's matrix with
    // the item's own, or with identity if the item has none. A nested item without a main line
    // starts from identity. A plain item uses its own matrix, or identity if that fails.
    if (item.nested && item.nested->getMainItemMatrix(inner)) {
        if (!item.getAbsMatrix(chain))
            chain.setIdentity();
        matrix.mul(inner, chain);
    } else if (item.nested || !item.getAbsMatrix(matrix)) {
        matrix.setIdentity();
    }
    // Six decimals apply unless the session leads to a file, whose own setting for model files
    // then takes over.
    int decimals = 6;
    TLDSubFile* subFile = session ? session->subFile() : nullptr;
    if (subFile && subFile->file())
        decimals = subFile->file()->docSettings().numbers.modelFileDecCnt;
    panel_->init(session, matrix, decimals, true);
}

void TGroupPropsDlg::onAccept(wxCommandEvent&) {
    // Closing with wxID_CANCEL makes runGroupPropsDlg return false, so the caller does not take
    // this for a change.
    if (!group_) {
        EndModal(wxID_CANCEL);
        return;
    }
    // Brings the panel's entered values into its matrix, so it has to come before matrix() is read
    // below.
    panel_->applyValues();
    const bool anchor = group_->kind() == skCapGroup;
    // A locked group keeps its stored name and layers, so the disabled fields cannot alter them.
    TString name = anchor ? group_->name() : fromWxString(name_->GetValue());
    uint32_t layers = group_->layers();
    if (!anchor) {
        // The definition line trims its values and has no escape for its brackets.
        name.trim();
        if (name.findFirstOf(u"[]") >= 0) {
            groupMessage("The group name can not hold \"[\" or \"]\".");
            return;
        }
        // The field is free text such as "1,2,3", which becomes a bit mask. Text that yields no
        // layer gives 0 and is replaced by mask 1.
        layers = TLayerMask::fromText(fromWxString(layers_->GetValue())).bits;
        if (layers == 0)
            layers = 1;  // the file cannot hold a group on no layer
    }
    TGroupManager* groups = groupManager();
    // Without a group manager the uniqueness test is skipped and the name is accepted as typed.
    if (groups && !groups->isGroupNameUnique(name, session_, group_)) {
        groupMessage("The group name must be unique within the subfile.");
        return;
    }
    // Held in a local so that the pointer passed below stays valid during the call. Null tells the
    // session that no custom centre was set.
    const std::optional<TPoint3> centre = panel_->getCustomCenter();
    if (session_)
        session_->applyGroupProps(group_, name, layers, panel_->matrix(), centre ? &*centre : nullptr);
    EndModal(wxID_OK);
}

void TGroupPropsDlg::onDiscard(wxCommandEvent&) { EndModal(wxID_CANCEL); }

void TGroupPropsDlg::onShow(wxShowEvent& event) { refitShownDialog(this, top_, event); }

bool runGroupPropsDlg(wxWindow* parent, const TSelItem& item, TEditManagerSession* session) {
    TGroupPropsDlg dialog(parent, wxID_ANY);
    dialog.dataToDialog(item, session);
    return dialog.ShowModal() == wxID_OK;
}
