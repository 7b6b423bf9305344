// The base of every LDraw line object: empty lines, type 0 metas and comments,
// type 1 references and the geometry lines of types 2 to 5.
//
// A TLDFile owns all line objects of one file in one flat array; a TLDSubFile is a
// window into that array and owns none. The virtual operations below are the
// interface through which the file, the subfile, the render walk, the edit session
// and the views treat lines without knowing their class.
#pragma once

#include <cstdint>

#include "foundation/TMatrix.h"
#include "foundation/TString.h"

class TLDFile;
class TLDSubFile;
class TLDLineBase;
class TLDrawColor;        // a colour table entry (library)
class TLogSink;           // log sink (foundation)
class TBoundBox;          // bounding box (foundation)
class TTextRunWriter;     // styled runs of the source window, see TLDServices.h
class TLDSubFileRenderHelper;  // render walk (rendering)
class THitTester;         // pick ray accumulator (rendering)
class TFrustumStack;      // frustum tests (editing view)
class TEditManagerSession;     // edit session (editing)
class TAppNotification;   // application notification (shell)
class TChangeItem;        // undoable change (editing)
struct TLDLineFilter;     // display filter switches, see TLDServices.h
struct TLDMirrorParams;   // mirror request, see TLDServices.h

// Line category, fixed at construction.
enum TLDLineCategory : int32_t {
    lcFiller = 1,    // empty or unclassifiable line
    lcMeta = 2,      // every type 0 line
    lcRef = 3,       // type 1
    lcEdge = 4,      // type 2
    lcTriangle = 5,  // type 3
    lcQuad = 6,      // type 4
    lcCondLine = 7   // type 5
};

// Text state of a line.
enum TLDTextState : int32_t {
    tsNone = 0,         // created without subfile
    tsMalformed = 1,    // could not be read; keeps and writes its text as read
    tsUnsupported = 2,  // kept as read by a meta class
    tsRefused = 3,      // not allowed in its place
    tsParsed = 4,       // in use
    tsSuppressed = 5    // kept in the array, skipped by queries, rendering and saving
};

// Change state of a line.
enum TLDChangeState : int32_t {
    csUnchanged = 0,  // as read or as last saved
    csTouched = 1,    // corrected while reading, or changed once without a full change
    csChanged = 2
};

// Placement tracking of a line while it is moved or recoloured interactively.
class TLinePlacementTracker {
public:
    explicit TLinePlacementTracker(TLDLineBase* line) : line(line) {}
    virtual void changed() {}
    virtual ~TLinePlacementTracker() = default;

    TLDLineBase* line;  // not owned
    TMatrix savedMatrix;
    TMatrix currentMatrix;
    TLDrawColor* savedColor = nullptr;
    TLDrawColor* currentColor = nullptr;
    int32_t changeCount = 0;
    bool matrixSaved = false;
    bool colorSaved = false;
};

class TLDLineBase {
public:
    TLDLineBase(TLDFile* file, const TString& text, int category, TLDSubFile* subFile);
    TLDLineBase(const TLDLineBase&) = delete;
    TLDLineBase& operator=(const TLDLineBase&) = delete;

    // ---- virtual operations (slot order) ----
    virtual void parseLine(const TString& text, TLogSink* log) = 0;                  // 0
    virtual bool isSavable() const { return true; }                                  // 1
    virtual void buildLineText(TString& out, bool forFile) const = 0;                // 2
    virtual void afterLoad() {}                                                      // 3
    virtual void onNotify(TAppNotification* notification) { (void)notification; }   // 4
    virtual TLDLineBase* clone(const TMatrix* matrix, TLDrawColor* color, TLDFile* file,
                               TLDSubFile* subFile) const;                           // 5
    virtual TLDLineBase* newDefault(bool flag, TLDFile* file, TLDSubFile* subFile) const = 0;  // 6
    virtual void writeSourceRuns(TTextRunWriter& writer) const;                      // 7
    virtual bool hasBounds() const { return false; }                                 // 8
    virtual void invalidateBounds() {}                                               // 9
    virtual TLinePlacementTracker* newPlacementTracker();                            // 10
    virtual ~TLDLineBase();                                                          // 11, 12
    virtual int getDecimals(bool forFile) const;                                     // 13
    virtual void clearText();                                                        // 14
    virtual bool continuesHeader(int index, int limit, bool flag) const;             // 15
    virtual bool isValidSurface() const { return false; }                            // 16
    virtual bool allowedInShadowContent() const { return true; }                     // 17
    virtual bool allowedWithShadowContent() const { return allowedInShadowContent(); }  // 18
    virtual bool hasPoints() const { return false; }                                 // 19
    virtual bool isSceneItem() const { return true; }                                // 20
    virtual bool countsAsObject() const { return isObject(); }                       // 21
    virtual bool canDuplicate() const { return true; }                               // 22
    virtual int getLineKind() const = 0;                                             // 23
    virtual bool isSessionBound() const { return false; }                            // 24
    virtual bool isFreeObject() const { return isObject() && !isSessionBound(); }    // 25
    virtual bool endsStep() const { return false; }                                  // 26
    virtual bool isGroupable() const { return isObject(); }                          // 27
    virtual bool canEmbed() const { return true; }                                   // 28
    virtual bool canMirror(const TLDMirrorParams& params) const;                     // 29
    virtual bool isSubFileObject() const { return isObject(); }                      // 30
    virtual bool isSubFileObjectEx() const { return isSubFileObject(); }             // 31
    virtual bool isObject() const { return false; }                                  // 32
    virtual bool renderSecondPass(TLDSubFileRenderHelper* context, const TMatrix* matrix,
                                  TLDrawColor* color) { (void)context; (void)matrix; (void)color; return true; }  // 33
    virtual bool render(TLDSubFileRenderHelper* context, const TMatrix* matrix, TLDrawColor* color) {
        (void)context; (void)matrix; (void)color; return true; }                     // 34
    virtual void drawMarker(TLDSubFileRenderHelper* context, const TMatrix* matrix) { (void)context; (void)matrix; }  // 35
    virtual bool hasMarker() const { return false; }                                 // 36
    virtual bool getBounds(const TBoundBox*& out) { out = nullptr; return true; }    // 37
    virtual bool getTransformedBounds(TBoundBox& out, const TMatrix* matrix);        // 38
    virtual void addToBounds(TBoundBox& box, const TMatrix* matrix, bool fast);      // 39
    virtual bool isGeneratorItem() const { return false; }                           // 40
    virtual int getPickKind() const { return 0; }                                    // 41
    virtual bool rendersAsPart() const { return true; }                              // 42
    virtual bool hitTest(THitTester& tester, TLDSubFileRenderHelper* walk) { (void)tester; (void)walk; return false; }  // 43
    virtual bool hitTestEx(THitTester& tester, TLDSubFileRenderHelper* walk) { return hitTest(tester, walk); }  // 44
    virtual bool intersectsFrustum(TFrustumStack& stack, void* view, const TMatrix* matrix) {
        (void)stack; (void)view; (void)matrix; return false; }                       // 45
    virtual bool canAssignPart(TLDSubFile* part) const { (void)part; return false; } // 46
    virtual TChangeItem* makeAssignPartChange(TLDSubFile* part, TEditManagerSession* session) {
        (void)part; (void)session; return nullptr; }                                 // 47
    virtual bool hasPlacement() const { return hasMatrix(); }                        // 48
    virtual bool allowsPlacementEdit() const { return true; }                        // 49
    virtual void appendInfoText(TString& out) const { (void)out; }                   // 50
    virtual bool isNumbered() const { return true; }                                 // 51
    virtual void getDescription(TString& out) const = 0;                             // 52
    virtual void getHintText(TString& out) const { getDescription(out); }            // 53
    virtual bool isAllowedInSubFile(const TLDSubFile* subFile, TString* error) const {
        (void)subFile; (void)error; return true; }                                   // 54
    virtual bool passesFilter(const TLDLineFilter& filter, bool flag) const;         // 55
    virtual bool isSubFileRef() const { return false; }                              // 56
    virtual bool canDelete() const { return true; }                                  // 57
    virtual bool marksRenderAnchor() const { return false; }                         // 58
    virtual bool refersToSubFile() const { return false; }                           // 59
    virtual bool isWalkedInto() const { return true; }                               // 60
    virtual TLDSubFile* getRefSubFile() const { return nullptr; }                    // 61
    virtual void setRefSubFile(TLDSubFile* subFile) { (void)subFile; }               // 62
    virtual void setRefNameQuiet(const TString& name) { (void)name; }                // 63
    virtual void getRefName(TString& out) const { out = TString(); }                 // 64
    virtual void reresolveRef(TLogSink* log) { (void)log; }                          // 65
    virtual void setRefName(const TString& name) { (void)name; }                     // 66
    virtual void refreshRef() {}                                                     // 67
    virtual bool hasMatrix() const { return false; }                                 // 68
    virtual bool isMovable() const { return hasMatrix(); }                           // 69
    virtual bool isRotatable() const { return isMovable(); }                         // 70
    virtual TMatrix* getMatrix() { return nullptr; }                                 // 71
    virtual void setMatrix(const TMatrix& matrix) { (void)matrix; }                  // 72
    virtual bool hasColor() const { return false; }                                  // 73
    virtual TLDrawColor* getColor() const { return nullptr; }                        // 74
    virtual void setColor(TLDrawColor* color, bool quiet) { (void)color; (void)quiet; }  // 75
    virtual bool isTexMapContent() const { return false; }                           // 76
    virtual bool isTexMapNextTarget() const { return false; }                        // 77
    virtual void getDisplayText(TString& out) const { getText(out, false, false); }  // 78
    virtual bool showPropsDialog(TEditManagerSession* session);                      // 79

    // A line corrected while reading checks the correction on its values as a save writes
    // them (rounded to getDecimals(true)), so that the saved text reads back without a new
    // correction: it corrects the rounded values instead, or keeps its text as read. Called
    // by parseLine when writtenDecimalsKnown(), else by the file once its lines are placed.
    virtual void settleCorrections(TLogSink* log) { (void)log; }

    // ---- non-virtual operations ----
    // Regenerated text when forced, or when changed (changeState != 0) and textState > 2;
    // otherwise the stored text unchanged.
    void getText(TString& out, bool forFile, bool force) const;
    TString text(bool forFile = true) const { TString t; getText(t, forFile, false); return t; }

    void markChanged();
    void touch(bool notify);
    // A line read into a file gets its subfile, and so the decimals it is saved with, only
    // after the whole file is read.
    bool writtenDecimalsKnown() const { return subFile || !file; }
    // Ends a correction that no text written with these decimals would keep: the line is
    // saved as read, with a warning.
    void keepReadText(TLogSink* log, int decimals);
    void notifyFile();
    void notifyChanged(bool flag);
    void setSuppressed(bool suppress, bool notify, bool force);

    void setLinked(TLDLineBase* line);
    void keepLinkBefore();

    TLDLineBase* reparseCopy(TLDFile* file, TLDSubFile* subFile) const;
    void parseText(const TString& text, bool clearStored, TLogSink* log);
    TLDLineBase* duplicate(const TMatrix* matrix, TLDSubFile* subFile, TLDrawColor* color, bool fresh) const;
    void storeSavedText();

    bool trackMatrix(const TMatrix& matrix);
    bool trackColor(TLDrawColor* color);
    void endTracking(bool keepColor, bool drop);
    bool getTrackedMatrix(TMatrix& out) const;

    // The source window runs, with the "0 !:" prefix of a TEXMAP-only line in front.
    void writeSourceRunsWithPrefix(TTextRunWriter& writer) const;
    // Rebinds a reference to the missing placeholder of the empty name.
    void detachRef();
    bool isInShadowContent() const;

    bool getEditableRef(TLDSubFile*& out) const;
    bool hasMissingRef() const;
    int getFileIndex() const;
    // This line's number among the numbered lines of its subfile; -1 when it has none.
    int getNumber() const;
    TLDLineBase* asMeta(int metaID);
    const TLDLineBase* asMeta(int metaID) const;
    int getMetaID() const;
    TLDLineBase* getGroupNxtMeta() const;

    // ---- fields ----
    int32_t category;
    TLDFile* file;          // owning file, not owned; null for lines outside any file
    TLDSubFile* subFile;    // owning subfile, not owned; null for detached lines
    int32_t index = -1;     // position inside the owning subfile's window
    TString rawText;        // the text as read, or as last written
    int32_t textState;      // TLDTextState
    int32_t changeState = csUnchanged;  // TLDChangeState
    TLDLineBase* linkedBy = nullptr;
    int32_t renderMark = -1;
    int32_t groupMark = -1;
    intptr_t excludeTag = -1;
    void* groupSet = nullptr;
    TLDLineBase* linked = nullptr;
    TLinePlacementTracker* tracker = nullptr;  // owned
    bool texMapOnly = false;   // read with the "0 !: " prefix
    bool renderFlag = true;
    uint8_t visibility = 3;    // bit 0 drawn as a reference, bit 1 drawn while its subfile is edited
};

// The base of every type 0 line.
class TLDMetaLineBase : public TLDLineBase {
public:
    TLDMetaLineBase(TLDFile* file, const TString& text, TLDSubFile* subFile, int metaID)
        : TLDLineBase(file, text, lcMeta, subFile), metaID(metaID) {}

    bool continuesHeader(int index, int limit, bool flag) const override {
        (void)index; (void)limit; (void)flag; return true; }
    virtual void resetRenderData() {}  // 80

    int32_t metaID;  // TLDMetaID of ldraw/meta/TLDKeywordTable.h
};
