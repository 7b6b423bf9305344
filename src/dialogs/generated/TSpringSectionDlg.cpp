/*
 * Edits the windings and the proportion of one spring section. loadValues fills props_ from the
 * line and shows it, applyValues reads the fields back into the same props_ and hands it to the
 * session.
 */
#include "dialogs/generated/TSpringSectionDlg.h"

#include <wx/textctrl.h>

#include "dialogs/generated/TGenDlgParts.h"
#include "edit/TEditManagerSession.h"

TSpringSectionDlg::TSpringSectionDlg(wxWindow* parent, TSpringSectionMetaLine* line, TEditManagerSession* session)
    : TPropDlgBuilder(parent, line, session, gendlg::trText("Spring section properties"),
                      TPropDlgFrame::of(TPropDlgFrame::placementNone).fixedTips()) {
    windings_ = addLabelledText(0, 0, gendlg::trText("Number of windings"),
                                gendlg::trText("Number of windings around the coil for this section"), -2);
    proportion_ =
        addLabelledText(0, 1, gendlg::trText("Proportion"),
                        gendlg::trText("Proportion of total spring length to use for this section. Use 0 if you "
                                       "want this section thigtly wound)"),
                        -2);
    rowSizer()->AddGrowableCol(1);
}

void TSpringSectionDlg::loadValues() {
    // Starts from a fresh record, so a line of another type shows the record's initial values and
    // not those of an earlier load.
    props_ = TSpringSectionProps();
    if (auto* section = dynamic_cast<TSpringSectionMetaLine*>(line()))
        props_.initFromLine(*section);
    gendlg::writeDouble(windings_, props_.windingCnt);
    gendlg::writeDouble(proportion_, props_.proportion);
}

void TSpringSectionDlg::applyValues() {
    props_.windingCnt = gendlg::readDouble(windings_);
    props_.proportion = gendlg::readDouble(proportion_);
    // Runs after both fields are read and before the session gets the record, so what is committed
    // is the adjusted record.
    props_.applyDefaults();
    // Without a session the typed values stay in props_ and the model is left alone.
    if (session())
        session()->applySpringSectionPropsMutation(props_);
}

bool runSpringSectionDlg(wxWindow* parent, TSpringSectionMetaLine* line, TEditManagerSession* session) {
    return runPropDialog<TSpringSectionDlg>(parent, line, session);
}
