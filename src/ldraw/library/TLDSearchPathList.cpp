/*
 * Builds the ordered list of location nodes and resolves file names against it. Configured entries
 * go through addEntry, which puts nodes in front of the secondary ones; look-ups add secondary
 * nodes behind them when a folder has none yet. The index primaryCount_ is the border between the
 * two groups, and the insert, append and clear methods keep it in step with the vector. locate
 * picks one preferred node from the reference or the referencing folder, asks it first and then
 * goes through the primary nodes. Node pointers handed out belong to the list and end with clear.
 */
#include "ldraw/library/TLDSearchPathList.h"

#include "foundation/TLogManager.h"
#include "foundation/TStringList.h"
#include "ldraw/library/LibraryPaths.h"
#include "ldraw/library/TDirListCache.h"
#include "ldraw/library/TLDLibrarySources.h"
#include "ldraw/library/TLDSearchPathEntry.h"
#include "ldraw/library/TLDShadowLibrary.h"
#include "ldraw/library/TLDZipLibrary.h"
#include "ldraw/library/TZipDirListCache.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

const TString kPartsSub(u"parts\\");
const TString kPrimsSub(u"p\\");

TString withTrailingSeparator(const TString& folder) {
    TString f(folder);
    if (!f.isEmpty() && f.last() != u'\\')
        f += u'\\';
    return f;
}

}  // namespace

TLDSearchPathList::TLDSearchPathList(TLDLibrarySources* sources) : sources_(sources) {}

TLDSearchPathList::~TLDSearchPathList() = default;

void TLDSearchPathList::clear() {
    nodes_.clear();
    primaryCount_ = 0;
}

// Inserting at the border keeps primary nodes in the order of the calls and moves secondary nodes
// up by one index. Indexes held across this call may therefore go stale, while node pointers stay
// valid because the vector holds owning pointers.
TDirListCache* TLDSearchPathList::insertPrimary(std::unique_ptr<TDirListCache> node) {
    TDirListCache* raw = node.get();
    nodes_.insert(nodes_.begin() + primaryCount_, std::move(node));
    ++primaryCount_;
    return raw;
}

TDirListCache* TLDSearchPathList::appendSecondary(std::unique_ptr<TDirListCache> node) {
    nodes_.push_back(std::move(node));
    return nodes_.back().get();
}

// ---------------------------------------------------------------------------------------------
// Building

void TLDSearchPathList::addEntry(const TLDSearchPathEntry& entry, TLogSink* log) {
    if (entry.path.isEmpty())
        return;
    switch (entry.type) {
    case TLDSearchPathEntry::sptOfficial:
    case TLDSearchPathEntry::sptUnofficial: {
        const bool official = entry.type == TLDSearchPathEntry::sptOfficial;
        const TLDLocationKind partsKind = official ? lkOffParts : lkUnoffParts;
        const TLDLocationKind primsKind = official ? lkOffPrims : lkUnoffPrims;
        // A setting of "none" leaves hasShadow false, so it is passed on as an empty string just
        // like a missing setting. Without a sources object the index is -1, the value also used
        // for nodes without a shadow.
        const int shadow = sources_ ? sources_->getShadowLibrary(entry, entry.hasShadow ? entry.shadow : TString()) : -1;
        if (entry.isArchive) {
            if (!sources_)
                return;
            TLDZipLibrary* library = sources_->getZipLibrary(entry.path);
            if (library->rootFound()) {
                addArchiveLocation(library, kPartsSub, shadow, partsKind);
                addArchiveLocation(library, kPrimsSub, shadow, primsKind);
            } else {
                // With no library root found in the archive there are no "parts" and "p" folders
                // to address, so a single node with an empty sub-path stands for the whole archive
                // and counts as a parts location.
                addArchiveLocation(library, TString(), shadow, partsKind);
            }
        } else {
            addLocation(entry, kPartsSub, shadow, partsKind, log);
            addLocation(entry, kPrimsSub, shadow, primsKind, log);
        }
        break;
    }
    case TLDSearchPathEntry::sptUser:
        addLocation(entry, TString(), -1, lkUserSource, log);
        break;
    case TLDSearchPathEntry::sptDonors:
        addLocation(entry, TString(), -1, lkDonors, log);
        break;
    default:
        break;
    }
}

TDirListCache* TLDSearchPathList::addLocation(const TLDSearchPathEntry& entry, const TString& subPath,
                                              int shadowIndex, TLDLocationKind kind, TLogSink* log) {
    const TString base = withTrailingSeparator(entry.path);
    TString folder = base + subPath;
    // For the entry "\ldraw\" and subPath "parts\", the name "parts" is matched without its
    // separator; if the disk has "Parts", folder becomes "\ldraw\Parts\". Without a match the
    // spelling stays as given and the check below decides. The node still receives subPath in its
    // original spelling.
    if (!subPath.isEmpty()) {
        // "parts" may be written in another case on disk
        TString sub = subPath.mid(0, subPath.length() - 1);
        if (ldlib::matchNameBelow(base, sub, false))
            folder = base + sub + TString(u"\\");
    }
    if (!checkFolders(folder, TString(), log))
        return nullptr;
    return insertPrimary(std::make_unique<TFolderDirListCache>(this, folder, kind, subPath, shadowIndex));
}

TDirListCache* TLDSearchPathList::addArchiveLocation(TLDZipLibrary* library, const TString& subPath, int shadowIndex,
                                                     TLDLocationKind kind) {
    if (!library)
        return nullptr;
    return insertPrimary(std::make_unique<TZipDirListCache>(this, library, subPath, kind, subPath, shadowIndex));
}

TDirListCache* TLDSearchPathList::addDir(const TString& folder, TLogSink* log) {
    const TString path = withTrailingSeparator(folder);
    if (!folderExists(path))
        logIf(log, logLevelWarning, "Directory \"%s\" does not exist.", ldlib::shownPath(path).c_str());
    return appendSecondary(std::make_unique<TFolderDirListCache>(this, path, lkPlain, TString(), -1));
}

TDirListCache* TLDSearchPathList::addArchiveDir(TLDZipLibrary* library, const TString& innerPath) {
    if (!library)
        return nullptr;
    return appendSecondary(std::make_unique<TZipDirListCache>(this, library, innerPath, lkPlain, TString(), -1));
}

bool TLDSearchPathList::checkFolders(const TString& folder, const TString& second, TLogSink* log) const {
    bool ok = true;
    // The loop goes on after a missing folder so that each one gets its own warning. Only second
    // may be empty; an empty folder is tested like any other.
    for (const TString* f : {&folder, &second}) {
        if (f != &folder && f->isEmpty())
            continue;
        if (!folderExists(*f)) {
            logIf(log, logLevelWarning, "Directory \"%s\" does not exist.", ldlib::shownPath(*f).c_str());
            ok = false;
        }
    }
    return ok;
}

// Tries an existing node first, which keeps a folder from getting a second one. The order matters:
// a path inside an archive must be recognised through its best match before addDir would make a
// folder node for it. addDir gets no log here.
TDirListCache* TLDSearchPathList::nodeForFolder(const TString& folder) {
    const TString path = withTrailingSeparator(folder);
    if (TDirListCache* existing = findByPath(path, false))
        return existing;
    // a folder inside an archive library gets an archive node of that library
    bool primary = false;
    if (TDirListCache* best = findBestMatch(path, primary)) {
        if (best->storageType() == TDirListCache::stArchive) {
            TLDZipLibrary* library = static_cast<TZipDirListCache*>(best)->library();
            if (path.startsWith(library->rootPath(), true))
                return addArchiveDir(library, path.mid(library->rootPath().length()));
        }
    }
    return addDir(path, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Finding

bool TLDSearchPathList::locate(TLDSubFile* referencing, const TString& folder, TString& outFolder, TString& name,
                               TLDSubFile*& outSubFile, TLDLocationKind& outKind,
                               TDirListCache*& outNode) {
    // The outputs are reset first, so after a failed search they hold no subfile, no node and the
    // plain kind.
    outFolder.clear();
    outSubFile = nullptr;
    outKind = lkPlain;
    outNode = nullptr;

    // an MPD subfile of the referencing file wins over everything
    TLDFile* file = referencing ? referencing->file() : nullptr;
    if (file && file->isMPD()) {
        // The subfile search gets a copy, so name is still as the caller gave it when no subfile
        // matches and the search goes on.
        TString subName(name);
        if (TLDSubFile* sub = file->findSubFile(subName)) {
            name = subName;
            outSubFile = sub;
            outFolder = file->path() + file->name() + TString(u"?");
            return true;
        }
    }

    TString work(name);
    TDirListCache* node = nullptr;
    bool absolute = false;
    // With folder "\ldraw\parts\s\", the name "..\3001.dat" becomes "\ldraw\parts\3001.dat" and is
    // then handled as an absolute reference. Without a folder, or when it can't be resolved, the
    // name stays relative and is looked up as it is.
    if (work.startsWithParentRef()) {
        work.setPathDelim(true);
        if (!folder.isEmpty()) {
            TString resolved(work);
            if (resolved.makeAbsolute(withTrailingSeparator(folder)))
                work = resolved;
        }
        absolute = ldlib::isAbsoluteName(work);
    } else if (ldlib::isAbsoluteName(work)) {
        work.setPathDelim(true);
        absolute = true;
    }
    if (absolute) {
        TString dir;
        TString fileName;
        work.splitPath(dir, fileName, true);
        ldlib::matchFolderCase(dir);
        bool primary = false;
        TDirListCache* best = findBestMatch(dir, primary);
        // If "\ldraw\parts\" is the best match for "\ldraw\parts\s\3001s01.dat", that node is
        // asked for "s\3001s01.dat". Once a secondary node exists for "\ldraw\parts\s\", it is the
        // longer match, so the other branch reuses it and asks for "3001s01.dat".
        if (best && primary) {
            work = dir.mid(best->path().length()) + fileName;
            node = best;
        } else {
            node = nodeForFolder(dir);
            work = fileName;
        }
    }
    // names from files written elsewhere may use "/"; no file name holds one
    work.setPathDelim(true);

    const std::vector<TString> components = ldlib::pathComponents(work);
    if (!components.empty()) {
        // An absolute reference has set node already, so the referencing folder is used for
        // relative names only. nodeForFolder may append a node, which leaves the primary range
        // below unchanged.
        if (!node && !folder.isEmpty())
            node = nodeForFolder(folder);
        TString foundFolder;
        TString foundName;
        TDirListCache* hit = nullptr;
        if (node && node->findFile(components, foundFolder, foundName))
            hit = node;
        // Only primary nodes are tried here, and the one already asked is skipped. An absolute
        // reference that fails in its own node comes through here as well, with the shortened
        // name, so the file may still be found in another location.
        for (int i = 0; !hit && i < primaryCount_; ++i) {
            TDirListCache* n = nodes_[static_cast<size_t>(i)].get();
            if (n != node && n->findFile(components, foundFolder, foundName))
                hit = n;
        }
        if (hit) {
            outFolder = foundFolder;
            name = foundName;
            outKind = hit->kind();
            outNode = hit;
            return true;
        }
    }
    // The name returned is the working form, not the original: an absolute reference has lost its
    // folder part by now. "\ldraw\parts\S\X.DAT", cut at the parts node, comes back as "s\x.dat".
    work.setCase(-1);
    name = work;
    return false;
}

// An exact match returns at once, while the first match that differs only in case is kept until
// the loop ends. This way two folders whose names differ only in case still get the right node
// each, whatever their order.
TDirListCache* TLDSearchPathList::findByPath(const TString& path, bool primaryOnly) const {
    const int end = primaryOnly ? primaryCount_ : count();
    TDirListCache* folded = nullptr;
    for (int i = 0; i < end; ++i) {
        TDirListCache* n = nodes_[static_cast<size_t>(i)].get();
        if (n->path().str() == path.str())
            return n;
        if (!folded && n->path().equals(path, true))
            folded = n;
    }
    return folded;
}

TDirListCache* TLDSearchPathList::findBestMatch(const TString& path, bool& isPrimary) const {
    // This start value remains when nothing matches, so isPrimary can be true with a null result;
    // callers must test the pointer as well.
    isPrimary = primaryCount_ > 0;
    TDirListCache* best = nullptr;
    int bestLength = -1;
    for (int i = 0; i < count(); ++i) {
        TDirListCache* n = nodes_[static_cast<size_t>(i)].get();
        const int length = n->path().length();
        // The strict comparison keeps the earlier node at equal lengths, and as primary nodes come
        // first, a primary node wins over a secondary one with the same path.
        if (length > bestLength && path.startsWith(n->path(), true)) {
            best = n;
            bestLength = length;
            isPrimary = i < primaryCount_;
        }
    }
    return best;
}

bool TLDSearchPathList::findPrimaryFor(const TString& path, TString* rest, TLDLocationKind& kind,
                                       TDirListCache** node) const {
    kind = lkPlain;
    // Goes backwards and stops at the first hit, so position decides here and not the length of
    // the path as in findBestMatch. On failure kind is plain, and rest and node are left
    // untouched.
    for (int i = primaryCount_ - 1; i >= 0; --i) {
        TDirListCache* n = nodes_[static_cast<size_t>(i)].get();
        if (!path.startsWith(n->path()))
            continue;
        if (rest)
            *rest = path.mid(n->path().length()).withBackslashes();
        if (node)
            *node = n;
        kind = n->kind();
        return true;
    }
    return false;
}

bool TLDSearchPathList::splitByLocation(const TString& path, TString& folder, TString& name, TLDLocationKind& kind,
                                        TDirListCache*& node) const {
    node = nullptr;
    if (findPrimaryFor(path, &name, kind, &node)) {
        // The folder is what remains in front of name: for "\ldraw\parts\s\3001s01.dat" with the
        // node "\ldraw\parts\", name is "s\3001s01.dat" (13 characters), and the first 26 - 13 =
        // 13 characters form the folder. Without a primary location the sub-folder goes to folder
        // instead.
        folder = path.mid(0, path.length() - name.length());
        return true;
    }
    const TString p = path.withBackslashes();
    folder = p.folderOf(true);
    name = p.fileName();
    kind = lkPlain;
    return false;
}

TDirListCache* TLDSearchPathList::nodeForArchiveFile(TLDZipLibrary* library, TString& name) {
    if (!library)
        return nullptr;
    const TString full = library->rootPath() + name.withBackslashes();
    TString dir;
    TString fileName;
    full.splitPath(dir, fileName, true);
    bool primary = false;
    // The name is cut at the node's path, so a file in a sub-folder keeps that sub-folder in name.
    // It is changed only when a node is returned; on the null returns the caller's name is intact.
    if (TDirListCache* best = findBestMatch(dir, primary)) {
        if (best->storageType() != TDirListCache::stArchive)
            return nullptr;
        name = full.mid(best->path().length());
        return best;
    }
    // no node of the archive yet: one for the file's own folder
    TDirListCache* node = findByPath(dir, false);
    if (!node)
        node = addArchiveDir(library, dir.mid(library->rootPath().length()));
    name = fileName;
    return node;
}

// ---------------------------------------------------------------------------------------------
// Other

void TLDSearchPathList::collectPartFiles(TStringList& list) {
    list.clear();
    // Goes by index up to primaryCount_ because listing can append sub-folder nodes to nodes_,
    // which would invalidate iterators. The appended nodes lie beyond the border and are not
    // visited.
    for (int i = 0; i < primaryCount_; ++i) {
        TDirListCache* n = nodes_[static_cast<size_t>(i)].get();
        if (isPartsFolderLocation(n->kind()) || n->kind() == lkDonors)
            n->collectPartFiles(list);
    }
}

// The first library node in list order decides, so with several libraries the order of the
// configured entries picks the root.
TString TLDSearchPathList::getLibraryRoot() const {
    for (const auto& n : nodes_) {
        if (isLibraryLocation(n->kind()))
            return n->path().parentPath(1);
    }
    return TString();
}

void TLDSearchPathList::logOrder(TLogSink* log) const {
    if (primaryCount_ == 0) {
        logIf(log, logLevelWarning, "No search paths known.");
        return;
    }
    logIf(log, logLevelProgress, "Current search order (%i directories):", primaryCount_);
    // The count above goes out at progress level; the list itself is built only when info messages
    // are wanted, which saves the shadow folder look-up for each node.
    if (!logWanted(log, logLevelInfo))
        return;
    for (int i = 0; i < primaryCount_; ++i) {
        const TDirListCache* n = nodes_[static_cast<size_t>(i)].get();
        const TString shadow = n->getShadowFolder();
        if (shadow.isEmpty())
            logMessage(log, logLevelInfo, "\"%s\"", ldlib::shownPath(n->path()).c_str());
        else
            logMessage(log, logLevelInfo, "\"%s\" (using shadow: \"%s\")", ldlib::shownPath(n->path()).c_str(),
                       ldlib::shownPath(shadow).c_str());
    }
}
