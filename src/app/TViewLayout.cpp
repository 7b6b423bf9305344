/*
 * Reads a bracketed layout text into a tree of panes, writes it back, gives the tree its screen
 * rectangles and changes it when windows are docked or removed. fromText works through parseBody
 * and BodyReader and asks the owner for leaf windows. setRect then goes from the top down: it
 * corrects splits against the least sizes of the children, records dividers and places windows.
 * hitDivider, dragDivider and findDockTarget use the rectangles of the last setRect. split,
 * dockWindow and removePane rebuild nodes without placing anything, so a setRect has to follow
 * them.
 */
#include "app/TViewLayout.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "app/TGuiWidget.h"
#include "foundation/TLogManager.h"

namespace {

const char* const kindWords[] = {"win", "hor", "ver", "quad"};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string trimmed(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

bool equalsNoCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = char(y + 32);
        if (x != y)
            return false;
    }
    return i == a.size() && !b[i];
}

// The body being read: words come off its front.
class BodyReader {
public:
    explicit BodyReader(std::string body) : s_(std::move(body)) {}

    // The next word and the blanks after it; empty at the end.
    std::string takeWord() {
        // A word ends only at a blank, so a bracket written against it stays part of it:
        // "ver[win]" is one word, which parseBody reads as a leaf.
        size_t e = pos_;
        while (e < s_.size() && !isBlank(s_[e]))
            ++e;
        std::string word = s_.substr(pos_, e - pos_);
        pos_ = e;
        skipBlanks();
        return word;
    }
    // The next word as an integer, or def when it is none. A word that opens a child group is
    // left for the children.
    int takeInt(int def) {
        // With the bracket left in place takeGroup still finds the child: "ver [win] [win]" gets
        // the default split and keeps both panes.
        if (pos_ >= s_.size() || s_[pos_] == '[')
            return def;
        const std::string word = takeWord();
        int value = 0;
        const char* first = word.data();
        const char* last = word.data() + word.size();
        if (first != last && *first == '+')
            ++first;
        auto [ptr, ec] = std::from_chars(first, last, value);
        // The whole word must be a number that fits an int: "12px" and "99999999999" both give
        // def, and the word is used up either way.
        return ec == std::errc() && ptr == last && first != last ? value : def;
    }
    // The next complete bracketed group (brackets matched by depth), or false when none is left.
    bool takeGroup(std::string& group) {
        const size_t open = s_.find('[', pos_);
        if (open == std::string::npos)
            return false;
        int depth = 0;
        for (size_t i = open; i < s_.size(); ++i) {
            if (s_[i] == '[')
                ++depth;
            else if (s_[i] == ']' && --depth == 0) {
                group = s_.substr(open, i + 1 - open);
                pos_ = i + 1;
                return true;
            }
        }
        // The group never closes. Moving to the end makes later calls fail too, so the remaining
        // children become empty leaves.
        pos_ = s_.size();
        return false;
    }

private:
    void skipBlanks() {
        while (pos_ < s_.size() && isBlank(s_[pos_]))
            ++pos_;
    }
    std::string s_;
    size_t pos_ = 0;
};

// The body between the first "[" and the last "]", trimmed; false when there is none.
bool bracketBody(const std::string& text, std::string& body) {
    const size_t open = text.find('[');
    const size_t close = text.rfind(']');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return false;
    body = trimmed(text.substr(open + 1, close - open - 1));
    return true;
}

}  // namespace

const char* layoutKindName(int kind) { return kind >= 0 && kind < 4 ? kindWords[kind] : ""; }

int layoutKindOfWord(const std::string& word) {
    for (int i = 0; i < 4; ++i)
        if (equalsNoCase(word, kindWords[i]))
            return i;
    return -1;
}

void TViewLayout::reset() {
    children_.clear();
    dividers_.clear();
    rect_ = TRect();
    splitX_ = splitY_ = minSplitX_ = minSplitY_ = maxSplitX_ = maxSplitY_ = 0;
    fromLeft_ = fromTop_ = true;
    kind_ = layoutLeaf;
    window_ = fullWindow_ = nullptr;
    isAnchor_ = false;
    leafWord_ = TString();
}

// Unlike reset this keeps the rectangle, the splits, the leaf word and the anchor flag. Child
// nodes are destroyed, their windows merely let go.
void TViewLayout::clear() {
    children_.clear();
    dividers_.clear();
    kind_ = layoutLeaf;
    window_ = nullptr;
}

// ---- text

TString TViewLayout::toText(bool withWindows, const TViewLayout* excluded) const {
    if (this == excluded && withWindows)
        return TString("[editArea]");
    std::string out = "[";
    if (kind_ == layoutLeaf && withWindows) {
        if (window_) {
            // Names are tried in order: a dock kind from dockKindEditArea up, the word kept by a
            // placeholder, then "win". A negative instance number is left out, and parseBody reads
            // a missing one as -1.
            const int dk = window_->getDockKind();
            if (dk >= dockKindEditArea && dk < dockKindCount) {
                out += dockKindName(dk);
                if (window_->stateNumber() >= 0)
                    out += " " + std::to_string(window_->stateNumber());
            } else if (auto* placeholder = dynamic_cast<const TGuiPlaceholder*>(window_)) {
                out += placeholder->leafName().toUtf8();
            } else {
                out += "win";
            }
        } else {
            // The word read earlier is written back, so a pane that got no window from the owner
            // keeps its name through load and save.
            out += leafWord_.isEmpty() ? std::string("win") : leafWord_.toUtf8();
        }
    } else {
        out += kindWords[kind_];
    }
    // The sign carries the side: 250 from the left is written as 250, 250 from the right as -250.
    // parseBody reads x before y as well.
    if (kind_ == layoutVer || kind_ == layoutQuad)
        out += " " + std::to_string(fromLeft_ ? splitX_ : -splitX_);
    if (kind_ == layoutHor || kind_ == layoutQuad)
        out += " " + std::to_string(fromTop_ ? splitY_ : -splitY_);
    for (const auto& c : children_) {
        if (!withWindows && c.get() == excluded)
            continue;
        out += " " + c->toText(withWindows, excluded).toUtf8();
    }
    out += "]";
    return TString(out, true);
}

void TViewLayout::fromText(const TString& text, bool quadAllowed, bool withWindows, TViewLayout** anchor,
                           TViewLayoutOwner* owner) {
    // The edit-area anchor stays the anchor when the edit layout is read into it.
    const bool wasAnchor = isAnchor_;
    reset();
    isAnchor_ = wasAnchor;
    owner_ = owner;
    std::string body;
    if (bracketBody(text.toUtf8(), body))
        parseBody(body, quadAllowed, withWindows, anchor, 0);
    if (anchor && !*anchor) {
        if (children_.empty() && !window_) {
            isAnchor_ = true;
            *anchor = this;
            return;
        }
        // The old content goes left, a new edit area right.
        auto old = std::make_unique<TViewLayout>(this);
        old->owner_ = owner_;
        // takeOver empties this node before it becomes the split, so the two push_back calls below
        // leave exactly two children.
        old->takeOver(*this);
        auto area = std::make_unique<TViewLayout>(this);
        area->owner_ = owner_;
        area->isAnchor_ = true;
        *anchor = area.get();
        kind_ = layoutVer;
        // 0 is only a start value: the first setRect raises it to the least width of the old
        // content.
        splitX_ = splitY_ = 0;
        fromLeft_ = fromTop_ = true;
        children_.push_back(std::move(old));
        children_.push_back(std::move(area));
    }
}

void TViewLayout::parseBody(std::string body, bool quadAllowed, bool withWindows, TViewLayout** anchor, int depth) {
    BodyReader reader(std::move(body));
    std::string word = reader.takeWord();
    int kind = layoutKindOfWord(word);
    if (kind == layoutQuad && !quadAllowed)
        kind = -1;  // a leaf that keeps the word
    // Both "win" (0) and an unknown word (-1) end as a leaf; without windows the word is not
    // stored.
    if (kind <= layoutLeaf) {
        kind_ = layoutLeaf;
        if (!withWindows)
            return;
        const int instance = reader.takeInt(-1);
        // A bracket in the word would be read back as another tree: such a leaf is a plain one.
        if (word.find_first_of("[]") != std::string::npos) {
            logMessage(defaultLog(), logLevelWarning, "Layout word \"%s\" holds a bracket, it is dropped.", word.c_str());
            word = kindWords[layoutLeaf];
            kind = layoutLeaf;
        }
        leafWord_ = TString(word, true);
        if (equalsNoCase(word, "editArea") && anchor && !*anchor) {
            isAnchor_ = true;
            *anchor = this;
            return;
        }
        if (owner_)
            window_ = owner_->createLayoutWindow(kind == layoutLeaf ? 0 : dockKindOfName(leafWord_), instance, leafWord_);
        return;
    }
    kind_ = kind;
    // No screen is that large; the cut also keeps the negation and the sums within int.
    auto split = [&reader](bool& fromStart) {
        // "-250" gives 250 with fromStart false, a missing number 0 with fromStart true. The range
        // check comes before abs, which cannot represent the result for the smallest int.
        const int v = reader.takeInt(0);
        fromStart = v >= 0;
        if (v > maxLayoutSplit || v < -maxLayoutSplit) {
            logMessage(defaultLog(), logLevelWarning, "Layout split %i is out of range, using %i.", v, maxLayoutSplit);
            return maxLayoutSplit;
        }
        return std::abs(v);
    };
    if (kind == layoutVer || kind == layoutQuad)
        splitX_ = split(fromLeft_);
    if (kind == layoutHor || kind == layoutQuad)
        splitY_ = split(fromTop_);
    for (int i = 0; i < neededChildren(); ++i) {
        auto c = std::make_unique<TViewLayout>(this);
        c->owner_ = owner_;
        std::string group, childBody;
        // The top node has depth 0, so groups are read down to depth 63 and the recursion stays
        // bounded. A child without a usable group is still added as an empty leaf, which keeps the
        // number complete() asks for.
        if (depth + 1 < maxLayoutDepth && reader.takeGroup(group) && bracketBody(group, childBody))
            c->parseBody(childBody, quadAllowed, withWindows, anchor, depth + 1);
        children_.push_back(std::move(c));
    }
}

// Rectangle, owner, parent and screen height stay with each node. The children get a new parent_,
// which would otherwise point to the emptied node, and other loses its window so that one node
// alone holds it. other must not be owned by this node's children_, because the first assignment
// destroys what is in there.
void TViewLayout::takeOver(TViewLayout& other) {
    children_ = std::move(other.children_);
    other.children_.clear();
    for (auto& c : children_)
        c->parent_ = this;
    window_ = other.window_;
    kind_ = other.kind_;
    fromLeft_ = other.fromLeft_;
    fromTop_ = other.fromTop_;
    splitX_ = other.splitX_;
    splitY_ = other.splitY_;
    minSplitX_ = other.minSplitX_;
    minSplitY_ = other.minSplitY_;
    maxSplitX_ = other.maxSplitX_;
    maxSplitY_ = other.maxSplitY_;
    leafWord_ = other.leafWord_;
    isAnchor_ = other.isAnchor_;
    fullWindow_ = nullptr;
    dividers_.clear();
    other.window_ = nullptr;
    other.isAnchor_ = false;
}

// ---- geometry

int TViewLayout::minWidth() const {
    if (kind_ == layoutLeaf)
        return (window_ ? window_->getMinWidth() : 0) + 4;
    // An unfinished split answers 0, since the child calls below need their children present.
    if (!complete())
        return 0;
    if (kind_ == layoutHor)
        return std::max(child(0)->minWidth(), child(1)->minWidth());
    return columnMinWidth(0) + columnMinWidth(1);
}

int TViewLayout::minHeight() const {
    if (kind_ == layoutLeaf)
        return (window_ ? window_->getMinHeight() : 0) + 4;
    if (!complete())
        return 0;
    if (kind_ == layoutVer)
        return std::max(child(0)->minHeight(), child(1)->minHeight());
    return rowMinHeight(0) + rowMinHeight(1);
}

int TViewLayout::columnMinWidth(int column) const {
    // Quad children run left to right, top row first: column 0 holds children 0 and 2, row 1 holds
    // children 2 and 3.
    if (kind_ == layoutQuad)
        return std::max(child(column)->minWidth(), child(column + 2)->minWidth());
    return child(column)->minWidth();
}

int TViewLayout::rowMinHeight(int row) const {
    if (kind_ == layoutQuad)
        return std::max(child(2 * row)->minHeight(), child(2 * row + 1)->minHeight());
    return child(row)->minHeight();
}

int TViewLayout::fixSplit(int split, int size, int measuredMin, int otherMin, int minSplit, int maxSplit) const {
    // When both sides cannot fit, the measured side gets its least size and the other the rest.
    // Otherwise, with size 800, measuredMin 104 and otherMin 204, split is held between 104 and
    // 596.
    if (size < measuredMin + otherMin)
        split = measuredMin;
    else
        split = std::clamp(split, measuredMin, std::max(measuredMin, size - otherMin));
    // The limits from setSplitLimits come last and can override the least sizes. A maximum of 0
    // means none, and the minimum wins over the maximum.
    if (maxSplit > 0 && split > maxSplit)
        split = maxSplit;
    if (split < minSplit)
        split = minSplit;
    return split;
}

int TViewLayout::fixStartSide(int& split, int size, bool fromStart, int startMin, int endMin, int minSplit,
                              int maxSplit) const {
    // split stays measured from its own side, only the answer is turned round: 200 from the right
    // in 800 returns 600.
    split = fixSplit(split, size, fromStart ? startMin : endMin, fromStart ? endMin : startMin, minSplit, maxSplit);
    return fromStart ? split : size - split;
}

void TViewLayout::placeWindow(TGuiWidget* window, const TRect& r, int screenHeight) const {
    // Flips the vertical axis: a pane at y 100 with height 200 on a screen 1000 high gets y 700.
    if (window)
        window->setBounds(TRect(r.x, screenHeight - r.y - r.h, r.w, r.h), true);
}

void TViewLayout::setRect(const TRect& rect, int screenHeight, bool force, bool notify, bool scale) {
    if (!force && rect == rect_ && screenHeight == screenHeight_)
        return;
    screenHeight_ = screenHeight;
    if (scale) {
        // Needs the old rect_, so it runs before rect_ is replaced: a split of 200 in 800 becomes
        // 300 in 1200. Without a positive old size the split stays as it is.
        auto scaled = [](int split, int oldSize, int newSize) {
            return split > 0 && oldSize > 0 ? int(std::lround(double(split) / oldSize * newSize)) : split;
        };
        splitX_ = scaled(splitX_, rect_.w, rect.w);
        splitY_ = scaled(splitY_, rect_.h, rect.h);
    }
    rect_ = rect;
    dividers_.clear();
    if (isAnchor_ && owner_)
        owner_->editAreaRectChanged(*this);
    if (!complete())
        return;
    const int x = rect.x, y = rect.y, w = rect.w, h = rect.h;
    // A full window covers the whole node; the children are not laid out and dividers_ stays
    // empty.
    if (fullWindow_) {
        placeWindow(fullWindow_, rect, screenHeight);
    } else if (kind_ == layoutLeaf) {
        placeWindow(window_, rect, screenHeight);
    } else {
        int p = w, q = h;
        if (kind_ == layoutVer || kind_ == layoutQuad) {
            p = fixStartSide(splitX_, w, fromLeft_, columnMinWidth(0), columnMinWidth(1), minSplitX_, maxSplitX_);
            // A 5 pixel wide grip over the seam: with x + p at 300 it covers 298 to 302.
            dividers_.push_back(TRect(x + p - 2, y, 5, h));
        }
        if (kind_ == layoutHor || kind_ == layoutQuad) {
            q = fixStartSide(splitY_, h, fromTop_, rowMinHeight(0), rowMinHeight(1), minSplitY_, maxSplitY_);
            dividers_.push_back(TRect(x, y + q - 2, w, 5));
        }
        std::vector<TRect> panes;
        if (kind_ == layoutVer)
            panes = {TRect(x, y, p, h), TRect(x + p, y, w - p, h)};
        else if (kind_ == layoutHor)
            panes = {TRect(x, y, w, q), TRect(x, y + q, w, h - q)};
        else
            panes = {TRect(x, y, p, q), TRect(x + p, y, w - p, q), TRect(x, y + q, p, h - q),
                     TRect(x + p, y + q, w - p, h - q)};
        // Children are not forced, so a branch whose rectangle is unchanged is skipped. Their
        // notify is off, so the owner hears layoutChanged once, from the node where the call
        // began.
        for (size_t i = 0; i < panes.size(); ++i)
            children_[i]->setRect(panes[i], screenHeight, false, false, scale);
    }
    if (notify && owner_)
        owner_->layoutChanged();
}

TViewLayout* TViewLayout::hitDivider(int x, int y, int& index) {
    if (fullWindow_)
        return nullptr;
    // Own dividers are tested before those of the children, so where grips overlap the outer split
    // is the one hit.
    for (size_t i = 0; i < dividers_.size(); ++i)
        if (dividers_[i].contains(x, y)) {
            // A quad's first divider is the vertical one.
            index = int(i);
            if (kind_ == layoutHor)
                index = 0;
            return this;
        }
    for (auto& c : children_)
        if (TViewLayout* hit = c->hitDivider(x, y, index))
            return hit;
    return nullptr;
}

void TViewLayout::dragDivider(int index, int x, int y, int screenHeight) {
    if (index < 0)
        return;
    // The pointer gives a raw position, which setRect then brings within the limits. In a node
    // from 0 to 800 with fromLeft_ false, x at 600 stores a split of 200.
    if (kind_ == layoutVer || (kind_ == layoutQuad && index == 0))
        splitX_ = fromLeft_ ? x - rect_.x : rect_.x + rect_.w - x;
    if (kind_ == layoutHor || (kind_ == layoutQuad && index == 1))
        splitY_ = fromTop_ ? y - rect_.y : rect_.y + rect_.h - y;
    // Must be forced: the rectangle is the same as before, only the split has moved.
    setRect(rect_, screenHeight, true, true, false);
}

TViewLayout* TViewLayout::findDockTarget(int x, int y, const TViewLayout* holder, const TViewLayout* excluded,
                                         int& edge) {
    TViewLayout* candidate = nullptr;
    int bestDistance = 0, halfW = 0, halfH = 0, ties = 0;
    edge = -1;
    // Children are visited before the node itself is judged, so the innermost pane under the
    // pointer is the first candidate and its ancestors follow. A node that misses the point ends
    // its whole branch.
    auto visit = [&](auto& self, TViewLayout* node) -> void {
        if (!node->rect_.contains(x, y))
            return;
        if (node != excluded)
            for (auto& c : node->children_)
                self(self, c.get());
        if (node->kind_ == layoutLeaf && node->window_ && holder && node->parent_ == holder)
            return;
        int distance = 0, e = 0;
        node->rect_.nearestEdge(x, y, distance, e);
        if (!candidate) {
            candidate = node;
            bestDistance = distance;
            edge = e;
            halfW = node->rect_.w / 2;
            halfH = node->rect_.h / 2;
            ties = 1;
        } else if (distance < bestDistance) {
            candidate = node;
            bestDistance = distance;
            edge = e;
            ties = 1;
        } else if (distance == bestDistance && e == edge) {
            // Nested nodes can share an edge; the outer ones win closer to it. If the first
            // candidate is 240 wide, half is 120: the second node on that edge needs a distance
            // below 60, the third one below 40.
            ++ties;
            const int half = e < 2 ? halfW : halfH;
            if (distance < half / ties)
                candidate = node;
        }
    };
    visit(visit, this);
    return candidate;
}

// ---- tree operations

bool TViewLayout::split(int kind) {
    if (kind_ != layoutLeaf || kind < layoutHor || kind > layoutQuad)
        return false;
    TGuiWidget* window = window_;
    window_ = nullptr;
    kind_ = kind;
    // Starts in the middle of the last rectangle. The new children are not placed yet, and as
    // rect_ is unchanged the next setRect needs force.
    splitX_ = rect_.w / 2;
    splitY_ = rect_.h / 2;
    minSplitX_ = minSplitY_ = maxSplitX_ = maxSplitY_ = 0;
    fromLeft_ = fromTop_ = true;
    for (int i = 0; i < neededChildren(); ++i) {
        auto c = std::make_unique<TViewLayout>(this);
        c->owner_ = owner_;
        children_.push_back(std::move(c));
    }
    children_[0]->window_ = window;
    return true;
}

void TViewLayout::notifyAnchor(TViewLayout** anchor, TViewLayout* from) {
    // The caller's anchor pointer has to follow the content: takeOver moves the isAnchor_ flag,
    // this moves the pointer.
    if (anchor && *anchor == from)
        *anchor = this;
}

bool TViewLayout::dockWindow(int side, TGuiWidget* window, TViewLayout** anchor) {
    if (side < 0 || side > 3 || !window)
        return false;
    window->enterDock();
    auto moved = std::make_unique<TViewLayout>(this);
    moved->owner_ = owner_;
    // The content goes one level down so that this node keeps its place in its parent and becomes
    // the split.
    moved->takeOver(*this);
    moved->notifyAnchor(anchor, this);
    auto pane = std::make_unique<TViewLayout>(this);
    pane->owner_ = owner_;
    pane->window_ = window;
    minSplitX_ = minSplitY_ = maxSplitX_ = maxSplitY_ = 0;
    fromLeft_ = fromTop_ = true;
    splitX_ = splitY_ = 0;
    // A node not laid out yet (its size unknown) takes the full 100.
    auto split = [](int size) { return size < 0 ? 100 : std::min(size / 2, 100); };
    if (side < 2) {
        kind_ = layoutVer;
        // The new pane gets 100 pixels, or half of a small node: width 150 gives 75. The split is
        // measured from the pane's side, so docking right clears fromLeft_.
        splitX_ = split(rect_.w);
        fromLeft_ = side == 0;
    } else {
        kind_ = layoutHor;
        splitY_ = split(rect_.h);
        fromTop_ = side == 2;
    }
    if (side == 0 || side == 2) {
        children_.push_back(std::move(pane));
        children_.push_back(std::move(moved));
    } else {
        children_.push_back(std::move(moved));
        children_.push_back(std::move(pane));
    }
    return true;
}

bool TViewLayout::removePane(TGuiWidget* window, TViewLayout** anchor) {
    if (childCount() < 2 || !window)
        return false;
    for (int i = 0; i < 2; ++i) {
        TViewLayout* c = child(i);
        if (c->kind_ == layoutLeaf && c->window_ == window) {
            // The sibling is moved out first, because clear destroys what children_ still holds.
            // keep lives until the return, so its address can still be compared with the anchor.
            std::unique_ptr<TViewLayout> keep = std::move(children_[size_t(1 - i)]);
            children_.clear();
            takeOver(*keep);
            notifyAnchor(anchor, keep.get());
            // The node keeps its rectangle but not its content: the next layout places it again.
            rect_ = TRect(0, 0, -1, -1);
            return true;
        }
    }
    return false;
}

TViewLayout* TViewLayout::findByView(const TGuiWidget* window) {
    // The null test keeps a search for no window from matching an empty leaf.
    if (kind_ == layoutLeaf && window_ == window && window)
        return this;
    for (auto& c : children_)
        if (TViewLayout* hit = c->findByView(window))
            return hit;
    return nullptr;
}

// Appends in child order without emptying out first. A full window is not gathered, only those of
// leaves.
void TViewLayout::collectWindows(std::vector<TGuiWidget*>& out, const TGuiWidget* except) const {
    if (kind_ == layoutLeaf && window_ && window_ != except)
        out.push_back(window_);
    for (const auto& c : children_)
        c->collectWindows(out, except);
}

void TViewLayout::invalidateAll() {
    std::vector<TGuiWidget*> windows;
    collectWindows(windows, nullptr);
    for (TGuiWidget* w : windows)
        w->invalidate();
}
