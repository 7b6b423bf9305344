// One model of an LDraw document: the only model of a plain file, or one "FILE"
// section of a multi-part document. A subfile owns no lines: it is a window (first
// index and count) into its file's flat line array, kept right by TLDFile.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/TString.h"
#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/model/TLDHeaderInfo.h"
#include "ldraw/model/TLDLineStates.h"

class TGeneratorBase;
class TLDFile;
class TLDLineBase;
class TLDLineSet;
class TLDRefLine;
class TLDrawColor;
class TLogContext;
class TLogSink;
class TMatrix;
class TEditManagerSession;
class TTemplateUse;
enum TLDDuplicateMode : bool;  // see TLDLineBase.h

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

// Insert position shared by the calls of one insert operation: in append mode
// `first` is a step number (1-based, 0 = after the last STEP line), in insert mode an
// index that advances past each inserted line; `step` is where the content landed.
struct TLDInsertPos {
    int first = 0;
    int step = 0;
};

class TLDSubFile {
public:
    TLDSubFile(TLDFile* file, bool isNew, TLDLoadState initialLoadState, int docKind, int level,
               const TTemplateUse* templateUse);
    ~TLDSubFile();
    TLDSubFile(const TLDSubFile&) = delete;
    TLDSubFile& operator=(const TLDSubFile&) = delete;

    // ---- window (maintained by the owning file only) ----
    void growWindow(int flatIndex, TLDLineBase* line);
    void shrinkWindow(int n, int fromIndex = 0);  // lines before fromIndex keep their numbers
    void renumberLines(TLDLineBase* line);
    TLDLineBase* lineAt(int index) const;  // null outside the window
    int getEditableCount() const;

    // ---- state and change propagation ----
    void changed(bool countGlobally, bool resetRender);
    void propagateChange();
    void touch();
    // A line of this subfile changed; suppressed: the change took it out of use (tsSuppressed).
    void lineChanged(TLDLineBase* line, bool suppressed);
    void lineSuppressionChanged(TLDLineBase* line, bool suppressed);
    void settleLoadState();
    // Rebuilds the header cache when a change made it stale. The subfile and its file call it
    // right after every change of the window or of a line that can affect it; const readers
    // only read the cache.
    void refreshHeader() { headerInfo.refresh(); }
    void resolveRefs(TLogContext* log, bool absoluteNumbers);
    void updatePathDepsCore();
    void setSubFileName(const TString& name);

    bool isMeshLevel() const;
    bool isPartLevel() const;  // the generator's answer when there is one
    int getDecimals(bool forFile) const;
    int getSessionDocKind() const { return session ? sessionDocKind : 4; }

    // ---- line editing ----
    int addLine(TLDLineBase* line, int step, bool regenerate);
    int insLine(int index, TLDLineBase* line, bool regenerate);
    int addOrInsLine(TLDInsertPos& pos, TLDLineBase* line, bool append, bool regenerate);
    TLDRefLine* addRef(TLDSubFile* target, const TMatrix* matrix, TLDrawColor* color, TLDInsertPos& pos,
                       bool append);
    TLDLineBase* addNewLine(const TString& text, TLDInsertPos& pos, bool append);
    // Inserts the line itself, or with copy a duplicate of it (copyMode, matrix and colour go
    // to TLDLineBase::duplicate); added gets the inserted line, colorApplied whether its colour
    // is the one given.
    bool insertClone(TLDLineBase* line, const TMatrix* matrix, TLDrawColor* color, TLDInsertPos& pos,
                     bool append, int& stepOut, std::vector<TLDLineBase*>* added, TLDDuplicateMode copyMode,
                     bool& colorApplied, bool copy);
    // insertClone of a clone of the source placed with the matrix and colour.
    bool insertCopy(TLDLineBase* source, const TMatrix* matrix, TLDrawColor* color, TLDInsertPos& pos, bool append,
                    int& stepOut, std::vector<TLDLineBase*>* added, bool& colorApplied);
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

    // ---- building steps (STEP and ROTSTEP lines, metaStep) ----
    int stepCount() const;
    int getStepInsertIndex(int step) const;  // closing STEP line of the step, else the editable count
    const TLDStepList& stepList() const { return headerInfo.getStepList(); }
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
    bool isMovedTo() const;  // the description starts with "~Moved to"
    bool isEligibleRef() const { return generator == nullptr; }
    // True when target already equals value; otherwise target takes it and the answer is false.
    static bool setIfDifferent(const TString& value, TString& target);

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

    // ---- fields ----
    TLDLoadState loadState;
    TLDLineBase* fileLine = nullptr;  // the "FILE" line at index 0, not owned
    TLDFile* file;
    TString filePath;       // folder joined with the file name
    TString subFilePath;    // identity path: folder + subfile name, or filePath "?" name in an MPD
    uint32_t filePathSum = 0;
    uint32_t subFilePathSum = 0;
    // The name type 1 lines write to reference this subfile, read only: it is set through
    // setSubFileName, which keeps the file's name index in step.
    const TString& subFileName = subFileName_;
    TString fileName;       // the file's registered name for the first subfile, else empty
    bool hasOtherLines = false;
    bool isPart = false;
    bool isRedirected = false;
    bool isColourPart = false;
    bool hasTildeDescription = false;
    bool hasOnlyRefs = false;
    bool hasTexMap = false;
    bool isNew = false;
    bool refsChecked = false;
    bool prepSucceeded = false;
    bool boundsStale = true;
    bool autoName = false;
    bool hasBufRetrieve = false;
    int32_t firstIndex = -1;
    int32_t lineCount = 0;
    int32_t level;
    int32_t bfcCertify = 0;
    TGeneratorBase* generator = nullptr;     // owned; content generator of a path or spring part
    TLDHeaderInfo headerInfo;  // a cache, kept up to date by the subfile (refreshHeader)
    TEditManagerSession* session = nullptr;  // not owned
    int32_t sessionDocKind = 4;              // the session's cached document kind

private:
    TString subFileName_;
};

// True for a subfile whose content a path generator makes, respectively a spring generator;
// otherwise false with "Part usage not allowed in this kind of subfile." in error when given.
bool checkPathSubFile(const TLDSubFile* subFile, TString* error);
bool checkSpringSubFile(const TLDSubFile* subFile, TString* error);
