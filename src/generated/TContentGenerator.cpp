/*
 * Keeps the generated block at the end of an LDraw subfile in step with the describing metas in
 * front of it. Edits arrive through postChanged, metaChanged and lineWritten, which mark the
 * collected lists and the block as stale. When the file is saved, regenerate makes sure of the
 * settings line, gathers the new lines in pending_ through generateLines, and puts them behind the
 * GENERATED meta in one go. While writing_ is set, the change handlers ignore what the rewrite
 * itself does. Indexes shift with each insertion, so the GENERATED meta is searched for again
 * instead of being remembered.
 */
#include "generated/TContentGenerator.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "foundation/TBoundVolume.h"
#include "foundation/TLogManager.h"
#include "foundation/TNotifyKinds.h"
#include "foundation/TStringList.h"
#include "generated/TGenPolySet.h"
#include "ldraw/meta/TContentMetaLine.h"
#include "ldraw/meta/TGeneratedMetaLine.h"
#include "ldraw/meta/TLDVocabulary.h"
#include "ldraw/model/TGenPropsPage.h"
#include "ldraw/model/TLDNotifications.h"
#include "ldraw/model/TLDChangeHook.h"
#include "ldraw/model/TPovExportVisitor.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineParser.h"
#include "ldraw/model/TLDLocationKind.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/TRenderMesh.h"

// Parsing takes two steps: parseLDLine picks the line class and hands back the remaining text,
// which parseLine then reads. Without a subfile the line is made with no file either.
std::unique_ptr<TLDLineBase> makeLine(TLDSubFile* subFile, const TString& text) {
    TString rest;
    std::unique_ptr<TLDLineBase> line = parseLDLine(subFile ? subFile->file() : nullptr, subFile, text, rest);
    line->parseLine(rest, nullptr);
    return line;
}

TString numberText(double value, int decimals) {
    // Infinity and NaN would come out as words that are no number in an LDraw line, so they are
    // written as 0.
    if (!std::isfinite(value))
        value = 0;
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    std::string s(buf, res.ptr);
    // Zeros are cut only behind a decimal point: 1.500 becomes 1.5 and 2.000 becomes 2, while 100
    // written with no decimals keeps its zeros.
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0')
            s.pop_back();
        if (!s.empty() && s.back() == '.')
            s.pop_back();
    }
    // A tiny negative value rounds to -0.000 and is cut to -0 above. The sign goes too, so that
    // equal positions give equal text.
    if (s == "-0")
        s = "0";
    return TString(s.c_str());
}

// A line that is no point-like meta answers false. The cross ends are tested as the meta gives
// them, with its placement pushed on the volume rather than applied to the points.
bool crossInVolume(const TLDLineBase& meta, TLDVolumeTest& volume) {
    const auto* point = dynamic_cast<const TGenPointMetaLineBase*>(&meta);
    if (!point)
        return false;
    TPoint3 ends[6];
    point->crossPoints(ends);
    TVec3 at[6];
    for (int i = 0; i < 6; ++i)
        at[i] = TVec3(ends[i]);
    volume.push(point->posOri);
    // The answer is held back until after pop, so that the volume's stack is level again whichever
    // way the test goes.
    const bool hit = volume.anyPointInside(at, 0, 6);
    volume.pop();
    return hit;
}

// Cheapest test first: valid bounds wholly outside the volume settle it, then surface vertices are
// tried, then line vertices. Only vertices count, so a face that crosses the volume with its
// corners outside is no hit.
bool meshInVolume(const TRenderMesh& mesh, TLDVolumeTest& volume) {
    if (mesh.bounds().valid && volume.boxOutside(mesh.bounds()))
        return false;
    const std::vector<float>& surface = mesh.positions();
    // The count is limited by what the array really holds, at three floats a vertex: a stated
    // count of 10 with 27 floats tests 9. A negative count becomes 0 before the conversion to
    // size_t, where it would turn huge.
    const int count = int(std::min(size_t(std::max(mesh.vertexCount(), 0)), surface.size() / 3));
    if (count > 0 && volume.anyPointInside(surface.data(), int(3 * sizeof(float)), count))
        return true;
    const std::vector<float>& lines = mesh.linePositions();
    const int lineCount = int(std::min(size_t(std::max(mesh.lineVertexCount(), 0)), lines.size() / 3));
    return lineCount > 0 && volume.anyPointInside(lines.data(), int(3 * sizeof(float)), lineCount);
}

namespace {

bool isBlank(const TLDLineBase* line) {
    return line && line->getLineKind() == lkFiller && line->text().trimmed().isEmpty();
}

// Stricter than isBlank, which also accepts a filler line in another text state. A null line is
// not empty here, so ensureGeneratedMeta adds its blank line to a subfile without lines.
bool isParsedEmpty(const TLDLineBase* line) { return line && line->getTextState() == tsParsed && isBlank(line); }

}  // namespace

TContentGenerator::TContentGenerator(TLDSubFile* owner, TLDLineBase* generatedLine) : TGeneratorBase(owner) {
    (void)generatedLine;  // found again whenever it is needed: lines come and go with undo
}

TContentGenerator::~TContentGenerator() = default;

// Unmanaged generators get null. A factory that gives no page is asked again on the next call,
// since only a page that exists is kept.
TGenPropsPage* TContentGenerator::getPropsPanelFactory() {
    if (!propsPage_ && isManaged())
        propsPage_ = makeGenPropsPage(getContentType(), this);
    return propsPage_.get();
}

TLDLineBase* TContentGenerator::generatedMeta() const {
    if (!owner)
        return nullptr;
    for (int i = 0; i < owner->lineCount(); ++i) {
        TLDLineBase* line = owner->lineAt(i);
        if (!line || line->getTextState() != tsParsed || line->getMetaID() != metaGenerated)
            continue;
        // The sub parts that startSubPart writes carry a GENERATED line with a master, and these
        // are passed over. Taking one for the start of the block would leave the lines in front of
        // it out of the rewrite.
        auto* meta = dynamic_cast<TGeneratedMetaLine*>(line);
        if (!meta || meta->master.isEmpty())
            return line;
    }
    return nullptr;
}

int TContentGenerator::getContentStart() const {
    const TLDLineBase* meta = generatedMeta();
    return meta ? meta->getIndex() : -1;
}

// Looks for the first parsed CONTENT line and answers it, replaces it where it stands, or makes a
// new one. It can therefore change the line list: indexes taken before the call may be off by one
// afterwards. Null comes back without an owner or file, or when createSettingsMeta makes nothing.
TContentMetaLine* TContentGenerator::getSettingsMeta() {
    if (!owner)
        return nullptr;
    int insertAt = -1;
    for (int i = 0; i < owner->lineCount(); ++i) {
        TLDLineBase* line = owner->lineAt(i);
        if (!line || line->getTextState() != tsParsed)
            continue;
        if (line->getMetaID() == metaContent)
            if (auto* content = dynamic_cast<TContentMetaLine*>(line)) {
                if (ownsSettings(*content))
                    return content;
                // A CONTENT line of another class: one of ours, read from its text, takes its place.
                TString text;
                // The text is read while the old line still exists; it is removed further down,
                // and content must not be used after that.
                content->getFileText(text);
                std::unique_ptr<TLDLineBase> parsed = makeLine(owner, text);
                auto* made = dynamic_cast<TContentMetaLine*>(parsed.get());
                std::unique_ptr<TContentMetaLine> own;
                if (made && ownsSettings(*made)) {
                    // Ownership passes from the base class pointer to the derived one. Both point
                    // to the same line, so parsed has to let go before own takes it.
                    parsed.release();
                    own.reset(made);
                } else {
                    own = createSettingsMeta();
                    if (!own)
                        return nullptr;
                    // The text did not give a line of the wanted class, so only the content type
                    // and the fallback mode are carried over to a fresh one.
                    own->contentType = content->contentType;
                    own->fallBackMode = content->fallBackMode;
                    own->clearText();
                }
                TContentMetaLine* raw = own.get();
                owner->file()->removeLines(owner, i, i);
                owner->file()->insertLineAt(owner, i, std::move(own));
                return raw;
            }
        // Remembers the first describing meta or GENERATED line, whichever comes first, so that a
        // new CONTENT line lands in front of both. When neither is there, insertAt stays -1, the
        // position ensureGeneratedMeta also uses to add at the end.
        if (insertAt < 0 && (line->getMetaID() == metaGenerated || handlesKind(line->getMetaID())))
            insertAt = i;
    }
    std::unique_ptr<TContentMetaLine> made = createSettingsMeta();
    if (!made || !owner->file())
        return nullptr;
    TContentMetaLine* raw = made.get();
    made->clearText();
    owner->file()->insertLineAt(owner, insertAt, std::move(made));
    return raw;
}

TLDLineBase* TContentGenerator::getGenMetaLine() { return getSettingsMeta(); }

void TContentGenerator::setGeneratedMeta(TLDLineBase* line) {
    TLDFile* file = owner ? owner->file() : nullptr;
    // A repair at load time, outside every history; an edit of a ready file flags it itself.
    if (!file || file->ready() || file->mainChanged() || getContentType() == ckNone)
        return;
    bool write = false;
    if (line) {
        write = true;
        // One parsed line at or behind the given one is enough to leave the file unflagged. A
        // negative index is taken as the start of the subfile.
        for (int i = std::max(0, line->getIndex()); write && i < owner->lineCount(); ++i)
            write = owner->lineAt(i)->getTextState() != tsParsed;
    } else if (const TContentMetaLine* settings = findSettingsMeta()) {
        write = settings->managesFallBack();
    }
    if (write)
        file->lineChanged(nullptr);
}

// Reads the lines afresh and not the collected lists, so the result also holds while metasDirty is
// set. The pointers belong to the subfile and last only as long as their lines do.
std::vector<TLDLineBase*> TContentGenerator::contentLines(int metaID) const {
    std::vector<TLDLineBase*> out;
    for (int i = -1;;) {
        TLDLineBase* line = nullptr;
        if (!nextContentMeta(i, line))
            break;
        if (line->getMetaID() == metaID)
            out.push_back(line);
    }
    return out;
}

TLDrawColor* TContentGenerator::statsColour(int code, TLDrawColor* given) {
    if (code == 16 || code == 24)
        return given;
    TLDLibraryLink* lib = ldservices::library();
    return lib ? lib->getColor(code) : nullptr;
}

// Adds to the box without emptying it first. False means that some meta's bounds are still
// pending: the box then holds what is known so far and may grow on a later call.
bool TContentGenerator::getBounds(TBoundBox& box) const {
    bool complete = true;
    for (int i = -1;;) {
        TLDLineBase* line = nullptr;
        if (!nextContentMeta(i, line))
            break;
        if (!line->hasBounds())
            continue;
        const TBoundBox* own = nullptr;
        line->getBounds(own);
        if (own && own->valid)
            box.addBox(own);
        if (line->boundsPending())
            complete = false;
    }
    return complete;
}

bool TContentGenerator::placeContentLine(std::unique_ptr<TLDLineBase>& line, int mode, TLDInsertPos& pos, bool append,
                                         std::vector<TLDLineBase*>* added) {
    if (!line || !owner || !owner->file())
        return false;
    // The pointer is kept because the line is moved into insertMetaLine, which owns it from then
    // on. If placing fails there, the line is destroyed and the caller's pointer is empty.
    TLDLineBase* raw = line.get();
    int at = append ? -1 : pos.first;
    madeBlanks_.clear();
    if (insertMetaLine(at, std::move(line), append ? mode : 0) < 0)
        return false;
    if (!append)
        pos.first = at;  // an index only when inserting (a step number when appending)
    if (added) {
        // An empty line put in front of the first meta of its kind goes with it (and its undo).
        added->insert(added->end(), madeBlanks_.begin(), madeBlanks_.end());
        added->push_back(raw);
    }
    owner->changed(true, true);
    return true;
}

TContentMetaLine* TContentGenerator::findSettingsMeta() const {
    for (int i = 0; owner && i < owner->lineCount(); ++i) {
        TLDLineBase* line = owner->lineAt(i);
        if (line && line->getTextState() == tsParsed && line->getMetaID() == metaContent)
            if (auto* content = dynamic_cast<TContentMetaLine*>(line))
                return content;
    }
    return nullptr;
}

std::unique_ptr<TContentMetaLine> TContentGenerator::createSettingsMeta() {
    auto line = std::make_unique<TContentMetaLine>(owner ? owner->file() : nullptr, TString(), owner);
    line->contentType = getContentType();
    return line;
}

// Only the block is marked, not the lists: a new name changes the names and references written
// into the block but none of the metas it is made from.
void TContentGenerator::contentRenamed() {
    contentDirty = true;
    if (owner && owner->file())
        owner->file()->lineChanged(nullptr);
}

void TContentGenerator::postChanged() {
    if (writing_)
        return;
    // Counted even when the lists are already stale, because prepOutdated compares this number
    // with the one the last preparation began with. The notification, by contrast, goes out only
    // on the change from collected to stale.
    ++edits_;
    const bool wasDirty = metasDirty;
    metasDirty = true;
    if (editsMarkContent())
        contentDirty = true;
    if (!wasDirty)
        postGeneratorChanged();
}

void TContentGenerator::metaChanged(TLDLineBase* line) {
    if (writing_)
        return;
    // Without a block getContentStart gives -1 and the test is skipped, so the line counts as an
    // edit wherever it stands. The GENERATED meta itself is not behind the start and counts too.
    const int start = getContentStart();
    if (line && start >= 0 && line->getIndex() > start)
        return;  // a line of the generated block itself
    ++edits_;
    const bool wasDirty = metasDirty;
    metasDirty = true;
    if (editsMarkContent())
        contentDirty = true;
    if (!wasDirty && line && line->getCategory() == lcMeta)
        postGeneratorChanged();
}

// A subfile without a session counts as automatic: the block is then marked whatever the update
// mode would be.
bool TContentGenerator::editsMarkContent() const {
    return isManaged() && !(owner && owner->session() && owner->generatorUpdateMode() == TLDSubFile::gumManualBG);
}

bool TContentGenerator::lineWritten(TLDChangeKind kind, TLDLineBase* line) {
    if (writing_)
        return false;
    TGeneratorBase::lineWritten(kind, line);
    if (!isManaged())
        return false;
    // These kinds refresh the content before the line is looked at, so they also work with a null
    // line and for lines inside the block. The other kinds are judged by place and metaID below.
    switch (kind) {
    case ckInserted:
    case ckDetached:
    case ckMatrix:
    case ckColor:
    case ckRefName:
        return true;
    default:
        break;
    }
    if (!line)
        return true;
    const int start = getContentStart();
    if (start >= 0 && line->getIndex() > start)
        return false;  // a line of the generated block itself
    switch (line->getMetaID()) {
    case metaPathCap:
    case metaPathAnchor:
    case metaSpringCap:
    case metaSpringAnchor:
        return false;
    default:
        return true;
    }
}

void TContentGenerator::postGeneratorChanged() {
    if (TLDNotifier* notifier = ldservices::notifier()) {
        TGeneratorNotification msg(nkGeneratorChanged, TGeneratorNotice{this});
        notifier->post(msg);
    }
}

void TContentGenerator::markForRegeneration() {
    if (writing_ || !isManaged())
        return;
    postChanged();
    if (owner)
        owner->touch();
}

// Without a session nothing is queried. The force flag matters only for gumMinorDir, where a
// forced call leaves the query out.
void TContentGenerator::refresh(bool force) {
    if (!owner || !owner->session())
        return;
    switch (owner->generatorUpdateMode()) {
    case TLDSubFile::gumMajorBG: owner->queryGenerated(true, false); break;
    case TLDSubFile::gumMajorDir: owner->queryGenerated(false, false); break;
    case TLDSubFile::gumMinorDir:
        if (!force)
            owner->queryGenerated(false, false);
        break;
    case TLDSubFile::gumManualBG: break;
    }
}

// The flag keeps a generator from entering the list twice, however many edits a script run makes.
// It stays set until regenerateIfFlagged has made its query.
void TContentGenerator::markDirty(TPendingGenerators& pending) {
    if (queued)
        return;
    queued = true;
    pending.addPendingGenerator(this);
}

void TContentGenerator::regenerateIfFlagged() {
    if (!queued || !owner)
        return;
    // Set before the query, so that the workers it starts already see it. It is not taken back
    // here; setQuiet does that.
    quiet = true;
    owner->queryGenerated(true, true);
    queued = false;
}

// Moves on from index, so a walk starts with -1 and passes the same variable back each time. It
// ends at the first GENERATED line, with or without a master, which keeps the block's own lines
// out. On false, line is left as it was. The owner must not be null.
bool TContentGenerator::nextContentMeta(int& index, TLDLineBase*& line) const {
    for (++index; index < owner->lineCount(); ++index) {
        TLDLineBase* l = owner->lineAt(index);
        if (!l || l->getCategory() != lcMeta || l->getTextState() != tsParsed)
            continue;
        if (l->getMetaID() == metaGenerated)
            return false;
        if (!handlesKind(l->getMetaID()))
            continue;
        line = l;
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- placing metas

void TContentGenerator::ensureBlankLines(int& pos) {
    // Walks back to the last parsed line that is not blank; runStart ends just behind it. Lines in
    // another text state are passed over and decide nothing.
    int runStart = 0;
    bool empty = false;
    for (int i = pos - 1; i >= 0; --i) {
        TLDLineBase* line = owner->lineAt(i);
        if (!line || line->getTextState() != tsParsed)
            continue;
        if (isBlank(line)) {
            empty = true;
            continue;
        }
        runStart = i + 1;
        break;
    }
    if (!empty) {
        int at = runStart;
        std::unique_ptr<TLDLineBase> blank = makeLine(owner, TString());
        TLDLineBase* raw = blank.get();
        // Mode 0 never comes back to ensureBlankLines, so this call from within insertMetaLine's
        // own search cannot run in circles.
        if (insertMetaLine(at, std::move(blank), 0) >= 0)
            madeBlanks_.push_back(raw);
    }
    pos = runStart + 1;
}

// Only the part in front of the GENERATED meta is open to describing metas, because the next
// rewrite drops what lies behind it. On -1 the line is destroyed, as it was handed over by value.
int TContentGenerator::insertMetaLine(int& pos, std::unique_ptr<TLDLineBase> line, int mode) {
    if (!line || !owner || !owner->file() || mode > 3)
        return -1;
    const TLDLineBase* gen = generatedMeta();
    const int genIndex = gen ? gen->getIndex() : -1;
    const int end = genIndex >= 0 ? genIndex : owner->lineCount();
    const int id = line->getMetaID();
    // Lines with metaID 0 are not grouped by kind; they go just before the block.
    if ((mode == 2 || mode == 3) && id == 0)
        mode = 1;
    switch (mode) {
    case 0:
        if (genIndex >= 0 && (pos < 0 || pos > genIndex))
            pos = genIndex;
        break;
    case 1: pos = end; break;
    default: {
        // With lines of the same kind at 4, 6 and 9, mode 2 places at 10 and mode 3 at 9, so the
        // last one stays last. With a single one at 4, both place at 5.
        std::vector<int> same;
        for (int i = 0; i < end; ++i) {
            TLDLineBase* l = owner->lineAt(i);
            if (l && l->getTextState() == tsParsed && l->getMetaID() == id)
                same.push_back(i);
        }
        if (same.empty()) {
            pos = end;
            ensureBlankLines(pos);
        } else if (mode == 3 && same.size() >= 2) {
            pos = same.back();
        } else {
            pos = same.back() + 1;
        }
        break;
    }
    }
    pos = std::clamp(pos, 0, owner->lineCount());
    const int at = pos;
    owner->file()->insertLineAt(owner, at, std::move(line));
    // One behind the new line, so a caller that passes pos again keeps the order: the first line
    // goes to 5, the next to 6.
    pos = at + 1;
    return at;
}

void TContentGenerator::ensureGeneratedMeta(bool flagChanged) {
    if (TLDLineBase* meta = generatedMeta()) {
        if (flagChanged)
            meta->markChanged();
        return;
    }
    TLDFile* file = owner->file();
    // The GENERATED line is set off by one empty line. regenerate removes that line again with the
    // other trailing blanks when a template loses its block.
    TLDLineBase* last = owner->lineCount() > 0 ? owner->lineAt(owner->lineCount() - 1) : nullptr;
    if (!isParsedEmpty(last))
        file->insertLineAt(owner, -1, makeLine(owner, TString()));
    file->insertLineAt(owner, -1, makeLine(owner, TString("0 !ZARVO GENERATED [generator=Zarvo 1.6d]")));
}

// ---------------------------------------------------------------- save-time rewrite

namespace {

// While a block is generated, the log context's current item is the name of the subfile
// generated; the item it had comes back at the end. Nothing for a sink that is no context.
class TGenLogItem {
public:
    // A null log or a sink of another class leaves context_ null, and both constructor and
    // destructor then do nothing. The old values are copied, and the destructor brings them back
    // even if generating throws.
    TGenLogItem(TLogSink* log, const TLDSubFile* owner) : context_(dynamic_cast<TLogContext*>(log)) {
        if (!context_)
            return;
        subText_ = context_->subText;
        hasSubText_ = context_->hasSubText;
        line_ = context_->line;
        context_->subText = owner ? owner->subFileName().toUtf8() : std::string();
        context_->hasSubText = owner != nullptr;
        context_->line = 0;
    }
    ~TGenLogItem() {
        if (!context_)
            return;
        context_->subText = subText_;
        context_->hasSubText = hasSubText_;
        context_->line = line_;
    }
    TGenLogItem(const TGenLogItem&) = delete;
    TGenLogItem& operator=(const TGenLogItem&) = delete;

private:
    TLogContext* context_ = nullptr;
    std::string subText_;
    int line_ = 0;
    bool hasSubText_ = false;
};

}  // namespace

// The fallback mode of the settings decides: 1 keeps the block as it is, 2 writes it, 3 removes
// it, and 0 picks 3 for files in a template location and 2 elsewhere. Without a content type or a
// file only the dirty flag is cleared.
void TContentGenerator::regenerate(TLogSink* log) {
    TLDFile* file = owner ? owner->file() : nullptr;
    const int type = getContentType();
    if (type == 0 || !file) {
        contentDirty = false;
        return;
    }
    TLDChangeApplyScope quiet(*file);
    writing_ = true;
    // Must come before the GENERATED meta is looked up: it may insert a line, and an index taken
    // earlier would then miss the last header line.
    TContentMetaLine* settings = getSettingsMeta();
    if (settings) {
        settings->contentType = type;
        settings->markChanged();
    }
    // The file type lines of the header, all at once (a second one would go at the next
    // regeneration): the generated block carries its own.
    const TLDLineBase* gen = generatedMeta();
    const int genIndex = gen ? gen->getIndex() : owner->lineCount();
    for (int i = 0; i < genIndex; ++i) {
        TLDLineBase* line = owner->lineAt(i);
        if (line && line->getTextState() == tsParsed && line->getLineKind() == lkFileType)
            line->setSuppressed(true, false, true);
    }
    int mode = settings ? settings->fallBackMode : 0;
    if (mode == 0)
        mode = isTemplateLocation(file->locationKind()) ? 3 : 2;
    if (mode == 1) {  // never: the block stays, and so does the need to write it
        writing_ = false;
        return;
    }
    if (mode == 2) {
        // An up-to-date block is not written again. A missing one is written even when no edit has
        // marked it.
        if (contentDirty || !generatedMeta()) {
            ensureGeneratedMeta(true);
            const int from = generatedMeta()->getIndex() + 1;
            // Both ends of the range are included, so everything behind the GENERATED meta goes,
            // sub parts too. The check keeps an empty range from being asked for when that meta is
            // the last line.
            if (from < owner->lineCount())
                file->removeLines(owner, from, owner->lineCount() - 1);
            pending_.clear();
            // Names from an earlier rewrite would count as taken and give the sub parts new
            // numbers at each save.
            subPartNames_.clear();
            {
                TGenLogItem item(log, owner);
                generateLines(log);
            }
            std::vector<std::unique_ptr<TLDLineBase>> block = std::move(pending_);
            pending_.clear();
            // The index is asked for again, because generateLines can add a FILE line through
            // getMainSubFileName and so push the meta down.
            if (!block.empty())
                file->insertLines(owner, generatedMeta()->getIndex() + 1, block, false);
        }
    } else if (mode == 3) {
        if (TLDLineBase* meta = generatedMeta())
            file->removeLines(owner, meta->getIndex(), owner->lineCount() - 1);
    }
    // Trailing empty lines go.
    int last = owner->lineCount() - 1;
    while (last >= 0 && owner->lineAt(last) && isBlank(owner->lineAt(last)))
        --last;
    if (last + 1 < owner->lineCount())
        file->removeLines(owner, last + 1, owner->lineCount() - 1);
    contentDirty = false;
    writing_ = false;
}

// ---------------------------------------------------------------- writing primitives

void TContentGenerator::appendLine(std::unique_ptr<TLDLineBase> line) {
    if (line)
        pending_.push_back(std::move(line));
}

void TContentGenerator::appendText(const TString& text) { appendLine(makeLine(owner, text)); }

// No space is put behind the slashes; callers that want one begin their text with it, as
// addCredits does for its indented lines.
void TContentGenerator::addComment(const TString& text, bool doubleSlash) {
    TString t(doubleSlash ? "0 //" : "0 ");
    t += text;
    appendText(t);
}

void TContentGenerator::addEmptyLine() { appendText(TString()); }

void TContentGenerator::addRefLine(int colour, const TMatrix& m, const TString& name, bool invertNext) {
    if (invertNext)
        appendText(TString("0 BFC INVERTNEXT"));
    // At least one decimal is kept whatever the subfile asks for; without an owner there are six.
    const int d = owner ? std::max(1, owner->getDecimals(true)) : 6;
    std::string t = "1 " + std::to_string(colour);
    // LDraw wants the position first and then the matrix row by row for column vectors. TMatrix
    // has the position in its fourth row and is laid out the other way round, so m[1][0] comes out
    // as the second matrix number. Written in storage order, rotations would be turned backwards.
    const double v[12] = {m.m[3][0], m.m[3][1], m.m[3][2], m.m[0][0], m.m[1][0], m.m[2][0],
                          m.m[0][1], m.m[1][1], m.m[2][1], m.m[0][2], m.m[1][2], m.m[2][2]};
    for (double x : v)
        t += " " + numberText(x, d).toUtf8();
    t += " " + name.toUtf8();
    appendText(TString(t.c_str()));
}

void TContentGenerator::addPolySetLines(const TGenPolySet& set) {
    const int d = owner ? std::max(1, owner->getDecimals(true)) : 6;
    for (const TGenPolygon& p : set.polygons) {
        // Indexed by kind: 0 is a triangle (line type 3), 1 a quad (4), 2 a line (2) and 3 an
        // optional line (5), which has four points like the quad. Other kinds are skipped, as they
        // would read past the tables.
        static const int types[4] = {3, 4, 2, 5};
        static const int counts[4] = {3, 4, 2, 4};
        if (p.kind < 0 || p.kind > 3)
            continue;
        std::string t = std::to_string(types[p.kind]) + " " + std::to_string(p.colour.code);
        for (int i = 0; i < counts[p.kind]; ++i)
            t += " " + numberText(p.points[i].x, d).toUtf8() + " " + numberText(p.points[i].y, d).toUtf8() + " " +
                 numberText(p.points[i].z, d).toUtf8();
        appendText(TString(t.c_str()));
    }
}

namespace {

// A subfile name without its folder and extension.
TString contentGenStem(TString base) {
    const int slash = std::max(base.findLast(u'/'), base.findLast(u'\\'));
    if (slash >= 0)
        base = base.mid(slash + 1);
    // A dot in first place is no extension, so a name like .ldr stays whole. Only the last one
    // counts: s/a.b.ldr gives a.b.
    const int dot = base.findLast(u'.');
    if (dot > 0)
        base = base.mid(0, dot);
    return base;
}

}  // namespace

TString TContentGenerator::getMainSubFileName() {
    if (!owner->fileLine()) {
        writing_ = true;
        owner->ensureFileLine(true);  // the subfile's own FILE line: found again at the next save
    }
    return owner->subFileName();
}

// Changes suffix as well as fullName. If base-a.ldr is taken, base-a1.ldr is tried and suffix
// becomes -a1; passing that suffix to startSubPart then gives the very same name.
void TContentGenerator::makeSubPartName(TString& suffix, TString& fullName) {
    const TString base = contentGenStem(getMainSubFileName());
    auto taken = [&](const TString& name) {
        for (TLDSubFile* s : owner->file()->subFiles())
            if (s != owner && s->subFileName().equals(name, true))
                return true;
        // Sub parts of this rewrite are still in pending_ and not among the file's subfiles, so
        // their names have to be checked separately.
        for (const TString& made : subPartNames_)
            if (made.equals(name, true))
                return true;
        return false;
    };
    TString candidate = base + suffix + TString(".ldr");
    for (int n = 1; taken(candidate); ++n) {
        candidate = base + suffix + TString(std::to_string(n).c_str()) + TString(".ldr");
        if (!taken(candidate)) {
            suffix = suffix + TString(std::to_string(n).c_str());
            break;
        }
    }
    subPartNames_.push_back(candidate);
    fullName = candidate;
}

void TContentGenerator::startSubPart(const TString& suffix) {
    const TString base = contentGenStem(owner->subFileName());
    const TString name = base + suffix + TString(".ldr");
    // In a multi-part LDraw file a FILE line opens the next subfile, so it has to be the first
    // line written and all that follows belongs to the sub part.
    appendText(TString("0 FILE ") + name);
    const TString description = owner->getDescription();
    if (!description.isEmpty())
        addComment(description + suffix, false);
    appendText(TString("0 Name: ") + name);
    if (TLDLineBase* author = owner->headerInfo().getLine(hsAuthor)) {
        TString text;
        author->getFileText(text);
        appendText(text);
    }
    const TString licence = owner->getLicense();
    if (!licence.isEmpty())
        appendText(TString("0 !LICENSE ") + licence);
    addEmptyLine();
    // The master marks this block as part of the main subfile, which is how generatedMeta tells it
    // from the main block.
    appendText(TString("0 !ZARVO GENERATED [generator=Zarvo 1.6d] [master=") + getMainSubFileName() + TString("]"));
}

void TContentGenerator::addCredits(const std::vector<TCredit>& credits) {
    bool any = false;
    for (const TCredit& credit : credits) {
        if (!credit.subFile)
            continue;
        TStringList lines;
        if (credit.subFile->getCreditLines(lines) <= 0)
            continue;
        // The heading waits for the first subfile that really has credit lines, so a list without
        // any writes nothing, not even the closing empty line.
        if (!any)
            addComment(
                TString("Some of this content has been generated from other LDraw files, many thanks to all "
                        "involved."));
        any = true;
        addComment(TString(" Credits for \"") + credit.name + TString("\":"));
        for (int i = 0; i < lines.count(); ++i)
            addComment(TString("  ") + *lines.strings[i]);
    }
    if (any)
        addEmptyLine();
}

void postCollectPendingChanges(TLDSubFile* subFile) { ldservices::collectPendingChanges(subFile); }

void TContentGenerator::recollect() {
    // Emptying comes first because collectMetas appends; otherwise each meta would be listed
    // twice. Numbering comes last because the final entry of a list is treated specially and must
    // be known.
    resetCounts();
    collectMetas();
    metasDirty = false;
    indexPoints();
}

// ---------------------------------------------------------------- POV-Ray export walk

void TContentGenerator::prepareForExport() {
    const TLDLoadState state = owner->loadState();
    if (state != lsNeedsPrep && state != lsInPrep)
        return;
    if (TLDLibraryLink* lib = ldservices::library())
        lib->prepareNow(owner);
}

bool TContentGenerator::shownInExport(const TPovExportVisitor& exporter, const TLDLineBase& line) {
    return !exporter.isHiddenLine(line) && exporter.lineVisible(line);
}

void TContentGenerator::visitPlacedPart(TPovExportVisitor& exporter, TLDLineBase* line) {
    TLDSubFile* part = line ? line->getRefSubFile() : nullptr;
    if (!part)
        return;
    // addSubFile answers true when the part is first met, so its scene is written once and before
    // the reference that uses it. Two caps of the same part give one scene and two references; a
    // hidden cap is still handed over, marked as not shown.
    if (exporter.addSubFile(part, owner))
        part->exportScene(exporter);
    exporter.addRefLine(line, shownInExport(exporter, *line));
}

// ---------------------------------------------------------------- shared by flexible parts

bool TContentGenerator::finitePosition(const TPoint3& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

void TContentGenerator::warnNotFinite(const TLDLineBase& line, const char* what) {
    logMessage(defaultLog(), logLevelWarning, "A %s whose position is not a finite number is ignored (line %i).", what,
               line.getIndex() + 1);
}

bool TContentGenerator::templateAllowed(const TLDSubFile* part, TString* reason, const char* refusal) {
    // A missing part, or one without a file, is allowed. The reason is written only on refusal and
    // may be null.
    if (!part || !part->file() || !isTemplateLocation(part->file()->locationKind()))
        return true;
    if (reason)
        *reason = TString(refusal);
    return false;
}

bool TContentGenerator::insertCapMeta(std::unique_ptr<TLDLineBase> cap, TLDInsertPos& pos, bool afterCaps,
                                      std::vector<TLDLineBase*>& out) {
    TLDLineBase* raw = cap.get();
    int at = pos.first;
    madeBlanks_.clear();
    // afterCaps uses mode 2, which finds its own place, so the incoming position is not used and
    // pos stays as it was. Otherwise pos.first ends one behind the new cap.
    if (insertMetaLine(at, std::move(cap), afterCaps ? 2 : 0) < 0)
        return false;
    if (!afterCaps)
        pos.first = at;  // an index only when inserting (a step number when appending)
    // Blank lines go first, in the order they stand in the subfile, and the cap is the last entry.
    out.insert(out.end(), madeBlanks_.begin(), madeBlanks_.end());
    out.push_back(raw);
    return true;
}

void TContentGenerator::logRefusal(const TString& reason) {
    // The reason is passed as an argument and not as the format, so a percent sign in it is
    // printed as it is.
    logMessage(defaultLog(), logLevelWarning, "%s", reason.toUtf8().c_str());
}

int TContentGenerator::messageLineNumber(const TLDLineBase& line, bool fileLineNumbers) const {
    // Indexes count from 0 and messages from 1. For index 4 in a subfile that begins at file index
    // 20, the message says 25 with file numbers and 5 without; without an owner it says 5 in both
    // cases.
    return (fileLineNumbers && owner ? owner->firstIndex() : 0) + line.getIndex() + 1;
}

void TContentGenerator::warnRemoved(const TLDLineBase& line, const char* message, TLogSink* log,
                                    bool fileLineNumbers) const {
    logIf(log, logLevelWarning, "%s (line %i)", message, messageLineNumber(line, fileLineNumbers));
}

void TContentGenerator::warnGroupCorrected(const TLDLineBase& line, const char* what, const char* from, const char* to,
                                           TLogSink* log, bool fileLineNumbers) const {
    logIf(log, logLevelWarning, "Group \"%s\" already used in preceding %s, will correct this one to \"%s\". (line %i)",
          from, what, to, messageLineNumber(line, fileLineNumbers));
}
