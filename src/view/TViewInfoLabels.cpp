/*
 * Draws the text that lies over a view's picture: lengths and angles along the chain of selected
 * items, the part info panel, and the angle of a rotation under way. Notifications fill nothing
 * themselves; they note where the panel is due and ask for a redraw, and draw() then refills
 * everything from the session's present state. The numbers come from selInfoValues, which works on
 * plain points, while fillSelInfo gathers those points and puts the results into pane pixels
 * through toPane. The lines to draw are kept in world coordinates between filling and drawing.
 */
#include "view/TViewInfoLabels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/TAction.h"
#include "app/TActionRegistry.h"
#include "app/TAppNotification.h"
#include "app/TEnvironmentManager.h"
#include "app/TGuiWidget.h"
#include "foundation/TNotifyKinds.h"
#include "edit/TEditActions.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditNotifications.h"
#include "edit/TEditSelection.h"
#include "edit/TEditSettings.h"
#include "gui/TGuiDrawHelpers.h"
#include "gui/TMenuBarManager.h"
#include "ldraw/model/TLDLineBase.h"
#include "render/TDrawList.h"
#include "view/TEditWindow.h"
#include "view/TEditorView.h"
#include "view/TManipulatorBase.h"
#include "view/TManipulatorDrag.h"

namespace {

// Caps the chain, and so the labels: 25 centres in a closed loop give 25 lengths and 25 angles,
// plus two labels for the triangle angles. Further selected items are left out.
constexpr int maxCentres = 25;

// A format with a single conversion ignores b. Text beyond 63 characters is cut off by snprintf,
// which still ends it with a null.
TString formatted(const char* format, double a, double b = 0) {
    char text[64];
    std::snprintf(text, sizeof text, format, a, b);
    return TString(text);
}

double length(const TPoint3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// The unsigned angle in degrees between two vectors; 0 when one is null.
double angleBetween(const TPoint3& a, const TPoint3& b) {
    const double la = length(a), lb = length(b);
    if (la <= 0 || lb <= 0)
        return 0;
    // Rounding can push the quotient for parallel vectors slightly past 1, where acos would give
    // NaN; the clamp prevents that.
    const double c = std::clamp((a.x * b.x + a.y * b.y + a.z * b.z) / (la * lb), -1.0, 1.0);
    return std::acos(c) * 180 / M_PI;
}

// Points are row vectors, so the translation sits in row 3: with an identity rotation and (10, 0,
// 0) in that row, (1, 2, 3) becomes (11, 2, 3). There is no division by w, so this suits
// model-view matrices and not perspective projections.
TPoint3 times(const TPoint3& p, const TMatrix& m) {
    return TPoint3(p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
                   p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
                   p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]);
}

TAction* viewInfoLabelsFindAction(const char* name) {
    TEnvironmentManager* env = environmentManager();
    return env ? env->actionRegistry().findAction(TString(name)) : nullptr;
}

}  // namespace

namespace {

double dot(const TPoint3& a, const TPoint3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
TPoint3 cross(const TPoint3& a, const TPoint3& b) {
    return TPoint3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// The signed angle in degrees from u to v about the axis (counter-clockwise positive).
double signedAngle(const TPoint3& u, const TPoint3& v, const TPoint3& axis) {
    // Both arguments carry the same factor, the product of the two lengths, so u and v need no
    // normalising; the axis must be a unit vector perpendicular to both. From (1, 0, 0) to (0, 1,
    // 0) about z gives 90, the other way round -90.
    return std::atan2(dot(cross(u, v), axis), dot(u, v)) * 180 / M_PI;
}

// v turned by degrees about the axis (a unit vector perpendicular to v).
TPoint3 viewInfoLabelsTurned(const TPoint3& v, double degrees, const TPoint3& axis) {
    const double r = degrees * M_PI / 180, c = std::cos(r), s = std::sin(r);
    // The general rotation formula has a third term along the axis, which vanishes only because v
    // is perpendicular to it. Turning (1, 0, 0) by 90 degrees about z gives (0, 1, 0).
    return v * c + cross(axis, v) * s;
}

// The triangle angles of the chain P0-P3: two labels and four arms; nothing when the arms do not
// close into a triangle (a side longer than the other two together, or an arm of length 0).
void triangleValues(const std::vector<TPoint3>& centres, const std::vector<TPoint3>& m, int normalAxis,
                    std::vector<TSelInfoValue>& out, std::vector<TSelInfoArm>* arms) {
    const TPoint3 &p0 = m[0], &p1 = m[1], &p2 = m[2], &p3 = m[3];
    const double a = length(p1 - p0), b = length(p2 - p1), c = length(p3 - p2);
    if (a <= 0 || b <= 0 || c <= 0)
        return;
    // Law of cosines for a triangle with base b = P1-P2 and the outer arms a and c as its other
    // sides. With a = 3, b = 5, c = 4 the cosines are 0.6 at P1 and 0.8 at P2, so 53.13 and 36.87
    // degrees. With a = 1, b = 5, c = 1 the first is 2.5, and no triangle exists.
    const double ca = (a * a + b * b - c * c) / (2 * a * b), cb = (b * b + c * c - a * a) / (2 * b * c);
    if (ca < -1 || ca > 1 || cb < -1 || cb > 1)
        return;
    const double alpha = std::acos(ca) * 180 / M_PI, beta = std::acos(cb) * 180 / M_PI;
    TPoint3 axis(0, 0, 0);
    (normalAxis == 0 ? axis.x : normalAxis == 1 ? axis.y : axis.z) = 1;
    // phi turns an arm onto the base, and the triangle's own angle then takes it to one side or
    // the other. With P0 = (0, 3), P1 = (0, 0), P2 = (5, 0), a normal along z and alpha = 53.13,
    // phi1 is -90 and the turns at P1 are -36.87 and -143.13; the first puts the arm's end at
    // (1.8, 2.4), which is 4 from P2.
    const double phi1 = signedAngle(p0 - p1, p2 - p1, axis), phi2 = signedAngle(p3 - p2, p1 - p2, axis);
    TSelInfoValue at1, at2;
    at1.at = centres[1];
    at2.at = centres[2];
    at1.isAngle = at2.isAngle = at1.twoPart = at2.twoPart = true;
    at2.colorSel = 1;
    at1.text = formatted("%.2f/%.2f", phi1 + alpha, phi1 - alpha);
    // The shown text pairs the two solutions of one joint, but the copied text pairs the two
    // joints of one solution: P1's label copies solution 1, P2's label solution 2. The signs are
    // opposite at the two joints because a corner lying counter-clockwise of the base seen from P1
    // lies clockwise of it seen from P2.
    at1.clipText = formatted("%.5f   %.5f", phi1 + alpha, phi2 - beta);
    at2.text = formatted("%.2f/%.2f", phi2 - beta, phi2 + beta);
    at2.clipText = formatted("%.5f   %.5f", phi1 - alpha, phi2 + beta);
    out.push_back(at1);
    out.push_back(at2);
    if (!arms)
        return;
    // Solution 1 at P1 and P2, then solution 2 at P1 and P2.
    const double turns[4] = {phi1 + alpha, phi2 - beta, phi1 - alpha, phi2 + beta};
    // Even entries of turns belong to P1, odd ones to P2, so the order of that table and these
    // tests must change together. The arms are in the coordinates of m, not of centres, and
    // fillSelInfo has to bring them back to the world.
    for (int i = 0; i < 4; ++i) {
        const bool first = i % 2 == 0;
        const TPoint3& joint = first ? p1 : p2;
        const TPoint3 arm = first ? p0 - p1 : p3 - p2;
        arms->push_back(TSelInfoArm{joint, joint + viewInfoLabelsTurned(arm, turns[i], axis), i < 2 ? 1 : 2});
    }
}

}  // namespace

// Positions of the labels come from centres, the numbers from measure, which counts only when it
// has one point per centre; otherwise centres are measured themselves. With fewer than two centres
// out and arms come back empty and segments is not written.
void selInfoValues(const std::vector<TPoint3>& centres, unsigned flags, std::vector<TSelInfoValue>& out,
                   std::vector<std::pair<int, int>>* segments, const std::vector<TPoint3>& measure,
                   int normalAxis, std::vector<TSelInfoArm>* arms) {
    out.clear();
    if (arms)
        arms->clear();
    const int n = int(centres.size());
    if (n < 2)
        return;
    const std::vector<TPoint3>& m = measure.size() == centres.size() ? measure : centres;
    std::vector<std::pair<int, int>> segs;
    for (int j = 1; j < n; ++j)
        segs.emplace_back(j - 1, j);
    // Two centres never form a loop, since the closing segment would only repeat the first one
    // backwards.
    const bool loop = (flags & vfLoop) != 0 && n > 2;
    if (loop)
        segs.emplace_back(n - 1, 0);
    if (segments)
        *segments = segs;
    if (flags & vfLengths) {
        for (const auto& [a, b] : segs) {
            const double d = length(m[size_t(b)] - m[size_t(a)]);
            TSelInfoValue v;
            v.at = (centres[size_t(a)] + centres[size_t(b)]) * 0.5;
            v.text = formatted("%.2f", d);
            v.clipText = formatted("%.5f", d);
            out.push_back(v);
        }
    }
    if ((flags & vfAngles) && n > 2) {
        // An open chain has no angle at its ends: four centres give angles at 1 and 2. A loop
        // gives one at each centre, and the modulo finds the neighbours, so centre 0 lies between
        // 3 and 1.
        for (int i = loop ? 0 : 1; i < (loop ? n : n - 1); ++i) {
            const TPoint3& c = m[size_t(i)];
            const double angle = angleBetween(m[size_t((i + n - 1) % n)] - c, m[size_t((i + 1) % n)] - c);
            TSelInfoValue v;
            v.at = centres[size_t(i)];
            v.isAngle = true;
            v.text = formatted("%.2f", angle);
            v.clipText = formatted("%.5f", angle);
            out.push_back(v);
        }
    }
    // Uses the first four centres only. It needs relative measuring because the signed angles are
    // taken in the plane across normalAxis, and fillSelInfo flattens the points into that plane
    // only then.
    if ((flags & vfTriangleAngles) && (flags & vfRelative) && n > 3)
        triangleValues(centres, m, normalAxis, out, arms);
}

// A kind newly handled in onNotify has to be listed here too. The nkChange kinds have no case of
// their own there and are left to the cast to TChangeNotification.
TViewInfoLabels::TViewInfoLabels(TEditorView& view) : view_(view), bar_(std::make_unique<TButtonBar>(*this)) {
    for (TNotifyKind kind :
         {nkEditOption, nkInfoUpdate, nkHotObject, nkActiveSrcWin, nkSelectionChangeReason, nkToolMode,
          nkSessionIdle, nkSelCenter, nkEditFrameChanged, nkChangeLinesAdded, nkChangeLinesDeleted,
          nkChangeTransform, nkChangeReference, nkChangeColor, nkChangeScriptGroup, nkChangeNeverPosted,
          nkChangeSelCenter, nkChangePathSkin, nkChangePathPoint, nkChangeSpringSection, nkChangeSpringPoint,
          nkChangeGroupCenter, nkChangeLinesReplaced})
        subscribe(kind);
}

TViewInfoLabels::~TViewInfoLabels() {
    // The session lets go of the panel and the labels before they leave (the view may already
    // be unknown to its objects); the bar's items leave while this host still answers for them.
    if (TEditManagerSession* s = view_.openSession()) {
        s->forgetHotTarget(&bar_->partInfoItem());
        for (int i = 0; i < bar_->labelCount(); ++i)
            s->forgetHotTarget(bar_->label(i));
    }
    bar_.reset();
}

void TViewInfoLabels::redrawView() { view_.requestRedraw(); }

bool TViewInfoLabels::showsSelectionInfo() const { return view_.state().viewFlag(vfSelInfo); }

int TViewInfoLabels::toolMode() const { return view_.session() ? view_.session()->toolMode() : 0; }

// The current hot object is preferred over the active one. Overlay items of other views in the
// same session are passed over, so callers may take the result as belonging to this view.
THotIntObj* TViewInfoLabels::hotLabel() const {
    // (A view may outlive its closed session for a moment.)
    TEditManagerSession* s = view_.openSession();
    if (!s)
        return nullptr;
    for (THotIntObj* hot : {s->currentHotObject(), s->activeHotObject()})
        if (hot && hot->kind() == hkOverlayItem && hot->view() == &view_)
            return hot;
    return nullptr;
}

int TViewInfoLabels::hotItemId() const {
    const THotIntObj* hot = hotLabel();
    return hot ? hot->subId() : 0;
}

// Does nothing unless the hot label is the very item named, so an item that goes away does not
// disturb another one that is hot.
void TViewInfoLabels::forgetHotItem(int id) {
    THotIntObj* hot = hotLabel();
    if (hot && hot->subId() == id)
        view_.session()->forgetHotTarget(hot->targetOwner());
}

void TViewInfoLabels::copyToClipboard(const TString& text) {
    if (TEnvironmentManager* env = environmentManager())
        env->copyToClipboard(text);
}

// The working part wins over the selection, and without a session the origin is returned. For a
// selection the preview's matrix is applied on top of the stored position, so the figures follow a
// drag before it is committed.
TPoint3 TViewInfoLabels::currentPosition() const {
    TPoint3 p(0, 0, 0);
    TEditManagerSession* s = view_.session();
    // The working part going in: where it lands.
    if (s && view_.workPartPreview())
        return s->centreMatrix().pos();
    if (s)
        s->getSelectionPos(p, false);
    // Where the drag or placement under way puts the main item.
    TMatrix move;
    if (view_.selectionPreview(move))
        p.transform(move);
    return p;
}

bool TViewInfoLabels::openMainItemProps() {
    TAction* action = viewInfoLabelsFindAction("editSes_selPartProps");
    return action && action->isEnabled() && action->execute(1);
}

bool TViewInfoLabels::canOpenMainItemProps() const {
    TAction* action = viewInfoLabelsFindAction("editSes_selPartProps");
    return action && action->isEnabled();
}

TString TViewInfoLabels::partPropsHint() const {
    TString hint;
    if (TAction* action = viewInfoLabelsFindAction("editSes_selPartProps"))
        action->getHintWithHotKey(hint, true, false);
    return hint;
}

int TViewInfoLabels::partInfoFontSize() const {
    TEditManager* manager = editManager();
    return manager ? manager->settings().partInfoFontSize : 2;
}

void TViewInfoLabels::keepClear(std::vector<TRect>& out) const {
    TEnvironmentManager* env = environmentManager();
    const TGuiWidget* pane = view_.owner();
    if (!env || !env->editAreaOverlay() || !pane)
        return;
    std::vector<TRect> covered;
    env->editAreaOverlay()->coveredRects(covered);
    // Canvas (origin bottom-left) to pane pixels (origin top-left).
    const TRect& b = pane->bounds();
    // With a pane at y = 100 of height 500, an overlay from 550 to 600 on the canvas gives 100 +
    // 500 - 600 = 0, the pane's top edge. The rectangles are not cut to the pane, so they may lie
    // partly or wholly outside it.
    for (const TRect& r : covered)
        out.push_back(TRect(r.x - b.x, b.y + b.h - (r.y + r.h), r.w, r.h));
}

TGuiContextMenu* TViewInfoLabels::editMenu() {
    TMenuBarManager* menus = menuBarManager();
    return menus ? menus->popupMenu(pkEditing) : nullptr;
}

// Sorts in three stages: kinds with their own rule, then model changes, then session
// notifications. The first two stages return, so the second switch sees only messages that are
// about this view's session or name none.
void TViewInfoLabels::onNotify(TAppNotification* msg) {
    if (!msg)
        return;
    TEditManagerSession* const own = view_.session();
    switch (msg->kind()) {
        case nkEditOption: {
            const auto* option = notificationCast<TEditOptionNotification>(msg);
            if (option && option->payload().option == escInfoFontSize)
                bar_->partInfoItem().resetFonts();
            redrawView();
            return;
        }
        case nkHotObject: redrawView(); return;
        case nkActiveSrcWin: updateItemInfoLabel(msg); return;
        case nkSelectionChangeReason: {
            // Only the view's own session's selection places the panel.
            const auto* sel = notificationCast<TSelectionChangeNotification>(msg);
            if (!sel || !sel->payload().owner || sel->payload().owner == own)
                updateItemInfoLabel(msg);
            return;
        }
        default: break;
    }
    // Passing true means that a model change can move a shown panel but never brings up a hidden
    // one.
    if (const auto* change = notificationCast<TChangeNotification>(msg)) {
        // Every change of the view's model moves a shown panel to its new place.
        if (change->getSession() == own || !change->getSession())
            updateItemInfoLabel(msg, true);
        return;
    }
    const auto* sn = notificationCast<TSessionNotification>(msg);
    if (!sn || (sn->payload().session && sn->payload().session != own))
        return;
    switch (msg->kind()) {
        case nkToolMode:
        case nkInfoUpdate:
        case nkEditFrameChanged: updateItemInfoLabel(msg); break;
        case nkSessionIdle: updateItemInfoLabel(msg, true); break;
        case nkSelCenter:
            // An idle session's centre moves the shown panel only by redrawing.
            if (own && own->toolMode() != tmNone)
                updateItemInfoLabel(msg, true);
            break;
        default: break;
    }
}

// On false x and y are left untouched. True does not mean that the point lies inside the pane,
// only that it has finite pixel coordinates.
bool TViewInfoLabels::toPane(const TPoint3& world, int& x, int& y) const {
    TViewCamera& cam = view_.camera();
    TPoint3 eye = times(world, cam.modelView());
    // A nonzero m[2][3] marks a perspective projection. The eye looks along negative z, so a point
    // at z >= 0 would come out mirrored or divide by zero; a parallel view accepts every depth.
    if (cam.projection().projection().m[2][3] != 0 && eye.z >= 0)
        return false;  // behind the eye of a perspective view
    cam.projection().projectToWindow(eye, true);
    if (!std::isfinite(eye.x) || !std::isfinite(eye.y))
        return false;
    x = int(std::lround(eye.x));
    y = int(std::lround(eye.y));
    return true;
}

void TViewInfoLabels::fillSelInfo() {
    segments_.clear();
    arms_.clear();
    TEditManagerSession* s = view_.session();
    TEditSelection* sel = s ? s->selection() : nullptr;
    int used = 0;
    if (sel && showsSelectionInfo() && view_.dragState() != TEditorView::dsBoxSelect) {
        std::vector<TPoint3> centres;
        TPoint3 c;
        // The selection's centre stands in for item 0, and the other items add their own
        // positions. An item without a matrix is skipped, so the chain then runs straight from its
        // predecessor to its successor.
        if (sel->count() > 0 && sel->getCenter(c)) {
            centres.push_back(c);
            for (int i = 1; i < std::min(sel->count(), maxCentres); ++i) {
                TMatrix m;
                if (sel->itemAt(i)->getMatrix(m))
                    centres.push_back(m.pos());
            }
        }
        // Relative: measured in the grid frame, without the plane normal's component.
        const unsigned flags = view_.state().viewFlags();
        const TEditPlane plane = view_.camera().editPlane();
        const int normal = plane == TEditPlane::yz ? 0 : plane == TEditPlane::xz ? 1 : 2;
        std::vector<TPoint3> measure;
        // When not relative, measure stays empty and selInfoValues falls back to the world
        // centres. The loop copies each point, so centres keep their world coordinates for placing
        // labels and lines.
        if (flags & vfRelative) {
            for (TPoint3 p : centres) {
                s->editFrame().pointToLocal(p);
                (normal == 0 ? p.x : normal == 1 ? p.y : p.z) = 0;
                measure.push_back(p);
            }
        }
        std::vector<TSelInfoValue> values;
        std::vector<std::pair<int, int>> segs;
        selInfoValues(centres, flags, values, &segs, measure, normal, &arms_);
        for (const auto& [a, b] : segs)
            segments_.emplace_back(centres[size_t(a)], centres[size_t(b)]);
        // Arms exist only when the relative flag is set, so they are in grid frame coordinates
        // here and this conversion fits them. Their normal component was zeroed, so they lie in
        // the frame's own plane, not at the items' depth.
        for (TSelInfoArm& arm : arms_) {
            s->editFrame().pointToWorld(arm.from);
            s->editFrame().pointToWorld(arm.to);
        }
        for (const TSelInfoValue& v : values) {
            int x = 0, y = 0;
            if (!toPane(v.at, x, y))
                continue;
            // The counter moves on only when a label was really set, so values behind the eye
            // leave no gap and truncate can drop the labels from used onward. When the info is
            // switched off or a box selection runs, used stays 0 and all go.
            if (TSelInfoLabel* label = bar_->label(used)) {
                label->setContent(x, y, v.text, v.clipText, v.isAngle, v.twoPart, v.colorSel);
                ++used;
            }
        }
    }
    bar_->truncate(used);
}

void TViewInfoLabels::fillPartInfo() {
    TPartInfoItem& item = bar_->partInfoItem();
    TEditManagerSession* s = view_.session();
    TEditSelection* sel = s ? s->selection() : nullptr;
    const bool editing = s && (s->intMode() == imNormal || s->intMode() == imNested);
    // Only the view of the window last used shows it, and only while the working part goes in
    // or the selection follows a tool; the main line must have a position to show.
    const TEditWindow* active = TEditWindow::active();
    const TSelItem* main = sel ? sel->mainItem() : nullptr;
    const TLDLineBase* line = main ? main->line() : nullptr;
    const bool follows = s && (view_.workPartPreview() || s->canUseMainItemProps());
    // A missing main line passes the placement test, so the panel can show for a working part with
    // nothing selected. If no edit window is active, the view counts as the one last used.
    const bool wanted = editing && s->viewOption(svoPartInfo) != 0 && follows && (!line || line->hasPlacement()) &&
                        view_.dragState() != TEditorView::dsBoxSelect && (!active || active->currentView() == &view_);
    if (!wanted) {
        item.setVisible(false);
        // Forgetting the place makes a panel that reappears get a new one instead of turning up at
        // its old anchor.
        placed_ = false;
        return;
    }
    // A panel that appears without a notification placing it takes the usual place.
    if (!placed_ && placeDue_ == PartInfoPlace::kept)
        placeBy(false);
    // A due place is used up by one fill; afterwards the panel keeps its anchor through later
    // redraws, until placeBy is called again.
    if (placeDue_ != PartInfoPlace::kept) {
        int x = dueX_, y = dueY_;
        TPoint3 centre;
        // Without a selection centre, or with one that has no pixel position, the panel stays
        // hidden and unplaced, so the next fill makes a fresh attempt.
        if (placeDue_ == PartInfoPlace::centre && (!s->getSelectionCenter(centre) || !toPane(centre, x, y))) {
            placeDue_ = PartInfoPlace::kept;
            placed_ = false;
            item.setVisible(false);
            return;
        }
        item.setAnchor(x, y);
        placeDue_ = PartInfoPlace::kept;
        placed_ = true;
    }
    item.setFrom(nullptr);
}

void TViewInfoLabels::updateItemInfoLabel(const TAppNotification* msg, bool onlyWhenShown) {
    TPartInfoItem& item = bar_->partInfoItem();
    const bool shown = item.visible() && placed_;
    if (onlyWhenShown && !shown)
        return;
    // Set for the two signs of a working part being inserted. If the panel is shown then, it stays
    // put and is only redrawn; if hidden, it is sent to the centre. In all other cases it goes to
    // the pointer, or to the centre when the pointer is outside the view.
    bool keep = false;
    if (msg && msg->kind() == nkSelectionChangeReason) {
        const auto* sel = notificationCast<TSelectionChangeNotification>(msg);
        keep = sel && sel->payload().reason == srInsertWorkPart;
    } else if (msg && msg->kind() == nkChangeLinesAdded) {
        keep = toolMode() == tmInsertWorkPart;
    }
    // A shown panel stays and only takes the new line; a hidden one goes to the centre.
    if (!keep || !shown)
        placeBy(keep);
    redrawView();
}

// Only notes the place; fillPartInfo applies it at the next draw. The pointer's position is copied
// now, so moving on before that draw does not shift the panel, while the centre is looked up at
// the draw itself.
void TViewInfoLabels::placeBy(bool atCentre) {
    if (!atCentre && view_.pointerInside()) {
        placeDue_ = PartInfoPlace::pointer;
        dueX_ = view_.pointerX();
        dueY_ = view_.pointerY();
    } else {
        placeDue_ = PartInfoPlace::centre;
    }
}

void TViewInfoLabels::fillAngle() {
    TAngleInfoItem& item = bar_->angleItem();
    const TManipulatorDrag* drag = view_.manipDrag();
    if (!drag || !drag->active() || drag->toolMode() != tmRotateDrag) {
        item.setVisible(false);
        return;
    }
    // The handle's own angle: signed, snapped to the rotation step.
    TManipulatorBase* handle = view_.shownManipulator();
    // Without a shown handle the angle is worked out from the drag's whole transform, measured
    // against an identity matrix.
    const double angle = handle ? handle->getRotation() : TEditorView::turnAngle(TMatrix(), drag->transform());
    item.setText(view_.pointerX(), view_.pointerY(), formatted("%.2f ", angle));
}

void TViewInfoLabels::fill() {
    fillAngle();
    fillPartInfo();
    fillSelInfo();
}

// The two setPendingRedraw calls must stay paired: an early return between them would leave the
// flag set after drawing. Filling comes before the lines, because it rebuilds the segments and
// arms they are drawn from.
void TViewInfoLabels::draw(TDrawList& list, int width, int height) {
    width_ = width;
    height_ = height;
    // Filling while drawing asks for no further redraw.
    bar_->setPendingRedraw(true);
    fill();
    // The lines join the centres where they were: not while the selection follows a tool.
    TEditManagerSession* s = view_.session();
    const bool selectionMoves = toolMode() == tmRotateDrag || (s && s->canUseMainItemProps());
    if (!segments_.empty() && !selectionMoves) {
        auto line = [&](const TPoint3& a, const TPoint3& b, TDrawColor color) {
            int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            // A line with either end behind the eye is left out whole, not clipped.
            if (toPane(a, x0, y0) && toPane(b, x1, y1))
                list.addLine(float(x0), float(y0), float(x1), float(y1), color);
        };
        const TDrawColor color = guiDrawColor("editor_selInfoLine");
        for (const auto& [a, b] : segments_)
            line(a, b, color);
        const TDrawColor first = guiDrawColor("editor_selInfoTriAngText1");
        const TDrawColor second = guiDrawColor("editor_selInfoTriAngText2");
        for (const TSelInfoArm& arm : arms_)
            line(arm.from, arm.to, arm.solution == 1 ? first : second);
    }
    bar_->draw(list);
    bar_->setPendingRedraw(false);
}

// Acts only when the hot label is the session's active hot object. One that is merely the current
// object, or a hot object of another view, is left alone.
void TViewInfoLabels::pointerLeft() {
    TEditManagerSession* s = view_.session();
    THotIntObj* hot = hotLabel();
    if (hot && hot == s->activeHotObject())
        s->setHotIntObj(THotTarget(), hkNothing, &view_, nullptr);
}
