/*
 * Visits session lines depth first. walkSessionLines runs a Walker over the session's subfile, and
 * the recursion shares one path vector: a line is pushed, offered to the visitor, entered if it
 * references an edited subfile, then popped. The visitor gets that vector by reference, so it must
 * copy a path it wants to keep.
 */
#include "ldraw/model/TLDSessionWalk.h"

#include <algorithm>

#include "ldraw/model/TGeneratorBase.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

// A describing meta of the flexible part it stands in (the lines its generator reads).
bool describes(const TLDLineBase* line) {
    const TLDMetaID id = line->getMetaID();
    const TLDSubFile* s = line->getSubFile();
    const bool flexMeta =
        (id >= metaPathPoint && id <= metaPathLength) || (id >= metaSpringPoint && id <= metaSpringAnchor);
    return flexMeta && s && s->generator() && s->generator()->getContentType() != ckNone;
}

struct Walker {
    TLDLineVisitor& visitor;
    const TLDSessionWalk& w;
    std::vector<TLDLineBase*> path;
    std::vector<const TLDSubFile*> visited;

    bool accepts(TLDLineBase* line, bool top) const {
        if (!w.hideFilter)
            return line->isSceneItem() && line->isNumbered();
        if (w.snapClearAlways && line->getMetaID() == metaSnapClear)
            return true;
        if (!line->isSceneItem() || line->hideStamp == w.hideStamp)
            return false;
        if (!line->isObject() && !(w.describingMetas && describes(line)))
            return false;
        // The session's own lines are tested against visibility bit 2, lines of nested subfiles
        // against bit 1.
        return (line->visibility & (top ? 2 : 1)) != 0;
    }

    void walk(const TLDSubFile* current, int step) {
        if (w.collectSubFiles) {
            if (std::find(visited.begin(), visited.end(), current) != visited.end())
                return;
            visited.push_back(current);
        }
        const bool top = current == w.subFile;
        int limit = current->getEditableCount();
        if (top) {
            if (w.stepLimit >= 1 && w.stepLimit <= current->stepCount())
                limit = std::min(limit, current->getStepEndIndex(w.stepLimit));
            step = 1;
        }
        for (int i = 0; i < limit; ++i) {
            TLDLineBase* line = current->lineAt(i);
            if (line->getTextState() != tsParsed)
                continue;
            // Counted before the line is offered, so a STEP line reaches the visitor with the
            // number of the step after it. Nested lines keep the step of the reference that led to
            // them.
            if (top && line->getMetaID() == metaStep)
                ++step;
            if (!accepts(line, top))
                continue;
            path.push_back(line);
            TLDSubFile* ref = line->getRefSubFile();
            const bool editedRef = ref && ref->session() && !ref->isPartLevel() && visitor.entersRef(path);
            if (!(w.inPlace && editedRef))
                visitor.visit(path, step);
            // The depth bound ends the recursion when subfiles reference each other in a circle
            // and collectSubFiles is off.
            if ((w.inPlace || !top) && editedRef && path.size() <= size_t(TLDSubFile::kMaxReferenceDepth))
                walk(ref, step);
            path.pop_back();
        }
    }
};

}  // namespace

void walkSessionLines(TLDLineVisitor& visitor, const TLDSessionWalk& walk) {
    if (!walk.subFile)
        return;
    Walker walker{visitor, walk, {}, {}};
    walker.walk(walk.subFile, 1);
}
