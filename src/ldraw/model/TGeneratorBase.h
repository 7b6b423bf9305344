// The content generator of a path or spring subfile, as far as the document model asks
// it. The path and spring generators derive from it; a subfile owns its generator.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/TString.h"
#include "foundation/TVector.h"
#include "ldraw/model/TContentKind.h"
#include "ldraw/model/TLDDocKind.h"

class TBoundBox;
class TGenPropsPage;
class TLDFile;
class TLDLineBase;
class TLDGroupSet;
class TLDSubFile;
class TLDrawColor;
enum TLDChangeKind : int32_t;
class TLogContext;
class TLogSink;
class TMatrix;
class TPovExportVisitor;
struct TRenderMeshSettings;
class TString;
struct TLDInsertPos;
class TSubFileRenderData;
struct TSubFileStats;
struct TSubFileStatsWalk;

// What the document info panel shows of a generated part, in LDU.
struct TGenInfoFacts {
    // springs
    double pointDistance = 0, usedLength = 0, windings = 0, width = 0;  // width: across the coil
    int sections = 0, caps = 0, capParts = 0;
    // paths (LDU): the curve, the part of it the segments cover, the length the part shows;
    // the length as the settings show it when they show it other than in mm
    double pathLength = 0, drawnLength = 0, shownLength = 0;
    TString lengthText;
    bool hasLengthText = false;
    int segments = 0, pieces = 0, pieceParts = 0;
};

class TGeneratorBase;

// The hit kind a pick gives a path's dead space (no line carries it): the hot object kind of
// the dead space.
inline constexpr int kDeadSpaceHitKind = 12;

// A selection volume as a generator tests its describing metas against it (the box selection's
// frustum): points in the current local coordinates, placements pushed and popped.
class TLDVolumeTest {
public:
    virtual ~TLDVolumeTest() = default;
    virtual void push(const TMatrix& placement) = 0;
    virtual void pop() = 0;
    // The point inside, or outside by less than margin.
    virtual bool pointInside(const TVec3& point, float margin) = 0;
    // Any of count points every stride bytes from base (stride 0: consecutive TVec3).
    virtual bool anyPointInside(const void* base, int stride, int count) = 0;
    // True when the box certainly lies outside.
    virtual bool boxOutside(const TBoundBox& box) = 0;
};

// Where the generators a script run flagged wait until the run has ended, to be regenerated
// then (TGeneratorBase::regenerateIfFlagged): the animation whose event runs, or the session.
class TPendingGenerators {
public:
    virtual ~TPendingGenerators() = default;
    virtual void addPendingGenerator(TGeneratorBase* generator) = 0;
};

class TGeneratorBase {
public:
    explicit TGeneratorBase(TLDSubFile* owner) : owner(owner) {}
    virtual ~TGeneratorBase() = default;
    TGeneratorBase(const TGeneratorBase&) = delete;
    TGeneratorBase& operator=(const TGeneratorBase&) = delete;

    // Document kind of the generated content.
    virtual TLDDocKind getDocKind() const { return dkUnknown; }
    virtual bool isPartLevel() const { return isPartDocKind(getDocKind()); }
    // Subfile index of the line that starts the generated block; negative when there is none.
    virtual int getContentStart() const { return -1; }
    // The settings' end index: the lines searched and stepped stop there; -1 for none.
    virtual int getEndIndex() const { return -1; }
    // A placement the content depends on moved: the content is to be generated again.
    virtual void markForRegeneration() {}
    // The lines of the content's two end groups (the session keeps them as its automatic cap
    // groups): the group kind of each end (TGenAnchorGroupKind) and its lines, start first.
    // False when the content has no end groups.
    virtual bool collectEndGroupLines(int kinds[2], std::vector<TLDLineBase*> lines[2]) {
        (void)kinds; (void)lines; return false; }
    // May the generated subfile get a reference to target? error gets the reason when not.
    virtual bool canReference(const TLDSubFile* target, TString* error) const {
        (void)target; (void)error; return true; }
    // The edit caption of the content ("Edit this path part"), which caption lists and status
    // texts also add behind the subfile's name; out stays empty for none.
    virtual void getEditCaption(TString& out) const { (void)out; }
    // Right after the generator was made: line is the owner's GENERATED meta (null: none). A
    // block the next save must write flags a file being loaded changed.
    virtual void setGeneratedMeta(TLDLineBase* line) { (void)line; }
    // Runs at the end of the owner's analysis, the log context as the analysis left it.
    virtual void postAnalyse(TLogContext* log, bool fileLineNumbers) { (void)log; (void)fileLineNumbers; }
    // Places a use of used in the owner the generator's way (TLDSubFile::addSubFileUse has the
    // arguments); handled stays false when the owner is to place it as a plain reference.
    virtual bool insertSubFileUse(TLDSubFile* used, const TMatrix* matrix, TLDrawColor* color, TLDInsertPos& pos,
                                  bool append, int& stepOut, std::vector<TLDLineBase*>& added, bool& cancelled,
                                  bool& refMade, bool& handled) {
        (void)used; (void)matrix; (void)color; (void)pos; (void)append; (void)stepOut; (void)added;
        (void)cancelled; (void)refMade; handled = false; return false; }
    // Files (byFile) or subfiles the content depends on were reloaded or replaced; answers
    // whether the content changed.
    virtual bool onDepsChanged(const std::vector<TLDFile*>& files, const std::vector<TLDSubFile*>& subFiles,
                               bool byFile) {
        (void)files; (void)subFiles; (void)byFile; return false; }
    // What one reference to the owner brings to the statistics walk of the referencing model:
    // the subfiles and colours the content uses join the walk's visible lists and, with
    // bothLists (the reference lies in the requested step), its in-step lists too, counted in
    // counters when new; the walk's box grows by the content placed by placement. colour
    // stands for 16 and 24 (those are skipped without one). Nothing in the base.
    virtual void collectExportDeps(TSubFileStats& counters, TSubFileStatsWalk& walk, bool bothLists,
                                   const TMatrix& placement, TLDrawColor* colour) const {
        (void)counters; (void)walk; (void)bothLists; (void)placement; (void)colour; }
    // Lets go of what the generator keeps for drawing; the content is prepared anew.
    virtual void releaseMeshes() {}
    // Prepares the content for drawing into data (without messages when quiet); ok tells
    // whether it worked. False: no preparation of its own, the plain one serves.
    virtual bool prepareRender(TSubFileRenderData& data, const TRenderMeshSettings& settings, TLogSink* log,
                               bool& ok) {
        (void)data; (void)settings; (void)log; (void)ok; return false; }
    // The POV-Ray export walk of the owner, element by element (content prepared again first
    // when it is stale); false leaves the owner to the plain walk.
    virtual bool exportMeshes(TPovExportVisitor& exporter) {
        (void)exporter;
        return false;
    }

    // The line that stands for a group of the owner's lines when the session editing the owner
    // takes its insertion context from a selected group; null when the content names none.
    virtual TLDLineBase* groupMainLine(const TLDGroupSet& set) const {
        (void)set;
        return nullptr;
    }

    // The property page the edit header dialog hosts for this content (kept by the generator);
    // none when the content offers none.
    virtual TGenPropsPage* getPropsPanelFactory() { return nullptr; }
    // The generated block is to be written anew at the next save.
    virtual void setContentDirty() {}
    // Regenerates as the edit session's generator update mode says (see
    // TLDSubFile::generatorUpdateMode); nothing without a session.
    virtual void refresh(bool force) { (void)force; }
    // Scripts changed a describing meta: the generator is flagged and, once, joins the list that
    // waits for regeneration after the script run.
    virtual void markDirty(TPendingGenerators& pending) { (void)pending; }
    // The script run ended: a flagged generator clears its flag and has its part generated and
    // prepared again on the workers, quietly.
    virtual void regenerateIfFlagged() {}
    virtual bool flagged() const { return false; }
    // Preparation runs without a log section and messages (a script's regeneration).
    virtual bool isQuiet() const { return false; }
    virtual void setQuiet(bool quiet) { (void)quiet; }

    // The CONTENT type it manages: 0 none (the block is never rewritten), 1 path, 2 spring.
    virtual int getContentType() const { return ckNone; }
    // Rewrites the generated block before the owner's file is saved; the render preparation
    // of the owner is paused meanwhile.
    virtual void regenerate(TLogSink* log) { (void)log; }
    // A subfile or file was renamed: the block (which names sub parts and masters) is written
    // anew at the next save.
    virtual void contentRenamed() {}
    // Lines were inserted into or removed from the owner.
    virtual void postChanged() {}
    // A line of the owner switched between the parsed and the dropped state, or changed.
    virtual void metaChanged(TLDLineBase* line) { (void)line; }
    // A write (a kind below ckFileState) to the owner's lines: tells postChanged (lines placed
    // or taken out) or metaChanged; answers whether the content is to be refreshed
    // (refresh(true)) when the write's change group ends.
    virtual bool lineWritten(TLDChangeKind kind, TLDLineBase* line);
    // The owner's state was updated (each time its file is flagged changed).
    virtual void registerGenerator() {}
    // The lines changed since the last render preparation began: its result is already old.
    virtual bool prepOutdated() const { return false; }
    // The settings (CONTENT) meta of the owner, made when it has none; a CONTENT line of
    // another class is replaced in place by one of the generator's class with its values.
    // Null for a generator without settings.
    virtual TLDLineBase* getGenMetaLine() { return nullptr; }
    // Adds the box of the describing metas (point and anchor handles, caps) to box, read from
    // the lines as they are now (GUI thread); false when a part they place is not measured yet.
    virtual bool getBounds(TBoundBox& box) const {
        (void)box;
        return true;
    }
    // Offers the insertion of a line into the owner (source: the line it was copied from, or
    // null): append places it the generator's way by its kind, otherwise at pos (never behind
    // the generated block). handled stays false when the owner is to insert it as usual; the
    // answer tells whether it went in. added gets it.
    virtual bool addContentLine(std::unique_ptr<TLDLineBase>& line, const TLDLineBase* source, TLDInsertPos& pos,
                                bool append, std::vector<TLDLineBase*>* added, bool& handled) {
        (void)line; (void)source; (void)pos; (void)append; (void)added;
        handled = false;
        return false;
    }
    // Appends the generator's text for the session toolbar (its length); nothing in the base.
    virtual void addInfoText(TString& out) { (void)out; }
    // The facts of the info panel, computed from the lines as they are now (GUI thread; the
    // generator's own lists stay untouched); false when the generator has none.
    virtual bool getInfoFacts(TGenInfoFacts& out) const {
        (void)out;
        return false;
    }

    // Whether a describing meta of the owner meets the volume: skins and sections by their
    // meshes, points and anchors (only with handles) by their crosses and handles. handled
    // stays false for a line the generator does not test.
    virtual bool metaInVolume(const TLDLineBase& meta, TLDVolumeTest& volume, bool handles, bool& handled) const {
        (void)meta; (void)volume; (void)handles;
        handled = false;
        return false;
    }

    // The describing meta whose generated shape lies at a point of the owner (its own
    // coordinates), read from the lines as they are now (GUI thread); null where there is none.
    virtual TLDLineBase* contentMetaAt(const TPoint3& point) const {
        (void)point;
        return nullptr;
    }
    // Whether a point of the owner lies on the part of the content's curve that nothing covers
    // (a path's dead space), from the last preparation (GUI thread).
    virtual bool deadSpaceAt(const TPoint3& point) const {
        (void)point;
        return false;
    }

    TLDSubFile* owner;  // not owned
};
