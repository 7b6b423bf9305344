// The base of every LDraw line object: empty lines, type 0 metas and comments,
// type 1 references and the geometry lines of types 2 to 5.
//
// A TLDFile owns all line objects of one file in one flat array; a TLDSubFile is a
// window into that array and owns none. The factories answer std::unique_ptr, which
// the file's insertion calls take over; TLDFile::detachLines hands lines back. The virtual operations below are the
// interface through which the file, the subfile and the layers above treat lines
// without knowing their class.
//
// What lives above the document:
// - Drawing, picking and frustum tests are done by the render and view layers from what
//   a line exposes (geometry, matrix, colour, referenced subfile, pick kind, marker
//   presence), dispatching on the line kind and producing plain arrays. Lines answer
//   those queries; they neither draw nor pick.
// - Undoable changes are built by the edit layer; a line answers whether it can take
//   one (canAssignPart).
// - Where a line calls out (dialogs, notifications, change records) it calls a small
//   interface that the document declares and the upper layer implements (TLDDocUi,
//   TTextRunWriter in TLDServices.h; its writes reach the file's TLDChangeHook before and
//   after through TLDLineWrite). Notifications come in as a kind code, dispatched
//   by the shell.
// - Upper-layer classes appear here only as forward-declared opaque pointers that the
//   document stores and hands back (a subfile's edit session); it never calls or
//   dereferences them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/TMatrix.h"
#include "foundation/TString.h"
#include "foundation/TStringPacked.h"
#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/model/TLDLineKinds.h"
#include "ldraw/model/TLDLineStates.h"

class TLDFile;
class TLDSubFile;
class TLDLineBase;
class TGeneratorBase;     // content generator of a path or spring part, see TGeneratorBase.h
class TPendingGenerators;  // where flagged generators wait for a script run's end, see TGeneratorBase.h
class TGroupDefMetaLine;  // group definition meta
class TLDAssignPartChange;  // see TLDAssignPartChange.h
class TLDrawColor;        // a colour table entry (library)
class TLogSink;           // log sink (foundation)
class TBoundBox;          // bounding box (foundation)
class TPoint3;            // point (foundation)
class TTextRunWriter;     // styled runs of the source window, see TLDServices.h
class TEditManagerSession;     // edit session (editing): opaque, handed through to TLDDocUi
struct TLDLineFilter;     // display filter switches, see TLDServices.h
enum TLDFilterCase : bool;  // the filter case a line is tested against, see TLDServices.h
struct TLDMirrorParams;   // mirror request, see TLDServices.h
struct TLDDocNotice;      // document notification, see TLDServices.h

// What the metas of content generators (path and spring parts) answer to continuesHeader.
enum TLDGeneratorMetas : bool { gmEndHeader = false, gmContinueHeader = true };

// What duplicate makes: a copy of the line (clone), or a new default line of its class
// (newDefault, plain form; a copy read back from its text when the class makes none) that
// takes the matrix and colour.
enum TLDDuplicateMode : bool { dmClone = false, dmFresh = true };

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
    TLDLineBase(TLDFile* file, const TString& text, TLDLineCategory category, TLDSubFile* subFile);
    TLDLineBase(const TLDLineBase&) = delete;
    TLDLineBase& operator=(const TLDLineBase&) = delete;
    // Lines live in the line pool (TLDLinePool.h), every class.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    virtual ~TLDLineBase();

    // ---- text and parsing ----
    virtual void parseLine(const TString& text, TLogSink* log) = 0;
    virtual void buildLineText(TString& out, bool forFile) const = 0;
    virtual bool isSavable() const { return true; }
    virtual void afterLoad() {}
    // Decimals of rebuilt numbers: the file's (model or part setting), else the clipboard's.
    virtual int getDecimals(bool forFile) const;
    virtual void clearText();
    virtual void writeSourceRuns(TTextRunWriter& writer) const;

    // ---- classification and roles ----
    virtual TLDLineKind getLineKind() const = 0;
    virtual bool isObject() const { return false; }
    virtual bool countsAsObject() const { return isObject(); }
    virtual bool isSessionBound() const { return false; }
    virtual bool isFreeObject() const { return isObject() && !isSessionBound(); }
    virtual bool isSubFileObject() const { return isObject(); }
    virtual bool isSubFileObjectEx() const { return isSubFileObject(); }
    virtual bool isGroupable() const { return isObject(); }
    virtual bool isSceneItem() const { return true; }
    virtual bool isGeneratorItem() const { return false; }
    virtual bool isNumbered() const { return true; }
    virtual bool endsStep() const { return false; }
    // Keeps its visibility bits when the buffer exchange visibility is worked out (the steps).
    virtual bool keepsVisibility() const { return endsStep(); }
    // The header of a subfile is the leading run of lines answering true.
    virtual bool continuesHeader(int index, int limit, TLDGeneratorMetas generatorMetas) const;
    virtual bool isValidSurface() const { return false; }
    virtual bool hasPoints() const { return false; }
    virtual bool isTexMapContent() const { return false; }
    virtual bool isTexMapNextTarget() const { return false; }
    virtual bool allowedInShadowContent() const { return true; }
    virtual bool allowedWithShadowContent() const { return allowedInShadowContent(); }
    virtual int getPickKind() const { return 0; }
    virtual bool rendersAsPart() const { return true; }
    virtual bool hasMarker() const { return false; }
    virtual bool marksRenderAnchor() const { return false; }
    virtual bool isWalkedInto() const { return true; }
    virtual bool passesFilter(const TLDLineFilter& filter, TLDFilterCase filterCase) const;

    // ---- placement, matrix and colour ----
    virtual bool hasPlacement() const { return hasMatrix(); }
    virtual bool allowsPlacementEdit() const { return true; }
    virtual bool hasMatrix() const { return false; }
    virtual bool isMovable() const { return hasMatrix(); }
    virtual bool isRotatable() const { return isMovable(); }
    // The placement (null without one); it changes only through setMatrix and the tracking calls.
    virtual const TMatrix* getMatrix() const { return nullptr; }
    // Writes the placement, telling the hooks before and after (TLDChangeHook.h).
    virtual void setMatrix(const TMatrix& matrix) { (void)matrix; }
    virtual bool hasColor() const { return false; }
    virtual TLDrawColor* getColor() const { return nullptr; }
    // Writes the colour, telling the hooks; quiet: the line is not marked changed (a preview).
    virtual void setColor(TLDrawColor* color, bool quiet) { (void)color; (void)quiet; }
    virtual std::unique_ptr<TLinePlacementTracker> newPlacementTracker();

    // ---- references ----
    virtual bool isSubFileRef() const { return false; }
    virtual bool refersToSubFile() const { return false; }
    virtual TLDSubFile* getRefSubFile() const { return nullptr; }
    virtual void setRefSubFile(TLDSubFile* subFile) { (void)subFile; }
    virtual void setRefNameQuiet(const TString& name) { (void)name; }
    virtual void getRefName(TString& out) const { out = TString(); }
    virtual void reresolveRef(TLogSink* log) { (void)log; }
    virtual void setRefName(const TString& name) { (void)name; }
    virtual void refreshRef() {}
    // A reference that ends the walk down: its subfile is part level or missing.
    virtual bool isRefLeaf() const { return false; }
    // A reference to a redirected part (an alias standing for the subfile it references).
    virtual bool isRefAlias() const { return false; }
    // The line takes part in back-face culling, with a winding of its own.
    virtual bool isBFCRelevant() const { return false; }
    virtual bool hasWinding() const { return false; }
    // What a pick through the line may do with what it hits: 0 nothing, 2 edit the placement.
    virtual int getEditCaps() const { return 0; }

    // ---- bounds ----
    virtual bool hasBounds() const { return false; }
    virtual void invalidateBounds() {}
    virtual bool getBounds(const TBoundBox*& out) { out = nullptr; return true; }
    virtual bool getTransformedBounds(TBoundBox& out, const TMatrix* matrix);
    virtual void addToBounds(TBoundBox& box, const TMatrix* matrix, bool fast);
    // The bounds handed out last are not final yet (something below still loads): measure again.
    virtual bool boundsPending() const { return false; }
    // Asked on a walk from a subfile's last line to its first, with the IDs the lines met so far
    // cleared: true when the line adds nothing to the bounds (a clearing line notes its ID).
    virtual bool boundsCleared(std::vector<int32_t>& clearedIds) const { (void)clearedIds; return false; }
    // Bounded beside a part's mesh on its own, as markers are.
    virtual bool boundedOnItsOwn() const { return hasMarker(); }

    // ---- editing capabilities ----
    virtual std::unique_ptr<TLDLineBase> clone(const TMatrix* matrix, TLDrawColor* color, TLDFile* file,
                                               TLDSubFile* subFile) const;
    // A new line of the same class with default fields. plain asks for the plain form of a
    // class that has two (a STEP rather than a ROTSTEP).
    virtual std::unique_ptr<TLDLineBase> newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const = 0;
    virtual bool canDuplicate() const { return true; }
    virtual bool canEmbed() const { return true; }
    virtual bool canMirror(const TLDMirrorParams& params) const;
    // The placement matrix mirrored as the params ask (in place) and the part that stands for
    // the mirrored copy (null: keep the own one); false, nothing changed, when canMirror refuses.
    // centre: the point mirrored about (null: the placement's own position stays).
    bool mirror(const TLDMirrorParams& params, TMatrix& matrix, TLDSubFile*& counterpart,
                const TPoint3* centre) const;
    virtual bool canDelete() const { return true; }
    virtual bool canAssignPart(TLDSubFile* part) const { (void)part; return false; }
    // As a working part, inserted next to the selected line (in its subfile) rather than at
    // the nest insertion destination.
    virtual bool insertsBesideSelection() const { return false; }
    // The change that assigning the part would make; none when the line takes no part (the
    // session then reports "Can not assign this kind of part to the current selection.").
    virtual std::unique_ptr<TLDAssignPartChange> makeAssignPartChange(TLDSubFile* part,
                                                                      TEditManagerSession* session);
    virtual bool isAllowedInSubFile(const TLDSubFile* subFile, TString* error) const {
        (void)subFile; (void)error; return true; }
    // The subfile takes a limited number of lines of this kind: isAllowedInSubFile counts the
    // ones in it, so lines added together go in one by one, each checked as the subfile is then.
    virtual bool limitedInSubFile() const { return false; }

    // ---- display, description and calls out ----
    virtual void getDescription(TString& out) const = 0;
    virtual void getHintText(TString& out) const { getDescription(out); }
    // Appends the texts the session toolbar shows while the line is the selection's main line.
    virtual void addInfoTexts(TString& out) const { (void)out; }
    virtual void getDisplayText(TString& out) const { getClipboardText(out); }
    // Runs the line's property dialog through TLDDocUi; the session is handed through unread.
    virtual bool showPropsDialog(TEditManagerSession* session);
    // The holding subfile is edited by a session as part-level content.
    virtual bool isInPartSession() const { return false; }
    // A document notification, forwarded by the file (TLDFile::notifyLines).
    virtual void onNotify(const TLDDocNotice& notice) { (void)notice; }

    // A line corrected while reading checks the correction on its values as a save writes
    // them (rounded to getDecimals(true)), so that the saved text reads back without a new
    // correction: it corrects the rounded values instead, or keeps its text as read. Called
    // by parseLine when writtenDecimalsKnown(), else by the file once its lines are placed.
    virtual void settleCorrections(TLogSink* log) { (void)log; }

    // ---- non-virtual operations ----
    // Regenerated text when forced, or when changed (changeState not csUnchanged) and
    // textState above tsUnsupported; otherwise the stored text unchanged.
    void getText(TString& out, bool forFile, bool force) const;
    // The common forms: what a save writes, the clipboard form (what copies are read from),
    // and the text rebuilt from the fields whatever the state, with the file's decimals.
    void getFileText(TString& out) const { getText(out, true, false); }
    void getClipboardText(TString& out) const { getText(out, false, false); }
    void getRebuiltText(TString& out) const { getText(out, true, true); }
    TString text(bool forFile = true) const { TString t; getText(t, forFile, false); return t; }
    int fileDecimals() const { return getDecimals(true); }

    void markChanged();
    void touch(bool notify);
    // A line read into a file gets its subfile, and so the decimals it is saved with, only
    // after the whole file is read.
    bool writtenDecimalsKnown() const { return subFile || !file; }
    // Ends a correction that no text written with these decimals would keep: the line is
    // saved as read, with a warning.
    void keepReadText(TLogSink* log, int decimals);
    void notifyFile();
    // Marks the owning subfile changed, counted globally when asked (TLDSubFile::changed).
    void notifyChanged(bool countGlobally);
    void setSuppressed(bool suppress, bool notify, bool force);

    void setLinked(TLDLineBase* line);
    void keepLinkBefore();

    std::unique_ptr<TLDLineBase> reparseCopy(TLDFile* file, TLDSubFile* subFile) const;
    void parseText(const TString& text, bool clearStored, TLogSink* log);
    // A copy for the target subfile (the own one when null), see TLDDuplicateMode.
    std::unique_ptr<TLDLineBase> duplicate(const TMatrix* matrix, TLDSubFile* subFile, TLDrawColor* color,
                                           TLDDuplicateMode mode) const;
    void storeSavedText();

    // Animation overrides of the placement and colour. A real change of a line with a content
    // generator has the content generated again: at once, or with pending once the script run
    // ends (the generator joins that list, see TGeneratorBase::markDirty).
    bool trackMatrix(const TMatrix& matrix, TPendingGenerators* pending = nullptr);
    bool trackColor(TLDrawColor* color, TPendingGenerators* pending = nullptr);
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
    TLDLineBase* asMeta(TLDMetaID metaID);
    const TLDLineBase* asMeta(TLDMetaID metaID) const;
    // The meta kind of a meta line; metaUnknown for every other line.
    TLDMetaID getMetaID() const;
    TLDLineBase* getGroupNxtMeta() const;
    // Adds the line to the group of def as member number nr through the GROUP_NXT line in front
    // of it (made and linked when it has none), or takes it out (the emptied line is deleted).
    void setGroupMembership(TGroupDefMetaLine* def, int nr, bool add);

    // ---- what the line is and where it stands (read only) ----
    TLDLineCategory getCategory() const { return category; }
    TLDFile* getFile() const { return file; }           // owning file; null for lines outside any file
    TLDSubFile* getSubFile() const { return subFile; }  // owning subfile; null for lines not placed
    // The content generator of the owning subfile; null when the subfile has none or the
    // line is not placed.
    TGeneratorBase* getGenerator() const;
    int getIndex() const { return index; }              // position inside the owning subfile's window
    TString getRawText() const;  // the text as read, or as last written
    TLDTextState getTextState() const { return textState; }
    TLDChangeState getChangeState() const { return changeState; }
    // An undo that put back the values the stored text holds puts back the change state too, so
    // the line is written as read again. The caller vouches for the values.
    void restoreChangeState(TLDChangeState state) { changeState = state; }
    bool isTexMapOnly() const { return texMapOnly; }  // read with the "0 !: " prefix
    // The partner line (setLinked) and the line that links to this one.
    TLDLineBase* getLinked() const { return links_ ? links_->linked : nullptr; }
    TLDLineBase* getLinkedBy() const { return links_ ? links_->linkedBy : nullptr; }
    TLinePlacementTracker* getTracker() const { return links_ ? links_->tracker.get() : nullptr; }

    // The line parser marks a line read with the "0 !: " prefix and hands over the text it read.
    void setTexMapOnly(bool on) { texMapOnly = on; }
    void takeRawText(TString&& text) {
        rawText.assign(text.view());
        textImplied_ = false;
    }
    // A line read unchanged whose text is exactly what its values give (implyText) keeps no copy of
    // it; the first write makes the copy again, so that the numbers as read survive the change.
    void dropImpliedText();
    void keepTextAsRead();
    bool textIsImplied() const { return textImplied_; }

protected:
    // The placement field itself, for the writes of this class that tell the hooks on their own
    // (tracking) or that fill a copy not yet placed. Null without a placement.
    virtual TMatrix* matrixField() { return nullptr; }
    // The text the line's values give (into the empty out) in the one form that may stand for a
    // text as read; false when the class keeps every text it reads. Must not read the stored text.
    virtual bool implyText(TString& out) const { (void)out; return false; }
    // Whether implyText gives exactly this text; the classes with many lines answer without
    // writing it.
    virtual bool impliesText(const TPackedString& text) const;

    // Pointers first, then the ints and the bytes: the classes below start their own fields in
    // the padding behind the bytes.
private:
    friend class TLDFile;     // places lines into the file and takes them out
    friend class TLDSubFile;  // numbers the lines of its window
    friend class TLDSubFileAnalysis;  // ignores the lines the analysis rejects

    TLDFile* file;
    TLDSubFile* subFile;

protected:
    TPackedString rawText;  // one byte a unit for plain text

private:
    // The partner links and the placement tracker: few lines have any, so they live apart,
    // made when first set.
    struct TLineLinks {
        TLDLineBase* linkedBy = nullptr;
        TLDLineBase* linked = nullptr;
        std::unique_ptr<TLinePlacementTracker> tracker;
    };
    TLineLinks& links();
    // Forgets both partners without touching them (the file unlinks all its lines at once).
    void dropLinks() {
        if (links_)
            links_->linked = links_->linkedBy = nullptr;
    }

    std::unique_ptr<TLineLinks> links_;

public:
    // ---- scratch marks of the render and edit layers (not document structure) ----
    intptr_t excludeTag = -1;
    void* groupSet = nullptr;

private:
    int32_t index = -1;

public:
    int32_t groupMark = -1;
    int32_t selectStamp = -1;  // the selection's id when the edit layer selected the line
    int32_t hideStamp = -1;    // the hide list's counter when the edit layer hid the line

private:
    TLDLineCategory category;

protected:
    // What the line classes set while they read and change their text.
    TLDTextState textState;
    TLDChangeState changeState = csUnchanged;
    bool texMapOnly : 1;
    bool textImplied_ : 1;  // rawText is empty and implyText stands for it (private to this class)

public:
    bool renderFlag = true;
    uint8_t visibility = 3;    // bit 0 drawn as a reference, bit 1 drawn while its subfile is edited
};

// The base of every type 0 line.
class TLDMetaLineBase : public TLDLineBase {
public:
    TLDMetaLineBase(TLDFile* file, const TString& text, TLDSubFile* subFile, TLDMetaID metaID)
        : TLDLineBase(file, text, lcMeta, subFile), metaID(metaID) {}

    bool continuesHeader(int index, int limit, TLDGeneratorMetas generatorMetas) const override {
        (void)index; (void)limit; (void)generatorMetas; return true; }
    // From the meta kind's facts (metaKindFacts); kinds whose lines answer otherwise override them.
    TLDLineKind getLineKind() const override { return metaKindFacts[metaID].lineKind; }
    void getDescription(TString& out) const override;
    virtual void resetRenderData() {}

protected:
    friend class TLDLineBase;  // getMetaID and asMeta read it
    // Switches a header line to its current form (the flag set), touching it so the next save
    // writes it; false when it was in that form already.
    bool switchToCurrentForm(bool& currentForm);

    TLDMetaID metaID;
};

inline TLDMetaID TLDLineBase::getMetaID() const {
    return category == lcMeta ? static_cast<const TLDMetaLineBase*>(this)->metaID : metaUnknown;
}
