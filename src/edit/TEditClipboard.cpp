/*
 * Turns the selected lines into clipboard text and turns text back into new lines of the document.
 * Copying flattens the selection to one reference path per line, filters and repositions those
 * entries by the copy options, and joins their texts. Pasting from the clipboard, from given text
 * or from file names ends in pasteText, which checks the size, splits the text, inserts the lines
 * and selects them. The new lines then enter the history at once or wait in pendingPlaceGroup_
 * until finishPastePlacement keeps or undoes them. Since one group can wait at a time, a further
 * paste first closes the earlier one.
 */
#include "edit/TEditClipboard.h"

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/TEnvironmentManager.h"
#include "edit/TChangeItems.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "edit/TInsertTarget.h"
#include "foundation/TLogManager.h"
#include "ldraw/model/TClipboardOptions.h"
#include "ldraw/model/TLDChangeHook.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

// Only these four characters count as blank; other Unicode spaces stay part of the text.
bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// Narrows the view without copying, so the result is valid only as long as the string behind it.
std::u16string_view trimBlank(std::u16string_view v) {
    while (!v.empty() && isBlank(v.front()))
        v.remove_prefix(1);
    while (!v.empty() && isBlank(v.back()))
        v.remove_suffix(1);
    return v;
}

// A line whose colour is inherited (code 16) takes the innermost explicit colour of the
// references above it; null: the line's own colour stands.
TLDrawColor* inheritedColor(const TSelItem& chain, const TLDLineBase& line) {
    // The last entry of the chain is the line itself, so a chain of one has no reference to
    // inherit from.
    if (!line.hasColor() || chain.count() < 2)
        return nullptr;
    TLDLibraryLink* lib = ldservices::library();
    // A missing colour counts as inherited too; without a library that is the only case
    // recognised.
    auto inherits = [lib](const TLDrawColor* c) { return !c || (lib && lib->colorCode(c) == 16); };
    if (!inherits(line.getColor()))
        return nullptr;
    // Walks outward from the direct reference. With colours 4, 16 and 16 from the outermost
    // reference to the line, the middle one is skipped and 4 is returned.
    for (int i = chain.count() - 2; i >= 0; --i) {
        TLDrawColor* c = chain.at(i) ? chain.at(i)->getColor() : nullptr;
        if (!inherits(c))
            return c;
    }
    return nullptr;
}

// One copied line: its placement as seen from the session's subfile and its shown colour.
struct CopyEntry {
    TLDLineBase* line = nullptr;
    bool hasMatrix = false;
    TMatrix matrix;
    TLDrawColor* color = nullptr;  // null: the line's own
    bool placed = false;           // the text must show matrix rather than the line's own
};

}  // namespace

namespace editclip {

// Breaks stand between lines only: three lines give two breaks and none at the end.
TString joinLines(const std::vector<TLDLineBase*>& lines) {
    std::u16string out;
    TString text;
    bool first = true;
    for (const TLDLineBase* line : lines) {
        line->getClipboardText(text);
        // Testing out for emptiness instead of using the flag would lose a break: a blank first
        // line followed by "a" must give a break and then "a".
        if (!first)
            out += u"\r\n";
        first = false;
        out += trimBlank(text.str());
    }
    return TString(std::move(out));
}

TString joinTexts(const std::vector<TString>& texts) {
    std::u16string out;
    bool first = true;
    for (const TString& text : texts) {
        if (!first)
            out += u"\r\n";
        first = false;
        out += trimBlank(text.str());
    }
    return TString(std::move(out));
}

// The parts are views into text, so each is copied into a string of its own for the list.
void splitText(const TString& text, TStringList& out) {
    out.clear();
    std::vector<std::u16string_view> parts;
    splitLines(text, parts);
    for (std::u16string_view p : parts)
        out.add(TString(p));
}

// Fills parts with trimmed views into text, which must outlive them. CR, LF and CRLF each end a
// line. Blank lines inside the text are kept and those at the end dropped: "a\r\n\r\nb\n" gives
// "a", "" and "b".
void splitLines(const TString& text, std::vector<std::u16string_view>& parts) {
    parts.clear();
    const std::u16string& s = text.str();
    size_t start = 0;
    // Runs one past the last character so that a final line without a break is taken too; the size
    // test comes first and keeps s[i] in range.
    for (size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || s[i] == u'\n' || s[i] == u'\r') {
            parts.push_back(trimBlank(std::u16string_view(s).substr(start, i - start)));
            // Steps over the LF of a CRLF pair, which would otherwise add an empty line after each
            // real one.
            if (i + 1 < s.size() && s[i] == u'\r' && s[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    while (!parts.empty() && parts.back().empty())
        parts.pop_back();
}

// An empty result means the text may be pasted. Lengths equal to the limits still pass, and lines
// are measured before trimming, so blanks at their ends count.
TString pasteRefusal(const TString& text) {
    const std::u16string& s = text.str();
    if (s.size() > maxPasteLength)
        return TString("The text is too large to paste: " + std::to_string(s.size()) + " characters, at most " +
                       std::to_string(maxPasteLength) + ".");
    size_t start = 0;
    for (size_t i = 0; i <= s.size(); ++i)
        if (i == s.size() || s[i] == u'\n' || s[i] == u'\r') {
            if (i - start > maxLineLength)
                return TString("The text holds a line too long to paste: " + std::to_string(i - start) +
                               " characters, at most " + std::to_string(maxLineLength) + ".");
            start = i + 1;
        }
    return TString();
}

// For a path A, B the chain is A, B when the place is inside the subfile B references, and just A
// when it is next to B. Use out only when the result is true, as some fields may be filled before
// a failure.
bool pasteTargetOf(const TInsertTarget& place, TPasteTarget& out) {
    out = TPasteTarget();
    const std::vector<TLDLineBase*>* path = place.path();
    if (!path || path->empty() || place.index() < 0)
        return false;
    out.index = place.index();
    if (place.subFile()) {
        // Inside the subfile the path's last line references.
        out.subFile = place.subFile();
        out.chain = *path;
    } else {
        // Next to the path's last line, in its subfile.
        out.subFile = path->back()->getSubFile();
        out.chain.assign(path->begin(), path->end() - 1);
    }
    return out.subFile != nullptr;
}

// The text is cleared first, so it is empty when there is no environment to ask.
bool getClipboardText(TString& text) {
    text.clear();
    TEnvironmentManager* env = environmentManager();
    return env && env->getClipboardText(text);
}

// Each name becomes a type 1 reference line in colour 16, at the origin and with an identity
// matrix, its path relative to folder.
TString fileRefLines(const TStringList& names, const TString& folder) {
    TString out;
    for (int i = 0; i < names.count(); ++i) {
        const TString& name = names[i];
        // A break inside the name would end the reference early and paste the rest as a line of
        // its own.
        if (name.str().find_first_of(u"\r\n") != std::u16string::npos) {
            logMessage(defaultLog(), logLevelWarning, "File name with a line break skipped: \"%s\"",
                       name.toUtf8().c_str());
            continue;
        }
        TString rel = name.relativePath(folder);
        rel.setPathDelim(true);
        out += "1 16 0 0 0 1 0 0 0 1 0 0 0 1 ";
        out += rel;
        out += "\r\n";
    }
    return out;
}

}  // namespace editclip

// Multiplies down the references of chain as far as dest. On false pasteText treats the insertion
// as not nested and passes no nesting matrix.
bool TEditManagerSession::nestingMatrix(const std::vector<TLDLineBase*>& chain, const TLDSubFile* dest,
                                       TMatrix& out) const {
    TLDRefChain path;
    for (TLDLineBase* ref : chain)
        path.add(ref);
    return path.getMatrixUpTo(TMatrix(), out, dest);
}

void TEditManagerSession::selectThrough(const std::vector<TLDLineBase*>& lines, const std::vector<TLDLineBase*>& chain,
                                        int reason, const std::vector<TLDRefChain>* stay) {
    if (chain.empty() && (!stay || stay->empty())) {
        selection_->selectLines(lines, false, reason);
        return;
    }
    // Lines below the session's subfile are selected through the references to them.
    TEditSelection* sel = selection();
    // The old main line has to be read before the items are removed; afterChange gets it at the
    // end to compare with the new selection.
    sel->recount();
    const TLDLineBase* oldMain = sel->mainItem() ? sel->mainItem()->line() : nullptr;
    sel->removeItems(false);
    // Each line gets a full path: references A, B and line L are selected as A, B, L.
    for (TLDLineBase* line : lines) {
        TLDRefChain path;
        for (TLDLineBase* ref : chain)
            path.add(ref);
        path.add(line);
        sel->addChainCopy(path, true, false);
    }
    if (stay)
        for (const TLDRefChain& path : *stay)
            if (path.last() && path.last()->getTextState() == tsParsed)
                sel->addChainCopy(path, true, false);
    sel->markDirty();
    sel->afterChange(oldMain, reason, true);
}

// Returns the number of texts put in out, one per copied line. The result is 0 for an empty
// selection, a cancelled question, or options that filter out every line.
int TEditSelection::makeClipboardText(std::vector<TString>& out, bool skipGroups, bool interactive) {
    out.clear();
    if (dirty_)
        recount();
    if (totalLines() == 0)
        return 0;
    std::vector<const TSelItem*> paths;
    for (const auto& item : items_) {
        if (!item->nested)
            paths.push_back(item.get());
        else if (!skipGroups)
            item->nested->collectPaths(paths);
    }
    std::vector<CopyEntry> entries;
    std::vector<TLDLineBase*> lines;
    for (const TSelItem* path : paths) {
        TLDLineBase* line = path->last();
        if (!line)
            continue;
        CopyEntry e;
        e.line = line;
        // Only lines with a matrix take part in placement. Below a reference the line's own matrix
        // is relative to its subfile, so the matrix of the whole path must replace it in the text.
        e.hasMatrix = line->getMatrix() != nullptr;
        if (e.hasMatrix) {
            path->getMatrix(e.matrix);
            e.placed = path->count() > 1;
        }
        e.color = inheritedColor(*path, *line);
        entries.push_back(e);
        lines.push_back(line);
    }
    if (entries.empty())
        return 0;
    const TSelItem* mainItem = this->mainItem();
    const TLDLineBase* mainLine = mainItem ? mainItem->line() : nullptr;

    TClipboardOptions defaults;
    defaults.resetCopy();
    TEditManager* manager = editManager();
    // The remembered options are used by reference, so what the dialog changes stays with the
    // manager. A copy that is not interactive works on fresh defaults and asks nothing.
    TClipboardOptions* remembered = interactive && manager ? manager->clipboardOptions() : nullptr;
    TClipboardOptions& options = remembered ? *remembered : defaults;
    if (remembered) {
        options.evalCopy(lines, mainLine);
        if (options.needsQuestion()) {
            TEnvironmentManager* env = environmentManager();
            // Having no environment to show the dialog counts as a cancel.
            if (!env || !env->runCopyOptionsDlg(options))
                return 0;
        }
    }

    auto isMain = [mainLine](const CopyEntry& e) { return mainLine && e.line == mainLine; };
    if (options.isOn(copyMoveMainLine)) {
        auto it = std::find_if(entries.begin(), entries.end(), isMain);
        // Brings the main line to the front and keeps the order of the others: a, b, M, c becomes
        // M, a, b, c.
        if (it != entries.end())
            std::rotate(entries.begin(), it, it + 1);
    }
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](const CopyEntry& e) { return !keepOnCopy(*e.line, options); }),
                  entries.end());
    bool corPos = options.isOn(copyCorPos);
    bool corOri = options.isOn(copyCorOri);
    TMatrix correction;
    bool corrected = false;
    // Looked up again after the filter, which moves entries and may have dropped the main line
    // itself.
    const auto mainEntry = std::find_if(entries.begin(), entries.end(), isMain);
    if (!entries.empty() && (corPos || corOri)) {
        const TMatrix* mainMatrix = mainEntry != entries.end() && mainEntry->hasMatrix ? &mainEntry->matrix : nullptr;
        // mainMatrix points into entries and the loop below overwrites that matrix, so the
        // correction must be computed before it.
        corrected = calcCorrection(mainMatrix, corPos, corOri, correction);
    }
    for (CopyEntry& e : entries) {
        if (corrected && e.hasMatrix) {
            if (isMain(e))
                resetMainMatrix(e.matrix, corPos, corOri);
            else
                e.matrix.mul(e.matrix, correction);
            // Makes the text come from a copy with the new matrix, even for a line directly in the
            // session's subfile.
            e.placed = true;
        }
        TString text;
        if (e.placed || e.color) {
            // A detached copy carries the placement and colour; the document stays untouched.
            std::unique_ptr<TLDLineBase> copy =
                e.line->clone(e.placed ? &e.matrix : nullptr, e.color, e.line->getFile(), e.line->getSubFile());
            if (copy)
                copy->getClipboardText(text);
            else
                e.line->getClipboardText(text);
        } else {
            e.line->getClipboardText(text);
        }
        out.push_back(text);
    }
    return int(out.size());
}

// The silent form: groups are included, default options apply and no dialog appears. An empty
// selection gives an empty text.
TString TEditManagerSession::selectionClipboardText() {
    std::vector<TString> lines;
    selection()->makeClipboardText(lines, false, false);
    return editclip::joinTexts(lines);
}

// On false the clipboard has not been touched, be it for an empty selection, a cancelled question
// or an empty text.
bool TEditManagerSession::copySelection() {
    TEditSelection* sel = selection();
    // The line count is read right after, so pending selection changes must be counted in first.
    if (sel->isDirty())
        sel->recount();
    if (sel->totalLines() == 0)
        return false;
    // The options are asked only for a copy out of an editing window.
    TEditManager* manager = editManager();
    const bool interactive = manager && manager->activeFocus() == afEditWindow;
    std::vector<TString> lines;
    if (sel->makeClipboardText(lines, false, interactive) == 0)
        return false;
    const TString text = editclip::joinTexts(lines);
    // A single copied line with blank text joins to nothing, which must not replace the
    // clipboard's content.
    if (text.isEmpty())
        return false;
    TEnvironmentManager* env = environmentManager();
    if (!env)
        return false;
    env->copyToClipboard(text);
    return true;
}

// With pickPoint this only checks that text is available and enters the picking mode; nothing is
// read or inserted yet, and target is not used.
bool TEditManagerSession::paste(bool pickPoint, const TPasteTarget* target) {
    if (pickPoint) {
        TEnvironmentManager* env = environmentManager();
        if (!env || !env->isClipboardTextAvailable())
            return false;
        // Lines still being placed stay where they are, as their own entry.
        if (pendingPlaceGroup_)
            finishPastePlacement(false);
        if (!checkEditAllowed(false, true, true))
            return false;
        selection()->clear(srRemovedFew);
        setToolMode(tmPickPastePoint);
        return true;
    }
    TString text;
    if (!editclip::getClipboardText(text))
        return false;
    return pasteText(text, target);
}

TInsertTargetScope::TInsertTargetScope(TEditManagerSession& session, const std::vector<TLDLineBase*>* path,
                                       TLDSubFile* subFile)
    : session_(session) {
    // An insertion path already saved in the session is left alone, so this scope never replaces
    // or later pops a target set by someone else.
    if (!path || path->empty() || session.savedInsertPath())
        return;
    session.pushInsertTarget(*path, subFile);
    pushed_ = session.savedInsertPath() != nullptr;
}

// Clearing the flag makes a second call do nothing, so the target is popped once.
void TInsertTargetScope::restore() {
    if (pushed_)
        session_.popInsertTarget();
    pushed_ = false;
}

// Returns true once lines are in the file, even if their placement is still pending. With a target
// they are recorded at once; without one, visible lines stay movable until finishPastePlacement.
bool TEditManagerSession::pasteText(const TString& text, const TPasteTarget* target) {
    if (text.isEmpty() || !subFile_)
        return false;
    // Comes before any change, so refused text leaves even an unfinished earlier placement as it
    // is.
    if (const TString refused = editclip::pasteRefusal(text); !refused.isEmpty()) {
        showMessage(refused.toUtf8().c_str());
        return false;
    }
    // Lines of an earlier paste still being placed stay where they are, as their own entry:
    // dropping the pending group would leave them in the file outside the history.
    if (pendingPlaceGroup_)
        finishPastePlacement(false);
    if (!target && !checkEditAllowed(false, true, true))
        return false;
    // The parts are views into text and hold no characters of their own; text must stay unchanged
    // until the lines are built.
    std::vector<std::u16string_view> texts;
    editclip::splitLines(text, texts);
    // A picked place below the session's subfile is the insertion destination for this paste.
    TInsertTargetScope scope(*this, target ? &target->chain : nullptr, target ? target->subFile : nullptr);
    // In nested mode the lines go to the nest destination, expressed in its space.
    TLDSubFile* dest = subFile_;
    // The references leading from the session's subfile to dest; empty when the lines go directly
    // into the session's subfile.
    std::vector<TLDLineBase*> chain;
    TMatrix nesting;
    bool nested = false;
    if (target) {
        dest = target->subFile ? target->subFile : subFile_;
        chain = target->chain;
        if (intMode_ == imNested && scope.pushed())
            dest = getInsertTarget(chain);
        nested = intMode_ == imNested && !chain.empty() && nestingMatrix(chain, dest, nesting);
    } else if (intMode_ == imNested) {
        dest = getInsertTarget(chain);
        nested = !chain.empty() && nestingMatrix(chain, dest, nesting);
    }
    int step = getCurStep();
    TLDInsertPos pos;
    // A target brings its own index; otherwise the lines go in at the current step.
    pos.first = target ? target->index : step;
    pos.step = step;
    TMatrix placement;
    if (!target)
        placement = insertOri_;
    std::vector<TLDLineBase*> added;
    bool ignoreWorkOri = false;
    TEditManager* manager = editManager();
    TClipboardOptions* remembered = target || !manager ? nullptr : manager->clipboardOptions();
    TString refusal;
    {
        // The block closes the change group before any message is shown or the selection changes.
        TLDChangeGroupScope group(*dest->file());
        dest->addNewLinesOf(texts, pos, !target, step, placement, added, &ignoreWorkOri, nested ? &nesting : nullptr,
                            remembered, &refusal);
    }
    std::vector<std::u16string_view>().swap(texts);
    // A line the subfile refuses with a reason is told, whatever else went in.
    if (!refusal.isEmpty())
        showMessage(refusal.toUtf8().c_str());
    if (added.empty()) {
        if (toolMode_ == tmPickPastePoint)
            cancelToolMode();
        return false;
    }
    // Lines put into another subfile leave the session's current step alone.
    if (dest == subFile_)
        setCurStep(step, false);
    if (ignoreWorkOri) {
        insertOri_ = TMatrix();
        postSessionKind(nkViewMatrix);
    }
    selectThrough(added, chain, srPaste);
    scope.restore();
    // The lines are in already: the group records them as applied.
    auto group = std::make_unique<TChangeList>(this, nkChangeLinesAdded);
    // One item per line; undoing the group takes these lines out again if the placement is
    // cancelled.
    for (TLDLineBase* line : added)
        group->addItem(std::make_unique<TLinePresenceMutation>(line, false));
    // Lines that show nothing in the view cannot be positioned there, so a paste made only of them
    // skips the placing mode.
    bool anyVisible = false;
    for (TLDLineBase* line : added)
        anyVisible = anyVisible || !isInvisibleItem(*line);
    if (target || !anyVisible) {
        // Goes straight into the history as a finished entry, without a pending group.
        pushAppliedChange(std::move(group));
        announceInsertedLines(added);
        setToolMode(tmNone);
        return true;
    }
    setToolMode(tmPlacePasted);
    setInsertOverride(nullptr);
    setSelCenter(nullptr, nullptr, &centreOffset_, true);
    // The session now owns the group, and it is not in the history yet: finishPastePlacement must
    // either push or undo it.
    holdPlaceGroup(std::move(group));
    return true;
}

// True only when a pending paste was kept; both a cancel and having nothing pending give false.
bool TEditManagerSession::finishPastePlacement(bool cancel) {
    if (!pendingPlaceGroup_) {
        setToolMode(tmNone);
        return false;
    }
    // Moving the group out leaves the member null, so calls made from here on no longer see a
    // pending placement.
    std::unique_ptr<TChangeList> group = std::move(pendingPlaceGroup_);
    if (cancel) {
        // Takes the lines out of the file; the group is then destroyed without reaching the
        // history.
        group->undo();
        selection()->clear(srRemovedFew);
    } else {
        std::vector<TLDLineBase*> added;
        // Several items of the group may concern the same line, so each line is listed once, in
        // the order first met.
        std::unordered_set<TLDLineBase*> seen;
        seen.reserve(size_t(group->count()));
        for (int i = 0; i < group->count(); ++i)
            if (TLDLineBase* line = group->itemAt(i)->getTarget(); line && seen.insert(line).second)
                added.push_back(line);
        // Ownership passes on here, which is why the lines were collected beforehand.
        pushAppliedChange(std::move(group));
        setToolMode(tmNone);
        refreshAfterChange(true);
        // Missing parts the paste brought in are reported again.
        TEditManager* manager = editManager();
        TEditDocSource* source = manager ? manager->docSource() : nullptr;
        if (source && source->reportMissing()) {
            missingReportDone_ = false;
            missingReportPending_ = true;
        }
        announceInsertedLines(added);
    }
    setToolMode(tmNone);
    return !cancel;
}

// Pastes references as ordinary text, so the size limits, edit check and placing mode of pasteText
// apply. If every name is skipped the text is empty and the result is false.
bool TEditManagerSession::pasteFileRefs(const TStringList& names) {
    if (!subFile_ || !subFile_->file())
        return false;
    const TString text = editclip::fileRefLines(names, subFile_->file()->path());
    return pasteText(text, nullptr);
}
