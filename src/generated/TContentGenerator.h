// The common part of the content generators of flexible parts: the lazy update flags, the
// rewrite of the generated block when the file is saved, and the writing primitives the path
// and spring generators write their blocks with. A plain one serves a subfile whose block has
// no known content type: it is used as static content.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "foundation/TString.h"
#include "foundation/TVector.h"
#include "ldraw/model/TGeneratorBase.h"

class TContentMetaLine;
class TGenPolySet;
class TLDLineBase;
class TLogSink;
class TMatrix;
class TRenderMesh;

class TContentGenerator : public TGeneratorBase {
public:
    TContentGenerator(TLDSubFile* owner, TLDLineBase* generatedLine);
    ~TContentGenerator() override;

    // ---- what the document asks ----
    TLDDocKind getDocKind() const override { return dkUnknown; }
    int getContentStart() const override;
    int getContentType() const override { return ckNone; }
    void regenerate(TLogSink* log) override;
    void contentRenamed() override;
    // Both post the generator-changed notification when the lists were collected (once until
    // they are collected again); metaChanged only for a meta line.
    void postChanged() override;
    void metaChanged(TLDLineBase* line) override;
    // Lines placed or taken out, placements, colours and references, and the properties of
    // every describing meta but caps and anchors refresh the content.
    bool lineWritten(TLDChangeKind kind, TLDLineBase* line) override;
    void postGeneratorChanged();
    // A placement the content depends on is being dragged: the part is prepared again.
    void markForRegeneration() override;
    void getEditCaption(TString& out) const override { (void)out; }
    void setContentDirty() override { contentDirty = true; }
    void refresh(bool force) override;
    void markDirty(TPendingGenerators& pending) override;
    void regenerateIfFlagged() override;
    bool flagged() const override { return queued; }
    bool isQuiet() const override { return quiet.load(); }
    // The page the dialog layer made for this content type, made on the first call and kept.
    TGenPropsPage* getPropsPanelFactory() override;
    void setQuiet(bool q) override { quiet.store(q); }
    // A file being loaded is flagged changed when the save must write the block: line and every
    // line behind it are dropped, or there is no line and the fallback mode manages the block.
    void setGeneratedMeta(TLDLineBase* line) override;

    // ---- framework ----
    // The GENERATED meta of the block (null: none): the first one without a master.
    TLDLineBase* generatedMeta() const;
    // The subfile's CONTENT meta, made (and placed in front of the describing metas) when missing.
    TContentMetaLine* getSettingsMeta();
    // The same without making one (what the loading workers use).
    TContentMetaLine* findSettingsMeta() const;
    TLDLineBase* getGenMetaLine() override;
    virtual std::unique_ptr<TContentMetaLine> createSettingsMeta();
    // Whether a CONTENT line is of the class this generator keeps its settings in.
    virtual bool ownsSettings(const TContentMetaLine& line) const {
        (void)line;
        return true;
    }
    // The box of the parsed describing metas that have one (points, anchors, caps).
    bool getBounds(TBoundBox& box) const override;
    // The parsed describing metas of the metaID, in content order (read from the lines).
    std::vector<TLDLineBase*> contentLines(int metaID) const;
    // Inserts a line offered to the generator: with append by insertMetaLine in the mode given,
    // otherwise at pos (mode 0). added gets it; false when it could not be placed.
    bool placeContentLine(std::unique_ptr<TLDLineBase>& line, int mode, TLDInsertPos& pos, bool append,
                          std::vector<TLDLineBase*>* added);
    // Writes the block's lines; nothing in the base.
    virtual void generateLines(TLogSink* log) { (void)log; }
    // Which metas the generator reads (metaID); none in the base.
    virtual bool handlesKind(int metaID) const {
        (void)metaID;
        return false;
    }
    bool isManaged() const { return getDocKind() != dkUnknown; }
    // An edit marks the block for the next save, unless the owner's session regenerates it
    // only when asked (update mode 3, "Manual").
    bool editsMarkContent() const;

    // ---- the lists of describing metas ----
    // Empties the lists; nothing in the base.
    virtual void resetCounts() {}
    // Appends each parsed describing meta to the list of its kind; nothing in the base.
    virtual void collectMetas() {}
    // Numbers each list 1, 2, ... in content order, the last one negated; nothing in the base.
    virtual void indexPoints() {}
    // The lists anew from the lines: resetCounts, collectMetas, indexPoints.
    void recollect();
    // Numbers a list 1, 2, ... in content order, the last one negated (setIndex).
    template <class Meta>
    static void numberMetas(std::vector<Meta*>& list) {
        for (size_t i = 0; i < list.size(); ++i)
            list[i]->setIndex(int(i), i + 1 == list.size());
    }
    // Appends line to list when it is of the list's class.
    template <class Meta>
    static void collectMeta(TLDLineBase* line, std::vector<Meta*>& list) {
        if (auto* meta = dynamic_cast<Meta*>(line))
            list.push_back(meta);
    }
    // The same for a point-like meta (posOri): one whose position is not finite is left out with
    // "A <what> whose position is not a finite number is ignored (line n)."
    template <class Meta>
    static void collectPointMeta(TLDLineBase* line, std::vector<Meta*>& list, const char* what) {
        if (auto* meta = dynamic_cast<Meta*>(line)) {
            if (finitePosition(meta->posOri.pos()))
                list.push_back(meta);
            else
                warnNotFinite(*line, what);
        }
    }
    static bool finitePosition(const TPoint3& p);
    static void warnNotFinite(const TLDLineBase& line, const char* what);
    // The line's number in messages: counted in the file with fileLineNumbers, else in the subfile.
    int messageLineNumber(const TLDLineBase& line, bool fileLineNumbers) const;
    // Only two of a kind: the entries behind the second are suppressed, each with
    // "<message> (line n)".
    template <class Meta>
    void keepFirstTwo(std::vector<Meta*>& list, const char* message, TLogSink* log, bool fileLineNumbers) {
        while (list.size() > 2) {
            warnRemoved(*list[2], message, log, fileLineNumbers);
            list[2]->setSuppressed(true, false, true);
            list.erase(list.begin() + 2);
        }
    }
    // Two entries of one end group: the second gets the other group, with a warning that names
    // what and the groups by names (start, end).
    template <class Meta>
    void separateEndGroups(std::vector<Meta*>& list, const char* what, const char* const names[2], TLogSink* log,
                           bool fileLineNumbers) {
        if (list.size() != 2 || list[0]->group != list[1]->group || list[1]->group < 0 || list[1]->group > 1)
            return;
        const int other = 1 - list[1]->group;
        warnGroupCorrected(*list[1], what, names[list[1]->group], names[other], log, fileLineNumbers);
        list[1]->group = other;
        list[1]->markChanged();
    }
    void warnRemoved(const TLDLineBase& line, const char* message, TLogSink* log, bool fileLineNumbers) const;
    void warnGroupCorrected(const TLDLineBase& line, const char* what, const char* from, const char* to, TLogSink* log,
                            bool fileLineNumbers) const;

    // The next describing meta after index (parsed, not the GENERATED meta, handled).
    bool nextContentMeta(int& index, TLDLineBase*& line) const;
    // Places a meta (modes: 0 at pos but never behind the GENERATED meta, 1 just before it,
    // 2 behind the last parsed meta of its metaID, 3 as 2 but before the last of two or more);
    // pos moves behind it. Answers the subfile index, -1 when not placed.
    int insertMetaLine(int& pos, std::unique_ptr<TLDLineBase> line, int mode);
    // Inserted empty lines are noted in madeBlanks_ (callers clear it before an insertion).
    void ensureBlankLines(int& pos);
    void ensureGeneratedMeta(bool flagChanged);

    // ---- caps of flexible parts ----
    // True unless part lies in a template location; then reason gets refusal.
    static bool templateAllowed(const TLDSubFile* part, TString* reason, const char* refusal);
    // A new cap meta placed behind the caps (afterCaps, insertMetaLine mode 2) or at pos (mode 0,
    // pos then moves to it); it and any blank line made join out. False when not placed.
    bool insertCapMeta(std::unique_ptr<TLDLineBase> cap, TLDInsertPos& pos, bool afterCaps,
                       std::vector<TLDLineBase*>& out);
    // A part placed into the content becomes a cap made by makeCap (never a reference): refused,
    // the reason logged, when allowed says so.
    template <class Allowed, class MakeCap>
    bool insertUseAsCap(TLDSubFile* used, Allowed allowed, MakeCap makeCap, bool& refMade, bool& handled) {
        handled = true;
        refMade = false;
        TString reason;
        if (!allowed(used, &reason)) {
            logRefusal(reason);
            return false;
        }
        return makeCap();
    }
    static void logRefusal(const TString& reason);

    // ---- writing primitives (between regenerate's start and end) ----
    void appendLine(std::unique_ptr<TLDLineBase> line);
    // A line made from its text.
    void appendText(const TString& text);
    void addComment(const TString& text, bool doubleSlash = true);
    void addEmptyLine();
    void addRefLine(int colour, const TMatrix& placement, const TString& name, bool invertNext = false);
    void addPolySetLines(const TGenPolySet& set);
    // base + suffix + ".ldr", numbered until no other subfile of the file has the name.
    void makeSubPartName(TString& suffix, TString& fullName);
    TString getMainSubFileName();
    void startSubPart(const TString& suffix);
    // Each subfile with the name the generated content references it by.
    struct TCredit {
        TLDSubFile* subFile;
        TString name;
    };
    void addCredits(const std::vector<TCredit>& credits);

    bool prepOutdated() const override { return edits_.load() != preppedEdits_.load(); }

    // The colour a content line of the code brings to the statistics: 16 and 24 stand for the
    // given colour (null when none is given).
    static TLDrawColor* statsColour(int code, TLDrawColor* given);

    // ---- the POV-Ray export walk ----
    // The part is prepared again now when its render data is stale (an animation moved it).
    void prepareForExport();
    // Whether a line or element is shown: false when hidden, else its animation visibility.
    static bool shownInExport(const TPovExportVisitor& exporter, const TLDLineBase& line);
    // A placed part meta (a cap): its part walked when first met, then handed over as a reference.
    void visitPlacedPart(TPovExportVisitor& exporter, TLDLineBase* line);

    bool contentDirty = false;
    bool metasDirty = true;
    bool queued = false;             // waits in a script run's regeneration list
    std::atomic<bool> quiet{false};  // the workers prepare without messages (set by regenerateIfFlagged)

protected:
    std::vector<std::unique_ptr<TLDLineBase>> pending_;  // the block being written
    bool writing_ = false;                               // a rewrite runs: own writes are not changes
    std::vector<TString> subPartNames_;                  // sub part names made in this rewrite
    std::vector<TLDLineBase*> madeBlanks_;               // empty lines ensureBlankLines inserted
    std::atomic<unsigned> edits_{0};                     // changes of the lines (GUI thread)
    std::atomic<unsigned> preppedEdits_{0};              // edits_ when the last preparation began
    std::unique_ptr<TGenPropsPage> propsPage_;           // the header dialog's page (GUI thread)
};

// The six cross ends of a point-like meta (anchor, spring point) under its placement against
// the volume.
bool crossInVolume(const TLDLineBase& meta, TLDVolumeTest& volume);
// Whether any vertex of the mesh (surface, else line vertices) lies in the volume.
bool meshInVolume(const TRenderMesh& mesh, TLDVolumeTest& volume);

// One line of a subfile made from its text (not inserted).
std::unique_ptr<TLDLineBase> makeLine(TLDSubFile* subFile, const TString& text);
// A number as the generated texts write it: fixed decimals, no locale.
TString numberText(double value, int decimals);
// Kind 86: a page wrote the part's lines directly; the edit session of the part is told.
void postCollectPendingChanges(TLDSubFile* subFile);

