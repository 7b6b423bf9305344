// The subfile structure of an open file: multi-part conversion, new, removed and main
// subfiles, detaching subfiles into loose files, embedding other files' subfiles, purging
// unused subfiles and renaming the file.
#include <algorithm>
#include <utility>

#include "foundation/TLogManager.h"
#include "foundation/TShownPath.h"
#include "ldraw/meta/TGroupMetaLine.h"
#include "ldraw/meta/TLDFileTypeMetaLine.h"
#include "ldraw/meta/TLDSimpleMetaLine.h"
#include "ldraw/model/TLDChangeHook.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"
#include "ldraw/model/TTemplateUse.h"

namespace {

void post(TLDDocNoticeKind kind, TLDFile* file, TLDSubFile* subFile, TLDSubFile* other = nullptr, int detail = 0) {
    ldservices::postDocNotice(TLDDocNotice{kind, file, subFile, other, detail});
}

bool contains(const std::vector<TLDSubFile*>& list, const TLDSubFile* s) {
    return std::find(list.begin(), list.end(), s) != list.end();
}

// A group membership line naming none of the groups a copy keeps (its top-level ones) would
// name groups the copy does not define.
bool namesKeptGroup(const TLDLineBase* line, const std::vector<int>& keptIds) {
    // Lines that are no group membership at all pass unchecked; only the two membership kinds are
    // compared with the kept ids.
    if (line->getMetaID() != metaGroupNxt && line->getMetaID() != metaGroupObj)
        return true;
    // One common id is enough to keep the line. If the cast gives null the loop body never runs,
    // so the line counts as naming no kept group and is left out.
    auto* members = dynamic_cast<const TGroupRefMetaLineBase*>(line);
    for (int k = 0; members && k < members->ids.count; ++k)
        if (std::find(keptIds.begin(), keptIds.end(), members->ids[k]) != keptIds.end())
            return true;
    return false;
}

// An existing target is written over only when the user agrees; else a warning names it and the
// subfile, which is skipped (one of several) or stays.
bool detachMayWrite(const TString& target, const TLDSubFile* subFile, TLogContext& log, bool skipping) {
    if (!target.exists())
        return true;
    TString question("The file \"");
    question += TString(shownPath(target), true);
    question += TString("\" already exists, overwrite it?");
    if (ldservices::confirm(question, TString("Detach subfile")))
        return true;
    logMessage(&log, logLevelWarning,
               skipping ? "\"%s\" exists and was not overwritten, skipping subfile \"%s\"."
                        : "\"%s\" exists and was not overwritten, subfile \"%s\" stays.",
               shownPath(target).c_str(), subFile->subFileName().toUtf8().c_str());
    return false;
}

}  // namespace

// Turns a single-model file into a multi-part one and does nothing on a second call. The flag is
// set first because the path data of the main subfile is worked out again under it, and the file
// line is made only after that.
void TLDFile::ensureMPD() {
    if (isMPD_)
        return;
    isMPD_ = true;
    TLDSubFile* main = mainSubFile();
    if (!main)
        return;
    main->updatePathDepsCore();
    main->ensureFileLine(false);
}

// Tries names until one is free. With base "wheel", extension ".dat", tryPlainFirst and withDash
// the order is wheel.dat, wheel-1.dat, wheel-2.dat; without the dash the numbered ones are
// wheel1.dat, wheel2.dat. The counter has no upper limit, so the loop ends only on a free name.
TString TLDFile::makeUniqueName(const TString& base, const TString& ext, bool tryPlainFirst, bool withDash) const {
    if (tryPlainFirst && isNameUnique(base + ext, nullptr))
        return base + ext;
    for (int n = 1;; ++n) {
        TString candidate = base;
        if (withDash)
            candidate += TString("-");
        candidate += TString(std::to_string(n), true);
        candidate += ext;
        if (isNameUnique(candidate, nullptr))
            return candidate;
    }
}

// Appends a subfile at the end and builds its head step by step: file line, name, type line for a
// part, template properties, then generated content for a path or spring. Gives nullptr when the
// file is not ready or has no subfile. With noRefresh the load state is left unsettled, which is
// then up to the caller.
TLDSubFile* TLDFile::addNewMPDSubFileCore(TLDDocKind docKind, const TString& baseName, bool tryPlainFirst,
                                          const TTemplateUse* templateUse, bool noRefresh) {
    if (!ready_ || subFiles_.empty()) {
        logShouldNotHappen("TLDFile::addNewMPDSubFileCore");
        return nullptr;
    }
    // A file-level step: sessions do not record it.
    TLDChangeGroupScope fileStep(*this);
    // Comes before the append, so that the content already there has its own file line when a
    // second subfile joins it.
    ensureMPD();
    TLDSubFile* s = appendSubFile(true, lsReady, docKind, docKind == dkPart ? 3 : 1);
    auto fileLine = std::make_unique<TLDMPDMetaLine>(this, TString(), s, false);
    // The raw pointer is taken before insertLine gets the ownership; fileLine_ only refers to the
    // line and does not own it.
    TLDMPDMetaLine* line = fileLine.get();
    insertLine(std::move(fileLine), 0, true);
    s->fileLine_ = line;
    const TString name = makeUniqueName(baseName, TString(docKind == dkPart ? ".dat" : ".ldr"), tryPlainFirst, true);
    line->setFileName(name, true);
    s->updatePathDepsCore();
    if (docKind == dkPart) {
        auto type = std::make_unique<TLDFileTypeMetaLine>(this, TString(), s, kwLDrawOrg);
        type->typeInfo.set(5, false, TString(), 2, false, false, false, TString(), 0);
        s->addLine(std::move(type), 0, true);
    }
    if (templateUse)
        s->applyHeaderProps(templateUse, true);
    if (docKind == dkPath || docKind == dkSpring)
        startGeneratedContent(s, docKind);
    if (!noRefresh)
        s->settleLoadState();
    mainChanged_ = true;
    return s;
}

// Takes a subfile out of the list for good, as seen by the user, but keeps the object in
// removedSubFiles_ so that pointers to it stay valid. The last remaining subfile can not be
// removed. When the main one goes, the second takes its place first.
bool TLDFile::removeSubFile(TLDSubFile* subFile) {
    auto it = std::find_if(subFiles_.begin(), subFiles_.end(), [&](const auto& s) { return s.get() == subFile; });
    if (it == subFiles_.end() || subFiles_.size() < 2)
        return false;
    // A file-level step: sessions do not record it.
    TLDChangeGroupScope fileStep(*this);
    if (it == subFiles_.begin()) {
        makeMainSubFile(subFiles_[1].get());
        // makeMainSubFile erases from and inserts into subFiles_, which invalidates the iterator,
        // so the subfile is looked up again at its new place.
        it = std::find_if(subFiles_.begin(), subFiles_.end(), [&](const auto& s) { return s.get() == subFile; });
    }
    // Nothing draws it any more: its mesh goes.
    subFile->resetRenderState();
    // The lines are suppressed, not erased: they stay in the line array of the file, and the
    // positions of the other subfiles' lines do not shift.
    if (subFile->loadState() > lsLoading) {
        for (int i = 0; i < subFile->lineCount(); ++i)
            subFile->lineAt(i)->setSuppressed(true, false, true);
    }
    nameIndex_.remove(subFile, subFile->subFileName());
    // The ownership moves before the erase, which then drops only an empty pointer. The subfile is
    // still alive when the notice below names it.
    removedSubFiles_.push_back(std::move(*it));
    subFiles_.erase(it);
    mainChanged_ = true;
    post(dnSubFileRemoved, this, subFile);
    return true;
}

// A removal that can be taken back: out receives what reinstateSubFile needs, namely the list
// position, the former state of each line hidden here and, if the file became single again, the
// file line taken from the main subfile. The main subfile is refused, and out is then left
// untouched.
bool TLDFile::withdrawSubFile(TLDSubFile* subFile, bool single, bool dropFileLine, TLDSubFileWithdrawal& out) {
    auto it = std::find_if(subFiles_.begin(), subFiles_.end(), [&](const auto& s) { return s.get() == subFile; });
    if (it == subFiles_.end() || it == subFiles_.begin())
        return false;
    TLDChangeGroupScope fileStep(*this);
    out.listIndex = int(it - subFiles_.begin());
    out.hidden.clear();
    for (int i = 0; i < subFile->lineCount(); ++i) {
        TLDLineBase* line = subFile->lineAt(i);
        // A line suppressed before this call is not recorded, so reinstating the subfile does not
        // bring back what had been hidden earlier.
        if (line->textState == tsSuppressed)
            continue;
        // The state has to be read before setSuppressed replaces it.
        out.hidden.emplace_back(line, int(line->textState));
        line->setSuppressed(true, false, true);
    }
    nameIndex_.remove(subFile, subFile->subFileName());
    removedSubFiles_.push_back(std::move(*it));
    subFiles_.erase(it);
    // Present references bind by name again; suppressed ones keep it for a redo.
    TLDDocNotice gone;
    gone.kind = dnSubFileRemoved;
    gone.file = this;
    gone.subFile = subFile;
    // The lines are told only now, when the subfile has left both the list and the name index, so
    // that a lookup by name can no longer end at it.
    for (TLDLineBase* line : lines())
        if (line->textState != tsSuppressed)
            line->onNotify(gone);
    TLDSubFile* main = mainSubFile();
    out.madeSingle = false;
    if (single && isMPD_ && subFiles_.size() == 1) {
        // The line object itself is handed to out, not a copy, so the same line can go back in
        // later.
        if (dropFileLine && main->fileLine_) {
            std::vector<std::unique_ptr<TLDLineBase>> taken =
                detachLines(main, main->fileLine_->index, main->fileLine_->index);
            if (!taken.empty())
                out.mainFileLine = std::move(taken.front());
        }
        isMPD_ = false;
        out.madeSingle = true;
        main->updatePathDepsCore();
        main->changed(true, true);
        post(dnSubFileRenamed, this, main);
    }
    mainChanged_ = true;
    return true;
}

// Undoes withdrawSubFile in reverse: multi-part form first, then the place in the list and the
// name, then the lines, and last the references. It uses up the record in from, which can not
// serve a second time. Fails without changes if the subfile is not among the removed ones.
bool TLDFile::reinstateSubFile(TLDSubFile* subFile, TLDSubFileWithdrawal& from) {
    auto it = std::find_if(removedSubFiles_.begin(), removedSubFiles_.end(),
                           [&](const auto& s) { return s.get() == subFile; });
    if (it == removedSubFiles_.end() || subFiles_.empty())
        return false;
    TLDChangeGroupScope fileStep(*this);
    TLDSubFile* main = mainSubFile();
    if (from.madeSingle && !isMPD_) {
        // The saved file line returns only if the main subfile has not got another one meanwhile;
        // otherwise it is destroyed by the reset below. Its owner pointers are set again before it
        // is inserted.
        if (from.mainFileLine && !main->fileLine_) {
            TLDLineBase* line = from.mainFileLine.get();
            line->subFile = main;
            line->file = this;
            insertLine(std::move(from.mainFileLine), 0, true);
            main->fileLine_ = line;
        }
        isMPD_ = true;
        main->updatePathDepsCore();
        main->changed(true, true);
        post(dnSubFileRenamed, this, main);
    }
    from.mainFileLine.reset();
    from.madeSingle = false;
    // The list may have shrunk since the withdrawal: a recorded index of 3 with two subfiles left
    // becomes 2, the end. The lower bound of 1 keeps the main subfile in front. The check for an
    // empty list above matters here, as clamp needs a lower bound not above the upper one.
    const size_t at = size_t(std::clamp(from.listIndex, 1, int(subFiles_.size())));
    subFiles_.insert(subFiles_.begin() + std::ptrdiff_t(at), std::move(*it));
    removedSubFiles_.erase(it);
    nameIndex_.restore(subFile, subFile->subFileName());
    subFile->updatePathDepsCore();
    // A subfile of its name added meanwhile keeps the name; this one takes a free one.
    if (!isNameUnique(subFile->subFileName(), subFile) && subFile->fileLine_)
        subFile->setMPDSubModelFileName(makeUniqueName(subFile->subFileName().fileBaseName(),
                                                       TString(subFile->isPart() ? ".dat" : ".ldr"), false, true));
    for (const auto& [line, state] : from.hidden) {
        // Lines that moved to another subfile or were shown again since the withdrawal are left as
        // they are now.
        if (line->subFile != subFile || line->textState != tsSuppressed)
            continue;
        // A line that was parsed is shown again through setSuppressed. Any other recorded state,
        // such as tsRefused, is put back exactly as it was, inside a write scope for the line.
        if (state == tsParsed) {
            line->setSuppressed(false, false, false);
        } else {
            TLDLineWrite write(*line, ckContent);
            line->textState = TLDTextState(state);
        }
    }
    from.hidden.clear();
    // References written with its name, bound elsewhere meanwhile, come back to it.
    const TString name = subFile->subFileName();
    for (TLDLineBase* line : lines()) {
        if (line->textState == tsSuppressed || !line->refersToSubFile() || line->getRefSubFile() == subFile)
            continue;
        TString written;
        line->getRefName(written);
        // The text stays the same; setting it again is what makes the line look up its target
        // anew. The name was read after the possible renaming above, so lines written with a name
        // that another subfile has taken stay with that one.
        if (written.equals(name, true))
            line->setRefName(written);
    }
    subFile->changed(true, true);
    mainChanged_ = true;
    return true;
}

// Moves the subfile to the front of the list and its lines to the front of the line array, as the
// main subfile comes first in both. The others keep their order: A, B, C with C chosen becomes C,
// A, B.
bool TLDFile::makeMainSubFile(TLDSubFile* subFile) {
    auto it = std::find_if(subFiles_.begin(), subFiles_.end(), [&](const auto& s) { return s.get() == subFile; });
    if (it == subFiles_.end() || it == subFiles_.begin())
        return false;
    // A file-level step: sessions do not record it.
    TLDChangeGroupScope fileStep(*this);
    TLDSubFile* former = subFiles_[0].get();
    // The shifting of start indexes below counts on the former main subfile having no lines of
    // others before it.
    if (former->firstIndex() > 0) {
        logShouldNotHappen("TLDFile::makeMainSubFile");
        return false;
    }
    const int from = subFile->firstIndex();
    const int n = subFile->lineCount();
    if (from > 0 && n > 0) {
        std::rotate(lines_.begin(), lines_.begin() + from, lines_.begin() + from + n);
        for (auto& s : subFiles_)
            if (s.get() != subFile && s->firstIndex_ >= 0 && s->firstIndex_ < from)
                s->firstIndex_ += n;
        // Removed subfiles still have their suppressed lines in the array, so their start indexes
        // must shift as well.
        for (auto& s : removedSubFiles_)
            if (s->firstIndex_ >= 0 && s->firstIndex_ <= from)
                s->firstIndex_ += n;
    }
    if (n > 0)
        subFile->firstIndex_ = 0;
    std::unique_ptr<TLDSubFile> owned = std::move(*it);
    subFiles_.erase(it);
    subFiles_.insert(subFiles_.begin(), std::move(owned));
    for (auto& s : subFiles_)
        s->updatePathDepsCore();
    mainChanged_ = true;
    post(dnSubFileMadeMain, this, subFile, former);
    return true;
}

// Turns a subfile name into a plain file name without folder: "s/3001s01.dat" of a part gives
// "3001s01.dat". Both kinds of slash are made one first, so that the cut finds either.
TString TLDFile::detachFileName(const TString& subFileName, bool isPart) {
    TString name = subFileName;
    name.replaceChar(u'/', u'\\');
    name = name.fileName();  // nothing of a folder part survives, ".." and absolute paths included
    name.fixFileName(u'_');
    TString base = name.fileBaseName().trimmed();
    // The base is a copy used only for this test: a name with nothing but dots and blanks before
    // its extension is replaced by "subModel". Any other name keeps its leading dots.
    while (!base.isEmpty() && base.at(0) == u'.')
        base.erase(0, 1);
    if (base.isEmpty())
        name = TString("subModel") + (name.fileExt().isEmpty() ? TString() : name.fileExt(0, true));
    name.ensureExt(TString(isPart ? "dat" : "ldr"), -1);
    return name;
}

// Writes each listed subfile to a file of its own and leaves the subfiles in this document. The
// return value true means that the run took place, not that each file was written: detached
// receives the subfiles whose target could be used, writtenNames only the targets that were saved.
bool TLDFile::detachSubFiles(const std::vector<TLDSubFile*>& list, const TString& folderIn,
                             std::vector<TLDSubFile*>& detached, std::vector<TString>* writtenNames,
                             const TString& prefixIn) {
    if (list.empty() || !ready_ || locationIsArchive_)
        return false;
    // The whole list is checked before the first file is written, so one unfit entry stops the run
    // with nothing done.
    for (const TLDSubFile* s : list)
        if (!s || s->file() != this || s->loadState() <= lsLoading)
            return false;
    TString folder = folderIn;
    folder.replaceChar(u'/', u'\\');
    if (!folder.isEmpty() && folder.at(folder.length() - 1) != u'\\')
        folder += TString("\\");

    // One name per subfile, unique within this detach (ignoring case).
    TString prefix = prefixIn;
    // Separators in the prefix become underscores, so "a/b-" gives "a_b-" and can not lead into
    // another folder.
    prefix.replaceChar(u'/', u'_');
    prefix.replaceChar(u'\\', u'_');
    prefix.fixFileName(u'_');
    std::vector<TString> names;
    for (const TLDSubFile* s : list) {
        TString name = prefix + detachFileName(s->subFileName(), s->isPart());
        const TString base = name.fileBaseName();
        const TString ext = name.fileExt(0, true);
        // Cutting the folder can make names equal: "a\wheel.ldr" and "b\wheel.ldr" both give
        // wheel.ldr, and the second becomes wheel-1.ldr. Each name is added even if its subfile is
        // skipped later, because names and list share their index.
        for (int n = 1; std::any_of(names.begin(), names.end(), [&](const TString& t) { return t.equals(name, true); });
             ++n)
            name = base + TString("-") + TString(std::to_string(n), true) + ext;
        names.push_back(name);
    }

    TLogContext log("LDraw file detach", shownPath(path_ + name_));
    int written = 0;
    for (size_t k = 0; k < list.size(); ++k) {
        TLDSubFile* source = list[k];
        const TString target = folder + names[k];
        if (!detachMayWrite(target, source, log, true))
            continue;
        TLDFile copy(TString(), TString(), lkPlain, dkUnknown, true, false);
        TLDSubFile* into = copy.mainSubFile();
        into->setLevel(source->level(), source->isPart());
        source->anchorGroupLines();
        // The ids are collected before any line is copied, since membership lines are judged by
        // them wherever they stand.
        std::vector<int> keptIds;
        source->collectGroupDefIds(keptIds, true);
        const int limit = source->getEditableCount();
        for (int i = 0; i < limit; ++i) {
            const TLDLineBase* line = source->lineAt(i);
            if (line->getTextState() != tsParsed || !line->canDuplicate() || !namesKeptGroup(line, keptIds))
                continue;
            std::unique_ptr<TLDLineBase> lineCopy = line->reparseCopy(&copy, into);
            if (!lineCopy)
                continue;
            // References to the subfiles written here name their new files.
            auto at = std::find(list.begin(), list.end(), line->getRefSubFile());
            // All names were settled before the first write, so a reference to a subfile that is
            // written later already gets its final file name.
            if (at != list.end())
                lineCopy->setRefNameQuiet(names[size_t(at - list.begin())]);
            into->addLine(std::move(lineCopy), 0, true);
        }
        copy.setFileName(target);
        TString error;
        if (copy.save(false, &error)) {
            ++written;
            if (writtenNames)
                writtenNames->push_back(target);
        } else {
            logMessage(&log, logLevelError, "%s", error.toUtf8().c_str());
        }
        detached.push_back(source);
    }
    logMessage(&log, logLevelInfo, "Created %i new file(s).", written);
    return true;
}

// Moves one subfile into a loose file that the library then holds, and points the references here
// to it. Each failure returns before the references are changed and the subfile is removed, so the
// document keeps its subfile when the save or the adoption fails.
TLDSubFile* TLDFile::detachSubFile(TLDSubFile* subFile, const TString& folderIn) {
    TLDLibraryLink* lib = ldservices::library();
    if (!lib || !ready_ || locationIsArchive_ || subFiles_.size() < 2 || !subFile || subFile->file() != this ||
        subFile->loadState() <= lsLoading)
        return nullptr;
    // A file-level step: sessions do not record it.
    TLDChangeGroupScope fileStep(*this);
    TString folder = folderIn;
    folder.replaceChar(u'/', u'\\');
    if (!folder.isEmpty() && folder.at(folder.length() - 1) != u'\\')
        folder += TString("\\");
    const TString target = folder + detachFileName(subFile->subFileName(), subFile->isPart());
    TLogContext log("LDraw file detach", shownPath(path_ + name_));
    if (!detachMayWrite(target, subFile, log, false))
        return nullptr;
    // A loose file reaches no subfile of this document.
    const int limit = subFile->getEditableCount();
    // This only warns; the detach goes on, and such references are left for the user to sort out.
    for (int i = 0; i < limit; ++i) {
        const TLDLineBase* line = subFile->lineAt(i);
        const TLDSubFile* r = line->getTextState() == tsParsed ? line->getRefSubFile() : nullptr;
        if (r && r->file() == this)
            logMessage(&log, logLevelWarning,
                       "\"%s\" references \"%s\" of this document, which the new file can not reach.",
                       subFile->subFileName().toUtf8().c_str(), r->subFileName().toUtf8().c_str());
    }

    std::unique_ptr<TLDFile> loose;
    // The copy lives inside the file that loose owns, so loose has to stay alive until the library
    // takes it over.
    TLDSubFile* copy = subFile->duplicate(true, false, &loose);
    if (!copy || !loose)
        return nullptr;
    loose->setFileName(target);
    copy->updatePathDepsCore();
    copy->analyse(&log, true);
    copy->resolveRefs(&log, true);
    TString error;
    if (!loose->save(false, &error)) {
        logMessage(&log, logLevelError, "%s", error.toUtf8().c_str());
        return nullptr;
    }
    // From here on only the subfile returned by the library is used, as the ownership of the loose
    // file has passed to it.
    copy = lib->adoptFile(std::move(loose));
    if (!copy)
        return nullptr;
    copy->settleLoadState();
    // The references are moved to the copy before the removal, so that none of them still points
    // to the subfile when its removal is announced.
    for (const auto& s : subFiles_)
        if (s.get() != subFile)
            s->remapRefs({subFile}, {copy});
    removeSubFile(subFile);
    logMessage(&log, logLevelInfo, "Created %i new file(s).", 1);
    return copy;
}

// Copies subfiles into this document in three passes: all lines first, then the references between
// the copies, then the analysis. A source may refer to one that is copied after it, so the
// references have to wait. The list added must come in empty, because its entries are matched to
// the sources by index.
bool TLDFile::embedSubFiles(const std::vector<TLDSubFile*>& sources, std::vector<TLDSubFile*>& added,
                            const TString& prefix) {
    if (sources.empty() || !ready_ || isPartsFolderLocation(locationKind_) || locationIsArchive_)
        return false;
    for (const TLDSubFile* s : sources)
        if (!s || s->loadState() <= lsLoading)
            return false;
    TLogContext log("LDraw file embed");
    ensureMPD();
    std::vector<TString> newNames;
    const size_t firstNew = subFiles_.size();
    for (TLDSubFile* source : sources) {
        const TString wanted = prefix + TLDSubFile::getRefNameFrom(source, mainSubFile());
        const TString ext = wanted.fileExt(0, true);
        // Splits off the extension with its dot so that a number can go before it: "wheel.dat" is
        // cut to 9 - 4 = 5 characters, and if that name is taken the copy is called wheel-1.dat.
        const TString base = ext.isEmpty() ? wanted : wanted.mid(0, wanted.length() - ext.length());
        const TString unique = makeUniqueName(base, ext, true, true);
        logMessage(&log, logLevelProgress, "Adding \"%s\" as \"%s\"", wanted.toUtf8().c_str(),
                   unique.toUtf8().c_str());
        TLDSubFile* s = appendSubFile(true, lsReady, dkUnknown, source->level());
        s->setLevel(source->level(), source->isPart());
        auto fileLine = std::make_unique<TLDMPDMetaLine>(this, TString(), s, false);
        TLDMPDMetaLine* line = fileLine.get();
        insertLine(std::move(fileLine), 0, true);
        s->fileLine_ = line;
        line->setFileName(unique, true);
        s->updatePathDepsCore();
        // Starts at 1 for the file line inserted above, so ten copied lines are logged as 11.
        int count = 1;
        const int limit = source->getEditableCount();
        for (int i = 0; i < limit; ++i) {
            const TLDLineBase* from = source->lineAt(i);
            if (from->getTextState() != tsParsed || !from->canEmbed())
                continue;
            std::unique_ptr<TLDLineBase> copy = from->reparseCopy(this, s);
            if (!copy)
                continue;
            copy->markChanged();
            insertLine(std::move(copy), -1, false);
            ++count;
        }
        logMessage(&log, logLevelInfo, "Added %i lines.", count);
        newNames.push_back(unique);
        added.push_back(s);
    }
    // References to the sources, in the copies, now name the copies.
    for (size_t k = firstNew; k < subFiles_.size(); ++k) {
        TLDSubFile* s = subFiles_[k].get();
        for (int i = 0; i < s->lineCount(); ++i) {
            TLDLineBase* line = s->lineAt(i);
            TString refName;
            line->getRefName(refName);
            if (!line->refersToSubFile() || refName.isEmpty())
                continue;
            for (size_t j = 0; j < sources.size(); ++j) {
                // A reference matches by its name as seen from the copy, ignoring case, or by the
                // subfile it is bound to. The first matching source wins.
                if (refName.equals(TLDSubFile::getRefNameFrom(sources[j], s), true) ||
                    line->getRefSubFile() == sources[j]) {
                    line->setRefNameQuiet(newNames[j]);
                    break;
                }
            }
        }
    }
    // Analysed as a loaded subfile is (BFC, TEXMAP, groups, generator); the level stays the
    // source's, which the library may have set from where it read the source.
    for (size_t k = 0; k < added.size(); ++k) {
        TLDSubFile* s = added[k];
        s->analyse(&log, false);
        s->setLevel(sources[k]->level(), sources[k]->isPart());
        s->resolveRefs(&log, false);
        s->settleLoadState();
    }
    logMessage(&log, logLevelInfo, "Added %i subfiles.", int(added.size()));
    mainChanged_ = true;
    return true;
}

// Mode 1 removes what the main subfile does not use. Mode 2 looks only at part-level subfiles and
// what they use, and removes those that no subfile outside this set uses. Mode 3 removes that
// whole set, used or not. The main subfile stays in each mode; other values do nothing. Returns
// the number removed.
int TLDFile::purgeUnusedSubFiles(int mode) {
    if (mode <= 0 || mode > 3 || subFiles_.size() < 2)
        return 0;
    std::vector<TLDSubFile*> all;
    getSubFiles(all);
    // Adds the subfiles found from s that belong to this file, without duplicates; those of other
    // files are not ours to remove.
    auto ownUses = [this](const TLDSubFile* s, std::vector<TLDSubFile*>& into) {
        std::vector<TLDSubFile*> used;
        s->visitLines(used, true, 0, false, 0, false);
        for (TLDSubFile* u : used)
            if (u->file() == this && !contains(into, u))
                into.push_back(u);
    };
    std::vector<TLDSubFile*> embedded;
    if (mode >= 2) {
        for (TLDSubFile* s : all) {
            std::vector<TLDSubFile*> parts;
            if (s->isPartLevel()) {
                parts.push_back(s);
            } else {
                std::vector<TLDSubFile*> used;
                s->visitLines(used, false, 0, true, 0, false);
                for (TLDSubFile* u : used)
                    if (u->isPartLevel())
                        parts.push_back(u);
            }
            for (TLDSubFile* p : parts) {
                if (p->file() != this)
                    continue;
                if (!contains(embedded, p))
                    embedded.push_back(p);
                // What a part uses within this file joins the set, so that its helper subfiles can
                // go together with it.
                ownUses(p, embedded);
            }
        }
    }
    std::vector<TLDSubFile*> used;
    if (mode == 1) {
        ownUses(mainSubFile(), used);
    } else {
        // Uses by members of the set do not count; otherwise an unused part would keep its own
        // helper subfiles alive.
        for (TLDSubFile* s : all)
            if (!contains(embedded, s))
                ownUses(s, used);
    }
    int removed = 0;
    // The loop runs over the list taken at the start, so removals from subFiles_ do not disturb
    // it.
    for (TLDSubFile* s : all) {
        if (s == mainSubFile())
            continue;
        if (mode >= 2 && !contains(embedded, s))
            continue;
        if (mode != 3 && contains(used, s))
            continue;
        if (removeSubFile(s))
            ++removed;
    }
    return removed;
}

// Changes the name in memory only; the file on disk is not moved. "C:\ldraw\car.ldr" is split
// after the last backslash into "C:\ldraw\" and "car.ldr", and a name without one gets an empty
// folder. An unchanged name returns early and touches no flag.
void TLDFile::rename(const TString& newFullName, bool notify) {
    TString folder;
    TString name;
    const int cut = newFullName.findLast(u'\\');
    folder = cut >= 0 ? newFullName.mid(0, cut + 1) : TString();
    name = cut >= 0 ? newFullName.mid(cut + 1) : newFullName;
    if (folder == path_ && name == name_)
        return;
    TLDLibraryLink* lib = ldservices::library();
    // The watch is ended while path_ and name_ still hold the old name, and is set again below
    // once the new one is in place.
    if (lib)
        lib->updateFileWatch(this, false);
    // Kept before relocate can change it, as the notice at the end reports the former kind.
    const int oldKind = locationKind_;
    // The recorded time belonged to the file under its old name and says nothing about the new
    // one.
    mainFileTime_ = 0;
    mainChanged_ = true;
    path_ = folder;
    name_ = name;
    for (auto& s : subFiles_) {
        s->updatePathDepsCore();
        s->updateNameLine();
    }
    if (!notify)
        return;
    // The location is classified anew first, so that the relinking below works with the new place
    // of the file.
    relocate();
    relinkRefs(nullptr);
    retryMissingRefs();
    if (lib)
        lib->updateFileWatch(this, true);
    post(dnFileRenamed, this, nullptr, nullptr, oldKind);
}

TLDFileNameState TLDFile::nameState() const {
    return {path_ + name_, mainChanged_, shadowChanged_, mainFileTime_, shadowFileTime_};
}

// Goes back to a state taken by nameState. The flags and times are restored after the renaming,
// because rename marks the file as changed and clears its time.
void TLDFile::restoreNameState(const TLDFileNameState& state) {
    {
        TLDChangeGroupScope scope(*this);  // the Name: lines follow the name back
        rename(state.fullName, true);
    }
    mainChanged_ = state.mainChanged;
    shadowChanged_ = state.shadowChanged;
    mainFileTime_ = state.mainFileTime;
    shadowFileTime_ = state.shadowFileTime;
}

// Without a library the location kind and source name keep their former values.
void TLDFile::relocate() {
    TLDLibraryLink* lib = ldservices::library();
    if (!lib)
        return;
    lib->classifyPath(path_ + name_, locationKind_, sourceName_);
}
