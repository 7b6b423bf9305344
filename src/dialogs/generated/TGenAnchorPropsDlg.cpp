/*
 * Edits the placement and the cap group of a path anchor, spring point or spring anchor in one
 * dialog, telling the three apart by the meta id of the item's last line. runAnchorPropsDlg turns
 * other lines away, loadData fills the controls, and onAccept hands the result to the session
 * mutation for that id. Changing the group may ask for confirmation first, but the model is
 * untouched until the dialog is accepted.
 */
#include "dialogs/generated/TGenAnchorPropsDlg.h"

#include <wx/choice.h>
#include <wx/gbsizer.h>

#include <cstdint>
#include <optional>

#include "app/TEnvironmentManager.h"
#include "dialogs/common/TDialogLayout.h"
#include "dialogs/common/TListHelpers.h"
#include "dialogs/generated/TGenDialogLogic.h"
#include "dialogs/generated/TGenDlgParts.h"
#include "dialogs/placement/TPlacementFields.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "ldraw/meta/TSpringMetas.h"

namespace {

const char* const kGenAnchorGroupCaptions[] = {"Start", "End"};

// A null line is allowed and gets id 0, so callers can test item.last() directly.
bool genAnchorServed(const TLDLineBase* line) {
    const int id = line ? line->getMetaID() : 0;
    return id == metaPathAnchor || id == metaSpringPoint || id == metaSpringAnchor;
}

int genAnchorGroupOf(const TLDLineBase* line) {
    if (auto* a = dynamic_cast<const TPathAnchorMetaLine*>(line))
        return a->group;
    if (auto* p = dynamic_cast<const TSpringPointMetaLine*>(line))
        return p->group;  // spring anchors too
    return 0;
}

TString genAnchorTitle(const TLDLineBase* line) {
    if (!genAnchorServed(line))
        return TString("?");
    const int id = line->getMetaID();
    return gendlg::trText(id == metaPathAnchor    ? "Path anchor / selection properties"
                          : id == metaSpringPoint ? "Spring point / selection properties"
                                                  : "Spring anchor / selection properties");
}

}  // namespace

TGenAnchorPropsDlg::TGenAnchorPropsDlg(wxWindow* parent, const TSelItem& item, TEditManagerSession* session)
    : TPropDlgBuilder(parent, item.last(), session, genAnchorTitle(item.last()),
                      TPropDlgFrame::of(TPropDlgFrame::placementAlways).fixedTips()),
      item_(&item) {
    group_ = addLabelledChoice(0, 0, gendlg::trText("Group"), gendlg::trText("Cap group this anchor belongs to"), -2);
    rowSizer()->AddGrowableCol(1);
    group_->Bind(wxEVT_CHOICE, &TGenAnchorPropsDlg::onGroupChoice, this);
    Bind(wxEVT_SHOW, &TGenAnchorPropsDlg::onShow, this);
}

void TGenAnchorPropsDlg::loadData(const TSelItem& item, TEditManagerSession*) {
    if (genAnchorServed(line())) {
        loaded_.group = genAnchorGroupOf(line());
        group_->Clear();
        fillChoiceFromTable(group_, loaded_.group, kGenAnchorGroupCaptions, 2);
    }
    initPlacement(placementui::itemMatrix(item), line() ? line()->getDecimals(true) : 6, true);
    // Set last, so that choice events raised while the values are loaded are ignored.
    handleGroup_ = true;
}

void TGenAnchorPropsDlg::onGroupChoice(wxCommandEvent&) {
    if (!handleGroup_ || !genAnchorServed(line()))
        return;
    // The swap question concerns a pair, so it is considered when the subfile holds exactly two
    // lines of this meta; with any other number the choice stands without asking.
    const int lines = countMetaLines(line()->getSubFile(), line()->getMetaID());
    if (lines != 2)
        return;
    // Blocks re-entry while the question is open and the choice is reset.
    handleGroup_ = false;
    const int selected = gendlg::clientOf(group_);
    if (asksSwap(lines, loaded_.group, selected)) {
        TEnvironmentManager* env = environmentManager();
        // Without an environment nobody can be asked, which counts as a no: the choice returns to
        // the loaded group. A yes leaves the picked group for onAccept.
        const bool yes = env && env->confirm(TString("Confirm"), swapQuestion(line()->getMetaID()), 0) == qaYes;
        if (!yes)
            selectChoiceByClientData(group_, reinterpret_cast<void*>(intptr_t(loaded_.group)));
    }
    handleGroup_ = true;
}

void TGenAnchorPropsDlg::onAccept(wxCommandEvent&) {
    applyAndEnd([this](const TMatrix& placed, const TPoint3* centre) {
        TGenAnchorProps props;
        props.group = gendlg::clientOf(group_);
        // Without a session or line nothing is applied.
        if (!session() || !line())
            return;
        switch (line()->getMetaID()) {
        case metaPathAnchor: session()->applyPathAnchorPropsMutation(placed, centre, props.group); break;
        case metaSpringPoint: session()->applySpringPointPropsMutation(placed, centre, props.group); break;
        case metaSpringAnchor: session()->applySpringAnchorPropsMutation(placed, centre, props.group); break;
        default: break;
        }
    });
}

void TGenAnchorPropsDlg::onShow(wxShowEvent& event) { refitShownDialog(this, GetSizer(), event); }

bool runAnchorPropsDlg(wxWindow* parent, const TSelItem& item, TEditManagerSession* session) {
    // Checked before the dialog is built, so an unsupported or missing line returns false with no
    // window shown.
    if (!genAnchorServed(item.last()))
        return false;
    return runPropDialog<TGenAnchorPropsDlg>(parent, item, session);
}
