// The presentation state of an editing view besides its widgets: the camera, the keyboard edit
// mode, part snapping, step rotation, the selection-info flags and the export frame, with the
// state text a session stores for its views and the mode copy of a split pane. Every change
// that views announce goes out as a view notification through the owner; kinds 77-83 also
// mark the state as changed since it was set up.
#pragma once

#include "foundation/TString.h"
#include "view/TExportFrame.h"
#include "view/TViewCamera.h"

enum class TKbEditMode : int { rotate = 0, move = 1, cenMode = 2 };

// How a view's state was set up: defaults, read from a stored state text, copied from another
// view (a split pane), changed since.
enum class TViewStateOrigin : int { defaults = 0, stored = 1, copied = 2, changed = 3 };

// Selection-info flags of a view.
enum TViewFlag : unsigned {
    vfSelInfo = 1,
    vfLengths = 2,
    vfAngles = 4,
    vfLoop = 8,
    vfRelative = 16,
    vfTriangleAngles = 32,
};

// The words of the state text and the captions the compass and action states show.
extern const char* const kEditPlaneNames[3];
extern const char* const kKbEditModeNames[3];
extern const char* const kKbEditModeCaptions[3];
extern const char* const kKbEditModeShortCaptions[3];
extern const char* const kRotCtrlKindNames[2];
extern const char* const kRotCtrlKindCaptions[2];
extern const char* const kRotCtrlKindShortCaptions[2];

class TEditorViewState : private TViewCameraOwner {
public:
    static constexpr unsigned kDefaultViewFlags = 30;

    explicit TEditorViewState(TViewCameraOwner* owner = nullptr, const TEditSettings* settings = nullptr);
    TEditorViewState(const TEditorViewState&) = delete;
    TEditorViewState& operator=(const TEditorViewState&) = delete;

    TViewCamera& camera() { return camera_; }
    const TViewCamera& camera() const { return camera_; }

    // The initial state: the environment's defaults for the automatic editing plane and part
    // snapping, and the editing manager's starting view angle.
    void setDefaults(bool autoEditPlane, bool partSnapping, bool leftViewAngle);

    // Reads (load) or writes the state keys, one "key=value" line each, in their fixed order.
    // Reading never fails: an absent or malformed value keeps the current one. editPlaneFollows:
    // the session's tool mode allows the editing plane to change.
    void stateIO(TString& text, bool load, bool editPlaneFollows = true);
    // The modes of another view (a split pane); its camera place (look-at, distance) is not copied.
    void copyFrom(const TEditorViewState& other, bool editPlaneFollows = true);

    TKbEditMode kbEditMode() const { return kbEditMode_; }
    void setKbEditMode(TKbEditMode mode);
    bool partSnapping() const { return partSnapping_; }
    void setPartSnapping(bool on);
    bool useStepRot() const { return useStepRot_; }
    // False when unchanged.
    bool setUseStepRot(bool on);
    unsigned viewFlags() const { return viewFlags_; }
    bool viewFlag(TViewFlag bit) const { return (viewFlags_ & bit) != 0; }
    // False when the bit already has that state.
    bool setSelInfoFlag(TViewFlag bit, bool on);
    const TExportFrame& exportFrame() const { return exportFrame_; }
    // Posts only when the frame changed.
    void setExportFrame(const TExportFrame& frame);
    bool showExportFrame() const { return showExportFrame_; }
    // Always posts, also when unchanged.
    void setShowExportFrame(bool on);
    // The export frame's rectangle in a pane of the given size, when it is shown.
    bool exportFrameRect(int width, int height, TRect& frame) const;
    TViewStateOrigin stateOrigin() const { return stateOrigin_; }
    void setStateOrigin(TViewStateOrigin origin) { stateOrigin_ = origin; }

    // What a draw computes before drawing: the pane size, the fit of the first draw (and a
    // pending one), the matrices when dirty.
    void prepareFrame(int width, int height, const TBoundBox& model);
    bool fitOnFirstDraw() const { return fitOnFirstDraw_; }

    void postViewChanged(TViewChangeKind kind);

private:
    // TViewCameraOwner, forwarded to the owner.
    void cameraRedraw() override;
    void cameraPostViewChanged(TViewChangeKind kind) override { postViewChanged(kind); }
    void cameraCompassDirty() override;
    void cameraDefApplied() override;
    void lookAtChanged() override;
    bool cameraEditPlaneFollows() const override;

    TViewCameraOwner* owner_;
    TViewCamera camera_;
    TKbEditMode kbEditMode_ = TKbEditMode::rotate;
    bool partSnapping_ = false;
    bool useStepRot_ = false;
    bool showExportFrame_ = false;
    unsigned viewFlags_ = kDefaultViewFlags;
    TExportFrame exportFrame_;
    TViewStateOrigin stateOrigin_ = TViewStateOrigin::defaults;
    bool fitOnFirstDraw_ = true;
    bool editPlaneFollows_ = true;
};
