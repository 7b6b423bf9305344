// The analysis of a subfile after loading: one pass over its lines that classifies them,
// checks where metas stand and how often they occur, and decides the level, the part flags,
// the BFC certification, the TEXMAP blocks, the line links, the group definitions and the
// generator. Buffer exchange visibility is worked out here as well.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "foundation/TDynArray.h"
#include "foundation/TLogManager.h"
#include "foundation/TRect.h"
#include "ldraw/meta/TBufExchgMetaLine.h"
#include "ldraw/meta/TCommentMetaLine.h"
#include "ldraw/meta/TContentMetaLine.h"
#include "ldraw/meta/TGroupMetaLine.h"
#include "ldraw/meta/TLDFileTypeMetaLine.h"
#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/meta/TLDSimpleMetaLine.h"
#include "ldraw/meta/TLDTexMapMetaLine.h"
#include "ldraw/meta/TLDUserRefMetaLine.h"
#include "ldraw/model/TGeneratorBase.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDMpdSplit.h"
#include "ldraw/model/TLDRefLine.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"
#include "ldraw/model/TLDSubFileBfc.h"

namespace {

// Modes of the TEXMAP stack.
enum TTexMode : int { tmOutside = 0, tmStartBlock = 1, tmNextLine = 2, tmFallback = 3 };

// ptSubpart and ptSubPart are separate values, as are ptPrimitive48 and ptHiResPrimitive;
// takeFileType() lists both of each pair in the same case group, so a new value has to be added
// there as well or it falls into the default and leaves the level at 0.
enum TPartType : int {
    ptNone = 0, ptPart = 1, ptSubpart = 2, ptPrimitive = 3, ptPrimitive48 = 4, ptShortcut = 5, ptModel = 6,
    ptConfiguration = 7, ptFile = 8, ptSubmodel = 9, ptElement = 10, ptSubPart = 11, ptHiResPrimitive = 12,
    ptAlias = 13, ptCrossReference = 14
};

// A range test on the enum values: it holds as long as the path metas stay contiguous in TLDMetaID
// between metaPathPoint and metaPathLength. The spring test below relies on the same layout.
bool isPathMeta(TLDMetaID id) { return id >= metaPathPoint && id <= metaPathLength; }
bool isSpringMeta(TLDMetaID id) { return id >= metaSpringPoint && id <= metaSpringAnchor; }

// A header meta given more than once: only the first serves header updates.
void warnRepeatedHeaderMeta(TLogSink* log, int& count, const char* what) {
    // The counter belongs to the caller and is raised before the test, so the first meta brings it
    // to 1 silently and the second one warns. Setting it back to 0, as metaShadowOffset does,
    // makes the next meta count as a first one again.
    if (++count > 1)
        logIf(log, logLevelWarning, "Multiple %s meta's in subfile only the first will be used for header updates.",
              what);
}

// A header meta in the old form, switched to the current one.
void warnOldHeaderForm(TLogSink* log, const char* what) {
    logIf(log, logLevelWarning, "The header %s has the unofficial format, new format will be used upon first save.",
          what);
}

// A reference whose rotation part mirrors or scales.
bool scalesOrMirrors(const TLDRefLine* ref) {
    // A pure rotation has determinant 1 and a mirrored one is negative. The tolerance of 0.1
    // absorbs rounding in the file: a uniform scale of 1.03 gives about 1.093 and passes, while
    // 1.05 gives about 1.158 and counts as scaling.
    const double d = ref->matrix().rotDeterminant();
    return d < 0 || std::fabs(d - 1.0) > 0.1;
}

}  // namespace

// The state of one pass; nothing of it survives the pass.
class TLDSubFileAnalysis {
public:
    TLDSubFileAnalysis(TLDSubFile& s, TLogContext* log, bool fileLineNumbers)
        : s(s), log(log), fileLineNumbers(fileLineNumbers), bfc(&s, log) {
        texStack.reserve(1);
        // The bottom entry stands for "no TEXMAP open". popTex() refuses to remove it, so texTop()
        // can read the last entry without testing for an empty stack.
        texStack.add(tmOutside);
    }

    void run();

private:
    void start();
    void takeLine(int i, TLDLineBase* line);
    void closeHeader();
    bool takeTexMapOnly(TLDLineBase* line);
    void takeMeta(int i, TLDLineBase* line);
    void takeFileType(TLDLineBase* line);
    void takeTexMap(int i, TLDLineBase* line);
    void takeContent(TLDLineBase* line);
    void takeGenerated(int i, TLDLineBase* line);
    void takeGroupDef(TLDLineBase* line);
    void takePending(TLDLineBase* line);
    void takePendingGroupNxt(TLDLineBase* line);
    void takePendingTexNext(int i, TLDLineBase* line);
    void count(TLDLineBase* line);
    void startManagedGeometry();
    void resolveGroupRefs(TGroupRefMetaLineBase* ref);
    void finish();
    void takeDescription();
    void dropUnusedGroups();
    void renumberGroups();
    void renumberGroupsTo(const TDynArray<TGroupDefMetaLine*>& defs);
    void installGenerator();
    void decideLevel();

    // Refusing and dropping leave different marks. A refused line is passed over by the checks for
    // tsParsed, yet dropUnusedGroups() can take a refused GROUP_DEF duplicate back into use; a
    // suppressed one stays out.
    static void ignore(TLDLineBase* line) { line->textState = tsRefused; }
    static void drop(TLDLineBase* line) { line->setSuppressed(true, true, false); }
    int texTop() const { return texStack.last(); }
    void popTex() {
        if (texStack.count > 1)
            --texStack.count;
    }
    bool hasGeometry() const { return lines + triangles + quads + condLines > 0; }

    TLDSubFile& s;
    TLogContext* log;
    bool fileLineNumbers;
    TLDBfcCheck bfc;

    // True until a line no longer continues the header. While it is true GROUP_DEF is accepted and
    // GROUP_NXT binding is postponed.
    bool headerOpen = true;
    // Cleared at the end of takeLine(), so a line being handled still sees the state left by the
    // lines before it. That lets the first comment qualify as the description.
    bool onlyEmptySoFar = true;
    TCommentMetaLine* description = nullptr;
    TLDNameMetaLine* nameLine = nullptr;
    TLDLineBase* fileTypeLine = nullptr;
    TContentMetaLine* contentLine = nullptr;
    TLDLineBase* generatedLine = nullptr;
    // -1 until the first GENERATED meta is taken. takeFileType() also uses it to tell whether
    // managed geometry was started by a content meta alone.
    int generatedIndex = -1;
    bool managed = false;
    bool configuration = false;
    // The last MLCadBgt meta that still waits for its reference line; takePending() links or
    // discards it.
    TLDLineBase* pendingBgt = nullptr;
    TGroupNxtMetaLine* pendingNxt = nullptr;
    // Index of a TEXMAP NEXT whose follow-up line has not come yet, or -1. While it is set, the
    // NEXT also has an entry on texStack, which takePendingTexNext() removes.
    int pendingTexNext = -1;
    TDynArray<int> texStack;
    int authors = 0, licenses = 0, scripts = 0, mirrorInfos = 0, hints = 0;
    int refs = 0, lines = 0, triangles = 0, quads = 0, condLines = 0, others = 0;
    TDynArray<TGroupDefMetaLine*> groupDefs;
    std::vector<TGroupDefMetaLine*> ignoredDefs;  // duplicates of a collected definition
    // Runs parallel to groupDefs: entry d counts the members of groupDefs[d]. Whoever adds or
    // inserts in one must do the same at the same place in the other.
    TDynArray<int> memberCounts;
    std::vector<TGroupObjMetaLine*> groupObjs;
    std::vector<TGroupNxtMetaLine*> headerNxts;  // linked while the header was open
};

void TLDSubFileAnalysis::run() {
    start();
    // Lines that are not in state tsParsed are skipped entirely: they neither close the header,
    // nor enter the counts, nor end a wait for a follow-up line.
    for (int i = 0; i < s.lineCount_; ++i) {
        TLDLineBase* line = s.lineAt(i);
        if (line && line->textState == tsParsed)
            takeLine(i, line);
    }
    finish();
}

void TLDSubFileAnalysis::start() {
    // Clears what an earlier pass left on the subfile, so that the first-one-wins tests and the
    // level decision start from nothing. The states of the lines are not restored here: a line
    // refused before stays out of the pass unless something else has set it back to tsParsed.
    s.level_ = 0;
    s.isPart_ = false;
    s.isRedirected_ = false;
    s.hasBufRetrieve_ = false;
    s.hasTildeDescription_ = false;
    s.isColourPart_ = false;
    s.bfcCertify_ = 0;
    s.fileLine_ = nullptr;
    s.genSettingsLine_ = nullptr;
    s.generator_.reset();
    s.wantedGenerator_ = gkNone;
    s.hasOnlyRefs_ = false;
    s.hasTexMap_ = false;
    s.hasOtherLines_ = false;
    s.clearLookupCaches();
    // With file line numbers the messages are shifted by the position of the subfile in its file;
    // a negative firstIndex_ counts as 0. log->line itself stays relative to the subfile.
    if (log)
        log->lineOffset = fileLineNumbers ? std::max(0, s.firstIndex_) : 0;
}

void TLDSubFileAnalysis::takeLine(int i, TLDLineBase* line) {
    // The header is closed before the line is handled, so a GROUP_DEF that ends up as the first
    // line after the header already finds headerOpen false and is dropped.
    if (headerOpen && !line->continuesHeader(i, s.lineCount_, gmEndHeader))
        closeHeader();
    if (log)
        log->line = i + 1;
    // A refused "!:" line skips takeMeta() and takePending(), so it can't use up a waiting
    // INVERTNEXT or GROUP. It still ends a waiting TEXMAP NEXT and is still counted below.
    const bool texIgnored = line->isTexMapOnly() && !takeTexMapOnly(line);
    if (!texIgnored) {
        if (line->category == lcMeta)
            takeMeta(i, line);
        // This has to run before count(): it sets bfc.invertNextRef for a reference, and count()
        // then hands that same reference to the BFC check.
        takePending(line);
    }
    takePendingGroupNxt(line);
    takePendingTexNext(i, line);
    count(line);
    // The FILE line frames an MPD subfile: a description may still follow it.
    if (line->category != lcFiller && line->getMetaID() != metaFile)
        onlyEmptySoFar = false;
}

void TLDSubFileAnalysis::closeHeader() {
    // The GROUP_NXT lines collected so far are bound now because the list of definitions is
    // complete: a GROUP_NXT may stand above the GROUP_DEF it names, as long as both are in the
    // header.
    headerOpen = false;
    for (TGroupNxtMetaLine* nxt : headerNxts)
        if (nxt->textState == tsParsed)
            resolveGroupRefs(nxt);
    headerNxts.clear();
}

bool TLDSubFileAnalysis::takeTexMapOnly(TLDLineBase* line) {
    const int top = texTop();
    // "!:" lines are accepted in a START block and after NEXT. In a fallback block they are
    // refused just as outside any block.
    if (top == tmOutside || top == tmFallback) {
        logIf(log, logLevelWarning, "Unexpected TEXMAP \"!:\" geometry, ignoring.");
        ignore(line);
        return false;
    }
    if (!line->isTexMapContent()) {
        logIf(log, logLevelWarning, "'!:' content's line type not supported inside texMap block, ignoring.");
        ignore(line);
        return false;
    }
    return true;
}

void TLDSubFileAnalysis::takeMeta(int i, TLDLineBase* line) {
    const TLDMetaID id = line->getMetaID();
    switch (id) {
    case metaComment:
        // If the first non-empty line is something other than a comment, the subfile gets no
        // description, even when comments follow later. Blank lines and the FILE line don't count
        // against it.
        if (!description && onlyEmptySoFar)
            description = dynamic_cast<TCommentMetaLine*>(line);
        break;
    case metaStep:
        // A STEP ends the innermost open TEXMAP mode, so a block without an END does not run on
        // past the step. One STEP closes one level.
        if (texTop() != tmOutside)
            popTex();
        break;
    case metaBufExchg:
        // A provisional answer: finish() lets updateBufExchgVisibility() work the flag out again
        // from the lines, unless the file was loaded for its header alone.
        if (auto* b = dynamic_cast<TBufExchgMetaLine*>(line); b && !b->isStore)
            s.hasBufRetrieve_ = true;
        break;
    case metaFileType:
        if (!fileTypeLine)
            takeFileType(line);
        break;
    case metaName:
        if (!nameLine) {
            nameLine = dynamic_cast<TLDNameMetaLine*>(line);
            if (nameLine && nameLine->useColonForm())
                warnOldHeaderForm(log, "name meta");
        }
        break;
    case metaAuthor:
        warnRepeatedHeaderMeta(log, authors, "author");
        if (auto* author = dynamic_cast<TLDAuthorMetaLine*>(line); author && author->useOfficialKeyword())
            warnOldHeaderForm(log, "author");
        break;
    case metaLicense:
        warnRepeatedHeaderMeta(log, licenses, "license");
        break;
    case metaTexMap:
        takeTexMap(i, line);
        break;
    case metaFile:
        if (!s.fileLine_)
            s.fileLine_ = line;
        break;
    case metaShadowOffset:
        // Author and license metas after this line are counted afresh, so the first of each does
        // not raise the warning about repeated header metas.
        authors = 0;
        licenses = 0;
        break;
    case metaContent:
        if (!contentLine)
            takeContent(line);
        break;
    case metaGenerated:
        takeGenerated(i, line);
        break;
    case metaMirrorInfo:
        // Unlike a second script meta, a repeated mirrorInfo or hints meta is not refused; the
        // message is all that happens here.
        if (++mirrorInfos > 1)
            logIf(log, logLevelWarning, "Multiple mirrorInfo meta's in subfile, only the last one will be applied.");
        break;
    case metaHints:
        if (++hints > 1)
            logIf(log, logLevelWarning, "Multiple hints meta's in subfile, only the last one will be applied.");
        break;
    case metaScript:
        if (++scripts > 1) {
            logIf(log, logLevelWarning,
                  "Multiple script meta's in subfile, current version only supports one script per subfile. "
                  "Ignoring this one.");
            ignore(line);
        }
        break;
    case metaGroupDef:
        takeGroupDef(line);
        break;
    case metaGroupNxt:
        // One GROUP_NXT can wait at a time. The newer one wins: the older has not met a groupable
        // line yet and is dropped, not merely refused.
        if (pendingNxt) {
            logIf(log, logLevelError,
                  "GROUP_NXT meta encountered while still processing the previous one, dropping the previous one.");
            drop(pendingNxt);
        }
        pendingNxt = dynamic_cast<TGroupNxtMetaLine*>(line);
        break;
    case metaGroupObj:
        if (auto* obj = dynamic_cast<TGroupObjMetaLine*>(line))
            groupObjs.push_back(obj);
        break;
    default:
        // The content meta must stand above the path or spring metas it allows, since contentLine
        // is filled in file order. Metas that come earlier are refused and are not looked at again
        // when the content line turns up.
        if (isPathMeta(id) && !(contentLine && contentLine->contentType == ckPath)) {
            logIf(log, logLevelWarning, "Path meta not supported outside path content, ignoring meta.");
            ignore(line);
        } else if (isSpringMeta(id) && !(contentLine && contentLine->contentType == ckSpring)) {
            logIf(log, logLevelWarning, "Spring meta not supported outside spring content, ignoring meta.");
            ignore(line);
        }
        break;
    }
}

void TLDSubFileAnalysis::takeFileType(TLDLineBase* line) {
    // Remembered even if the line turns out unusable below, so later file type metas are not
    // considered in its place.
    fileTypeLine = line;
    // Managed content outranks the file type. Without a GENERATED meta the type line is refused
    // with a warning; after a GENERATED meta it stays parsed but has no effect on the flags or the
    // level.
    if (managed) {
        if (generatedIndex < 0) {
            logIf(log, logLevelWarning, "Subfile has managed geometry, ignoring normal file type meta.");
            ignore(line);
        }
        return;
    }
    auto* typeLine = dynamic_cast<TLDFileTypeMetaLine*>(line);
    if (!typeLine)
        return;
    const TLDFileTypeInfo& info = typeLine->typeInfo;
    const bool colour = info.qualifiers[TLDFileTypeInfo::qPhysicalColour];
    const bool alias = info.qualifiers[TLDFileTypeInfo::qAlias];
    // decideLevel() gives the numbers their meaning: 1 is rendered by reference, 2 and 3 need
    // preparation for rendering, and 0 means unknown, to be guessed from the content.
    auto setLevel = [this](int level) {
        if (s.level_ == 0)
            s.level_ = level;
    };
    switch (info.partType) {
    case ptPart:
        s.isPart_ = true;
        // A part that is a physical colour or an alias is expected to hold just references to the
        // real part, hence level 1 and the redirected flag. finish() takes the flag back if lines
        // of type 2..5 are found, and decideLevel() then raises the level to 3.
        setLevel(colour || alias ? 1 : 3);
        if (colour)
            s.isColourPart_ = true;
        if (colour || alias)
            s.isRedirected_ = true;
        break;
    case ptSubpart:
    case ptPrimitive:
    case ptPrimitive48:
    case ptElement:
    case ptSubPart:
    case ptHiResPrimitive:
        s.isPart_ = true;
        setLevel(2);
        break;
    case ptShortcut:
        s.isPart_ = true;
        // A shortcut stays at level 3 even with the colour or alias qualifier, in contrast to
        // ptPart.
        setLevel(3);
        if (colour)
            s.isColourPart_ = true;
        if (colour || alias)
            s.isRedirected_ = true;
        break;
    case ptModel:
    case ptFile:
    case ptSubmodel:
        s.isPart_ = false;
        setLevel(1);
        break;
    case ptConfiguration:
        s.isPart_ = false;
        setLevel(1);
        configuration = true;
        break;
    case ptAlias:
        s.isPart_ = true;
        setLevel(1);
        s.isRedirected_ = true;
        break;
    case ptCrossReference:
        s.isPart_ = true;
        setLevel(1);
        break;
    default:
        break;
    }
}

void TLDSubFileAnalysis::takeTexMap(int i, TLDLineBase* line) {
    auto* tex = dynamic_cast<TLDTexMapMetaLine*>(line);
    if (!tex)
        return;
    const int top = texTop();
    switch (tex->variant) {
    case TLDTexMapMetaLine::tvStart:
    case TLDTexMapMetaLine::tvNext: {
        const bool start = tex->variant == TLDTexMapMetaLine::tvStart;
        // START and NEXT are accepted outside any TEXMAP and inside a START block, where they
        // nest. After NEXT a geometry line is due, so a further START or NEXT is refused.
        if (top == tmFallback) {
            logIf(log, logLevelWarning, "TEXMAP line variant not supported inside fallback block, ignoring.");
            ignore(line);
        } else if (top == tmNextLine) {
            logIf(log, logLevelWarning, start ? "Unexpected TEXMAP START, ignoring." : "Unexpected TEXMAP NEXT, ignoring.");
            ignore(line);
        } else {
            texStack.add(start ? tmStartBlock : tmNextLine);
            s.hasTexMap_ = true;
            // The NEXT line itself still passes through takePendingTexNext() in this round; the
            // index stored here is how that method tells it from the line that follows.
            if (!start)
                pendingTexNext = i;
        }
        break;
    }
    case TLDTexMapMetaLine::tvFallback:
        if (top == tmStartBlock) {
            // The fallback takes the place of its START entry and is not stacked on top of it, so
            // a single END closes the whole block. A second FALLBACK finds tmFallback on top and
            // is refused.
            texStack.last() = tmFallback;
        } else {
            logIf(log, logLevelWarning, "Unexpected TEXMAP FALLBACK, ignoring.");
            ignore(line);
        }
        break;
    case TLDTexMapMetaLine::tvEnd:
        if (top == tmStartBlock || top == tmFallback) {
            popTex();
        } else {
            logIf(log, logLevelWarning, "Unexpected TEXMAP END, ignoring.");
            ignore(line);
        }
        break;
    default:
        break;
    }
}

void TLDSubFileAnalysis::takeContent(TLDLineBase* line) {
    // Kept for any content type, so a later content meta is not taken even if this one is neither
    // path nor spring.
    contentLine = dynamic_cast<TContentMetaLine*>(line);
    if (!contentLine || (contentLine->contentType != ckPath && contentLine->contentType != ckSpring))
        return;
    // A level of 1 or 2 from a file type meta is about to be replaced. For example, a model has
    // level 1 and becomes 3 here, with this warning; a normal part already has 3 and passes
    // silently.
    if (s.level_ != 0 && s.level_ != 3)
        logIf(log, logLevelWarning,
              "This line overrides any previous read behavior control information (e.g. !LDRAW_ORG).");
    s.level_ = 3;
    startManagedGeometry();
}

void TLDSubFileAnalysis::takeGenerated(int i, TLDLineBase* line) {
    if (generatedIndex < 0) {
        // What the header claimed about part and redirection, and the BFC state gathered so far,
        // don't apply to the generated block. The level is left alone. All this happens before
        // count() passes this very line to the BFC check, which therefore sees it after the
        // restart.
        startManagedGeometry();
        bfc.restart();
        s.isPart_ = false;
        s.isRedirected_ = false;
        generatedIndex = i;
        generatedLine = line;
    } else if (generatedMasterOf(line).isEmpty()) {
        logIf(log, logLevelWarning, "Duplicate GENERATED meta found, ignoring.");
    }
}

void TLDSubFileAnalysis::startManagedGeometry() {
    // Warns at most once, on the first switch to managed geometry, and looks only at lines already
    // counted. Normal lines that come later don't trigger it.
    if (!managed && refs + lines + triangles + quads + condLines > 0)
        logIf(log, logLevelWarning,
              "Subfile has managed geometry, yet 'normal' LDraw lines have been encountered. All such lines will be "
              "ignored for this subfile. Do note other LDraw software is likly to render everything.");
    managed = true;
}

void TLDSubFileAnalysis::takeGroupDef(TLDLineBase* line) {
    auto* def = dynamic_cast<TGroupDefMetaLine*>(line);
    if (!def)
        return;
    if (!headerOpen) {
        logIf(log, logLevelError, "GROUP_DEF meta's are only allowed in the header, dropping this one.");
        drop(line);
        return;
    }
    // All local ids are compared before any global id, so a definition that clashes on both is
    // reported by its local one. The earlier definition stays in force; the later one is refused
    // and remembered for dropUnusedGroups() and renumberGroupsTo().
    for (const TGroupDefMetaLine* other : groupDefs) {
        if (other->localId == def->localId) {
            if (logWanted(log, logLevelWarning))
                logMessage(log, logLevelWarning, "Duplicate GROUP_DEF meta encountered (localID=%i), ignoring this one.",
                           def->localId);
            ignore(line);
            ignoredDefs.push_back(def);
            return;
        }
    }
    for (const TGroupDefMetaLine* other : groupDefs) {
        if (other->globalId == def->globalId) {
            if (logWanted(log, logLevelWarning))
                logMessage(log, logLevelWarning,
                           "Duplicate GROUP_DEF meta encountered (globalID=%s), ignoring this one.",
                           toBase62(def->globalId).toUtf8().c_str());
            ignore(line);
            ignoredDefs.push_back(def);
            return;
        }
    }
    groupDefs.add(def);
    // The new definition starts without members, at the same index as in groupDefs.
    memberCounts.add(0);
}

void TLDSubFileAnalysis::takePending(TLDLineBase* line) {
    if (line->category == lcRef) {
        if (bfc.pendingInvert) {
            bfc.invertNextRef = true;
            bfc.pendingInvert->setLinked(line);  // the INVERTNEXT records its reference
            bfc.pendingInvert = nullptr;
        }
        if (pendingBgt) {
            pendingBgt->setLinked(line);
            pendingBgt = nullptr;
        }
        return;
    }
    if (line->category != lcMeta)
        return;  // geometry and empty lines leave both waiting
    switch (line->getMetaID()) {
    case metaBfcInvertNext:
        // The state tested here is the one left by the lines before this one, since count() gives
        // the line to the BFC check afterwards.
        if (bfc.state != TLDBfcCheck::stateCertified) {
            bfc.placementWarning();
        } else if (bfc.pendingInvert) {
            logIf(log, logLevelWarning, "Duplicate INVERTNEXT token, ignored.");
        } else {
            // A link from an earlier pass is removed first. If no reference follows, the meta ends
            // up with none. Of two INVERTNEXT metas the first keeps waiting, whereas of two GROUP
            // metas the second takes over.
            line->setLinked(nullptr);
            bfc.pendingInvert = line;
        }
        break;
    case metaMLCadBgt:
        if (pendingBgt)
            logIf(log, logLevelWarning, "Duplicate GROUP token, ignored.");
        line->setLinked(nullptr);
        pendingBgt = line;
        break;
    default:
        // Any other meta between the token and its reference, a plain comment included, cancels
        // the wait. INVERTNEXT and GROUP don't cancel each other, so both may stand above one
        // reference in either order.
        if (bfc.pendingInvert) {
            logIf(log, logLevelError, "Expected type 1 line after INVERTNEXT, inversion ignored.");
            bfc.pendingInvert = nullptr;
        }
        if (pendingBgt) {
            logIf(log, logLevelError, "Expected type 1 line after GROUP, group ignored.");
            pendingBgt = nullptr;
        }
        break;
    }
}

void TLDSubFileAnalysis::takePendingGroupNxt(TLDLineBase* line) {
    // The GROUP_NXT goes on waiting past refused lines and lines that can't be grouped, unlike the
    // tokens in takePending().
    if (!pendingNxt || line->textState != tsParsed || !line->isGroupable())
        return;
    line->setLinked(pendingNxt);
    if (headerOpen)
        headerNxts.push_back(pendingNxt);
    else
        resolveGroupRefs(pendingNxt);
    pendingNxt = nullptr;
}

void TLDSubFileAnalysis::takePendingTexNext(int i, TLDLineBase* line) {
    // With NEXT on line index 5 and a blank line at 6, the test 5 >= 5 skips the NEXT itself and
    // the filler test skips the blank one. A triangle at 7 then ends the mode.
    if (pendingTexNext < 0 || pendingTexNext >= i || line->category == lcFiller)
        return;
    // Popped whether or not the follow-up line fits; otherwise a bad NEXT would leave its mode in
    // force for the rest of the subfile. A "!:" follow-up was already checked in takeLine() while
    // the mode was still open.
    popTex();
    const TLDLineCategory c = line->category;
    if (c != lcRef && c != lcTriangle && c != lcQuad) {
        logIf(log, logLevelWarning, "Expected TEXMAP NEXT follow up geometry, will ignore the NEXT statement.");
        if (TLDLineBase* next = s.lineAt(pendingTexNext))
            ignore(next);
    }
    pendingTexNext = -1;
}

void TLDSubFileAnalysis::count(TLDLineBase* line) {
    switch (line->category) {
    case lcMeta:
        // Fillers are the one category not handed to the BFC check. Refused lines do arrive here
        // and count, so a refused "!:" triangle still makes the subfile one with geometry.
        bfc.takeLine(line);
        ++others;
        break;
    case lcFiller:
        ++others;
        break;
    case lcRef:
        bfc.takeLine(line);
        ++refs;
        break;
    case lcEdge:
        bfc.takeLine(line);
        ++lines;
        break;
    case lcTriangle:
        bfc.takeLine(line);
        ++triangles;
        break;
    case lcQuad:
        bfc.takeLine(line);
        ++quads;
        break;
    case lcCondLine:
        bfc.takeLine(line);
        ++condLines;
        break;
    }
}

void TLDSubFileAnalysis::resolveGroupRefs(TGroupRefMetaLineBase* ref) {
    const int saved = log ? log->line : 0;
    // Messages from the binding should name the line of the reference, which may lie far above the
    // current one; the caller's line number is put back at the end.
    if (log)
        log->line = ref->index + 1;
    // Binding also gets memberCounts, which dropUnusedGroups() reads later, so a reference has to
    // be bound before unused definitions are looked for.
    if (!ref->bindToDefinitions(groupDefs, memberCounts, log))
        drop(ref);
    if (log)
        log->line = saved;
}

void TLDSubFileAnalysis::finish() {
    TLDFile* file = s.file_;
    // A subfile that is all header never closed it: its members are resolved now.
    if (headerOpen)
        closeHeader();
    if (file->mainSubFile() != &s)
        s.updatePathDepsCore();

    const bool defAddNameTag = file->docSettings().edit.defAddNameTag;
    // True when the NAME meta repeats the subfile name exactly or the settings ask for a name tag
    // by default.
    s.autoName_ = (nameLine && nameLine->getMetaText().equals(s.subFileName_)) || defAddNameTag;

    if (log) {
        if (file->isMPD() && !file->headerOnly()) {
            log->subText = s.subFileName_.toUtf8();
            log->hasSubText = true;
        } else {
            log->subText.clear();
            log->hasSubText = false;
        }
        log->line = 0;
    }
    // The description is a fallback for the file type meta: its prefix is not read if that meta
    // already marked a redirection or a configuration.
    if (description && !s.isRedirected_ && !configuration)
        takeDescription();
    s.hasOtherLines_ = others > 0;

    // The order in this block matters. Groups are dropped before the rest is renumbered,
    // hasOnlyRefs_ must be known before decideLevel(), and the visibility comes after the dropping
    // because it passes over lines that are no longer parsed.
    if (!file->headerOnly()) {
        dropUnusedGroups();
        renumberGroups();
        s.hasOnlyRefs_ = !hasGeometry() && refs > 0;
        // A redirection may consist of references and nothing else. One line of type 2..5, or no
        // reference at all, takes the mark away.
        if (!s.hasOnlyRefs_ && s.isRedirected_) {
            s.isRedirected_ = false;
            logIf(log, logLevelWarning,
                  "Subfile contains line(s) of type 2..5, this invalidates its 'redirection/colorpart/alias' "
                  "('~Moved' / '_' / '=') status.");
        }
        if (managed)
            installGenerator();
        decideLevel();
        s.updateBufExchgVisibility(nullptr, true, false);
        if (s.isPart_)
            logIf(log, logLevelInfo, "Subfile is a part level object");
        else if (configuration)
            logIf(log, logLevelInfo, "Subfile is a config (non gui) level object");
        else
            logIf(log, logLevelInfo, "Subfile is a model level object");
    }
    if (s.generator_)
        s.generator_->postAnalyse(log, fileLineNumbers);
    s.headerInfo_.markStale();
    s.refreshHeader();
    // The context belongs to the caller, so the line and the subfile name are removed; later
    // messages would otherwise carry them.
    if (log) {
        log->line = 0;
        log->subText.clear();
        log->hasSubText = false;
    }
}

void TLDSubFileAnalysis::takeDescription() {
    const TString text = description->getMetaText().trimmed(true, false);
    // Tested before the prefix loop, which would see the same text as a plain '~' description and
    // merely warn.
    if (text.startsWith("~Moved to", true)) {
        s.isRedirected_ = true;
        s.isPart_ = true;
        logIf(log, logLevelInfo, "Description prefix marks subfile as a redirection (~moved).");
        return;
    }
    bool tilde = false, equals = false, underscore = false;
    int n = 0;
    // Prefix characters may be combined in any order. "~=Brick" gives n = 2 with tilde and equals
    // both set, so both blocks below apply.
    for (char16_t c : text.str()) {
        if (c != u'~' && c != u'=' && c != u'_')
            break;
        tilde = tilde || c == u'~';
        equals = equals || c == u'=';
        underscore = underscore || c == u'_';
        ++n;
    }
    // Covers an empty text too, where n and the length are both 0. A description such as "~" alone
    // sets no flag.
    if (n == int(text.length()))
        return;  // nothing but prefix characters
    if (tilde) {
        s.hasTildeDescription_ = true;
        logIf(log, logLevelWarning, "Description prefix includes '~' character, it might be a subpart or obsolete.");
    }
    if (equals) {
        s.isRedirected_ = true;
        s.isPart_ = true;
        logIf(log, logLevelWarning,
              "Description prefix marks subfile as an alias, but no such information was given in a !LDRAW_ORG "
              "meta.");
    }
    if (underscore) {
        s.isRedirected_ = true;
        s.isPart_ = true;
        s.isColourPart_ = true;
        logIf(log, logLevelWarning,
              "Description prefix marks subfile as a physical color part, but no such information was given in a "
              "!LDRAW_ORG meta.");
    }
}

void TLDSubFileAnalysis::dropUnusedGroups() {
    // GROUP_OBJ lines are bound here, after the whole subfile has been read, and their members
    // must be in memberCounts before the loop below looks for zeros.
    for (TGroupObjMetaLine* obj : groupObjs)
        if (obj->textState == tsParsed)
            resolveGroupRefs(obj);
    for (int d = 0; d < groupDefs.count; ++d) {
        TGroupDefMetaLine* def = groupDefs[d];
        // A top-level group may be empty and is kept. A definition that is no longer parsed is
        // passed over.
        if (memberCounts[d] != 0 || def->topLevel || def->textState != tsParsed)
            continue;
        if (log)
            log->line = def->index + 1;
        if (logWanted(log, logLevelWarning))
            logMessage(log, logLevelWarning, "GROUP_DEF with lid %i has no members inside this subfile, dropping the "
                       "definition.", def->localId);
        drop(def);
        // A duplicate kept as read would take the dropped one's place at the next load and be
        // dropped then: drop it now, so that a saved file reads back unchanged.
        for (TGroupDefMetaLine* dup : ignoredDefs) {
            // Duplicates sharing the local or the global id of the dropped definition go with it;
            // one marked top level is left for the next loop to decide.
            if (dup->topLevel || dup->textState == tsSuppressed ||
                (dup->localId != def->localId && dup->globalId != def->globalId))
                continue;
            if (log)
                log->line = dup->index + 1;
            if (logWanted(log, logLevelWarning))
                logMessage(log, logLevelWarning,
                           "GROUP_DEF with lid %i has no members inside this subfile, dropping the definition.",
                           dup->localId);
            dup->setSuppressed(true, true, true);
        }
    }
    // A duplicate that no longer meets a definition is the definition at the next load: it is
    // one now (members bound to its original's id went with it, so it has none).
    for (TGroupDefMetaLine* dup : ignoredDefs) {
        if (dup->textState != tsRefused)
            continue;
        bool clash = false;
        // Definitions taken back earlier in this loop are in groupDefs already, so of two
        // duplicates with the same id the first is restored and the second still clashes.
        for (const TGroupDefMetaLine* def : groupDefs)
            if (def->textState != tsSuppressed && (def->localId == dup->localId || def->globalId == dup->globalId))
                clash = true;
        if (clash)
            continue;
        if (!dup->topLevel) {
            dup->setSuppressed(true, true, true);
            continue;
        }
        dup->textState = tsParsed;
        int at = 0;
        // Inserted by line position, which keeps groupDefs in file order. renumberGroupsTo() hands
        // out the new ids by that order.
        while (at < groupDefs.count && groupDefs[at]->index < dup->index)
            ++at;
        groupDefs.insert(at, dup);
        memberCounts.insert(at, 0);
    }
    if (log)
        log->line = 0;
}

void TLDSubFileAnalysis::renumberGroups() {
    // The rule counts the dropped definitions too. When the ones that stay would still look
    // too high at the next load (which no longer sees the dropped ones), they are numbered
    // from 0 among themselves now, so that a saved file reads back unchanged.
    bool logged = false;
    for (bool keptOnly : {false, true}) {
        TDynArray<TGroupDefMetaLine*> defs;
        int highest = 0;
        for (TGroupDefMetaLine* def : groupDefs) {
            if (keptOnly && def->textState == tsSuppressed)
                continue;
            defs.add(def);
            highest = std::max(highest, def->localId);
        }
        // Ids may run up to twice the number of definitions. Two definitions with ids 1 and 4
        // stay, as 4 >= 4; with ids 1 and 5 they become 0 and 1. In the second round, a single
        // survivor with id 4 gives 2 < 4 and becomes 0.
        if (2 * defs.count >= highest)
            continue;
        if (!logged)
            logIf(log, logLevelProgress, "Renumbering local group IDs, as they seem to be unnecessarily high valued.");
        logged = true;
        renumberGroupsTo(defs);
    }
}

void TLDSubFileAnalysis::renumberGroupsTo(const TDynArray<TGroupDefMetaLine*>& defs) {
    TDynArray<int> oldIds, newIds;
    for (int d = 0; d < defs.count; ++d) {
        // The old id must be noted before setLocalId() overwrites it: the two lists together form
        // the table by which duplicates and references are translated below.
        oldIds.add(defs[d]->localId);
        newIds.add(d);
        defs[d]->setLocalId(d, true);
    }
    // A duplicate kept as read follows its original, or it would stop being one at the next load.
    for (TGroupDefMetaLine* dup : ignoredDefs) {
        const int at = oldIds.indexOf(dup->localId);
        if (at >= 0 && dup->textState != tsSuppressed)
            dup->setLocalId(newIds[at], true);
    }
    // The references store the same local ids, so they have to be remapped in step with the
    // definitions, or they would point to another group or to none.
    for (int i = 0; i < s.lineCount_; ++i) {
        TLDLineBase* line = s.lineAt(i);
        const TLDMetaID id = line->getMetaID();
        if (line->textState != tsParsed || (id != metaGroupNxt && id != metaGroupObj))
            continue;
        if (auto* ref = dynamic_cast<TGroupRefMetaLineBase*>(line))
            ref->remapIds(oldIds, newIds, true);
    }
}

void TLDSubFileAnalysis::installGenerator() {
    TLDGeneratorKind kind = gkStatic;
    const int type = contentLine ? contentLine->contentType : 0;
    if (type == 1) {
        kind = gkPath;
    } else if (type == 2) {
        kind = gkSpring;
    } else if (generatedLine && generatedMasterOf(generatedLine).isEmpty()) {
        logIf(log, logLevelWarning,
              "Can not manage a GENERATED content block without a known content type, subfile will be used static.");
    }
    // Records the kind the content asks for, even if the generator actually installed is the plain
    // base one.
    s.wantedGenerator_ = kind;
    std::unique_ptr<TGeneratorBase> generator;
    if (TLDGeneratorFactory* factory = ldservices::generators())
        generator = factory->newGenerator(kind, &s, generatedLine);
    // The base generator steps in when no factory is set or the factory returns nothing, so a
    // managed subfile has a generator in either case.
    if (!generator)
        generator = std::make_unique<TGeneratorBase>(&s);
    s.generator_ = std::move(generator);
    s.generator_->setGeneratedMeta(generatedLine);
}

void TLDSubFileAnalysis::decideLevel() {
    TLDFile* file = s.file_;
    const bool geometry = hasGeometry();
    // A level from the file type or content meta comes in as 1, 2 or 3; 0 means neither gave one
    // and the level is guessed at the end.
    switch (s.level_) {
    case 1:
        if (configuration) {
            if (geometry || refs > 0)
                logIf(log, logLevelWarning,
                      "Subfile is described as a configuration file, but it contains line(s) of type 2..5. The non "
                      "cfg content might be ignored depending on usage.");
        } else if (!geometry && !s.hasTexMap_) {
            logIf(log, logLevelInfo, "Subfile will be rendered by reference.");
        } else {
            // Rendering by reference would not do for a subfile with its own geometry or texture
            // mapping, so the declared model is raised to 3. isPart_ stays as the header set it.
            s.level_ = 3;
            logIf(log, logLevelWarning,
                  "Subfile is described as a model in the header, but it contains line(s) of type 2..5 or TEXMAP "
                  "information, will treat it as a part.");
        }
        return;
    case 2:
    case 3:
        logIf(log, logLevelInfo, "Subfile needs rendering preparation.");
        return;
    default:
        break;
    }
    logIf(log, logLevelWarning, "Filetype is unknown, will try to guess it.");
    const bool libraryFile = isLibraryLocation(file->locationKind());
    // The guess goes from strong to weak evidence: own geometry or TEXMAP makes a part, a main
    // subfile of references in a library location is a part rendered by reference, other
    // reference-only subfiles are models, and what remains counts as empty.
    if (geometry || s.hasTexMap_) {
        s.level_ = 3;
        s.isPart_ = true;
        logIf(log, logLevelInfo, "Subfile contains line(s) of type 2..5 or TEXMAP info, will treat it like a part.");
    } else if (s.hasOnlyRefs_ && !file->name().isEmpty() && file->mainSubFile() == &s && libraryFile) {
        s.isPart_ = true;
        s.level_ = 1;
        for (int i = 0; i < s.lineCount_; ++i) {
            TLDLineBase* line = s.lineAt(i);
            // The category test is what allows the static_cast. One scaled or mirrored reference
            // is enough to raise the level, so the search stops there.
            if (line->category == lcRef && line->textState == tsParsed &&
                scalesOrMirrors(static_cast<TLDRefLine*>(line))) {
                s.level_ = 3;
                logIf(log, logLevelInfo,
                      "Subfile in library location has only references, but one or more of these apply "
                      "scaling/mirroring transformations, will treat it as a part.");
                break;
            }
        }
    } else if (s.hasOnlyRefs_) {
        logIf(log, logLevelInfo, "Subfile has only references, will treat it as a model.");
        s.level_ = 1;
    } else {
        logIf(log, logLevelInfo, "Subfile seems to be empty, will treat it as a new model.");
        s.level_ = 1;
        s.isPart_ = false;
    }
}

// ---------------------------------------------------------------- TLDSubFile

void TLDSubFile::analyse(TLogContext* log, bool fileLineNumbers) {
    TLDSubFileAnalysis pass(*this, log, fileLineNumbers);
    pass.run();
}

int TLDSubFile::updateBufExchgVisibility(const TLDLineBase* position, bool respectBuffers, bool notify) {
    // The scan runs from the last line to the first, since a RETRIEVE hides what lies between it
    // and the STORE of the same buffer above it. Two results are kept per line: bit 1 for the
    // whole subfile, bit 2 as seen from the given position.
    hasBufRetrieve_ = false;
    char pending = 0;   // a RETRIEVE below whose STORE is not reached yet
    char atPosition = 0;  // the first RETRIEVE at or before the position
    // Without a position every RETRIEVE counts for both bits, which then come out equal. With one,
    // a RETRIEVE below the position affects bit 1 alone.
    bool atOrBefore = position == nullptr;
    int changed = 0;
    for (int i = getEditableCount() - 1; i >= 0; --i) {
        TLDLineBase* line = lineAt(i);
        if (!line || line->getTextState() != tsParsed)
            continue;
        if (line == position)
            atOrBefore = true;
        bool takenPending = false;
        bool takenAtPosition = false;
        if (line->getMetaID() == metaBufExchg) {
            if (auto* b = dynamic_cast<TBufExchgMetaLine*>(line)) {
                if (b->isStore) {
                    // A STORE ends the hiding when it names the buffer being waited for; a STORE
                    // of another buffer in between changes nothing.
                    if (b->bufferName == pending)
                        pending = 0;
                    if (b->bufferName == atPosition)
                        atPosition = 0;
                } else {
                    hasBufRetrieve_ = true;
                    // While one RETRIEVE waits for its STORE, further ones above it are not
                    // tracked. They lie in the hidden stretch and are hidden themselves.
                    if (!pending) {
                        pending = b->bufferName;
                        takenPending = true;
                    }
                    if (!atPosition && atOrBefore) {
                        atPosition = b->bufferName;
                        takenAtPosition = true;
                    }
                }
            }
        }
        if (line->keepsVisibility())
            continue;
        // Take STORE A, a reference, RETRIEVE A and a last line, without a position: the last line
        // gets 3, the RETRIEVE 3 through the taken flags, the reference 0 and the STORE 3. With
        // the position on the reference, the RETRIEVE lies below it and the reference gets 2.
        // Without respectBuffers every line handled here gets 3.
        const uint8_t bits = uint8_t((takenPending || !respectBuffers || !pending ? 1 : 0) |
                                     (!atPosition || !respectBuffers || takenAtPosition ? 2 : 0));
        if (line->visibility != bits) {
            line->visibility = bits;
            ++changed;
        }
    }
    if (changed > 0 && notify) {
        if (TLDNotifier* notifier = ldservices::notifier()) {
            TSubFileNotification msg(nkSubFileFlags, {this});
            notifier->post(msg);
            // Once the notification is posted the result is 0, so a caller gets the number of
            // changed lines only if it asked for no notification or no notifier is set.
            return 0;
        }
    }
    return changed;
}

void TLDSubFile::applySessionStep(bool showsSteps, int currentStep) {
    // Without step display there is no position and buffers are not respected, which makes the
    // lines hidden by an earlier call visible again.
    const TLDLineBase* position = showsSteps ? stepList().getStep(currentStep) : nullptr;
    updateBufExchgVisibility(position, showsSteps, true);
}
