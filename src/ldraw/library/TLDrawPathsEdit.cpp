/*
 * Holds the logic behind an editable table of library search locations. The rows live in list_,
 * and current_ is the index of the row that the editing methods act on. Typed text goes through
 * internalPath into an entry, and displayPath turns it back for showing, so entries keep backslash
 * paths. Browsing leaves the choice of a path and the question about a doubtful one to callbacks,
 * while locationState checks a row against the disk.
 */
#include "ldraw/library/TLDrawPathsEdit.h"

#include "foundation/platform/FileSys.h"
#include "ldraw/library/TLDZipLibrary.h"
#include "ldraw/library/TLDrawManager.h"

bool TLDrawPathsEdit::isLibraryArchive(const TString& path) const {
    if (!pathExists(path) || folderExists(path))
        return false;
    // With a manager at hand an archive it already has open is not opened again; the probe below
    // applies the same three tests without one.
    if (library_)
        return library_->isUsableZipLibrary(path);
    const TLDZipLibrary probe(path, nullptr);
    return probe.isOpen() && probe.entryCount() > 0 && probe.rootFound();
}

// Asks until a folder is accepted or pick returns false; path changes only on acceptance.
// useAnyway is asked only when a library is required and the folder does not look like one.
bool TLDrawPathsEdit::browseFolder(TString& path, bool mustBeLibrary, const TPick& pick, const TAsk& useAnyway) {
    TString start = path;
    for (;;) {
        TString chosen;
        if (!pick(start, chosen))
            return false;
        // The closing backslash matches what internalPath gives for existing folders, and the
        // search for the parent below counts on it.
        if (!chosen.isEmpty() && chosen.last() != u'\\')
            chosen += u'\\';
        if (!mustBeLibrary || TLDrawManager::isLibraryRoot(chosen) || useAnyway()) {
            path = chosen;
            return true;
        }
        // the parent of the refused folder
        const int cut = chosen.findLast(u'\\', chosen.length() - 2);
        // Searching from length - 2 skips the closing backslash: `C:\data\parts\` has its cut at
        // 7, so the next round starts in `C:\data\`.
        start = cut >= 0 ? chosen.mid(0, cut + 1) : chosen;
    }
}

bool TLDrawPathsEdit::browseArchive(TString& path, const TPick& pick, const TAsk& useAnyway) const {
    TString start = path;
    for (;;) {
        TString chosen;
        if (!pick(start, chosen))
            return false;
        if (isLibraryArchive(chosen) || useAnyway()) {
            path = chosen;
            return true;
        }
        start = chosen;
    }
}

TString TLDrawPathsEdit::displayPath(const TString& internal) {
    if (internal.isEmpty())
        return TString();
    return TString(zplat::toNativePath(internal.toUtf8()), true);
}

// The backslash is added only for a folder that exists, so an archive path or a mistyped folder
// stays without one. The early return for empty text also protects the call of last().
TString TLDrawPathsEdit::internalPath(const TString& typed) {
    TString text = typed.trimmed();
    if (text.isEmpty())
        return text;
    TString path(zplat::fromNativePath(text.toUtf8()), true);
    if (path.last() != u'\\' && folderExists(path))
        path += u'\\';
    return path;
}

TString TLDrawPathsEdit::rowText(int row, int column) const {
    const TLDSearchPathEntry& e = list_.at(row);
    switch (column) {
        case 1:
            return displayPath(e.path);
        case 2:
            return e.hasShadow ? displayPath(e.shadow) : TString();
        case 3:
            // The state is worked out anew on each call, with disk access and possibly the opening
            // of an archive, so this column costs more than the others.
            return stateText(locationState(row));
        default:
            return TString();
    }
}

// The first problem found is the one reported, so a missing shadow shows only when the location
// itself passes. An archive must be a library, while a folder is tested for that only if its entry
// is of a library type.
TLDrawPathsEdit::TLocationState TLDrawPathsEdit::locationState(int row) const {
    const TLDSearchPathEntry& e = list_.at(row);
    if (e.path.isEmpty())
        return lsEmpty;
    if (e.isArchive) {
        if (!pathExists(e.path) || folderExists(e.path))
            return lsFileMissing;
        if (!isLibraryArchive(e.path))
            return lsNotLibrary;
    } else {
        if (!folderExists(e.path))
            return lsFolderMissing;
        if (e.isLibrary() && !TLDrawManager::isLibraryRoot(e.path))
            return lsNotLibrary;
    }
    if (e.isLibrary() && e.hasShadow && !pathExists(e.shadow))
        return lsShadowMissing;
    return lsOk;
}

TString TLDrawPathsEdit::stateText(TLocationState state) {
    switch (state) {
        case lsEmpty:
            return TString("No location given");
        case lsFolderMissing:
            return TString("Folder not found");
        case lsFileMissing:
            return TString("Archive not found");
        case lsNotLibrary:
            return TString("Not an LDraw library");
        case lsShadowMissing:
            return TString("Shadow not found");
        default:
            return TString();
    }
}

TString TLDrawPathsEdit::locationText() const { return hasCurrent() ? displayPath(list_.at(current_).path) : TString(); }

TString TLDrawPathsEdit::shadowText() const {
    if (!shadowEditable() || !list_.at(current_).hasShadow)
        return TString();
    return displayPath(list_.at(current_).shadow);
}

void TLDrawPathsEdit::applyTexts(const TString& location, const TString& shadow) {
    if (!hasCurrent())
        return;
    TLDSearchPathEntry& e = list_.at(current_);
    e.path = internalPath(location);
    e.normalize(true);
    e.shadow = internalPath(shadow);
    e.normalize(true);
}

void TLDrawPathsEdit::setType(int type) {
    if (!hasCurrent())
        return;
    TLDSearchPathEntry& e = list_.at(current_);
    e.type = type;
    e.normalize(true);
}

int TLDrawPathsEdit::addNew() {
    if (hasCurrent()) {
        // Copied by value first, because adding to the list may move its entries and leave a
        // reference to the current one dangling.
        const TLDSearchPathEntry copy = list_.at(current_);
        list_.add(copy);
    } else {
        TLDSearchPathEntry& e = list_.add(TLDSearchPathEntry());
        e.normalize(true);
    }
    current_ = count() - 1;
    return current_;
}

void TLDrawPathsEdit::deleteCurrent() {
    if (!hasCurrent())
        return;
    list_.removeAt(current_);
    // The old index would now name the following row or lie past the end, so no row stays current.
    current_ = -1;
}

// Swaps two rows and lets current_ follow the moved entry. Moving row 0 by -1 gives -1 and is
// refused, leaving the list as it was.
bool TLDrawPathsEdit::moveCurrent(int delta) {
    const int to = current_ + delta;
    if (!hasCurrent() || to < 0 || to >= count())
        return false;
    list_.swap(current_, to);
    current_ = to;
    return true;
}

TString TLDrawPathsEdit::validate() const {
    // Passes the row's own index along, since an entry would otherwise be found equal to itself.
    // An empty text means that no row was objected to.
    for (int i = 0; i < count(); ++i)
        if (!list_.isUniqueEntry(list_.at(i), true, i))
            return TString("All locations must be unqiue.");
    return TString();
}
