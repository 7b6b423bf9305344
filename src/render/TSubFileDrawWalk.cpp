/*
 * Recurses through reference lines, either filling the helper's lists or uniting boxes. Each
 * public walk starts a fresh WalkPath and passes it down by reference, while matrix and colour are
 * combined anew at every reference. The load state is looked at before any line, because a subfile
 * may still belong to a worker. Results travel back up as a bool: a false from one reference is
 * remembered, but its siblings are still walked. drawContent turns to drawOverlay when the
 * helper's own subfile is shown as one mesh in an editing view.
 */
#include "render/TSubFileDrawWalk.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "foundation/TBoundVolume.h"
#include "foundation/TLogManager.h"
#include "foundation/TMatrix.h"
#include "ldraw/library/TLDrawColor.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDRefLine.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/TPathHandleDrawing.h"
#include "render/TRenderLists.h"
#include "render/TSnapInfoDrawing.h"
#include "render/TSubFileRenderPrep.h"

namespace {

// The subfiles entered on the way down; a reference back into one of them is not followed.
struct WalkPath {
    // Holds the current chain only, not everything visited, so siblings may refer to the same
    // subfile repeatedly.
    std::vector<const TLDSubFile*> subFiles;
    bool cutReported = false;

    // On false nothing was pushed, so the caller must return without calling leave.
    bool enter(const TLDSubFile* s) {
        if (int(subFiles.size()) >= TLDSubFile::kMaxReferenceDepth ||
            std::find(subFiles.begin(), subFiles.end(), s) != subFiles.end()) {
            // One message per walk is enough; a subfile used many times would otherwise repeat it
            // at every cut.
            if (!cutReported)
                logMessage(defaultLog(), logLevelError, "A reference to \"%s\" closes a cycle or nests too deep; "
                                       "it is not drawn.",
                           s->subFileName().toUtf8().c_str());
            cutReported = true;
            return false;
        }
        subFiles.push_back(s);
        return true;
    }
    void leave() { subFiles.pop_back(); }
};

// Cycle check first; answers whether the subfile was found free of cycles.
bool checkedRefs(TLDSubFile& s) { return s.refsChecked() || s.checkCircularRefs(); }

void requestPrepIfNeeded(TLDSubFile& s) {
    // Only this state asks for work, so a subfile already in preparation is not requested again.
    if (s.loadState() == lsNeedsPrep)
        if (TLDLibraryLink* lib = ldservices::library())
            lib->requestPrep(&s);
}

// The skip rules shared by the draw walks; root: the line belongs to the helper's root subfile.
bool skipLine(const TLDLineBase& line, const TLDSubFileRenderHelper& helper, bool root) {
    if (line.getTextState() != tsParsed)
        return true;
    if (helper.options().animationMode && !line.renderFlag)
        return true;
    if (helper.hiddenStamp() != -2 && line.hideStamp == helper.hiddenStamp())
        return true;
    if (helper.excludedTag() >= 0 && line.excludeTag == helper.excludedTag())
        return true;
    // A visibility of 2 shows a line only in the editing view's own subfile, 1 only elsewhere, and
    // 3 in both.
    const int bit = root && helper.editorView() ? 2 : 1;
    return (line.visibility & bit) == 0;
}

// Markers at every level; snap metas of the helper's own subfile (drawn when the editing option
// asks for them, see TSnapInfoDrawing); the handles of the generated part an editing view edits.
bool isOverlayItem(const TLDLineBase& line, bool root, const TLDSubFileRenderHelper& helper) {
    return line.hasMarker() || (root && isPlacedSnapMeta(line)) ||
           (root && isPathHandleMeta(line) && helper.handlesShown(line.getSubFile()));
}

// only: at the root subfile, the lines to walk (null: all).
using TLineSet = std::unordered_set<const TLDLineBase*>;
bool drawContent(TLDSubFile& s, TLDSubFileRenderHelper& helper, const TMatrix* matrix, const TLDrawColor* color,
                 WalkPath& path, const TLineSet* only = nullptr);

bool drawOverlay(TLDSubFile& s, TLDSubFileRenderHelper& helper, const TMatrix* matrix, const TLDrawColor* color,
                 WalkPath& path) {
    if (s.loadState() <= lsLoading)
        return false;
    // A cut reference counts as done: waiting would not make it drawable.
    if (!path.enter(&s))
        return true;
    bool ok = true;
    const bool root = &s == helper.subFile();
    // Walked from the end: a SNAP_CLEAR clears the snap metas before it.
    std::vector<int32_t> clearedIds;
    for (int i = s.lineCount() - 1; i >= 0; --i) {
        TLDLineBase* line = s.lineAt(i);
        if (skipLine(*line, helper, root))
            continue;
        // This comes after skipLine, so a skipped SNAP_CLEAR clears nothing.
        if (root && noteSnapClear(*line, clearedIds))
            continue;
        TLDSubFile* target = line->isSubFileRef() ? line->getRefSubFile() : nullptr;
        const bool overlay = isOverlayItem(*line, root, helper) && !(root && snapMetaCleared(*line, clearedIds));
        if (!overlay && !target)
            continue;
        helper.enterLine(line, false);
        // An overlay item that is also a reference is added and not followed here; drawContent
        // follows the reference instead.
        if (overlay) {
            helper.addMetaItem(line, matrix);
        } else {
            const TMatrix placed = placedMatrix(*line, matrix);
            if (!drawOverlay(*target, helper, &placed, effectiveColor(*line, color), path))
                ok = false;
        }
        helper.leaveLine(line);
    }
    path.leave();
    return ok;
}

bool drawContent(TLDSubFile& s, TLDSubFileRenderHelper& helper, const TMatrix* matrix, const TLDrawColor* color,
                 WalkPath& path, const TLineSet* only) {
    const bool root = &s == helper.subFile();
    // Noted before the state is examined, so subfiles that are not ready yet are reported as
    // reached too.
    if (!root)
        helper.noteReached(&s);
    const TLDLoadState state = s.loadState();
    if (state <= lsLoading) {
        // The file belongs to its loading worker: only its placeholder is drawn.
        helper.addPlaceholder(statePlaceholder(s), matrix);
        return false;
    }
    if (state == lsPrepFailed || state == lsLoadFailed || state == lsMissing) {
        helper.addPlaceholder(statePlaceholder(s), matrix);
        // These states are final, so the placeholder is the complete drawing and the answer is
        // true.
        return true;
    }
    // A subfile in preparation belongs to its worker: nothing of it is read or checked.
    if (!s.refsChecked() && state != lsInPrep)
        checkedRefs(s);
    if (state == lsNeedsPrep || state == lsInPrep) {
        helper.addPlaceholder(statePlaceholder(s), matrix);
        requestPrepIfNeeded(s);
        return false;
    }
    // A generator without a mesh falls through to the line walk, whereas a mesh-level subfile
    // without one adds nothing and still counts as drawn.
    if (s.isMeshLevel() || (s.generator() && renderMeshOf(&s))) {
        if (TRenderMesh* mesh = renderMeshOf(&s))
            helper.addMesh(mesh, matrix, color);
        // Markers of a part being edited are shown with it.
        if (&s == helper.subFile() && helper.editorView())
            return drawOverlay(s, helper, matrix, color, path);
        return true;
    }
    if (!path.enter(&s))
        return true;
    bool ok = true;
    // The limit counts steps of the root only; referenced subfiles are drawn whole.
    const int limit = root ? helper.stepLimit() : 0;
    int step = 1;
    // The snap metas a SNAP_CLEAR after them clears are not drawn.
    TLineSet cleared;
    // This walk runs forwards and would meet a SNAP_CLEAR too late, so the cleared metas are
    // collected beforehand.
    if (root && helper.editorView())
        clearedSnapMetas(s, [&](const TLDLineBase& line) { return skipLine(line, helper, true); }, cleared);
    for (int i = 0; i < s.lineCount(); ++i) {
        TLDLineBase* line = s.lineAt(i);
        // With a limit of 2, the first step end raises step to 2 and the walk goes on; the second
        // raises it to 3 and stops. Counting comes before the filters below, so step ends of
        // unlisted or hidden lines count as well.
        if (limit > 0 && line->getTextState() == tsParsed && line->endsStep() && ++step > limit)
            break;
        if (root && only && only->count(line) == 0)
            continue;
        if (skipLine(*line, helper, root))
            continue;
        TLDSubFile* target = line->isSubFileRef() ? line->getRefSubFile() : nullptr;
        const bool overlay = isOverlayItem(*line, root, helper) && helper.editorView() && cleared.count(line) == 0;
        if (!target && !overlay)
            continue;
        // Set at the root only, so it stays on the same root line while the content below is
        // walked.
        if (root)
            helper.setWalkRoot(line);
        helper.enterLine(line, true);
        if (target) {
            const TMatrix placed = placedMatrix(*line, matrix);
            // The line list is not passed on: everything below a listed reference is walked.
            if (!drawContent(*target, helper, &placed, effectiveColor(*line, color), path))
                ok = false;
        } else {
            helper.addMetaItem(line, matrix);
        }
        helper.leaveLine(line);
    }
    path.leave();
    return ok;
}

bool calcBounds(TLDSubFile& s, TBoundBox& box, const TMatrix* matrix, int stepLimit, intptr_t excludedTag,
                const TLDSubFile* context, WalkPath& path) {
    // Cleared first, so every early return leaves either an empty box or the one just set.
    box.clear();
    const TLDLoadState state = s.loadState();
    const bool final = state == lsPrepFailed || state == lsLoadFailed || state == lsMissing;
    if (state > lsLoading && state != lsInPrep && !s.refsChecked())
        checkedRefs(s);
    if (const TRenderPlaceholder* placeholder = statePlaceholder(s)) {
        box.setTransformedBox(&placeholder->box, matrix ? *matrix : TMatrix());
        // A failed subfile's placeholder is final only once its references have been checked; in
        // other states the box may still change.
        return final && s.refsChecked();
    }
    const TRenderMesh* mesh = renderMeshOf(&s);
    if (s.isMeshLevel() || (s.generator() && mesh)) {
        if (mesh)
            box.setTransformedBox(&mesh->bounds(), matrix ? *matrix : TMatrix());
        return true;
    }
    if (!path.enter(&s))
        return true;
    // The top subfile becomes the context and is handed down, so nested levels do not take
    // themselves for it.
    if (!context)
        context = &s;
    bool ok = true;
    int step = 1;
    // Reused for each reference, as the nested call clears it before filling it.
    TBoundBox part;
    for (int i = 0; i < s.lineCount(); ++i) {
        TLDLineBase* line = s.lineAt(i);
        if (line->getTextState() != tsParsed)
            continue;
        if (line->endsStep()) {
            if (stepLimit > 0 && ++step > stepLimit)
                break;
            continue;
        }
        TLDSubFile* target = line->isSubFileRef() ? line->getRefSubFile() : nullptr;
        if (!target)
            continue;
        // Visibility is considered only together with an excluded tag; with a negative tag,
        // invisible lines are measured too.
        if (excludedTag >= 0) {
            const int bit = &s == context ? 2 : 1;
            if (line->excludeTag == excludedTag || (line->visibility & bit) == 0)
                continue;
        }
        const TMatrix placed = placedMatrix(*line, matrix);
        // The step limit passed down is 0, so referenced content is measured in full.
        if (!calcBounds(*target, part, &placed, 0, excludedTag, context, path))
            ok = false;
        box.addBox(&part);
    }
    path.leave();
    return ok;
}

}  // namespace

TMatrix placedMatrix(TLDLineBase& ref, const TMatrix* outer) {
    const TMatrix* own = ref.getMatrix();
    if (!own)
        return outer ? *outer : TMatrix();
    // The line's own matrix applies first: a shift by 10 under an outer scale of 2 takes 0 to 20,
    // while the reverse order would give 10.
    return outer ? *own * *outer : *own;
}

const TLDrawColor* effectiveColor(const TLDLineBase& ref, const TLDrawColor* inherited) {
    if (ref.getLineKind() == lkSubFile) {
        const auto& r = static_cast<const TLDRefLine&>(ref);
        // A code without a colour object inherits as well, so the result is null only when the
        // inherited colour is.
        if (r.colorCode() == 16 || r.colorCode() == 24 || !r.colorObj())
            return inherited;
        return r.colorObj();
    }
    const TLDrawColor* own = ref.getColor();
    return own ? own : inherited;
}

bool drawSubFileContent(TLDSubFile& subFile, TLDSubFileRenderHelper& helper, const TMatrix* matrix,
                        const TLDrawColor* color) {
    WalkPath path;
    return drawContent(subFile, helper, matrix, color, path);
}

bool drawSubFileLines(TLDSubFile& subFile, TLDSubFileRenderHelper& helper, const TLDrawColor* color,
                      const std::unordered_set<const TLDLineBase*>& lines) {
    WalkPath path;
    // The list takes effect only if subFile is the helper's own subfile; for another one the whole
    // content would be drawn.
    return drawContent(subFile, helper, nullptr, color, path, &lines);
}

bool drawSubFileOverlay(TLDSubFile& subFile, TLDSubFileRenderHelper& helper, const TMatrix* matrix,
                        const TLDrawColor* color) {
    WalkPath path;
    return drawOverlay(subFile, helper, matrix, color, path);
}

bool calcSubFileBounds(TLDSubFile& subFile, TBoundBox& box, const TMatrix* matrix, int stepLimit,
                       intptr_t excludedTag, const TLDSubFile* context) {
    WalkPath path;
    return calcBounds(subFile, box, matrix, stepLimit, excludedTag, context, path);
}
