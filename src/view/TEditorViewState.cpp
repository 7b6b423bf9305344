/*
 * Keeps a view's camera and editing modes and reports changes to them to an owner. The camera has
 * this object as its own owner, so its callbacks pass through the forwarding methods here, which
 * call nobody while owner_ is null. Camera notifications and the mode setters meet in
 * postViewChanged, which also updates stateOrigin_. Loading a state text and copying another view
 * apply control kind, projection, then orientation or plane, with editPlaneFollows_ holding the
 * caller's permission until that is done.
 */
#include "view/TEditorViewState.h"

#include "app/TAppEnv.h"
#include "edit/TEditSettings.h"
#include "foundation/TIniValueIO.h"
#include "foundation/TStringList.h"

const char* const kEditPlaneNames[3] = {"YZ", "XZ", "XY"};
const char* const kKbEditModeNames[3] = {"rotate", "move", "cenMode"};
const char* const kKbEditModeCaptions[3] = {"Rotate", "Sel move", "Sel cen move"};
const char* const kKbEditModeShortCaptions[3] = {"ROT", "MOV", "CEN"};
const char* const kRotCtrlKindNames[2] = {"ball", "spin"};
const char* const kRotCtrlKindCaptions[2] = {"Trackball", "Spin"};
const char* const kRotCtrlKindShortCaptions[2] = {"TBL", "SPN"};

// owner_ is declared before camera_, so it is already set when the camera receives this object;
// the mode members declared after camera_ are not initialised yet at that point.
TEditorViewState::TEditorViewState(TViewCameraOwner* owner, const TEditSettings* settings)
    : owner_(owner), camera_(this, settings) {
    // New views start from the environment's plane and snapping defaults and the starting
    // perspective angle the editing settings choose.
    const TAppEnv* env = appEnv();
    setDefaults(env && env->options().defEditAutoGrid, env && env->options().defEditPartSnap,
                settings && settings->leftViewAngleIsDef);
}

void TEditorViewState::setDefaults(bool autoEditPlane, bool partSnapping, bool leftViewAngle) {
    // The defaults are set without notifications.
    TViewCameraOwner* owner = owner_;
    // Without an owner the forwarding methods return without calling out. The pointer is put back
    // at the end, so an early return added in between would leave the view mute.
    owner_ = nullptr;
    camera_.setPerspective(true, false);
    camera_.setEditPlane(TEditPlane::xz, false);
    camera_.setAutoEditPlane(autoEditPlane);
    partSnapping_ = partSnapping;
    exportFrame_ = TExportFrame();
    useStepRot_ = false;
    showExportFrame_ = false;
    camera_.setRotCtrlKind(TRotCtrlKind::ball, false);
    viewFlags_ = kDefaultViewFlags;
    kbEditMode_ = TKbEditMode::rotate;
    camera_.setDefaultOrientations(leftViewAngle);
    // Set after the camera calls, because a camera notification still reaches postViewChanged
    // while the owner is detached and could mark the state as changed.
    stateOrigin_ = TViewStateOrigin::defaults;
    owner_ = owner;
}

void TEditorViewState::postViewChanged(TViewChangeKind kind) {
    // The range test needs these enumerators to stay contiguous. Other kinds are passed on without
    // touching stateOrigin_, which is updated even when there is no owner.
    if (kind >= vckProjection && kind <= vckAutoEditPlane)
        stateOrigin_ = TViewStateOrigin::changed;
    if (owner_)
        owner_->cameraPostViewChanged(kind);
}

void TEditorViewState::cameraRedraw() {
    if (owner_)
        owner_->cameraRedraw();
}

void TEditorViewState::lookAtChanged() {
    if (owner_)
        owner_->lookAtChanged();
}

void TEditorViewState::cameraCompassDirty() {
    if (owner_)
        owner_->cameraCompassDirty();
}

void TEditorViewState::cameraDefApplied() {
    if (owner_)
        owner_->cameraDefApplied();
}

bool TEditorViewState::cameraEditPlaneFollows() const {
    return editPlaneFollows_ && (!owner_ || owner_->cameraEditPlaneFollows());
}

// ---------------------------------------------------------------- state text

namespace {

// A bool of the state text: "true" or "false"; anything else keeps the value.
void ioStrictBool(TIniValueIO& io, bool load, const char* key, bool& v) {
    if (!load) {
        io.ioBool(false, TString(key), v, v);
        return;
    }
    const TString text = io.getValue(TString(key), TString());
    if (text == TString("true"))
        v = true;
    else if (text == TString("false"))
        v = false;
}

}  // namespace

// Both directions run the same key calls: loading fills io from the lines first, saving writes io
// out as lines afterwards. The locals start with the current values and serve as their own
// defaults, so a missing key leaves its setting alone.
void TEditorViewState::stateIO(TString& text, bool load, bool editPlaneFollows) {
    TIniValueIO io;
    bool perspective = camera_.perspective();
    int plane = int(camera_.editPlane());
    int kbMode = int(kbEditMode_);
    int rotKind = int(camera_.rotCtrlKind());
    TMatrix orthoOri = camera_.orthoOrientation(camera_.editPlane());
    TString frameText = exportFrame_.toText();
    if (load) {
        TStringList lines;
        lines.setText(text);
        for (int i = 0; i < lines.count(); ++i)
            io.parseLine(*lines.strings[i], TString("="));
    }
    ioStrictBool(io, load, "perspective", perspective);
    io.ioEnumName(load, TString("editPlane"), plane, kEditPlaneNames, 3, plane);
    io.ioEnumName(load, TString("kbEditMode"), kbMode, kKbEditModeNames, 3, kbMode);
    bool autoPlane = camera_.autoEditPlane();
    ioStrictBool(io, load, "autoEditPlane", autoPlane);
    if (load)
        camera_.storeAutoEditPlane(autoPlane);
    ioStrictBool(io, load, "partSnapping", partSnapping_);
    ioStrictBool(io, load, "useStepRot", useStepRot_);
    io.ioEnumName(load, TString("perRotCtrlKind"), rotKind, kRotCtrlKindNames, 2, rotKind);
    io.ioRotation(load, TString("orthoOri"), orthoOri, orthoOri);
    // Without the key the frame is not rebuilt from its own text, which can lose digits: a decimal
    // ratio of 1.777 is written as "1.78".
    const bool hasFrame = io.hasKey(TString("exportFrame"));
    io.ioString(load, TString("exportFrame"), frameText, frameText);
    if (load && hasFrame) {
        TExportFrame frame;
        frame.parse(frameText);
        setExportFrame(frame);
    }
    ioStrictBool(io, load, "showExportFrame", showExportFrame_);
    // The selection-info flag word; bits beyond the known flags are dropped.
    constexpr int knownViewFlags = vfSelInfo | vfLengths | vfAngles | vfLoop | vfRelative | vfTriangleAngles;
    int flags = int(viewFlags_);
    io.ioInt(load, TString("selInfoFlags"), flags, flags);
    if (!load) {
        TStringList lines;
        io.writeLines(lines, TString("="), false);
        lines.getText(text);
        return;
    }

    // Must be set before the camera calls below, since cameraEditPlaneFollows answers from it. It
    // returns to true afterwards so that later plane changes are not held back.
    editPlaneFollows_ = editPlaneFollows;
    if (!perspective)
        camera_.keepOrthoOrientation(TEditPlane(plane));
    camera_.setRotCtrlKind(TRotCtrlKind(rotKind), true);
    camera_.setPerspective(perspective, false);
    if (!perspective)
        camera_.setOrthoOrientation(orthoOri);
    else if (cameraEditPlaneFollows())
        camera_.setEditPlane(TEditPlane(plane), false);
    editPlaneFollows_ = true;
    setKbEditMode(TKbEditMode(kbMode));
    // A negative number is ignored. 94 (64 + 30) masked with 63 gives 30, so a view that still has
    // its default flags posts nothing.
    if (flags >= 0 && unsigned(flags & knownViewFlags) != viewFlags_) {
        viewFlags_ = unsigned(flags & knownViewFlags);
        postViewChanged(vckViewFlag);
    }
}

// The setters announce what differs. Those notifications can turn stateOrigin_ into changed, so a
// caller that wants it to read copied has to call setStateOrigin afterwards.
void TEditorViewState::copyFrom(const TEditorViewState& other, bool editPlaneFollows) {
    editPlaneFollows_ = editPlaneFollows;
    const TViewCamera& from = other.camera_;
    camera_.setRotCtrlKind(from.rotCtrlKind(), true);
    camera_.setPerspective(from.perspective(), false);
    if (!from.perspective())
        camera_.setOrthoOrientation(from.orthoOrientation(from.editPlane()));
    else if (cameraEditPlaneFollows())
        camera_.setEditPlane(from.editPlane(), false);
    editPlaneFollows_ = true;
    setKbEditMode(other.kbEditMode_);
    camera_.setAutoEditPlane(from.autoEditPlane());
    setPartSnapping(other.partSnapping_);
    setUseStepRot(other.useStepRot_);
    setExportFrame(other.exportFrame_);
    // setShowExportFrame posts even for an equal value, so the comparison is made here.
    if (showExportFrame_ != other.showExportFrame_)
        setShowExportFrame(other.showExportFrame_);
}

// ---------------------------------------------------------------- modes

void TEditorViewState::setKbEditMode(TKbEditMode mode) {
    if (mode == kbEditMode_)
        return;
    kbEditMode_ = mode;
    postViewChanged(vckKbEditMode);
}

void TEditorViewState::setPartSnapping(bool on) {
    if (on == partSnapping_)
        return;
    partSnapping_ = on;
    postViewChanged(vckPartSnapping);
}

bool TEditorViewState::setUseStepRot(bool on) {
    if (on == useStepRot_)
        return false;
    useStepRot_ = on;
    postViewChanged(vckStepRotation);
    return true;
}

// Pass a single flag: viewFlag is true as soon as one bit of a mask is set. From 30, switching
// vfSelInfo on gives 31, and switching vfLengths off gives 28.
bool TEditorViewState::setSelInfoFlag(TViewFlag bit, bool on) {
    if (viewFlag(bit) == on)
        return false;
    viewFlags_ = on ? viewFlags_ | bit : viewFlags_ & ~unsigned(bit);
    postViewChanged(vckViewFlag);
    return true;
}

void TEditorViewState::setExportFrame(const TExportFrame& frame) {
    if (frame == exportFrame_)
        return;
    exportFrame_ = frame;
    postViewChanged(vckExportFrame);
}

void TEditorViewState::setShowExportFrame(bool on) {
    showExportFrame_ = on;
    postViewChanged(vckExportFrame);
}

bool TEditorViewState::exportFrameRect(int width, int height, TRect& frame) const {
    return showExportFrame_ && exportFrame_.paneRect(width, height, frame);
}

// The viewport is set first so that a fit works with the current pane size. The dirty check comes
// last so that it also sees what a fit changed.
void TEditorViewState::prepareFrame(int width, int height, const TBoundBox& model) {
    camera_.setViewport(width, height);
    if (fitOnFirstDraw_) {
        camera_.fitToModel(model, false);
        fitOnFirstDraw_ = false;
    } else if (camera_.fitPending()) {
        camera_.fitToModel(model, true);
    }
    if (camera_.dirty())
        camera_.prepare(model);
}
