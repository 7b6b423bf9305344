#include "view/TEditorView.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/TAppNotification.h"
#include "app/TGuiWidget.h"
#include "foundation/TNotifyKinds.h"
#include "edit/TRenderHelperClient.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "edit/TEditSettings.h"
#include "edit/TGroupLayers.h"
#include "edit/THiddenLines.h"
#include "foundation/TLogManager.h"
#include "foundation/TString.h"
#include "foundation/TVector.h"
#include "ldraw/library/TLDrawManager.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/TGuiMouseEvent.h"
#include "render/TRenderColors.h"
#include "render/TRenderLists.h"
#include "render/TViewFit.h"
#include "view/TBoxSelectTool.h"
#include "view/TEditManipulator.h"
#include "view/TEditingPin.h"
#include "view/TManipulatorDrag.h"
#include "view/TSelectionDragOp.h"
#include "view/TViewInfoLabels.h"
#include "view/TViewManipHost.h"
#include "view/TViewOverlayHosts.h"
#include "edit/TEditNotifications.h"
#include "view/TViewNotifications.h"

namespace {

TEditViewLinks& viewLinks() {
    static TEditViewLinks installed;
    return installed;
}

TDrawColor drawColorOf(const TVec4& c) {
    auto byte = [](float v) { return uint8_t(v <= 0 ? 0 : v >= 1 ? 255 : int(v * 255 + 0.5f)); };
    return TDrawColor{byte(c.x), byte(c.y), byte(c.z), 255};
}

TLDSubFileRenderHelper::Flags editorFlags() {
    TLDSubFileRenderHelper::Flags flags;
    flags.editorView = true;
    flags.largeLists = true;
    return flags;
}

}  // namespace

void setEditViewLinks(const TEditViewLinks& installed) { viewLinks() = installed; }
const TEditViewLinks& editViewLinks() { return viewLinks(); }

TEditorView::TEditorView(TGuiWidget* owner, TEditManagerSession* session, const TEditSettings* settings)
    : owner_(owner), session_(session), state_(this, settings) {
    TLDSubFile* subFile = getCurSubFile();
    helper_ = std::make_unique<TLDSubFileRenderHelper>(subFile, editorFlags());
    if (viewLinks().settings)
        helper_->setSettings(viewLinks().settings());
    if (viewLinks().mainColor)
        helper_->setFixedColor(viewLinks().mainColor());
    // The view shows its model up to the session's current step.
    helperClient_ = std::make_unique<TRenderHelperClient>(
        *helper_, [this] { redraw(); }, [this](const TLDSubFile*) { return session_ ? session_->getCurStep() : 0; });
    if (session_)
        helper_->setStepLimit(session_->getCurStep());
    // The camera measures the editing planes in the session's grid frame.
    if (session_)
        camera().setGridFrame(session_->editFrame().orientation());
    // Window rectangles, editing options, the session's states, every applied or undone change
    // group, the selection and redraw requests.
    for (TNotifyKind kind :
         {nkEditAreaRect, nkEditOption, nkCurStep, nkEditFrameChanged, nkToolMode, nkSelCenter, nkIntMode,
          nkGridStepPreset, nkSessionIdle, nkInfoUpdate, nkNestExclusion, nkSelectionChangeReason,
          nkChangeLinesAdded, nkChangeLinesDeleted, nkChangeTransform, nkChangeReference, nkChangeColor,
          nkChangeScriptGroup, nkChangeNeverPosted, nkChangeSelCenter, nkChangePathSkin, nkChangePathPoint,
          nkChangeSpringSection, nkChangeSpringPoint, nkChangeGroupCenter, nkChangeLinesReplaced,
          nkChangeMetaProps, nkChangeListDone, nkActiveSrcWin, nkWorkColor, nkViewRefresh, nkViewExportFrame,
          nkViewSelInfoFlag, nkSelectionChanged})
        subscribe(kind);
    infoLabels_ = std::make_unique<TViewInfoLabels>(*this);
    // New GUI colours and fonts: the overlay labels and the compass are laid out and drawn again.
    subscribe(nkGuiTemplateLoaded);
}

TEditorView::~TEditorView() {
    // The session may outlive this view (its pane closed): the objects of its handles go.
    if (TEditManagerSession* s = openSession()) {
        s->forgetHotTarget(&pinOwner_);
        s->forgetHotTarget(&rectOwner_);
    }
}

TEditManagerSession* TEditorView::openSession() const {
    // Without the manager its sessions are gone too (the windows close after it at exit).
    TEditManager* manager = editManager();
    return session_ && manager && manager->isOpenSession(session_) ? session_ : nullptr;
}

TLDSubFile* TEditorView::getCurSubFile() const { return session_ ? session_->subFile() : nullptr; }

void TEditorView::updateView() {
    TViewCamera& cam = camera();
    if (!cam.dirty())
        return;
    cam.prepare(modelBounds_);
    helper_->setEdgeMaxVisDepth(cam.edgeMaxVisDist());
    helper_->setBaseMatrix(cam.modelView());
    helper_->setView(cam.projectionMatrix(), 0);
}

void TEditorView::redraw() {
    if (!owner_)
        return;
    // Asked while the owner draws: its pending flag still stands, so the next frame is queued.
    if (drawing_)
        owner_->invalidateOnIdle();
    else
        owner_->invalidate();
}

void TEditorView::cameraRedraw() { redraw(); }

void TEditorView::cameraPostViewChanged(TViewChangeKind kind) {
    // A view drag does not survive a change of projection (an orbit would reach no controller).
    if (kind == vckProjection)
        endDrag();
    postOnHub<TViewNotification>(int(kind), TViewNotice{this});
    redraw();
}

// Only scripts apply camera definitions: the session counts it as a script's change.
void TEditorView::cameraDefApplied() {
    if (session_)
        session_->setScriptViewChanged();
}

bool TEditorView::cameraEditPlaneFollows() const { return !session_ || session_->toolMode() == tmNone; }

void TEditorView::draw(TDrawList& list, int width, int height, bool& incomplete) {
    struct Drawing {
        explicit Drawing(bool& flag) : flag_(flag) { flag_ = true; }
        ~Drawing() { flag_ = false; }
        bool& flag_;
    } drawing(drawing_);
    TViewCamera& cam = camera();
    refreshSessionState();
    listsComplete_ = helper_->refresh();
    incomplete = !listsComplete_;
    modelBounds_ = TBoundBox();
    renderListBounds(*helper_, modelBounds_);
    // While the model still loads, the camera keeps showing all of it until the user moves it.
    if (followModel_ && !state_.fitOnFirstDraw()) {
        cam.setViewport(width, height);
        if (cam.fitToModel(modelBounds_, false))
            cam.setDirty();
    }
    {
        TViewDepthExtras extras;
        TBoundBox extrasBox;
        depthExtras(extras, extrasBox);
        cam.setDepthExtras(extras);
        const std::shared_ptr<const TLDrawSettings> settings =
            editViewLinks().settings ? editViewLinks().settings() : nullptr;
        cam.setEdgeWidthMul(settings ? settings->edgeMaxVisEditScrWidthMul : TLDrawSettings().edgeMaxVisEditScrWidthMul);
    }
    state_.prepareFrame(width, height, modelBounds_);
    helper_->setEdgeMaxVisDepth(cam.edgeMaxVisDist());
    // The instances under this camera: the selection's screen rectangle places the manipulators.
    helper_->setTrackSelBounds(true);
    helper_->setBaseMatrix(cam.modelView());
    helper_->setView(cam.projectionMatrix(), 0);
    if (helper_->needTransform())
        helper_->updateInstances();
    if (listsComplete_ && modelBounds_.valid)
        followModel_ = false;  // the model is complete: later draws keep the camera
    list.paint3D(TRect(0, 0, width, height), *this, 0);
    TRect frame;
    if (state_.exportFrameRect(width, height, frame))
        list.addFrame(frame, drawColorOf(renderColors().color("editor_exportFrame")));
    if (!incomplete)
        infoLabels_->draw(list, width, height);
    drawSpeedTestResult(list, width, height);
    drawPixelOverlays(list, width, height);
    // A running test turns to its next frame at once; after the last one the result shows.
    if (cam.speedTest() && (cam.endSpeedTestFrame() || cam.speedTest()->resultPending()))
        redraw();
}

void TEditorView::refreshSessionState() {
    TRenderSessionState st = helper_->sessionState();
    const TRenderSessionState before = st;
    if (session_) {
        st.hasSession = true;
        st.interactionMode = session_->intMode();
        st.nestExcluded.clear();
        if (const std::vector<TLDLineBase*>* excluded = session_->nestExclusion())
            st.nestExcluded.assign(excluded->begin(), excluded->end());
        TEditManager* manager = editManager();
        st.hotTrackingAllowed = !manager || manager->hotTrackEditors();
        TEditSelection* sel = session_->selection();
        // Lines carry the stamp of the selection that holds them; a new stamp marks them again.
        // While a box is dragged its highlight shows too: the selection and the caught lines
        // carry the highlight's stamp.
        TEditSelection* highlight = boxTool_ && boxTool_->highlight() && boxTool_->highlight()->count() > 0
                                        ? boxTool_->highlight()
                                        : nullptr;
        TEditSelection* shown = highlight ? highlight : sel;
        if (int32_t(shown->stamp()) != st.selectionStamp || sel->isDirty()) {
            sel->stampSelected();
            if (highlight) {
                std::vector<TLDLineBase*> lines;
                sel->collectLines(lines);
                for (TLDLineBase* l : lines)
                    l->selectStamp = int32_t(highlight->stamp());
                highlight->stampSelected();
            }
            st.selectionStamp = int32_t(shown->stamp());
            helper_->setNeedTransform();
        }
        THideList* hidden = session_->hideList();
        if (hidden && hidden->stepCount() > 0) {
            hidden->updateVisibility();
            st.hiddenStamp = visibilityCounter();
        } else {
            st.hiddenStamp = -2;
        }
        THotIntObj* hot = session_->currentHotObject() ? session_->currentHotObject() : session_->activeHotObject();
        st.hotLine = hot ? hot->targetLine() : nullptr;
        // The hot line's group on the active layer lights up whole.
        st.hotGroup = nullptr;
        st.hotGroupMark = -1;
        if (st.hotLine)
            if (TGroupManager* groups = groupManager())
                if (TSelGroupSet* group = groups->groupOf(session_, st.hotLine)) {
                    st.hotGroup = group;
                    st.hotGroupMark = st.hotLine->groupMark;
                }
        st.showSnapInfo = manager && manager->settings().showSnapInfo;
        if (session_->toolMode() == tmNone || session_->toolMode() > tmPlacePasted) {
            previewSelMove(false, TMatrix());
            snapped_ = false;  // no tool preview any more
        }
    } else {
        st = TRenderSessionState();
    }
    helper_->setSessionState(st);
    if (st.hasSession != before.hasSession || st.interactionMode != before.interactionMode ||
        st.hotTrackingAllowed != before.hotTrackingAllowed)
        helper_->updateOptions();
    if (st.hiddenStamp != before.hiddenStamp)
        helper_->setNeedTransform();
}

void TEditorView::paint3D(const TRect& rect, int viewId) {
    if (!viewLinks().renderer)
        return;
    if (viewId == kCompassViewId)
        viewLinks().renderer->paintCompass(*this, rect);
    else
        viewLinks().renderer->paintView(*this, rect);
}

double TEditorView::turnAngle(const TMatrix& a, const TMatrix& b) {
    // trace(a^T b) = 1 + 2 cos(angle) over the rotation parts.
    double trace = 0;
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            trace += a.m[i][k] * b.m[i][k];
    const double c = std::clamp((trace - 1) / 2, -1.0, 1.0);
    return std::acos(c) * 180 / M_PI;
}

void TEditorView::endDrag() {
    if (dragState_ == dsOrbit && camera().rotationCtrl()) {
        std::string angle;
        TString::formatDouble(angle, turnAngle(orbitStart_, camera().viewOrientation()), 2, false);
        logMessage(defaultLog(), logLevelProgress, "View orbit: turned %s degrees.", angle.c_str());
    }
    camera().endViewDrag();
    dragState_ = dsNone;
}

void TEditorView::toolModeChanged() {
    toolDragOffset_ = TPoint3(0, 0, 0);
    if (pointerInside_)
        updateToolPreview();
}

void TEditorView::releaseGLResources() {
    // The lists hold no GL objects of their own; the meshes' buffers belong to the library.
}

void TEditorView::onNotify(TAppNotification* msg) {
    switch (msg->kind()) {
        case nkGuiTemplateLoaded:
            guiTemplateChanged();
            break;
        case nkEditAreaRect:
            camera().setDirty();
            redraw();
            break;
        case nkEditOption:
            if (auto* option = notificationCast<TEditOptionNotification>(msg); option && option->payload().option == 10)
                camera().setDirty();
            redraw();
            break;
        case nkActiveSrcWin:
            redraw();
            break;
        case nkChangeListDone:
        case nkWorkColor: redraw(); break;
        case nkViewRefresh:
        case nkViewExportFrame:
        case nkViewSelInfoFlag:
            // Another view's switches leave this one as it is.
            if (auto* view = notificationCast<TViewNotification>(msg); !view || view->payload().view == this)
                redraw();
            break;
        case nkSelectionChanged:
        case nkSelectionChangeReason: {
            // Only this view's session's selection shows here.
            auto* sel = notificationCast<TSelectionChangeNotification>(msg);
            if (!sel || !sel->payload().owner || sel->payload().owner == session_)
                redraw();
            break;
        }
        default:
            if (auto* change = notificationCast<TChangeNotification>(msg)) {
                // Every change of this view's model, applied, undone or redone, shows at once.
                if (change->getSession() == session_ || !change->getSession()) {
                    followStepRotation();
                    redraw();
                }
            } else if (auto* sn = notificationCast<TSessionNotification>(msg)) {
                if (sn->payload().session && sn->payload().session != session_)
                    break;
                if (msg->kind() == nkEditFrameChanged && session_)
                    gridFrameChanged();
                if (msg->kind() == nkSessionIdle)
                    camera().setDirty();
                if (msg->kind() == nkSessionIdle || msg->kind() == nkCurStep)
                    followStepRotation();
                if (msg->kind() == nkToolMode)
                    toolModeChanged();
                redraw();
            }
            break;
    }
}

void TEditorView::gridFrameChanged() {
    TViewCamera& cam = camera();
    // Orthographic views look along the turned axes; perspective ones may take another plane.
    cam.setGridFrame(session_->editFrame().orientation());
    if (cam.perspective() && cam.autoEditPlane())
        cam.chooseEditPlane();
    cam.setDirty();
}
