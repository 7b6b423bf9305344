// Statistics, captions and line collections of a subfile for the information panel, lists
// and the editing code.
#include <algorithm>
#include <cmath>

#include "ldraw/model/TGeneratorBase.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDGeometryLines.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDLineSet.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"
#include "ldraw/model/TSubFileStats.h"

namespace {

// Adds item to list when it is not there yet; answers whether it was new.
template <typename T>
bool joinDistinct(std::vector<T>& list, T item) {
    if (std::find(list.begin(), list.end(), item) != list.end())
        return false;
    list.push_back(item);
    return true;
}

// One more visible item when new to visible; with bothLists one more step item when new to step.
template <typename T>
void countDistinct(std::vector<T>& visible, std::vector<T>& step, T item, bool bothLists, int32_t& visibleCount,
                   int32_t& stepCount) {
    if (joinDistinct(visible, item))
        ++visibleCount;
    if (bothLists && joinDistinct(step, item))
        ++stepCount;
}

// One more reference to p, and one more distinct subfile when seen did not hold it yet.
void countSubFileRef(int32_t& refs, int32_t& distinct, std::vector<const TLDSubFile*>& seen, const TLDSubFile* p) {
    ++refs;
    if (joinDistinct(seen, p))
        ++distinct;
}

// Counts whole units and adds one more when the remainder reaches roundFrom. With unit 20 and
// roundFrom 0.5, an extent of 50 gives 2.5 and so 3, while 48 gives 2.4 and so 2. With unit 24 and
// roundFrom 0.33, a height of 32 gives 1.333 and so 2.
int studs(double extent, double unit, double roundFrom) {
    double q = extent / unit;
    double whole = std::floor(q);
    return int(whole) + (q - whole >= roundFrom ? 1 : 0);
}

bool statsIsTemplateFile(const TLDFile* file) { return isTemplateLocation(file->locationKind()); }

TString generatorCaption(const TLDSubFile* s) {
    TString text;
    if (s->generator())
        s->generator()->getEditCaption(text);
    return text;
}

// " (" text ")" behind caption.
void appendBracketed(TString& caption, const TString& text) {
    caption += TString(" (");
    caption += text;
    caption += TString(")");
}

}  // namespace

void TSubFileStats::setSizes(double extentX, double extentY, double extentZ) {
    sizeStudsX = studs(extentX, 20.0, 0.5);
    sizeBricksY = studs(extentY, 24.0, 0.33);
    sizeStudsZ = studs(extentZ, 20.0, 0.5);
    // An LDraw unit is 0.4 mm, hence the division by 2.5: an extent of 20 becomes 8 mm. Fractions
    // go up, so 21 units, 8.4 mm, are reported as 9.
    sizeMmX = int32_t(std::ceil(extentX / 2.5));
    sizeMmY = int32_t(std::ceil(extentY / 2.5));
    sizeMmZ = int32_t(std::ceil(extentZ / 2.5));
}

// Measures a subfile in its own coordinates, going down through its references, and keeps each
// result in cache so that shared content is measured once. Results are not refreshed, so a cache
// must not outlive a change to the content. The returned reference points into the map and stays
// good while further entries are added, as unordered_map does not move its elements.
const TBoundBox& contentBounds(const TLDSubFile* subFile, std::unordered_map<const TLDSubFile*, TBoundBox>& cache) {
    auto found = cache.find(subFile);
    if (found != cache.end())
        return found->second;
    // Entered empty first: a cycle below measures nothing instead of running forever.
    TBoundBox& box = cache[subFile];
    // Gathered apart from the cached box, which stays invalid until the loop is done; a cycle that
    // comes back here therefore sees an empty box, not a half-built one.
    TBoundBox result;
    if (subFile->loadState() > lsLoading) {
        const int limit = subFile->getEditableCount();
        // The describing metas of generated content are measured by its generator
        // (collectExportDeps): a skin's donor does not lie where the meta would place it.
        const bool generated = subFile->generator() && subFile->generator()->getContentType() != ckNone;
        // Runs over all lines, not just the editable ones, so geometry behind the editable part is
        // measured too; only the metas there are left out.
        for (int i = 0; i < subFile->lineCount(); ++i) {
            TLDLineBase* line = subFile->lineAt(i);
            if (line->getTextState() != tsParsed || ((i >= limit || generated) && line->getCategory() == lcMeta))
                continue;
            if (TLDSubFile* ref = line->getRefSubFile()) {
                const TBoundBox& inner = contentBounds(ref, cache);
                // An invalid box means that nothing was measured below, as with content still
                // loading or a cycle; adding it would distort the result.
                if (inner.valid) {
                    const TMatrix* m = line->getMatrix();
                    result.addTransformedBox(&inner, m ? *m : TMatrix());
                }
            } else if (line->getCategory() >= lcEdge && line->getCategory() <= lcCondLine && line->hasPoints()) {
                const auto* points = static_cast<const TLDPointLine*>(line);
                // A conditional line's control points are not drawn.
                const int n = line->getCategory() == lcCondLine ? 2 : std::min(4, int(points->pointCount));
                for (int k = 0; k < n; ++k)
                    result.addPoint(points->point(k));
            }
        }
    }
    box = result;
    return box;
}

// ---------------------------------------------------------------- statistics

void TSubFileStatsWalk::addPart(TSubFileStats& counters, const TLDSubFile* part, bool bothLists) {
    // Shares its lists with collectStats, so a part that was already counted as a reference does
    // not raise the distinct count again. A null part is ignored, and the step list is touched
    // only with bothLists.
    if (part)
        countDistinct(visibleSubFiles, stepSubFiles, part, bothLists, counters.visibleParts, counters.stepParts);
}

void TSubFileStatsWalk::addColour(TSubFileStats& counters, const TLDrawColor* colour, bool bothLists) {
    if (colour)
        countDistinct(visibleColours, stepColours, colour, bothLists, counters.visibleColours, counters.stepColours);
}

// Counts the references among the editable lines and, with recurse, those in the models below. A
// negative step puts every reference in the step, 0 puts none there, and a positive one picks that
// step of this subfile. A selectionStamp of -1 treats every line as selected. matrix and color are
// what this subfile inherits from the reference that led to it. stats and walk must start out
// empty together, because the distinct counts rely on the lists in walk.
void TLDSubFile::collectStats(TSubFileStats& stats, TSubFileStatsWalk& walk, bool recurse, int step,
                              int selectionStamp, const TMatrix& matrix, TLDrawColor* color) const {
    if (loadState_ <= lsLoading)
        return;
    TLDLibraryLink* lib = ldservices::library();
    int stepCounter = 1;
    const int limit = getEditableCount();
    for (int i = 0; i < limit; ++i) {
        TLDLineBase* line = lineAt(i);
        if (line->getTextState() != tsParsed)
            continue;
        // Steps are numbered from 1 and a STEP line closes the current one. For step 2, the
        // references between the first and the second STEP line count.
        if (step > 0 && line->getMetaID() == metaStep)
            ++stepCounter;
        if (line->getCategory() != lcRef)
            continue;
        TLDSubFile* p = line->getRefSubFile();
        if (!p)
            continue;
        const bool inStep = step < 0 || (step > 0 && step == stepCounter);
        const bool visible = (line->visibility & 1) != 0;
        const bool selected = selectionStamp == -1 || line->selectStamp == selectionStamp;
        TLDrawColor* u = line->getColor();
        // Codes 16 and 24 are LDraw's inherited main and edge colours, so such a reference takes
        // the colour handed down. Without a library every line is treated as 16. At the top level
        // the inherited colour is null, and the colour counts then skip the reference.
        const int code = lib ? lib->colorCode(u) : 16;
        if (!u || code == 16 || code == 24)
            u = color;
        TMatrix v;
        if (const TMatrix* own = line->getMatrix())
            v.mul(*own, matrix);
        else
            v = matrix;

        // Parts and generated subfiles are leaves of the walk: they are counted and measured, but
        // the continue at the end of this block keeps the recursion out of them.
        if (p->isPart() || p->generator()) {
            if (visible) {
                countSubFileRef(stats.visiblePartRefs, stats.visibleParts, walk.visibleSubFiles, p);
                if (selected)
                    countSubFileRef(stats.selectedPartRefs, stats.selectedParts, walk.selectedSubFiles, p);
                if (u) {
                    if (joinDistinct<const TLDrawColor*>(walk.visibleColours, u))
                        ++stats.visibleColours;
                    if (selected && joinDistinct<const TLDrawColor*>(walk.selectedColours, u))
                        ++stats.selectedColours;
                }
            }
            // Every part reference measures, hidden ones too; a part whose render data is not
            // ready is stood in for by the nearest model on the chain that is.
            const TLDSubFile* measured = p;
            if (p->isMeshLevel() && p->loadState() <= lsInPrep) {
                measured = nullptr;
                for (auto it = walk.chain.rbegin(); it != walk.chain.rend(); ++it)
                    if ((*it)->loadState() > lsInPrep) {
                        measured = *it;
                        break;
                    }
            }
            if (measured) {
                const TBoundBox& b = contentBounds(measured, walk.partBounds);
                if (b.valid)
                    walk.box.addTransformedBox(&b, measured == p ? v : matrix);
            }
            // The step counts ignore visibility and selection, so a hidden part still belongs to
            // its step.
            if (inStep) {
                countSubFileRef(stats.stepPartRefs, stats.stepParts, walk.stepSubFiles, p);
                if (u && joinDistinct<const TLDrawColor*>(walk.stepColours, u))
                    ++stats.stepColours;
            }
            // The generator adds what its content is made of to the same counters, using the
            // placement and colour worked out for this reference.
            if (p->generator())
                p->generator()->collectExportDeps(stats, walk, inStep, v, u);
            continue;
        }
        // A missing subfile that is neither a part nor generated appears in no model count and is
        // not entered.
        if (p->loadState() == lsMissing)
            continue;
        if (visible) {
            countSubFileRef(stats.visibleModelRefs, stats.visibleModels, walk.visibleSubFiles, p);
            if (selected)
                countSubFileRef(stats.selectedModelRefs, stats.selectedModels, walk.selectedSubFiles, p);
        }
        if (inStep)
            countSubFileRef(stats.stepModelRefs, stats.stepModels, walk.stepSubFiles, p);
        // The chain holds the models from the top down to this one, so a model that refers back to
        // one of its ancestors is counted but not entered again. The entry is popped afterwards,
        // which lets a model used twice side by side be walked both times.
        if (recurse && p->refsChecked() && !p->isMeshLevel() &&
            std::find(walk.chain.begin(), walk.chain.end(), p) == walk.chain.end()) {
            walk.chain.push_back(p);
            // Below a reference the step is settled: -1 takes everything in it along, 0 nothing,
            // and in both cases nested STEP lines are not counted. A selected reference likewise
            // passes -1 and selects all its content; otherwise the nested lines are still compared
            // with the stamp.
            p->collectStats(stats, walk, true, inStep ? -1 : 0, selected ? -1 : selectionStamp, v, u);
            walk.chain.pop_back();
        }
    }
}

void TLDSubFile::getModelStats(TSubFileStats& stats, bool recurse, int step, int selectionStamp) const {
    stats = TSubFileStats();
    TSubFileStatsWalk walk;
    if (loadState_ >= lsNeedsPrep) {
        // Starting the chain with this subfile stops a reference back to the top model from being
        // descended.
        walk.chain.push_back(this);
        collectStats(stats, walk, recurse, step, selectionStamp, TMatrix(), nullptr);
    }
    // With nothing measured the sizes keep the values of a fresh TSubFileStats.
    if (!walk.box.valid)
        return;
    const TVec3& lo = walk.box.extMin();
    const TVec3& hi = walk.box.extMax();
    stats.setSizes(double(hi.x) - lo.x, double(hi.y) - lo.y, double(hi.z) - lo.z);
}

// ---------------------------------------------------------------- captions

void TLDSubFile::getDisplayName(TString& caption, bool withKindFlags, bool withDescription) const {
    if (loadState_ < lsNeedsPrep) {
        caption = fileName_;
        return;
    }
    const bool multi = file_->isMPD();
    if (file_->name().isEmpty())
        caption = TString("[New file]");
    else
        caption = multi ? file_->name() : fileName_;
    // In a file of several subfiles the name is made of both parts, for example
    // "car.mpd?wheel.ldr".
    if (multi) {
        caption += TString("?");
        caption += subFileName_;
    }
    if (withKindFlags) {
        if (multi && file_->mainSubFile() == this)
            caption += TString(" {M}");
        if (statsIsTemplateFile(file_))
            caption += TString(" {T}");
    }
    if (withDescription) {
        const TString description = getDescription();
        // The description moves to the front and the name follows in brackets: "Wheel" and
        // "car.mpd?wheel.ldr" become "Wheel (car.mpd?wheel.ldr)". A generator caption goes behind
        // that in brackets of its own, also when there is no description.
        if (!description.isEmpty()) {
            TString named = description;
            appendBracketed(named, caption);
            caption = named;
        }
        const TString extra = generatorCaption(this);
        if (!extra.isEmpty())
            appendBracketed(caption, extra);
    }
}

void TLDSubFile::getStatusCaption(const TLDSubFile* source, TString& caption) const {
    if (loadState_ <= lsLoading) {
        caption = TString("File is still loading, please wait...");
        return;
    }
    // The source is dropped for a template, so its shown name does not depend on which subfile
    // asks.
    const TString name = getRefNameFrom(this, statsIsTemplateFile(file_) ? nullptr : source);
    const TString description = getDescription();
    if (description.isEmpty()) {
        caption = name;
    } else {
        caption = description;
        appendBracketed(caption, name);
    }
    const TString extra = generatorCaption(this);
    if (!extra.isEmpty())
        appendBracketed(caption, extra);
    if (loadState_ == lsMissing)
        caption += TString(" (MISSING)");
    else if (loadState_ == lsLoadFailed)
        caption += TString(" (READFAIL)");
    else if (loadState_ == lsPrepFailed)
        caption += TString(" (Renderprep failed)");
}

// The order of the tests sets the precedence: a template location wins over a generator, and a
// generator over the part flag. A generated part therefore shows the caption of its generator.
TString TLDSubFile::getEditCaption() const {
    if (statsIsTemplateFile(file_))
        return TString("Edit this template");
    if (generator_)
        return generatorCaption(this);
    if (isPart_)
        return TString("Edit this part");
    if ((!file_->headerOnly() && (level_ == 2 || level_ == 3)) || loadState_ == lsMissing)
        return TString();
    return TString("Edit this model");
}

// ---------------------------------------------------------------- collections

void TLDSubFile::collectRefSessions(std::vector<TEditManagerSession*>& sessions) const {
    // Looks only at the direct references in the editable lines. joinDistinct keeps a session from
    // appearing twice when several lines refer to subfiles of the same session, or when the caller
    // passes a list that already holds it.
    const int limit = getEditableCount();
    for (int i = 0; i < limit; ++i) {
        const TLDLineBase* line = lineAt(i);
        if (line->getTextState() != tsParsed || line->getCategory() != lcRef)
            continue;
        if (TLDSubFile* ref = line->getRefSubFile())
            if (ref->session())
                joinDistinct(sessions, ref->session());
    }
}

void TLDSubFile::collectPlacedLines(TLDLineSet& set, const TMatrix& matrix, TLDrawColor* defaultColor) const {
    set.clear();
    TLDLibraryLink* lib = ldservices::library();
    // A null defaultColor stands for the library's current main colour; with no library it stays
    // null and is handed on to the set as such.
    if (!defaultColor && lib)
        defaultColor = lib->getCurMainColor();
    const int limit = getEditableCount();
    for (int i = 0; i < limit; ++i) {
        TLDLineBase* line = lineAt(i);
        if (line->getTextState() != tsParsed || !line->isMovable())
            continue;
        TLDrawColor* color = line->getColor();
        const int code = lib ? lib->colorCode(color) : 16;
        // Lines without a colour and lines with an inherited one, code 16 or 24, both get
        // defaultColor. Without a library that applies to every line.
        if (!line->hasColor() || code == 16 || code == 24)
            color = defaultColor;
        TMatrix absolute = matrix;
        // A line without a matrix of its own is placed by the matrix passed in.
        if (const TMatrix* own = line->getMatrix())
            absolute.mul(*own, matrix);
        set.add(line, &absolute, color);
    }
}

void TLDSubFile::collectSelectable(std::vector<TLDLineBase*>& lines, int category) const {
    const int limit = getEditableCount();
    for (int i = 0; i < limit; ++i) {
        TLDLineBase* line = lineAt(i);
        if (line->getTextState() != tsParsed)
            continue;
        // Category 0 lets every category through.
        if (category != 0 && line->getCategory() != category)
            continue;
        if (line->isObject())
            lines.push_back(line);
    }
}

// Asks the tester for a hit and stops at the first one. Generated content goes to the generator
// path and prepared meshes to pickMesh; what is left is tested line by line, over all lines and
// not just the editable ones.
bool TLDSubFile::pickTest(TLDPickTester& tester) const {
    if (loadState_ <= lsLoading)
        return false;
    if (!tester.acceptsSubFile(*this))
        return false;
    if (generator_)
        return tester.pickGenerated(*this);
    // A tester that clears snaps has to meet the snap clear lines one by one, so it goes through
    // the lines even when a mesh is there.
    if (tester.hasMesh(*this) && !tester.clearsSnaps())
        return tester.pickMesh(*this);
    for (int i = 0; i < lineCount_; ++i) {
        TLDLineBase* line = lineAt(i);
        if (line->getTextState() != tsParsed)
            continue;
        // Handled before the hide and visibility tests, so a hidden snap clear line still takes
        // effect. The continue keeps it from being offered a second time below.
        if (tester.clearsSnaps() && line->getMetaID() == metaSnapClear) {
            if (tester.pickLine(*line))
                return true;
            continue;
        }
        if (line->hideStamp == tester.hideStamp())
            continue;
        // visibility is a set of bits: the tester's own subfile is judged by the bit of value 2,
        // all others by the bit of value 1, the one the statistics use as well.
        const int bit = tester.isOwnSubFile(*this) ? 2 : 1;
        if ((line->visibility & bit) == 0)
            continue;
        if (tester.preTest(*line) && tester.pickLine(*line))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------- dependencies reloaded

void TLDSubFile::onDepsChanged(const std::vector<TLDFile*>& files, const std::vector<TLDSubFile*>& subFiles,
                               std::vector<TLDSubFile*>& affected, bool byFile) {
    // Drops the render state only once preparation is over; in earlier states a change needs no
    // reset here.
    auto settle = [this](bool contentChanged) {
        if (contentChanged && loadState_ > lsInPrep)
            resetRenderState();
    };
    const int limit = getEditableCount();
    // With no editable lines there are no references to compare, so the answer of the generator
    // alone decides.
    if (generator_ && limit <= 0) {
        settle(generator_->onDepsChanged(files, subFiles, byFile));
        return;
    }
    bool noted = false;
    for (int i = 0; i < limit; ++i) {
        TLDLineBase* line = lineAt(i);
        TLDSubFile* r = line->getRefSubFile();
        if (!r)
            continue;
        if (byFile) {
            // By file the loop runs to the end, because every line that refers into a reloaded
            // file needs its name set anew. By subfile the first match settles the matter and ends
            // the method.
            if (std::find(files.begin(), files.end(), r->file()) == files.end())
                continue;
            joinDistinct<TLDSubFile*>(affected, this);
            noted = true;
            // The written name stays; the next resolution looks it up again.
            TString written;
            line->getRefName(written);
            line->setRefNameQuiet(written);
        } else if (std::find(subFiles.begin(), subFiles.end(), r) != subFiles.end()) {
            joinDistinct<TLDSubFile*>(affected, this);
            // The generator is told before the early return, and its answer then decides about the
            // reset; without one, a matching reference is reason enough.
            settle(generator_ ? generator_->onDepsChanged(files, subFiles, byFile) : true);
            return;
        }
    }
    // The generator is asked even when a line has already matched, so it hears of every change
    // that gets this far.
    if (generator_ && generator_->onDepsChanged(files, subFiles, byFile))
        noted = true;
    settle(noted);
}
