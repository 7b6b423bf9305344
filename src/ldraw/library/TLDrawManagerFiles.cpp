// Reference resolution and the file registry: names to subfiles, files opened by path, new
// files, closing with the bookkeeping of the files that still use the closed ones, reloads.
#include <algorithm>
#include <unordered_map>

#include "foundation/TLogManager.h"
#include "ldraw/library/LibraryPaths.h"
#include "ldraw/library/TDirListCache.h"
#include "ldraw/library/TLDZipLibrary.h"
#include "ldraw/library/TLDrawManager.h"

#include "foundation/TStringList.h"
#include "ldraw/library/TPartInventory.h"
#include "ldraw/model/TLDChangeHook.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

using RegistryGuard = std::lock_guard<TLDRegistryLock>;

// The names one file load resolved, answered again without the registry lock: a file refers
// to the same part many times, and every answer within one load is the same.
struct LoadMemo {
    // Holds both results of getSubFile, the subfile and the name it was found under. The subfile
    // is a plain pointer that the memo does not own.
    struct Answer {
        TLDSubFile* subFile;
        TString found;
    };
    // These two fields tell getSubFile whose answers the memo holds; a request from another
    // manager or another file must not use them.
    const TLDrawManager* manager;
    const TLDFile* file;
    std::unordered_map<TString, Answer> answers;
};

// One per thread, so loads on different workers never share a memo and need no lock for it. It is
// null while the thread is not loading.
thread_local LoadMemo* currentLoad = nullptr;

// A reference name and what the search list finds for it (see TLDSearchPathList::locate).
struct TLocatedName {
    // The wanted name goes in through found, and the same member is read afterwards as the name
    // that was found.
    explicit TLocatedName(const TString& name) : found(name) {}
    bool locate(TLDSearchPathList& list, TLDSubFile* referencing, const TString& folder) {
        return list.locate(referencing, folder, location, found, own, kind, node);
    }
    TString found;
    TString location;
    // Set when the name leads to a subfile that already exists; getSubFile then returns it without
    // looking for a path.
    TLDSubFile* own = nullptr;
    TLDLocationKind kind = lkPlain;
    TDirListCache* node = nullptr;
};

}  // namespace

void TLDrawManager::loadFile(TLDFile* file) {
    // The memo of a load started on this thread from another load comes back afterwards, also
    // when reading fails with an exception.
    struct Scope {
        // The memo lives on the stack of this call. The outer pointer is captured while the scope
        // is built, before currentLoad is replaced, and the destructor puts it back so that no
        // pointer to a dead memo remains.
        LoadMemo memo;
        LoadMemo* outer = currentLoad;
        ~Scope() { currentLoad = outer; }
    } scope{{this, file, {}}};
    currentLoad = &scope.memo;
    file->load();
}

// ---------------------------------------------------------------- resolving names

TLDSubFile* TLDrawManager::getSubFile(const TString& name, const TString& folder, TLDSubFile* referencing,
                                      TString& foundName, bool allowMissing, bool reuseOnly) {
    // An empty name is not searched for: it ends in a placeholder or in null, depending on
    // allowMissing.
    if (name.isEmpty()) {
        foundName.clear();
        return allowMissing ? getMissingSubFile(name, true) : nullptr;
    }
    LoadMemo* memo = currentLoad;
    // The memo applies only to references from the file being loaded and to the usual mode of
    // asking. With reuseOnly set or allowMissing unset the answer may be null, and remembering
    // that would spoil a later normal request for the same name.
    if (memo && (memo->manager != this || !referencing || referencing->file() != memo->file || reuseOnly ||
                 !allowMissing))
        memo = nullptr;
    if (memo) {
        auto known = memo->answers.find(name);
        if (known != memo->answers.end()) {
            foundName = known->second.found;
            return known->second.subFile;
        }
    }
    TLDSubFile* result = nullptr;
    TLDFile* newFile = nullptr;
    {
        // The lock covers the search, the lookup and the registration together. Two threads asking
        // for the same new file therefore end up with one registered TLDFile, not two.
        RegistryGuard lock(registryLock_);
        TLocatedName at(name);
        if (at.locate(searchList_, referencing, folder)) {
            if (at.own) {
                result = at.own;
            } else {
                // This string has to equal path() + name() of the registered file, because
                // addToRegistry builds its key from those.
                const TString fullPath = at.location + at.found;
                result = findRegisteredLocked(fullPath);
                // With reuseOnly a file that exists but is not registered yields null; nothing is
                // created or loaded.
                if (!result && !reuseOnly) {
                    auto file = std::make_unique<TLDFile>(fullPath, at.found, at.kind, dkUnknown, false, false, nullptr,
                                                          at.node);
                    newFile = file.get();
                    result = addToRegistry(std::move(file));
                }
            }
        } else if (allowMissing) {
            // getMissingSubFile takes registryLock_ again on this thread, so the lock type has to
            // allow nested locking.
            result = getMissingSubFile(name, true);
        }
        foundName = at.found;
    }
    // Placeholders are remembered too, so a missing part used a hundred times in one file is
    // searched for only once during its load.
    if (memo)
        memo->answers.emplace(name, LoadMemo::Answer{result, foundName});
    // Loads start only now: a load resolves further names under the lock.
    if (newFile)
        startLoad(newFile);
    // When a worker does the loading, the subfile can be returned before its content has been
    // read. Callers that need the lines have to check ready() or wait.
    return result;
}

TLDSubFile* TLDrawManager::getSubFileFor(const TString& name, TLDSubFile* referencing, TString* foundName) {
    const TLDFile* file = referencing ? referencing->file() : nullptr;
    TString found;
    TLDSubFile* result = getSubFile(name, file ? file->path() : TString(), referencing, found, true, false);
    if (foundName)
        *foundName = found;
    return result;
}

// Keeps one placeholder file for each missing name. Slashes and case are evened out for the key,
// so "S/Abc.dat" and "s\abc.DAT" share one, while the file itself carries the first spelling asked
// for. The warning is tied to the creation of the placeholder, so it appears at most once for each
// of them.
TLDSubFile* TLDrawManager::getMissingSubFile(const TString& name, bool report) {
    TString given(name);
    given.replaceChar(u'/', u'\\');
    TString key(given);
    key.setCase(-1);
    RegistryGuard lock(registryLock_);
    auto it = missing_.find(key);
    if (it == missing_.end()) {
        if (report && logWanted(defaultLog(), logLevelWarning))
            logMessage(defaultLog(), logLevelWarning, "Could not locate \"%s\".", given.toUtf8().c_str());
        it = missing_.emplace(key, std::make_unique<TLDFile>(given, dkUnknown)).first;
    }
    return it->second->mainSubFile();
}

TLDSubFile* TLDrawManager::findRegisteredLocked(const TString& path) {
    // The caller must already hold registryLock_, as the map may be changed by other threads. The
    // answer is the main subfile, or null for an unknown path.
    auto it = fileByPath_.find(path);
    return it != fileByPath_.end() ? it->second.main : nullptr;
}

TLDSubFile* TLDrawManager::findOpenSubFile(const TString& path) {
    RegistryGuard lock(registryLock_);
    // The part before the question mark is the path of the file. For "a.mpd?b.ldr" the registry is
    // asked for "a.mpd", and then the whole string is compared with the path of each of its
    // subfiles.
    const int mark = path.find(u'?');
    if (mark < 0)
        return findRegisteredLocked(path);
    // A subfile of a multi-part file: its file is ready (GUI thread), so its list is read.
    auto it = fileByPath_.find(path.mid(0, mark));
    if (it == fileByPath_.end() || !it->second.file->ready())
        return nullptr;
    for (TLDSubFile* s : it->second.file->subFiles())
        if (s->subFilePath() == path)
            return s;
    return nullptr;
}

// Takes ownership, and the caller must hold registryLock_. A file without path and name, such as
// one from newFile, goes into files_ only and cannot be found by path. For a path that is already
// present, emplace leaves the first entry in place.
TLDSubFile* TLDrawManager::addToRegistry(std::unique_ptr<TLDFile> file) {
    TLDFile* raw = file.get();
    TLDSubFile* main = raw->mainSubFile();
    const TString path = raw->path() + raw->name();
    if (!path.isEmpty())
        fileByPath_.emplace(path, Registered{raw, main});
    files_.push_back(std::move(file));
    return main;
}

void TLDrawManager::startLoad(TLDFile* file) {
    // Without a running worker (before init, or none could start) the pool loads it here.
    pool_.queueFileLoad(file);
}

// Both ways end with the file registered. With queueLoad its content comes from disk, otherwise
// the file already has its content and is only marked as changed. The lock is released first,
// because a load started here resolves names and needs it.
TLDSubFile* TLDrawManager::registerFile(std::unique_ptr<TLDFile> file, bool queueLoad) {
    TLDFile* raw = file.get();
    TLDSubFile* main;
    {
        RegistryGuard lock(registryLock_);
        main = addToRegistry(std::move(file));
    }
    if (queueLoad)
        startLoad(raw);
    else
        raw->markChanged();
    return main;
}

// ---------------------------------------------------------------- opening files

void TLDrawManager::listLocations() {
    // The lock is taken anew for each location, so loads that are waiting to resolve names get a
    // turn in between. That is also why the count is read again in every round.
    for (int i = 0;; ++i) {
        RegistryGuard lock(registryLock_);
        if (i >= searchList_.primaryCount())
            break;
        TDirListCache* node = searchList_.node(i);
        // The location itself is refreshed first, because its entries are what the inner loop
        // walks. The walk goes one level deep.
        node->refresh();
        for (int e = 0; e < node->entryCount(); ++e)
            if (TDirListCache* child = node->entryChild(e))
                child->refresh();
    }
}

void TLDrawManager::renewFolderChecks(bool always) {
    const auto now = std::chrono::steady_clock::now();
    // Skipped calls leave lastRenew_ alone. Calls at 0, 40 and 120 ms renew at 0 and 120, so a
    // steady stream of calls cannot put the renewal off for ever.
    if (!always && now - lastRenew_ < std::chrono::milliseconds(100))
        return;
    lastRenew_ = now;
    RegistryGuard lock(registryLock_);
    searchList_.setCheckStamp(++checkStamp_);
}

// The three refusals, which are an archive entry or path that is not found and a binary file, log
// a warning and return null before anything is registered.
TLDSubFile* TLDrawManager::loadFileByPath(const TString& path, bool internal, TLDZipLibrary* zip) {
    renewFolderChecks(true);
    std::unique_ptr<TLDFile> file;
    if (zip) {
        RegistryGuard lock(registryLock_);
        // A copy, because nodeForArchiveFile may change the name; afterwards it is the part that
        // follows the path of the node.
        TString name(path);
        TDirListCache* node = searchList_.nodeForArchiveFile(zip, name);
        if (!node) {
            logIf(defaultLog(), logLevelWarning, "Could not find \"%s\".", ldlib::shownPath(path).c_str());
            return nullptr;
        }
        file = std::make_unique<TLDFile>(node->path() + name, name, node->kind(), dkUnknown, false, false, nullptr, node);
    } else {
        if (!pathExists(path)) {
            logIf(defaultLog(), logLevelWarning, "Could not find \"%s\".", ldlib::shownPath(path).c_str());
            return nullptr;
        }
        // Never opened as an empty model (which a save would write over) nor remembered.
        TTextFileShape shape;
        // Only a successful probe that reports binary content stops the opening; a failed probe
        // lets it go on.
        if (TStringList::probeTextFile(path, shape) && shape.binary) {
            logIf(defaultLog(), logLevelWarning, "\"%s\" is not an LDraw file, skipping it.",
                  ldlib::shownPath(path).c_str());
            return nullptr;
        }
        TString folder, name;
        TLDLocationKind kind = lkPlain;
        TDirListCache* node = nullptr;
        classifyPath(path, folder, name, kind, node);
        file = std::make_unique<TLDFile>(path, name, kind, dkUnknown, false, false, nullptr, node);
    }
    // Has to be set before registerFile, since the load may start, or even finish, inside that
    // call.
    file->setNoSessionOnLoad(internal);
    TLDSubFile* main = registerFile(std::move(file), true);
    listLocations();
    // Only files opened for the user from a folder are remembered. Internal opens, such as those
    // of openFile, and archive entries stay out of the list.
    if (!internal && !zip)
        addRecentFile(path);
    return main;
}

// The lookup uses the lowercase name. Without inventories or without a match the caller gets the
// placeholder for the name as given, not null.
TLDSubFile* TLDrawManager::getTemplateSubFile(const TString& name) {
    TString lower = name;
    lower.setCase(-1);
    TPartInventoryItem* item = links_.inventories ? links_.inventories->findTemplate(lower) : nullptr;
    return item ? openInventoryItem(item) : getMissingSubFile(name, true);
}

TLDSubFile* TLDrawManager::openInventoryItem(const TPartInventoryItem* item) {
    if (!item)
        return nullptr;
    TLDFile* made = nullptr;
    TLDSubFile* main = nullptr;
    {
        // Held over the search and the registration, so that the same item cannot be registered
        // twice by two callers. The load starts only after it has been released.
        RegistryGuard lock(registryLock_);
        if (TLDSubFile* open = findOpenSubFile(item->fullPath))
            return open;
        // An item without a location is opened as a plain file.
        const TLDLocationKind kind = item->effectiveKind() == lkNoLocation ? lkPlain : item->effectiveKind();
        auto file = std::make_unique<TLDFile>(item->fullPath, item->name(), kind, dkUnknown, false, false, nullptr,
                                              item->node);
        made = file.get();
        main = addToRegistry(std::move(file));
    }
    startLoad(made);
    return main;
}

// Accepts a plain path, or items joined by arrows. "auto->colours.ldr" searches the configured
// locations for colours.ldr, while "x->colours.ldr" opens that path directly. Returns true only
// when a file was opened, and then only after the loads are done.
bool TLDrawManager::openFile(const TString& spec, TLogSink* log) {
    // The items between the arrows, trimmed.
    std::vector<TString> items;
    const TString arrow("->");
    for (int start = 0;;) {
        const int at = spec.find(arrow, start);
        items.push_back(spec.mid(start, at < 0 ? -1 : at - start).trimmed());
        if (at < 0)
            break;
        start = at + arrow.length();
    }
    const bool isAuto = items[0].equals(TString("auto"), true);
    // With several items the second one is the target, and further ones are not used.
    TString target = items.size() == 1 ? items[0] : items[1];
    // Both "auto" alone and "auto->" end here, as neither names a file.
    if (target.isEmpty() || (items.size() == 1 && isAuto))
        return false;

    TLDSubFile* opened = nullptr;
    if (items.size() > 1 && isAuto) {
        logIf(log, logLevelProgress, "Locating \"%s\"", target.toUtf8().c_str());
        const TLDSearchPathEntry* location = nullptr;
        if (!locations_.findFile(target, location, this, log)) {
            logIf(log, logLevelError, "%s", "Not found");
            return false;
        }
        logIf(log, logLevelInfo, "Found \"%s\" in \"%s\"", target.toUtf8().c_str(),
              ldlib::shownPath(location->path).c_str());
        // An archive is handed over with the bare name, while for a folder the two texts are
        // simply joined, so the location path has to end with its separator.
        if (location->isArchive)
            opened = loadFileByPath(target, true, getZipLibrary(location->path));
        else
            opened = loadFileByPath(location->path + target, true, nullptr);
    } else {
        opened = loadFileByPath(target, true, nullptr);
    }
    if (!opened)
        return false;
    // Blocks until the pool has finished loading, so the caller can use the content straight away.
    waitLoadsIdle();
    return true;
}

TLDSubFile* TLDrawManager::newFile(TLDDocKind docKind, const TTemplateUse* templateUse) {
    return registerFile(std::make_unique<TLDFile>(TString(), TString(), lkPlain, docKind, true, false, templateUse), false);
}

TString TLDrawManager::locateFullPath(const TString& name, const TString& folder) {
    RegistryGuard lock(registryLock_);
    TLocatedName at(name);
    // A subfile inside the referring file has no path of its own on disk, so it gives the same
    // empty answer as a name that is not found.
    if (!at.locate(searchList_, nullptr, folder) || at.own)
        return TString();
    TString full = at.location + at.found;
    full.replaceChar(u'/', u'\\');
    return full;
}

bool TLDrawManager::classifyPath(const TString& path, TString& folder, TString& name, TLDLocationKind& kind,
                                 TDirListCache*& node) {
    node = nullptr;
    // The default templates are tested first, then the user templates and last the library
    // locations, so a template folder inside a library still counts as a template folder.
    if (!env_.templatesDir.isEmpty() && path.startsWith(env_.templatesDir)) {
        kind = lkDefTemplate;
        folder = env_.templatesDir;
        name = path.mid(folder.length());
        return true;
    }
    // The longest matching location wins. With "T:\a\" and "T:\a\b\" configured, "T:\a\b\c.ldr"
    // belongs to the second and gets the name "c.ldr".
    int best = -1;
    for (int i = 0; i < userTemplateLocations_.count(); ++i) {
        const TString& location = userTemplateLocations_[i];
        if (path.startsWith(location) && (best < 0 || location.length() > userTemplateLocations_[best].length()))
            best = i;
    }
    if (best >= 0) {
        kind = lkUserTemplate;
        folder = userTemplateLocations_[best];
        name = path.mid(folder.length());
        return true;
    }
    RegistryGuard lock(registryLock_);
    return searchList_.splitByLocation(path, folder, name, kind, node);
}

TLDSubFile* TLDrawManager::adoptFile(std::unique_ptr<TLDFile> file) { return registerFile(std::move(file), false); }

void TLDrawManager::classifyPath(const TString& fullPath, TLDLocationKind& locationKind, TString& sourceName) {
    TString folder;
    TDirListCache* node = nullptr;
    locationKind = lkPlain;
    // On failure both results are reset, because the other overload works on the same variables
    // and may have written to them.
    if (!classifyPath(fullPath, folder, sourceName, locationKind, node)) {
        locationKind = lkPlain;
        sourceName.clear();
    }
}

TLDFile* TLDrawManager::findFileByPath(const TString& path, bool& isShadow) {
    isShadow = false;
    // A match with the file's own path wins over a match with a shadow path, so isShadow is set
    // only when no file has the path as its own.
    if (TLDFile* file = findFileByFullPath(path))
        return file;
    RegistryGuard lock(registryLock_);
    for (const auto& f : files_) {
        if (f->shadowIsFolder() && !f->locationIsArchive() && !f->shadowPath().isEmpty() && f->shadowPath() == path) {
            isShadow = true;
            return f.get();
        }
    }
    return nullptr;
}

TLDFile* TLDrawManager::findFileByFullPath(const TString& path) {
    RegistryGuard lock(registryLock_);
    // Compares the present path of each file and not the key it was registered under.
    for (const auto& f : files_)
        if (f->path() + f->name() == path)
            return f.get();
    return nullptr;
}

// The caller gets a copy of the list and can walk it without holding the lock. The pointers do not
// keep the files alive, so they must not be used after closeFiles or deleteAllFiles.
std::vector<TLDFile*> TLDrawManager::registeredFiles() {
    RegistryGuard lock(registryLock_);
    std::vector<TLDFile*> out;
    out.reserve(files_.size());
    for (const auto& f : files_)
        out.push_back(f.get());
    return out;
}

int TLDrawManager::placeholderCount() {
    RegistryGuard lock(registryLock_);
    return int(missing_.size());
}

int TLDrawManager::countUnresolvedRefs() {
    int count = 0;
    for (TLDFile* f : registeredFiles()) {
        if (!f->ready())
            continue;  // still loading on a worker
        for (TLDLineBase* line : f->lines()) {
            if (line->getTextState() != tsParsed || !line->refersToSubFile())
                continue;
            const TLDSubFile* target = line->getRefSubFile();
            // Adds 1 for each line whose target is null or a placeholder. Ten lines that use the
            // same missing part count as 10 here but as one in placeholderCount.
            count += !target || target->file()->placeholder();
        }
    }
    return count;
}

// ---------------------------------------------------------------- dependants

bool TLDrawManager::collectDependents(TLDSubFile* subFile, std::vector<TLDLineBase*>& lines,
                                      std::vector<TLDSubFile*>& subFiles) {
    // The search goes outwards level by level. If A uses B and B uses C, then starting from C the
    // first round finds B, the second finds A and the third finds nothing and ends the loop. The
    // start is already in seen, so that circular references cannot bring it back.
    std::vector<TLDSubFile*> current{subFile};
    std::vector<TLDSubFile*> seen{subFile};
    const std::vector<TLDFile*> files = registeredFiles();
    bool any = false;
    while (!current.empty()) {
        std::vector<TLDSubFile*> next;
        for (TLDFile* f : files) {
            if (!f->ready())
                continue;  // still loading on a worker
            for (TLDSubFile* s : f->subFiles())
                s->collectRefsTo(current, next, seen, lines);
        }
        any = any || !next.empty();
        subFiles.insert(subFiles.end(), next.begin(), next.end());
        current.swap(next);
    }
    return any;
}

void TLDrawManager::collectDependents(TLDSubFile* subFile, std::vector<TLDSubFile*>& dependents) {
    std::vector<TLDLineBase*> lines;
    collectDependents(subFile, lines, dependents);
}

// ---------------------------------------------------------------- closing and reloading

bool TLDrawManager::closeFiles(const std::vector<TLDFile*>& closing) {
    if (closing.empty())
        return false;
    TLogWriter log(logLevelProgress, TLogWriter::closeDone, "File close");
    // No worker may still be reading a file, or resolving a name to it, when it is taken out and
    // destroyed below.
    waitIdle();
    logIf(&log, logLevelProgress, "Preparing to close %i LDraw file(s)...", int(closing.size()));
    // Listeners are told while the files are still registered and complete, so they can still look
    // at them.
    if (links_.hub) {
        TLDFileNotification msg(nkFilesClosing, {nullptr, &closing});
        links_.hub->post(msg);
    }

    // Keeps the files alive after they leave the registry, because the lines and render lists
    // handled below still point into them.
    std::vector<std::unique_ptr<TLDFile>> taken;
    std::vector<TLDSubFile*> closingSubFiles;
    {
        RegistryGuard lock(registryLock_);
        for (TLDFile* file : closing) {
            auto it = std::find_if(files_.begin(), files_.end(), [file](const auto& f) { return f.get() == file; });
            if (it == files_.end()) {
                logShouldNotHappen("TLDrawManager::closeFiles");
                continue;
            }
            for (auto entry = fileByPath_.begin(); entry != fileByPath_.end();) {
                if (entry->second.file == file)
                    entry = fileByPath_.erase(entry);
                else
                    ++entry;
            }
            for (TLDSubFile* s : file->subFiles())
                closingSubFiles.push_back(s);
            // Removed subfiles are destroyed together with their file, so references to them have
            // to be released as well.
            for (TLDSubFile* s : file->removedSubFiles())
                closingSubFiles.push_back(s);
            taken.push_back(std::move(*it));
            files_.erase(it);
            // This changes reloadSet_, so a caller must not pass that very vector as closing.
            reloadSet_.erase(std::remove(reloadSet_.begin(), reloadSet_.end(), file), reloadSet_.end());
        }
    }

    // Users of the closing files let go of them; whatever uses those users is regenerated.
    logIf(&log, logLevelProgress, "%s", "Gathering dependencies...");
    // Read after the removal, so references from one closing file to another are not considered;
    // they disappear together.
    const std::vector<TLDFile*> remaining = registeredFiles();
    std::vector<TLDSubFile*> users;
    std::vector<TLDSubFile*> seen;
    std::vector<TLDSubFile*> current = closingSubFiles;
    // The first round finds the direct users and releases their references. Later rounds only mark
    // the users of those users as changed, since their own references stay valid.
    for (bool first = true; !current.empty(); first = false) {
        std::vector<TLDSubFile*> next;
        std::vector<TLDLineBase*> lines;
        for (TLDFile* f : remaining)
            if (f->ready())
                for (TLDSubFile* s : f->subFiles())
                    s->collectRefsTo(current, next, seen, lines);
        if (first) {
            for (TLDLineBase* line : lines) {
                // The name goes through a separate string, so the line is not handed its own text
                // while it is being replaced.
                TString written;
                line->getRefName(written);
                line->setRefNameQuiet(written);
            }
            // Kept for the end of the method, where these subfiles look up their references again.
            users = next;
        } else {
            for (TLDSubFile* s : next)
                s->changed(true, true);
        }
        current.swap(next);
    }

    // Render lists let go of every line and mesh of the closing files before they go.
    for (TLDSubFile* s : closingSubFiles) {
        TLDChange change;
        change.kind = ckSubFileGone;
        change.file = s->file();
        change.subFile = s;
        ldservices::tellRender(change);
    }
    for (auto& file : taken) {
        logIf(&log, logLevelProgress, "Closing \"%s\".",
              ldlib::shownPath(file->path() + file->name()).c_str());
        file.reset();
    }
    logIf(&log, logLevelProgress, "Schedule reloading of file(s) still used by %i dependencies...", int(users.size()));
    // Runs last, when the old path entries and the files are gone. A name that is still in use is
    // then searched for afresh and cannot lead back to a closed file.
    for (TLDSubFile* s : users)
        s->updateRefs(&log, false);
    return true;
}

bool TLDrawManager::scheduleReload(TLDFile* file) {
    // A file that changes several times before the reload is listed once, and the later calls
    // answer false.
    if (!file || std::find(reloadSet_.begin(), reloadSet_.end(), file) != reloadSet_.end())
        return false;
    reloadSet_.push_back(file);
    return true;
}

void TLDrawManager::processScheduledReloads() {
    // While the pool is busy the set is left as it is, so a later call picks it up.
    if (reloadSet_.empty() || pool_.isBusy())
        return;
    // The paths are collected beforehand because closeFiles destroys the files. Only those with a
    // session are opened again in the editor.
    std::vector<TString> reopen;
    for (TLDFile* file : reloadSet_)
        if (file->hasSession())
            reopen.push_back(file->path() + file->name());
    // A real copy is needed here: closeFiles erases each file from reloadSet_ while it walks the
    // list it was given.
    const std::vector<TLDFile*> closing = reloadSet_;
    closeFiles(closing);
    reloadSet_.clear();
    if (links_.editor) {
        for (const TString& path : reopen)
            links_.editor->reopenFile(path);
        links_.editor->redrawAll();
    }
}

void TLDrawManager::onFileChanged(const TString& path, TFileChangeList& reactions) {
    bool isShadow = false;
    TLDFile* file = findFileByPath(path, isShadow);
    // Only the part that the path belongs to is checked, either the file itself or its shadow.
    if (!file || !file->changedOnDisk(!isShadow, isShadow))
        return;
    reactions.add(new TLDFileReloadItem(this, file, isShadow ? file->shadowPath() : file->path() + file->name()));
}

bool TLDFileReloadItem::execute(TLogSink* log) {
    (void)log;
    // Only puts the file on the list. The closing happens in processScheduledReloads, so the file
    // is not destroyed while the reactions are being worked through.
    manager_->scheduleReload(file_);
    return true;
}

bool TLDFileReloadItem::isFor(const std::vector<TLDFile*>& files) const {
    // The item holds a plain pointer, so it must not be executed once its file has been closed.
    // This test finds the items that belong to a given set of files.
    return std::find(files.begin(), files.end(), file_) != files.end();
}

// The same conditions apply to adding and removing, so the paths of the file must not change
// between the two calls.
void TLDrawManager::updateFileWatch(TLDFile* file, bool add) {
    if (!links_.watcher || !file)
        return;
    if (!file->locationIsArchive() && !file->path().isEmpty())
        links_.watcher->watchFolder(file->path(), add);
    // shadowPath names the shadow file itself, so the folder to watch has to be taken from it,
    // whereas path() is already a folder.
    if (file->shadowIsFolder() && !file->shadowPath().isEmpty())
        links_.watcher->watchFolder(file->shadowPath().folderOf(true), add);
}

void TLDrawManager::deleteAllFiles() {
    TLDChange change;
    change.kind = ckAllGone;
    ldservices::tellRender(change);  // render lists let go of every line and mesh first
    RegistryGuard lock(registryLock_);
    // The plain pointers go before the owners. The placeholders in missing_ come last because
    // lines of the files may still refer to them.
    reloadSet_.clear();
    fileByPath_.clear();
    files_.clear();
    missing_.clear();
}
