// The cached bounds of a subfile: measured once and kept until a write makes them stale.
#include "foundation/TBoundVolume.h"
#include "ldraw/model/TGeneratorBase.h"
#include "ldraw/model/TLDChangeHook.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDPartMeasure.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

bool isFinalState(TLDLoadState state) {
    return state == lsPrepFailed || state == lsLoadFailed || state == lsMissing;
}

// What stands for the content when nobody measures render data: nothing has a box then.
TLDStandIn standInOf(const TLDSubFile& s, TBoundBox& out) {
    if (TLDPartMeasure* measure = ldservices::partMeasure())
        return measure->standInBounds(s, out);
    if (s.loadState() != lsReady)
        return siPlaceholder;
    if (s.isMeshLevel() || (s.generator() && s.renderData()))
        return siMesh;
    return siNone;
}

// A resolved reference: the subfile it places.
TLDSubFile* placedSubFile(const TLDLineBase& line) {
    return line.isSubFileRef() ? line.getRefSubFile() : nullptr;
}

}  // namespace

bool TLDSubFile::updateBounds() {
    if (measuring_)
        return false;  // entered again through a reference cycle not cut yet
    if (loadState_ > lsLoading && loadState_ != lsInPrep && !refsChecked_)
        checkCircularRefs();
    if (loadState_ == lsNeedsPrep)
        if (TLDLibraryLink* lib = ldservices::library())
            lib->requestPrep(this);
    ++boundsGeneration_;
    bounds_.clear();
    standIn_ = standInOf(*this, bounds_);
    if (standIn_ == siPlaceholder)
        return isFinalState(loadState_) && refsChecked_;
    const bool partInSession = session_ && sessionDocKind_ == dkPart;
    // A generated part adds its describing metas (handles, caps) to its mesh.
    const bool generatedComplete =
        standIn_ == siMesh && generator_ && generator_->getContentType() != ckNone ? generator_->getBounds(bounds_) : true;
    if (standIn_ == siMesh && !partInSession)
        return generatedComplete;
    // Model level: the boxes of the lines; a part edited in a session adds its markers and
    // references to its mesh.
    measuring_ = true;
    bool complete = true;
    std::vector<int32_t> clearedIds;
    for (int i = lineCount_ - 1; i >= 0; --i) {
        TLDLineBase* line = lineAt(i);
        if (line->getTextState() != tsParsed || line->boundsCleared(clearedIds) || !line->hasBounds())
            continue;
        if (standIn_ == siMesh && !line->boundedOnItsOwn() && !placedSubFile(*line))
            continue;
        const TBoundBox* box = nullptr;
        line->getBounds(box);
        if (box && box->valid)
            bounds_.addBox(box);
        if (line->boundsPending())
            complete = false;
    }
    measuring_ = false;
    return complete && generatedComplete;
}

bool TLDSubFile::refreshBounds() {
    if (!boundsStale_)
        return true;
    const bool complete = updateBounds();
    if (complete)
        boundsStale_ = false;
    return complete;
}

void TLDSubFile::markBoundsStale() {
    if (boundsStale_)
        return;
    boundsStale_ = true;
    // A file still loading belongs to its worker, and nothing uses it yet.
    if (!file_ || !file_->ready())
        return;
    if (TLDLibraryLink* lib = ldservices::library()) {
        std::vector<TLDSubFile*> users;
        lib->collectDependents(this, users);
        for (TLDSubFile* user : users)
            user->boundsStale_ = true;
    }
}

bool TLDSubFile::addPlacedBounds(TBoundBox& box, const TMatrix& m) {
    if (measuring_)
        return false;
    bool complete = refreshBounds();
    if (standIn_ != siNone) {
        box.addTransformedBox(&bounds_, m);
        return complete;
    }
    // Placed line by line, as the draw walk places the meshes: a box turned twice would grow.
    measuring_ = true;
    std::vector<int32_t> clearedIds;
    for (int i = lineCount_ - 1; i >= 0; --i) {
        TLDLineBase* line = lineAt(i);
        if (line->getTextState() != tsParsed || line->boundsCleared(clearedIds) || !line->hasBounds())
            continue;
        if (TLDSubFile* target = placedSubFile(*line)) {
            const TMatrix placed = *line->getMatrix() * m;
            if (!target->addPlacedBounds(box, placed))
                complete = false;
            continue;
        }
        TBoundBox own;
        line->getTransformedBounds(own, &m);
        if (own.valid)
            box.addBox(&own);
        if (line->boundsPending())
            complete = false;
    }
    measuring_ = false;
    return complete;
}

void TLDSubFile::noteBoundsWrite(const TLDChange& change) {
    // What the lookups through references find changes with the references and their mirror
    // and hints lines.
    const TLDMetaID meta = change.line ? change.line->getMetaID() : metaUnknown;
    if (!change.preview && (change.kind == ckInserted || change.kind == ckDetached || change.kind == ckRefName ||
                            change.kind == ckText || change.kind == ckMatrix || meta == metaMirrorInfo ||
                            meta == metaHints))
        renewLookups();
    switch (change.kind) {
    case ckInserted:
    case ckContent:
    case ckText:
    case ckMatrix:
    case ckPoints:
    case ckRefName:
        if (change.line)
            change.line->invalidateBounds();
        break;
    case ckDetached:
        break;
    default:
        return;  // colour, header and file writes leave every extent as it is
    }
    if (change.subFile)
        change.subFile->markBoundsStale();
}
