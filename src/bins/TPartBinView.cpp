/*
 * Keeps one view of the part bin as a stack of grids, one for each group opened on the way down,
 * with the top grid being the one shown. Navigation pushes and truncates the stack, and the path
 * text saves it as names from which it can be rebuilt after the groups were replaced. The view
 * also holds the orientation its thumbnails are drawn in, which is turned by mouse drags and fixed
 * steps. A generation counter goes up with such changes, and the window is told to repaint. A
 * separate routine writes a group's rows for export.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/TAppNotification.h"
#include "bins/TBinViewPath.h"
#include "bins/TPartBin.h"
#include "bins/TPartBinGroup.h"
#include "bins/TPartBinItem.h"
#include "bins/TPartBinWindow.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "foundation/TNotifyKinds.h"
#include "ldraw/library/TLDColorTable.h"
#include "ldraw/library/TLDrawColor.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

// Null for a null item, for an item that is not a group link, and for a link the bin cannot
// resolve.
TPartBinGroup* linkedGroup(TPartBinItemBase* item) {
    if (!item || item->kind() != pbkGroupLink)
        return nullptr;
    return item->owner()->bin().linkedGroup(static_cast<TPartBinGroupItem*>(item));
}

// Passes over links that lead nowhere, so the result is the first group that can really be opened.
TPartBinGroup* firstLinkedGroup(TPartBinGroup* root) {
    for (int i = 0; i < root->count(); ++i)
        if (TPartBinGroup* g = linkedGroup(root->itemAt(i)))
            return g;
    return nullptr;
}

// A separator inside a value would shift the columns after it, so it becomes a space.
TString noSeparator(TString text, char16_t separator) {
    text.replaceChar(separator, u' ');
    return text;
}

// A point of the pane on the unit sphere (pane spans -1 to 1, y up).
TVec3 spherePoint(int x, int y, const TRect& r) {
    // Half the shorter side is the sphere's radius, so the ball stays round in an oblong pane. In
    // a pane of 200 by 100 at the origin the radius is 50, and the centre (100, 50) gives (0, 0,
    // 1).
    const double half = std::max(1, std::min(r.w, r.h)) / 2.0;
    const double px = (x - (r.x + r.w / 2.0)) / half;
    const double py = -(y - (r.y + r.h / 2.0)) / half;
    const double d = px * px + py * py;
    // Points off the ball are pulled back to its rim. In the same pane (200, 50) gives px = 2 and
    // d = 4, is scaled by 0.5 and ends at (1, 0, 0).
    if (d > 1) {
        const double s = 1 / std::sqrt(d);
        return TVec3(float(px * s), float(py * s), 0);
    }
    return TVec3(float(px), float(py), float(std::sqrt(1 - d)));
}

}  // namespace

// ---------------------------------------------------------------- export

void partBinExportRows(TPartBinGroup& group, const TPartBinDisplayFilter* filter, char16_t separator,
                       TLDColorTable* colors, TStringList& rows) {
    rows.clear();
    TString sep;
    sep += separator;
    rows.add(TString("name") + sep + TString("description") + sep + TString("colorNr") + sep + TString("colorName") +
             sep + TString("count"));
    for (const auto& item : group.items()) {
        // A filter with an empty text lets the items through untested.
        if (filter && !filter->text().isEmpty()) {
            bool passes = true;
            item->matchesFilter(*filter, passes);
            if (!passes)
                continue;
        }
        int count = 0, color = TPartBinItem::noColor;
        TString name, description;
        item->getExportRow(count, color, name, description);
        const TLDrawColor* c = nullptr;
        // An item without a colour of its own is exported in the current main colour.
        if (colors)
            c = color == TPartBinItem::noColor ? colors->getCurMainColor() : colors->getColor(uint32_t(color), true);
        // The number written is the code of the colour found, which replaces the item's own value.
        if (c)
            color = int(c->code());
        char number[24];
        // The unsigned comparison sends negative values to the hexadecimal form too. 33554431 is
        // still written in decimal, while 33554432 becomes "0x2000000".
        if (uint32_t(color) > 0x1FFFFFFu)
            std::snprintf(number, sizeof number, "0x%07X", unsigned(color));
        else
            std::snprintf(number, sizeof number, "%d", color);
        rows.add(noSeparator(name, separator) + sep + noSeparator(description, separator) + sep + TString(number) +
                 sep + noSeparator(c ? c->name() : TString(), separator) + sep + TString(long(count)));
    }
}

// ---------------------------------------------------------------- view

TPartBinView::TPartBinView(TPartBinWindow& window, TPartBinGroup* start) : window_(window) {
    if (TPartBin* bin = window.bin())
        orientation_ = bin->defOri;
    // A null start group is ignored by pushGroup(), which leaves the stack empty; callers of top()
    // therefore check for null.
    pushGroup(start);
    for (TNotifyKind k : {nkWorkColor, nkWorkPart, nkHotTracking, nkLDrawOption, nkIdleTick})
        subscribe(k);
    subscribeGroup(19);  // the model changes
}

// The grids hold a reference to this view, so they are taken down here, deepest group first, while
// its members still exist.
TPartBinView::~TPartBinView() {
    parked_.reset();
    while (!stack_.empty())
        stack_.pop_back();
}

// The hover code is dropped because the same code may now stand for a different cell.
void TPartBinView::changed() {
    ++generation_;
    window_.setHover(TPartBinWindow::hzNone);
    window_.invalidate();
}

bool TPartBinView::pushGroup(TPartBinGroup* group) {
    if (!group)
        return false;
    stack_.push_back(std::make_unique<TPartBinGroupGrid>(*this, *group));
    changed();
    return true;
}

// A negative depth goes up one level but refuses to remove the last grid; otherwise exactly depth
// grids remain, and 0 empties the stack. With four grids, -1 leaves three and 2 leaves two. False
// means there was nothing to remove.
bool TPartBinView::truncate(int depth, bool park) {
    if (depth < 0) {
        if (stack_.size() < 2)
            return false;
        stack_.back()->setActive(false);
        // The parked grid lives on until the next idle tick, so a cell that asked for the way up
        // is not destroyed during its own call.
        if (park)
            parked_ = std::move(stack_.back());
        stack_.pop_back();
    } else {
        if (depth >= int(stack_.size()))
            return false;
        stack_.back()->setActive(false);
        while (int(stack_.size()) > depth)
            stack_.pop_back();
    }
    changed();
    return true;
}

// The root is left out unless it stands alone. The first name is that of the link item leading to
// the group and the later ones are group names, which is how setPathText() looks them up. A root,
// a link "Bricks" and a subgroup "Plates" give "Bricks:Plates".
TString TPartBinView::getPathText() const {
    TPartBin* bin = window_.bin();
    const TPartBinGroup* root = bin ? bin->root() : nullptr;
    TString s;
    bool first = true;
    for (size_t i = 0; i < stack_.size(); ++i) {
        const TPartBinGroup& g = stack_[i]->group();
        if (&g == root) {
            if (stack_.size() == 1)
                return TString("?sysRoot?");
            continue;
        }
        if (first) {
            s = g.parentRef() ? g.parentRef()->getName() : g.name();
            first = false;
        } else {
            s += TString(":");
            s += g.name();
        }
    }
    return s;
}

// Rebuilds the stack from a path. Names that are no longer found are tolerated: a missing first
// name falls back to the first group that can be opened, or else to the root, and a later one ends
// the descent at the level reached. Without a root the stack stays empty.
void TPartBinView::setPathText(const TString& text) {
    while (!stack_.empty())
        stack_.pop_back();
    TPartBin* bin = window_.bin();
    TPartBinGroup* root = bin ? bin->root() : nullptr;
    if (!root)
        return;
    // A sync still waiting may change the root's items, so it runs before they are counted and
    // searched.
    root->runPendingSync();
    const std::vector<TString> names = binViewPathNames(text);
    // A root with a single item offers no choice, so it is not put on the stack and the view
    // starts inside the linked group.
    const bool single = root->count() == 1;
    if (!single)
        pushGroup(root);
    if (names.empty()) {
        pushGroup(firstLinkedGroup(root));
        if (stack_.empty())
            pushGroup(root);
        return;
    }
    if (!single && names[0] == TString("?sysRoot?"))
        return;
    TPartBinItemBase* found = root->findItemByName(names[0], false, nullptr);
    TPartBinGroup* g = linkedGroup(found);
    if (!g) {
        pushGroup(firstLinkedGroup(root));
        if (stack_.empty())
            pushGroup(root);
        return;
    }
    pushGroup(g);
    auto* link = static_cast<TPartBinGroupItem*>(found);
    for (size_t i = 1; i < names.size(); ++i) {
        TPartBinGroup* next = bin->findGroup(names[i], link);
        if (!next)
            break;
        pushGroup(next);
    }
}

void TPartBinView::setOrientation(const TMatrix& m) {
    orientation_ = m;
    changed();
}

// Stores the starting point and the rectangle that dragOrientation() uses as its ball for the
// whole drag.
void TPartBinView::beginDrag(int x, int y, const TRect& rect) {
    dragRect_ = rect;
    dragX_ = x;
    dragY_ = y;
    ++generation_;
}

void TPartBinView::dragOrientation(int x, int y) {
    if (x == dragX_ && y == dragY_)
        return;
    const TVec3 a = spherePoint(dragX_, dragY_, dragRect_);
    const TVec3 b = spherePoint(x, y, dragRect_);
    // The present point becomes the start of the next step, so a drag is a chain of small turns.
    dragX_ = x;
    dragY_ = y;
    TVec3 axis = a.cross(b);
    const double len = std::sqrt(axis.dot(axis));
    // Points in the same direction give no axis, and the division below would be by zero.
    if (len < 1e-9)
        return;
    // The angle is in radians. From a = (0, 0, 1) to b = (1, 0, 0) the cross product is (0, 1, 0)
    // and the dot product 0, which makes a quarter turn.
    const double angle = std::atan2(len, a.dot(b));
    axis = axis / float(len);
    // Screen y runs against LDraw's; the eye looks along -z.
    TMatrix r;
    r.setRotation(angle, axis.x, -axis.y, axis.z, false);
    turnBy(r);
}

void TPartBinView::turnBy(const TMatrix& r) {
    TMatrix m;
    m.mul(orientation_, r);
    // Rounding errors of many small turns would add up to a skewed or scaled matrix without this.
    m.orthonormalize();
    orientation_ = m;
    ++generation_;
    window_.invalidate();
}

// The axes are fixed ones and the angle is in degrees, unlike in dragOrientation().
void TPartBinView::rotateOrientation(double angle, bool aboutVertical) {
    TMatrix r;
    if (aboutVertical)
        r.setRotation(angle, 0, 1, 0, true);
    else
        r.setRotation(angle, 1, 0, 0, true);
    turnBy(r);
}

void TPartBinView::applyFilterSettings(bool everyGroup, const TPartBinDisplayFilterSettings& settings) {
    // Starts at the bottom of the stack for the whole path, or at the top grid alone; an empty
    // stack runs no round.
    for (size_t i = everyGroup ? 0 : (stack_.empty() ? 0 : stack_.size() - 1); i < stack_.size(); ++i)
        stack_[i]->filter().applySettings(settings);
    window_.invalidate();
}

void TPartBinView::clearFilters(bool everyGroup) {
    for (size_t i = everyGroup ? 0 : (stack_.empty() ? 0 : stack_.size() - 1); i < stack_.size(); ++i)
        stack_[i]->filter().clear();
    window_.invalidate();
}

// Looks for the subfile in the group shown and then in the groups above it, opens the group that
// has it and makes the item's subfile the working part. The returned cell belongs to the top grid,
// so the caller can scroll to it.
TPartBinCellBase* TPartBinView::findSubfile(const TLDSubFile* subFile) {
    if (!subFile || stack_.empty())
        return nullptr;
    const TPartBinGroup* excluded = nullptr;
    for (int i = int(stack_.size()) - 1; i >= 0; --i) {
        TPartBinGroup& g = stack_[size_t(i)]->group();
        std::vector<TPartBinGroup*> chain;
        TPartBinItemBase* item = g.findItemForSubFile(subFile, excluded, chain);
        // The next level up need not search this group again.
        excluded = &g;
        if (!item)
            continue;
        // Nothing is rebuilt when the item lies in the group already shown. Otherwise levels 0 to
        // i stay and the rest of the chain is pushed; its first entry is skipped because level i
        // already stands for it.
        if (chain.empty() || chain.back() != &top()->group()) {
            truncate(i + 1, false);
            for (size_t k = 1; k < chain.size(); ++k)
                pushGroup(chain[k]);
        }
        TPartBinGroupGrid* grid = top();
        TPartBinCellBase* cell = grid->cellOfItem(item);
        // A filter that hides the cell is cleared, and the grid is brought up to date before the
        // cell is looked up again.
        if (!cell || !cell->passesFilter()) {
            grid->filter().clear();
            grid->update();
            cell = grid->cellOfItem(item);
        }
        if (!cell)
            return nullptr;
        if (TEditManager* edit = editManager())
            if (TLDSubFile* s = item->isPartEntry() ? static_cast<TPartBinItem*>(item)->resolveSubFile(false)
                                                    : item->getSubFile())
                edit->setWorkPart(s, true);
        return cell;
    }
    return nullptr;
}

namespace {

// False without a session, a subfile or a file behind it.
bool sessionEditsTemplate() {
    TEditManagerSession* session = currentEditSession();
    const TLDSubFile* subFile = session ? session->subFile() : nullptr;
    const TLDFile* file = subFile ? subFile->file() : nullptr;
    return file && (file->locationKind() == lkDefTemplate || file->locationKind() == lkUserTemplate);
}

}  // namespace

void TPartBinView::onNotify(TAppNotification* msg) {
    if (msg->kind() == nkIdleTick) {
        // By the idle tick the call that parked the grid has returned, so the grid can go now.
        parked_.reset();
        return;
    }
    if (msg->messageClass() == TNotifyMessage::change) {
        // A model edit shows in groups that follow the session, and in every group while the
        // model edited is a template.
        if ((top() && top()->group().followsSession()) || sessionEditsTemplate())
            window_.invalidate();
        return;
    }
    window_.invalidate();
}
