/*
 * Decides whether back faces of a part may be culled, in two passes that meet in the data stored
 * on subfiles and lines. The first pass runs a small state machine over one subfile's lines, sets
 * its certification value and stamps winding and inversion on its references, triangles and quads.
 * The second starts at a top subfile and follows the references, combining matrices and those
 * inversion stamps into a winding mode for each subfile entered. It reads what the first pass
 * wrote, so the check has to be done before the walk. In both passes a doubt switches culling off
 * and reading goes on.
 */
#include "ldraw/model/TLDSubFileBfc.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_set>

#include "foundation/TLogManager.h"
#include "ldraw/meta/TLDBFCMetaLine.h"
#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/model/TLDGeometryLines.h"
#include "ldraw/model/TLDRefLine.h"
#include "ldraw/model/TLDSubFile.h"
#include "foundation/TShownPath.h"

namespace {

// Relies on the enum order: every category from lcRef through lcCondLine counts as render content.
bool isRenderLine(const TLDLineBase* line) { return line->getCategory() >= lcRef && line->getCategory() <= lcCondLine; }

// A subfile entered by the culling walk with its accumulated matrix and inversion; both are
// left out when nothing is handed over, as the culling decision depends on the subfile alone.
struct EnteredKey {
    EnteredKey(const TLDSubFile* s, const TMatrix& matrix, bool invert, bool withState)
        : s(s), invert(withState && invert) {
        // Without state the matrix is zeroed, not left unset, because equality and hash read all
        // its bytes. Keys then differ by subfile alone.
        if (withState)
            std::memcpy(m, matrix.m, sizeof m);
        else
            std::memset(m, 0, sizeof m);
    }
    // Matrices are compared bit for bit, in step with the hash over the same bytes. Values such as
    // 0.0 and -0.0 therefore count as different, which costs at most a repeated walk.
    bool operator==(const EnteredKey& o) const {
        return s == o.s && invert == o.invert && std::memcmp(m, o.m, sizeof m) == 0;
    }
    const TLDSubFile* s;
    bool invert;
    double m[4][4];
};

struct EnteredKeyHash {
    size_t operator()(const EnteredKey& k) const {
        uint64_t h = 1469598103934665603ull ^ reinterpret_cast<uintptr_t>(k.s) ^ (k.invert ? 1 : 0);
        const auto* bytes = reinterpret_cast<const unsigned char*>(k.m);
        // Only the matrix bytes are run through the loop; hashing the whole struct would also read
        // the padding after the bool, which can differ between equal keys.
        for (size_t i = 0; i < sizeof k.m; ++i)
            h = (h ^ bytes[i]) * 1099511628211ull;
        return size_t(h);
    }
};

}  // namespace

// ---------------------------------------------------------------- TLDBfcCheck

TLDBfcCheck::TLDBfcCheck(TLDSubFile* subFile, TLogSink* log) : subFile(subFile), log(log) {
    if (subFile)
        subFile->setBfcCertify(0);
}

// Leaves a waiting INVERTNEXT alone. The GENERATED line that triggers the restart goes through
// takePending next and cancels it there.
void TLDBfcCheck::restart() {
    state = stateStart;
    ccw = true;
    if (subFile)
        subFile->setBfcCertify(0);
}

void TLDBfcCheck::placementWarning() const {
    switch (state) {
    case stateStart:
        logIf(log, logLevelWarning, "First BFC related token must be CERTIFY, ignoring.");
        break;
    case stateRenderSeen:
        logIf(log, logLevelWarning,
             "BFC token encountered among render data, while no BFC information was present in the header, "
             "ignoring.");
        break;
    case stateNoCertify:
        logIf(log, logLevelWarning,
             "BFC token encountered among render data, while NOCERTIFY was present in the header, ignoring.");
        break;
    default:
        break;
    }
}

// Must run before takeLine for the same line: it sets invertNextRef, which takeLine stamps on the
// reference and then clears.
void TLDBfcCheck::takePending(TLDLineBase* line) {
    if (!line)
        return;
    if (line->getCategory() == lcRef) {
        invertNextRef = pendingInvert != nullptr;
        pendingInvert = nullptr;
        return;
    }
    if (line->getCategory() != lcMeta)
        return;  // geometry and empty lines leave an INVERTNEXT waiting
    switch (line->getMetaID()) {
    case metaBfcInvertNext:
        if (state != stateCertified)
            placementWarning();
        else if (pendingInvert)
            logIf(log, logLevelWarning, "Duplicate INVERTNEXT token, ignored.");
        else
            pendingInvert = line;
        break;
    case metaMLCadBgt:
        break;
    default:
        // Other BFC metas land here too, so INVERTNEXT, then a CLIP, then a reference gives a
        // reference that is not inverted.
        if (pendingInvert) {
            logIf(log, logLevelError, "Expected type 1 line after INVERTNEXT, inversion ignored.");
            pendingInvert = nullptr;
        }
        break;
    }
}

void TLDBfcCheck::takeLine(TLDLineBase* line) {
    if (!line)
        return;
    // Stamps are written in every state, also without certification. The winding in force changes
    // only while certified, so a subfile that never certifies gets counter-clockwise stamps
    // throughout.
    if (isRenderLine(line)) {
        if (state == stateStart)
            state = stateRenderSeen;
        // The category tells the class: only reference lines are lcRef, only triangles and
        // quads (surface lines) lcTriangle and lcQuad.
        if (line->getCategory() == lcRef) {
            auto* ref = static_cast<TLDRefLine*>(line);
            ref->bfcCCW = ccw;
            ref->bfcInvert = invertNextRef;
            invertNextRef = false;
        } else if (line->getCategory() == lcTriangle || line->getCategory() == lcQuad) {
            auto* surface = static_cast<TLDSurfaceLine*>(line);
            surface->winding = ccw ? wsCCW : wsCW;
            auto* quad = line->getCategory() == lcQuad ? static_cast<TLDQuadLine*>(line) : nullptr;
            bool corrected = quad && (quad->quadState == qsTwisted || quad->quadState == qsDegenerate ||
                                      quad->quadState == qsNonFlat);
            // Only the subfile's value drops to 0; the state stays certified, so later winding
            // metas still steer the stamps. A further CERTIFY does not raise the value again, as
            // it changes only ccw in that state.
            if (corrected && subFile && subFile->bfcCertify() != 0) {
                subFile->setBfcCertify(0);
                logIf(log, logLevelError, "Auto corrected quad prevents reliable culling, culling disabled for whole part.");
            }
        }
        return;
    }
    if (line->getCategory() != lcMeta)
        return;
    const TLDMetaID id = line->getMetaID();
    if (id != metaBfcCertify && id != metaBfcClip && id != metaBfcWinding)
        return;  // nothing else changes the state
    auto* bfc = dynamic_cast<TLDBFCMetaLine*>(line);
    if (!bfc)
        return;
    if (bfc->isCertify()) {
        // Any certify meta that names neither winding is handled as NOCERTIFY.
        const bool certify = bfc->bfcState == bfcCertifyCCW || bfc->bfcState == bfcCertifyCW;
        switch (state) {
        case stateStart:
            if (!certify) {
                state = stateNoCertify;
                break;
            }
            state = stateCertified;
            ccw = bfc->bfcState == bfcCertifyCCW;
            // The stored value is 0 for not certified, 1 for counter-clockwise and 2 for
            // clockwise. It keeps the winding of the first CERTIFY, even if a later meta changes
            // ccw.
            if (subFile)
                subFile->setBfcCertify(ccw ? 1 : 2);
            break;
        case stateRenderSeen:
            logIf(log, logLevelError, "BFCCertify token after render content, ignoring.");
            break;
        case stateCertified:
            if (certify) {
                ccw = bfc->bfcState == bfcCertifyCCW;
                break;
            }
            logIf(log, logLevelWarning,
                 "NOCERTIFY is not supported after a preceding CERTIFY, bfc will be disabled for this file.");
            state = stateNoCertify;
            if (subFile)
                subFile->setBfcCertify(0);
            break;
        default:
            placementWarning();
            break;
        }
    } else if (bfc->isClip()) {
        if (state != stateCertified) {
            placementWarning();
        } else if (bfc->bfcState == bfcClipCW) {
            ccw = false;
        } else if (bfc->bfcState == bfcClipCCW) {
            ccw = true;
        } else if (bfc->bfcState == bfcNoClip && subFile && subFile->bfcCertify() != 0) {
            subFile->setBfcCertify(0);
            logIf(log, logLevelWarning, "CLIP OFF not supported, culling disabled for whole part.");
        }
    } else if (bfc->isWinding()) {
        if (state != stateCertified)
            placementWarning();
        else
            ccw = bfc->isCCW();
    }
}

// Lines in other text states are skipped but still counted, so the logged number is the line's
// index plus one.
void checkSubFileBfc(TLDSubFile* subFile, TLogContext* log, bool fileLineNumbers) {
    if (!subFile)
        return;
    TLDBfcCheck check(subFile, log);
    if (log)
        log->lineOffset = fileLineNumbers && subFile->firstIndex() > 0 ? subFile->firstIndex() : 0;
    bool generatedSeen = false;
    for (int i = 0; i < subFile->lineCount(); ++i) {
        TLDLineBase* line = subFile->lineAt(i);
        if (!line || line->getTextState() != tsParsed)
            continue;
        if (log)
            log->line = i + 1;
        // Only the first GENERATED meta restarts. Lines before it keep the stamps they already
        // have, while the certification has to be declared anew after it.
        if (line->getMetaID() == metaGenerated && !generatedSeen) {
            generatedSeen = true;
            check.restart();
        }
        check.takePending(line);
        check.takeLine(line);
    }
    if (log)
        log->line = 0;
}

// ---------------------------------------------------------------- TLDCullingWalk

TLDCullingWalk::TLDCullingWalk(TLDSubFile* top, TLogSink* log)
    : top(top), log(log), culling(top && top->bfcCertify() != 0) {}

// Once culling is off, each further subfile gets wmAsStored, and nothing here turns it on again.
// Subfiles entered earlier keep the mode they were given, so the result is final only after the
// whole walk.
TLDWindingMode TLDCullingWalk::enterSubFile(TLDSubFile* s, const TMatrix& m, bool invert) {
    if (!culling || !s)
        return wmAsStored;
    // An uncertified subfile made only of references does no harm itself; its targets are judged
    // when they are entered.
    if (s->bfcCertify() == 0 && s->lineCount() > 0) {
        bool surfaces = false;
        for (int i = 0; i < s->lineCount() && !surfaces; ++i)
            surfaces = s->lineAt(i)->isValidSurface();
        if (surfaces) {
            culling = false;
            if (s == top)
                logIf(log, logLevelWarning, "Subfile has no BFC information, dual lighting will be used for it.");
            else if (logWanted(log, logLevelWarning))
                logMessage(log, logLevelWarning,
                           "Subfile BFC processing canceled due to dependency on subfile without BFC information, "
                           "caused by \"%s\". Dual lighting will be used for entire tree.",
                           shownPath(s->subFilePath()).c_str());
            return wmAsStored;
        }
    }
    // A mirroring matrix (negative determinant) and an inversion each flip the winding, so both
    // together cancel out. Determinant -1 with invert gives wmKeep; -1 without it, or 1 with it,
    // gives wmReverse.
    return (m.rotDeterminant() < 0) == invert ? wmKeep : wmReverse;
}

// Stricter quad states are left to the check, which also drops certification for degenerate and
// non-flat quads; here only a twisted one counts.
void TLDCullingWalk::quadMet(const TLDQuadLine* quad) {
    if (!culling || !quad || quad->quadState != qsTwisted)
        return;
    culling = false;
    if (quad->getSubFile() && logWanted(log, logLevelWarning))
        logMessage(log, logLevelWarning,
                   "Subfile BFC processing canceled due to twisted quad in subfile, caused by \"%s\". Dual lighting "
                   "will be used for entire tree.",
                   shownPath(quad->getSubFile()->subFilePath()).c_str());
}

// Reports the decision as it stands, so it belongs after the walk.
void TLDCullingWalk::finish() const {
    if (culling)
        logIf(log, logLevelInfo,
              "All recursive data has valid BFC information, part will be rendered with culling enabled.");
    else
        logIf(log, logLevelInfo, "Incomplete or missing BFC information, part will be rendered with dual lighting.");
}

void TLDCullingWalk::walk(const Visit& visit) {
    if (!top)
        return;
    // The walk keeps its own stack: reference chains may be nested deeper than the call stack allows.
    struct Frame {
        TLDSubFile* s;
        TMatrix m;
        bool invert;
        TLDWindingMode mode;
        int next;
        // The line count is read once, when the subfile is entered.
        int limit;
    };
    std::vector<Frame> stack;
    std::unordered_set<const TLDSubFile*> onPath;
    std::unordered_set<EnteredKey, EnteredKeyHash> entered;
    auto enter = [&](TLDSubFile* s, const TMatrix& m, bool invert) {
        // Tested before enterSubFile, so a repeated subfile is neither judged nor pushed again.
        if (!entered.insert(EnteredKey(s, m, invert, bool(visit))).second)
            return;
        onPath.insert(s);
        stack.push_back({s, m, invert, enterSubFile(s, m, invert), 0, s->getEditableCount()});
    };
    enter(top, TMatrix(), false);
    while (!stack.empty()) {
        // This reference dies when enter pushes a frame, since the vector may reallocate. Nothing
        // may use f after that call, which is why next is advanced beforehand.
        Frame& f = stack.back();
        if (f.next >= f.limit) {
            // Leaving the path allows the same subfile to be entered again elsewhere with another
            // matrix or inversion.
            onPath.erase(f.s);
            stack.pop_back();
            continue;
        }
        TLDLineBase* line = f.s->lineAt(f.next++);
        if (line->isValidSurface()) {
            if (auto* quad = dynamic_cast<TLDQuadLine*>(line))
                quadMet(quad);
            if (visit)
                visit(static_cast<TLDSurfaceLine*>(line), f.mode, f.m);
            continue;
        }
        if (line->getTextState() != tsParsed || line->getCategory() != lcRef)
            continue;
        auto* ref = static_cast<TLDRefLine*>(line);
        TLDSubFile* target = ref->getRefSubFile();
        // The path test is what ends reference cycles when visit is set: each round can accumulate
        // a new matrix, so the entered keys alone might never repeat.
        if (!target || target->loadState() == lsMissing || target->loadState() <= lsLoading || onPath.count(target) > 0)
            continue;
        // Inversions combine as an exclusive or: an inverted reference inside an inverted subfile
        // is back to not inverted. Mirroring is not added here, as enterSubFile reads it from the
        // accumulated matrix.
        enter(target, ref->matrix() * f.m, f.invert != ref->bfcInvert);
    }
}
