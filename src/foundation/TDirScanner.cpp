/*
 * Lists the entries of one folder and, on top of that, the sub-folders or files of a whole tree.
 * TDirIterator reads all names when first() runs and looks up the type of an entry only as next()
 * reaches it. TDirScanner and TDirWalker recurse with a fresh iterator per folder and pass along
 * the vector above, which holds the identities of the folders from the root down to the current
 * one. enterFolder pushes to it and the caller pops after the recursion, so the two must stay
 * paired.
 */
#include "foundation/TDirScanner.h"

#include <algorithm>

namespace {

TString folderForm(const TString& folder) {
    TString f(folder);
    f.toFolderPath(true, true);
    return f;
}

// True when the folder at path is not one of the folders above it (and is then pushed).
bool enterFolder(const TString& path, std::vector<zplat::DirId>& above) {
    zplat::DirId id;
    // Identities are compared instead of paths, since a link reaches the same folder under another
    // path. Only the folders above are checked, so a folder reached through two separate branches
    // is walked twice.
    if (!zplat::dirId(path.toUtf8(), id))
        return false;
    if (std::find(above.begin(), above.end(), id) != above.end())
        return false;
    above.push_back(id);
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

TDirIterator::TDirIterator(const TString& folder, bool wantFiles, bool wantFolders)
    : wantFiles(wantFiles), wantFolders(wantFolders), folder(folderForm(folder)) {}

TDirIterator::~TDirIterator() { close(); }

bool TDirIterator::first() {
    close();
    std::vector<std::string> names;
    if (!zplat::listDir(folder.toUtf8(), [&names](const std::string& n, bool, bool) { names.push_back(n); }))
        return false;
    entries_ = std::move(names);
    pos_ = 0;
    open_ = true;
    // next() refuses to run unless valid is set, and clears it again if nothing matches; first()
    // still returns true then.
    valid = true;
    next();
    return true;
}

bool TDirIterator::next() {
    if (!open_ || !valid)
        return false;
    while (pos_ < entries_.size()) {
        // name, fullPath and isFile are overwritten for skipped entries too, so they describe no
        // match once valid is false.
        name = TString(entries_[pos_++], true);
        fullPath = folder + name;
        const zplat::FileInfo info = zplat::fileInfo(fullPath.toUtf8());
        isFile = info.isFile;
        isSymlink = info.isSymlink;
        if (!info.isFile && !info.isDir)
            continue;
        if (info.isDir && wantFolders)
            fullPath.append(u'\\');
        if ((info.isFile && wantFiles) || (info.isDir && wantFolders))
            return true;
    }
    valid = false;
    return false;
}

void TDirIterator::close() {
    entries_.clear();
    entries_.shrink_to_fit();
    pos_ = 0;
    open_ = false;
    valid = false;
}

// ---------------------------------------------------------------------------------------------

void TDirScanner::scan(const TString& folder, bool recursive, bool namesOnly, bool includeRoot, bool markFolders) {
    const TString root(folder);  // folder may be an item of this list
    clear();
    if (!namesOnly && includeRoot)
        add(root);
    std::vector<zplat::DirId> above;
    zplat::DirId rootId;
    if (zplat::dirId(root.toUtf8(), rootId))
        above.push_back(rootId);
    collect(root, recursive, namesOnly, markFolders, above);
}

void TDirScanner::collect(const TString& folder, bool recursive, bool namesOnly, bool markFolders,
                          std::vector<zplat::DirId>& above) {
    TDirIterator it(folder, false, true);
    if (!it.first())
        return;
    for (; it.valid; it.next()) {
        // The iterator was asked for folders, so fullPath already ends with a backslash; the
        // unmarked form is put together from folder and name.
        if (namesOnly)
            add(markFolders ? it.name + TString("\\") : it.name);
        else
            add(markFolders ? it.fullPath : it.folder + it.name);
        if (recursive && enterFolder(it.fullPath, above)) {
            collect(it.fullPath, recursive, namesOnly, markFolders, above);
            above.pop_back();
        }
    }
}

// ---------------------------------------------------------------------------------------------

void TDirWalker::walk(const TString& folder, bool recursive, bool relative) {
    const TString base = folderForm(folder);
    std::vector<zplat::DirId> above;
    zplat::DirId rootId;
    if (zplat::dirId(base.toUtf8(), rootId))
        above.push_back(rootId);
    walkFolder(base, TString(), recursive, relative, above);
}

void TDirWalker::walkFolder(const TString& base, const TString& sub, bool recursive, bool relative,
                            std::vector<zplat::DirId>& above) {
    // Folders are requested only for a recursive walk, so the else branch below is not reached
    // otherwise. sub is empty at the top and ends with a backslash further down: "s\" and "a.dat"
    // give "s\a.dat".
    TDirIterator it(base + sub, true, recursive);
    if (!it.first())
        return;
    for (; it.valid; it.next()) {
        if (it.isFile) {
            if (extensions.count() > 0 && extensions.indexOf(it.name.fileExt(-1, false), false) < 0)
                continue;
            add(relative ? sub + it.name : it.fullPath);
        } else if (enterFolder(it.fullPath, above)) {
            walkFolder(base, sub + it.name + TString("\\"), recursive, relative, above);
            above.pop_back();
        }
    }
}
