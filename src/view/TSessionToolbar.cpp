/*
 * Shows the current session's name in a small panel that unfolds under the pointer into mode tabs,
 * info lines and option words. A source object takes a snapshot of the session; place() turns it
 * into a flat list of text items with rectangles plus a tab outline, and draw() paints just that.
 * Mouse events go from position to item index, from index to kind, and from kind to a menu or a
 * registered action. The item indices are valid only for the latest layout, so place() has to run
 * again whenever the session's state or the expanded flag changes.
 */
#include "view/TSessionToolbar.h"

#include <algorithm>
#include <cstring>

#include "app/TAction.h"
#include "app/TActionRegistry.h"
#include "app/TEnvironmentManager.h"
#include "app/TScriptActivity.h"
#include "foundation/TNotifyKinds.h"
#include "edit/TEditActions.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "gui/TGuiDrawHelpers.h"
#include "gui/TGuiLabelPanel.h"
#include "gui/TGuiTemplateManager.h"
#include "gui/TMenuBarManager.h"
#include "gui/TMenuGroups.h"
#include "ldraw/model/TGeneratorBase.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/TDrawList.h"
#include "render/TGuiMouseEvent.h"
#include "render/font/TFontTexture.h"
#include "view/TMainMenus.h"
#include "view/TPanelSessionSource.h"

namespace {

// Indexed by interaction mode, so the order must follow the mode values. The tab of mode m is item
// m + 1, because item 0 is the session name.
const char* const tabCaptions[4] = {"View", "Normal", "Nested", "Animation"};

// Kind -> action id text; null for menus and plain items.
const char* const kindActions[TSessionToolbar::tkNone] = {
    nullptr,
    "editSes_modeSetView",
    "editSes_modeSetNorm",
    "editSes_modeSetNest",
    "editSes_modeSetAni",
    "file_close",
    "editSes_setNestInsDst",
    nullptr,
    "editSes_flipEditPinWanted",
    "editSes_flipEditRectWanted",
    "editSes_flipGridVis",
    "editSes_flipDocInfoVis",
    "editSes_flipUseBufExChg",
    "editSes_flipTrGen",
    nullptr,
    "editSes_setAniFPS",
    nullptr,
    "editSes_flipAniCmps",
    "editSes_flipAniCtrlHide",
    "editSes_flipAniCamsEnabled",
};

// The caption colour of "Close" (the template has no key for it).
constexpr TDrawColor closeCaptionColor{255, 140, 120, 255};
constexpr const char* closeColorKey = "";

TDrawColor itemDrawColor(const char* key) {
    return key && *key ? guiDrawColor(key) : closeCaptionColor;
}

// The children are built first, because a menu that was never opened may not have any yet. Gives
// null when no child is a TSessionMenu.
TGuiMenuBase* sessionSwitchMenu(TGuiMenuBase* sessionMenu) {
    sessionMenu->buildChildren();
    for (TGuiMenuBase* child : sessionMenu->children())
        if (dynamic_cast<TSessionMenu*>(child))
            return child;
    return nullptr;
}

class EditManagerToolbarSource : public TSessionToolbarSource {
public:
    // Collects everything the layout needs in one value, so that place() and itemKind() work on
    // the same snapshot. Without a session the default state is returned, with current unset, and
    // sync() then hides the panel.
    TToolbarSessionState state() override {
        TToolbarSessionState st;
        TEditManagerSession* s = currentEditSession();
        if (!s)
            return st;
        st.current = true;
        TLDSubFile* subFile = s->subFile();
        if (subFile) {
            subFile->getDisplayName(st.name, false, false);
            st.loading = subFileContentLoading(*subFile);
            st.hasGenerator = subFile->wantedGenerator() != gkNone;
            // A subfile can want a generator and not have one yet: hasGenerator follows the wish,
            // while the info text needs the object itself.
            if (TGeneratorBase* generator = subFile->generator())
                generator->addInfoText(st.infoText);
        } else {
            st.name = TString("?");
        }
        st.intMode = s->intMode();
        // Line details are added for a selection of exactly one item; with several there is no
        // single line to describe.
        if (TEditSelection* selection = s->selection(); selection && selection->count() == 1)
            if (TLDLineBase* line = selection->mainItem() ? selection->mainItem()->line() : nullptr)
                line->addInfoTexts(st.infoText);
        for (int mode = 0; mode < 4; ++mode)
            st.canUseMode[mode] = s->canUseIntMode(mode);
        // Without a nested insert target, new content is reported as going into the session's own
        // subfile.
        TLDSubFile* target = s->nestInsertSubFile() ? s->nestInsertSubFile() : subFile;
        if (target)
            target->getDisplayName(st.insertTarget, false, false);
        st.groupingLayer = TEditManagerSession::groupLayerCaption(s->activeGroupLayer());
        TCurrentAnimationInfo animation;
        // The animation fields are filled in animation mode only, the one mode in which place()
        // reads them.
        if (st.intMode == imAnimation && currentAnimationInfo(animation)) {
            st.aniName = animation.name;
            st.aniLength = animation.length;
            st.aniFps = animation.fps;
        }
        st.editPin = s->viewOption(svoEditPin) != 0;
        st.editRect = s->viewOption(svoEditRect) != 0;
        st.selGrid = s->viewOption(svoGrid) != 0;
        st.docInfo = s->viewOption(svoDocInfo) != 0;
        st.bufExchange = s->viewOption(svoBufExchange) != 0;
        // Compared with 1, unlike its neighbours: any other value of this option, even a nonzero
        // one, shows the word as off.
        st.dynHighPrio = s->viewOption(svoDynPartTransparency) == 1;
        st.aniCompass = s->viewOption(svoAniCompass) != 0;
        st.aniCtrlHide = s->viewOption(svoAniCtrlAutoHide) != 0;
        st.aniCams = s->viewOption(svoAniCams) != 0;
        return st;
    }
    TAction* findAction(const TString& idText) override {
        TEnvironmentManager* env = environmentManager();
        return env ? env->actionRegistry().findAction(idText) : nullptr;
    }
    bool openMenu(const char* group, int x, int y) override {
        TMenuBarManager* menus = menuBarManager();
        if (!menus || !group)
            return false;
        // "sessions" is not looked up as a group of its own: it is mapped to the "model" group,
        // and its submenu is taken from there.
        const bool sessions = std::strcmp(group, "sessions") == 0;
        const int index = menuGroupOfKey(TString(sessions ? "model" : group));
        TGuiMenuBase* menu = index > 0 ? menus->findMenuEntry(index) : nullptr;
        // The session-switch menu is a submenu of the Session menu.
        if (menu && sessions)
            menu = sessionSwitchMenu(menu);
        return menu && menus->openMenuAt(menu, x, y, false) != nullptr;
    }
};

}  // namespace

// Made on first use and shared by all toolbars that are given no source of their own.
TSessionToolbarSource& editManagerToolbarSource() {
    static EditManagerToolbarSource source;
    return source;
}

// Starts hidden; sync() shows the panel once the source reports a current session.
TSessionToolbar::TSessionToolbar(TSessionToolbarSource* source, TGuiPanelHost* host)
    : TGuiPanelPlacer(host), source_(source ? source : &editManagerToolbarSource()) {
    for (TNotifyKind kind : {nkCurrentSession, nkSessionBusy, nkSessionIdle, nkNestTarget, nkIntMode, nkMpdNameChanged,
                     nkFileRenamed, nkMainSubFileChanged, nkCurrentAnimation, nkInfoUpdate})
        subscribe(kind);
    visible_ = false;
}

TSessionToolbar::~TSessionToolbar() = default;

void TSessionToolbar::sync() {
    setVisible(source_->state().current, true);
    replace();
}

void TSessionToolbar::onNotify(TAppNotification* msg) {
    if (!msg)
        return;
    // The first group can change the name or whether there is a session at all, so it needs a full
    // sync(). The second touches only what the expanded panel shows, so a collapsed panel ignores
    // it.
    switch (msg->kind()) {
        case nkMainSubFileChanged:
        case nkMpdNameChanged:
        case nkFileRenamed:
        case nkSessionBusy:
        case nkSessionIdle:
        case nkCurrentSession: sync(); break;
        case nkNestTarget:
        case nkIntMode:
        case nkInfoUpdate:
        case nkCurrentAnimation:
            if (expanded_)
                relayout();
            break;
        default: TGuiPanelPlacer::onNotify(msg); break;
    }
}

// The old rectangle is saved first, as replace() can change screenRect_. When the panel shrinks or
// moves, the area it leaves has to be redrawn too; a zero width means there was no earlier
// placement to clean up.
void TSessionToolbar::relayout() {
    const TRect before = screenRect_;
    replace();
    if (visible_ && before.w > 0 && before != screenRect_)
        host().redrawRect(before);
}

// Collapsing drops the highlight, since the collapsed panel keeps just item 0 and a higher index
// would point at nothing.
void TSessionToolbar::setExpanded(bool on) {
    if (on == expanded_)
        return;
    expanded_ = on;
    if (!on)
        hotItem_ = -1;
    relayout();
}

// ---------------------------------------------------------------- layout

TFontTexture* TSessionToolbar::font(TGuiFont slot) const {
    if (fontOverride_)
        return fontOverride_;
    TGuiTemplateManager* templates = guiTemplateManager();
    return templates ? templates->fonts()[slot].face() : nullptr;
}

// When metrics_ is set, it replaces the font in every measurement here, in textWidth() and in
// addText(). The three have to agree, or the fitted name and the rectangles would not match.
int TSessionToolbar::fontLineHeight(TGuiFont slot) const {
    if (metrics_)
        return metrics_->lineHeight();
    TFontTexture* face = font(slot);
    return face ? face->lineHeight() : 0;
}

int TSessionToolbar::textWidth(const TString& text, TGuiFont slot) {
    if (metrics_)
        return metrics_->textWidth(text);
    TGLText t;
    t.updateText(text, font(slot));
    if (!t.font())
        return 0;
    t.getSize();
    return std::max(t.width(), 0);
}

// A name wider than half the editing area keeps its end (the subfile's own name) behind "...",
// so that the collapsed panel never reaches over the stepping panel in the other corner.
TString TSessionToolbar::fittedName(const TString& name) {
    // The 10 is the margin place() adds around the name: an area 800 wide gives a limit of 390,
    // and the panel ends at 400, exactly half. Very narrow areas still leave 80 for the name.
    const int limit = std::max(80, host().editAreaRect().w / 2 - 10);
    if (textWidth(name, gfGuiLabelDefCap) <= limit)
        return name;
    const std::u16string& text = name.str();
    // Binary search over the number of leading characters to cut, relying on the text getting
    // narrower with each cut. hi starts at the full length, so if nothing fits, "..." alone
    // remains.
    size_t lo = 0, hi = text.size();
    while (lo < hi) {  // the smallest cut that fits
        const size_t mid = (lo + hi) / 2;
        TString candidate("...");
        candidate.str() += text.substr(mid);
        if (textWidth(candidate, gfGuiLabelDefCap) <= limit)
            hi = mid;
        else
            lo = mid + 1;
    }
    // DC00 to DFFF is the second half of a pair. Moving on by one drops the whole character, and
    // the shorter text still fits.
    if (lo < text.size() && text[lo] >= 0xDC00 && text[lo] <= 0xDFFF)
        ++lo;  // never start inside a surrogate pair
    TString shown("...");
    shown.str() += text.substr(lo);
    return shown;
}

// Writes item index, growing the four parallel arrays together so that one index is valid in all
// of them. They never shrink here: slots are reused by the next layout, and count_ says how many
// are in use. The colour key is kept as a pointer, so it must outlive the layout; the callers pass
// string constants.
TRect TSessionToolbar::addText(int index, const TString& text, TGuiFont slot, int x, int y, const char* color) {
    if (int(texts_.size()) <= index) {
        texts_.resize(size_t(index) + 1);
        itemRects_.resize(size_t(index) + 1);
        itemColors_.resize(size_t(index) + 1);
        itemFonts_.resize(size_t(index) + 1);
    }
    TGLText& t = texts_[size_t(index)];
    t.updateText(text, font(slot));
    int width = 0;
    if (metrics_) {
        width = metrics_->textWidth(text);
    } else if (t.font()) {
        t.getSize();
        width = std::max(t.width(), 0);
    }
    itemColors_[size_t(index)] = color;
    itemFonts_[size_t(index)] = slot;
    itemRects_[size_t(index)] = TRect(x, y, width, fontLineHeight(slot));
    count_ = std::max(count_, index + 1);
    return itemRects_[size_t(index)];
}

// Appends one option word and widens row to enclose it. An xOffset of -3 is stored as a mark that
// place() resolves later; any other value is added to the cursor. With offset 10 and a first word
// 30 wide, the words start at 10 and 52, as the cursor moves by 30 + 12.
int TSessionToolbar::addOption(TRect& row, int& cursor, int y, const char* word, int xOffset, bool on) {
    const int index = count_;
    const int x = xOffset == -3 ? -3 : xOffset + cursor;
    const TRect r = addText(index, TString(word), gfEditSesPanelOpt, x, y,
                            on ? "editor_sesPanelOptOn" : "editor_sesPanelOptOff");
    const int left = x == -3 ? 0 : x;
    // An empty row takes the first rectangle as it is; joining it with the empty one would stretch
    // the row to the origin.
    if (row.w <= 0 && row.h <= 0) {
        row = TRect(left, r.y, r.w, r.h);
    } else {
        const int right = std::max(row.x + row.w, left + r.w), bottom = std::max(row.y + row.h, r.y + r.h);
        row.x = std::min(row.x, left);
        row.y = std::min(row.y, r.y);
        row.w = right - row.x;
        row.h = bottom - row.y;
    }
    cursor += r.w + 12;
    return index;
}

// Three floats per vertex, the last one always 0. Code that reads outline_ must step by 3.
void TSessionToolbar::addVertex(float x, float y) {
    outline_.push_back(x);
    outline_.push_back(y);
    outline_.push_back(0);
}

// Lays out in the panel's own coordinates first: the name, then, if expanded, the tabs, the lines
// below them and the outline. Some items carry a negative x as a mark until the width CW is known.
// Only after placeByKind() has fixed the position is everything moved there, so nothing before
// that step may use screen positions.
void TSessionToolbar::place() {
    state_ = source_->state();
    const TToolbarSessionState& st = state_;
    count_ = 0;
    outline_.clear();
    loopCount_ = lineCount_ = 0;
    // Negative means the item is absent from this layout. itemKind() compares these fields with
    // indices from 0 up, so neither -1 nor -2 can match.
    insertItem_ = groupingItem_ = pinItem_ = rectItem_ = gridItem_ = infoItem_ = bufExchItem_ = -1;
    dynItem_ = -2;
    int CW = 0, CH = 0;

    const TRect first = addText(0, fittedName(st.name), gfGuiLabelDefCap, -2, 0, "editor_infoPanelText");
    const int H0 = first.h;
    if (!expanded_) {
        // The name was added with the right-align mark -2; collapsed, the panel is just as wide as
        // the name, so it starts at 0.
        itemRects_[0].x = 0;
        setLocalSize(first.w + 10, H0 + 10);
    } else {
        // The tab row.
        const int tabLine = fontLineHeight(gfEditSesPanelTabCap);
        const int captionTop = H0 + 22;
        int T = 0;
        int tabWidths[5] = {0, 0, 0, 0, 0};
        for (int mode = 0; mode < imNone; ++mode) {
            const char* color = mode == st.intMode      ? "editor_sesPanelTabCapCur"
                                : st.canUseMode[mode] ? "editor_sesPanelTabCapNor"
                                                      : "editor_sesPanelTabCapDis";
            // Tabs take items 1 to 4 and "Close" item 5, so everything below the tabs starts at
            // item 6; later loops and itemKind() depend on that. The x of 0 is temporary.
            tabWidths[mode] = addText(mode + 1, TString(tabCaptions[mode]), gfEditSesPanelTabCap, 0, captionTop, color).w;
            T += tabWidths[mode] + 12;
        }
        tabWidths[4] = addText(5, TString("Close"), gfEditSesPanelTabCap, 0, captionTop, closeColorKey).w;
        T += tabWidths[4] + 12;
        // Top and bottom of the tab row, leaving 6 above and below the caption. With H0 16 and a
        // caption line of 14, the tabs run from 32 to 58 and the captions from 38 to 52.
        const int T0 = H0 + 16;
        const int B = H0 + 16 + tabLine + 12;
        CW = std::max(CW, T + 24);
        CH = std::max(CH, B + 4);

        // The lines below the tabs.
        const int curLine = fontLineHeight(gfEditSesPanelCur);
        const int optLine = fontLineHeight(gfEditSesPanelOpt);
        int y = B + 6;
        int rowRight = 0, bottom = 0;
        // Appends one full line, keeps track of the right and bottom extents, moves y down and
        // returns the item's index for the caller to store, or to ignore if the line is not
        // clickable.
        auto infoLine = [&](const TString& text) {
            const TRect r = addText(count_, text, gfEditSesPanelCur, 10, y, "editor_sesPanelCur");
            rowRight = std::max(rowRight, r.x + r.w);
            bottom = std::max(bottom, r.y + r.h);
            y += curLine + 8;
            return count_ - 1;
        };
        TRect row;
        int cursor = 0;
        // fields must list the members in the order of words, because each index is stored by
        // position. Several calls share row and cursor, so their words continue on the same line.
        auto toggles = [&](std::initializer_list<std::pair<const char*, bool>> words, int xOffset, int* fields[]) {
            int i = 0;
            for (const auto& w : words)
                *fields[i++] = addOption(row, cursor, y, w.first, xOffset, w.second);
        };
        // View mode shows just INFO and BXCHG; normal and nested modes add the grouping layer and
        // the editing toggles, and nested mode also the insert target. The info text's index is
        // not stored, so that line has no kind and cannot be clicked.
        if (st.intMode >= imView && st.intMode <= imNested) {
            if (st.intMode == imNested)
                insertItem_ = infoLine(TString("Insert into: \"") + st.insertTarget + TString("\""));
            if (st.intMode >= imNormal) {
                groupingItem_ = infoLine(TString("Grouping layer: \"") + st.groupingLayer + TString("\""));
                if (!st.infoText.isEmpty())
                    infoLine(st.infoText);
                int* f[3] = {&pinItem_, &rectItem_, &gridItem_};
                toggles({{"PIN", st.editPin}, {"RECT", st.editRect}, {"GRID", st.selGrid}}, 10, f);
            }
            int* f[2] = {&infoItem_, &bufExchItem_};
            toggles({{"INFO", st.docInfo}, {"BXCHG", st.bufExchange}}, 10, f);
            if (st.intMode == imNested || st.hasGenerator) {
                int* d[1] = {&dynItem_};
                toggles({{"DYNHP", st.dynHighPrio}}, 10, d);
            }
        } else if (st.intMode == imAnimation) {
            // Animation mode reuses the index fields: insertItem_ holds the name, pinItem_ the
            // length, groupingItem_ the rate, and the rect, grid and info fields the three
            // toggles. aniKinds in itemKind() must be kept in the same order.
            insertItem_ = infoLine(TString("Current: \"") + st.aniName + TString("\""));
            const TRect len = addText(count_, st.aniLength, gfEditSesPanelOpt, 10, y, "editor_sesPanelOptTxt");
            pinItem_ = count_ - 1;
            TString fps;
            fps.appendInt(st.aniFps);
            fps += TString("fps");
            const TRect rate = addText(count_, fps, gfEditSesPanelOpt, len.x + len.w + 12, y, "editor_sesPanelOptTxt");
            groupingItem_ = count_ - 1;
            rowRight = std::max(rowRight, rate.x + rate.w);
            y += optLine + 8;
            int* f[3] = {&rectItem_, &gridItem_, &infoItem_};
            toggles({{"CMPS", st.aniCompass}, {"CTRL", st.aniCtrlHide}, {"CAMS", st.aniCams}}, -3, f);
        }
        // Without an option row, the gap of 8 after the last info line is taken back, provided
        // there is any item below the tabs.
        if (row.w > 0 || row.h > 0) {
            rowRight = std::max(rowRight, row.x + row.w);
            bottom = std::max(bottom, row.y + row.h);
        } else if (count_ > 6) {
            bottom = std::max(bottom, y - 8);
        }
        // The block below the tabs stands right-aligned.
        CW = std::max(CW, rowRight + 20);
        if (count_ > 6)
            CH = std::max(CH, bottom + 10);
        // L is the width of the box. With the present margins it always comes to CW - 8, so the
        // shift below is 0; changing one of the margins moves the block. Items with a negative x
        // are skipped, as the shift would destroy their mark.
        const int L = std::max(T + 16, rowRight + 12);
        for (int i = 6; i < count_; ++i)
            if (itemRects_[size_t(i)].x >= 0)
                itemRects_[size_t(i)].x += CW - L - 8;
        // Placeholders.
        for (int i = 0; i < count_; ++i) {
            TRect& r = itemRects_[size_t(i)];
            // Now that CW is final, the marks are resolved: -2 puts the item at the right edge, -1
            // in the middle, and -3 is for the animation toggles.
            if (r.x == -2)
                r.x = CW - r.w;
            else if (r.x == -1)
                r.x = (CW - r.w) / 2;
            else if (r.x == -3) {
                const TString& word = texts_[size_t(i)].text();
                // Z is the distance from the word's start to the right end of the row, which runs
                // CAMS, CTRL, CMPS from left to right. The sums take CMPS to be as wide as the
                // word itself. With all three 30 wide, they start at CW - 124, CW - 82 and CW -
                // 40, each 30 + 12 apart.
                int Z = r.w;
                if (word == TString("CTRL"))
                    Z = 2 * r.w + 12;
                else if (word == TString("CAMS"))
                    Z = 2 * (r.w + 12) + itemRects_[size_t(gridItem_)].w;
                r.x = CW - Z - 10;
            }
        }
        // Placed from the right, starting with "Close". The tab cells computed below begin at CW -
        // 12, which leaves 6 on each side of a caption: with CW 300 and "Close" 40 wide, the text
        // spans 242 to 282 and its cell 236 to 288.
        int tabCursor = CW - 18;
        for (int i = 5; i >= 1; --i) {
            itemRects_[size_t(i)].x = tabCursor - itemRects_[size_t(i)].w;
            tabCursor -= itemRects_[size_t(i)].w + 12;
        }
        // The tab outline: the current tab opens into the box below it.
        int cellLeft[5], cellRight[5];
        int right = CW - 12;
        for (int i = 4; i >= 0; --i) {
            cellRight[i] = right;
            cellLeft[i] = right - (tabWidths[i] + 12);
            right = cellLeft[i];
        }
        const int a = cellLeft[0];
        const int cur = st.intMode >= imView && st.intMode <= imAnimation ? st.intMode : -1;
        const int xL = CW - L - 4;
        // The closed loop runs along the top of the box, up and around the current tab, then down
        // the right side and back along the bottom. It has 8 vertices with a current tab and 4
        // without; draw() adds the closing edge.
        addVertex(float(xL), float(B));
        if (cur >= 0) {
            addVertex(float(cellLeft[cur]), float(B));
            addVertex(float(cellLeft[cur]), float(T0));
            addVertex(float(cellRight[cur]), float(T0));
            addVertex(float(cellRight[cur]), float(B));
        }
        addVertex(float(CW - 4), float(B));
        addVertex(float(CW - 4), float(CH - 4));
        addVertex(float(xL), float(CH - 4));
        // Vertices up to here form the loop. Those added from now on are read in pairs, one line
        // each, so they must always be added two at a time.
        loopCount_ = int(outline_.size() / 3);
        // The top edge of the other tabs is split around the current one, whose top belongs to the
        // loop. The first tab has nothing to its left, so this part is left out for it.
        if (cur > 0) {
            addVertex(float(a), float(T0));
            addVertex(float(cellLeft[cur]), float(T0));
        }
        addVertex(float(cur >= 0 ? cellRight[cur] : a), float(T0));
        addVertex(float(CW - 12), float(T0));
        for (int i = 0; i < 5; ++i) {
            if (i == cur || (cur < 0 && i == 4))
                continue;
            // The current tab's sides are already in the loop, so tabs to its left draw their left
            // edge and tabs to its right their right edge. With tab 1 current, tab 0 draws its
            // left side and tabs 2 to 4 their right sides.
            const int x = cur >= 0 && i > cur ? cellRight[i] : cellLeft[i];
            addVertex(float(x), float(T0));
            addVertex(float(x), float(B));
        }
        if (cur < 0) {
            addVertex(float(cellRight[4]), float(T0));
            addVertex(float(cellRight[4]), float(B));
        }
        // Counts vertices, not lines; draw() takes two per line.
        lineCount_ = int(outline_.size() / 3) - loopCount_;
        setLocalSize(CW + 10, CH + 10);
    }
    placeByKind(anchorKind);
    // Half of the 10 added to the size in both branches, which leaves a margin of 5 all round.
    // From here on the rectangles share the coordinates of localRect_, as draw() and itemAt()
    // expect.
    const int dx = localRect_.x + 5, dy = localRect_.y + 5;
    for (int i = 0; i < count_; ++i) {
        itemRects_[size_t(i)].x += dx;
        itemRects_[size_t(i)].y += dy;
    }
    for (size_t i = 0; i + 2 < outline_.size(); i += 3) {
        outline_[i] += float(dx);
        outline_[i + 1] += float(dy);
    }
    // The new layout may have fewer items than the one the highlight was set in.
    if (hotItem_ >= count_)
        hotItem_ = -1;
}

int TSessionToolbar::indexOfText(const char* text) const {
    for (int i = 0; i < count_; ++i)
        if (texts_[size_t(i)].text() == TString(text))
            return i;
    return -1;
}

// ---------------------------------------------------------------- drawing

void TSessionToolbar::draw(TDrawList& list) {
    const TRect& r = localRect_;
    list.addRect(r, guiDrawColor("editor_infoPanelBG", true));
    list.addFrame(r, guiDrawColor("editor_infoPanelBorder"), 1);
    for (int i = 0; i < count_; ++i) {
        TGLText& t = texts_[size_t(i)];
        TFontTexture* face = t.font();
        // Items without a font or text are not drawn, yet they keep their index, so the numbering
        // stays intact.
        if (!face || t.text().isEmpty())
            continue;
        const TRect& ir = itemRects_[size_t(i)];
        // Text is positioned by its baseline while the rectangles hold the top, hence the added
        // baseline.
        list.addText(*face, t.currentGlyphs(), float(ir.x), float(ir.y + face->baseline()),
                     itemDrawColor(itemColors_[size_t(i)]));
    }
    auto vx = [&](int i) { return outline_[size_t(i) * 3]; };
    auto vy = [&](int i) { return outline_[size_t(i) * 3 + 1]; };
    const TDrawColor cur = guiDrawColor("editor_sesPanelTabCur");
    for (int i = 0; i < loopCount_; ++i) {
        // The modulo joins the last vertex to the first and so closes the loop. A collapsed panel
        // has loopCount_ 0, and the body never runs.
        const int j = (i + 1) % loopCount_;
        list.addLine(vx(i), vy(i), vx(j), vy(j), cur);
    }
    const TDrawColor nor = guiDrawColor("editor_sesPanelTabNor");
    for (int i = loopCount_; i + 1 < loopCount_ + lineCount_; i += 2)
        list.addLine(vx(i), vy(i), vx(i + 1), vy(i + 1), nor);
    if (hotItem_ >= 0 && hotItem_ < count_) {
        const TRect& h = itemRects_[size_t(hotItem_)];
        list.addFrame(TRect(h.x - 2, h.y - 2, h.w + 4, h.h + 4), guiDrawColor("editor_infoPanelHot"), 1);
    }
}

// ---------------------------------------------------------------- mouse

int TSessionToolbar::itemAt(int x, int y) const {
    // Right and bottom edges are exclusive, so touching items do not both match; if rectangles
    // overlap, the lowest index wins.
    for (int i = 0; i < count_; ++i) {
        const TRect& r = itemRects_[size_t(i)];
        if (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h)
            return i;
    }
    return -1;
}

// Turns an index of the latest layout into a kind: 0 is the name, 1 to 4 are the tabs, whose index
// is also their kind, and 5 is "Close". Later indices are looked up in the stored fields, whose
// meaning depends on the mode. A tab that can't be used gives tkNone and so takes no click.
int TSessionToolbar::itemKind(int index) const {
    if (index < 0 || index >= count_)
        return tkNone;
    if (index == 0)
        return tkSessions;
    if (index <= 4)
        return state_.canUseMode[index - 1] ? index : int(tkNone);
    if (index == 5)
        return tkClose;
    const bool ani = state_.intMode == imAnimation;
    const int fields[8] = {insertItem_, groupingItem_, pinItem_, rectItem_, gridItem_, infoItem_, bufExchItem_, dynItem_};
    static const int plainKinds[8] = {tkInsertTarget, tkGroupingLayer, tkPin,         tkRect,
                                      tkGrid,         tkInfo,          tkBufExchange, tkDynParts};
    static const int aniKinds[6] = {tkAniName, tkAniFps, tkAniLength, tkAniCompass, tkAniCtrl, tkAniCams};
    for (int i = 0; i < (ani ? 6 : 8); ++i)
        if (fields[i] == index)
            return ani ? aniKinds[i] : plainKinds[i];
    return tkNone;
}

const char* TSessionToolbar::actionNameOfKind(int kind) {
    return kind >= 0 && kind < tkNone ? kindActions[kind] : nullptr;
}

TAction* TSessionToolbar::actionOfKind(int kind) {
    if (!actionsLooked_) {
        // Looked up once: the actions live as long as the editing manager.
        bool all = true;
        for (int k = 0; k < tkNone; ++k) {
            if (kindActions[k] && !actions_[k])
                actions_[k] = source_->findAction(TString(kindActions[k]));
            // A missing action keeps actionsLooked_ false, so the next call tries again, but only
            // for the entries still null. This covers a toolbar used before all actions are
            // registered.
            all = all && (!kindActions[k] || actions_[k]);
        }
        actionsLooked_ = all;
    }
    return kind >= 0 && kind < tkNone ? actions_[kind] : nullptr;
}

// Items without a suitable action have fixed texts; the rest use their action's hint with its hot
// key. out is cleared first, so it stays empty if there is neither.
void TSessionToolbar::itemHint(int kind, TString& out) {
    out.clear();
    switch (kind) {
        case tkSessions: out = TString("Manage sessions."); return;
        case tkGroupingLayer: out = TString("Grouping layer"); return;
        case tkAniName: out = TString("Select the active/current animation."); return;
        case tkAniLength: out = TString("Current animation's length."); return;
        default: break;
    }
    if (TAction* action = actionOfKind(kind))
        action->getHintWithHotKey(out, true, false);
}

bool TSessionToolbar::clickItem(int kind, int x, int y) {
    // Three kinds open a menu, the others run their action. The panel is collapsed before the menu
    // opens, and the click counts as handled whether or not a menu appears.
    const char* menu = kind == tkSessions ? "sessions" : kind == tkGroupingLayer ? "grpLayers" : kind == tkAniName ? "animation" : nullptr;
    if (menu) {
        setExpanded(false);
        source_->openMenu(menu, x, y);
        return true;
    }
    TAction* action = actionOfKind(kind);
    // A missing or disabled action returns false, which mouseEvent() passes on as an unhandled
    // event.
    if (!action || !action->isEnabled())
        return false;
    action->execute(1);
    return true;
}

void TSessionToolbar::mouseEvent(TGuiMouseEvent& e) {
    const TRect area = host().editAreaRect();
    // Converts to the coordinates of the item rectangles, relative to the editing area and with y
    // reversed: with area.y 50, area.h 600 and e.y 640, y becomes 10.
    const int x = e.x - area.x, y = area.y + area.h - e.y;
    if (!expanded_) {
        // A collapsed panel reacts to movement alone, by unfolding; clicks pass through unhandled.
        // It stays folded while the subfile is loading.
        if (e.kind != mouseMove || source_->state().loading)
            return;
        setExpanded(true);
        e.handled = true;
        return;
    }
    int index = itemAt(x, y);
    const int kind = itemKind(index);
    if (kind == tkNone)
        index = -1;
    // Only clickable items light up; a plain item or none clears the highlight.
    const int hot = kind != tkNone && kind != tkAniLength ? index : -1;
    // Acts only when the highlighted item changes, so moving within one item causes no new
    // placement.
    if (e.kind == mouseMove && host().hoverHighlight() && hot != hotItem_) {
        hotItem_ = hot;
        dirty_ = true;
        if (visible_)
            applyPlacement();
    }
    // Away from any item, movement is still marked handled, a right click goes on to the menu at
    // the end, and other events are left unhandled.
    if (kind == tkNone) {
        if (e.kind == mouseMove) {
            e.handled = true;
            return;
        }
        if (e.kind != mouseRightDown)
            return;
    } else {
        itemHint(kind, e.hint);
        // The animation length has a hint but no action, so it gets neither the hand cursor nor a
        // click.
        if (kind != tkAniLength) {
            e.cursor = cursorHand;
            if (e.kind == mouseLeftDown) {
                e.handled = clickItem(kind, e.x, e.y);
                return;
            }
        }
        if (e.kind == mouseMove) {
            e.handled = true;
            return;
        }
        if (e.kind != mouseRightDown)
            return;
    }
    // Reached by a right click anywhere on the expanded panel. The menu gets the event's own
    // coordinates, not the converted x and y.
    source_->openMenu("modelInteraction", e.x, e.y);
    e.handled = true;
}

// The highlight is cleared even when the panel is already collapsed; the new layout is needed only
// if it was expanded.
void TSessionToolbar::mouseLeave() {
    hotItem_ = -1;
    if (!expanded_)
        return;
    expanded_ = false;
    relayout();
}
