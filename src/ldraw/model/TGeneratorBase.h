// The content generator of a path or spring subfile, as far as the document model asks
// it. The path and spring generators derive from it; a subfile owns its generator.
#pragma once

#include <vector>

#include "ldraw/model/TLDDocKind.h"

class TGenPropsPage;
class TLDFile;
class TLDLineBase;
class TLDSubFile;
class TLDrawColor;
class TLogContext;
class TLogSink;
class TMatrix;
class TString;
struct TLDInsertPos;
struct TSubFileStats;

// What the document info panel shows of a generated part, in LDU.
struct TGenInfoFacts {
    // springs
    double pointDistance = 0, usedLength = 0, windings = 0, width = 0;  // width: across the coil
    int sections = 0, caps = 0, capParts = 0;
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
    virtual bool getEndGroupLines(int kinds[2], std::vector<TLDLineBase*> lines[2]) {
        (void)kinds; (void)lines; return false; }
    // May the generated subfile get a reference to target? error gets the reason when not.
    virtual bool canReference(const TLDSubFile* target, TString* error) const {
        (void)target; (void)error; return true; }
    // The caption lists and status texts add behind the subfile's name; out stays empty for none.
    virtual void getCaption(TString& out) const { (void)out; }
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
    // An active generator adds what one reference to its owner stands for (in the requested step
    // or not, placed by matrix, in colour) to the statistics of the referencing model.
    virtual void addStats(TSubFileStats& stats, bool inStep, const TMatrix& matrix, TLDrawColor* color) const {
        (void)stats; (void)inStep; (void)matrix; (void)color; }
    // Lets go of what the generator keeps for drawing; the content is prepared anew.
    virtual void resetRenderData() {}

    // The property page the edit header dialog hosts for this content; none until the path and
    // spring pages exist.
    virtual TGenPropsPage* getPropsPage() { return nullptr; }
    // The generated block is to be written anew at the next save.
    virtual void setContentDirty() {}
    // Regenerates as the edit session's generator update mode says (see
    // TLDSubFile::generatorUpdateMode); nothing without a session.
    virtual void refresh(bool force) { (void)force; }
    // Scripts changed a describing meta: once, the generator joins the list that waits for
    // regeneration after the script run (flushQueued).
    virtual void markDirty(std::vector<TGeneratorBase*>& waiting) { (void)waiting; }
    // The script run ended: a queued generator has its part prepared again on the workers, quietly.
    virtual void flushQueued() {}
    // Preparation runs without a log section and messages (a script's regeneration).
    virtual bool isQuiet() const { return false; }
    virtual void setQuiet(bool quiet) { (void)quiet; }

    // The CONTENT type it manages: 0 none (the block is never rewritten), 1 path, 2 spring.
    virtual int getContentType() const { return 0; }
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
    // The owner's state was updated (each time its file is flagged changed).
    virtual void registerGenerator() {}
    // The lines changed since the last render preparation began: its result is already old.
    virtual bool prepOutdated() const { return false; }
    // The facts of the info panel, computed from the lines as they are now (GUI thread; the
    // generator's own lists stay untouched); false when the generator has none.
    virtual bool getInfoFacts(TGenInfoFacts& out) const {
        (void)out;
        return false;
    }

    TLDSubFile* owner;  // not owned
};
