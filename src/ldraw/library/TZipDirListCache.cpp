/*
 * Lists an archive folder through its library, sub-folders first and then files. A sub-folder's
 * node is looked up in the owning search path list and added there only when no suitable one
 * exists, so a node already present is used again.
 */
#include "ldraw/library/TZipDirListCache.h"

#include "foundation/TStringList.h"
#include "ldraw/library/TLDSearchPathList.h"
#include "ldraw/library/TLDZipLibrary.h"

TZipDirListCache::TZipDirListCache(TLDSearchPathList* owner, TLDZipLibrary* library, const TString& innerPath,
                                   TLDLocationKind kind, const TString& subPath, int shadowIndex)
    : TDirListCache(owner, stArchive, library->rootPath() + innerPath, kind, subPath, shadowIndex),
      library_(library),
      innerPath_(innerPath) {}

void TZipDirListCache::readListing(TLogSink* /*log*/) {
    listed_ = true;
    TLDSearchPathList* list = owner();
    TStringList folders;
    library_->listFolder(innerPath_, folders, false, true);
    for (int i = 0; i < folders.count(); ++i) {
        TDirListCache* child = nullptr;
        if (list) {
            child = list->findByPath(path() + folders[i] + TString(u"\\"), false);
            // The storage type is tested first because the static_cast is valid only for an
            // archive node.
            if (child && (child->storageType() != stArchive || static_cast<TZipDirListCache*>(child)->library_ != library_))
                child = nullptr;  // a node of the same name that is not a folder of this archive
            if (!child)
                child = list->addArchiveDir(library_, innerPath_ + folders[i] + TString(u"\\"));
        }
        // Without an owner list child stays null and the folder is left out; a null child is what
        // the files below are recorded with.
        if (child)
            addListed(folders[i], child);
    }
    TStringList files;
    library_->listFolder(innerPath_, files, true, false);
    for (int i = 0; i < files.count(); ++i)
        addListed(files[i], nullptr);
}

bool TZipDirListCache::readFileLines(const TString& name, TStringList& lines, TLogSink* log) const {
    return library_->readMember(innerPath_ + name.withBackslashes(), lines, nullptr, log, true);
}

TString TZipDirListCache::getArchivePath() const { return library_->archivePath(); }
