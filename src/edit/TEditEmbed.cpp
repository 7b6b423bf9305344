// Embedding the unofficial parts the selection uses into the model's multi-part file, and
// detaching selected subfiles into files of their own. Adding subfiles and writing files is
// not part of the history; the re-pointed references are one entry.
#include <algorithm>
#include <set>
#include <string>

#include "app/TEnvironmentManager.h"
#include "foundation/TNotifyKinds.h"
#include "edit/TChangeItems.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "ldraw/meta/TGeneratedMetaLine.h"
#include "ldraw/model/TLDRefChain.h"
#include "ldraw/library/TLDSubFileSet.h"
#include "edit/TEditSelection.h"
#include "edit/TEditSubmodels.h"
#include "foundation/TLogManager.h"
#include "foundation/TShownPath.h"
#include "foundation/platform/FileSys.h"
#include "ldraw/model/TLDChangeHook.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

// A detached file is written beside its target and renamed over it: its folder must exist and
// take new files, and the target must not be a folder.
bool canCreateFileAt(const TString& path) {
    const std::string p = path.toUtf8();
    const size_t slash = p.rfind('\\');
    const std::string folder = slash == std::string::npos ? std::string(".") : p.substr(0, slash == 0 ? 1 : slash);
    const zplat::FileInfo dir = zplat::fileInfo(folder);
    if (!dir.exists || !dir.isDir || !zplat::isWritable(folder))
        return false;
    const zplat::FileInfo target = zplat::fileInfo(p);
    return !target.exists || target.isFile;
}

const char* const kBadPrefix = "The prefix must be a filename safe string, \":?*/\\\" are invalid characters.";

bool isSafePrefix(const TString& prefix) { return prefix.findFirstOf(u":?*/\\") < 0; }

// The given subfiles and everything they use; keep decides which are taken (and walked
// further).
std::vector<TLDSubFile*> collectUsed(const std::vector<TLDSubFile*>& used,
                                     const std::function<bool(TLDSubFile*)>& keep) {
    std::vector<TLDSubFile*> out;
    std::set<TLDSubFile*> seen;
    std::vector<TLDSubFile*> todo(used.begin(), used.end());
    while (!todo.empty()) {
        TLDSubFile* s = todo.back();
        todo.pop_back();
        if (!seen.insert(s).second || !keep(s))
            continue;
        out.push_back(s);
        const int limit = s->getEditableCount();
        for (int i = 0; i < limit; ++i) {
            TLDLineBase* line = s->lineAt(i);
            if (line && line->getTextState() == tsParsed && line->getRefSubFile())
                todo.push_back(line->getRefSubFile());
        }
    }
    return out;
}

TEnvironmentManager* env() { return environmentManager(); }

bool confirmed(const char* text) {
    return env() && env()->confirm(TString("Confirm"), TString(text), 0) == qaYes;
}

// The name a reference in the model file writes for path: relative to the model's folder
// when it lies below it.
TString relativeTo(const TString& folder, const TString& path) {
    if (!folder.isEmpty() && path.length() > folder.length() && path.mid(0, folder.length()).equals(folder, true))
        return path.mid(folder.length());
    return path;
}

}  // namespace

bool TEditManagerSession::embedSelection() {
    if (!canRestructureSelection())
        return false;
    // In nested mode the lines go to the nest destination.
    if (intMode_ == imNested && nestInsertSubFile_ && nestInsertSubFile_->generator()) {
        showMessage(kGeneratedRefusal);
        return false;
    }
    TLDFile* file = subFile_->file();
    std::vector<TLDSubFile*> used;
    selection_->collectRefSubFiles(used);
    // Every dependency of the selection, then the ones this file can embed (also those
    // reached only through the file's own subfiles).
    TLDSubFileSet found;
    for (TLDSubFile* s : used)
        found.add(s);
    found.collectDependencies();
    found.removeUnrelated(file, true, true);
    const std::vector<TLDSubFile*> set = found.items();
    if (set.empty()) {
        showMessage("Current selection holds no embeddable items.");
        return false;
    }
    if (!confirmed("Are you sure you want to embed the selected unofficial items? There is only a partial undo for "
                   "this action."))
        return false;
    TString prefix;
    for (;;) {
        if (!env() || !env()->input(prefix, TString("Optional prefix, leave empty for none."), TString("Input")))
            return false;
        prefix.trim();
        if (isSafePrefix(prefix))
            break;
        showMessage(kBadPrefix);
    }
    std::vector<TLDSubFile*> added;
    if (!file->embedSubFiles(set, added, prefix) || added.size() != set.size()) {
        showMessage("Could not embed the current selection.");
        return false;
    }
    if (TEditManager* manager = editManager())
        manager->addSessionsOf(added);
    // The selected references move to the insertion target, pointed at the copies; without a
    // prefix every other reference of the file follows.
    std::vector<const TSelItem*> paths;
    selection_->collectPaths(paths);
    std::vector<TLDRefChain> chains;
    for (const TSelItem* item : paths) {
        TLDLineBase* line = item->last();
        if (line && std::find(set.begin(), set.end(), line->getRefSubFile()) != set.end())
            chains.push_back(*item);
    }
    if (!chains.empty())
        return moveLinesToTarget(chains, &set, &added, prefix.isEmpty());
    // Only reached below the selected lines: the references to them follow in place (with a
    // prefix those below the selection, without every one in the file).
    std::vector<TLDLineBase*> refs;
    if (prefix.isEmpty())
        file->collectRefsTo(set, refs);
    else
        selection_->collectLinesReferencing(set, refs);
    auto group = std::make_unique<TChangeList>(this, nkChangeReference);
    for (TLDLineBase* line : refs) {
        // The embedded copies already refer to each other.
        if (std::find(added.begin(), added.end(), line->getSubFile()) != added.end())
            continue;
        const auto at = std::find(set.begin(), set.end(), line->getRefSubFile());
        if (at != set.end() && line->getTextState() == tsParsed)
            group->addItem(std::make_unique<TRefTargetMutation>(line, *at, added[size_t(at - set.begin())]));
    }
    setToolMode(tmNone);
    if (group->count() == 0)
        return false;
    commitChange(std::move(group));
    refreshAfterChange(true);
    return true;
}

bool TEditManagerSession::detachSelection() {
    if (!selectionInReach())
        return false;
    TLDFile* file = subFile_->file();
    std::vector<TLDSubFile*> subFiles;
    file->getSubFiles(subFiles);
    const char* refusal = subFile_->generator()     ? kGeneratedRefusal
                          : subFiles.size() < 2     ? "This operation is only available in a MPD file."
                          : intMode_ == imNested    ? "This action is not available in nested mode."
                                                    : nullptr;
    if (refusal) {
        showMessage(refusal);
        return false;
    }
    std::vector<TLDSubFile*> used;
    selection_->collectRefSubFiles(used);
    const std::vector<TLDSubFile*> set = collectUsed(
        used, [this, file](TLDSubFile* s) { return s->file() == file && s != subFile_; });
    if (set.empty()) {
        showMessage("Current selection holds no detachable items.");
        return false;
    }
    if (file->path().isEmpty()) {
        showMessage("Operation not available for a new file, please save it to disk first.");
        return false;
    }
    if (!confirmed("Are you sure you want to detach the selected mpd content? There is only a partial undo for this "
                   "action."))
        return false;
    TDetachOptions options;
    options.folder = file->path();
    std::vector<TString> paths;
    for (;;) {
        TStructureDialogs* dialogs = structureDialogs();
        if (!dialogs || !dialogs->runDetachSubfilesDlg(options))
            return false;
        options.prefix.trim();
        if (!isSafePrefix(options.prefix)) {
            showMessage(kBadPrefix);
            continue;
        }
        TString folder = options.folder;
        if (!folder.isEmpty() && folder.at(folder.length() - 1) != u'\\')
            folder += TString("\\");
        options.folder = folder;
        paths.clear();
        bool again = false;
        for (TLDSubFile* s : set) {
            const TString path = folder + options.prefix + TLDFile::detachFileName(s->subFileName(), s->isPart());
            if (path.exists()) {
                const TString q("File \"" + shownPath(path) +
                                    "\" exists, do you want to overwrite? No will cancel the detachment operation.",
                                true);
                if (!env() || env()->confirm(TString("Confirm"), q, 0) != qaYes) {
                    again = true;
                    break;
                }
            }
            if (!canCreateFileAt(path)) {
                showMessage(("Could not create or write \"" + shownPath(path) + "\"").c_str());
                again = true;
                break;
            }
            paths.push_back(path);
        }
        if (!again)
            break;
    }
    std::vector<TLDSubFile*> detached;
    std::vector<TString> written;
    {
        // The overwrite questions were answered above.
        struct Yes : TLDDocUi {
            explicit Yes(TLDDocUi* outer) : outer(outer) {}
            void showMessage(const TString& t, const TString& c) override {
                if (outer)
                    outer->showMessage(t, c);
            }
            bool runLineDialog(const std::string&, TLDLineBase*, TEditManagerSession*, const TString&) override {
                return false;
            }
            bool confirm(const TString&, const TString&) override { return true; }
            TLDDocUi* outer;
        } yes(ldservices::ui());
        ldservices::setUi(&yes);
        const bool ok = file->detachSubFiles(set, options.folder, detached, &written, options.prefix);
        ldservices::setUi(yes.outer);
        if (!ok || written.size() != set.size()) {
            showMessage("Could not detach the current selection.");
            return false;
        }
    }
    // With a prefix only the selected references follow, unless the subfiles leave the file:
    // then every reference to them would be left pointing at nothing.
    std::vector<TLDLineBase*> refs;
    if (options.prefix.isEmpty() || options.removeFromMPD)
        file->collectRefsTo(set, refs);
    else
        selection_->collectLinesReferencing(set, refs);
    auto compound = std::make_unique<TChangeList>(this, 0);
    auto removals = std::make_unique<TChangeList>(this, nkChangeLinesDeleted);
    auto additions = std::make_unique<TChangeList>(this, nkChangeLinesAdded);
    std::vector<TLDLineBase*> duplicates;
    {
        TLDChangeApplyScope quiet(*file);
        for (TLDLineBase* line : refs) {
            if (line->getTextState() != tsParsed)
                continue;
            const auto at = std::find(set.begin(), set.end(), line->getRefSubFile());
            // A reference inside a detached subfile travels with it.
            if (at == set.end() || std::find(set.begin(), set.end(), line->getSubFile()) != set.end())
                continue;
            std::unique_ptr<TLDLineBase> dup = line->duplicate(nullptr, line->getSubFile(), nullptr, dmClone);
            if (!dup)
                continue;
            dup->setRefNameQuiet(relativeTo(file->path(), written[size_t(at - set.begin())]));
            TLDSubFile* owner = line->getSubFile();
            int index = -1;
            for (int i = 0; i < owner->lineCount(); ++i)
                if (owner->lineAt(i) == line)
                    index = i;
            TLDLineBase* raw = dup.get();
            file->insertLineAt(owner, index + 1, std::move(dup));
            if (raw->getSubFile() != owner)
                continue;
            raw->setSuppressed(true, true, true);
            removals->addItem(std::make_unique<TLinePresenceMutation>(line, true));
            additions->addItem(std::make_unique<TLinePresenceMutation>(raw, false));
            duplicates.push_back(raw);
        }
    }
    if (options.removeFromMPD)
        for (TLDSubFile* s : set)
            file->removeSubFile(s);
    compound->addItem(std::make_unique<TChangeGroupRef>(std::move(removals)));
    compound->addItem(std::make_unique<TChangeGroupRef>(std::move(additions)));
    setToolMode(tmNone);
    commitChange(std::move(compound));
    TLogContext log("LDraw file detach");
    {
        // Binding the new references to the written files is no edit of its own.
        TLDChangeApplyScope quiet(*file);
        for (TLDLineBase* dup : duplicates)
            dup->reresolveRef(&log);
    }
    selection_->selectLines(duplicates, false, 0);
    refreshAfterChange(true);
    return true;
}
