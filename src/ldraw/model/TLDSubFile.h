// One model of an LDraw document: the only model of a plain file, or one "FILE"
// section of a multi-part document. A subfile owns no lines: it is a window (first
// index and count) into its file's flat line array, kept right by TLDFile.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/TString.h"

class TLDFile;
class TLDLineBase;
class TLDRefLine;
class TLDrawColor;
class TLogContext;
class TLogSink;
class TMatrix;
class TEditManagerSession;
class TTemplateUse;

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

// Insert position shared by the calls of one insert operation: in append mode
// `first` is a step number (1-based, 0 = after the last STEP line), in insert mode an
// index that advances past each inserted line; `step` is where the content landed.
struct TLDInsertPos {
    int first = 0;
    int step = 0;
};

class TLDSubFile {
public:
    TLDSubFile(TLDFile* file, bool isNew, int initialLoadState, int docKind, int level,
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
    void lineChanged(TLDLineBase* line, bool flag);
    void lineSuppressionChanged(TLDLineBase* line, bool suppressed);
    void settleLoadState();
    void resolveRefs(TLogContext* log, bool absoluteNumbers);
    void updatePathDepsCore();

    bool isMeshLevel() const;
    bool isPartLevel() const { return isPart; }
    int getDecimals(bool forFile) const;
    int getSessionDocKind() const { return session ? sessionDocKind : 4; }

    // ---- line editing ----
    int addLine(TLDLineBase* line, int step, bool regenerate);
    int insLine(int index, TLDLineBase* line, bool regenerate);
    int addOrInsLine(TLDInsertPos& pos, TLDLineBase* line, bool append, bool regenerate);
    TLDRefLine* addRef(TLDSubFile* target, const TMatrix* matrix, TLDrawColor* color, TLDInsertPos& pos,
                       bool append);
    TLDLineBase* addNewLine(const TString& text, TLDInsertPos& pos, bool append);
    bool insertClone(TLDLineBase* line, const TMatrix* matrix, TLDrawColor* color, TLDInsertPos& pos,
                     bool append, int& stepOut, std::vector<TLDLineBase*>* added, bool keepKind,
                     bool& colorApplied, bool copy);
    bool isLineAllowed(TLDLineBase* line, bool generatorFlag, TString* context) const;
    bool canAddLines() const;
    void delLine(int index, bool record);
    void delLineOf(TLDLineBase* line, bool record);
    void delLineObj(TLDLineBase* line);
    void delLines(const std::vector<TLDLineBase*>& lines, bool record);
    int getHeaderEnd() const;
    int findMeta(int metaID, bool headerOnly) const;
    int findLastMeta(int metaID, int& count, bool headerOnly) const;
    bool insertEmptyLine(int index);
    bool ensureTrailingEmptyLine();
    void trimTrailingEmptyLines();

    // ---- building steps (STEP and ROTSTEP lines, meta id 2) ----
    int stepCount() const;
    int getStepInsertIndex(int step) const;  // closing STEP line of the step, else the editable count
    int stepOfLine(int index) const;
    void resolveInsertStep(const TLDInsertPos& pos, bool append, int& stepOut) const;
    void trackInsertedStep(TLDLineBase* line, TLDInsertPos& pos, bool append, int& stepOut) const;

    // ---- fields ----
    int32_t loadState;
    TLDLineBase* fileLine = nullptr;  // the "FILE" line at index 0, not owned
    TLDFile* file;
    TString filePath;       // folder joined with the file name
    TString subFilePath;    // identity path: folder + subfile name, or filePath "?" name in an MPD
    uint32_t filePathSum = 0;
    uint32_t subFilePathSum = 0;
    TString subFileName;    // the name type 1 lines write to reference this subfile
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
    bool headerStale = true;  // header information must be rebuilt
    int32_t firstIndex = -1;
    int32_t lineCount = 0;
    int32_t level;
    int32_t bfcCertify = 0;
    TEditManagerSession* session = nullptr;  // not owned
    int32_t sessionDocKind = 4;              // the session's cached document kind
};
