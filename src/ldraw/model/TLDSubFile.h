// One model of an LDraw document: the only model of a plain file, or one "FILE"
// section of a multi-part document. A subfile owns no lines: it is a window (first
// index and count) into its file's flat line array, kept right by TLDFile. It owns its
// content generator. Lines it adds come in as std::unique_ptr; those it deletes leave
// through TLDFile::detachLines.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "foundation/TBoundVolume.h"
#include "foundation/TString.h"
#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/model/TLDHeaderInfo.h"
#include "ldraw/model/TLDLineStates.h"
#include "ldraw/model/TLDPartMeasure.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDRenderData.h"

class TGeneratorBase;
class TGroupDefMetaLine;
class TLDGroupPathCollector;
class TLDGroupSet;
class TLDFile;
struct TLDChange;
class TLDFileTypeInfo;
class TLDLineBase;
class TLDLineSet;
class TLDRefLine;
class TLDrawColor;
class TPovExportVisitor;
class TLogContext;
class TLogSink;
class TMatrix;
class TEditManagerSession;
class TStringList;
class TTemplateUse;
class TClipboardOptions;
struct TSubFileStats;
struct TSubFileStatsWalk;

// The hit tests a subfile's pick walk needs from the renderer (frustum stack and pick
// context); the render layer implements it.
class TLDPickTester {
public:
    virtual ~TLDPickTester() = default;
    virtual bool acceptsSubFile(const TLDSubFile& subFile) = 0;  // bounds up to date, not rejected
    virtual bool pickGenerated(const TLDSubFile& subFile) = 0;
    virtual bool hasMesh(const TLDSubFile& subFile) = 0;
    virtual bool pickMesh(const TLDSubFile& subFile) = 0;
    virtual bool clearsSnaps() const = 0;                     // the context clears snap information
    virtual int hideStamp() const = 0;                        // lines carrying it are skipped
    virtual bool isOwnSubFile(const TLDSubFile& subFile) const = 0;  // the context's own subfile
    virtual bool preTest(TLDLineBase& line) = 0;
    virtual bool pickLine(TLDLineBase& line) = 0;
};
struct TMirrorInfo;
class TPoint3;
struct THistoryRecord;

// Load and render-preparation states.
enum TLDLoadState : int32_t {
    lsLoading = 0,
    lsNeedsPrep = 1,
    lsInPrep = 2,
    lsPrepFailed = 3,
    lsLoadFailed = 4,
    lsMissing = 5,
    lsReady = 6
};

// One entry of a part usage list: how many times a subfile is used in a colour.
struct TLDPartUsage {
    TLDSubFile* subFile;
    TLDrawColor* color;
    int64_t count;
};

// Where a subfile's mirror information comes from: the MIRROR_INFO line that applies (or none),
// the subfile where a chain of single references ended, the "~Moved to" target passed on the
// way, and whether the chain ended at a mirroring reference.
struct TLDMirrorRecord {
    const TLDLineBase* line = nullptr;
    const TLDSubFile* last = nullptr;
    TLDSubFile* movedTo = nullptr;
    bool mirrored = false;
    uint32_t epoch = 0;  // the lookup epoch it was found in (0: not found yet)
};

// Where a subfile's hints come from.
struct TLDHintsRecord {
    const TLDSubFile* subFile = nullptr;
    const TLDLineBase* line = nullptr;
    bool valid = false;
};

// Insert position shared by the calls of one insert operation: in append mode
// `first` is a step number (1-based, 0 = after the last STEP line), in insert mode an
// index that advances past each inserted line; `step` is where the content landed.
struct TLDInsertPos {
    int first = 0;
    int step = 0;
};

class TLDSubFile {
public:
    TLDSubFile(TLDFile* file, bool isNew, TLDLoadState initialLoadState, TLDDocKind docKind, int level,
               const TTemplateUse* templateUse);
    ~TLDSubFile();
    TLDSubFile(const TLDSubFile&) = delete;
    TLDSubFile& operator=(const TLDSubFile&) = delete;

    // ---- window: the lines firstIndex() .. firstIndex() + lineCount() - 1 of the file ----
    TLDLineBase* lineAt(int index) const;  // null outside the window
    int getEditableCount() const;

    // ---- state and change propagation ----
    // The content changed: the bounds go stale; with resetRender a mesh of its own goes (to be
    // prepared again); countGlobally (propagate) marks the subfiles that use it changed, the
    // first time, and whenever its mesh went (their meshes hold its content too).
    void changed(bool countGlobally, bool resetRender);
    // Every subfile that uses this one gets changed (no propagation, reset flag set).
    void propagateChange();
    void touch();
    // A line of this subfile changed; suppressed: the change took it out of use (tsSuppressed).
    void lineChanged(TLDLineBase* line, bool suppressed);
    void lineSuppressionChanged(TLDLineBase* line, bool suppressed);
    void settleLoadState();
    // Lets go of the render data (and the generator's): a ready or failed subfile needs
    // preparation again, announced with nkRenderDataReset. Nothing without render data or
    // generator, and nothing while a loading thread prepares it.
    void resetRenderState();
    // Acts only while the subfile is edited (or not part-like). regenerate: the render data go
    // and the subfile is prepared again (queue: handed to the loading workers at once, nothing
    // more; else the views hear nkSubFileRegenerated); regenerate without queue and every case
    // but queue alone then flag the generated block to be written anew at the next save.
    void queryGenerated(bool regenerate, bool queue);
    // The generation settings (CONTENT) meta of a path or spring part, made when there is none
    // (the generator's class replacing a CONTENT line of another class in place); null without
    // a generator that has settings.
    TLDLineBase* getGenMetaLine();
    // The edit session's generator update mode, read by the generator's refresh (the session
    // state's "contentHandlerRegenMode"). The session that edits the subfile sets it; without a
    // session it is gumMajorBG.
    enum TGenUpdateMode : int {
        gumMajorBG = 0,   // prepared again at once
        gumMajorDir = 1,  // only written at the next save
        gumMinorDir = 2,  // as gumMajorDir unless forced (then nothing)
        gumManualBG = 3,  // nothing: the user regenerates
    };
    TGenUpdateMode generatorUpdateMode() const { return generatorUpdateMode_; }
    void setGeneratorUpdateMode(int mode) {
        generatorUpdateMode_ = mode >= gumMajorBG && mode <= gumManualBG ? TGenUpdateMode(mode) : gumMajorBG;
    }
    // Rebuilds the header cache when a change made it stale. The subfile and its file call it
    // right after every change of the window or of a line that can affect it; const readers
    // only read the cache.
    void refreshHeader() { headerInfo_.refresh(); }
    // A line's change may have changed the header: the cache is rebuilt.
    void markHeaderStale() {
        headerInfo_.markStale();
        refreshHeader();
    }
    void resolveRefs(TLogContext* log, bool absoluteNumbers);

    // ---- analysis after loading (TLDSubFileAnalysis.cpp) ----
    // One pass over the lines once they are in the window: classifies them, reports misplaced
    // and repeated metas with their line numbers (counted from the file's start when asked),
    // ignores or drops the lines it rejects, links INVERTNEXT and group metas to their lines,
    // numbers the group definitions, stamps BFC windings and decides the level, the part flags
    // and the generator. Callers run resolveRefs and settleLoadState after it.
    void analyse(TLogContext* log, bool fileLineNumbers);
    // The visibility bits of the valid lines from the buffer exchange metas, for the finished
    // model and at the position line (null: none). Answers how many lines changed; 0 once a
    // notification was posted for them.
    int updateBufExchgVisibility(const TLDLineBase* position, bool respectBuffers, bool notify);
    // updateBufExchgVisibility for the edit session's state: up to the STEP line of its
    // current step (from 1) when it shows steps, else the whole content.
    void applySessionStep(bool showsSteps, int currentStep);
    // ---- classification and inherited metas (TLDSubFileClass.cpp) ----
    bool isPrimitive() const;       // file type Primitive or 48_Primitive; without one a "p\" name
    bool isSubpart() const;         // part content of type Subpart or Sub-part; without one an "s\" name
    bool isUnofficialPart() const;  // an unofficial part type, or part content outside the official folders
    // Counts as a part in a listing for another file: unofficial parts (useType), model content
    // outside the library and templates (useLocation).
    bool countsAsPartFor(const TLDFile* file, bool useType, bool useLocation) const;
    // Made of plain references to other parts (a model, an alias, a colour part, an assembly).
    bool isComposite() const;
    TString getFileTypeText() const;  // the type words of the file type line; empty without one
    int getBfcCertifyKind() const;    // the header's BFC line: its certify value, 1 for another; 0 none
    // The first valid reference, when its matrix is a plain rotation: its subfile, matrix and
    // colour (the current main colour without one); recursive follows aliases of aliases.
    bool getAliasTarget(TLDSubFile*& subOut, TMatrix& matrixOut, TLDrawColor*& colorOut, bool recursive) const;
    bool getAliasTargetIf(TLDSubFile*& subOut, TMatrix& matrixOut, TLDrawColor*& colorOut, bool recursive) const;
    // A redirection ("~Moved to", alias or physical colour part) whose single reference has a
    // plain rotation: that reference's subfile, matrix and colour (the current main colour
    // without one). follow goes on through redirections of redirections, their placements
    // applied first; an own colour further in wins over the one before, an inherited one
    // (16, 24) does not.
    bool getRedirection(TLDSubFile*& target, TMatrix& correction, TLDrawColor*& color, bool follow) const;
    // The header's HINTS line, else the first found depth first through the references.
    const TLDLineBase* findHintsLine() const;
    // The first inheritable MIRROR_INFO line found depth first through references whose matrix is
    // a plain rotation.
    const TLDLineBase* findMirrorInfoLine() const;
    const TLDHintsRecord& getHintsSource();
    void getBinMatrix(TMatrix& out);
    bool getFakeSeam();
    const TLDMirrorRecord& getMirrorSource();
    void getMirrorPosCor(TPoint3& out);
    TMirrorInfo getMirrorInfo(const TLDSubFile* referencing);
    // Tells the user, through the notices they can switch off, that content read from a zipped
    // library location or shadow archive can not be saved there.
    void showZipNotice() const;
    void clearLookupCaches();
    // Writes that can change what the lookups through references find (a MIRROR_INFO line, a
    // reference taken out or rebound) renew the cached lookups of every subfile.
    static void renewLookups();
    // A MIRROR_INFO line of this subfile became (or stopped being) inheritable: the subfiles
    // that use it find their mirror information again.
    void renewMirrorUsers() { renewLookups(); }

    // The generator the last analysis asked for (one is installed even when the factory
    // made none: a static one).
    TLDGeneratorKind wantedGenerator() const { return wantedGenerator_; }
    void updatePathDepsCore();
    void setSubFileName(const TString& name);

    bool isMeshLevel() const;
    bool isPartLevel() const;  // the generator's answer when there is one
    int getDecimals(bool forFile) const;
    TLDDocKind getSessionDocKind() const { return session_ ? sessionDocKind_ : dkUnknown; }

    // ---- line editing ----
    // These take the line over; a line they can not add (-1, null, false) is deleted.
    int addLine(std::unique_ptr<TLDLineBase> line, int step, bool regenerate);
    int insLine(int index, std::unique_ptr<TLDLineBase> line, bool regenerate);
    int addOrInsLine(TLDInsertPos& pos, std::unique_ptr<TLDLineBase> line, bool append, bool regenerate);
    TLDRefLine* addRef(TLDSubFile* target, const TMatrix* matrix, TLDrawColor* color, TLDInsertPos& pos,
                       bool append);
    TLDLineBase* addNewLine(const TString& text, TLDInsertPos& pos, bool append);
    // Inserts the line; added gets it, colorApplied whether its colour is the one given.
    // A subfile with a generator offers it the line first (source: the line copied, if any).
    bool insertClone(std::unique_ptr<TLDLineBase> line, TLDrawColor* color, TLDInsertPos& pos, bool append,
                     int& stepOut, std::vector<TLDLineBase*>* added, bool& colorApplied,
                     const TLDLineBase* source = nullptr);
    // insertClone for many lines placed one after the other, moving the file's line array once;
    // added gets them in order. Answers how many went in.
    int insertClones(std::vector<std::unique_ptr<TLDLineBase>> lines, TLDInsertPos& pos, bool append, int& stepOut,
                     std::vector<TLDLineBase*>* added);
    // insertClone of a clone of the source placed with the matrix and colour (TLDLineBase::duplicate);
    // the source stays where it is.
    bool insertCopy(const TLDLineBase* source, const TMatrix* matrix, TLDrawColor* color, TLDInsertPos& pos,
                    bool append, int& stepOut, std::vector<TLDLineBase*>* added, bool& colorApplied);
    int insertLineSet(TLDLineSet& set, TLDInsertPos& pos, bool append, int& stepOut,
                      std::vector<TLDLineBase*>* out, bool keepAligned, TLDLineBase** tracked);
    bool isLineAllowed(TLDLineBase* line, bool generatorFlag, TString* context) const;
    bool canAddLines() const;
    void delLine(int index, bool record);
    void delLineOf(TLDLineBase* line, bool record);
    void delLineObj(TLDLineBase* line);
    void delLines(const std::vector<TLDLineBase*>& lines, bool record);
    int getHeaderEnd() const;
    int findMeta(TLDMetaID metaID, bool headerOnly) const;
    int findLastMeta(TLDMetaID metaID, int& count, bool headerOnly) const;
    bool insertEmptyLine(int index);
    bool ensureTrailingEmptyLine();
    void trimTrailingEmptyLines();

    // ---- building steps (STEP and ROTSTEP lines, metaStep; TLDSubFileSteps.cpp) ----
    // With n STEP lines S1..Sn, step k (1..n) holds the lines after S(k-1) up to and including
    // Sk; step n + 1 is the open last step.
    int stepCount() const;
    // Inserts a plain STEP line, answering it (null when refused). byIndex: at that subfile
    // index. Otherwise position is a step k: below 1 at the editable count (closing the open
    // step), 1 right behind the header, above 1 in front of the opening line of step k (for k
    // above n the last STEP line), so that the subfile gains an empty step k. Refused, as an
    // internal error, while loading and at mesh level.
    TLDLineBase* addStepCore(int position, bool byIndex);
    int getStepInsertIndex(int step) const;  // closing STEP line of the step, else the editable count
    int getStepEndIndex(int step) const;     // the same
    // The first index of a step: behind its opening line; for step 1 behind the "FILE" or first
    // header line. Step 0 or above n + 1: the editable count; a negative step: n + 1.
    int getStepStartIndex(int step) const;
    // start and count of the lines of a step, its closing STEP line not counted; open: it has none.
    void getStepRange(int step, int& start, int& count, bool* open) const;
    // The parsed lines of the step in order; without includeAll up to the first STEP line met.
    void collectStepLines(int step, std::vector<TLDLineBase*>& list, bool includeAll) const;
    const TLDStepList& stepList() const { return headerInfo_.getStepList(); }
    void resolveInsertStep(const TLDInsertPos& pos, bool append, int& stepOut) const;
    void trackInsertedStep(TLDLineBase* line, TLDInsertPos& pos, bool append, int& stepOut) const;

    // ---- queries (read only). They visit the scan range: lines 0 .. getStepEnd(false) - 1,
    // and only parsed lines unless said otherwise.
    TLDRefLine* findRef(int n) const;                  // n-th reference, from 1
    int indexOfCategory(TLDLineCategory category, int n) const;  // n-th line of a category, from 0; -1
    int indexOfParsed(int n) const;                    // n-th parsed line, from 0; -1
    int findNumbered(int n) const;                     // n-th numbered line, from 0; -1
    int numberOf(const TLDLineBase* line) const;       // numbered lines before it; -1
    int kindIndexOf(const TLDLineBase* line) const;    // among lines of its category and metaID; -1
    int findMeta(TLDMetaID metaID) const;              // first meta of that kind, any text state; -1
    // Exactly one reference and it is bound: its subfile and matrix.
    bool getSingleRef(TLDSubFile*& outSubFile, TMatrix& outMatrix) const;

    void collectRefFiles(std::vector<TLDFile*>& files) const;  // files of referenced subfiles, once each
    void collectHeaderEmptyLines(std::vector<TLDLineBase*>& lines) const;
    void collectSessions(std::vector<TEditManagerSession*>& sessions, bool recursive) const;
    void collectRefsTo(const std::vector<TLDSubFile*>& subFiles, std::vector<TLDLineBase*>& lines) const;
    void collectGeneratedRefs(std::vector<TLDLineBase*>& lines, bool recursive) const;
    void collectPartRefs(std::vector<TLDSubFile*>& subFiles, bool recursive) const;
    void collectLines(std::vector<TLDLineBase*>& lines, bool all) const;  // all false: placed lines only
    // ---- the lines scripts see: present (not deleted) savable lines in file order, up to where
    // a generator's content starts ----
    bool isScriptLine(const TLDLineBase* line) const;
    void collectScriptLines(std::vector<TLDLineBase*>& lines) const;
    // 0-based among the script lines (respectively their type 1 lines); -1 when not one.
    int getScriptLineIndex(const TLDLineBase* line) const;
    int getScriptRefIndex(const TLDLineBase* line) const;
    // The window index of script line n (0-based); -1 for n < 0 or past the script lines.
    int scriptLineToLineIndex(int n) const;
    void collectMetasInRange(const TLDLineBase* fromLine, const TLDLineBase* toLine, TLDMetaID metaID,
                             std::vector<TLDLineBase*>& list, bool includeAll) const;
    void collectMetas(int from, int to, TLDMetaID metaID, std::vector<TLDLineBase*>& list, int max,
                      bool includeAll) const;

    // The shadow content: the lines behind the file's shadow marker, when it lies here.
    bool isShadowLine(int index) const;
    int countShadowLines() const;
    TLDLineBase* getShadowLine(int i) const;

    int getSessionState() const { return getSessionDocKind(); }
    bool isModelLevel() const;
    bool isUserContent() const;
    int getStepEnd(bool plusOne) const;
    bool isEditable() const;
    bool isPartType() const;
    bool isModelType() const;
    // Whether the subfile can be taken into file from outside: false for file's own subfiles;
    // otherwise, with unofficialParts, a part that no official library holds, and with
    // modelContent, model content of a separate file that is no library part and no template.
    bool isExternalTo(const TLDFile* file, bool unofficialParts, bool modelContent) const;
    bool isEligibleRef() const { return generator_ == nullptr; }
    // True when target already equals value; otherwise target takes it and the answer is false.
    static bool setIfDifferent(const TString& value, TString& target);

    // ---- the header (TLDSubFileHeader.cpp): texts of the lines the header cache keeps,
    // empty when the line is missing ----
    TString getDescription() const;  // trimmed
    TString getHeaderName() const;   // "Name:"
    TString getAuthor() const;       // the personal name
    // The author's user name and whether it is an LDraw.org account; without an author line
    // the empty text and true.
    void getAuthorUser(TString& user, bool& isLDrawUser) const;
    TString getLicense() const;
    TString getCmdLine() const;
    TString getScriptSource() const;
    // A copy of the file type line's record; without one a reset record (no type).
    void getFileTypeInfo(TLDFileTypeInfo& info) const;
    bool isShortCut() const;  // the file type line says "Shortcut"
    bool isMoved() const;     // the description starts with "~Moved to", case ignored
    // The "!CATEGORY" text; without one, unless noDerive, the first word of the description
    // without a leading run of "_", "~" and "=" (a word of nothing else stays as it is).
    TString getCategory(bool noDerive) const;
    // The "!HELP" (respectively "!HISTORY") lines from the first to the last one, in order.
    void collectHelpLines(std::vector<TLDLineBase*>& lines) const;
    void collectHistoryLines(std::vector<TLDLineBase*>& lines) const;
    void getHelpLines(TStringList& list) const;  // cleared, then the text of each help line
    // Every "!KEYWORDS" line of the editable range adds its keywords as written, respectively in
    // lower case, to each list given; clear empties the given lists first.
    void getKeywords(TStringList* keywords, TStringList* lowerKeywords, bool clear) const;
    void getHistory(std::vector<THistoryRecord>& records) const;  // appends one per history line
    // "Author: <name>" ("Unknown" without one), then, when any history line of the window has a
    // text, "History:" and " <date> <user> <text>" for each. Answers the number of lines.
    int getCreditLines(TStringList& list) const;

    // ---- statistics, captions and collections (TLDSubFileStats.cpp) ----
    // Counts the references of the editable range (step: 0 none in step, -1 all, else that
    // building step; selectionStamp -1: every line selected) and grows the walk's box; with
    // recurse, model content is walked in turn with the matrix and colour handed down.
    void collectStats(TSubFileStats& stats, TSubFileStatsWalk& walk, bool recurse, int step, int selectionStamp,
                      const TMatrix& matrix, TLDrawColor* color) const;
    // The record zeroed, then the walk from the identity and the sizes of the box found. The
    // edit layer hands in its selection's stamp (0 when there is no session).
    void getModelStats(TSubFileStats& stats, bool recurse, int step, int selectionStamp) const;
    // Where the subfile lives: "[New file]" or the file name, "?" and the subfile name in a
    // multi-part file; kind flags " {M}" and " {T}"; the description in front.
    void getDisplayName(TString& caption, bool withKindFlags, bool withDescription) const;
    // The name a reference in source writes, the description in front and what is wrong behind.
    void getStatusCaption(const TLDSubFile* source, TString& caption) const;
    // "Edit this template", "Edit this part", "Edit this model", or empty for mesh-level content.
    TString getEditCaption() const;
    void collectRefSessions(std::vector<TEditManagerSession*>& sessions) const;
    // The movable lines with their absolute matrices; colour 16 and 24 take defaultColor (the
    // current main colour when null).
    void collectPlacedLines(TLDLineSet& set, const TMatrix& matrix, TLDrawColor* defaultColor) const;
    // The selectable lines (objects) of a line category, every category for 0.
    void collectSelectable(std::vector<TLDLineBase*>& lines, int category) const;
    bool pickTest(TLDPickTester& tester) const;
    // Files (byFile) or subfiles this subfile references were reloaded or replaced. byFile: every
    // reference into one of the files lets go of its binding (its name stays, to be looked up
    // again); otherwise the first reference to one of the subfiles ends the walk. A subfile that
    // is concerned joins affected (once) and, when ready or failed, needs preparation again.
    void onDepsChanged(const std::vector<TLDFile*>& files, const std::vector<TLDSubFile*>& subFiles,
                       std::vector<TLDSubFile*>& affected, bool byFile);

    // ---- using subfiles and templates, duplicating (TLDSubFileUse.cpp) ----
    // Places a use of used at the insert position: normally one reference line. A template
    // (a file of a template location) asks "How do you want to use this template": its parts
    // inlined (model templates only), a new MPD subfile or a new loose file made from it, which
    // created gets (the caller opens a session for it). cancelled: the user chose nothing.
    // A generated subfile lets its generator place the use; a subfile edited as a part in a
    // session gets a SNAP_INCL line in place of a reference.
    bool addSubFileUse(TLDSubFile* used, const TMatrix* matrix, TLDrawColor* color, TLDInsertPos& pos, bool append,
                       int& stepOut, std::vector<TLDLineBase*>& added, bool& cancelled, bool& refMade,
                       TLDSubFile** created = nullptr);
    // Whether the editing manager opens an edit session for the subfile (one that a template use
    // created, for one): every subfile of a multi-part file; a model or generated subfile of a
    // file outside the library, donor and template locations.
    bool wantsSession() const;
    // A SNAP_INCL line naming used, placed by matrix (the identity for null), as a part being
    // edited takes another part.
    std::unique_ptr<TLDLineBase> newSnapInclude(TLDSubFile* used, const TMatrix* matrix);
    // Copies the template's lines that its header record does not supply, then analyses.
    void replicateFrom(const TLDSubFile& source);
    // The valid lines a template inlines: references and markers.
    void collectInlinable(std::vector<TLDLineBase*>& lines) const;
    // A copy of this subfile: a new MPD subfile of this file named from "subModel", or the
    // main subfile of a new loose file, which goes to looseOut when given and else to the
    // library (null when none takes it). With initialise the copy is analysed and its
    // references resolved.
    TLDSubFile* duplicate(bool asLooseFile, bool initialise, std::unique_ptr<TLDFile>* looseOut = nullptr);
    // References to subfiles[j] get names[j], relative to this file's folder, unbound.
    int renameRefs(const std::vector<TLDSubFile*>& subFiles, const std::vector<TString>& names);
    // References to oldList[j] are bound to newList[j]; false while loading.
    bool remapRefs(const std::vector<TLDSubFile*>& oldList, const std::vector<TLDSubFile*>& newList);

    // ---- pasting LDraw text (TLDSubFilePaste.cpp) ----
    // Parses each text line, inserts those allowed here, then places the block by the copy
    // and paste options: remembered (examined, may ask through the UI) or, when null, a fresh
    // record that only ignores the work orientation. ignoreWorkOri (when given) receives that
    // entry's answer; target places the block. Answers the number of lines that stayed;
    // refusal (when given) gets the reason the first refused line gave, if any.
    int addNewLinesOf(const TStringList& texts, TLDInsertPos& pos, bool append, int& stepOut,
                      const TMatrix& workMatrix, std::vector<TLDLineBase*>& added, bool* ignoreWorkOri,
                      const TMatrix* target, TClipboardOptions* remembered, TString* refusal = nullptr);
    // The same with the lines as views into one text (a paste: no copy of each line is kept).
    int addNewLinesOf(const std::vector<std::u16string_view>& texts, TLDInsertPos& pos, bool append, int& stepOut,
                      const TMatrix& workMatrix, std::vector<TLDLineBase*>& added, bool* ignoreWorkOri,
                      const TMatrix* target, TClipboardOptions* remembered, TString* refusal = nullptr);

    // ---- writing the header as a whole (TLDSubFileHeaderProps.cpp) ----
    // Creates, rewrites or drops the header lines so that they say what props says; a new line
    // goes right behind the nearest header line before it in the official order. quiet (while
    // a subfile is being made) answers false and skips layout and notification.
    bool applyHeaderProps(const TTemplateUse* props, bool quiet);
    void setHelp(const TStringList& help);
    // The first "!KEYWORDS" line takes the list, further ones are dropped; an empty list drops all.
    void setKeywords(const TStringList& keywords);
    void setHistory(const std::vector<THistoryRecord>& records);
    bool setMainScript(const TString& source, bool force);
    // The first keywords line (all of them into lines when given), made when there is none.
    TLDLineBase* getKeywordsLine(std::vector<TLDLineBase*>* lines);
    TLDLineBase* getScriptLine();
    // The header lines in the official order with single blank lines between the groups;
    // the other lines keep their order behind them. False for a subfile without header lines.
    bool normaliseHeaderLayout();
    // The header of the shadow content behind the file's shadow marker (only in the subfile
    // that holds it): info names the subfile in the shadow description; author and licence
    // take the editing defaults, replacing existing lines only when forced. Followed by a blank
    // line; announced as a header change.
    void ensureShadowHeader(bool info, bool author, bool licence, bool forceAuthor, bool forceLicence);

    // ---- redirected references (TLDFileCleanUp.cpp) ----
    // References to "~Moved to" parts (movedTo), plain aliases (aliases) and physical colour
    // parts (qualified) point at the part they stand for, its placement and colour folded in.
    // Answers how many were replaced.
    int resolveAliasRefs(bool movedTo, bool aliases, bool qualified);

    // ---- multi-part names (TLDSubFileNames.cpp) ----
    // Renames the "FILE" line (and the subfile), keeps the "Name:" line in step, notifies.
    void setMPDSubModelFileName(const TString& name);
    // Gives a loose file's main subfile the "FILE main.ldr" line; false when it has one.
    bool ensureFileLine(bool silent);
    // With autoName, a "Name:" line differing from the subfile name takes it.
    void updateNameLine();
    // ":\/?*" become "_", the extension "dat" (part) or "ldr" is added or lower-cased; true
    // when nothing changed. unique: no other subfile of a multi-part file has the name.
    bool checkSubFileName(TString& name, bool& unique) const;

    // ---- references: names, dependencies and walks (TLDSubFileRefs.cpp) ----
    // Every walk below is iterative, enters a subfile at most once per call and ends on cycles.
    // References nested deeper than this are cut by checkCircularRefs, so walks over a checked
    // subfile never go deeper.
    static constexpr int kMaxReferenceDepth = 1000;

    // The name a reference in referencing (or none) writes to reach target: the path relative
    // to the referencing file for the main subfile of a loose file, else the name form.
    static TString getRefNameFrom(const TLDSubFile* target, const TLDSubFile* referencing);
    // The path form; relative tells whether a referencing subfile was given.
    static TString getRelRefName(const TLDSubFile* target, const TLDSubFile* referencing, bool& relative);
    // The name form: the library name of another file's main subfile, else the FILE line's text.
    static TString getPlainRefName(const TLDSubFile* target, const TLDSubFile* referencing);

    // Verifies that no reference below this subfile closes a cycle or nests deeper than
    // kMaxReferenceDepth; such a reference is cleared (bound to the missing placeholder of the
    // empty name) with an error. False while a subfile below is still loading (check again
    // later); true sets refsChecked on every subfile verified.
    bool checkCircularRefs();
    // This subfile is other, or (checked, not part level) references it, directly or below.
    bool dependsOn(const TLDSubFile* other, bool recursive) const;
    // May this subfile get a reference to target? error gets the reason when not.
    bool canReference(const TLDSubFile* target, bool inserting, TString* error) const;
    // Appends every subfile reached through active references, once each, depth first. step > 0
    // limits the top subfile to that building step; mode 1 with a step tests the edit visibility.
    void visitLines(std::vector<TLDSubFile*>& list, bool recursive, int step, bool partsAsLeaves, int mode,
                    bool contentOnly) const;
    // Counts every use of every subfile reached, per effective colour.
    void visitLinesEx(std::vector<TLDPartUsage>& usage, TLDrawColor* inherited, bool recursive, int step,
                      bool checkVisibility, bool partsAsLeaves) const;
    // Hands every pair {referencing subfile, missing subfile} below to the collector.
    void collectMissing(const std::function<void(TLDSubFile*, TLDSubFile*)>& collector, bool recursive) const;
    // Lines being moved interactively, with copies of their matrices; true when any was found.
    bool collectTrackedLines(std::vector<TLDLineBase*>& lines, std::vector<TMatrix>& matrices) const;
    // Ends every placement tracking below with the tracked matrix and colour restored.
    void restoreTrackedLines();
    // Asks for render data of every subfile at mesh level below; with wait, until all is done.
    void requestPrepDeep(bool wait);
    // The POV-Ray export walk: a generator's own walk, else the prepared mesh of a part, else
    // the lines up to the exporter's step limit (in its root), referenced subfiles first.
    void exportScene(TPovExportVisitor& exporter);
    bool isPathSubFile() const;
    bool isSpringSubFile() const;

    // Resolves the unbound references of the editable range again (dropped lines only when asked).
    void updateRefs(TLogSink* log, bool includeDropped);
    // Binds every valid reference to oldSubFile to newSubFile; answers how many.
    int replaceRefs(TLDSubFile* oldSubFile, TLDSubFile* newSubFile);
    // The lines of the window referring to a subfile of the set go to lines; this subfile goes
    // once to subFiles and seen unless seen holds it.
    void collectRefsTo(const std::vector<TLDSubFile*>& set, std::vector<TLDSubFile*>& subFiles,
                       std::vector<TLDSubFile*>& seen, std::vector<TLDLineBase*>& lines) const;

    // ---- group bookkeeping lines (TLDSubFileGroups.cpp) ----
    // GROUP_DEF lines stand in the header, a GROUP_NXT line in front of each member line and
    // a GROUP_OBJ line in the header for each special group that is a member.

    // Header scan for the GROUP_DEF line of the group: bound to it or carrying its global id.
    TGroupDefMetaLine* findGroupDef(const TLDGroupSet* group) const;
    // Clears the list, then adds the header's GROUP_DEF lines (top-level ones only when asked).
    void collectGroupDefs(std::vector<TGroupDefMetaLine*>& list, bool topLevelOnly) const;
    // Appends the local ids of the GROUP_DEF lines of the editable range, in line order.
    void collectGroupDefIds(std::vector<int>& ids, bool topLevelOnly) const;
    // The member paths of the group here and, through references, in nested subfiles that are
    // edited in a session; the collector is cleared first. Nothing without an edit session.
    void collectGroupPaths(const TLDGroupSet* group, TLDGroupPathCollector& paths) const;
    // The line the content generator names for the group (TGeneratorBase::groupMainLine); null
    // without a generator or when it names none.
    TLDLineBase* groupMainLine(const TLDGroupSet& group) const;
    // The GROUP_DEF line of the group (by global id); a missing one is made with the next free
    // local id and inserted behind the last GROUP_DEF line, or at the header end for the first.
    TGroupDefMetaLine* getGroupDefLine(const TLDGroupSet* group);
    // Deletes a membership line, and with it every GROUP_DEF line it named that no other
    // membership line names any more. Records no change.
    void removeGroupMembership(TLDLineBase* line);
    // Adds or removes the special group object as member number nr of the group of def, through
    // the object's GROUP_OBJ line in the header (made when needed, deleted when emptied).
    void setObjectGroupMembership(TLDGroupSet* object, TGroupDefMetaLine* def, int nr, bool add);
    // Moves every GROUP_NXT line directly in front of the line that links to it; one that no
    // line links to is dropped (suppressed).
    void anchorGroupLines();

    // ---- bounds (cached; see TLDSubFileBounds.cpp) ----
    // Measures the content again: the box of what stands in for it (placeholder, render mesh)
    // or the boxes of its lines; true when complete (nothing below still loading or preparing).
    bool updateBounds();
    // updateBounds when the bounds are stale; the stale flag clears once they are complete.
    bool refreshBounds();
    // The content's box in its own space as last measured.
    const TBoundBox& boundVolume() const { return bounds_; }
    // What the last measure took for the content.
    TLDStandIn boundsStandIn() const { return standIn_; }
    // Counts the measures: a cache built from these bounds is outdated when it differs.
    uint32_t boundsGeneration() const { return boundsGeneration_; }
    // A write changed the extent: the bounds go stale, and so do those of every user (once,
    // until they are measured again).
    void markBoundsStale();
    // Adds the content's box placed by m to box, walking model-level content down to what
    // stands in for each subfile, as a draw walk places it; true when complete.
    bool addPlacedBounds(TBoundBox& box, const TMatrix& m);
    // After a write told to the hooks: the written line's bounds and those of its subfile (and
    // its users) go stale when the write can change an extent.
    static void noteBoundsWrite(const TLDChange& change);

    // ---- what the subfile is (read only) ----
    TLDFile* file() const { return file_; }  // the owning file
    TLDLoadState loadState() const { return loadState_; }
    TLDLineBase* fileLine() const { return fileLine_; }  // the "FILE" line at index 0, or null
    int firstIndex() const { return firstIndex_; }  // the window's start in the file; -1 before the first line
    int lineCount() const { return lineCount_; }
    const TString& filePath() const { return filePath_; }  // folder joined with the file name
    // Identity path: folder + subfile name, or filePath "?" name in an MPD.
    const TString& subFilePath() const { return subFilePath_; }
    uint32_t filePathSum() const { return filePathSum_; }
    uint32_t subFilePathSum() const { return subFilePathSum_; }
    // The name type 1 lines write to reference this subfile (setSubFileName keeps the file's
    // name index in step).
    const TString& subFileName() const { return subFileName_; }
    const TString& fileName() const { return fileName_; }  // the file's registered name for the first subfile
    bool hasOtherLines() const { return hasOtherLines_; }
    bool isPart() const { return isPart_; }
    bool isRedirected() const { return isRedirected_; }
    bool isColourPart() const { return isColourPart_; }
    bool hasTildeDescription() const { return hasTildeDescription_; }
    bool hasOnlyRefs() const { return hasOnlyRefs_; }
    bool hasTexMap() const { return hasTexMap_; }
    bool isNew() const { return isNew_; }
    bool refsChecked() const { return refsChecked_; }
    bool prepSucceeded() const { return prepSucceeded_; }
    bool boundsStale() const { return boundsStale_; }
    bool autoName() const { return autoName_; }
    bool hasBufRetrieve() const { return hasBufRetrieve_; }
    int level() const { return level_; }  // 0 undecided, 1 model level, 2 and 3 part level
    int bfcCertify() const { return bfcCertify_; }  // 0 none, 1 counter-clockwise, 2 clockwise
    TGeneratorBase* generator() const { return generator_.get(); }  // content generator of a path or spring part
    const TLDHeaderInfo& headerInfo() const { return headerInfo_; }  // a cache, kept up to date by the subfile
    TEditManagerSession* session() const { return session_; }  // not owned

    // ---- the few writes from outside ----
    // The document kind and level the analysis decides (the library sets them for the files it reads).
    void setLevel(int level, bool isPart) {
        level_ = level;
        isPart_ = isPart;
    }
    // The analysis: a redirected part stands for the one subfile it references; a physical colour part.
    void setRedirection(bool redirected, bool colourPart) {
        isRedirected_ = redirected;
        isColourPart_ = colourPart;
    }
    // The "Name:" line follows the subfile name; switched off, an empty "Name:" line gets the name.
    void setAutoName(bool on);
    void setBfcCertify(int certify) { bfcCertify_ = certify; }  // the BFC check's result
    // Installs the content generator (null: none); the subfile owns it.
    void setGenerator(std::unique_ptr<TGeneratorBase> generator);
    // Result processing of the library: a subfile waiting for render data (loading or needing
    // preparation) goes into preparation, answering whether it did; a finished preparation
    // leaves it ready or failed.
    bool startPrep() {
        if (loadState_ != lsLoading && loadState_ != lsNeedsPrep)
            return false;
        loadState_ = lsInPrep;
        return true;
    }
    // Stores a preparation's result; a generator's quiet regeneration ends with it.
    void setPrepResult(bool ok);
    // The render data of the last preparation (null: none). A preparation replaces it on the
    // worker that owns the subfile while it is in preparation.
    TLDRenderData* renderData() const { return renderData_.get(); }
    void setRenderData(std::unique_ptr<TLDRenderData> data) { renderData_ = std::move(data); }
    // The snap points of the content, built once with the render data and dropped with it.
    const TSnapInfoList* snapInfoList() const { return renderData_ ? renderData_->snapInfoList() : nullptr; }
    // The edit session that edits this subfile (null: none) and its document kind.
    void setSession(TEditManagerSession* session, TLDDocKind docKind = dkUnknown);

private:
    friend class TLDFile;  // places lines and builds the windows
    friend class TLDSubFileAnalysis;  // the analysis pass sets what it decides

    TLDMirrorRecord findMirrorSource();

    // The window, kept right by the owning file.
    void growWindow(int flatIndex, TLDLineBase* line);
    void growWindowBy(int flatIndex, int count);
    void shrinkWindow(int n, int fromIndex = 0);  // lines before fromIndex keep their numbers
    void renumberLines(TLDLineBase* line);

    TLDLoadState loadState_;
    TLDLineBase* fileLine_ = nullptr;  // not owned
    TLDFile* file_;
    TString filePath_;
    TString subFilePath_;
    uint32_t filePathSum_ = 0;
    uint32_t subFilePathSum_ = 0;
    TString fileName_;
    bool hasOtherLines_ = false;
    bool isPart_ = false;
    bool isRedirected_ = false;
    bool isColourPart_ = false;
    bool hasTildeDescription_ = false;
    bool hasOnlyRefs_ = false;
    bool hasTexMap_ = false;
    bool isNew_ = false;
    bool refsChecked_ = false;
    bool prepSucceeded_ = false;
    bool boundsStale_ = true;
    bool autoName_ = false;
    bool hasBufRetrieve_ = false;
    int32_t firstIndex_ = -1;
    int32_t lineCount_ = 0;
    int32_t level_;
    int32_t bfcCertify_ = 0;
    std::unique_ptr<TGeneratorBase> generator_;
    std::unique_ptr<TLDRenderData> renderData_;
    TLDHeaderInfo headerInfo_;
    std::atomic<TEditManagerSession*> session_{nullptr};  // not owned; set on the GUI thread, read by workers
    TLDDocKind sessionDocKind_ = dkUnknown;
    TString subFileName_;
    TLDLineBase* genSettingsLine_ = nullptr;  // not owned
    TLDGeneratorKind wantedGenerator_ = gkNone;
    TBoundBox bounds_;
    uint32_t boundsGeneration_ = 0;
    TLDStandIn standIn_ = siNone;
    TGenUpdateMode generatorUpdateMode_ = gumMajorBG;
    bool measuring_ = false;  // a measure of this subfile is running (a cycle not cut yet ends there)
    TLDMirrorRecord mirrorCache_;
    TLDHintsRecord hintsCache_;
};

// True for a subfile whose content a path generator makes, respectively a spring generator;
// otherwise false with "Part usage not allowed in this kind of subfile." in error when given.
bool checkPathSubFile(const TLDSubFile* subFile, TString* error);
bool checkSpringSubFile(const TLDSubFile* subFile, TString* error);
