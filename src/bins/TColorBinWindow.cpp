/*
 * Runs a window that shows the colour groups through a fixed number of views, each with its own
 * stack of opened groups, above a row with the working colour and the recent ones. drawContent
 * sets up the stacks once the bin has its groups, lays out if something marked the layout stale,
 * and draws; mouse and key events make the same set-up first. layout fills one list of button
 * rectangles, and the indices into it link hit test, drawing, hints and clicks. lastDrawnView_
 * points into the stacks, so code that destroys a view clears it first.
 */
#include "bins/TColorBinWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/TAction.h"
#include "app/TActionRegistry.h"
#include "app/TAppNotification.h"
#include "app/TEnvironmentManager.h"
#include "app/THotKeyGroup.h"
#include "foundation/TNotifyKinds.h"
#include "bins/TBinViewPath.h"
#include "bins/TColorBin.h"
#include "bins/TColorBinGroup.h"
#include "bins/TColorBinKinds.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "foundation/TIniFile.h"
#include "gui/TGuiDrawHelpers.h"
#include "gui/TGuiFontSet.h"
#include "ldraw/library/TLDrawColor.h"
#include "render/TGuiInputEvent.h"
#include "render/TGuiMouseEvent.h"
#include "render/font/TFontTexture.h"

namespace {

constexpr int keyNameEnter = 14;
constexpr int keyNameBack = 17;

TFontTexture* binFace(int slot) {
    TColorBin* bin = colorBin();
    return bin ? bin->face(slot) : nullptr;
}

bool inside(const TRect& r, int x, int y) { return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h; }

TLDrawColor* workColor() {
    TEditManager* edit = editManager();
    return edit ? edit->workColor() : nullptr;
}


}  // namespace

// ---------------------------------------------------------------- view stack

bool TColorBinViewStack::push(TBinGroupList* group) {
    if (!group)
        return false;
    levels_.push_back(group->newView(*this));
    return true;
}

bool TColorBinViewStack::pop() {
    // The last level is kept, so that a filled stack does not become empty by going back.
    if (levels_.size() < 2)
        return false;
    levels_.pop_back();
    return true;
}

TBinGroupList* TColorBinViewStack::group() const { return levels_.empty() ? nullptr : &levels_.back()->group(); }

TString TColorBinViewStack::getStateText() const {
    TColorBin* bin = colorBin();
    const TBinGroupList* root = bin ? static_cast<const TBinGroupList*>(bin->root()) : nullptr;
    TString s;
    bool first = true;
    for (size_t i = 0; i < levels_.size(); ++i) {
        const TBinGroupList& g = levels_[i]->group();
        // The root is written only when it is on top; below another group it is implied, and
        // restore adds it itself when needed.
        if (&g == root) {
            if (i + 1 == levels_.size())
                s = TString("?sysRoot?");
            continue;
        }
        if (first) {
            // The first name is the one restore looks up among the root's entries, so the parent
            // entry's name is preferred to the group's own. Root, A and B on the stack give "A:B"
            // when the entry of A is also named A.
            s = g.parentRef() ? g.parentRef()->name() : g.name();
            first = false;
        } else {
            s += TString(":");
            s += g.name();
        }
    }
    return s;
}

void TColorBinViewStack::restore(const TString& text) {
    levels_.clear();
    TColorBin* bin = colorBin();
    TColorBinRootGroup* root = bin ? bin->root() : nullptr;
    if (!root)
        return;
    const std::vector<TString> parts = binViewPathNames(text);
    // With a single entry the root gets no level of its own: that entry's group is the first
    // level, and going back stops there.
    const bool single = root->count() == 1;
    if (!single)
        push(root);
    // No saved path opens the root's first entry; so does a first name that is not found below.
    if (parts.empty()) {
        if (root->count() > 0)
            push(root->folderAt(0)->child());
        return;
    }
    if (!single && parts[0] == TString("?sysRoot?"))
        return;
    TBinFolderItem* folder = root->findItem(parts[0], false);
    if (!folder) {
        if (root->count() > 0)
            push(root->folderAt(0)->child());
        return;
    }
    push(folder->child());
    for (size_t i = 1; i < parts.size(); ++i) {
        // Each name is searched from the same first folder. The loop ends at the first one not
        // found, so the window opens at the deepest level still known.
        TBinGroupList* g = bin->findGroup(parts[i], folder);
        if (!g)
            break;
        push(g);
    }
}

// ---------------------------------------------------------------- window

TColorBinWindow::TColorBinWindow(bool docked) : TGuiDockWindow(docked) {
    setFloatRect(TRect(0, 0, 275, 275));
    if (!docked)
        setBounds(TRect(0, 0, 275, 275), true);
    for (int i = 0; i < viewCount; ++i)
        views_.push_back(std::make_unique<TColorBinViewStack>(*this));
    ensureViews();
    subscribe(nkWorkColor);
    subscribe(nkColorHistory);
    subscribe(nkHotTracking);
    if (TColorBin* bin = colorBin())
        bin->addWindowRef(this);
}

TColorBinWindow::~TColorBinWindow() {
    if (TColorBin* bin = colorBin()) {
        bin->removeWindowRef(this);
        if (bin->lastWindow() == this)
            bin->setLastWindow(nullptr);
    }
    // The views go here, while the window they refer to is still whole, not later with the
    // members.
    lastDrawnView_ = nullptr;
    views_.clear();
}

void TColorBinWindow::ensureViews() {
    TColorBin* bin = colorBin();
    // Does nothing until the bin has its root group, so it is called again from drawing and input
    // until it succeeds once. An empty pending state opens the first group.
    if (viewsSetUp_ || !bin || !bin->root())
        return;
    viewsSetUp_ = true;
    for (int i = 0; i < viewCount; ++i)
        views_[size_t(i)]->restore(pendingStates_[i]);
    layoutDirty_ = true;
}

void TColorBinWindow::releaseGroups() {
    // The views hold references to their groups, so they must be gone before the groups are. The
    // next ensureViews builds them again from pendingStates_.
    lastDrawnView_ = nullptr;
    for (auto& v : views_)
        v->clear();
    viewsSetUp_ = false;
}

void TColorBinWindow::pushGroup(TBinGroupList* group) {
    TColorBinViewStack& s = currentStack();
    if (group) {
        s.push(group);
    } else if (s.levelCount() >= 2) {
        // The view on top is about to be deleted; drawContent would otherwise call releaseGL and
        // deactivate through a dangling pointer.
        if (s.top() == lastDrawnView_)
            lastDrawnView_ = nullptr;
        s.pop();
    }
    layoutDirty_ = true;
    invalidate();
}

void TColorBinWindow::showGroup(TBinGroupList* group) {
    if (group || currentStack().levelCount() > 1)
        pushGroup(group);
}

bool TColorBinWindow::selectView(int view) {
    if (view < 0 || view >= viewCount || view == curView_)
        return false;
    curView_ = view;
    layoutDirty_ = true;
    invalidate();
    return true;
}

bool TColorBinWindow::enterColorNumber(bool ask) {
    // The digits typed over the caption line are the number itself, or with ask the preset text of
    // the input box. A cancelled or blank box leaves them as they are.
    TString text = typedNumber_;
    if (ask) {
        TEnvironmentManager* env = environmentManager();
        if (!env || !env->input(text, TString("Enter a valid Color number (use 0x prefix for hex)"), TString("Input")))
            return false;
        if (text.trimmed().isEmpty())
            return false;
    } else if (text.isEmpty()) {
        return false;
    }
    TColorBin* bin = colorBin();
    pickBinColor(bin ? bin->getColor(readBinNumber(text, 0)) : nullptr, false);
    typedNumber_.clear();
    invalidate();
    return true;
}

void TColorBinWindow::moveToEdge() {
    const TEnvironmentManager* env = environmentManager();
    if (!env || env->clientWidth() <= 0)
        return;
    const TRect r = bounds();
    // The lower right corner: in a client area of 1000 by 700 a window of 275 by 275 goes to (725,
    // 425). A window larger than the area is placed at 0, so its top left stays in view.
    setBounds(TRect(std::max(env->clientWidth() - r.w, 0), std::max(env->clientHeight() - r.h, 0), r.w, r.h), false);
}

bool TColorBinWindow::hotTracking() const {
    TColorBin* bin = colorBin();
    return bin && bin->isHotTracking();
}

int TColorBinWindow::getMinWidth() const {
    TFontTexture* f = binFace(gfBinViewNr);
    return 6 * (f ? f->lineHeight() : 21) + 50;
}

int TColorBinWindow::getMinHeight() const {
    TFontTexture* f = binFace(gfBinViewNr);
    return (f ? f->pixelSize() : 18) + 170;
}

TDrawColor TColorBinWindow::clearColor() const { return guiDrawColor("colorBin_BG"); }

// ---------------------------------------------------------------- layout

int TColorBinWindow::historyIndex(int button) const {
    if (button < 7 || button >= 7 + recentCount_)
        return -1;
    TColorBin* bin = colorBin();
    // When history entry 0 is the working colour, which has its own button, the row starts one
    // entry later: button 7 then shows entry 1.
    int s = 0;
    if (bin && bin->history().count() > 0 && workColor() && bin->getHistoryColor(0) == workColor())
        s = 1;
    return button - 7 + s;
}

TLDrawColor* TColorBinWindow::buttonColor(int button) const {
    TColorBin* bin = colorBin();
    if (button == buttonCurrent)
        return workColor();
    const int index = historyIndex(button);
    return index >= 0 && bin ? bin->getHistoryColor(index) : nullptr;
}

TRect TColorBinWindow::groupViewRect() const {
    return TRect(content_.x + 5, content_.y + 5, std::max(content_.w - 10, 0), std::max(content_.h - 10, 0));
}

void TColorBinWindow::layout() {
    layoutDirty_ = false;
    const int W = bounds().w, H = bounds().h;
    const int b = docked() ? 0 : titleHeight;
    // About 60 percent of the row goes to recent colours 25 wide. At W = 275 this is 247 / 25 *
    // 0.6 = 5.93, so 6 buttons, and the working colour keeps 247 - 150 = 97.
    recentCount_ = std::max(0, int(std::lround(double(W - 28) / 25 * 0.6)));
    TFontTexture* nr = binFace(gfBinViewNr);
    TFontTexture* cap = binFace(gfBinViewCap);
    const int h = nr ? nr->lineHeight() : 21;
    const int s = nr ? nr->pixelSize() : 18;
    TBinGroupList* g = currentStack().group();
    captionText_.updateText(g ? g->caption() : TString(), cap);
    if (cap)
        captionText_.fitWidth(W - 16);
    TLDrawColor* work = workColor();
    workColorText_.updateText(work ? work->getCaption() : TString(), cap);
    if (cap)
        workColorText_.fitWidth(W - 28);
    // The bar follows the window between two limits set by the line height of the digits. At W =
    // 275 and h = 21 the range is 150 to 222, so 249 becomes 222 and each tab is 37 wide.
    tabBarWidth_ = std::clamp(W - 26, 6 * h + 24, 6 * h + 96);
    const int t = tabBarWidth_ / 6;
    // The order of this list is the numbering the other methods use: the tabs, the working colour,
    // the recent colours from 7 on, and the caption line last.
    buttons_.clear();
    for (int i = 0; i < viewCount; ++i)
        buttons_.push_back(TRect(13 + i * t, b + 8, t, s + 4));
    const int top = b + s + 42;
    // Leaves room for tabs and caption above and 70 for the information line and colour row below.
    // Docked, with H = 275 and s = 18, it starts at 60 and is 145 high.
    content_ = TRect(14, top, W - 28, H - top - 70);
    captionY_ = b + s + 22;
    infoY_ = H - 60;
    recentRow_ = TRect(14, H - 40, W - 28, 26);
    const int currentWidth = W - 28 - 25 * recentCount_;
    buttons_.push_back(TRect(14, H - 40, currentWidth, 26));
    for (int i = 0; i < recentCount_; ++i)
        buttons_.push_back(TRect(14 + currentWidth + 25 * i, H - 40, 25, 26));
    const int captionWidth = cap ? workColorText_.measuredWidth() : W - 28;
    // At least 20 wide, so the line can still be clicked when there is no working colour to name.
    buttons_.push_back(TRect(14, infoY_, std::max(captionWidth, 20), cap ? cap->lineHeight() : 18));
}

int TColorBinWindow::buttonAt(int x, int y) const {
    for (size_t i = 0; i < buttons_.size(); ++i) {
        const TRect& r = buttons_[i];
        // One pixel less on each side, so adjoining buttons have a dead strip between them: a tab
        // at x = 13 that is 37 wide answers from 14 to 48.
        if (inside(TRect(r.x + 1, r.y + 1, r.w - 2, r.h - 2), x, y))
            return int(i);
    }
    return -1;
}

// ---------------------------------------------------------------- drawing

void TColorBinWindow::drawColorButton(TDrawList& list, const TRect& r, const TLDrawColor* c) {
    if (!c)
        return;
    const TVec4& v = c->color();
    // Clamped first, because converting a float outside the range of uint8_t is undefined in C++.
    // The fill is opaque; transparency shows only as the pattern below.
    const TDrawColor fill{uint8_t(std::clamp(v.x, 0.f, 1.f) * 255), uint8_t(std::clamp(v.y, 0.f, 1.f) * 255),
                          uint8_t(std::clamp(v.z, 0.f, 1.f) * 255), 255};
    if (v.w >= 1) {
        list.addRect(r, fill);
        return;
    }
    // A transparent colour: a checkerboard of 8-pixel squares over the background.
    list.pushClip(r);
    // Squares start every 8 pixels, so the last ones can overhang: in a button 25 wide the fourth
    // starts at 24 and the clip cuts 7 pixels off.
    for (int y = r.y, row = 0; y < r.y + r.h; y += 8, ++row)
        for (int x = r.x, col = 0; x < r.x + r.w; x += 8, ++col)
            if ((row + col) % 2 == 0)
                list.addRect(TRect(x, y, 8, 8), fill);
    list.popClip();
}

void TColorBinWindow::drawFrame(TDrawList& list) {
    const TDrawColor tabLines = guiDrawColor("colorBin_disabledTabLines");
    const TDrawColor mainLines = guiDrawColor("colorBin_mainLines");
    for (int i = 0; i < viewCount; ++i) {
        if (i == curView_)
            continue;
        const TRect& r = buttons_[size_t(i)];
        list.addLine(float(r.x), float(r.y + r.h), float(r.x), float(r.y), tabLines);
        list.addLine(float(r.x), float(r.y), float(r.x + r.w), float(r.y), tabLines);
        list.addLine(float(r.x + r.w), float(r.y), float(r.x + r.w), float(r.y + r.h), tabLines);
    }
    // The outline that opens to the current tab.
    const TRect& cur = buttons_[size_t(curView_)];
    const float base = float(cur.y + cur.h);
    list.addLine(13, base, float(cur.x), base, mainLines);
    list.addLine(float(cur.x), base, float(cur.x), float(cur.y), mainLines);
    list.addLine(float(cur.x), float(cur.y), float(cur.x + cur.w), float(cur.y), mainLines);
    list.addLine(float(cur.x + cur.w), float(cur.y), float(cur.x + cur.w), base, mainLines);
    // Runs to the full bar width, which the integer division in layout can leave up to 5 pixels
    // wider than six tabs.
    list.addLine(float(cur.x + cur.w), base, float(13 + tabBarWidth_), base, mainLines);
    list.addFrame(content_, guiDrawColor("colorBin_grpBorder"));
    // The working colour and the recent colours.
    for (int i = buttonCurrent; i < 7 + recentCount_; ++i)
        drawColorButton(list, buttons_[size_t(i)], buttonColor(i));
    const TDrawColor bar = guiDrawColor("colorBin_hisBarLines");
    for (int i = 7; i < 7 + recentCount_; ++i) {
        const float x = float(buttons_[size_t(i)].x);
        list.addLine(x, float(recentRow_.y), x, float(recentRow_.y + recentRow_.h), bar);
    }
    list.addFrame(recentRow_, bar);
}

TString TColorBinWindow::infoText() const {
    // The first match wins: typed digits, a recent colour under the pointer, then the view's own
    // hover text. Without hot tracking the working colour's caption is shown in every case.
    if (hotTracking()) {
        if (hovered_ == captionButton() && !typedNumber_.isEmpty())
            return typedNumber_;
        if (hovered_ >= 7 && hovered_ < 7 + recentCount_) {
            const TLDrawColor* c = buttonColor(hovered_);
            if (c)
                return c->getCaption();
        }
        TColorBinViewStack& s = *views_[size_t(curView_)];
        if (s.top() && s.top()->hasHoverCaption())
            return s.top()->getHoverCaption();
    }
    return workColorText_.text();
}

void TColorBinWindow::drawContent(TDrawList& list) {
    ensureViews();
    if (TBinGroupList* g = currentStack().group())
        g->syncPending();
    if (labelsPending_) {
        labelsPending_ = false;
        for (int i = 0; i < viewCount; ++i)
            tabTexts_[i].updateText(TString(long(i + 1)), binFace(gfBinViewNr));
    }
    if (layoutDirty_ || sizeChanged())
        layout();
    drawFrame(list);
    const bool tracking = hotTracking();
    const TDrawColor hot = guiDrawColor("colorBin_btnHot");
    if (hovered_ >= 0 && hovered_ < viewCount && hovered_ != curView_)
        list.addFrame(buttons_[size_t(hovered_)], hot);
    // Tab labels.
    for (int i = 0; i < viewCount; ++i) {
        TGLText& t = tabTexts_[i];
        if (t.font() != binFace(gfBinViewNr))
            t.updateText(TString(long(i + 1)), binFace(gfBinViewNr));
        const TRect& r = buttons_[size_t(i)];
        const int w = t.measuredWidth();
        const char* key = i == curView_ ? "colorBin_viewCapCur"
                          : i == hovered_ ? "colorBin_viewCapHot"
                                          : "colorBin_viewCapDis";
        list.addText(t, r.x + (r.w - w) / 2, r.y + 2, guiDrawColor(key));
    }
    // Caption line: the hovered tab's group, else the current group.
    const int W = bounds().w;
    if (hovered_ >= 0 && hovered_ < viewCount && hovered_ != curView_) {
        TBinGroupList* g = views_[size_t(hovered_)]->group();
        hotCaption_.updateText(g ? g->caption() : TString(), binFace(gfBinViewCap));
        if (hotCaption_.font())
            hotCaption_.fitWidth(W - 16);
        list.addText(hotCaption_, 8 + (W - 16 - hotCaption_.measuredWidth()) / 2, captionY_,
                guiDrawColor("colorBin_hotViewGroupCaption"));
    } else {
        list.addText(captionText_, 8 + (W - 16 - captionText_.measuredWidth()) / 2, captionY_,
                guiDrawColor("colorBin_groupCaption"));
    }
    // Information line.
    const TString info = infoText();
    // The second condition covers a caption line that is hovered but has no digits yet, where the
    // text equals the working colour's.
    const bool told = info != workColorText_.text() || (tracking && hovered_ == captionButton());
    infoLine_.updateText(info, binFace(gfBinViewCap));
    if (infoLine_.font())
        infoLine_.fitWidth(W - 28);
    list.addText(infoLine_, 14, infoY_, guiDrawColor(told ? "colorBin_hotMatCaption" : "colorBin_workMatCaption"));
    if (hovered_ >= buttonCurrent && hovered_ < 7 + recentCount_)
        list.addFrame(buttons_[size_t(hovered_)], hot);
    drawTitleBar(list);
    // The group view.
    TColorBinGroupView* view = currentStack().top();
    // Compares with the view drawn last, so a change of tab or level is handled here once,
    // whatever caused it. The old view is released and deactivated before the new one is
    // activated.
    if (view != lastDrawnView_) {
        if (lastDrawnView_) {
            lastDrawnView_->releaseGL();
            lastDrawnView_->deactivate();
        }
        if (view)
            view->activate();
        lastDrawnView_ = view;
    }
    // The view's rectangle is 5 smaller on each side, so up to 10 nothing would be left to draw
    // in.
    if (view && content_.w > 10 && content_.h > 10)
        view->draw(list, groupViewRect());
}

// ---------------------------------------------------------------- input

TString TColorBinWindow::buttonHint(int button) const {
    TString s;
    if (button >= 0 && button < viewCount) {
        // The current tab has no hint, as a click on it does not change the view.
        if (button == curView_)
            return s;
        char text[32];
        std::snprintf(text, sizeof text, "Change current view to #%i (", button + 1);
        s = TString(text);
        TBinGroupList* g = views_[size_t(button)]->group();
        if (g)
            s += g->displayText();
        s += TString(").");
        TColorBin* bin = colorBin();
        // The action id counts from 1: the third tab, button 2, looks up colBinWin_viewSel3 and
        // adds its hot key.
        std::snprintf(text, sizeof text, "colBinWin_viewSel%i", button + 1);
        if (TAction* a = bin ? bin->registry().findAction(TString(text)) : nullptr)
            a->appendHotKeyText(s, true);
        return s;
    }
    if (button == buttonCurrent) {
        s = TString("Use current color: ");
        TString info;
        if (const TLDrawColor* c = workColor())
            c->getInfoText(info);
        return s + info;
    }
    if (button >= 7 && button < 7 + recentCount_) {
        s = TString("Reselect recent used color: ");
        TString info;
        if (const TLDrawColor* c = buttonColor(button))
            c->getInfoText(info);
        return s + info;
    }
    if (button == captionButton())
        return TString("Enter a color number.");
    return s;
}

void TColorBinWindow::mouseEvent(TGuiMouseEvent& e) {
    ensureViews();
    // The mouse can arrive before the first drawing, and the hit test needs current rectangles.
    if (layoutDirty_ || buttons_.empty())
        layout();
    bool redraw = false;
    const bool tracking = hotTracking();
    TColorBinGroupView* view = currentStack().top();
    const TEnvironmentManager* env = environmentManager();
    if (env && env->dragOperation()) {
        mouseLeave();
        return;
    }
    const int x = e.topX, y = e.topY;
    const TRect viewRect = groupViewRect();
    const bool inContent = inside(content_, x, y);
    int button = -1;
    // A move with a mouse button held touches no window button; the view gets it wherever the
    // pointer is, so a drag begun there can go on outside.
    if (e.kind == mouseMove && (e.leftHeld || e.rightHeld)) {
        if (hovered_ >= 0) {
            hovered_ = -1;
            typedNumber_.clear();
            redraw = true;
        }
        if (view)
            view->mouseEvent(x - viewRect.x, y - viewRect.y, e, redraw);
    } else {
        button = buttonAt(x, y);
        if (button != hovered_) {
            // Typed digits belong to the caption line under the pointer and are lost when it moves
            // to another button or off.
            typedNumber_.clear();
            if (tracking || hovered_ >= 0) {
                hovered_ = button;
                redraw = true;
            }
        }
        if (button >= 0) {
            e.tooltip = buttonHint(button);
            e.hint = e.tooltip;
            e.cursor = 6;
        } else if (inContent && view) {
            view->mouseEvent(x - viewRect.x, y - viewRect.y, e, redraw);
            // The view may have left its group.
            view = currentStack().top();
        }
        // mouseLeave stands before tracking in the test, so the view is told even when no redraw
        // is wanted.
        if ((button >= 0 || !inContent) && view && view->mouseLeave() && tracking)
            redraw = true;
    }
    if (e.kind == mouseLeftDown && !e.handled && button >= 0) {
        if (button < viewCount) {
            selectView(button);
        } else if (button >= 7 && button < 7 + recentCount_) {
            pickBinColor(buttonColor(button), e.ctrlDown);
        } else if (button == buttonCurrent) {
            recolourSelection(workColor());
        } else if (button == captionButton()) {
            enterColorNumber(true);
        }
        e.handled = true;
        redraw = true;
    }
    if (redraw)
        invalidate();
    titleBarMouse(e);
}

void TColorBinWindow::mouseLeave() {
    if (hovered_ >= 0) {
        hovered_ = -1;
        typedNumber_.clear();
    } else {
        TColorBinGroupView* view = currentStack().top();
        if (!view || !view->mouseLeave())
            return;
    }
    if (hotTracking())
        invalidate();
}

void TColorBinWindow::keyEvent(TGuiInputEvent& key) {
    ensureViews();
    if (key.handled)
        return;
    // Off the caption line the window's hot keys come first and the view gets what they leave. On
    // it every key is consumed here as input for the number.
    if (hovered_ != captionButton() || buttons_.empty()) {
        if (TColorBin* bin = colorBin())
            bin->windowKeys().handleKey(key);
        if (!key.handled)
            if (TColorBinGroupView* view = currentStack().top())
                view->keyEvent(key);
        return;
    }
    key.handled = true;
    const char c = key.keyChar;
    const TString before = typedNumber_;
    if (key.keyNameIndex == keyNameEnter) {
        enterColorNumber(false);
        return;
    }
    if (key.keyNameIndex == keyNameBack) {
        if (!typedNumber_.isEmpty())
            typedNumber_.dropEnd(1);
    } else if (key.keyNameIndex == 0 && c >= '0' && c <= '9') {
        typedNumber_ += char16_t(c);
    } else if (key.keyNameIndex == 0 && (c == 'x' || c == 'X')) {
        // An x counts only as the second character after 0, and hex letters only after 0x. Typing
        // 0, x, f, f gives "0xFF"; an f without the prefix is ignored.
        if (typedNumber_ == TString("0"))
            typedNumber_ += u'x';
    } else if (key.keyNameIndex == 0 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
        if (typedNumber_.startsWith("0x"))
            typedNumber_ += char16_t(c >= 'a' ? c - 32 : c);
    }
    if (typedNumber_ != before)
        invalidate();
}

void TColorBinWindow::activate() {
    if (TColorBin* bin = colorBin())
        bin->setLastWindow(this);
}

void TColorBinWindow::beforeClose() {
    TColorBin* bin = colorBin();
    if (bin && bin->lastWindow() == this)
        bin->setLastWindow(nullptr);
}

void TColorBinWindow::releaseGLObjects() {
    if (lastDrawnView_)
        lastDrawnView_->releaseGL();
    layoutDirty_ = true;
}

void TColorBinWindow::boundsChanged() {
    TGuiDockWindow::boundsChanged();
    layoutDirty_ = true;
}

void TColorBinWindow::stateIO(TIniFile& ini, bool reading) {
    const TString name = stateGroupName();
    if (name.isEmpty())
        return;
    TIniValueIO& group = ini.getKeyGroup(name)->store;
    group.ioInt(reading, TString("curView"), curView_, 0);
    // The value can come from a file and indexes views_ and buttons_, so it must be forced into
    // range.
    curView_ = std::clamp(curView_, 0, viewCount - 1);
    posSizeIO(group, reading);
    TIniTextGroup* states = ini.getTextGroup(name + TString("viewStates"));
    if (reading) {
        for (int i = 0; i < viewCount; ++i)
            pendingStates_[i] = i < states->lines.count() ? states->lines[i] : TString();
        // ensureViews does nothing while the flag is set, so it is reset for the states just read
        // to take effect. Without a root group yet they wait in pendingStates_.
        viewsSetUp_ = false;
        lastDrawnView_ = nullptr;
        for (auto& v : views_)
            v->clear();
        ensureViews();
        if (!docked())
            setBounds(floatRect(), true);
        layoutDirty_ = true;
    } else {
        states->lines.clear();
        // If the views are not set up, the states read earlier are written back unchanged rather
        // than as empty text.
        for (int i = 0; i < viewCount; ++i)
            states->lines.add(viewsSetUp_ ? views_[size_t(i)]->getStateText() : pendingStates_[i]);
    }
}

void TColorBinWindow::onNotify(TAppNotification* msg) {
    switch (msg->kind()) {
    case nkWorkColor:
    case nkColorHistory:
        // The new layout refreshes the working colour's caption and the width of the button that
        // covers it.
        layoutDirty_ = true;
        invalidate();
        break;
    case nkHotTracking:
        if (auto* n = notificationCast<THotTrackingNotification>(msg))
            if (n->payload().owner == htColorBin || n->payload().owner == htRenderer)
                invalidate();
        break;
    default:
        break;
    }
}
