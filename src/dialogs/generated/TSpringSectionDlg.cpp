#include "dialogs/generated/TSpringSectionDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "dialogs/common/TDialogIcon.h"
#include "dialogs/generated/TGenDlgParts.h"
#include "edit/TEditManagerSession.h"
#include "ldraw/meta/TSpringMetas.h"


TSpringSectionDlg::TSpringSectionDlg(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxDialog(parent, id, tr("Spring section properties"), pos, size, wxDEFAULT_DIALOG_STYLE) {
    top_ = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 2, 0, 0);
    grid->AddGrowableCol(1);
    gendlg::addCaption(this, grid, "Number of windings");
    windings_ = new wxTextCtrl(this, wxID_ANY);
    windings_->SetToolTip(tr("Number of windings around the coil for this section"));
    grid->Add(windings_, 1, wxEXPAND | wxALL, 5);
    gendlg::addCaption(this, grid, "Proportion");
    proportion_ = new wxTextCtrl(this, wxID_ANY);
    proportion_->SetToolTip(tr("Proportion of total spring length to use for this section. Use 0 if you want this "
                               "section thigtly wound)"));
    grid->Add(proportion_, 1, wxEXPAND | wxALL, 5);
    top_->Add(grid, 1, wxEXPAND | wxALL, 5);
    wxButton* accept = gendlg::addButtonRow(this, top_);
    SetSizer(top_);
    top_->Fit(this);
    top_->SetSizeHints(this);

    accept->Bind(wxEVT_BUTTON, &TSpringSectionDlg::onAccept, this);
    Bind(wxEVT_SHOW, &TSpringSectionDlg::onShow, this);
    setDialogIcon(this, TString());
}

TSpringSectionDlg::~TSpringSectionDlg() = default;

void TSpringSectionDlg::setData(TSpringSectionMetaLine* line, TEditManagerSession* session) {
    line_ = line;
    session_ = session;
    TSpringSectionProps props;
    if (line)
        props.initFromLine(*line);
    gendlg::writeDouble(windings_, props.windingCnt);
    gendlg::writeDouble(proportion_, props.proportion);
}

void TSpringSectionDlg::onAccept(wxCommandEvent&) {
    TSpringSectionProps props;
    props.windingCnt = gendlg::readDouble(windings_);
    props.proportion = gendlg::readDouble(proportion_);
    props.applyDefaults();
    if (session_)
        session_->applySpringSectionPropsMutation(props);
    EndModal(wxID_OK);
}

void TSpringSectionDlg::onShow(wxShowEvent& event) {
    if (event.IsShown()) {
        top_->Layout();
        top_->Fit(this);
        Centre(wxBOTH);
    }
    event.Skip();
}

bool runSpringSectionDlg(wxWindow* parent, TSpringSectionMetaLine* line, TEditManagerSession* session) {
    TSpringSectionDlg dialog(parent);
    dialog.setData(line, session);
    return dialog.ShowModal() == wxID_OK;
}
