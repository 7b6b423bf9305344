/*
 * Mirrors the lines of a subfile, and of the subfiles they reference, as a tree of rows that can
 * be opened. refreshChildren does the main work: it reuses the nodes of lines still present, makes
 * and deletes the rest, and descends into open nodes. Opening a node goes through it too, and
 * canExpand stops the descent where a subfile would contain itself. Each node owns its children.
 */
#include "gui/TLDLineTree.h"

#include <algorithm>
#include <unordered_map>

#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

// Lines the source window lists: parsed lines other than the group metas.
bool shownInSource(const TLDLineBase* line) {
    if (!line || line->getTextState() != tsParsed)
        return false;
    const TLDMetaID id = line->getMetaID();
    return id != metaGroupDef && id != metaGroupNxt && id != metaGroupObj;
}

}  // namespace

TLDLineTree::TLDLineTree(TLDSubFile* subFile) : expanded(true), subFile_(subFile) {}

TLDLineTree::TLDLineTree(TLDLineTree* parent_, TLDLineBase* line_, int step_)
    : parent(parent_), line(line_), depth(parent_ ? parent_->depth + 1 : 1), step(step_) {}

TLDLineTree::~TLDLineTree() { deleteChildren(); }

void TLDLineTree::deleteChildren() {
    for (TLDLineTree* c : children)
        delete c;
    children.clear();
}

TLDSubFile* TLDLineTree::childSubFile() const {
    if (!parent)
        return subFile_;
    TLDSubFile* ref = nullptr;
    // The line reports its subfile through ref; false means that there is no editable one.
    if (!line || !line->getEditableRef(ref))
        return nullptr;
    return ref;
}

bool TLDLineTree::onAncestorPath(const TLDSubFile* sub) const {
    // The walk starts at the parent: this node's own childSubFile() is normally the very sub asked
    // about and would match at once.
    for (const TLDLineTree* n = parent; n; n = n->parent)
        if (n->childSubFile() == sub)
            return true;
    return false;
}

bool TLDLineTree::canExpand() const {
    if (!parent)
        return true;
    const TLDSubFile* sub = childSubFile();
    // If A references B and B references A, the inner A row cannot be opened. Without this, a
    // refresh with expandAll would never end.
    return sub && !onAncestorPath(sub);
}

void TLDLineTree::refreshChildren(bool expandAll) {
    TLDSubFile* sub = canExpand() ? childSubFile() : nullptr;
    if (!sub) {
        deleteChildren();
        return;
    }
    // Reached only by nodes with a subfile to show, so rows of plain lines are not marked
    // expanded.
    if (expandAll)
        expanded = true;
    // Steps are counted at the root only; deeper rows inherit the step of the row that holds them.
    int curStep = parent ? step : 1;
    const int end = std::clamp(sub->getStepEnd(false), 0, sub->lineCount());

    // The old children are matched in order; a line met out of order is looked up in a map
    // of the old positions (made on the first mismatch), so a refresh stays linear.
    std::vector<TLDLineTree*> old;
    old.swap(children);
    children.reserve(size_t(end));
    std::unordered_map<const TLDLineBase*, size_t> at;
    bool mapped = false;
    size_t next = 0;  // first old child not taken or dropped
    for (int i = 0; i < end; ++i) {
        TLDLineBase* l = sub->lineAt(i);
        if (!shownInSource(l))
            continue;
        TLDLineTree* node = nullptr;
        // Lines are matched by address. While nothing has changed, this branch takes every old
        // child and no map is built.
        if (next < old.size() && old[next]->line == l) {
            node = old[next++];
        } else if (next < old.size()) {
            if (!mapped) {
                at.reserve(old.size() - next);
                for (size_t k = next; k < old.size(); ++k)
                    at.emplace(old[k]->line, k);
                mapped = true;
            }
            auto it = at.find(l);
            // Old A B C D against new A C D: C differs from B, the map finds it at 2, B is deleted
            // and next becomes 3, where D matches directly. Entries below next are already used
            // up. A new line is not in the map and leaves next alone. A line moved to the front
            // drops the nodes it jumps over, so those lines get fresh, collapsed ones.
            if (it != at.end() && it->second >= next && old[it->second]) {
                for (size_t k = next; k < it->second; ++k) {
                    delete old[k];
                    old[k] = nullptr;
                }
                node = old[it->second];
                old[it->second] = nullptr;
                next = it->second + 1;
            }
        }
        if (node)
            node->step = curStep;
        else
            node = new TLDLineTree(this, l, curStep);
        children.push_back(node);
        // Raised after the row is stored, so the step line still belongs to the step it ends: A,
        // STEP, B get 1, 1, 2.
        if (!parent && l->getMetaID() == metaStep)
            ++curStep;
    }
    for (size_t k = next; k < old.size(); ++k)
        delete old[k];

    for (TLDLineTree* c : children)
        if (c->expanded || expandAll)
            c->refreshChildren(expandAll);
}

bool TLDLineTree::setExpanded(bool expand) {
    if (expanded == expand)
        return false;
    if (expand && !canExpand())
        return false;
    // Collapsing keeps the children in memory; opening again refreshes them, so expansion further
    // down survives.
    expanded = expand;
    if (expand)
        refreshChildren(false);
    return true;
}

bool TLDLineTree::setExpandedRecursive(bool expand) {
    // The node opens before the loop, so children just built are included. The root itself is left
    // as it is.
    const bool own = parent ? setExpanded(expand) : false;
    bool any = false;
    for (TLDLineTree* c : children)
        any = c->setExpandedRecursive(expand) || any;
    return own || any;
}

int TLDLineTree::getPath(std::vector<TLDLineBase*>& out, bool topOnly) const {
    out.clear();
    // Collected from the bottom up and then reversed. The root has no line and is left out, so its
    // own path is empty.
    for (const TLDLineTree* n = this; n && n->parent; n = n->parent)
        out.push_back(n->line);
    std::reverse(out.begin(), out.end());
    if (topOnly && out.size() > 1)
        out.resize(1);
    return int(out.size());
}

bool TLDLineTree::isShownHidden(int key, const TLDSubFile* nest) {
    // The cache depends on key alone, so a different nest needs a new key to be taken into
    // account.
    if (key == hiddenKey)
        return hiddenCached;
    bool hidden = false;
    for (const TLDLineTree* n = this; n && n->parent && !hidden; n = n->parent) {
        const TLDLineBase* l = n->line;
        if (!l)
            continue;
        // A row is hidden as soon as its own line or one above it is. Bit 2 of visibility counts
        // for lines of nest, bit 1 for the others: with visibility 1 a line is hidden inside nest
        // but shown elsewhere.
        if (l->hideStamp == key)
            hidden = true;
        else if (l->getSubFile() == nest)
            hidden = (l->visibility & 2) == 0;
        else
            hidden = (l->visibility & 1) == 0;
    }
    hiddenKey = key;
    hiddenCached = hidden;
    return hidden;
}
