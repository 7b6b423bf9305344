// The mesh instances of one model view, filed for drawing: every placement of a prepared mesh
// is one item {mesh, absolute matrix, colour that stands for code 16}; all items of one mesh in
// one list kind share a group, so the drawing code sets up a mesh's arrays once per group.
// Items whose faces are transparent (alpha below 1) are also listed for the depth-sorted
// transparent pass; subfiles that cannot be drawn as meshes (loading, missing, failed) are
// placeholder items. CPU only; render/gl/TRenderListPainter draws it.
//
// Items and groups are pooled: clear() keeps every allocation, so rebuilding a list of the same
// size and drawing it again allocate nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "foundation/TMatrix.h"
#include "foundation/TVector.h"

class TLDLineBase;
class TLDrawColor;
class TLDSubFile;
class TRenderMesh;

// List kinds: untextured faces, textured faces, edge lines, conditional lines.
enum TDrawListKind : int { dlkFaces = 0, dlkTexturedFaces = 1, dlkEdges = 2, dlkConEdges = 3 };
constexpr int drawListKindCount = 4;

struct TDrawListItem {
    const TRenderMesh* mesh = nullptr;  // null for a placeholder
    int placeholderKind = -1;           // TPlaceholderKind of render/TRenderLists.h
    const TLDLineBase* line = nullptr;  // the top-level reference line that placed the item
    TMatrix matrix;                     // absolute, in the model's space
    const TLDrawColor* color = nullptr; // stands for colour 16; null: the drawing code's default
    TMatrix finalMatrix;                // matrix times the view matrix (updateInstances)
    float depth = 0;                    // eye-space z of the centre of the mesh's box
    bool visible = true;                // inside the view frustum
    bool edgesVisible = true;           // nearer than the edge distance limit
    bool ghosted = false;               // drawn stippled, never split by transparency
    bool transparent = false;           // has faces whose colour has alpha below 1
    int highlight = 0;                  // 0 plain, 1 selected, -1 hot
};

struct TDrawListGroup {
    const TRenderMesh* mesh = nullptr;
    std::vector<TDrawListItem*> items;
};

class TRenderDrawList {
public:
    TRenderDrawList() = default;
    TRenderDrawList(const TRenderDrawList&) = delete;
    TRenderDrawList& operator=(const TRenderDrawList&) = delete;

    // Empties the lists, keeping every pooled item and group.
    void clear();
    TDrawListItem* addMesh(const TRenderMesh* mesh, const TMatrix& matrix, const TLDrawColor* color,
                           const TLDLineBase* line);
    TDrawListItem* addPlaceholder(int kind, const TMatrix& matrix, const TLDLineBase* line);

    // Final matrices under the view matrix, frustum visibility under view x projection (each
    // mesh's box), the edge distance limit (0: none) and the transparent items sorted farthest
    // first. Allocates nothing.
    void updateInstances(const TMatrix& view, const TMatrix& projection, float edgeMaxDepth);

    int itemCount() const { return itemsUsed_; }
    TDrawListItem& item(int i) { return *items_[size_t(i)]; }
    int groupCount(int kind) const { return groupsUsed_[kind]; }
    TDrawListGroup& group(int kind, int i) { return *groups_[kind][size_t(i)]; }
    const std::vector<TDrawListItem*>& transparentItems() const { return transparent_; }
    const std::vector<TDrawListItem*>& placeholderItems() const { return placeholders_; }
    bool empty() const { return itemsUsed_ == 0; }

    // The list must be rebuilt before the next frame (a line it may point at went away, a mesh
    // was re-prepared). Set by its owner; clear() resets it.
    bool stale = true;

private:
    TDrawListItem* newItem();
    void file(TDrawListItem* item, int kind);

    std::vector<std::unique_ptr<TDrawListItem>> items_;
    int itemsUsed_ = 0;
    std::vector<std::unique_ptr<TDrawListGroup>> groups_[drawListKindCount];
    int groupsUsed_[drawListKindCount] = {0, 0, 0, 0};
    std::unordered_map<const TRenderMesh*, int> groupOf_[drawListKindCount];
    std::vector<TDrawListItem*> transparent_;
    std::vector<TDrawListItem*> placeholders_;
};

// Fills the list with the model's content: every reference line (recursively through subfiles
// that have no mesh of their own) whose subfile has a prepared mesh becomes an item under its
// absolute matrix and colour (16 inherits the placing colour, mainColor at the top); a subfile
// still loading or preparing, missing or failed becomes a placeholder. Suppressed lines are
// skipped; a reference nested deeper than the document's limit or back into the current path
// ends there. Answers whether every reference found a mesh (false while parts load).
bool fillDrawList(TRenderDrawList& list, const TLDSubFile* model, const TLDrawColor* mainColor);
