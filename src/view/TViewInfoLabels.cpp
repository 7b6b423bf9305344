#include "view/TViewInfoLabels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/TAction.h"
#include "app/TActionRegistry.h"
#include "app/TAppNotification.h"
#include "app/TEnvironmentManager.h"
#include "app/TNotifyKinds.h"
#include "edit/TEditActions.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "edit/TEditSettings.h"
#include "gui/TGuiDrawHelpers.h"
#include "render/TDrawList.h"
#include "render/TGuiMouseEvent.h"
#include "view/TEditorView.h"
#include "view/TManipulatorDrag.h"

namespace {

constexpr int maxCentres = 25;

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
    const double c = std::clamp((a.x * b.x + a.y * b.y + a.z * b.z) / (la * lb), -1.0, 1.0);
    return std::acos(c) * 180 / M_PI;
}

TPoint3 times(const TPoint3& p, const TMatrix& m) {
    return TPoint3(p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
                   p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
                   p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]);
}

TAction* findAction(const char* name) {
    TEnvironmentManager* env = environmentManager();
    return env ? env->actionRegistry().findAction(TString(name)) : nullptr;
}

}  // namespace

void selInfoValues(const std::vector<TPoint3>& centres, unsigned flags, std::vector<TSelInfoValue>& out,
                   std::vector<std::pair<int, int>>* segments) {
    out.clear();
    const int n = int(centres.size());
    if (n < 2)
        return;
    std::vector<std::pair<int, int>> segs;
    for (int j = 1; j < n; ++j)
        segs.emplace_back(j - 1, j);
    const bool loop = (flags & vfLoop) != 0 && n > 2;
    if (loop)
        segs.emplace_back(n - 1, 0);
    if (segments)
        *segments = segs;
    if (flags & vfLengths) {
        for (const auto& [a, b] : segs) {
            const TPoint3 d = centres[size_t(b)] - centres[size_t(a)];
            TSelInfoValue v;
            v.at = (centres[size_t(a)] + centres[size_t(b)]) * 0.5;
            v.text = formatted("%.2f", length(d));
            v.clipText = formatted("%.5f", length(d));
            out.push_back(v);
        }
    }
    if ((flags & vfAngles) && n > 2) {
        for (int i = loop ? 0 : 1; i < (loop ? n : n - 1); ++i) {
            const TPoint3& c = centres[size_t(i)];
            const TPoint3 prev = centres[size_t((i + n - 1) % n)] - c, next = centres[size_t((i + 1) % n)] - c;
            const double angle = angleBetween(prev, next);
            TSelInfoValue v;
            v.at = c;
            v.isAngle = true;
            v.text = formatted("%.2f", angle);
            v.clipText = formatted("%.5f", angle);
            out.push_back(v);
        }
    }
}

TViewInfoLabels::TViewInfoLabels(TEditorView& view) : view_(view), bar_(std::make_unique<TButtonBar>(*this)) {
    for (int kind : {nkEditOption, nkInfoUpdate, nkHotObject})
        subscribe(kind);
}

TViewInfoLabels::~TViewInfoLabels() {
    // The bar's items leave while this host still answers for them.
    bar_.reset();
}

void TViewInfoLabels::redrawView() { view_.requestRedraw(); }

bool TViewInfoLabels::showsSelectionInfo() const { return view_.state().viewFlag(vfSelInfo); }

int TViewInfoLabels::toolMode() const { return view_.session() ? view_.session()->toolMode() : 0; }

void TViewInfoLabels::forgetHotItem(int id) {
    if (hoverId_ == id)
        hoverId_ = 0;
}

void TViewInfoLabels::copyToClipboard(const TString& text) {
    if (TEnvironmentManager* env = environmentManager())
        env->copyToClipboard(text);
}

TPoint3 TViewInfoLabels::currentPosition() const {
    TPoint3 p(0, 0, 0);
    if (TEditManagerSession* s = view_.session())
        s->getSelectionPos(p, false);
    return p;
}

bool TViewInfoLabels::openMainItemProps() {
    TAction* action = findAction("editSes_selPartProps");
    return action && action->isEnabled() && action->execute(1);
}

TString TViewInfoLabels::partPropsHint() const {
    TString hint;
    if (TAction* action = findAction("editSes_selPartProps"))
        action->getHintWithHotKey(hint, true, false);
    return hint;
}

int TViewInfoLabels::partInfoFontSize() const {
    TEditManager* manager = editManager();
    return manager ? manager->settings().partInfoFontSize : 2;
}

void TViewInfoLabels::onNotify(TAppNotification* msg) {
    if (!msg)
        return;
    if (msg->kind() == nkEditOption) {
        const auto* option = notificationCast<TEditOptionNotification>(msg);
        if (option && option->payload().option == escInfoFontSize)
            bar_->partInfoItem().resetFonts();
    }
    redrawView();
}

bool TViewInfoLabels::toPane(const TPoint3& world, int& x, int& y) const {
    TViewCamera& cam = view_.camera();
    TPoint3 eye = times(world, cam.modelView());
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
    TEditManagerSession* s = view_.session();
    TEditSelection* sel = s ? s->selection() : nullptr;
    int used = 0;
    if (sel && showsSelectionInfo() && view_.dragState() != TEditorView::dsBoxSelect) {
        std::vector<TPoint3> centres;
        TPoint3 c;
        if (sel->count() > 0 && sel->getCenter(c)) {
            centres.push_back(c);
            for (int i = 1; i < std::min(sel->count(), maxCentres); ++i) {
                TMatrix m;
                if (sel->itemAt(i)->getMatrix(m))
                    centres.push_back(m.pos());
            }
        }
        std::vector<TSelInfoValue> values;
        std::vector<std::pair<int, int>> segs;
        selInfoValues(centres, view_.state().viewFlags(), values, &segs);
        for (const auto& [a, b] : segs)
            segments_.emplace_back(centres[size_t(a)], centres[size_t(b)]);
        for (const TSelInfoValue& v : values) {
            int x = 0, y = 0;
            if (!toPane(v.at, x, y))
                continue;
            if (TSelInfoLabel* label = bar_->label(used)) {
                label->setContent(x, y, v.text, v.clipText, v.isAngle, false, 0);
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
    const bool wanted = editing && s->viewOption(svoPartInfo) != 0 && sel && sel->mainItem() &&
                        view_.dragState() != TEditorView::dsBoxSelect;
    if (!wanted) {
        item.setVisible(false);
        return;
    }
    int x = 0, y = 0;
    TPoint3 centre;
    if (view_.pointerInside()) {
        x = view_.pointerX();
        y = view_.pointerY();
    } else if (!s->getSelectionCenter(centre) || !toPane(centre, x, y)) {
        item.setVisible(false);
        return;
    }
    item.setAnchor(x, y);
    item.setFrom(nullptr);
}

void TViewInfoLabels::fillAngle() {
    TAngleInfoItem& item = bar_->angleItem();
    const TManipulatorDrag* drag = view_.manipDrag();
    if (!drag || !drag->active() || drag->toolMode() != 6) {
        item.setVisible(false);
        return;
    }
    const double angle = TEditorView::turnAngle(TMatrix(), drag->transform());
    item.setText(view_.pointerX(), view_.pointerY(), formatted("%.2f ", angle));
}

void TViewInfoLabels::fill() {
    fillAngle();
    fillPartInfo();
    fillSelInfo();
}

void TViewInfoLabels::draw(TDrawList& list, int width, int height) {
    width_ = width;
    height_ = height;
    // Filling while drawing asks for no further redraw.
    bar_->setPendingRedraw(true);
    fill();
    if (!segments_.empty() && toolMode() != 6) {
        const TDrawColor color = guiDrawColor("editor_selInfoLine");
        for (const auto& [a, b] : segments_) {
            int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            if (toPane(a, x0, y0) && toPane(b, x1, y1))
                list.addLine(float(x0), float(y0), float(x1), float(y1), color);
        }
    }
    bar_->draw(list);
    bar_->setPendingRedraw(false);
}

bool TViewInfoLabels::mouse(TGuiMouseEvent& e) {
    TButtonBarItem* item = bar_->hitTest(e.topX, e.topY);
    const int id = item ? item->getId() : 0;
    if (id != hoverId_) {
        hoverId_ = id;
        redrawView();
    }
    if (!item)
        return false;
    if (item->hasHint())
        item->getHint(e.hint);
    if (e.kind == mouseLeftDown) {
        e.handled = item->click();
    } else if (e.kind == mouseRightDown) {
        TGuiContextMenu* menu = item->contextMenu();
        TEnvironmentManager* env = environmentManager();
        e.handled = menu && env && env->openMenuAt(menu, e.x, e.y);
    } else {
        e.handled = e.kind == mouseMove;
    }
    return true;
}

void TViewInfoLabels::pointerLeft() {
    if (hoverId_ == 0)
        return;
    hoverId_ = 0;
    redrawView();
}
