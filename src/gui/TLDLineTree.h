// The expandable line tree behind a source window: the root stands for a subfile, every other
// node for one line; a reference line's node holds the lines of the subfile it references as
// its children, built only while the node is expanded. Nodes keep their subtree (and so their
// expansion) as long as their line stays in the subfile, however the lines around it change.
//
// GUI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class TLDLineBase;
class TLDSubFile;

class TLDLineTree {
public:
    // A root for the subfile: expanded, step 0, depth 0.
    explicit TLDLineTree(TLDSubFile* subFile);
    // A child node of parent for the line: collapsed, depth counted from the parent chain.
    TLDLineTree(TLDLineTree* parent, TLDLineBase* line, int step);
    ~TLDLineTree();
    TLDLineTree(const TLDLineTree&) = delete;
    TLDLineTree& operator=(const TLDLineTree&) = delete;

    // Brings the children in line with the subfile's lines; with expandAll every node below
    // becomes expanded. A node whose subfile is already on its ancestor path gets no children.
    void refreshChildren(bool expandAll);
    // False when nothing changes or the node cannot be opened.
    bool setExpanded(bool expand);
    bool setExpandedRecursive(bool expand);
    // The lines from the root's child down to this node (only the root's child with topOnly);
    // answers how many.
    int getPath(std::vector<TLDLineBase*>& out, bool topOnly) const;
    // Whether the row is drawn in the hidden colour for the hidden-line revision key, nest
    // being the subfile the session edits.
    bool isShownHidden(int key, const TLDSubFile* nest);

    bool isRoot() const { return parent == nullptr; }
    // The subfile whose lines the children are: the root's, or the one the line references
    // when it is editable; null otherwise.
    TLDSubFile* childSubFile() const;
    // The line can be opened: a reference to an editable (model-level, loaded) subfile.
    bool canExpand() const;
    TLDSubFile* rootSubFile() const { return parent ? nullptr : subFile_; }
    int childCount() const { return int(children.size()); }
    TLDLineTree* child(int i) const { return children[size_t(i)]; }

    TLDLineTree* parent = nullptr;
    TLDLineBase* line = nullptr;         // null for the root
    std::vector<TLDLineTree*> children;  // owned
    int depth = 0;
    int step = 0;
    int hiddenKey = -2;
    int textWidth = -1;  // cached width of the row's text; -1 when not measured
    bool expanded = false;
    bool hiddenCached = false;

private:
    // Whether sub is the subfile of this node or of one of its ancestors.
    bool onAncestorPath(const TLDSubFile* sub) const;
    void deleteChildren();

    TLDSubFile* subFile_ = nullptr;  // the root's subfile
};
