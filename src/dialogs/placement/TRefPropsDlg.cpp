/*
 * Shows a reference line's name, colour and placement and sends them back to the session in a
 * single call. dataToDialog fills the controls, and onAccept reads name and colour again through
 * the same transfer methods, which work in either direction by a flag. hexShown_ remembers in
 * which notation the colour text was last written.
 */
#include "dialogs/placement/TRefPropsDlg.h"

#include <wx/checkbox.h>
#include <wx/gbsizer.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <optional>

#include "dialogs/placement/TPlacementFields.h"
#include "dialogs/placement/TPlacementLogic.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "foundation/wx/WxString.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDRefLine.h"
#include "ldraw/model/TLDSubFile.h"

// item is kept by address and read again in loadValues, so it must outlive that call. refLine_ is
// null when the item's last element is no reference line.
TRefPropsDlg::TRefPropsDlg(wxWindow* parent, const TSelItem& item, TEditManagerSession* session)
    : TPropDlgBuilder(parent, item.last(), session, fromWxString(tr("Reference / selection properties")),
                      TPropDlgFrame::of(TPropDlgFrame::placementAlways).fixedTips().okAccept().fixedButtons()),
      refLine_(dynamic_cast<TLDRefLine*>(item.last())),
      item_(&item) {
    name_ = addLabelledText(0, 0, fromWxString(tr("Reference")),
                            fromWxString(tr("Name of part to be placed at given location")), -2);
    // The colour field and its hexadecimal switch share one cell.
    addStaticText(0, 1, fromWxString(tr("Color number")));
    addCustom(
        placementui::newColorRow(this, "Color code of color to use", wxALIGN_CENTER_VERTICAL | wxRIGHT, color_, hex_),
        1, 1);
    rowSizer()->AddGrowableCol(1);
    // The buttons sit at the left, as wide as their captions.
    footerSizer()->AddStretchSpacer(1);

    hex_->Bind(wxEVT_CHECKBOX, &TRefPropsDlg::onHexToggle, this);
}

void TRefPropsDlg::dataToDialog(const TSelItem& item, TEditManagerSession*) {
    partLevel_ = refLine_ && refLine_->isInPartSession();
    // Without a reference line the defaults stay: an empty name and colour 16.
    TRefDlgProps props;
    if (refLine_) {
        refLine_->getRefName(props.name);
        props.colorCode = uint32_t(refLine_->colorCode());
    }
    transferProps(props, false);
    const int decimals = refLine_ ? refLine_->getDecimals(true) : 6;
    initPlacement(placementui::itemMatrix(item), decimals, !partLevel_);
}

void TRefPropsDlg::transferProps(TRefDlgProps& props, bool toValues) {
    if (toValues) {
        props.name = fromWxString(name_->GetValue());
        transferColorCode(props.colorCode, true);
        return;
    }
    name_->ChangeValue(toWxString(props.name));
    // Set before the colour text is written, since transferColorCode takes the notation from this
    // box. Code 16 leaves it clear; 0x2FF0000 is above 0x1FFFFFF and ticks it.
    hex_->SetValue(props.colorCode > 0x1FFFFFFu);
    transferColorCode(props.colorCode, false);
}

void TRefPropsDlg::transferColorCode(uint32_t& code, bool toVariable) {
    if (!toVariable) {
        hexShown_ = hex_->GetValue();
        color_->ChangeValue(toWxString(colorCodeText(code, hexShown_)));
        return;
    }
    code = readColorCode(fromWxString(color_->GetValue()), hexShown_);
}

void TRefPropsDlg::onHexToggle(wxCommandEvent&) {
    // The box has already changed but the text has not: reading uses the old hexShown_, writing
    // then takes over the new state. Read by the box instead, a decimal 16 would count as
    // hexadecimal, which is 22.
    uint32_t code = 0;
    transferColorCode(code, true);
    transferColorCode(code, false);
}

void TRefPropsDlg::onAccept(wxCommandEvent&) {
    applyAndEnd([this](const TMatrix& placed, const TPoint3* centre) {
        TRefDlgProps props;
        transferProps(props, true);
        if (session())
            session()->applyLDRefPropsMutation(props.name, placed, int(props.colorCode), centre, partLevel_);
    });
}
