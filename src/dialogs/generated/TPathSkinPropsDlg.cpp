#include "dialogs/generated/TPathSkinPropsDlg.h"

#include <wx/button.h>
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
#include "dialogs/common/TDialogIcon.h"
#include "dialogs/common/TListHelpers.h"
#include "dialogs/generated/TGenDialogLogic.h"
#include "dialogs/generated/TGenDlgParts.h"
#include "edit/TEditManagerSession.h"
#include "foundation/TDynArray.h"
#include "foundation/wx/WxString.h"
#include "ldraw/meta/TPathMetas.h"


namespace {

const char* const kEdges[] = {"Del left, except for the first", "Del right, except for the last", "Keep all"};
const char* const kCenters[] = {"Part origin", "Absolute center", "Absolute Y only center", "Absolute XZ only center"};
const char* const kTypes[] = {"Static references", "Dynamic references", "Deform donor mesh"};
const char* const kFinalScales[] = {"Donor to final segment size", "Segment merge only",
                                    "None (keep final donor size)"};

using gendlg::clientOf;

wxTextCtrl* field(wxWindow* parent, const char* tip) {
    auto* f = new wxTextCtrl(parent, wxID_ANY);
    f->SetToolTip(tr(tip));
    return f;
}

wxSpinCtrl* spin(wxWindow* parent, const char* tip) {
    auto* s = new wxSpinCtrl(parent, wxID_ANY, wxS("0"), wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0, 100, 0);
    s->SetToolTip(tr(tip));
    return s;
}

wxChoice* choice(wxWindow* parent, const char* tip) {
    auto* c = new wxChoice(parent, wxID_ANY);
    c->SetToolTip(tr(tip));
    return c;
}

void label(wxWindow* parent, wxSizer* sizer, const char* caption) {
    sizer->Add(new wxStaticText(parent, wxID_ANY, tr(caption)), 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
}

void cell(wxSizer* sizer, wxWindow* control) { sizer->Add(control, 1, wxEXPAND | wxALL, 4); }

}  // namespace

TPathSkinClipCtrl::TPathSkinClipCtrl(TPathSkinPropsDlg* owner)
    : TPosOriClipCtrl(owner, pciOri, true, nullptr), owner_(owner) {}

void TPathSkinClipCtrl::onAction(const TPosOriClipAction& action) { owner_->onClipAction(action); }

TPathSkinPropsDlg::TPathSkinPropsDlg(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxDialog(parent, id, tr("Path skin properties"), pos, size, wxDEFAULT_DIALOG_STYLE) {
    top_ = new wxBoxSizer(wxVERTICAL);
    auto* boxes = new wxGridBagSizer(0, 0);

    // Donor
    auto* donorBox = new wxStaticBoxSizer(wxVERTICAL, this, tr("Donor"));
    wxWindow* p = donorBox->GetStaticBox();
    auto* donorGrid = new wxFlexGridSizer(2, 2, 0, 0);
    donorGrid->AddGrowableCol(1);
    label(p, donorGrid, "Part");
    part_ = field(p, "Part to be used for placement along the plotted path");
    cell(donorGrid, part_);
    label(p, donorGrid, "Color number");
    auto* colorRow = new wxBoxSizer(wxHORIZONTAL);
    color_ = field(p, "Color code of color to use");
    colorRow->Add(color_, 1, wxEXPAND | wxRIGHT, 5);
    hex_ = new wxCheckBox(p, wxID_ANY, tr("Hexadecimal"));
    hex_->SetToolTip(tr("Switch between decimal and hexadecimal display of color code"));
    colorRow->Add(hex_, 0, wxALIGN_CENTER_VERTICAL, 0);
    donorGrid->Add(colorRow, 1, wxEXPAND | wxALL, 4);
    donorBox->Add(donorGrid, 1, wxEXPAND, 0);
    boxes->Add(donorBox, wxGBPosition(0, 0), wxGBSpan(1, 3), wxEXPAND | wxALL, 5);

    // Rotation
    auto* rotBox = new wxStaticBoxSizer(wxVERTICAL, this, tr("Rotation"));
    p = rotBox->GetStaticBox();
    auto* rotGrid = new wxFlexGridSizer(3, 4, 0, 0);
    const char* rows[3] = {"x-Axis", "Y-Axis", "Z-Axis"};
    const char* tipRows[3] = {"X-Axis", "Y-Axis", "Z-Axis"};
    const char* columns[3] = {"X", "Y", "Z"};
    for (int r = 0; r < 3; ++r) {
        rotGrid->AddGrowableCol(r + 1);
        label(p, rotGrid, rows[r]);
        for (int c = 0; c < 3; ++c) {
            const std::string tip = std::string(tipRows[r]) + " " + columns[c] + " value";
            rot_[r][c] = field(p, tip.c_str());
            cell(rotGrid, rot_[r][c]);
        }
    }
    rotBox->Add(rotGrid, 1, wxEXPAND, 0);
    boxes->Add(rotBox, wxGBPosition(1, 0), wxGBSpan(1, 3), wxEXPAND | wxALL, 5);

    // Sizes
    auto* sizeBox = new wxStaticBoxSizer(wxVERTICAL, this, tr("Sizes"));
    p = sizeBox->GetStaticBox();
    auto* sizeGrid = new wxFlexGridSizer(3, 2, 0, 0);
    sizeGrid->AddGrowableCol(1);
    label(p, sizeGrid, "Basesize");
    baseSize_ = field(p, "Base size (If % it will be based upon the native length of the donor part)");
    cell(sizeGrid, baseSize_);
    label(p, sizeGrid, "Segment size");
    segSize_ = field(p, "Target segment size (If % it will be based upon the basesize)");
    cell(sizeGrid, segSize_);
    label(p, sizeGrid, "Tolerance");
    tolerance_ = field(p, "Segment size tolerance while scaling to fit (Using % is allowed)");
    cell(sizeGrid, tolerance_);
    sizeBox->Add(sizeGrid, 1, wxEXPAND, 0);
    boxes->Add(sizeBox, wxGBPosition(2, 0), wxGBSpan(1, 1), wxEXPAND | wxALL, 5);

    // Segments
    auto* segBox = new wxStaticBoxSizer(wxVERTICAL, this, tr("Segments"));
    p = segBox->GetStaticBox();
    auto* segGrid = new wxGridBagSizer(0, 0);
    auto put = [&](wxWindow* w, int r, int c, int span = 1, bool grow = true) {
        segGrid->Add(w, wxGBPosition(r, c), wxGBSpan(1, span), (grow ? int(wxEXPAND) : int(wxALIGN_CENTER_VERTICAL)) | wxALL, 4);
    };
    put(new wxStaticText(p, wxID_ANY, tr("Group id")), 0, 0, 1, false);
    group_ = spin(p, "Group id (use 0 for none)");
    put(group_, 0, 1);
    put(new wxStaticText(p, wxID_ANY, tr("Count")), 0, 2, 1, false);
    count_ = spin(p, "Number of segments (use 0 for unlimited)");
    put(count_, 0, 3);
    put(new wxStaticText(p, wxID_ANY, tr("Max merge")), 1, 0, 1, false);
    maxMerge_ = spin(p, "Limit on merging inline segments (Use 0 for unlimited)");
    put(maxMerge_, 1, 1);
    put(new wxStaticText(p, wxID_ANY, tr("Angle")), 1, 2, 1, false);
    angle_ = field(p, "A sequence of two or more segments will be merged if the angle between the first and last one "
                      "is below this value (in deg). Use 0 for the default.");
    put(angle_, 1, 3);
    put(new wxStaticText(p, wxID_ANY, tr("Roll")), 1, 4, 1, false);
    roll_ = field(p, "A sequence of two or more segments will be merged if the roll angle between the first and last "
                     "one is below this value (in deg). Use 0 for the default.");
    put(roll_, 1, 5);
    put(new wxStaticText(p, wxID_ANY, tr("Edges")), 2, 0, 1, false);
    edges_ = choice(p, "What to do with edges in between skin segments. Only used for deform placement method.");
    put(edges_, 2, 1, 3);
    for (int c : {1, 3, 5})
        segGrid->AddGrowableCol(size_t(c));
    segBox->Add(segGrid, 1, wxEXPAND, 0);
    boxes->Add(segBox, wxGBPosition(2, 1), wxGBSpan(1, 2), wxEXPAND | wxALL, 5);

    // Donor center
    auto* cenBox = new wxStaticBoxSizer(wxVERTICAL, this, tr("Donor center"));
    p = cenBox->GetStaticBox();
    auto* cenGrid = new wxFlexGridSizer(2, 2, 0, 0);
    cenGrid->AddGrowableCol(1);
    label(p, cenGrid, "Center");
    center_ = choice(p, "Point in donor part to be used for segment placement (after rotation and basesize scaling).");
    cell(cenGrid, center_);
    label(p, cenGrid, "Offset");
    offset_ = field(p, "Offset on above base center pos. mm and % is allowed.");
    cell(cenGrid, offset_);
    cenBox->Add(cenGrid, 1, wxEXPAND, 0);
    boxes->Add(cenBox, wxGBPosition(3, 0), wxGBSpan(1, 1), wxEXPAND | wxALL, 5);

    // Donor placement
    auto* placeBox = new wxStaticBoxSizer(wxVERTICAL, this, tr("Donor placement"));
    p = placeBox->GetStaticBox();
    auto* placeGrid = new wxFlexGridSizer(4, 2, 0, 0);
    placeGrid->AddGrowableCol(1);
    label(p, placeGrid, "Type");
    type_ = choice(p, "Donor to segment mapping / placement method");
    cell(placeGrid, type_);
    placeGrid->AddSpacer(0);
    inline_ = new wxCheckBox(p, wxID_ANY, tr("Inline donor references"));
    inline_->SetToolTip(tr("Removes donor dependency by copying it's type 1 lines instead of referring to the donor "
                           "file it self. Will only be applied if the donor exists entirely out of type 1 lines."));
    cell(placeGrid, inline_);
    label(p, placeGrid, "Final scale");
    finalScale_ = choice(p, "Final donor scaling");
    cell(placeGrid, finalScale_);
    label(p, placeGrid, "Alignment");
    alignment_ = field(p, "Alignment of donor (center pos) on segment line. -1 is left, 0 center, 1 right. Everything "
                          "in between is relative)");
    cell(placeGrid, alignment_);
    placeBox->Add(placeGrid, 1, wxEXPAND, 0);
    boxes->Add(placeBox, wxGBPosition(3, 1), wxGBSpan(1, 2), wxEXPAND | wxALL, 5);
    boxes->AddGrowableCol(0);
    boxes->AddGrowableCol(1);
    top_->Add(boxes, 1, wxEXPAND, 0);

    // Buttons and the warning
    buttonRow_ = new wxBoxSizer(wxHORIZONTAL);
    auto* accept = new wxButton(this, wxID_ANY, tr("Accept"));
    accept->SetToolTip(tr("Apply changes and close"));
    accept->SetDefault();
    auto* discard = new wxButton(this, wxID_CANCEL, tr("Discard"));
    discard->SetToolTip(tr("Close without saving changes"));
    buttonRow_->Add(accept, 0, wxALL, 5);
    buttonRow_->Add(discard, 0, wxALL, 5);
    buttonRow_->AddStretchSpacer(1);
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
    buttonRow_->Add(warning_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    buttonRow_->AddStretchSpacer(1);
    top_->Add(buttonRow_, 0, wxEXPAND | wxALL, 5);
    SetSizer(top_);
    top_->Fit(this);
    top_->SetSizeHints(this);

    accept->Bind(wxEVT_BUTTON, &TPathSkinPropsDlg::onAccept, this);
    Bind(wxEVT_BUTTON, &TPathSkinPropsDlg::onDiscard, this, wxID_CANCEL);
    hex_->Bind(wxEVT_CHECKBOX, &TPathSkinPropsDlg::onHexadecimal, this);
    for (auto& row : rot_)
        for (wxTextCtrl* f : row)
            f->Bind(wxEVT_KILL_FOCUS, &TPathSkinPropsDlg::onRotationKillFocus, this);
    Bind(wxEVT_SHOW, &TPathSkinPropsDlg::onShow, this);
    clip_ = std::make_unique<TPathSkinClipCtrl>(this);
    clip_->createMenu(TString());
    setDialogIcon(this, TString());
}

TPathSkinPropsDlg::~TPathSkinPropsDlg() = default;

void TPathSkinPropsDlg::init(TZRVPathSkinMetaLine* meta, TEditManagerSession* session) {
    session_ = session;
    meta_ = meta;
    if (!meta)
        return;
    TString donor;
    meta->getRefName(donor);
    part_->ChangeValue(toWxString(donor));
    unsigned code = unsigned(meta->donCol);
    hex_->SetValue(startsHexadecimal(code));
    transferColor(code, false);
    TMatrix ori = meta->donOri;
    transferRotation(ori, false);
    gendlg::writeLength(baseSize_, meta->donYSize);
    gendlg::writeLength(segSize_, meta->segSize);
    gendlg::writeLength(tolerance_, meta->segSizeTol);
    group_->SetValue(meta->segsGrp);
    count_->SetValue(meta->segsCnt);
    maxMerge_->SetValue(meta->segsMaxMerge);
    gendlg::writeDouble(angle_, meta->segsMrgAng);
    gendlg::writeDouble(roll_, meta->segsMrgRollAng);
    edges_->Clear();
    fillChoiceFromTable(edges_, meta->segsEdgeDelKind, kEdges, 3);
    center_->Clear();
    fillChoiceFromTable(center_, meta->donCen, kCenters, 4);
    inline_->SetValue(meta->donInline);
    finalScale_->Clear();
    fillChoiceFromTable(finalScale_, meta->donFinScale, kFinalScales, 3);
    gendlg::writeLength(offset_, meta->donCenYOfs);
    TDynArray<int> noDynamic;
    noDynamic.add(1);
    type_->Clear();
    fillChoiceFromTable(type_, meta->donPlace, kTypes, 3, &noDynamic);
    gendlg::writeDouble(alignment_, meta->donYAlign);
    updateRotationWarning();
}

void TPathSkinPropsDlg::transferColor(unsigned& code, bool toVariable) {
    if (toVariable) {
        code = parseColorText(fromWxString(color_->GetValue()), hexShown_);
    } else {
        hexShown_ = hex_->GetValue();
        color_->ChangeValue(toWxString(colorText(code, hexShown_)));
    }
}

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
    buttonRow_->Layout();
}

void TPathSkinPropsDlg::onClipAction(const TPosOriClipAction& action) {
    if (action.doCopy) {
        TMatrix m;
        transferRotation(m, true);
        TPosOriClipCtrl::copyMatrix(m, action, -1);
    } else if (action.doPaste) {
        TMatrix m;
        if (!TPosOriClipCtrl::pasteMatrix(m, action))
            return;
        transferRotation(m, false);
        updateRotationWarning();
    } else if (action.doReset) {
        TMatrix m;
        m.setIdentity();
        transferRotation(m, false);
        updateRotationWarning();
    }
}

void TPathSkinPropsDlg::onAccept(wxCommandEvent&) {
    const TString donor = fromWxString(part_->GetValue());
    unsigned code = 0;
    transferColor(code, true);
    TPathSkinProps props;
    transferRotation(props.donOri, true);
    const TUnitValue zero(0, unitLdu);
    props.donYSize = gendlg::readLength(baseSize_, zero);
    props.segSize = gendlg::readLength(segSize_, zero);
    props.segSizeTol = gendlg::readLength(tolerance_, zero);
    props.segsCnt = count_->GetValue();
    props.segsGrp = group_->GetValue();
    props.segsMaxMerge = maxMerge_->GetValue();
    props.segsMrgAng = fromWxString(angle_->GetValue()).toDouble(0);
    props.segsMrgRollAng = fromWxString(roll_->GetValue()).toDouble(0);
    props.segsEdgeDelKind = clientOf(edges_);
    props.donCen = clientOf(center_);
    props.donCenYOfs = gendlg::readLength(offset_, zero);
    props.donPlace = clientOf(type_);
    props.donInline = inline_->GetValue();
    props.donFinScale = clientOf(finalScale_);
    props.donYAlign = fromWxString(alignment_->GetValue()).toDouble(0);
    if (session_)
        session_->applyPathSkinPropsMutation(donor, int(code), props);
    EndModal(wxID_OK);
}

void TPathSkinPropsDlg::onDiscard(wxCommandEvent&) { EndModal(wxID_CANCEL); }

void TPathSkinPropsDlg::onHexadecimal(wxCommandEvent&) {
    unsigned code = 0;
    transferColor(code, true);
    transferColor(code, false);
}

void TPathSkinPropsDlg::onRotationKillFocus(wxFocusEvent& event) {
    updateRotationWarning();
    event.Skip();
}

void TPathSkinPropsDlg::onShow(wxShowEvent& event) {
    if (event.IsShown()) {
        top_->Layout();
        top_->Fit(this);
        Centre(wxBOTH);
    }
    event.Skip();
}

bool runPathSkinPropsDlg(wxWindow* parent, TZRVPathSkinMetaLine* meta, TEditManagerSession* session) {
    if (!meta)
        return false;
    TPathSkinPropsDlg dialog(parent);
    dialog.init(meta, session);
    return dialog.ShowModal() == wxID_OK;
}
