/*
 * Edits the settings of a path skin line: the donor part with its colour and rotation, the sizes,
 * and how segments are counted, merged and placed. init copies the line into a TSkinDlgProps and
 * transferProps spreads that over the controls; Accept runs the same method the other way and
 * hands the result to the session, so the line itself is not written here. The nine rotation
 * fields are the only store of the edited rotation. The clipboard actions, the mirror and scale
 * warning and Accept all read them through transferRotation, and code that writes them must
 * refresh the warning afterwards.
 */
#include "dialogs/generated/TPathSkinPropsDlg.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/gbsizer.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstdint>

#include "dialogs/common/TControlTransfer.h"
#include "dialogs/common/TDialogLayout.h"
#include "dialogs/common/TListHelpers.h"
#include "dialogs/generated/TGenDialogLogic.h"
#include "dialogs/generated/TGenDlgParts.h"
#include "dialogs/placement/TPlacementFields.h"
#include "edit/TEditManagerSession.h"
#include "foundation/TDynArray.h"
#include "foundation/wx/WxString.h"
#include "ldraw/meta/TPathMetas.h"

namespace {

// transferProps passes the length of each of these tables as a literal (3, 4, 3 and 3), so adding
// a caption means changing the count there too.
const char* const kSkinEdgeCaptions[] = {"Del left, except for the first", "Del right, except for the last",
                                         "Keep all"};
const char* const kSkinCenterCaptions[] = {"Part origin", "Absolute center", "Absolute Y only center",
                                           "Absolute XZ only center"};
const char* const kSkinTypeCaptions[] = {"Static references", "Dynamic references", "Deform donor mesh"};
const char* const kSkinFinalScaleCaptions[] = {"Donor to final segment size", "Segment merge only",
                                               "None (keep final donor size)"};

using gendlg::clientOf;

// The range is 0 to 100. Zero is a real setting in the three fields made here: no group for the
// group id, and no limit for the count and the merge limit.
wxSpinCtrl* skinSpin(wxWindow* parent, const char* tip) {
    auto* s = new wxSpinCtrl(parent, wxID_ANY, wxS("0"), wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0, 100, 0);
    s->SetToolTip(tr(tip));
    return s;
}

}  // namespace

TPathSkinClipCtrl::TPathSkinClipCtrl(TPathSkinPropsDlg* owner)
    : TPosOriClipCtrl(owner, pciOri, true, nullptr), owner_(owner) {}

// The menu's actions are handed to the dialog because the rotation lives in its fields.
void TPathSkinClipCtrl::onAction(const TPosOriClipAction& action) { owner_->onClipAction(action); }

TPathSkinPropsDlg::TPathSkinPropsDlg(wxWindow* parent, TZRVPathSkinMetaLine* meta, TEditManagerSession* session)
    : TPropDlgBuilder(parent, meta, session, gendlg::trText("Path skin properties"),
                      TPropDlgFrame::of(TPropDlgFrame::placementNone).fixedTips().fixedButtons().noRowsBorder()),
      meta_(meta) {
    // Each group of values is a box of its own in a cell of the builder's grid.
    auto place = [this](TBoxGrid& group, int column, int row, int columnSpan) {
        addCustom(group.finished(), column, row, columnSpan);
    };

    // Donor
    TBoxGrid donor(this, "Donor", 2);
    part_ =
        donor.row("Part", gendlg::newTextField(donor.parent(), "Part to be used for placement along the plotted path"));
    donor.label("Color number");
    donor.grid->Add(
        placementui::newColorRow(donor.parent(), "Color code of color to use", wxEXPAND | wxRIGHT, color_, hex_), 1,
        wxEXPAND | wxALL, 4);
    place(donor, 0, 0, 3);

    // Rotation
    TBoxGrid rotation(this, "Rotation", 3, 4);
    const char* rows[3] = {"x-Axis", "Y-Axis", "Z-Axis"};
    const char* tipRows[3] = {"X-Axis", "Y-Axis", "Z-Axis"};
    const char* columns[3] = {"X", "Y", "Z"};
    // r picks the axis and c its component, so rot_[0][2] is the Z value of the X axis.
    // transferRotation relies on this order.
    for (int r = 0; r < 3; ++r) {
        rotation.label(rows[r]);
        for (int c = 0; c < 3; ++c) {
            const std::string tip = std::string(tipRows[r]) + " " + columns[c] + " value";
            rot_[r][c] = gendlg::newTextField(rotation.parent(), tip.c_str());
            rotation.cell(rot_[r][c]);
        }
    }
    place(rotation, 0, 1, 3);

    // Sizes
    TBoxGrid sizes(this, "Sizes", 3);
    wxWindow* p = sizes.parent();
    baseSize_ = sizes.row(
        "Basesize",
        gendlg::newTextField(p, "Base size (If % it will be based upon the native length of the donor part)"));
    segSize_ = sizes.row("Segment size",
                         gendlg::newTextField(p, "Target segment size (If % it will be based upon the basesize)"));
    tolerance_ = sizes.row("Tolerance",
                           gendlg::newTextField(p, "Segment size tolerance while scaling to fit (Using % is allowed)"));
    place(sizes, 0, 2, 1);

    // Segments
    auto* segBox = new wxStaticBoxSizer(wxVERTICAL, this, tr("Segments"));
    // The controls of this group are created as children of the static box, not of the dialog, so
    // p is switched to it before the first one is made.
    p = segBox->GetStaticBox();
    auto* segGrid = new wxGridBagSizer(0, 0);
    // A label and the control after it, which fills its cell.
    auto putRow = [&](const char* caption, auto* control, int r, int c, int span = 1) {
        segGrid->Add(new wxStaticText(p, wxID_ANY, tr(caption)), wxGBPosition(r, c), wxGBSpan(1, 1),
                     wxALIGN_CENTER_VERTICAL | wxALL, 4);
        segGrid->Add(control, wxGBPosition(r, c + 1), wxGBSpan(1, span), wxEXPAND | wxALL, 4);
        return control;
    };
    group_ = putRow("Group id", skinSpin(p, "Group id (use 0 for none)"), 0, 0);
    count_ = putRow("Count", skinSpin(p, "Number of segments (use 0 for unlimited)"), 0, 2);
    maxMerge_ = putRow("Max merge", skinSpin(p, "Limit on merging inline segments (Use 0 for unlimited)"), 1, 0);
    angle_ = putRow(
        "Angle",
        gendlg::newTextField(p,
                             "A sequence of two or more segments will be merged if the angle between the first and "
                             "last one is below this value (in deg). Use 0 for the default."),
        1, 2);
    roll_ = putRow(
        "Roll",
        gendlg::newTextField(p,
                             "A sequence of two or more segments will be merged if the roll angle between the first "
                             "and last one is below this value (in deg). Use 0 for the default."),
        1, 4);
    edges_ = putRow("Edges",
                    gendlg::newChoiceField(
                        p, "What to do with edges in between skin segments. Only used for deform placement method."),
                    2, 0, 3);
    // Columns 1, 3 and 5 hold the controls; the label columns between them keep their natural
    // width.
    for (int c : {1, 3, 5})
        segGrid->AddGrowableCol(size_t(c));
    segBox->Add(segGrid, 1, wxEXPAND, 0);
    addCustom(segBox, 1, 2, 2);

    // Donor center
    TBoxGrid centre(this, "Donor center", 2);
    p = centre.parent();
    center_ = centre.row(
        "Center",
        gendlg::newChoiceField(
            p, "Point in donor part to be used for segment placement (after rotation and basesize scaling)."));
    offset_ = centre.row("Offset", gendlg::newTextField(p, "Offset on above base center pos. mm and % is allowed."));
    place(centre, 0, 3, 1);

    // Donor placement
    TBoxGrid placing(this, "Donor placement", 4);
    p = placing.parent();
    type_ = placing.row("Type", gendlg::newChoiceField(p, "Donor to segment mapping / placement method"));
    // An empty cell stands in for the label, which puts the check box in line with the controls of
    // the other rows.
    placing.grid->AddSpacer(0);
    inline_ = new wxCheckBox(p, wxID_ANY, tr("Inline donor references"));
    inline_->SetToolTip(tr("Removes donor dependency by copying it's type 1 lines instead of referring to the donor "
                           "file it self. Will only be applied if the donor exists entirely out of type 1 lines."));
    placing.cell(inline_);
    finalScale_ = placing.row("Final scale", gendlg::newChoiceField(p, "Final donor scaling"));
    alignment_ = placing.row(
        "Alignment",
        gendlg::newTextField(p,
                             "Alignment of donor (center pos) on segment line. -1 is left, 0 center, 1 right. "
                             "Everything in between is relative)"));
    place(placing, 1, 3, 2);
    rowSizer()->AddGrowableCol(0);
    rowSizer()->AddGrowableCol(1);

    // The warning, centred in the footer after the buttons
    footerSizer()->AddStretchSpacer(1);
    // The text is a placeholder that is not seen: the label starts hidden, and
    // updateRotationWarning sets the real reason before showing it.
    warning_ = new wxStaticText(this, wxID_ANY, wxS("<dyn>"));
    warning_->SetForegroundColour(wxColour(255, 0, 0));
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.SetPointSize(11);
    font.SetStyle(wxFONTSTYLE_NORMAL);
    font.SetWeight(wxFONTWEIGHT_BOLD);
    font.SetUnderlined(false);
    font.SetFamily(wxFONTFAMILY_SWISS);
    warning_->SetFont(font);
    warning_->Hide();
    footerSizer()->Add(warning_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    footerSizer()->AddStretchSpacer(1);

    hex_->Bind(wxEVT_CHECKBOX, &TPathSkinPropsDlg::onHexadecimal, this);
    // The warning is refreshed when a field loses focus and not on each keystroke, so half-typed
    // numbers are not judged.
    for (auto& row : rot_)
        for (wxTextCtrl* f : row)
            f->Bind(wxEVT_KILL_FOCUS, &TPathSkinPropsDlg::onRotationKillFocus, this);
    Bind(wxEVT_SHOW, &TPathSkinPropsDlg::onShow, this);
    clip_ = std::make_unique<TPathSkinClipCtrl>(this);
    clip_->createMenu(TString());
}

TPathSkinPropsDlg::~TPathSkinPropsDlg() = default;

// With a null line the controls stay as they are. The colour code is held as unsigned here and
// turned back into an int in onAccept. The warning is updated last because it is worked out from
// the rotation fields, which transferProps has just filled.
void TPathSkinPropsDlg::init(TZRVPathSkinMetaLine* meta, TEditManagerSession*) {
    meta_ = meta;
    if (!meta_)
        return;
    TSkinDlgProps props;
    meta_->getRefName(props.donor);
    props.colorCode = unsigned(meta_->donCol);
    props.skin = TPathSkinProps(*meta_);
    transferProps(props, false);
    updateRotationWarning();
}

// On Accept, props starts out as a default object and not as a copy of the line. A setting added
// to TPathSkinProps therefore needs a line in both halves, or Accept would pass on its default
// instead of the stored value.
void TPathSkinPropsDlg::transferProps(TSkinDlgProps& props, bool toValues) {
    TPathSkinProps& k = props.skin;
    if (toValues) {
        props.donor = fromWxString(part_->GetValue());
        transferColor(props.colorCode, true);
        transferRotation(k.donOri, true);
        // Zero LDU is handed to each readLength call below, for the three sizes as well as the
        // centre offset.
        const TUnitValue zero(0, unitLdu);
        k.donYSize = gendlg::readLength(baseSize_, zero);
        k.segSize = gendlg::readLength(segSize_, zero);
        k.segSizeTol = gendlg::readLength(tolerance_, zero);
        k.segsCnt = count_->GetValue();
        k.segsGrp = group_->GetValue();
        k.segsMaxMerge = maxMerge_->GetValue();
        k.segsMrgAng = fromWxString(angle_->GetValue()).toDouble(0);
        k.segsMrgRollAng = fromWxString(roll_->GetValue()).toDouble(0);
        k.segsEdgeDelKind = clientOf(edges_);
        k.donCen = clientOf(center_);
        k.donCenYOfs = gendlg::readLength(offset_, zero);
        k.donPlace = clientOf(type_);
        k.donInline = inline_->GetValue();
        k.donFinScale = clientOf(finalScale_);
        k.donYAlign = fromWxString(alignment_->GetValue()).toDouble(0);
        return;
    }
    part_->ChangeValue(toWxString(props.donor));
    // The box is set before the colour is written, since transferColor hands hex_ on together with
    // the field. Setting it from code sends no check box event, so onHexadecimal does not run in
    // between.
    hex_->SetValue(startsHexadecimal(props.colorCode));
    transferColor(props.colorCode, false);
    // transferRotation takes a non-const matrix because it works both ways; the copy keeps this
    // direction from touching props.
    TMatrix ori = k.donOri;
    transferRotation(ori, false);
    gendlg::writeLength(baseSize_, k.donYSize);
    gendlg::writeLength(segSize_, k.segSize);
    gendlg::writeLength(tolerance_, k.segSizeTol);
    group_->SetValue(k.segsGrp);
    count_->SetValue(k.segsCnt);
    maxMerge_->SetValue(k.segsMaxMerge);
    gendlg::writeDouble(angle_, k.segsMrgAng);
    gendlg::writeDouble(roll_, k.segsMrgRollAng);
    edges_->Clear();
    fillChoiceFromTable(edges_, k.segsEdgeDelKind, kSkinEdgeCaptions, 3);
    center_->Clear();
    fillChoiceFromTable(center_, k.donCen, kSkinCenterCaptions, 4);
    inline_->SetValue(k.donInline);
    finalScale_->Clear();
    fillChoiceFromTable(finalScale_, k.donFinScale, kSkinFinalScaleCaptions, 3);
    gendlg::writeLength(offset_, k.donCenYOfs);
    // The list holds 1, the index of "Dynamic references" in kSkinTypeCaptions. Of the four
    // choices filled here, only the type is given such a list.
    TDynArray<int> noDynamic;
    noDynamic.add(1);
    type_->Clear();
    fillChoiceFromTable(type_, k.donPlace, kSkinTypeCaptions, 3, &noDynamic);
    gendlg::writeDouble(alignment_, k.donYAlign);
}

void TPathSkinPropsDlg::transferColor(unsigned& code, bool toVariable) {
    gendlg::transferColorField(color_, hex_, hexShown_, code, toVariable);
}

// Fills either the matrix or the fields, depending on toVariable. Reading starts from the
// identity, because the fields cover only the 3 by 3 rotation part and the remaining elements need
// defined values too.
void TPathSkinPropsDlg::transferRotation(TMatrix& m, bool toVariable) {
    if (toVariable)
        m.setIdentity();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // Each row of fields shows one column of the matrix.
            double& element = m.m[c][r];
            if (toVariable)
                element = fromWxString(rot_[r][c]->GetValue()).toDouble(0);
            else
                gendlg::writeDouble(rot_[r][c], element);
        }
}

// Judges what the fields hold now, including edits not yet accepted. An empty reason from
// rotationWarning means there is nothing to report.
void TPathSkinPropsDlg::updateRotationWarning() {
    TMatrix m;
    transferRotation(m, true);
    const TString reason = rotationWarning(m);
    if (reason.isEmpty()) {
        warning_->Hide();
    } else {
        warning_->SetLabel(toWxString(reason));
        warning_->SetToolTip(tr("The donor rotation is mirrored and/or scaled, this could hurt performance and/or "
                                "portability of the fallback code."));
        warning_->Show();
    }
    // Showing, hiding or relabelling changes the space the text needs, so the footer is laid out
    // again to keep it centred between its two stretch spacers.
    footerSizer()->Layout();
}

// Copy takes the rotation from the fields, so it includes edits that are not yet accepted. Paste
// and reset change the fields only, and the line stays as it was until Accept.
void TPathSkinPropsDlg::onClipAction(const TPosOriClipAction& action) {
    if (action.doCopy) {
        TMatrix m;
        transferRotation(m, true);
        TPosOriClipCtrl::copyMatrix(m, action, -1);
    } else if (action.doPaste) {
        TMatrix m;
        // A failed paste leaves both the fields and the warning untouched.
        if (!TPosOriClipCtrl::pasteMatrix(m, action))
            return;
        transferRotation(m, false);
        // Filling the fields from code moves no focus, so the kill focus handler would not refresh
        // the warning here.
        updateRotationWarning();
    } else if (action.doReset) {
        TMatrix m;
        m.setIdentity();
        transferRotation(m, false);
        updateRotationWarning();
    }
}

void TPathSkinPropsDlg::onAccept(wxCommandEvent&) {
    // When the checks fail the dialog stays open with its input intact, and nothing reaches the
    // session.
    if (!acceptChecks())
        return;
    TSkinDlgProps props;
    transferProps(props, true);
    // Without a session nothing is applied, yet the dialog still ends with OK.
    if (session())
        session()->applyPathSkinPropsMutation(props.donor, int(props.colorCode), props.skin);
    EndModal(wxID_OK);
}

void TPathSkinPropsDlg::onDiscard(wxCommandEvent&) { EndModal(wxID_CANCEL); }

void TPathSkinPropsDlg::onShow(wxShowEvent& event) { refitShownDialog(this, GetSizer(), event); }

// hexShown_ is passed here as well as in transferColor, so both work from the same record of how
// the code is shown.
void TPathSkinPropsDlg::onHexadecimal(wxCommandEvent&) { gendlg::reformatColorField(color_, hex_, hexShown_); }

void TPathSkinPropsDlg::onRotationKillFocus(wxFocusEvent& event) {
    updateRotationWarning();
    // The text control needs the focus event for its own handling, so it has to be passed on.
    event.Skip();
}

bool runPathSkinPropsDlg(wxWindow* parent, TZRVPathSkinMetaLine* meta, TEditManagerSession* session) {
    // A null line is turned away before a dialog is built, and the caller gets the same false as
    // for a dialog that was not accepted.
    if (!meta)
        return false;
    return runPropDialog<TPathSkinPropsDlg>(parent, meta, session);
}
