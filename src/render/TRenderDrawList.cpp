/*
 * Turns a model's tree of references into a flat list of mesh and placeholder items, then updates
 * those items for a view. fillDrawList empties the list and walks the lines; each mesh found takes
 * one pooled item, whose pointer is filed in a group for every list kind the mesh has content for.
 * updateInstances has to run after a fill and again whenever the view changes, because it sets the
 * final matrices, depths, visibility and the order of the transparent items.
 */
#include "render/TRenderDrawList.h"

#include <algorithm>

#include "ldraw/library/TLDrawColor.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/TRenderFrustum.h"
#include "render/TRenderMesh.h"
#include "render/TSubFileRenderPrep.h"

namespace {

// Placeholder kinds of load states (see TPlaceholderKind).
int placeholderFor(TLDLoadState state) {
    switch (state) {
        case lsLoading: return 0;
        case lsNeedsPrep:
        case lsInPrep: return 1;
        case lsMissing: return 2;
        case lsLoadFailed: return 3;
        case lsPrepFailed: return 4;
        default: return 1;
    }
}

// Polygons of group 1 count whatever the colour; those of group 2 count only under a transparent
// placing colour, and a null colour counts as opaque. One mesh can thus be transparent in one
// placement and not in another.
bool hasTransparentFaces(const TRenderMesh& mesh, const TLDrawColor* color) {
    for (int textured = 0; textured < 2; ++textured) {
        if (mesh.hasPolygons(textured != 0, 1))
            return true;
        if (mesh.hasPolygons(textured != 0, 2) && color && color->isTransparent())
            return true;
    }
    return false;
}

struct WalkFrame {
    const TLDSubFile* subFile;
    TMatrix matrix;
    const TLDrawColor* color;
    const TLDLineBase* topLine;
};

bool walk(TRenderDrawList& list, const WalkFrame& frame, std::vector<const TLDSubFile*>& path) {
    bool complete = true;
    const TLDSubFile* s = frame.subFile;
    for (int i = 0; i < s->lineCount(); ++i) {
        TLDLineBase* line = s->lineAt(i);
        if (!line || line->getCategory() != lcRef || line->getTextState() == tsSuppressed)
            continue;
        const TLDSubFile* target = line->getRefSubFile();
        const TMatrix* local = line->getMatrix();
        if (!target || !local)
            continue;
        // Points are row vectors, so the line's own matrix comes first and the parent's second;
        // swapped, nested parts would land in the wrong place.
        const TMatrix matrix = *local * frame.matrix;
        const TLDrawColor* lineColor = line->getColor();
        const TLDrawColor* color = lineColor && lineColor->code() != 16 ? lineColor : frame.color;
        const TLDLineBase* top = frame.topLine ? frame.topLine : line;
        if (const TRenderMesh* mesh = renderMeshOf(target)) {
            // A mesh still being prepared is not listed; the load state below decides what happens
            // to its target instead.
            if (!mesh->preparing()) {
                list.addMesh(mesh, matrix, color, top);
                continue;
            }
        }
        const TLDLoadState state = target->loadState();
        const bool failed = state == lsMissing || state == lsLoadFailed || state == lsPrepFailed;
        const bool model = !failed && state != lsLoading && target->isModelLevel();
        if (!model) {
            // A part that prepared to nothing draws nothing; one not there yet, or failed, is a
            // placeholder, and only the waiting ones leave the list incomplete.
            if (state != lsReady) {
                list.addPlaceholder(placeholderFor(state), matrix, top);
                complete = complete && failed;
            }
            continue;
        }
        // The path holds the chain from the model down to here, so a file that refers back to
        // itself through another (A, B, A) stops at the second A, while the same file used twice
        // side by side is walked both times.
        if (int(path.size()) >= TLDSubFile::kMaxReferenceDepth ||
            std::find(path.begin(), path.end(), target) != path.end())
            continue;
        path.push_back(target);
        // The recursive call stands left of && so that it runs even when complete is already
        // false; otherwise one loading part would hide the submodels after it.
        complete = walk(list, WalkFrame{target, matrix, color, top}, path) && complete;
        path.pop_back();
    }
    return complete;
}

}  // namespace

void TRenderDrawList::clear() {
    itemsUsed_ = 0;
    for (int k = 0; k < drawListKindCount; ++k) {
        for (int g = 0; g < groupsUsed_[k]; ++g)
            groups_[k][size_t(g)]->items.clear();
        groupsUsed_[k] = 0;
        groupOf_[k].clear();
    }
    transparent_.clear();
    placeholders_.clear();
    stale = false;
}

// Items are allocated one by one, so the pointers held by groups and lists survive growth of the
// pool. A reused item is reset to its defaults, or an old highlight or mesh would show through.
TDrawListItem* TRenderDrawList::newItem() {
    if (size_t(itemsUsed_) == items_.size())
        items_.push_back(std::make_unique<TDrawListItem>());
    TDrawListItem* item = items_[size_t(itemsUsed_++)].get();
    *item = TDrawListItem();
    return item;
}

void TRenderDrawList::file(TDrawListItem* item, int kind) {
    auto found = groupOf_[kind].find(item->mesh);
    int index;
    if (found != groupOf_[kind].end()) {
        index = found->second;
    } else {
        index = groupsUsed_[kind]++;
        if (size_t(index) == groups_[kind].size())
            groups_[kind].push_back(std::make_unique<TDrawListGroup>());
        // A pooled group may still name the mesh of an earlier fill.
        groups_[kind][size_t(index)]->mesh = item->mesh;
        groupOf_[kind].emplace(item->mesh, index);
    }
    groups_[kind][size_t(index)]->items.push_back(item);
}

TDrawListItem* TRenderDrawList::addMesh(const TRenderMesh* mesh, const TMatrix& matrix, const TLDrawColor* color,
                                        const TLDLineBase* line) {
    TDrawListItem* item = newItem();
    item->mesh = mesh;
    item->matrix = matrix;
    item->color = color;
    item->line = line;
    if (mesh->untexturedPolyGroups() > 0)
        file(item, dlkFaces);
    if (mesh->texturedPolyGroups() > 0)
        file(item, dlkTexturedFaces);
    if (mesh->lineGroups() > 0)
        file(item, dlkEdges);
    if (mesh->conLineGroups() > 0)
        file(item, dlkConEdges);
    item->transparent = hasTransparentFaces(*mesh, color);
    if (item->transparent)
        transparent_.push_back(item);
    return item;
}

TDrawListItem* TRenderDrawList::addPlaceholder(int kind, const TMatrix& matrix, const TLDLineBase* line) {
    TDrawListItem* item = newItem();
    item->placeholderKind = kind;
    item->matrix = matrix;
    item->line = line;
    placeholders_.push_back(item);
    return item;
}

void TRenderDrawList::updateInstances(const TMatrix& view, const TMatrix& projection, float edgeMaxDepth) {
    for (int i = 0; i < itemsUsed_; ++i) {
        TDrawListItem& item = *items_[size_t(i)];
        item.finalMatrix.mul(item.matrix, view);
        TVec3 centre(0, 0, 0);
        if (item.mesh && item.mesh->bounds().valid) {
            const TBoundBox& box = item.mesh->bounds();
            centre = TVec3((box.min.x + box.max.x) / 2, (box.min.y + box.max.y) / 2, (box.min.z + box.max.z) / 2);
            item.visible = TRenderFrustum::fromClipMatrix(item.finalMatrix * projection).boxMayBeInside(box.min, box.max);
        } else {
            item.visible = item.mesh == nullptr || item.mesh->vertexCount() > 0 || item.mesh->lineVertexCount() > 0;
        }
        centre.transform(item.finalMatrix);
        item.depth = centre.z;
        // Depth is negative in front of the eye: with a limit of 1000, a depth of -1200 hides the
        // edges and -800 keeps them. The distance is measured to the box centre, not its nearest
        // point.
        item.edgesVisible = edgeMaxDepth <= 0 || -item.depth <= edgeMaxDepth;
    }
    // Farthest first: eye space looks down -z.
    std::sort(transparent_.begin(), transparent_.end(),
              [](const TDrawListItem* a, const TDrawListItem* b) { return a->depth < b->depth; });
}

bool fillDrawList(TRenderDrawList& list, const TLDSubFile* model, const TLDrawColor* mainColor) {
    list.clear();
    if (!model)
        return true;
    std::vector<const TLDSubFile*> path{model};
    return walk(list, WalkFrame{model, TMatrix(), mainColor, nullptr}, path);
}
