// The 3D view of one edit session in one editing window: its presentation state (camera,
// projection, editing plane, modes; TEditorViewState), the render lists of the session's
// subfile, pointer handling of the view drags and the recording of a frame. The view never
// calls OpenGL: draw records the pane's 3D rectangle, which the installed TViewRenderer paints
// with the matrices and lists the view prepared.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "app/TNotifyHub.h"
#include "edit/THotIntObj.h"
#include "foundation/TBoundVolume.h"
#include "render/TDrawList.h"
#include "view/TEditorViewState.h"

class TBoxSelectTool;
class TEditingCompass;
class TEditManipulator;
class TEditingPin;
class TManipulatorBase;
struct TManipDrawing;
class TManipulatorDrag;
class TSelectionSnap;
class TViewInfoLabels;
class TEditManagerSession;
class TEditorView;
struct TGuiInputEvent;
class TGuiWidget;
class TLDSubFile;
class TLDSubFileRenderHelper;
class TLDrawColor;
class TRenderHelperClient;
struct TEditSettings;
struct TGuiMouseEvent;
struct TLDrawSettings;

// Paints a view's lists into its rectangle with the GL context current (the shell's side).
// Whether the pin or the edit rectangle may show: editing (interaction mode 1 or 2), tool mode
// 0 or a manipulator drag (4, 5, 6), and a main selected item with properties.
bool manipulatorMayShow(int intMode, int toolMode, bool mainItemHasProps);

class TViewRenderer {
public:
    virtual ~TViewRenderer() = default;
    // rect: canvas pixels, origin bottom-left (viewport and scissor are set to it).
    virtual void paintView(TEditorView& view, const TRect& rect) = 0;
    // The compass square of the view's pane (canvas pixels, origin bottom-left).
    virtual void paintCompass(TEditorView& view, const TRect& rect) { (void)view; (void)rect; }
};

// The placement dialogs of a view's session, in the order of the keyboard edit modes
// (TKbEditMode).
enum TPlacementDlgKind : int { pdRotate = 0, pdManualMove = 1, pdSelectionCentre = 2 };
// runKbEditDialog's kind for the dialog of the view's keyboard edit mode.
inline constexpr int pdViewKbEditMode = 3;

// What views need of the rest of the program; installed once by the program, empty in tests.
struct TEditViewLinks {
    TViewRenderer* renderer = nullptr;
    // Runs the placement dialog of that kind for the view's session; answers the dialog's
    // result. Null: no placement dialogs in this program.
    std::function<int(TEditorView&, TPlacementDlgKind)> placementDialog;
    // Prepares the GUI template's font faces the compass writes with;
    // null: the faces the template already has.
    class TFontFaceSource* fonts = nullptr;
    // The library's "LDraw" settings; null: the defaults.
    std::function<std::shared_ptr<const TLDrawSettings>()> settings;
    // The colour that stands for 16 at the top.
    std::function<const TLDrawColor*()> mainColor;
};
void setEditViewLinks(const TEditViewLinks& links);
const TEditViewLinks& editViewLinks();

class TEditorView : public TNotifyClient, public TDrawPainter3D, private TViewCameraOwner {
public:
    // Drag states.
    enum DragState : int { dsNone = 0, dsRightPressed = 1, dsOrbit = 2, dsPan = 3, dsBoxSelect = 4 };

    // owner: the window redrawn when the view changes (may be null in tests).
    TEditorView(TGuiWidget* owner, TEditManagerSession* session, const TEditSettings* settings = nullptr);
    ~TEditorView() override;
    TEditorView(const TEditorView&) = delete;
    TEditorView& operator=(const TEditorView&) = delete;

    TEditManagerSession* session() const { return session_; }

    // The session while its manager still holds it open; null once it or the manager is gone.

    TEditManagerSession* openSession() const;
    TLDSubFile* getCurSubFile() const;
    TEditorViewState& state() { return state_; }
    TViewCamera& camera() { return state_.camera(); }
    const TViewCamera& camera() const { return state_.camera(); }
    TLDSubFileRenderHelper& renderHelper() { return *helper_; }
    int dragState() const { return dragState_; }

    // The model's bounds as the lists hold them (invalid for an empty model), as of the last draw.
    const TBoundBox& modelBounds() const { return modelBounds_; }

    // Records the pane (width x height, its own coordinates): the lists are brought up to date,
    // the camera prepared (fitted on the first draws while the model still loads and until the
    // user moved the camera), the 3D rectangle and the export frame. incomplete: the model could
    // not be drawn completely yet.
    void draw(TDrawList& list, int width, int height, bool& incomplete);
    // The camera's matrices, frustum, light and edge distance limit brought up to date when it
    // changed since the last draw (for a picture taken before the next draw).
    void updateView();
    // TDrawPainter3D: hands the rectangle to the installed renderer.
    void paint3D(const TRect& rect, int viewId) override;

    // The view drags: a right-button drag orbits in perspective and pans in orthographic views
    // or with Shift; a left-button drag does the same in tool mode 0; the wheel zooms.
    void onPointerEvent(TGuiMouseEvent& e);
    // Ends a running view drag (also when the projection changes); an orbit logs the angle it
    // turned the view by.
    void endDrag();
    // The angle in degrees of the rotation that takes orientation a to b.
    static double turnAngle(const TMatrix& a, const TMatrix& b);

    // Drops GL objects; the lists stay.
    void releaseGLResources();
    // The working part at the insertion placement while the session inserts and the pointer is
    // over the view (drawn nested in the view's lists); null otherwise (TWorkPartPreview.cpp).
    TLDSubFileRenderHelper* preparePreview();
    void onNotify(TAppNotification* msg) override;
    void requestRedraw() { redraw(); }

    // ---- the commands of the editing-window actions (TViewCommands.cpp); true when carried out
    // The session's selection centre (not snapped to the grid) while something is selected.
    std::optional<TPoint3> selectionCentre() const;
    // Looks at the selection centre; false without a selection.
    bool centerOnSelection();
    // The distance and look-at that show the whole model (see TViewCamera::fitToModel).
    bool fitModel(bool onlyIfNeeded);
    // A key zoom by 25 % (10 % when slow) about the point the "zoomMode" setting names.
    bool zoomStep(bool zoomIn, bool slow);
    // The pin (perspective views) or the edit rectangle (orthographic ones) wanted by the session.
    bool helperVisible() const;
    bool setHelperVisible(bool on);
    // The rendering benchmark: 100 frames turning about the vertical axis (perspective views).
    bool runBenchmark();
    // The pin's stick length typed in (perspective views showing the pin).
    bool startPinResize();
    // The session's placement rotation while it places (tool modes 1, 2, 3, 7 and 9; false
    // otherwise): turned about the key axis axisIndex (0-2) by angle degrees (the screen axis
    // with "mapKeyRotate2Screen"), or reset; the preview follows at once.
    bool rotateSessionView(int axisIndex, bool positive, double angle);
    bool resetSessionView();
    // The export frame typed in as a size or an aspect ratio; a text that is neither is refused
    // with a message.
    bool editExportFrame();

    // ---- step rotation (TViewStepRotation.cpp): with useStepRot the view looks at the model as
    // the current step's ROTSTEP rotations turn it (perspective, fitted when needed). False when
    // the session gives no step rotation (none, or animation mode).
    bool applyStepRotation();
    // ask: switching on under spin control offers trackball control (notice 14).
    bool flipStepRotation(bool ask);
    // ask: leaving trackball control with step rotations on offers to switch them off (notice 15).
    void stepRotationControl(int step, bool ask);

    // ---- pointer and keyboard editing (TViewPointerEdit.cpp)
    // The hot object under the pointer (tool mode 0): a handle of the pin or rectangle, else a part.
    void onHover(TGuiMouseEvent& e);
    // A working part dragged in starts inserting it (tool mode 1) when editing is allowed.
    void onPointerEnter(TGuiMouseEvent& e);
    void onPointerLeave();
    // The selection follows the pointer until the drop (tool mode 3); false when refused.
    bool startDragOp();
    // Ends the box selection without selecting; the drag state returns to none.
    void cancelInteraction();
    // Tool modes 1 and 2: the working part's placement under the pointer, snapped onto the
    // placed parts when part snapping is on, handed to the session; false without a working part.
    bool previewWorkPart();
    // The tool preview of the session's tool mode at the pointer: the working part (1, 2) or the
    // selection (3, 7, 9) placed on the editing plane or snapped; false when nothing was handed over.
    bool updateToolPreview();
    TBoxSelectTool* boxTool() const { return boxTool_.get(); }
    // Pane pointer (top-left origin) of the last event.
    int pointerX() const { return mouseX_; }
    int pointerY() const { return mouseY_; }
    bool pointerInside() const { return pointerInside_; }
    // The window showing the view (its bounds are the pane in canvas pixels); null in tests.
    TGuiWidget* owner() const { return owner_; }
    // The editing-plane point under the pointer, grid-frame coordinates (snapped with the
    // session's snap mode); toWorld: in world coordinates.
    bool screenToPlane(TPoint3& out, bool keepFirst, bool keepSecond, bool toWorld);
    // A key pan of 50 pixels (dx, dy in -1, 0, 1); gridRelative: the look-at moves in the
    // editing plane, by the grid-snapped points under the pane's centre and the offset pixel.
    void panStep(int dx, int dy, bool gridRelative);
    // What the near and far planes keep besides the model: the working part's preview (tool
    // modes 1 and 2) or the selection with a margin of 5 grid steps, the pin, and in
    // orthographic views the placement point. box holds the item box out points to.
    bool depthExtras(TViewDepthExtras& out, TBoundBox& box);
    // The depth range of the visible path handles (points, their control and circle handles,
    // anchors) of the path part the view edits.
    void addHandleDepth(TViewDepthExtras& out);
    // The unit step of a key move in plane-local components (first axis, second axis, normal):
    // mapped to the screen when "mapKeyMove2Screen" is on and not raw.
    void keyStepVector(int kind, bool negative, double& a, double& b, double& c, bool raw);
    void screenKeyStepVector(int kind, bool negative, double& a, double& b, double& c);
    // The view orientation the key mapping uses: the camera's, or the injected one.
    void setKeyMoveOrientation(const TMatrix* orientation);
    // Zero while inserting or placing with part snapping on; else the grab offset.
    TPoint3 getToolDragOffset() const;
    void setToolDragOffset(const TPoint3& offset) { toolDragOffset_ = offset; }
    double getFov() const;
    // One grid step (plane-local kind 0-2) of the selection or its centre; one undo entry.
    bool moveByKeys(bool moveCentre, int kind, bool negative, bool raw);
    bool moveSelectionBy(double a, double b, double c);
    bool moveSelCenterBy(double a, double b, double c);
    // count rotation steps about the editing plane's normal through the selection centre.
    bool rotateSelectionBySteps(int count);
    // The grid position and orientation from the plane of the first 3 selected items, keeping
    // the dead axis: false when fewer than 3, or they are collinear.
    bool gridFromSelection();
    // Key routing of the view: the hot object, then nothing else here (the window runs the
    // contexts). The pointer position the key carries is taken over.
    void trackKeyPointer(const TGuiInputEvent& key);

    // ---- the manipulators (TViewManipulators.cpp): the pin in perspective views, the edit
    // rectangle in orthographic ones, shown as manipulatorMayShow allows and the session wants it
    TEditingPin& pin();
    TEditManipulator& editRect();
    TManipulatorBase* shownManipulator();
    // The drag of a handle (tool modes 4-6); false when the edit guard or the plane refuses it.
    bool beginManipDrag(TManipulatorBase& manipulator, int handleId, int toolMode, TGuiMouseEvent& e);
    TManipulatorDrag* manipDrag() const { return manipDrag_.get(); }
    // The info labels over the pane (angle readout, part info, selection info).
    TViewInfoLabels& infoLabels() { return *infoLabels_; }
    // The hot-object owner standing for a manipulator.
    struct ManipOwner : THotOwner {
        TManipulatorBase* manipulator = nullptr;
    };

    // ---- compass and pixel overlays (TViewOverlays.cpp)
    TEditingCompass& compass();
    // The compass takes the event first (tool mode 0); true when it used it.
    bool compassTakes(TGuiMouseEvent& e, bool& repaint);
    // In pane pixels (top-left origin), after the info labels: the edit rectangle (orthographic
    // views), the box being dragged and the compass's flat parts.
    void drawPixelOverlays(TDrawList& list, int width, int height);
    // The placement dialog of kind (a TPlacementDlgKind, or pdViewKbEditMode: the view's
    // keyboard edit mode) after the edit guard, inside the modal bracket; view null: the current
    // editing window's view. -1 when nothing ran.
    static int runKbEditDialog(TEditorView* view, int kind);
    // The unit axis of the editing plane (X for the plane index 0, Y for 1, Z otherwise) in grid
    // space; else turned into model space by the session's grid frame.
    TPoint3 getEditPlaneAxis(bool inGridSpace) const;
    // New GUI colours or fonts: the compass is laid out again; redraw.
    void guiTemplateChanged();
    // The right-click menu of the owner window at the pointer; false when none opened.
    bool openContextMenu();
    // A finished speed test's frames per second at the bottom right; the draw after its last
    // frame turns the view back to where the test began.
    void drawSpeedTestResult(TDrawList& list, int width, int height);
    // Editing while the working part (a subfile) goes in: it is drawn where it would land.
    bool workPartPreview() const;
    // ---- the editing grid (TViewGrid.cpp)
    // Editing, the last preview not placed by part snapping, and a reason to show the grid.
    bool gridShown();
    // The grid's lines in world space; false when it is not shown. xorLines: drawn with XOR.
    bool buildGrid(TManipDrawing& out, bool& xorLines);
    // The last tool preview was placed by part snapping (hides the grid).
    bool snapped() const { return snapped_; }
    void setSnapped(bool on) { snapped_ = on; }
    // The world transform a running drag or placement gives the selection; false when none runs.
    bool selectionPreview(TMatrix& out) const {
        out = selPreview_;
        return selPreviewOn_;
    }
    // The paint3D id of the compass square.
    static constexpr int kCompassViewId = 1;

private:
    // The session's grid frame turned: the camera takes it (the orthographic base follows, a
    // perspective view with the automatic editing plane chooses its plane again).
    void gridFrameChanged();
    // A new tool mode of the session: the grab offset goes and the preview follows the pointer.
    void toolModeChanged();
    // Re-applies the step rotation when it differs from the one applied last.
    void followStepRotation();
    TMatrix appliedStepRot_;
    bool stepRotApplied_ = false;
    // The selection and hidden-line stamps and the session's modes for the lists.
    void refreshSessionState();
    // Pointer dispatch by event kind; answers whether the owner should be redrawn.
    bool dispatchPointer(TGuiMouseEvent& e);
    // The plane-local axes (first, second, normal) of the view's editing plane.
    void planeAxes(int& first, int& second, int& normal) const;
    // Plane-local steps to a world displacement by the grid stepping.
    TPoint3 planeStepsToWorld(double a, double b, double c) const;
    void beginViewDrag(TGuiMouseEvent& e, int fromX, int fromY);
    // Ends an orbit or pan at the release position.
    void finishViewDrag(int x, int y);
    // The moved selection the lists draw (and the part info shows).
    void previewSelMove(bool on, const TMatrix& move);
    // The turn that gives the main item the session's placement rotation (world); false while
    // the placement keys left it alone.
    bool placementTurn(TMatrix& out) const;
    // The manipulators' handles under the pointer; false when none is hit.
    bool hoverManipulator(class THitTester& tester, const TGuiMouseEvent& e, int& kind, THotTarget& target);
    class ManipHost;
    // The manipulator in slot, made on first use with owner standing for it.
    template <class Manipulator>
    Manipulator& lazyManipulator(std::unique_ptr<Manipulator>& slot, ManipOwner& owner);

    void cameraRedraw() override;
    void lookAtChanged() override;
    void cameraPostViewChanged(TViewChangeKind kind) override;
    void cameraDefApplied() override;
    bool cameraEditPlaneFollows() const override;
    void redraw();

    TGuiWidget* owner_;
    TEditManagerSession* session_;
    TEditorViewState state_;
    std::unique_ptr<TLDSubFileRenderHelper> helper_;
    std::unique_ptr<TRenderHelperClient> helperClient_;
    TBoundBox modelBounds_;
    int dragState_ = dsNone;
    // The camera keeps fitting the model while it loads, until the user moves the camera.
    bool followModel_ = true;
    bool listsComplete_ = false;
    bool drawing_ = false;  // inside draw
    // The orientation when the running orbit drag began.
    TMatrix orbitStart_;
    // Where the right button went down: the drag starts there, so no movement is lost when the
    // toolkit merges the first moves.
    int pressX_ = 0, pressY_ = 0;
    // The pointer position of the last hover pick (-1: none yet).
    int hoverX_ = -1, hoverY_ = -1;
    int mouseX_ = 0, mouseY_ = 0;
    int canvasX_ = 0, canvasY_ = 0;  // the last event's canvas position (bottom-left origin)
    bool pointerInside_ = false;
    bool snapped_ = false;
    bool selPreviewOn_ = false;
    TMatrix selPreview_;
    TPoint3 toolDragOffset_{0, 0, 0};
    std::unique_ptr<TMatrix> keyMoveOrientation_;
    std::unique_ptr<TBoxSelectTool> boxTool_;
    std::unique_ptr<ManipHost> manipHost_;
    std::unique_ptr<TEditingPin> pin_;
    std::unique_ptr<TEditManipulator> rect_;
    std::unique_ptr<TManipulatorDrag> manipDrag_;
    std::unique_ptr<TSelectionSnap> selSnap_;  // made on the first snapping drag
    ManipOwner pinOwner_, rectOwner_;
    std::unique_ptr<TViewInfoLabels> infoLabels_;
    std::unique_ptr<TLDSubFileRenderHelper> preview_;
    class CompassHost;
    std::unique_ptr<CompassHost> compassHost_;
    std::unique_ptr<TEditingCompass> compass_;
};
