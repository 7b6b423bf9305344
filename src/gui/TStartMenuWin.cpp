/*
 * Lays out, draws and runs a page of clickable text lines, and opens or closes that page as
 * session notifications arrive. layout() turns the recent-file list and the fonts into texts,
 * rectangles and a copy of the shown paths; drawing, hit testing, hints and clicks then work from
 * that snapshot until the next layout. The mouse position becomes an entry code in entryAt(), and
 * the code selects the action or hint. Each link that is set replaces the program-wide source of
 * the same thing. The installer holds only a borrowed pointer to the page, which a close callback
 * resets.
 */
#include "gui/TStartMenuWin.h"

#include <algorithm>

#include "app/TAction.h"
#include "app/TActionRegistry.h"
#include "app/TAppNotification.h"
#include "app/TEnvironmentManager.h"
#include "foundation/TNotifyKinds.h"
#include "foundation/TStringList.h"
#include "gui/TGuiDrawHelpers.h"
#include "gui/TGuiFontSet.h"
#include "gui/TGuiMenuBase.h"
#include "gui/TGuiTemplateManager.h"
#include "gui/TMenuBarManager.h"
#include "render/TDrawList.h"
#include "render/TGuiMouseEvent.h"
#include "render/font/TFontTexture.h"

// The order matters: layout() puts caption i into entry i, and codeOfIndex() turns that index into
// code i + 1, on which runEntry() switches.
const char* const TStartMenuWin::startMenuEntryCaptions[3] = {"Start a new model", "Open a file from disk",
                                                              "Open an example model"};

namespace {
constexpr int newModelActionId = 60001;
constexpr int openActionId = 60002;
}  // namespace

// The size set here is provisional, since layout() replaces it once the texts are measured. Both
// actions are looked up once and may stay null; runEntry() and getEntryHint() test for that.
TStartMenuWin::TStartMenuWin(const TStartMenuLinks& links) : links_(links) {
    setBounds(TRect(0, 0, 400, 200), true);
    if (links_.findAction) {
        newModelAction_ = links_.findAction(newModelActionId);
        openAction_ = links_.findAction(openActionId);
    } else if (TEnvironmentManager* env = environmentManager()) {
        newModelAction_ = env->actionRegistry().findActionById(newModelActionId);
        openAction_ = env->actionRegistry().findActionById(openActionId);
    }
}

// ---- links and their defaults

TFontTexture* TStartMenuWin::fontOf(int slot) const {
    // A font link that is set decides alone: when it answers null, the template fonts are not
    // tried.
    if (links_.font)
        return links_.font(slot);
    TGuiTemplateManager* templates = guiTemplateManager();
    return templates ? templates->fonts().at(slot).face() : nullptr;
}

int TStartMenuWin::pixelSizeOf(int slot) const {
    if (links_.pixelSize)
        return links_.pixelSize(slot);
    // Without a face the size is 0; layout() still places the rows, using just the fixed gaps.
    TFontTexture* face = fontOf(slot);
    return face ? face->pixelSize() : 0;
}

int TStartMenuWin::widthOf(int slot, TGLText& text) const {
    if (links_.textWidth)
        return links_.textWidth(slot, text.text());
    // The slot plays no part here: the width comes from the font last given to updateText(), so
    // the text must be updated before it is measured.
    return text.measuredWidth();
}

const TStringList* TStartMenuWin::recentList() const { return links_.recentFiles ? links_.recentFiles() : nullptr; }

bool TStartMenuWin::hotTrackingAllowed() const { return links_.hotTracking ? links_.hotTracking() : true; }

TRect TStartMenuWin::canvasArea() const {
    if (links_.canvasArea)
        return links_.canvasArea();
    const TEnvironmentManager* env = environmentManager();
    if (!env)
        return TRect();
    // The editing area counts only when both its sides are positive; otherwise the page is centred
    // in the whole client area.
    const TRect& area = env->editAreaRect();
    if (area.w > 0 && area.h > 0)
        return area;
    return TRect(0, 0, env->clientWidth(), env->clientHeight());
}

// ---- layout

TString TStartMenuWin::shownFileName(const TString& path) {
    // Remembers the last separator of either kind, so "models\cars/red.ldr" gives "red.ldr". A
    // path without a separator is returned whole.
    int cut = -1;
    for (int i = 0; i < path.length(); ++i)
        if (path[i] == u'/' || path[i] == u'\\')
            cut = i;
    return cut < 0 ? path : path.mid(cut + 1);
}

// The inverse of codeOfIndex(): codes 1 to 3 give indices 0 to 2, -1 gives 3 (the "Recent"
// caption) and -2 to -6 give 4 to 8. Code 0, meaning no entry, gives -1.
int TStartMenuWin::indexOfCode(int code) {
    if (code >= 1 && code <= 3)
        return code - 1;
    if (code <= -1 && code >= -6)
        return 2 - code;
    return -1;
}

// Works in two passes: the first stacks the rows and finds the widest text, the second centres
// everything in the width that results.
void TStartMenuWin::layout() {
    captionFont_ = fontOf(gfStartMenuCap);
    recentCaptionFont_ = fontOf(gfStartMenuRecentCap);
    itemFont_ = fontOf(gfStartMenuRecentItem);

    titleText_.updateText(TString("Getting started"), captionFont_);
    topMargin_ = 6;
    int maxWidth = widthOf(gfStartMenuCap, titleText_);

    for (int i = 0; i < 3; ++i)
        entryTexts_[i].updateText(TString(startMenuEntryCaptions[i]), itemFont_);

    // Rebuilt together with the rectangles, so that shownPaths_[i] always belongs to entry 4 + i.
    shownPaths_.clear();
    const TStringList* recent = recentList();
    // The limit of five keeps 4 + i at 8 or less, the last slot of the nine entry texts.
    const int n = recent ? std::min(recent->count(), maxRecentShown) : 0;
    if (n > 0) {
        entryTexts_[3].updateText(TString("Recent"), recentCaptionFont_);
        for (int i = 0; i < n; ++i) {
            shownPaths_.push_back(recent->at(i));
            entryTexts_[4 + i].updateText(shownFileName(recent->at(i)), itemFont_);
        }
    }
    // The "Recent" caption takes a row of its own, but only when there are files below it: no
    // files give 3 entries, two files give 6.
    const int count = 3 + (n > 0 ? n + 1 : 0);
    entryRects_.assign(size_t(count), TRect());

    const int itemSize = pixelSizeOf(gfStartMenuRecentItem);
    // With a title size of 20 and an item size of 12, the fixed rows start at 6 + 20 + 12 = 38,
    // then 54 and 70. "Recent" follows at 86 + 20 = 106 and the first file at 122 + 12 = 134.
    int y = topMargin_ + pixelSizeOf(gfStartMenuCap) + 12;
    for (int i = 0; i < count; ++i) {
        if (i == 3)
            y += 20;
        else if (i == 4)
            y += 12;
        const int w = widthOf(i == 3 ? gfStartMenuRecentCap : gfStartMenuRecentItem, entryTexts_[i]);
        // x stays 0 for now, because the window's width is known only after the last row is
        // measured.
        entryRects_[size_t(i)] = TRect(0, y, w, itemSize);
        y += itemSize + 4;
        maxWidth = std::max(maxWidth, w);
    }

    // The 12 extra pixels leave 6 on either side of the widest text.
    const int W = maxWidth + 12, H = y + 2;
    setBounds(TRect(0, 0, W, H), true);
    titleX_ = (W - widthOf(gfStartMenuCap, titleText_)) / 2;
    for (TRect& r : entryRects_)
        r.x = (W - r.w) / 2;
    layoutDirty_ = false;
}

// Discards the incoming position and keeps the size: a page 300 wide in an area that starts at 100
// and is 900 wide gets x = 100 + 600 / 2 = 400. The base class applies its own limits afterwards.
void TStartMenuWin::constrainBounds(TRect& rect) const {
    const TRect area = canvasArea();
    rect.x = area.x + (area.w - rect.w) / 2;
    rect.y = area.y + (area.h - rect.h) / 2;
    TGuiWidget::constrainBounds(rect);
}

void TStartMenuWin::screenResized() {
    // The size is unchanged; setting the same bounds again makes the position follow the new
    // canvas area.
    setBounds(bounds(), true);
    invalidate();
}

// ---- drawing

TDrawColor TStartMenuWin::clearColor() const { return guiDrawColor("menuGetStarted_BG"); }

void TStartMenuWin::draw(TDrawList& list) {
    // Must come before the base class draws, as layout() changes the bounds. drawContent() tests
    // the flag again for the case where no redraw was pending here.
    if (layoutDirty_ && redrawPending())
        layout();
    TGuiWindow::draw(list);
}

void TStartMenuWin::drawContent(TDrawList& list) {
    if (layoutDirty_)
        layout();
    const TRect r = clientRect();
    list.addFrame(r, guiDrawColor("menuGetStarted_border"), 1);
    const int hot = indexOfCode(hotEntry_);
    // The hot code can outlive the layout it was taken from: if the recent list has since shrunk,
    // its index may lie past the last entry.
    if (hot >= 0 && hot < entryCount())
        list.addFrame(entryRects_[size_t(hot)], guiDrawColor("menuGetStarted_hotItem"), 1);

    // Text is placed by its baseline, while the layout stores the top of each row, hence the added
    // baseline here and in the loop below.
    if (captionFont_)
        list.addText(*captionFont_, titleText_.currentGlyphs(), float(titleX_),
                     float(topMargin_ + captionFont_->baseline()), guiDrawColor("menuGetStarted_capText"));
    const TDrawColor item = guiDrawColor("menuGetStarted_itemText");
    const TDrawColor recentCap = guiDrawColor("menuGetStarted_recCapText");
    for (int i = 0; i < entryCount(); ++i) {
        TFontTexture* face = i == 3 ? recentCaptionFont_ : itemFont_;
        // Only the text is left out; the entry keeps its rectangle and still answers the mouse.
        if (!face)
            continue;
        const TRect& e = entryRects_[size_t(i)];
        list.addText(*face, entryTexts_[i].currentGlyphs(), float(e.x), float(e.y + face->baseline()),
                     i == 3 ? recentCap : item);
    }
}

// ---- input

int TStartMenuWin::entryAt(int x, int y) const {
    // The right and bottom edges are exclusive, and a rectangle is only as wide as its text. The
    // gaps between rows and the space beside a short text therefore give 0, as does any position
    // before the first layout.
    for (int i = 0; i < entryCount(); ++i) {
        const TRect& r = entryRects_[size_t(i)];
        if (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h)
            return codeOfIndex(i);
    }
    return 0;
}

void TStartMenuWin::mouseEvent(TGuiMouseEvent& e) {
    // The hit test needs the y-down position (topX, topY), whereas the pop-up menus opened by
    // runEntry() are given e.x and e.y.
    const int code = entryAt(e.topX, e.topY);
    // A button or other non-move event beside the entries is left unhandled, and the highlight
    // stays as it is.
    if (code == 0 && e.kind != mouseMove) {
        setCursor(0);
        e.cursor = 0;
        return;
    }
    if (code != 0 && e.kind == mouseLeftDown) {
        runEntry(code, e);
        e.handled = true;
        setCursor(cursorHand);
        e.cursor = cursorHand;
        getEntryHint(code, e.hint);
        return;
    }
    // Other events on an entry refresh the cursor and the hint but are not marked as handled.
    if (code != 0 && e.kind != mouseMove) {
        setCursor(cursorHand);
        e.cursor = cursorHand;
        getEntryHint(code, e.hint);
        return;
    }
    // Only moves get this far. A redraw is requested just when the entry under the mouse changes,
    // not for every move within it; moving off the entries stores 0 and removes the frame.
    if (code != hotEntry_ && hotTrackingAllowed()) {
        hotEntry_ = code;
        invalidate();
    }
    if (code != 0) {
        setCursor(cursorHand);
        e.cursor = cursorHand;
        getEntryHint(code, e.hint);
    } else {
        setCursor(0);
        e.cursor = 0;
    }
}

void TStartMenuWin::mouseLeave() {
    if (hotEntry_ == 0)
        return;
    hotEntry_ = 0;
    invalidate();
}

void TStartMenuWin::runEntry(int code, const TGuiMouseEvent& e) {
    // A missing or disabled action makes the click do nothing.
    auto runAction = [](TAction* action) {
        if (action && action->isEnabled())
            action->execute(1);
    };
    auto popup = [&](int group) {
        if (links_.popupMenu) {
            links_.popupMenu(group, e.x, e.y);
        } else if (TMenuBarManager* menus = menuBarManager()) {
            // The file menu's submenu of the group, its parents' rows built first.
            if (TGuiMenuBase* menu = menus->findMenuEntry(group))
                menus->openMenuAt(menu, e.x, e.y, false);
        }
    };
    switch (code) {
    case 1:
        runAction(newModelAction_);
        return;
    case 2:
        runAction(openAction_);
        return;
    case 3:
        popup(startMenuExampleGroup);
        return;
    case -1:
        popup(startMenuRecentGroup);
        return;
    default:
        break;
    }
    // Rejects 0 and unknown codes, so the index below runs from 0 (code -2) to 4 (code -6).
    if (code > -2 || code < -6)
        return;
    // The list may have changed since the page was laid out: open the path that is shown, and
    // only while the list still holds it.
    const int index = -code - 2;
    const TStringList* recent = recentList();
    if (!recent || index >= recent->count() || index >= int(shownPaths_.size()))
        return;
    const TString& path = shownPaths_[size_t(index)];
    // Searches by text rather than by position, so a file that has changed places in the list
    // still opens as the one the user sees.
    if (recent->indexOf(path) < 0)
        return;
    if (links_.openFile) {
        links_.openFile(path);
    } else if (TEnvironmentManager* env = environmentManager()) {
        if (TEnvEditing* editing = env->windowLinks().editing)
            editing->openFile(path, 0);
    }
}

void TStartMenuWin::getEntryHint(int code, TString& out) const {
    auto actionHint = [&out](TAction* action) {
        // Cleared first, so that a missing action gives an empty hint instead of the previous
        // entry's text.
        out.clear();
        if (action)
            action->getHintWithHotKey(out, true, true);
    };
    switch (code) {
    case 1:
        actionHint(newModelAction_);
        return;
    case 2:
        actionHint(openAction_);
        return;
    case 3:
        out = TString("Open one of the example models supplied with Zarvo.");
        return;
    case -1:
        out = TString("Reopen a recently used file.");
        return;
    default:
        break;
    }
    const int index = -code - 2;
    const TStringList* recent = recentList();
    // The code range is tested first because other codes give a negative index: code 0 would give
    // -2.
    if (code > -2 || code < -6 || !recent || index >= recent->count() || index >= int(shownPaths_.size()))
        return;
    // Paths are kept with "\\" inside; the user sees them with "/".
    TString shown = shownPaths_[size_t(index)];
    // Changes a copy only; shownPaths_ must keep the stored spelling, which runEntry() looks up
    // and opens.
    shown.replaceChar(u'\\', u'/');
    out = TString("Reopen: ") + shown;
}

void TStartMenuWin::beforeClose() {
    if (onClosed_) {
        // Moved out and cleared before the call, so the callback runs at most once and may itself
        // change onClosed_.
        auto closed = std::move(onClosed_);
        onClosed_ = nullptr;
        closed();
    }
}

// ---- installer

TStartMenuInstaller::TStartMenuInstaller(std::function<bool()> hasSession, TStartMenuLinks links)
    : hasSession_(std::move(hasSession)), links_(std::move(links)) {
    subscribe(nkAppStarted);
    subscribe(nkCurrentSession);
    subscribe(nkSessionClosed);
    subscribe(nkEditAreaRect);
}

TStartMenuInstaller::~TStartMenuInstaller() {
    // The window manager owns the page, which can outlive the installer; its callback captures
    // this and has to be removed.
    if (window_)
        window_->setOnClosed(nullptr);
}

bool TStartMenuInstaller::sessionPresent() const {
    if (hasSession_)
        return hasSession_();
    // Without an environment or an editing link the answer is false, meaning no session.
    const TEnvironmentManager* env = environmentManager();
    return env && env->windowLinks().editing && env->windowLinks().editing->sessionCount() > 0;
}

void TStartMenuInstaller::onNotify(TAppNotification* msg) {
    switch (msg->kind()) {
    case nkAppStarted:
        // A session may already be open at this point, in which case no page is shown.
        if (!sessionPresent())
            showStartMenu(true);
        break;
    case nkCurrentSession:
        // This notification can only close the page; opening it is left to program start and the
        // closing of a session.
        if (sessionPresent())
            showStartMenu(false);
        break;
    case nkSessionClosed:
        // While other sessions remain this asks to close, which does nothing when no page is open.
        showStartMenu(!sessionPresent());
        break;
    case nkEditAreaRect:
        // A moved divider or a docked panel shown or hidden: centred again in what is left.
        if (window_)
            window_->screenResized();
        break;
    default:
        break;
    }
}

void TStartMenuInstaller::showStartMenu(bool show) {
    TEnvironmentManager* env = environmentManager();
    if (show) {
        // Repeated requests are harmless: an existing page is kept, and there is never a second
        // one.
        if (window_ || !env)
            return;
        window_ = new TStartMenuWin(links_);
        // Covers a page closed by something other than the installer: without it window_ would
        // keep pointing to a closed window.
        window_->setOnClosed([this] { window_ = nullptr; });
        env->addWindow(window_);
        window_->invalidate();
    } else if (window_) {
        // window_ and the callback are cleared before close(), so anything that runs during
        // closing already finds the installer without a page.
        TStartMenuWin* page = window_;
        window_ = nullptr;
        page->setOnClosed(nullptr);
        page->close();
    }
}
