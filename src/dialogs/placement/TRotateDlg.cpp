/*
 * Collects a rotation from the pages of a choice book and turns it into one matrix for the
 * session. init fills the fields; input gathers them, whichever page is open, into the record that
 * both the info line and the final computation work from. On accepting, validateValues has to run
 * first, because it leaves in result_ the matrix that applyValues hands over. valid_ and the
 * selected page together decide whether the accept button is enabled, and the clip controls write
 * into the same fields as the user.
 */
#include "dialogs/placement/TRotateDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choicebk.h>
#include <wx/gbsizer.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/TEnvironmentManager.h"
#include "dialogs/placement/TPlacementFields.h"
#include "dialogs/placement/TPosOriClipCtrl.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "foundation/wx/WxString.h"
#include "view/TEditorView.h"


namespace {

// Captions are translated here, so the label tables below hold the untranslated texts.
wxStaticText* rotateText(wxWindow* parent, const char* caption) {
    return new wxStaticText(parent, wxID_ANY, tr(caption));
}

}  // namespace

// view may be null; the dialog then has no session and validateValues refuses to accept.
TRotateDlg::TRotateDlg(wxWindow* parent, TEditorView* view)
    : TPropDlgBuilder(parent, nullptr, view ? view->session() : nullptr, fromWxString(tr("Manual rotation ")),
                      placementui::toolFrame()),
      view_(view),
      session_(view ? view->session() : nullptr) {
    // The pages of the methods in one cell, the info line below them.
    book_ = new wxChoicebook(this, wxID_ANY);
    book_->SetToolTip(tr("Select rotation method"));

    // Current editing plane rotation.
    auto* plane = new wxPanel(book_, wxID_ANY);
    {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(rotateText(plane, "Angle"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        planeAngle_ = placementui::newField(plane, "Angle of rotation to use", "ID_TEXTCTRL1");
        row->Add(planeAngle_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        // The row stays at the top of the page, which is as tall as the tallest page.
        auto* col = new wxBoxSizer(wxVERTICAL);
        col->Add(row, 0, wxEXPAND, 0);
        plane->SetSizer(col);
    }
    // The order of the AddPage calls matters: input passes the page index on as the method, and
    // updateEnabling accepts only indexes below rpAdvanced. A new method page belongs before the
    // advanced one, with the rp constants kept in step.
    book_->AddPage(plane, tr("Current editing plane rotation"), true);

    // Roll, pitch and yaw.
    auto* rpy = new wxPanel(book_, wxID_ANY);
    {
        auto* grid = new wxFlexGridSizer(3, 3, 0, 0);
        // The row index is not an axis index: rows 0, 1 and 2 turn about Z, X and Y, and input
        // reads them in this order as roll, pitch and yaw.
        static const char* const kLabels[3] = {"Roll", "Pitch", "Yaw"};
        static const char* const kTips[3] = {"Rotation around the Z-Axis", "Rotation around the X-Axis",
                                             "Rotation around the Y-Axis"};
        static const char* const kHints[3] = {"(Imagine being in a plane, it will lean left / right)",
                                              "(Imagine being in a plane, it will lean forward/backward)",
                                              "(Imagine a carousel spinning)"};
        static const char* const kNames[3] = {"ID_TEXTCTRL2", "ID_TEXTCTRL3", "ID_TEXTCTRL4"};
        for (int i = 0; i < 3; ++i) {
            grid->Add(rotateText(rpy, kLabels[i]), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
            rpy_[i] = placementui::newField(rpy, kTips[i], kNames[i]);
            grid->Add(rpy_[i], 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
            wxStaticText* hint = rotateText(rpy, kHints[i]);
            if (i < 2)
                hint->SetToolTip(tr(kTips[i]));
            grid->Add(hint, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        }
        rpy->SetSizer(grid);
    }
    book_->AddPage(rpy, tr("Roll - Pitch - Yaw rotation"));

    // Custom vector.
    auto* vec = new wxPanel(book_, wxID_ANY);
    {
        auto* col = new wxBoxSizer(wxVERTICAL);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(rotateText(vec, "Vector"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        static const char* const kLabels[3] = {"X:", "Y:", "Z:"};
        static const char* const kTips[3] = {"X-Value", "Y-Value", "Z-Value"};
        static const char* const kNames[3] = {"ID_TEXTCTRL5", "ID_TEXTCTRL6", "ID_TEXTCTRL7"};
        for (int i = 0; i < 3; ++i) {
            row->Add(rotateText(vec, kLabels[i]), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
            vector_[i] = placementui::newField(vec, kTips[i], kNames[i]);
            row->Add(vector_[i], 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        }
        col->Add(row, 0, wxEXPAND, 0);
        auto* row2 = new wxBoxSizer(wxHORIZONTAL);
        row2->Add(rotateText(vec, "Angle"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        vectorAngle_ = placementui::newField(vec, "Angle to use", "ID_TEXTCTRL8");
        row2->Add(vectorAngle_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        col->Add(row2, 0, wxEXPAND, 0);
        vec->SetSizer(col);
    }
    book_->AddPage(vec, tr("Custom vector rotation"));

    // Rotation matrix.
    auto* mat = new wxPanel(book_, wxID_ANY);
    {
        auto* grid = new wxFlexGridSizer(3, 4, 0, 0);
        static const char* const kRows[3] = {"x-Axis", "Y-Axis", "Z-Axis"};
        static const char* const kAxis[3] = {"X", "Y", "Z"};
        for (int r = 0; r < 3; ++r) {
            grid->Add(rotateText(mat, kRows[r]), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
            for (int c = 0; c < 3; ++c) {
                const std::string tip = std::string(kAxis[r]) + "-Axis " + kAxis[c] + " value";
                // The nine names run from 9 to 17: row 1, column 2 gives 9 + 3 + 2 = 14, with the
                // tooltip "Y-Axis Z value".
                const std::string name = "ID_TEXTCTRL" + std::to_string(9 + r * 3 + c);
                matrix_[r][c] = placementui::newField(mat, tip.c_str(), name.c_str());
                grid->Add(matrix_[r][c], 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
            }
        }
        mat->SetSizer(grid);
    }
    book_->AddPage(mat, tr("Rotation matrix"));

    // Advanced options.
    auto* adv = new wxPanel(book_, wxID_ANY);
    {
        auto* col = new wxBoxSizer(wxVERTICAL);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        override_ = new wxCheckBox(adv, wxID_ANY, tr("Override rotation center"));
        // wxRB_GROUP starts the group that mainSpace_ joins, so choosing one clears the other.
        modelSpace_ = new wxRadioButton(adv, wxID_ANY, tr("Modelspace"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
        mainSpace_ = new wxRadioButton(adv, wxID_ANY, tr("Mainpart space"));
        row->Add(override_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        row->Add(modelSpace_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        row->Add(mainSpace_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        col->Add(row, 0, wxEXPAND, 0);
        auto* row2 = new wxBoxSizer(wxHORIZONTAL);
        centreLabel_ = rotateText(adv, "Center");
        row2->Add(centreLabel_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        static const char* const kLabels[3] = {"X", "Y", "Z"};
        static const char* const kNames[3] = {"ID_TEXTCTRL18", "ID_TEXTCTRL19", "ID_TEXTCTRL20"};
        for (int i = 0; i < 3; ++i) {
            centreLabels_[i] = rotateText(adv, kLabels[i]);
            row2->Add(centreLabels_[i], 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
            centre_[i] = new wxTextCtrl(adv, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                                        wxDefaultValidator, wxString::FromUTF8(kNames[i]));
            row2->Add(centre_[i], 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        }
        col->Add(row2, 0, wxEXPAND, 0);
        adv->SetSizer(col);
    }
    book_->AddPage(adv, tr("Advanced options"));
    addCustom(book_, 0, 0);

    info_ = new wxStaticText(this, wxID_ANY, wxString::FromUTF8(kGridSentence), wxDefaultPosition, wxDefaultSize,
                             wxALIGN_CENTRE_HORIZONTAL);
    rowSizer()->Add(info_, wxGBPosition(1, 0), wxDefaultSpan, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
    rowSizer()->AddGrowableCol(0);
    rowSizer()->AddGrowableRow(0);

    footerSizer()->AddStretchSpacer(1);
    absolute_ = new wxCheckBox(this, wxID_ANY, tr("Absolute rotation"));
    absolute_->SetToolTip(tr("Check this option if you want to overwrite any current rotation"));
    footerSizer()->Add(absolute_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    // Each control is owned by the dialog but bound to its page's panel, so a right click opens
    // the menu of the page it hits. The null listener in TRotateClipCtrl makes the entries arrive
    // in onClipAction.
    vectorClip_ = new TRotateClipCtrl(vec, pciPos, this);
    vectorClip_->createMenu(TString("vector"));
    matrixClip_ = new TRotateClipCtrl(mat, pciOri, this);
    matrixClip_->createMenu(TString());
    centreClip_ = new TRotateClipCtrl(adv, pciPos, this);
    centreClip_->createMenu(TString("center"));

    // initialising_ starts true and is cleared at the end of init, so events from building and the
    // first filling change nothing.
    override_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
        if (!initialising_)
            updateEnabling();
    });
    book_->Bind(wxEVT_CHOICEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& e) {
        if (!initialising_)
            updateEnabling();
        e.Skip();
    });
    modelSpace_->Bind(wxEVT_RADIOBUTTON, &TRotateDlg::onCenterSpaceChanged, this);
    mainSpace_->Bind(wxEVT_RADIOBUTTON, &TRotateDlg::onCenterSpaceChanged, this);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            matrix_[r][c]->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
                // The matrix is checked when a field is left, not at each keystroke, so a
                // half-typed number raises no warning.
                updateInfo();
                // The text control needs the focus event for its own handling; without Skip it
                // would not get it.
                e.Skip();
            });
}

TRotateDlg::~TRotateDlg() {
    // The controls unbind from the page panels, so they must go here, before the base class
    // destroys the child windows.
    delete vectorClip_;
    delete matrixClip_;
    delete centreClip_;
}

void TRotateDlg::init(TEditorView* view) {
    view_ = view;
    session_ = view ? view->session() : nullptr;
    valid_ = true;
    TEditSelection* selection = session_ ? session_->selection() : nullptr;
    // A selection marked dirty is recounted before its custom centre and its centre are read
    // below.
    if (selection && selection->isDirty())
        selection->recount();
    book_->SetSelection(rpEditPlane);
    absoluteAllowed_ = !(selection && selection->hasCustomCenter());
    if (!absoluteAllowed_)
        absolute_->SetToolTip(tr("Absolute rotation is not supported while an custom center is active."));
    absolute_->SetValue(false);
    placementui::writeField(planeAngle_, 0, 3);
    for (int i = 0; i < 3; ++i) {
        placementui::writeField(rpy_[i], 0, 3);
        placementui::writeField(vector_[i], 0, 3);
    }
    placementui::writeField(vectorAngle_, 0, 3);
    writeMatrix(TMatrix());
    override_->SetValue(false);
    modelSpace_->SetValue(true);
    mainSpace_->SetValue(false);
    startCentre_ = TPoint3(0, 0, 0);
    if (session_)
        session_->getSelectionCenter(startCentre_, true);
    placementui::writePoint(centre_, startCentre_, 3);
    // Also sets the enabling. It is called directly, so initialising_, which only holds back event
    // handlers, does not stop it.
    updateInfo();
    initialising_ = false;
}

// The dialog shows the matrix transposed: the field with the tooltip "X-Axis Y value" is
// matrix_[0][1] and holds m.m[1][0]. readMatrix swaps the indexes in the same way, and the two
// must change together.
void TRotateDlg::writeMatrix(const TMatrix& m) {
    // Dialog row A (its axis), position B: the element in row B, column A.
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
            placementui::writeField(matrix_[a][b], m.m[b][a], 3);
}

TMatrix TRotateDlg::readMatrix() const {
    TMatrix m;
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
            m.m[b][a] = placementui::readField(matrix_[a][b]);
    return m;
}

TRotateInput TRotateDlg::input() const {
    TRotateInput in;
    in.page = book_->GetSelection();
    in.planeAngle = placementui::readField(planeAngle_);
    // Taken from the camera at each call, so the plane is the one current when the input is read;
    // without a view it is 2.
    in.planeIndex = view_ ? int(view_->camera().editPlane()) : 2;
    in.roll = placementui::readField(rpy_[0]);
    in.pitch = placementui::readField(rpy_[1]);
    in.yaw = placementui::readField(rpy_[2]);
    in.vector = placementui::readPoint(vector_);
    in.vectorAngle = placementui::readField(vectorAngle_);
    in.matrix = readMatrix();
    in.overrideCentre = override_->GetValue();
    in.mainPartSpace = mainSpace_->GetValue();
    in.centre = placementui::readPoint(centre_);
    // The box may be disabled and still ticked, so its value counts only while absolute rotation
    // is allowed.
    in.absolute = absolute_->GetValue() && absoluteAllowed_;
    return in;
}

bool TRotateDlg::updateInfo() {
    const TRotateInput in = input();
    TString message;
    // Only the matrix page judges its input; every other page is valid.
    valid_ = rotateInfo(in, message);
    info_->SetLabel(toWxString(message));
    info_->SetForegroundColour(valid_ ? wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT) : wxColour(255, 0, 0));
    // The new message may have another width; without a new layout the line would keep its old
    // place and size.
    if (GetSizer())
        GetSizer()->Layout();
    // Has to follow the assignment of valid_, which the accept button depends on.
    updateEnabling();
    return valid_;
}

void TRotateDlg::updateEnabling() {
    absolute_->Enable(absoluteAllowed_);
    // The advanced page only holds settings and no method, so accepting is off there and the user
    // returns to a method page first. The lower bound covers a book with no page selected, where
    // GetSelection gives -1.
    acceptButton()->Enable(valid_ && book_->GetSelection() >= 0 && book_->GetSelection() < rpAdvanced);
    const bool on = override_->GetValue();
    modelSpace_->Enable(on);
    mainSpace_->Enable(on);
    placementui::enablePointRow(centreLabel_, centreLabels_, centre_, on);
}

void TRotateDlg::onCenterSpaceChanged(wxCommandEvent&) {
    // The clicked button is already on when this runs, so the value tells the new space, not the
    // one being left.
    placementui::followSpaceSwitch(session_, initialising_, centre_, modelSpace_->GetValue());
}

bool TRotateDlg::validateValues() {
    // A matrix field may still have the focus, with its latest text unchecked; checking again
    // brings the accept button's state, tested next, up to date.
    updateInfo();
    if (!acceptButton()->IsEnabled() || !session_)
        return false;
    TString why;
    if (!computeRotateResult(*session_, input(), result_, &why)) {
        // An empty reason refuses without a message; the dialog stays unapplied either way.
        if (!why.isEmpty())
            if (TEnvironmentManager* env = environmentManager())
                env->showMessage(why, TString());
        return false;
    }
    return true;
}

void TRotateDlg::applyValues() {
    // result_ is what validateValues computed last; the fields are not read again here.
    if (session_)
        session_->setMainItemMatrix(result_, false);
}

void TRotateDlg::onClipAction(TPosOriClipCtrl* control, const TPosOriClipAction& action) {
    if (control == vectorClip_ || control == centreClip_) {
        // False ends the handling here, with the check box and the enabling left as they were.
        if (!placementui::applyPointClipAction(control == vectorClip_ ? vector_ : centre_, action))
            return;
        override_->SetValue(true);
        updateEnabling();
    } else if (control == matrixClip_) {
        if (action.doCopy) {
            // Copies what the fields hold, even a matrix the info line rejects; -1 selects the
            // clipboard's decimals.
            TPosOriClipCtrl::copyMatrix(readMatrix(), action, -1);
            return;
        }
        if (action.doPaste) {
            // Pasting goes into a local matrix because a failed paste overwrites its target; the
            // typed values then stay in the fields.
            TMatrix m;
            if (!TPosOriClipCtrl::pasteMatrix(m, action))
                return;
            writeMatrix(m);
        } else if (action.doReset) {
            writeMatrix(TMatrix());
        } else {
            return;
        }
        // Writing the fields moves no focus, so the check that normally follows leaving a field is
        // run here after a paste or reset.
        updateInfo();
    }
}
