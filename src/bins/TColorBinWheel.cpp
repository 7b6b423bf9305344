/*
 * Shows the colours of a group as segments of a tilted 3D ring and turns mouse and keys into
 * paging, turning and tilting. A change of page, angle or tilt only marks the view stale and
 * invalidates the window; the next draw calls prepare, which places the buttons, computes the
 * camera and fills the ring with colours. paint3D then hands that ring to the scene painter, and
 * hitTest casts a ray through the same matrices and triangles, so picking agrees with the picture.
 * Mouse events are ignored while a prepare is due.
 */
#include "bins/TColorBinWheel.h"

#include <cmath>
#include <cstdio>

#include "app/TAction.h"
#include "app/TActionRegistry.h"
#include "app/TAppNotification.h"
#include "app/THotKeyGroup.h"
#include "bins/TBinNotifications.h"
#include "foundation/TNotifyKinds.h"
#include "bins/TColorBin.h"
#include "bins/TColorBinGroup.h"
#include "bins/TColorBinWindow.h"
#include "gui/TGuiDrawHelpers.h"
#include "gui/TGuiFontSet.h"
#include "gui/TGuiTemplateManager.h"
#include "ldraw/library/TLDColorTable.h"
#include "ldraw/library/TLDrawColor.h"
#include "render/TGLProjection.h"
#include "render/TGuiInputEvent.h"
#include "render/TGuiMouseEvent.h"
#include "render/font/TFontTexture.h"
#include "render/texture/TTexture.h"

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double eyeDistance = 262.48296080479815;
constexpr double halfWidth = 105.64597377416483;
constexpr int fallbackButton = 16;

// Rotations as OpenGL's glRotate turns, in the row-vector convention.
TMatrix rotX(double degrees) {
    // Only the four cells of the rotation are set; the rest must come from a new TMatrix being the
    // identity. With row vectors, 90 degrees takes (0, 1, 0) to (0, 0, 1).
    const double a = degrees * pi / 180, c = std::cos(a), s = std::sin(a);
    TMatrix m;
    m.m[1][1] = c;
    m.m[1][2] = s;
    m.m[2][1] = -s;
    m.m[2][2] = c;
    return m;
}

TMatrix rotY(double degrees) {
    const double a = degrees * pi / 180, c = std::cos(a), s = std::sin(a);
    TMatrix m;
    m.m[0][0] = c;
    m.m[0][2] = -s;
    m.m[2][0] = s;
    m.m[2][2] = c;
    return m;
}

TMatrix translation(double x, double y, double z) {
    TMatrix m;
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

TPoint3 apply(const TMatrix& m, double x, double y, double z) {
    // The fourth coordinate is left out, so this is right for rotations and translations but not
    // for the frustum matrix.
    return {x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0] + m.m[3][0],
            x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1] + m.m[3][1],
            x * m.m[0][2] + y * m.m[1][2] + z * m.m[2][2] + m.m[3][2]};
}

// glFrustum's matrix as glLoadMatrixd reads a TMatrix.
TMatrix frustum(double l, double r, double b, double t, double n, double f) {
    TMatrix m;
    m.m[0][0] = 2 * n / (r - l);
    m.m[1][1] = 2 * n / (t - b);
    m.m[2][0] = (r + l) / (r - l);
    m.m[2][1] = (t + b) / (t - b);
    m.m[2][2] = -(f + n) / (f - n);
    m.m[2][3] = -1;
    m.m[3][2] = -2 * f * n / (f - n);
    // The identity's 1 must go: with -1 in m[2][3], w then becomes -z, which gives the perspective
    // division.
    m.m[3][3] = 0;
    return m;
}

TVec4 toVec4(TDrawColor c) { return TVec4(c.r / 255.f, c.g / 255.f, c.b / 255.f, c.a / 255.f); }

// Distance along the ray to the triangle, or a negative value when it misses.
double rayHit(const TPoint3& o, const TPoint3& d, const TVec3& a, const TVec3& b, const TVec3& c) {
    // The Möller-Trumbore test: u and v are the hit's weights towards b and c, and the result is
    // in lengths of d. The sign of det is not looked at, so both sides of a triangle count. A
    // triangle behind the origin gives a negative result, which hitTest takes as a miss.
    const double e1x = b.x - a.x, e1y = b.y - a.y, e1z = b.z - a.z;
    const double e2x = c.x - a.x, e2y = c.y - a.y, e2z = c.z - a.z;
    const double px = d.y * e2z - d.z * e2y, py = d.z * e2x - d.x * e2z, pz = d.x * e2y - d.y * e2x;
    const double det = e1x * px + e1y * py + e1z * pz;
    // Near zero the ray runs parallel to the triangle's plane, or the triangle has no area.
    if (std::fabs(det) < 1e-12)
        return -1;
    const double inv = 1 / det;
    const double tx = o.x - a.x, ty = o.y - a.y, tz = o.z - a.z;
    const double u = (tx * px + ty * py + tz * pz) * inv;
    if (u < 0 || u > 1)
        return -1;
    const double qx = ty * e1z - tz * e1y, qy = tz * e1x - tx * e1z, qz = tx * e1y - ty * e1x;
    const double v = (d.x * qx + d.y * qy + d.z * qz) * inv;
    if (v < 0 || u + v > 1)
        return -1;
    return (e2x * qx + e2y * qy + e2z * qz) * inv;
}

TString actionHint(const char* id) {
    TColorBin* bin = colorBin();
    TAction* a = bin ? bin->registry().findAction(TString(id)) : nullptr;
    TString s;
    if (a)
        a->getHint(s, false);
    return s;
}

}  // namespace

// ---------------------------------------------------------------- group view

TColorBinGroupView::TColorBinGroupView(TBinGroupList& group, TColorBinViewStack& owner, int viewKind)
    : group_(group), owner_(owner), viewKind_(viewKind) {
    subscribe(nkColorBinGroup);
}

TColorBinWindow& TColorBinGroupView::window() const { return owner_.window(); }

void TColorBinGroupView::invalidateWindow() const { owner_.window().invalidate(); }

void TColorBinGroupView::onNotify(TAppNotification* msg) {
    auto* n = notificationCast<TColorBinNotification>(msg);
    // The payload names the group by address, so changes of other groups cost no redraw here.
    if (n && msg->kind() == nkColorBinGroup && n->payload().group == &group_)
        invalidateWindow();
}

// ---------------------------------------------------------------- wheel

TColorWheelView::TColorWheelView(TBinSortedGroupList& group, TColorBinViewStack& owner)
    : TColorBinGroupView(group, owner, cbvWheel) {
    TColorBin* bin = colorBin();
    segmentCount_ = bin ? bin->colorWheelSegCount() : TColorBin::defSegCount;
    tilt_ = bin ? bin->colorWheelTilt() : TColorBin::defTilt;
    // The shape depends on the segment count alone; tilt and angle go into the matrices, so it is
    // built once.
    buildGeometry();
}

TBinSortedGroupList& TColorWheelView::sorted() const { return static_cast<TBinSortedGroupList&>(group()); }

int TColorWheelView::getPageCount() const {
    const int count = sorted().count();
    if (segmentCount_ > count)
        return 1;
    // Rounds up: 50 colours on 24 segments give 73 / 24 = 3 pages. An empty group has answered 1
    // above, which keeps the modulo in setPage valid.
    return (count + segmentCount_ - 1) / segmentCount_;
}

bool TColorWheelView::setPage(int p) {
    const int pages = getPageCount();
    // Wraps round at both ends: with 3 pages, -1 becomes 2 and 3 becomes 0.
    while (p < 0)
        p += pages;
    p %= pages;
    if (p == page_)
        return false;
    page_ = p;
    change();
    return true;
}

bool TColorWheelView::stepPage(bool forward, bool toEnd) {
    if (toEnd)
        return setPage(forward ? getPageCount() - 1 : 0);
    return setPage(forward ? page_ + 1 : page_ - 1);
}

bool TColorWheelView::setTilt(int value, bool relative) {
    int t = relative ? tilt_ + value : value;
    t = std::max(10, std::min(80, t));
    if (t == tilt_)
        return false;
    tilt_ = t;
    if (TColorBin* bin = colorBin())
        bin->setColorWheelTilt(t);
    change();
    return true;
}

bool TColorWheelView::setAngle(double a) {
    // Folds the angle back into one turn: one wheel step up from the starting -60 gives -55,
    // stored as 305.
    while (a < 0)
        a += 360;
    while (a > 360)
        a -= 360;
    if (a == angle_)
        return false;
    angle_ = a;
    change();
    return true;
}

bool TColorWheelView::rotateStep(bool left) {
    const double step = 360.0 / segmentCount_;
    return setAngle(left ? angle_ - step : angle_ + step);
}

void TColorWheelView::buildGeometry() {
    const int n = segmentCount_;
    const float step = float(2 * pi / n);
    // Vertex 0 is the centre of the top, 1 to n its rim and n + 1 to 2n the lower rim, so a rim
    // vertex and the one below it are n apart.
    vertices_.assign(size_t(2 * n + 1), TVec3());
    normals_.assign(size_t(n + 1), TVec3());
    vertices_[0] = TVec3(0, ringHalfHeight, 0);
    for (int k = 0; k < n; ++k) {
        const float t = float(k) * step;
        vertices_[size_t(k + 1)] = TVec3(ringRadius * std::sin(t), ringHalfHeight, ringRadius * std::cos(t));
        vertices_[size_t(k + 1 + n)] = TVec3(ringRadius * std::sin(t), -ringHalfHeight, ringRadius * std::cos(t));
    }
    normals_[0] = TVec3(0, 1, 0);
    for (int k = 0; k < n; ++k) {
        // Segment k lies between the rim angles (k - 1) and k times step, so its side faces the
        // angle halfway, at k - 0.5.
        const float f = (float(k) - 0.5f) * step;
        normals_[size_t(k + 1)] = TVec3(std::sin(f), 0, std::cos(f));
    }
    indices_.clear();
    for (int k = 0; k < n; ++k) {
        // Segment 0 closes the ring by starting at rim vertex n. With n = 12 it gets p = 12, pb =
        // 24, kb = 13: the top triangle 0, 12, 1 and the side triangles 1, 12, 24 and 1, 24, 13.
        const int p = k > 0 ? k : n;
        const int pb = p + n, kb = k + 1 + n;
        for (int i : {0, p, k + 1, k + 1, p, pb, k + 1, pb, kb})
            indices_.push_back(i);
    }
}

void TColorWheelView::prepare(int width, int height) {
    const int W = std::max(width, 1), H = std::max(height, 1);
    TColorBin* bin = colorBin();
    if (needsResources_) {
        hover_ = -1;
        needsResources_ = false;
    }
    // Buttons: up at the left, previous and next at the right.
    const int images[3] = {giColorBinWheelUp, giColorBinWheelPrev, giColorBinWheelNext};
    int w[3], h[3];
    for (int i = 0; i < 3; ++i) {
        TTexture* t = bin ? bin->image(images[i]) : nullptr;
        // Without a usable image the button still gets a size, so it can be drawn as a frame and
        // clicked.
        w[i] = t && t->imageWidth() > 0 ? t->imageWidth() : fallbackButton;
        h[i] = t && t->imageHeight() > 0 ? t->imageHeight() : fallbackButton;
    }
    buttonRects_[0] = TRect(5, 5, w[0], h[0]);
    buttonRects_[2] = TRect(W - w[2] - 5, 5, w[2], h[2]);
    // Laid out from the right edge with gaps of 5: at W = 300 and images 16 wide, next starts at
    // 279 and previous at 258.
    buttonRects_[1] = TRect(W - w[1] - w[2] - 10, 5, w[1], h[1]);
    // Page counter and range.
    const int pages = getPageCount();
    TFontTexture* face = bin ? bin->face(gfColorBinPageInfo) : nullptr;
    char text[64];
    if (pages >= 2) {
        std::snprintf(text, sizeof text, "%i/%i", page_ + 1, pages);
        pageText_.updateText(TString(text), face);
        uint32_t lo = 0, hi = 0;
        if (sorted().getColorRange(page_ * segmentCount_, segmentCount_, lo, hi)) {
            std::snprintf(text, sizeof text, "%i-%i", int(lo), int(hi));
            rangeText_.updateText(TString(text), face);
        } else {
            rangeText_.updateText(TString(), face);
        }
    } else {
        pageText_.updateText(TString(), face);
        rangeText_.updateText(TString(), face);
    }
    pageText_.getSize();
    pageTextX_ = buttonRects_[2].x + buttonRects_[2].w - pageText_.width();
    textY_ = H - (face ? face->lineHeight() : 12) - 5;
    buttonVisible_[0] = owner().levelCount() > 1;
    buttonVisible_[1] = buttonVisible_[2] = pages > 1;

    // Camera: tilted towards the viewer, the front bottom rim on the lower edge of the view.
    TMatrix mv = rotX(tilt_);
    // With row vectors the left factor acts first, so each move is measured on the ring as tilted
    // and moved so far. This one works because the frustum's bottom is y = 0; the next puts the
    // front upper rim 272.48 before the eye, about 11 beyond the near plane.
    mv = mv * translation(0, -apply(mv, 0, -ringHalfHeight, ringRadius).y, 0);
    mv = mv * translation(0, 0, -apply(mv, 0, ringHalfHeight, ringRadius).z - eyeDistance - 10);
    // The lower rim at the back is the farthest point; the far plane lies one unit behind it, so
    // the ring is not cut off.
    const double zBack = apply(mv, 0, -ringHalfHeight, -ringRadius).z;
    projection_ = frustum(-halfWidth, halfWidth, 0, 2 * halfWidth * H / W, 261.48297, 1 - zBack);
    // The turn goes in front, about the ring's own axis, so the camera placement above holds for
    // any angle.
    modelView_ = rotY(angle_) * mv;

    // The segments of this page in their colours; past the last colour the background colour.
    const int n = segmentCount_;
    const TVec4 background = toVec4(guiDrawColor("colorBin_matWheelSegBG"));
    TLDColorTable* table = bin ? bin->colorTable() : nullptr;
    ring_.clear();
    ring_.matrix = modelView_;
    for (int i = 0; i < n; ++i) {
        const int index = page_ * n + i;
        TVec4 colour = background;
        if (index < sorted().count()) {
            const TColorBinItem* item = sorted().colorAt(index);
            const TLDrawColor* c = item ? item->colour() : nullptr;
            if (!c && table)
                c = table->getCurMainColor();
            if (c)
                colour = c->color();
        }
        ring_.begin(TManipDrawing::triangles, colour, 1, true);
        for (int j = 0; j < 9; ++j) {
            const int v = indices_[size_t(9 * i + j)];
            // The first three vertices are the top and share the upward normal; the other six are
            // the side with its own normal, which gives flat faces.
            ring_.add(vertices_[size_t(v)], normals_[size_t(j < 3 ? 0 : i + 1)]);
        }
    }
    // The outline of segment 0, turned to the hovered segment when drawn.
    outline_.clear();
    outline_.begin(TManipDrawing::lines, toVec4(guiDrawColor("colorBin_matWheelHot")), 2, false);
    // Pairs of indices, six lines: the three edges of the top triangle, the two upright edges and
    // the lower rim.
    const int p = n, pb = 2 * n, k = 1, kb = n + 1;
    for (int v : {0, p, 0, k, p, k, p, pb, pb, kb, k, kb})
        outline_.add(vertices_[size_t(v)]);
    groupGeneration_ = sorted().contentVersion();
    prepW_ = W;
    prepH_ = H;
    needsPrepare_ = false;
}

void TColorWheelView::draw(TDrawList& list, const TRect& rect) {
    if (sorted().contentVersion() != groupGeneration_ || rect.w != viewRect_.w || rect.h != viewRect_.h ||
        rect.x != viewRect_.x || rect.y != viewRect_.y) {
        groupGeneration_ = sorted().contentVersion();
        viewRect_ = rect;
        needsPrepare_ = true;
    }
    if (needsPrepare_)
        prepare(rect.w, rect.h);
    list.paint3D(rect, *this, 0);
    list.pushWindow(rect);
    TColorBin* bin = colorBin();
    const int images[3] = {giColorBinWheelUp, giColorBinWheelPrev, giColorBinWheelNext};
    for (int i = 0; i < 3; ++i) {
        if (!buttonVisible_[i])
            continue;
        const TRect& r = buttonRects_[i];
        TTexture* t = bin ? bin->image(images[i]) : nullptr;
        if (t) {
            TDrawTexture tex;
            tex.picture = t;
            list.addTexturedQuad(r, 0, 0, t->uMax(), t->vMax(), tex);
        } else {
            list.addFrame(r, guiDrawColor("colorBin_mainLines"));
        }
    }
    if (buttonVisible_[1] || buttonVisible_[2]) {
        const TDrawColor c = guiDrawColor("colorBin_matGroupPageInfo");
        if (TFontTexture* f = pageText_.font()) {
            list.addText(*f, pageText_.currentGlyphs(), float(pageTextX_), float(textY_ + f->baseline()), c);
            if (!rangeText_.text().isEmpty())
                list.addText(*f, rangeText_.currentGlyphs(), 5.f, float(textY_ + f->baseline()), c);
        }
    }
    if (bin && bin->isHotTracking() && hover_ <= wzUp && hover_ >= wzNext) {
        // The zones -2, -3 and -4 map to the rectangles 0, 1 and 2.
        const TRect& r = buttonRects_[-hover_ - 2];
        list.addFrame(TRect(r.x - 1, r.y - 1, r.w + 2, r.h + 2), guiDrawColor("colorBin_btnHot"));
    }
    list.popWindow();
}

void TColorWheelView::paint3D(const TRect& rect, int viewId) {
    (void)rect;
    (void)viewId;
    TColorBin* bin = colorBin();
    if (!bin || !bin->links().paintScene)
        return;
    bin->links().paintScene(ring_, projection_);
    // hover_ counts over all pages, the outline over this page. With 24 segments and page_ 2,
    // colour 50 is local 2, so the outline of segment 0 turns by 30 degrees.
    const int local = hover_ - page_ * segmentCount_;
    if (bin->isHotTracking() && hover_ >= 0 && hover_ < sorted().count() && local >= 0 && local < segmentCount_) {
        TManipDrawing outline = outline_;
        outline.matrix = rotY(360.0 / segmentCount_ * local) * modelView_;
        bin->links().paintScene(outline, projection_);
    }
}

int TColorWheelView::hitTest(int viewX, int viewY) const {
    // The buttons come first because they lie over the ring's view; a hidden one lets the ray
    // through.
    for (int i = 0; i < 3; ++i) {
        const TRect& r = buttonRects_[i];
        if (buttonVisible_[i] && viewX >= r.x && viewX < r.x + r.w && viewY >= r.y && viewY < r.y + r.h)
            return wzUp - i;
    }
    if (prepW_ <= 0 || prepH_ <= 0)
        return wzNone;
    TGLProjection pick;
    pick.setProjection(projection_);
    pick.setModelView(modelView_);
    pick.setViewport(0, 0, prepW_, prepH_);
    TPoint3 nearP, farP;
    // The half pixels aim at the pixel's centre, and y is flipped since OpenGL counts from the
    // bottom: row 0 of a view 100 high becomes 99.5.
    if (!pick.unproject(viewX + 0.5, prepH_ - viewY - 0.5, nearP, farP, true))
        return wzNone;
    const TPoint3 dir{farP.x - nearP.x, farP.y - nearP.y, farP.z - nearP.z};
    double best = -1;
    int hit = -1;
    const int n = segmentCount_;
    for (int k = 0; k < n; ++k)
        for (int t = 0; t < 3; ++t) {
            const int* ix = &indices_[size_t(9 * k + 3 * t)];
            const double d = rayHit(nearP, dir, vertices_[size_t(ix[0])], vertices_[size_t(ix[1])], vertices_[size_t(ix[2])]);
            // The ray can meet the near and the far side of the ring, so the smallest distance
            // wins.
            if (d >= 0 && (hit < 0 || d < best)) {
                best = d;
                hit = k;
            }
        }
    // On the last page this can be an index past the last colour, from a segment in the background
    // colour; callers compare it with the count.
    return hit < 0 ? wzNone : hit + page_ * n;
}

TString TColorWheelView::zoneHint(int zone) const {
    if (zone >= 0 && zone < sorted().count())
        return sorted().itemAt(zone)->getHint();
    switch (zone) {
    case wzUp: return actionHint("colBinWin_grpNavUp");
    case wzPrev: return TString("Go to the previous color wheel page.");
    case wzNext: return TString("Go to the next color wheel page.");
    default: return TString();
    }
}

bool TColorWheelView::mouseLeave() {
    if (hover_ == -1)
        return !hoverCaption_.isEmpty();
    hoverCaption_.clear();
    hover_ = -1;
    return true;
}

void TColorWheelView::mouseEvent(int viewX, int viewY, TGuiMouseEvent& e, bool& redraw) {
    if (needsPrepare_)
        return;
    TColorBin* bin = colorBin();
    const bool tracking = bin && bin->isHotTracking();
    const int zone = hitTest(viewX, viewY);
    const bool onColor = zone >= 0 && zone < sorted().count();
    // The caption follows the pointer even without hot tracking, but the hovered zone, and with it
    // the outline, does not.
    hoverCaption_ = onColor ? sorted().itemAt(zone)->getCaption() : TString();
    if (zone != hover_ && tracking) {
        hover_ = zone;
        redraw = true;
    }
    if (onColor || zone <= wzUp)
        e.cursor = 6;
    if (e.kind == mouseLeftDown || e.kind == mouseLeftDClick) {
        if (onColor) {
            sorted().itemAt(zone)->activate(window(), &e);
        } else if (zone == wzUp) {
            e.handled = true;
            // Leaving the group deletes this view.
            if (owner().levelCount() > 1) {
                redraw = true;
                window().pushGroup(nullptr);
                // Return at once: the hint below would read members of the deleted view.
                return;
            }
        } else if (zone == wzPrev || zone == wzNext) {
            if (setPage(zone == wzPrev ? page_ - 1 : page_ + 1))
                redraw = true;
        }
        e.handled = true;
    } else if (e.kind == mouseWheel && e.wheel != 0) {
        const bool changed = e.ctrlDown ? setTilt(5 * e.wheel, true) : setAngle(angle_ + 5 * e.wheel);
        if (changed)
            redraw = true;
        e.handled = true;
    }
    e.hint = zoneHint(zone);
}

void TColorWheelView::keyEvent(TGuiInputEvent& key) {
    if (TColorBin* bin = colorBin())
        bin->wheelKeys().handleKey(key);
}
