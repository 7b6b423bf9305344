// The session's hot objects, published selection centre, insertion placement and grid frame.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "app/TAppNotification.h"
#include "app/TDragOp.h"
#include "app/TEnvironmentManager.h"
#include "app/TGuiWidget.h"
#include "app/TNotifyHub.h"
#include "edit/TChangeItems.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "edit/TInsertTarget.h"
#include "edit/TEditSelection.h"
#include "foundation/TLogManager.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDLineStates.h"
#include "edit/TEditNotifications.h"

// ---------------------------------------------------------------- hot objects

namespace {
// Null until setHotObjFactory is called; until then setHotIntObj creates no objects and the active
// one becomes null.
THotObjFactory* theFactory = nullptr;
}

THotObjFactory* hotObjFactory() { return theFactory; }
void setHotObjFactory(THotObjFactory* factory) { theFactory = factory; }

// The kinds whose objects are given the chain of lines leading to the target. For other kinds
// setHotIntObj passes a null path when it retargets.
bool hotKindTakesPath(int kind) {
    switch (kind) {
        case hkRefLine:
        case hkMarker:
        case hkPathPoint:
        case hkPathCap:
        case hkPathAnchor:
        case hkPathSkin:
        case hkSpringPoint:
        case hkSpringSection:
        case hkSpringCap:
        case hkSpringAnchor:
        case hkSnapMeta: return true;
        default: return false;
    }
}

// The meta ID is tested first, and only a line with none of the listed metas can count as a
// reference. The six snap metas share one kind.
int hotKindOfLine(const TLDLineBase* line) {
    if (!line)
        return hkNothing;
    switch (line->getMetaID()) {
        case metaMarker: return hkMarker;
        case metaPathPoint: return hkPathPoint;
        case metaPathCap: return hkPathCap;
        case metaPathAnchor: return hkPathAnchor;
        case metaPathSkin: return hkPathSkin;
        case metaSpringPoint: return hkSpringPoint;
        case metaSpringSection: return hkSpringSection;
        case metaSpringCap: return hkSpringCap;
        case metaSpringAnchor: return hkSpringAnchor;
        case metaSnapClear:
        case metaSnapCyl:
        case metaSnapClip:
        case metaSnapFgr:
        case metaSnapGen:
        case metaSnapIncl: return hkSnapMeta;
        default: break;
    }
    return line->isSubFileRef() ? hkRefLine : hkNothing;
}

// The session holds raw pointers to hot objects, so a dying object reports itself and
// hotObjectGone clears the places that still name it.
THotIntObj::~THotIntObj() {
    if (session_)
        session_->hotObjectGone(this);
}

void TEditManagerSession::postSessionKind(TNotifyKind kind, int value0) {
    if (TNotifyHub* hub = notifyHub()) {
        TSessionNotice notice;
        notice.session = this;
        notice.values[0] = value0;
        TSessionNotification msg(kind, notice);
        hub->post(msg);
    }
}

// Without a manager tracking counts as on.
bool TEditManagerSession::hotTracking() const {
    TEditManager* manager = editManager();
    return !manager || manager->hotTrackEditors();
}

bool TEditManagerSession::isRetired(const THotIntObj* object) const {
    return std::find(retiredHot_.begin(), retiredHot_.end(), object) != retiredHot_.end();
}

void TEditManagerSession::hotObjectGone(const THotIntObj* object) {
    if (activeHot_ == object)
        activeHot_ = nullptr;
    if (currentHot_ == object)
        currentHot_ = nullptr;
    retiredHot_.erase(std::remove(retiredHot_.begin(), retiredHot_.end(), object), retiredHot_.end());
}

// Makes the hot object for a target and activates it. An active object of the same kind is
// retargeted and kept; otherwise the factory makes a new one and setActiveHotObject disposes of
// the old. The result is the active object, or null when the kind has none.
THotIntObj* TEditManagerSession::setHotIntObj(const THotTarget& target, int kind, TEditorView* view,
                                              std::unique_ptr<THotPath> path) {
    if (kind == hkNothing) {
        setActiveHotObject(nullptr);
        return nullptr;
    }
    const bool takesPath = hotKindTakesPath(kind);
    if (takesPath) {
        if (!path)
            path = std::make_unique<THotPath>();
        // A caller that gives only a target line gets a path of that one line, so objects of these
        // kinds do not start with an empty path if a line is known.
        if (path->empty() && target.line)
            path->push_back(target.line);
    }
    if (activeHot_ && activeHot_->kind() == kind) {
        if (takesPath)
            activeHot_->retarget(target, std::move(path), this, view);
        else
            activeHot_->retarget(target, nullptr, this, view);
        // Passing the same pointer again makes setActiveHotObject refresh and announce only if the
        // retargeting changed something.
        setActiveHotObject(activeHot_);
        return activeHot_;
    }
    if (kind < 0 || kind > hkLast) {
        logShouldNotHappen("TEditManagerSession::setHotIntObj");
        setActiveHotObject(nullptr);
        return nullptr;
    }
    std::unique_ptr<THotIntObj> made;
    if (kind != hkNone1 && kind != hkNone8 && theFactory)
        made = theFactory->create(kind, this, target, view, path);
    // Ownership goes to the raw activeHot_ pointer. From here on the object is deleted either when
    // another replaces it or through the retired list.
    setActiveHotObject(made.release());
    return activeHot_;
}

THotIntObj* TEditManagerSession::setHotFromPath(const THotPath& path) {
    if (!path.empty()) {
        const int kind = hotKindOfLine(path.back());
        // The path is copied because setHotIntObj takes ownership of the one it gets. Its last
        // line is the target and decides the kind.
        if (kind != hkNone1)
            return setHotIntObj(THotTarget{path.back(), nullptr, 0}, kind, nullptr, std::make_unique<THotPath>(path));
    }
    setActiveHotObject(nullptr);
    return nullptr;
}

// Switches the active object and posts nkHotObject. Setting the same object again without a
// change, or null when there is none, returns before the post, so listeners are not woken for
// nothing.
void TEditManagerSession::setActiveHotObject(THotIntObj* object) {
    const bool tracking = hotTracking();
    if (object == activeHot_) {
        if (!object || !object->changed())
            return;
        object->refresh(tracking, false);
    } else {
        if (THotIntObj* old = activeHot_) {
            old->refresh(tracking, true);
            activeHot_ = nullptr;
            // An object that is also the current one stays alive for that role, and a retired one
            // is left to purgeRetiredHotObjects; deleting either here would leave a dangling
            // pointer or lead to a second delete.
            if (old != currentHot_ && !isRetired(old))
                delete old;
        }
        activeHot_ = object;
        if (object && object->changed())
            object->refresh(tracking, false);
    }
    // Listeners read the path from activeHotObject().
    postSessionKind(nkHotObject);
}

// The previous current object is retired, not deleted, so it stays valid until the next purge.
void TEditManagerSession::setCurrentHotObject(THotIntObj* object) {
    if (object == currentHot_)
        return;
    retireCurrentHotObject();
    currentHot_ = object;
}

void TEditManagerSession::retireCurrentHotObject() {
    if (!currentHot_)
        return;
    // The purge deletes each entry, so an object may stand in the list only once.
    if (!isRetired(currentHot_))
        retiredHot_.push_back(currentHot_);
    if (currentHot_ == activeHot_) {
        activeHot_->refresh(hotTracking(), true);
        activeHot_ = nullptr;
    }
    currentHot_ = nullptr;
}

void TEditManagerSession::purgeRetiredHotObjects() {
    std::vector<THotIntObj*> retired;
    // The list is emptied before deleting because each destructor calls hotObjectGone, which
    // erases from retiredHot_ and would upset a loop running over it.
    retired.swap(retiredHot_);
    for (THotIntObj* object : retired)
        delete object;
}

void TEditManagerSession::forgetHotTarget(const THotOwner* object) {
    // Let go without deleting now (the caller may be inside the object); the retired list
    // deletes them at the next purge so nothing leaks.
    for (THotIntObj** slot : {&activeHot_, &currentHot_}) {
        THotIntObj* hot = *slot;
        if (hot && hot->targetOwner() == object) {
            *slot = nullptr;
            // An object held in both slots is retired once: in the first pass currentHot_ still
            // names it and the test fails, in the second both slots are clear and it is added.
            if (!isRetired(hot) && hot != activeHot_ && hot != currentHot_)
                retiredHot_.push_back(hot);
        }
    }
}

// The current object decides before the active one. With neither, the image is 1 when lines are
// selected and 0 when not.
int TEditManagerSession::getPointerImage() {
    if (currentHot_)
        return currentHot_->pointerImage();
    if (activeHot_)
        return activeHot_->pointerImage();
    return selection_->totalLines() > 0 ? 1 : 0;
}

void TEditManagerSession::setToolMode(TToolMode mode) {
    // Outside the editing modes no tool runs.
    if (intMode_ != imNormal && intMode_ != imNested)
        mode = tmNone;
    // Compared after the mode was forced to tmNone, so asking for a tool outside the editing modes
    // does nothing if none was running.
    if (mode == toolMode_)
        return;
    const TToolMode old = toolMode_;
    toolMode_ = mode;
    if (mode == tmNone)
        setInsertOverride(nullptr);
    // Entering or leaving either work part mode drops the hint text before updateModeHint runs.
    if (old == tmInsertWorkPart || old == tmDropWorkPart || mode == tmInsertWorkPart || mode == tmDropWorkPart)
        setModeHint(TString());
    updateModeHint();
    // The next explicit orientation set will record a new insertOriBase_.
    insertOriSet_ = false;
    // Placing the working part starts from no hot object and no selection.
    if (mode == tmDropWorkPart || mode == tmInsertWorkPart) {
        setActiveHotObject(nullptr);
        selection_->clear(srToolMode);
    }
    centreMatrix_.setIdentity();  // a new mode starts without a preview move
    // Silent, as the nkToolMode notice below follows anyway; its listeners already find the new
    // centre.
    refreshSelCenter(true);
    if (TNotifyHub* hub = notifyHub()) {
        TSessionNotice notice;
        notice.session = this;
        notice.values[0] = old;
        notice.values[1] = mode;
        TSessionNotification msg(nkToolMode, notice);
        hub->post(msg);
    }
}

// ---------------------------------------------------------------- selection centre

void TEditManagerSession::setSelCenter(const TMatrix* matrix, const TPoint3* offset, const TPoint3* centre,
                                       bool silent) {
    // A null argument leaves its value alone. With silent the values are stored without comparing
    // and nothing is posted; otherwise nkSelCenter goes out only on a real difference.
    bool changed = false;
    // The comparison is bytewise and has no tolerance: even 0.0 against -0.0 counts as a change.
    if (matrix && (silent || std::memcmp(matrix->m, centreMatrix_.m, sizeof(centreMatrix_.m)) != 0)) {
        centreMatrix_ = *matrix;
        changed = true;
    }
    if (centre && (silent || *centre != centre_)) {
        centre_ = *centre;
        changed = true;
    }
    // A new offset alone does not count as a change and is not announced.
    if (offset)
        centreOffset_ = *offset;
    if (changed && !silent)
        postSessionKind(nkSelCenter);
}

void TEditManagerSession::refreshSelCenter(bool silent) {
    // Without a centre the published one stays (nothing is announced).
    TPoint3 c;
    if (!getSelectionCenter(c, true))
        return;
    // The centre is published in grid coordinates with an identity matrix, which means no preview
    // move; commitPublishedCentre converts it back.
    const TMatrix identity;
    setSelCenter(&identity, nullptr, &c, silent);
}

void TEditManagerSession::takeDragStart() {
    TPoint3 c;
    // Without a centre the earlier start position is kept.
    if (getSelectionCenter(c, true))
        dragStartPos_ = c;
}

void TEditManagerSession::onDragTarget(TGuiWidget* target) {
    if (TEnvironmentManager* env = environmentManager())
        if (TDragOp* drag = env->dragOperation())
            drag->setTarget(target);
    const TMatrix identity;
    // Over the source window the published centre goes back to where the drag began. Over other
    // targets only the preview matrix is reset.
    const bool lineList = target && target->getWindowType() == gwtSourceWindow;
    setSelCenter(&identity, lineList ? &dragStartPos_ : nullptr, lineList ? &dragStartPos_ : nullptr, false);
}

// out is written only on success, so callers keep their old value when there is no centre.
bool TEditManagerSession::getSelectionCenter(TPoint3& out, bool inFrame) {
    TPoint3 c;
    if (!selection_->getCenter(c))
        return false;
    if (inFrame)
        editFrame_.pointToLocal(c);
    out = c;
    return true;
}

bool TEditManagerSession::getSelectionPos(TPoint3& out, bool mapped) {
    out = TPoint3(0, 0, 0);
    if (!selection_->getMainPosition(out)) {
        out = TPoint3(0, 0, 0);
        return false;
    }
    if (mapped)
        editFrame_.pointToWorld(out);
    return true;
}

// Carries a point from the main item's own space outwards, or back. With the item unrotated at
// (10, 0, 0) and no grid, (1, 0, 0) becomes (11, 0, 0) with toModel and returns to (1, 0, 0)
// without it. If there is no main matrix the point stays unchanged.
void TEditManagerSession::convertMainItemPoint(TPoint3& point, bool toModel, bool gridRelative) {
    TMatrix m;
    if (!selection_->getMainItemMatrix(m))
        return;
    if (toModel) {
        if (gridRelative)
            editFrame_.matrixToLocal(m);
        point.transform(m);
        return;
    }
    // The reverse of the steps above: first out of the grid, then through the inverse of the
    // item's matrix.
    if (gridRelative)
        editFrame_.pointToWorld(point);
    m.invert();
    point.transform(m);
}

// T(-p_from) * R_from^T * R_to * T(p_to) carries the placement from onto to.
TMatrix TEditManagerSession::placementCarry(const TMatrix& from, const TMatrix& to) {
    // Between two unrotated placements at (10, 0, 0) and (0, 5, 0) the result is a plain move by
    // (-10, 5, 0). The transpose serves as the inverse, which holds for pure rotations.
    TMatrix d;
    const TPoint3 p0 = from.pos();
    d.translate(-p0.x, -p0.y, -p0.z);
    TMatrix r;
    r.setRotFrom(from);
    r.transposeRot();
    d.mul(d, r);
    r.setIdentity();
    r.setRotFrom(to);
    d.mul(d, r);
    const TPoint3 p1 = to.pos();
    d.translate(p1.x, p1.y, p1.z);
    return d;
}

// Puts the main item at the given placement and moves the other lines along rigidly, by the carry
// from its old placement to the new one.
bool TEditManagerSession::setMainItemMatrix(const TMatrix& absolute, bool moveCustomCenter) {
    selection_->recount();
    TSelItem* main = selection_->mainItem();
    TMatrix old;
    if (!main || !main->line() || !selection_->getMainItemMatrix(old))
        return false;
    const TMatrix d = placementCarry(old, absolute);
    auto group = std::make_unique<TChangeList>(this, nkChangeTransform);
    std::vector<const TSelItem*> paths;
    selection_->collectPaths(paths);
    for (const TSelItem* path : paths) {
        if (!path->last() || !path->last()->isMovable())
            continue;
        // The main line takes the absolute matrix itself, so it lands exactly there without the
        // rounding of the carry product. The flag tells fromChain whether the matrix is the new
        // placement (true) or a move (false).
        if (path->last() == main->line())
            group->addItem(TLineMatrixMutation::fromChain(*path, absolute, true));
        else
            group->addItem(TLineMatrixMutation::fromChain(*path, d, false));
    }
    // The custom centre is moved by the same carry and within the same change, so it keeps its
    // place relative to the lines.
    if (moveCustomCenter && selection_->hasCustomCenter()) {
        TPoint3 c{0, 0, 0};
        selection_->getCustomCenter(c);
        c.transform(d);
        group->addSelCenterItem(c);
    }
    if (group->count() == 0)
        return false;
    commitChange(std::move(group));
    refreshAfterChange(false);
    // The insertion placement follows to where the main item now lies.
    setInsertFromMatrix(absolute, false);
    return true;
}

bool TEditManagerSession::isStaticCenter() const { return selection_->staticCenter(); }

bool TEditManagerSession::setUseStaticCenter(bool on) {
    if (selection_->staticCenter() == on)
        return false;
    TPoint3 c{0, 0, 0};
    // The centre is read before the flag flips and handed back afterwards, because the flag
    // changes how the selection answers centre queries.
    selection_->getCenterPoint(c);
    selection_->setStaticCenter(on);
    selection_->updateCustomCenter(c);
    postSessionKind(nkInfoUpdate, 10);
    return true;
}

// Moves the centre by committing a change, not by setting it directly, and then ends the running
// tool. The vector is in the subfile's space; a relative one is added to the present centre.
void TEditManagerSession::moveSelectionCenter(const TPoint3& vector, bool relative) {
    TPoint3 target = vector;
    if (relative) {
        TPoint3 c{0, 0, 0};
        selection_->getCenter(c);
        target = c + vector;
    }
    auto group = std::make_unique<TChangeList>(this, nkChangeSelCenter);
    group->addSelCenterItem(target);
    commitChange(std::move(group));
    refreshAfterChange(false);
    setToolMode(tmNone);
}

bool TEditManagerSession::stepSelectionCenter(int axis, int direction) {
    if (!checkEditAllowed(true, true, true))
        return false;
    TPoint3 v;
    editFrame_.gridStep(axis, direction, v, true);
    moveSelectionCenter(v, true);
    return true;
}

void TEditManagerSession::commitPublishedCentre() {
    // centre_ is kept in grid coordinates, while moveSelectionCenter expects the subfile's space.
    TPoint3 p = centre_;
    editFrame_.pointToWorld(p);
    moveSelectionCenter(p, false);
}

bool TEditManagerSession::resetCustomCentre() {
    // Static mode goes off first, as that also updates the centre; the custom centre test must see
    // the state after it.
    setUseStaticCenter(false);
    if (selection_->hasCustomCenter()) {
        TPoint3 pos{0, 0, 0};
        selection_->getMainPosition(pos);
        moveSelectionCenter(pos, false);
    }
    return true;
}

// Gathers the bounds of the selected lines afresh. The answer is true when no line contributed, in
// which case the bounds stay marked dirty.
bool TEditManagerSession::resetSelectionGrid() {
    selBounds_.clear();
    bool any = false;
    std::vector<const TSelItem*> paths;
    selection_->collectPaths(paths);
    for (const TSelItem* path : paths) {
        TLDLineBase* line = path->last();
        if (!line || !line->hasBounds())
            continue;
        TMatrix parent;
        if (!path->getParentMatrix(parent))
            continue;
        line->addToBounds(selBounds_, &parent, true);
        any = true;
    }
    selBoundsDirty_ = !any;
    return selBoundsDirty_;
}

// ---------------------------------------------------------------- insertion placement

void TEditManagerSession::getInsertPlacement(TMatrix& out) const {
    // The insertion placement is stored in grid coordinates as two parts, so the position is put
    // into a copy of the bare orientation.
    out = insertOri_;
    out.setPos(insertPos_);
}

namespace {
// The rotation part alone, column 3 (0, 0, 0, 1).
TMatrix orientationOf(const TMatrix& m) {
    TMatrix r;
    m.rotationOnly(r);
    return r;
}
}  // namespace

void TEditManagerSession::setInsertOrientation(const TMatrix& m, bool refreshCentre, bool explicitSet) {
    if (explicitSet) {
        // The first explicit set of a tool mode keeps where the placement rotation started.
        if (!insertOriSet_)
            insertOriBase_ = insertOri_;
        // If the orientation goes from A to B to C by explicit sets, the base remains A until
        // setToolMode clears the flag.
        insertOriSet_ = true;
    }
    insertOri_ = orientationOf(m);
    if (refreshCentre)
        refreshSelCenter(true);
    postSessionKind(nkViewMatrix);
}

// With direct only the orientation changes, and m is taken as already relative to the grid.
// Otherwise m is a placement in the subfile's space, and setInsertPlacement converts both its
// parts.
void TEditManagerSession::setInsertFromMatrix(const TMatrix& m, bool direct) {
    if (direct) {
        TMatrix r = m;
        r.makeProperRotation();
        setInsertOrientation(r, false, true);
        return;
    }
    setInsertPlacement(m.pos(), m);
}

void TEditManagerSession::setInsertPlacement(const TPoint3& pos, const TMatrix& ori) {
    insertPos_ = pos;
    editFrame_.pointToLocal(insertPos_);
    // The translation is stripped before the conversion and once more after it, so insertOri_
    // holds nothing but rotation.
    TMatrix r = orientationOf(ori);
    editFrame_.toLocal(r);
    insertOri_ = orientationOf(r);
    refreshSelCenter(true);
    postSessionKind(nkViewMatrix);
}

bool TEditManagerSession::insertFromSelection() {
    TPoint3 pos;
    TMatrix ori;
    if (!mainItemPlacement(pos, ori, true))
        return false;
    // mainItemPlacement has already converted to grid coordinates, so the values are stored as
    // they are; going through setInsertPlacement would convert them twice.
    insertPos_ = pos;
    insertOri_ = orientationOf(ori);
    refreshSelCenter(true);
    postSessionKind(nkViewMatrix);
    return true;
}

// Identity and zero are relative to the grid frame, so new parts start at its origin along its
// axes.
void TEditManagerSession::resetInsertPlacement() {
    insertOri_.setIdentity();
    insertPos_ = TPoint3(0, 0, 0);
    refreshSelCenter(true);
    postSessionKind(nkViewMatrix);
}

// Takes the insertion orientation from the working part as seen through the main line path; the
// insertion position is not touched.
void TEditManagerSession::insertFromWorkPart() {
    TMatrix chain;
    for (TLDLineBase* ref : mainLinePath_)
        if (const TMatrix* m = ref ? ref->getMatrix() : nullptr)
            chain.mul(*m, chain);
    TMatrix result = chain;
    if (TEditManager* manager = editManager())
        if (TLDLineBase* line = manager->workPart().line())
            if (const TMatrix* own = line->getMatrix())
                result.mul(*own, chain);
    result = orientationOf(result);
    editFrame_.toLocal(result);
    // Not an explicit set, so the recorded base of the rotation stays as it is.
    setInsertOrientation(result, false, false);
}

// Yields the centre point and the orientation of the selection, provided the main line carries a
// placement. On failure pos and ori are not written.
bool TEditManagerSession::mainItemPlacement(TPoint3& pos, TMatrix& ori, bool inFrame) {
    TSelItem* main = selection_->mainItem();
    TLDLineBase* line = main ? main->line() : nullptr;
    if (!line || !line->hasPlacement())
        return false;
    TPoint3 c;
    TMatrix m;
    if (!selection_->getCenterPoint(c) || !selection_->getCenterMatrix(m))
        return false;
    pos = c;
    ori = orientationOf(m);
    if (!line->isMovable())
        ori.makeProperRotation();
    if (inFrame) {
        editFrame_.pointToLocal(pos);
        editFrame_.toLocal(ori);
    }
    return true;
}

// A working part with a subfile can be shown whatever its line's state; one with only a line must
// not have that line suppressed.
bool TEditManagerSession::workPartShowable() const {
    TEditManager* manager = editManager();
    if (!manager)
        return false;
    const TWorkPart& part = manager->workPart();
    if (part.subFile())
        return true;
    return part.line() && part.line()->getTextState() != tsSuppressed;
}

// ---------------------------------------------------------------- grid frame

const TPosStepPreset& TEditManagerSession::movePreset() const {
    if (TEditManager* manager = editManager()) {
        const auto& presets = manager->settings().movePresets.presets;
        // The index is clamped to the list: with three presets, 5 picks the last and -1 the first.
        // An empty list or no manager leaves the session's own preset.
        if (!presets.empty())
            return presets[size_t(std::clamp(stepMoveIndex_, 0, int(presets.size()) - 1))];
    }
    return movePreset_;
}

// The insertion placement is reset last because its numbers are relative to the frame and would
// mean another place under the new one.
void TEditManagerSession::setGridFrame(const TPoint3& origin, const TMatrix& orientation) {
    editFrame_.set(origin, orientation);
    editFrame_.notifyChanged();
    resetInsertPlacement();
}

void TEditManagerSession::gridFrameFromMainItem() {
    TPoint3 pos;
    TMatrix ori;
    // Asked for in the subfile's space, since the frame being replaced must not enter into its own
    // definition. Without a usable main item the frame returns to the world axes.
    if (mainItemPlacement(pos, ori, false))
        editFrame_.set(pos, ori);
    else
        editFrame_.reset();
    editFrame_.notifyChanged();
    resetInsertPlacement();
}

// Sets the grid from the main item or returns it to the world. The world wins on reset, with an
// empty selection, or when toggle meets a frame that is already off the world; otherwise the main
// item decides.
bool TEditManagerSession::gridFrameCommand(bool reset, bool toggle) {
    auto resetFrame = [&] {
        editFrame_.reset();
        editFrame_.notifyChanged();
        resetInsertPlacement();
    };
    if (!reset && selection_->totalLines() == 0) {
        if (!checkEditAllowed(false, true, false))
            return false;
        resetFrame();
        return true;
    }
    if (toggle && !editFrame_.isWorld()) {
        if (!checkEditAllowed(false, true, false))
            return false;
        resetFrame();
        return true;
    }
    if (!checkEditAllowed(!reset, true, false))
        return false;
    if (reset)
        resetFrame();
    else
        gridFrameFromMainItem();
    return true;
}

bool TEditManagerSession::moveSelectionBy(const TPoint3& vector) {
    if (!checkEditAllowed(true, true, true))
        return false;
    TMatrix m;
    m.translate(vector.x, vector.y, vector.z);
    transformSelection(m, true);
    return true;
}

bool TEditManagerSession::stepSelection(int axis, int direction) {
    if (!checkEditAllowed(true, true, true))
        return false;
    TPoint3 v;
    // gridStep turns the axis and direction into a vector, so the step follows the grid, whereas
    // moveSelectionBy takes its vector as given.
    editFrame_.gridStep(axis, direction, v, true);
    TMatrix m;
    m.translate(v.x, v.y, v.z);
    transformSelection(m, true);
    return true;
}

// ---------------------------------------------------------------- insertion place and view

void TEditManagerSession::setInsertOverride(const TInsertTarget* target) {
    // The session keeps its own copy, so the caller's target need not outlive the call. Null
    // removes the override, as setToolMode does for tmNone.
    insertOverride_ = target ? std::make_unique<TInsertTarget>(*target) : nullptr;
}

TEditorView* TEditManagerSession::getActiveView() const {
    TEditManager* manager = editManager();
    // viewOfSession is a callable that may be unset, so it is tested before the call below.
    if (!manager || !manager->activeEditWindow() || !manager->windowLinks().viewOfSession)
        return nullptr;
    return manager->windowLinks().viewOfSession(manager->activeEditWindow(), this);
}
