/*
 * Records what a header write did to a file as undo items and plays them in either direction. A
 * snapshot taken before the write is handed to collectHeaderChange, which takes a second one,
 * pairs subfiles and lines by address and adds items for renames, line contents and line order to
 * the group. Line items work through putState, order items through putOrder, which ends by
 * announcing the header. The items hold plain pointers, so the same line and subfile objects must
 * live as long as the undo entry does.
 */
#include "edit/THeaderChange.h"

#include <algorithm>
#include <optional>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>

#include "foundation/TLogManager.h"
#include "ldraw/model/TLDChangeHook.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDLineParser.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

// The file's own hook hears nothing while an item writes: the item is the record.
class QuietWrite {
public:
    // A line or subfile without a file gives null here; the scope then stays empty and the write
    // goes ahead without it.
    explicit QuietWrite(TLDFile* file) {
        if (file)
            scope_.emplace(*file);
    }

private:
    std::optional<TLDChangeApplyScope> scope_;
};

// The change state is left out on purpose: a line that differs only there gets no undo item, and
// collectHeaderChange resets its state directly.
bool sameWritten(const THeaderLineState& a, const THeaderLineState& b) {
    return a.suppressed == b.suppressed && a.text == b.text && a.raw == b.raw;
}

// from: the state the item left the line in; when the line was saved since, its stored text is
// the saved one and stays, and the line counts as changed unless it now holds that text.
void putState(TLDLineBase& line, const THeaderLineState& from, const THeaderLineState& to) {
    // Must be read before the steps below, which can replace the stored text. Example: an item
    // took text A to B with A stored on both sides, and a save then stored B. Undo finds B instead
    // of A, puts text A back, keeps B stored and marks the line changed. Redo finds B again,
    // restores text B, and as that equals the stored text the line counts as unchanged.
    const bool savedSince = line.getRawText() != from.raw;
    // A returning line is made present before its text is handled, and a leaving one is suppressed
    // only at the end, so the text steps in between work on a present line in both directions.
    if (!to.suppressed && line.getTextState() == tsSuppressed)
        line.setSuppressed(false, true, false);
    TString now;
    line.getClipboardText(now);
    if (now != to.text) {
        TString rest;
        // The probe is thrown away; it serves to learn the kind of line the text makes and to get
        // rest, the part parseText takes. An object can't change its class, and replacing it would
        // break the other items that point to it, so a text of another kind is logged and not
        // applied.
        std::unique_ptr<TLDLineBase> probe = parseLDLine(line.getFile(), line.getSubFile(), to.text, rest);
        if (probe && typeid(*probe) == typeid(line))
            line.parseText(rest, false, nullLogSink());
        else
            logShouldNotHappen("THeaderLineItem: the line's text reads as another kind of line");
    }
    if (!savedSince) {
        if (line.getRawText() != to.raw) {
            TString raw = to.raw;
            line.takeRawText(std::move(raw));
        }
        // Set after the text steps, so that the recorded state is the one that stays, whatever
        // parsing did to it.
        line.restoreChangeState(to.state);
    } else if (line.getRawText() == to.text) {
        line.restoreChangeState(csUnchanged);
    } else {
        line.markChanged();
    }
    if (to.suppressed && line.getTextState() != tsSuppressed)
        line.setSuppressed(true, true, false);
    if (TLDLibraryLink* lib = ldservices::library())
        if (line.getSubFile())
            lib->markSubFileChanged(line.getSubFile());
}

// The header is read again before the notice goes out, so that listeners find the new values. A
// null subfile is ignored.
void headerChanged(TLDSubFile* subFile) {
    if (!subFile)
        return;
    subFile->refreshHeader();
    subFile->changed(true, true);
    TLDDocNotice notice;
    notice.kind = dnHeaderChanged;
    notice.file = subFile->file();
    notice.subFile = subFile;
    ldservices::postDocNotice(notice);
}

// Carries the subfile's file line along with the name, since the rename can rewrite that line.
// collectHeaderChange therefore makes no line item for it.
class TSubFileRenameItem : public TChangeItem {
public:
    TSubFileRenameItem(TLDSubFile* subFile, const TString& before, const TString& after)
        : subFile_(subFile), before_(before), after_(after) {
        // The after state is read from the live line, so the item has to be built while the file
        // still shows the result of the write.
        if (TLDLineBase* line = subFile->fileLine())
            lineAfter_ = headerLineState(*line);
    }
    void apply() override { rename(after_, lineBefore, lineAfter_); }
    bool revert() override {
        rename(before_, lineAfter_, lineBefore);
        return true;
    }
    bool refersTo(const TLDSubFile* subFile) const override { return subFile == subFile_; }
    bool refersToAny(const TLDFileList& files) const override {
        return std::find(files.begin(), files.end(), subFile_->file()) != files.end();
    }
    TLDLineBase* getTarget() const override { return subFile_->fileLine(); }
    size_t memoryBytes() const override { return sizeof(*this); }

    // Filled in by collectHeaderChange from the older snapshot; it stays empty when the subfile
    // had no file line there.
    THeaderLineState lineBefore;

private:
    // Gives the subfile the name; its file line becomes restored unless it was changed since it
    // read expected (saved since: the line stays marked changed by the rename).
    void rename(const TString& name, const THeaderLineState& expected, const THeaderLineState& restored) {
        QuietWrite quiet(subFile_->file());
        // Taken before the rename, which may touch the line; read afterwards it could no longer
        // tell whether a save came in between.
        const TString rawNow = subFile_->fileLine() ? subFile_->fileLine()->getRawText() : TString();
        subFile_->setMPDSubModelFileName(name);
        // The line is fetched again because the rename may have given the subfile a file line or
        // replaced it.
        if (TLDLineBase* line = subFile_->fileLine(); line && rawNow == expected.raw) {
            TString raw = restored.raw;
            line->takeRawText(std::move(raw));
            line->restoreChangeState(restored.state);
        }
    }

    TLDSubFile* subFile_;
    TString before_, after_;
    THeaderLineState lineAfter_;
};

// Reverted last: the header of each subfile is read again once every line is back.
class THeaderRefreshItem : public TChangeItem {
public:
    explicit THeaderRefreshItem(std::vector<TLDSubFile*> subFiles) : subFiles_(std::move(subFiles)) {}
    // Nothing to do on redo: the order items come last in the group then, and each announces its
    // own subfile.
    void apply() override {}
    bool revert() override {
        for (TLDSubFile* s : subFiles_)
            headerChanged(s);
        return true;
    }
    bool refersTo(const TLDSubFile* subFile) const override {
        return std::find(subFiles_.begin(), subFiles_.end(), subFile) != subFiles_.end();
    }
    bool refersToAny(const TLDFileList& files) const override {
        for (TLDSubFile* s : subFiles_)
            if (std::find(files.begin(), files.end(), s->file()) != files.end())
                return true;
        return false;
    }
    size_t memoryBytes() const override { return sizeof(*this) + subFiles_.size() * sizeof(TLDSubFile*); }

private:
    std::vector<TLDSubFile*> subFiles_;
};

}  // namespace

THeaderLineState headerLineState(const TLDLineBase& line) {
    THeaderLineState s;
    line.getClipboardText(s.text);
    s.raw = line.getRawText();
    s.state = line.getChangeState();
    s.suppressed = line.getTextState() == tsSuppressed;
    return s;
}

// Replaces whatever the snapshot held. In each entry order[i] and states[i] belong to the same
// line, which find relies on.
void THeaderFileSnapshot::take(TLDFile& file) {
    subFiles.clear();
    for (TLDSubFile* s : file.subFiles()) {
        SubFileLines entry;
        entry.subFile = s;
        entry.name = s->subFileName();
        entry.autoName = s->autoName();
        for (int i = 0; i < s->lineCount(); ++i) {
            TLDLineBase* line = s->lineAt(i);
            entry.order.push_back(line);
            entry.states.push_back(headerLineState(*line));
        }
        subFiles.push_back(std::move(entry));
    }
}

// Compares addresses, not texts, so two lines with equal text stay distinct. The pointer returned
// goes into the snapshot and is lost when take runs again.
const THeaderLineState* THeaderFileSnapshot::find(const TLDLineBase* line) const {
    for (const SubFileLines& s : subFiles)
        for (size_t i = 0; i < s.order.size(); ++i)
            if (s.order[i] == line)
                return &s.states[i];
    return nullptr;
}

// ---------------------------------------------------------------- line item

THeaderLineItem::THeaderLineItem(TLDLineBase* line, THeaderLineState before, THeaderLineState after)
    : line_(line), before_(std::move(before)), after_(std::move(after)) {}

void THeaderLineItem::apply() {
    QuietWrite quiet(line_->getFile());
    putState(*line_, before_, after_);
}

bool THeaderLineItem::revert() {
    QuietWrite quiet(line_->getFile());
    putState(*line_, after_, before_);
    return true;
}

bool THeaderLineItem::refersTo(const TLDSubFile* subFile) const { return subFile && line_->getSubFile() == subFile; }

bool THeaderLineItem::refersToAny(const TLDFileList& files) const {
    return std::find(files.begin(), files.end(), line_->getFile()) != files.end();
}

size_t THeaderLineItem::memoryBytes() const {
    // The four texts are counted in UTF-16 units of two bytes: 42 characters in total add 84 bytes
    // to the object itself.
    return sizeof(*this) + size_t(before_.text.length() + before_.raw.length() + after_.text.length() +
                                  after_.raw.length()) * sizeof(char16_t);
}

// ---------------------------------------------------------------- subfile item

THeaderSubFileItem::THeaderSubFileItem(TLDSubFile* subFile, std::vector<TLDLineBase*> before,
                                       std::vector<TLDLineBase*> after, bool autoBefore, bool autoAfter)
    : subFile_(subFile), before_(std::move(before)), after_(std::move(after)), autoBefore_(autoBefore),
      autoAfter_(autoAfter) {
    // Lines the change placed keep their places in the old order (they are taken out there).
    std::unordered_set<const TLDLineBase*> old(before_.begin(), before_.end());
    // Each slot of the new order that holds an old line gets the next line of the old order; new
    // lines keep their slot. With before A, B, C and after C, N, A, B the result is A, N, B, C:
    // the old lines are back in sequence, and N, which undo suppresses, still has a place.
    std::vector<TLDLineBase*> merged;
    size_t next = 0;
    for (TLDLineBase* line : after_) {
        if (old.count(line) && next < before_.size())
            merged.push_back(before_[next++]);
        else
            merged.push_back(line);
    }
    before_ = std::move(merged);
}

std::unique_ptr<TChangeItem> THeaderSubFileItem::rename(TLDSubFile* subFile, const TString& before,
                                                        const TString& after) {
    return std::make_unique<TSubFileRenameItem>(subFile, before, after);
}

// Settles the slots from the front, so everything before i is final and the search can start at i
// + 1. Going from C, A, B to A, B, C, it moves A to slot 0, giving A, C, B, then B to slot 1, and
// the last slot already fits. A line that isn't found leaves its slot as it is.
void THeaderSubFileItem::putOrder(const std::vector<TLDLineBase*>& order, bool autoName) {
    QuietWrite quiet(subFile_->file());
    for (size_t i = 0; i < order.size() && int(i) < subFile_->lineCount(); ++i) {
        if (subFile_->lineAt(int(i)) == order[i])
            continue;
        for (int j = int(i) + 1; j < subFile_->lineCount(); ++j)
            if (subFile_->lineAt(j) == order[i]) {
                subFile_->file()->moveLine(subFile_, j, int(i));
                break;
            }
    }
    if (subFile_->autoName() != autoName)
        subFile_->setAutoName(autoName);
    // Runs even when no line moved; items with the same order on both sides exist just for this
    // call.
    headerChanged(subFile_);
}

void THeaderSubFileItem::apply() { putOrder(after_, autoAfter_); }

bool THeaderSubFileItem::revert() {
    putOrder(before_, autoBefore_);
    return true;
}

bool THeaderSubFileItem::refersToAny(const TLDFileList& files) const {
    return std::find(files.begin(), files.end(), subFile_->file()) != files.end();
}

size_t THeaderSubFileItem::memoryBytes() const {
    return sizeof(*this) + (before_.size() + after_.size()) * sizeof(TLDLineBase*);
}

// ---------------------------------------------------------------- collecting

void collectHeaderChange(TLDFile& file, const THeaderFileSnapshot& before, TChangeList& group,
                         std::vector<const TLDLineBase*>& settled) {
    // The current content of the file is taken as the after state, so call this right after the
    // write, before another edit can mix in.
    THeaderFileSnapshot after;
    after.take(file);
    // Points into before, which must stay unchanged until the comparison is done.
    std::unordered_map<const TLDSubFile*, const THeaderFileSnapshot::SubFileLines*> old;
    for (const auto& s : before.subFiles)
        old.emplace(s.subFile, &s);

    // Kept apart because the items must enter the group by kind, not in the order they are found.
    std::vector<std::unique_ptr<TChangeItem>> renames, lines, orders;
    for (const auto& now : after.subFiles) {
        auto it = old.find(now.subFile);
        if (it == old.end())
            continue;  // a subfile the change made is no header change
        const auto& was = *it->second;
        TLDLineBase* fileLine = now.subFile->fileLine();
        if (now.name != was.name) {
            auto rename = std::make_unique<TSubFileRenameItem>(now.subFile, was.name, now.name);
            if (const THeaderLineState* s = before.find(fileLine))
                rename->lineBefore = *s;
            renames.push_back(std::move(rename));
        }
        for (size_t i = 0; i < now.order.size(); ++i) {
            TLDLineBase* line = now.order[i];
            // The rename item already restores this line; a second item would write it twice.
            if (line == fileLine && now.name != was.name)
                continue;
            const THeaderLineState* s = before.find(line);
            THeaderLineState from;
            if (s) {
                from = *s;
            } else {
                // The copy differs from the present state in suppressed alone, so undo takes the
                // line out and redo brings it back with the same text.
                from = now.states[i];  // placed by the change: absent before
                from.suppressed = true;
            }
            if (sameWritten(from, now.states[i])) {
                // The write marked the line changed without altering it, so the old state returns
                // at once and the line is reported as settled.
                if (from.state != now.states[i].state)
                    line->restoreChangeState(from.state);
                settled.push_back(line);
                continue;
            }
            lines.push_back(std::make_unique<THeaderLineItem>(line, std::move(from), now.states[i]));
        }
        if (now.order != was.order || now.autoName != was.autoName)
            orders.push_back(
                std::make_unique<THeaderSubFileItem>(now.subFile, was.order, now.order, was.autoName, now.autoName));
    }
    // The group stays untouched, so the caller can tell from it that there is nothing to undo.
    if (renames.empty() && lines.empty() && orders.empty())
        return;
    // A subfile whose lines changed announces its header once more when undone or redone.
    std::unordered_set<TLDSubFile*> withOrder;
    for (const auto& item : orders)
        for (const auto& s : after.subFiles)
            if (item->refersTo(s.subFile))
                withOrder.insert(s.subFile);
    for (const auto& item : lines) {
        TLDSubFile* s = item->getTarget()->getSubFile();
        if (s && !withOrder.count(s)) {
            withOrder.insert(s);
            std::vector<TLDLineBase*> order;
            for (int i = 0; i < s->lineCount(); ++i)
                order.push_back(s->lineAt(i));
            // The same order and flag on both sides: playing this item moves nothing and only
            // refreshes and announces the header.
            orders.push_back(std::make_unique<THeaderSubFileItem>(s, order, order, s->autoName(), s->autoName()));
        }
    }
    // Added first because undo runs through the group backwards, which puts this refresh after
    // every line, order and name is back.
    group.addItem(std::make_unique<THeaderRefreshItem>(std::vector<TLDSubFile*>(withOrder.begin(), withOrder.end())));
    // Redo sets names, then line contents, then order, and undo goes the opposite way. The order
    // items must follow the line items, as they read the header from the finished lines.
    for (auto* list : {&renames, &lines, &orders})
        for (auto& item : *list)
            group.addItem(std::move(item));
}
