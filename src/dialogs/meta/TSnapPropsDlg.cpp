/*
 * Builds the control grids of the snap meta dialogs and moves values between those controls and a
 * property object. A runner checks the line, constructs the dialog, calls buildRows and then runs
 * it modally. Loading and accepting both go through the same transferProps override, where the
 * toValues flag picks the direction, so a property added there is both shown and stored. The
 * static transfer helpers at the bottom of that path skip a null control, which lets kinds with
 * different rows share the base class code. Control pointers are the only state kept here;
 * property objects live for one load or one apply.
 */
#include "dialogs/meta/TSnapPropsDlg.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/TEnvironmentManager.h"
#include "dialogs/common/TControlTransfer.h"
#include "dialogs/common/TTransferText.h"
#include "edit/TEditManagerSession.h"
#include "foundation/wx/WxString.h"
#include "ldraw/meta/TSnapMetaLine.h"
#include "ldraw/meta/TSnapPropsObj.h"
#include "ldraw/meta/TSnapRefMetas.h"
#include "ldraw/meta/TLDVocabulary.h"

// The order is data: with "Point" at 0 and "Sphere" at 4, moving a caption changes what boundKind
// means. The header's extern declaration must be seen before this definition, because a const
// array at namespace scope otherwise has internal linkage.
const char* const snapShapeCaptions[5] = {"Point", "Box", "Cube", "Cylinder", "Sphere"};

namespace {

// Takes the array by reference so its length comes from the type: snapShapeCaptions gives 5. A
// plain pointer does not compile here, so the count passed along with a table cannot drift from
// the table.
template <size_t N>
constexpr int sizeOf(const char* const (&)[N]) {
    return int(N);
}

// Gives null both for a null line and for a line that is no snap meta, so callers need just one
// test.
TSnapMetaLineCore* snapMeta(TLDLineBase* line) { return dynamic_cast<TSnapMetaLineCore*>(line); }

}  // namespace

// ---- TSnapPropsDlg

void TSnapPropsDlg::loadValues() {
    // Loading needs only the meta, while applying needs a session as well.
    TSnapMetaLineCore* meta = snapMeta(line());
    if (!meta)
        return;
    std::unique_ptr<TSnapPropsObj> props = meta->createPropsObj(true);
    transferProps(*props, false);
}

// Reads the controls into a fresh object and gives that to the session, so the meta's own values
// are not written from here. Without a snap meta or a session nothing is applied.
void TSnapPropsDlg::applyValues() {
    TSnapMetaLineCore* meta = snapMeta(line());
    if (!meta || !session())
        return;
    std::unique_ptr<TSnapPropsObj> props = meta->createPropsObj(false);
    transferProps(*props, true);
    // The optional must stay a named local: the session receives a pointer into it, valid only
    // until this function returns. Null tells the session that there is no custom centre.
    const std::optional<TPoint3> centre = customCenter();
    // Ownership of the property object passes to the session with the move, so props must not be
    // used after this call.
    session()->applySnapMetaProps(placedMatrix(), centre ? &*centre : nullptr, meta, std::move(props));
}

// The span handed on is one more than columnSpan, which leaves room for the label. The default 1
// passes 2, and a 4 passes 5, the full width of a grid row with its columns 0 to 4.
wxTextCtrl* TSnapPropsDlg::addValueRow(int column, int row, const char* caption, const char* tip, int columnSpan) {
    return addLabelledText(column, row, TString(caption), TString(tip), -2, columnSpan + 1);
}

// Besides returning the field, this stores it in the base class, because transferShapeCore reads
// it from there. The group, scale and mirror rows work the same way, so a dialog can hold just one
// of each.
wxTextCtrl* TSnapPropsDlg::addIdRow(int column, int row) {
    id_ = addValueRow(column, row, "ID", "Optional identifier for this snap meta.");
    return id_;
}

wxTextCtrl* TSnapPropsDlg::addGroupRow(int column, int row) {
    group_ = addValueRow(column, row, "Group", "Limit matches to identical groups.");
    return group_;
}

wxChoice* TSnapPropsDlg::addScaleRow(int column, int row) {
    addStaticText(column, row, TString("Scale"));
    scale_ = addTableChoice(snapScaleCaptions, sizeOf(snapScaleCaptions), column + 1, row,
                            TString("Scaling rules for this snap meta."), -2);
    return scale_;
}

wxChoice* TSnapPropsDlg::addMirrorRow(int column, int row) {
    addStaticText(column, row, TString("Mirror"));
    mirror_ = addTableChoice(snapMirrorCaptions, sizeOf(snapMirrorCaptions), column + 1, row,
                             TString("Mirroring rules for this snap meta."), -2);
    return mirror_;
}

// Unlike the scale and mirror rows, the control is only returned. The kind's dialog has to keep
// the pointer and transfer it itself.
wxChoice* TSnapPropsDlg::addGenderRow(int column, int row) {
    addStaticText(column, row, TString("Gender"));
    return addTableChoice(snapGenderCaptions, sizeOf(snapGenderCaptions), column + 1, row,
                          TString("Gender of this snap meta."), -2);
}

// Shares the gender caption table, so a gender offset uses the same numbers as a gender; only the
// label and tip differ.
wxChoice* TSnapPropsDlg::addGenderOffsetRow(int column, int row) {
    addStaticText(column, row, TString("Gender offset"));
    return addTableChoice(snapGenderCaptions, sizeOf(snapGenderCaptions), column + 1, row,
                          TString("Gender of first item in this snap meta."), -2);
}

wxChoice* TSnapPropsDlg::addCapsRow(int column, int row) {
    addStaticText(column, row, TString("Caps"));
    return addTableChoice(snapCapsCaptions, sizeOf(snapCapsCaptions), column + 1, row,
                          TString("Cap rules for this snap meta."), -2);
}

// The check box gets an empty caption because the label stands in its own column to the left, in
// line with the other rows.
wxCheckBox* TSnapPropsDlg::addCenterRow(int column, int row) {
    addStaticText(column, row, TString("Center"));
    return addCheckBox(column + 1, row, TString(), TString("Center align Y size."));
}

wxCheckBox* TSnapPropsDlg::addSlideRow(int column, int row) {
    addStaticText(column, row, TString("Slide"));
    return addCheckBox(column + 1, row, TString(), TString("Allow sliding."));
}

// Takes three grid rows starting at row, so a caller must leave row to row + 2 free:
// addGridRows(5) fills 5, 6 and 7. Within a row the count uses columns 0 and 1, the step 2 and 3,
// and the check box 4.
void TSnapPropsDlg::addGridRows(int row) {
    static const char* const counts[3] = {"X count", "Y count", "Z count"};
    for (int axis = 0; axis < 3; ++axis) {
        gridCount_[axis] = addValueRow(0, row + axis, counts[axis], "Instance count for this axis.");
        gridStep_[axis] = addValueRow(2, row + axis, "Step", "Stepping on this axis.");
        gridCenter_[axis] = addCheckBox(4, row + axis, TString("Center"), TString("Center this grid axis."));
    }
}

// Relies on the null checks in the helpers: for a row that was not added, the property keeps the
// value it had in props.
void TSnapPropsDlg::transferShapeCore(TSnapShapeProps& props, bool toValues) {
    transferString(id_, props.idText, toValues);
    transferString(group_, props.groupText, toValues);
    transferIndex(scale_, props.scaleMode, toValues);
    transferIndex(mirror_, props.mirrorMode, toValues);
}

// The array index is the axis, 0 for X to 2 for Z, in the controls and in the grid alike.
void TSnapPropsDlg::transferGrid(TSnapGridRepeat& grid, bool toValues) {
    for (int axis = 0; axis < 3; ++axis) {
        transferCount(gridCount_[axis], grid.count[axis], toValues);
        transferNumber(gridStep_[axis], grid.step[axis], toValues);
        transferFlag(gridCenter_[axis], grid.centre[axis], toValues);
    }
}

void TSnapPropsDlg::transferString(wxTextCtrl* field, TString& value, bool toValues) {
    if (!field)
        return;
    // The text is stored as typed, without trimming. ChangeValue in the other direction sets the
    // field without sending a text event, so loading does not look like user input.
    if (toValues)
        value = fromWxString(field->GetValue());
    else
        field->ChangeValue(toWxString(value));
}

void TSnapPropsDlg::transferNumber(wxTextCtrl* field, double& value, bool toValues) {
    if (!field)
        return;
    if (!toValues) {
        // Display rounds to three decimals, so 2.34567 appears as 2.346, and that text is what a
        // later read sees. Writing and reading must use the same decimal mark.
        field->ChangeValue(toWxString(transfertext::writeDecimal(value, 3, userDecimalMark())));
        return;
    }
    double read = 0;
    value = transfertext::readDecimal(fromWxString(field->GetValue()), userDecimalMark(), read) ? read : 0;
}

// Accepts a whole decimal number with an optional sign. After trimming, " 12 " gives 12 and "-3"
// gives -3, while "12a", "1.5" and an empty field give 0.
void TSnapPropsDlg::transferCount(wxTextCtrl* field, int& value, bool toValues) {
    if (!field)
        return;
    if (!toValues) {
        field->ChangeValue(toWxString(TString(value)));
        return;
    }
    const std::string text = fromWxString(field->GetValue()).trimmed().toUtf8();
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old error would
    // otherwise reject a good number.
    errno = 0;
    const long read = std::strtol(text.c_str(), &end, 10);
    // Both range tests are needed because the width of long differs by platform. For 99999999999 a
    // 32-bit long reports the overflow through errno, while a 64-bit long holds it and fails the
    // INT_MAX test.
    const bool whole = !text.empty() && end && *end == '\0' && errno == 0 && read >= INT_MIN && read <= INT_MAX;
    value = whole ? int(read) : 0;
}

// The property value is the integer kept in an item's client data, not the item's position.
// wxItemContainer is the common base of wxChoice and wxComboBox, so one helper serves both.
void TSnapPropsDlg::transferIndex(wxItemContainer* field, int& value, bool toValues) {
    if (!field)
        return;
    if (!toValues) {
        for (unsigned i = 0; i < field->GetCount(); ++i)
            if (field->GetClientData(i) == reinterpret_cast<void*>(static_cast<intptr_t>(value))) {
                field->SetSelection(int(i));
                return;
            }
        // A value that matches no item leaves the selection as it was.
        return;
    }
    const int selected = field->GetSelection();
    // No selection reads as 0, the same value as the first caption of a table.
    value = selected == wxNOT_FOUND ? 0 : int(reinterpret_cast<intptr_t>(field->GetClientData(unsigned(selected))));
}

void TSnapPropsDlg::transferFlag(wxCheckBox* field, bool& value, bool toValues) {
    if (!field)
        return;
    if (toValues)
        value = field->GetValue();
    else
        field->SetValue(value);
}

// ---- the kinds

void TSnapClipPropsDlg::buildRows() {
    addIdRow(0, 0);
    addGroupRow(2, 0);
    addScaleRow(0, 1);
    addMirrorRow(2, 1);
    radius_ = addValueRow(0, 2, "Radius", "Clip inner radius.");
    length_ = addValueRow(2, 2, "Length", "Clip length.");
    center_ = addCenterRow(0, 3);
    slide_ = addSlideRow(2, 3);
}

// A property object of another kind is left untouched, and so are the controls. The other kinds
// guard their cast in the same way.
void TSnapClipPropsDlg::transferProps(TSnapPropsObj& props, bool toValues) {
    auto* p = dynamic_cast<TSnapClipProps*>(&props);
    if (!p)
        return;
    transferShapeCore(*p, toValues);
    transferNumber(radius_, p->radius, toValues);
    transferNumber(length_, p->length, toValues);
    transferFlag(center_, p->center, toValues);
    transferFlag(slide_, p->slide, toValues);
}

void TSnapClearPropsDlg::buildRows() {
    clearId_ = addLabelledText(0, 0, TString("Clear ID"),
                               TString("ID of snap meta(s) to discard from this point in the source on."), 200);
}

// This kind has a single text and no shape core, so the base class ID field stays null and
// clearId_ carries the identifier.
void TSnapClearPropsDlg::transferProps(TSnapPropsObj& props, bool toValues) {
    if (auto* p = dynamic_cast<TSnapClearProps*>(&props))
        transferString(clearId_, p->idText, toValues);
}

void TSnapCylPropsDlg::buildRows() {
    addIdRow(0, 0);
    addGroupRow(2, 0);
    addScaleRow(0, 1);
    addMirrorRow(2, 1);
    gender_ = addGenderRow(0, 2);
    caps_ = addCapsRow(2, 2);
    // Span 4 stretches the pattern field over the columns that the grid rows below fill, up to
    // their check box in column 4.
    sections_ = addValueRow(0, 3, "Sections", "Section pattern (<Shape> <Radius> <Length)+.", 4);
    center_ = addCenterRow(0, 4);
    slide_ = addSlideRow(2, 4);
    addGridRows(5);
}

// The order of the transfers does not matter, since each one touches its own control and property.
// A new row needs a line here as well as in buildRows, or its value is neither shown nor stored.
void TSnapCylPropsDlg::transferProps(TSnapPropsObj& props, bool toValues) {
    auto* p = dynamic_cast<TSnapCylProps*>(&props);
    if (!p)
        return;
    transferShapeCore(*p, toValues);
    transferIndex(gender_, p->gender, toValues);
    transferIndex(caps_, p->caps, toValues);
    transferFlag(center_, p->center, toValues);
    transferFlag(slide_, p->slide, toValues);
    transferGrid(p->grid, toValues);
    transferString(sections_, p->secsText, toValues);
}

void TSnapFgrPropsDlg::buildRows() {
    addIdRow(0, 0);
    addGroupRow(2, 0);
    addScaleRow(0, 1);
    addMirrorRow(2, 1);
    genderOffset_ = addGenderOffsetRow(0, 2);
    radius_ = addValueRow(2, 2, "Radius", "Main shape radius.");
    sequence_ = addValueRow(0, 3, "Sequence", "Interlocking finger length sequence.");
    center_ = addCenterRow(2, 3);
}

void TSnapFgrPropsDlg::transferProps(TSnapPropsObj& props, bool toValues) {
    auto* p = dynamic_cast<TSnapFgrProps*>(&props);
    if (!p)
        return;
    transferShapeCore(*p, toValues);
    transferIndex(genderOffset_, p->genderOfs, toValues);
    transferNumber(radius_, p->radius, toValues);
    transferString(sequence_, p->seqText, toValues);
    transferFlag(center_, p->center, toValues);
}

void TSnapGenPropsDlg::buildRows() {
    addIdRow(0, 0);
    addGroupRow(2, 0);
    addScaleRow(0, 1);
    addMirrorRow(2, 1);
    gender_ = addGenderRow(0, 2);
    addStaticText(2, 2, TString("Shape"));
    // Shape, match and placement are combo boxes, yet they transfer by item value like the
    // choices. Their typed counterpart is the size text, which travels as a plain string.
    shape_ = addTableComboBox(snapShapeCaptions, sizeOf(snapShapeCaptions), 3, 2,
                              TString("Genereral (boundingbox) shape."), -2);
    sizes_ = addValueRow(0, 3, "Size(s)", "Shape measurements.", 3);
    addStaticText(0, 4, TString("Match"));
    match_ = addTableComboBox(snapMatchCaptions, sizeOf(snapMatchCaptions), 1, 4,
                              TString("Match level, influances how pairs are matched."), -2);
    addStaticText(2, 4, TString("Placement"));
    placement_ = addTableComboBox(snapPlacementCaptions, sizeOf(snapPlacementCaptions), 3, 4,
                                  TString("Determins how matching pairs snap together orientation wise.."), -2);
}

void TSnapGenPropsDlg::transferProps(TSnapPropsObj& props, bool toValues) {
    auto* p = dynamic_cast<TSnapGenProps*>(&props);
    if (!p)
        return;
    transferShapeCore(*p, toValues);
    transferIndex(gender_, p->gender, toValues);
    transferIndex(shape_, p->boundKind, toValues);
    transferString(sizes_, p->boundText, toValues);
    transferIndex(match_, p->matchKind, toValues);
    transferIndex(placement_, p->placementKind, toValues);
}

void TSnapInclPropsDlg::buildRows() {
    reference_ = addValueRow(0, 0, "Reference", "Part (.dat) to copy snap info from.", 4);
    addGridRows(1);
}

// Tests the same untrimmed text that transferProps will store. It reads reference_ without a null
// check, so buildRows must have run. A line that is no include meta passes, as there is nothing to
// ask.
bool TSnapInclPropsDlg::validateValues() {
    auto* meta = dynamic_cast<TSnapInclMetaLine*>(line());
    const TString name = fromWxString(reference_->GetValue());
    TString error;
    if (!meta || meta->canReference(name, &error))
        return true;
    // The message box needs the environment manager; without one, refuse gets the field and the
    // error text instead. Both ways end without accepting the name.
    TEnvironmentManager* env = environmentManager();
    if (!env)
        return refuse(reference_, error);
    env->showMessage(error, TString());
    reference_->SetFocus();
    return false;
}

void TSnapInclPropsDlg::transferProps(TSnapPropsObj& props, bool toValues) {
    auto* p = dynamic_cast<TSnapInclProps*>(&props);
    if (!p)
        return;
    transferString(reference_, p->refText, toValues);
    transferGrid(p->grid, toValues);
}

// ---- runners

namespace {

// A line that is no snap meta returns false before a dialog is built, so false does not always
// mean that the user cancelled.
template <class Dialog>
bool runSnapDialog(wxWindow* parent, TLDLineBase* meta, TEditManagerSession* session, const char* kind) {
    if (!snapMeta(meta))
        return false;
    Dialog dialog(parent, meta, session, TString(kind) + TString(" snap meta properties"));
    // buildRows is a separate step because it is virtual: a call from the base constructor would
    // not reach the kind's override. It has to come before runModal so that the controls exist
    // when values are loaded.
    dialog.buildRows();
    return dialog.runModal();
}

}  // namespace

bool runClipSnapPropsDlg(wxWindow* parent, TLDLineBase* meta, TEditManagerSession* session) {
    return runSnapDialog<TSnapClipPropsDlg>(parent, meta, session, "Clip");
}

bool runClearSnapPropsDlg(wxWindow* parent, TLDLineBase* meta, TEditManagerSession* session) {
    return runSnapDialog<TSnapClearPropsDlg>(parent, meta, session, "Clear");
}

bool runCylSnapPropsDlg(wxWindow* parent, TLDLineBase* meta, TEditManagerSession* session) {
    return runSnapDialog<TSnapCylPropsDlg>(parent, meta, session, "Cylinder");
}

bool runFgrSnapPropsDlg(wxWindow* parent, TLDLineBase* meta, TEditManagerSession* session) {
    return runSnapDialog<TSnapFgrPropsDlg>(parent, meta, session, "Fingers");
}

bool runGenSnapPropsDlg(wxWindow* parent, TLDLineBase* meta, TEditManagerSession* session) {
    return runSnapDialog<TSnapGenPropsDlg>(parent, meta, session, "Generic");
}

bool runInclSnapPropsDlg(wxWindow* parent, TLDLineBase* meta, TEditManagerSession* session) {
    return runSnapDialog<TSnapInclPropsDlg>(parent, meta, session, "Include");
}
