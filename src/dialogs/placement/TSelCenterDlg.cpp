/*
 * Lets the user place the selection's centre by numbers. init() reads the switches and the centre
 * from the session into the controls, the radio pair decides in which space the three fields are
 * shown and read, and applyValues() turns the fields back into a world point and hands it to the
 * session. The "Use ..." entries and the clip control change the fields and switches, so their
 * effect reaches the selection through applyValues(). Until init() has run once, initialising_
 * keeps the handlers quiet.
 */
#include "dialogs/placement/TSelCenterDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/gbsizer.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "dialogs/placement/TPlacementFields.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "foundation/wx/WxString.h"
#include "view/TEditorView.h"

TSelCenterDlg::TSelCenterDlg(wxWindow* parent, TEditorView* view)
    : TPropDlgBuilder(parent, nullptr, view ? view->session() : nullptr, TString(fromWxString(tr("Selection center"))),
                      placementui::toolFrame()),
      view_(view),
      session_(view ? view->session() : nullptr) {
    // The index in this table is the number useEntry() switches on, so a new order here needs the
    // same order there.
    static const char* const kUse[3] = {"Selection absolute center", "Mainpart origin", "Mainpart absolute center"};
    for (int i = 0; i < 3; ++i) {
        useIds_[i] = wxWindow::NewControlId();
        useMenu_.Append(useIds_[i], tr(kUse[i]));
    }
    setUpClipCtrl(this, pciPos, TString("position"));

    // Three full-width rows: the switches, the space, the position.
    auto* checkPanel = new wxPanel(this, wxID_ANY);
    useCustom_ = new wxCheckBox(checkPanel, wxID_ANY, tr("Use custom selection center"));
    useCustom_->SetToolTip(tr("Use the given selection center instead of the main parts origin"));
    static_ = new wxCheckBox(checkPanel, wxID_ANY, tr("Custom selection center iis static"));
    static_->SetToolTip(tr("Keep custom selection center between selections"));
    placementui::setPairSizer(checkPanel, useCustom_, static_);
    addCustom(checkPanel, 0, 0);

    wxPanel* spacePanel = placementui::newRadioPair(
        this, gridSpace_, {"Pos in model(grid)space", "Display the postion below in modelspace grid coordinates"},
        partSpace_, {"Pos in mainpart space", "Display the postion below in mainpart space coordinates"});
    addCustom(spacePanel, 0, 1);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    posLabel_ = new wxStaticText(this, wxID_ANY, tr("Position"));
    row->Add(posLabel_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    static const char* const kLabels[3] = {"X", "Y", "Z"};
    static const char* const kTips[3] = {"X Location", "Y Location", "Z Location"};
    static const char* const kNames[3] = {"ID_TEXTCTRL1", "ID_TEXTCTRL2", "ID_TEXTCTRL3"};
    for (int i = 0; i < 3; ++i) {
        labels_[i] = new wxStaticText(this, wxID_ANY, tr(kLabels[i]));
        row->Add(labels_[i], 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        fields_[i] = placementui::newField(this, kTips[i], kNames[i]);
        row->Add(fields_[i], 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    }
    addCustom(row, 0, 2);
    rowSizer()->AddGrowableCol(0);

    footerSizer()->AddStretchSpacer(1);
    auto* use = new wxButton(this, wxID_ANY, tr("Use ..."));
    use->SetToolTip(tr("Select position from various sources"));
    footerSizer()->Add(use, 0, wxALL, 5);

    // SetValue() on a wxCheckBox sends no event, so code that sets this box has to call
    // updateEnabling() itself.
    useCustom_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
        if (!initialising_)
            updateEnabling();
    });
    gridSpace_->Bind(wxEVT_RADIOBUTTON, &TSelCenterDlg::onSpaceChanged, this);
    partSpace_->Bind(wxEVT_RADIOBUTTON, &TSelCenterDlg::onSpaceChanged, this);
    use->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (!initialising_)
            PopupMenu(&useMenu_);
    });
    // i is captured by value, so each handler keeps its own entry number after the loop has ended.
    for (int i = 0; i < 3; ++i)
        Bind(wxEVT_MENU, [this, i](wxCommandEvent&) {
            if (!initialising_)
                useEntry(i);
        }, useIds_[i]);
}

TSelCenterDlg::~TSelCenterDlg() = default;

// A null view or session leaves both switches off and the position at 0, 0, 0. transferProps() has
// to run before setPosition(), because it sets the space buttons that setPosition() reads;
// props.partSpace stays false, so the dialog starts in grid space.
void TSelCenterDlg::init(TEditorView* view) {
    view_ = view;
    session_ = view ? view->session() : nullptr;
    TEditSelection* selection = session_ ? session_->selection() : nullptr;
    TSelCenterProps props;
    props.useCustom = selection && selection->hasCustomCenter();
    props.isStatic = session_ && session_->getUseStaticCenter();
    transferProps(props, false);
    TPoint3 p(0, 0, 0);
    // The true here and the one given to setPosition() belong together: the point is fetched grid
    // relative and must be announced as such, or it would be converted once too often.
    if (session_)
        session_->getSelectionCenter(p, true);
    setPosition(p, true);
    updateEnabling();
    initialising_ = false;
}

// With toValues the controls are read into props, otherwise props are written to the controls. The
// position is passed on in whatever space the dialog shows; converting it is left to the callers.
void TSelCenterDlg::transferProps(TSelCenterProps& props, bool toValues) {
    if (toValues) {
        props.useCustom = useCustom_->GetValue();
        props.isStatic = static_->GetValue();
        props.partSpace = partSpace_->GetValue();
        props.position = placementui::readPoint(fields_);
        return;
    }
    useCustom_->SetValue(props.useCustom);
    static_->SetValue(props.isStatic);
    gridSpace_->SetValue(!props.partSpace);
    partSpace_->SetValue(props.partSpace);
    placementui::writePoint(fields_, props.position, 3);
}

// Takes a world point, or a grid point when gridRelative is true, and writes it in the space the
// buttons show. Part space converts both kinds through the main item, grid space converts world
// points only, and a grid point for grid space goes in as it is. Without a session the numbers are
// written unconverted.
void TSelCenterDlg::setPosition(TPoint3 p, bool gridRelative) {
    if (partSpace_->GetValue()) {
        if (session_)
            session_->convertMainItemPoint(p, false, gridRelative);
    } else if (!gridRelative && session_) {
        session_->editFrame().pointToLocal(p);
    }
    placementui::writePoint(fields_, p, 3);
}

void TSelCenterDlg::updateEnabling() {
    const bool on = useCustom_->GetValue();
    static_->Enable(on);
    placementui::enablePointRow(posLabel_, labels_, fields_, on);
}

void TSelCenterDlg::onSpaceChanged(wxCommandEvent&) {
    placementui::followSpaceSwitch(session_, initialising_, fields_, gridSpace_->GetValue());
}

// Entries 0 and 2 supply world points and switch the custom centre on. Entry 1 switches it off,
// because the main part's origin is the centre that applies without a custom one.
void TSelCenterDlg::useEntry(int entry) {
    if (!session_)
        return;
    TPoint3 p(0, 0, 0);
    switch (entry) {
        case 0:
            // If no absolute centre can be had, the selection's position takes its place.
            if (!selectionAbsoluteCenter(*session_, p))
                session_->getSelectionPos(p, false);
            setPosition(p, false);
            useCustom_->SetValue(true);
            break;
        case 1:
            // The point is brought into the grid here, hence the true below; false would send it
            // through the edit frame a second time.
            session_->getSelectionPos(p, false);
            session_->editFrame().pointToLocal(p);
            setPosition(p, true);
            useCustom_->SetValue(false);
            break;
        case 2:
            mainPartAbsoluteCenter(*session_, p);
            setPosition(p, false);
            useCustom_->SetValue(true);
            break;
        default: return;
    }
    updateEnabling();
}

// Reverses setPosition(): a point in part space goes through the main item, one in grid space
// through the edit frame, and both end as world coordinates for moveSelectionCenter().
void TSelCenterDlg::applyValues() {
    if (!session_)
        return;
    TSelCenterProps props;
    transferProps(props, true);
    TPoint3 p = props.position;
    if (props.useCustom) {
        if (props.partSpace)
            session_->convertMainItemPoint(p, true, false);
        else
            session_->editFrame().pointToWorld(p);
    } else {
        // With the custom centre off the fields are ignored and the centre returns to the
        // selection's own position, the point that entry 1 of useEntry() shows.
        session_->getSelectionPos(p, false);
    }
    session_->setUseStaticCenter(props.isStatic);
    session_->moveSelectionCenter(p, false);
}

// When the action changes no field, the switches stay as they are. Otherwise the custom centre is
// switched on, since applyValues() would ignore the new numbers without it.
void TSelCenterDlg::onPosOriClipAction(const TPosOriClipAction& action) {
    if (!placementui::applyPointClipAction(fields_, action))
        return;
    useCustom_->SetValue(true);
    updateEnabling();
}
