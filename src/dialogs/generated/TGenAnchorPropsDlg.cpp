#include "dialogs/generated/TGenAnchorPropsDlg.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include <cstdint>
#include <optional>

#include "app/TEnvironmentManager.h"
#include "dialogs/common/TControlTransfer.h"
#include "dialogs/common/TDialogIcon.h"
#include "dialogs/common/TListHelpers.h"
#include "dialogs/common/TPlacementPanelBase.h"
#include "dialogs/generated/TGenDialogLogic.h"
#include "dialogs/generated/TGenDlgParts.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "ldraw/meta/TSpringMetas.h"


namespace {

const char* const kGroupCaptions[] = {"Start", "End"};

using gendlg::clientOf;

bool servedKind(const TLDLineBase* line) {
    const int id = line ? line->getMetaID() : 0;
    return id == metaPathAnchor || id == metaSpringPoint || id == metaSpringAnchor;
}

int groupOf(const TLDLineBase* line) {
    if (auto* a = dynamic_cast<const TPathAnchorMetaLine*>(line))
        return a->group;
    if (auto* p = dynamic_cast<const TSpringPointMetaLine*>(line))
        return p->group;  // spring anchors too
    return 0;
}

}  // namespace

TGenAnchorPropsDlg::TGenAnchorPropsDlg(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxDialog(parent, id, wxS("?"), pos, size, wxDEFAULT_DIALOG_STYLE) {
    top_ = new wxBoxSizer(wxVERTICAL);
    auto* mainBox = new wxStaticBoxSizer(wxVERTICAL, this, tr("Main"));
    wxWindow* p = mainBox->GetStaticBox();
    auto* grid = new wxFlexGridSizer(1, 2, 0, 0);
    grid->AddGrowableCol(1);
    gendlg::addCaption(p, grid, "Group");
    group_ = new wxChoice(p, wxID_ANY);
    group_->SetToolTip(tr("Cap group this anchor belongs to"));
    grid->Add(group_, 1, wxEXPAND | wxALL, 5);
    mainBox->Add(grid, 1, wxEXPAND, 0);
    top_->Add(mainBox, 0, wxEXPAND | wxALL, 5);

    wxButton* accept = gendlg::addPlacementAndButtons(this, top_, panel_);

    group_->Bind(wxEVT_CHOICE, &TGenAnchorPropsDlg::onGroupChoice, this);
    accept->Bind(wxEVT_BUTTON, &TGenAnchorPropsDlg::onAccept, this);
    Bind(wxEVT_SHOW, &TGenAnchorPropsDlg::onShow, this);
    setDialogIcon(this, TString());
    handleGroup_ = true;
}

void TGenAnchorPropsDlg::loadData(const TSelItem& item, TEditManagerSession* session) {
    session_ = session;
    line_ = item.last();
    if (servedKind(line_)) {
        const char* title = line_->getMetaID() == metaPathAnchor    ? "Path anchor / selection properties"
                            : line_->getMetaID() == metaSpringPoint ? "Spring point / selection properties"
                                                                    : "Spring anchor / selection properties";
        SetTitle(tr(title));
        loadedGroup_ = groupOf(line_);
        group_->Clear();
        fillChoiceFromTable(group_, loadedGroup_, kGroupCaptions, 2);
    }
    TMatrix matrix;
    if (!item.getAbsMatrix(matrix))
        matrix.setIdentity();
    panel_->init(session, matrix, line_ ? line_->getDecimals(true) : 6, true);
}

void TGenAnchorPropsDlg::onGroupChoice(wxCommandEvent&) {
    if (!handleGroup_ || !servedKind(line_))
        return;
    const int lines = countMetaLines(line_->getSubFile(), line_->getMetaID());
    if (lines != 2)
        return;
    handleGroup_ = false;
    const int selected = clientOf(group_);
    if (asksSwap(lines, loadedGroup_, selected)) {
        TEnvironmentManager* env = environmentManager();
        const bool yes = env && env->confirm(TString("Confirm"), swapQuestion(line_->getMetaID()), 0) == qaYes;
        if (!yes)
            selectChoiceByClientData(group_, reinterpret_cast<void*>(intptr_t(loadedGroup_)));
    }
    handleGroup_ = true;
}

void TGenAnchorPropsDlg::onAccept(wxCommandEvent&) {
    panel_->applyValues();
    const int group = clientOf(group_);
    const std::optional<TPoint3> centre = panel_->getCustomCenter();
    const TPoint3* c = centre ? &*centre : nullptr;
    if (session_ && line_) {
        switch (line_->getMetaID()) {
        case metaPathAnchor: session_->applyPathAnchorPropsMutation(panel_->matrix(), c, group); break;
        case metaSpringPoint: session_->applySpringPointPropsMutation(panel_->matrix(), c, group); break;
        case metaSpringAnchor: session_->applySpringAnchorPropsMutation(panel_->matrix(), c, group); break;
        default: break;
        }
    }
    EndModal(wxID_OK);
}

void TGenAnchorPropsDlg::onShow(wxShowEvent& event) {
    if (event.IsShown()) {
        top_->Layout();
        top_->Fit(this);
        Centre(wxBOTH);
    }
    event.Skip();
}

bool runAnchorPropsDlg(wxWindow* parent, const TSelItem& item, TEditManagerSession* session) {
    if (!servedKind(item.last()))
        return false;
    TGenAnchorPropsDlg dialog(parent);
    dialog.loadData(item, session);
    return dialog.ShowModal() == wxID_OK;
}
