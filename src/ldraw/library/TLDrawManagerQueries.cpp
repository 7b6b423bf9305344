// Read-only queries of the library manager: its archive and shadow libraries, how a path lies
// in the configured locations, which files count as LDraw or inventory files, what the
// renderer allows, and how far edges stay visible.
#include <cmath>

#include "foundation/platform/FileSys.h"
#include "ldraw/library/TDirListCache.h"
#include "ldraw/library/TLDShadowLibrary.h"
#include "ldraw/library/TLDZipLibrary.h"
#include "ldraw/library/TLDrawManager.h"

int TLDrawManager::findZipLibraryIndex(const TString& archivePath) const {
    for (size_t i = 0; i < zipLibraries_.size(); ++i)
        if (zipLibraries_[i]->archivePath() == archivePath)
            return int(i);
    return -1;
}

int TLDrawManager::findShadowLibraryIndex(const TString& entryPath) const {
    for (size_t i = 0; i < shadowLibraries_.size(); ++i)
        if (shadowLibraries_[i]->key() == entryPath)
            return int(i);
    return -1;
}

// Splits a path into archive and member: with an archive at `C:\lib.zip`, the path
// `C:\lib.zip\parts\a.dat` gives innerPath `parts\a.dat`. The backslash added to the prefix keeps
// `C:\lib.zipped\a.dat` from matching, and it also means that the bare archive path finds nothing.
// On nullptr innerPath is left as it was. The list keeps ownership of the returned library.
TLDZipLibrary* TLDrawManager::findZipLibraryFor(const TString& path, TString& innerPath) const {
    // The first in opening order wins, even when a later one's path is longer.
    for (const auto& zip : zipLibraries_) {
        const TString prefix = zip->archivePath() + TString(u"\\");
        if (path.startsWith(prefix, true)) {
            innerPath = path.mid(prefix.length());
            return zip.get();
        }
    }
    return nullptr;
}

// The registry lock is held until the name is cut, because best points at a folder list that
// belongs to the search list. A best match that is not primary counts as no match, and
// relativeName is then cleared, unlike innerPath in findZipLibraryFor.
bool TLDrawManager::getPrimaryRelativeName(const TString& path, TString& relativeName) {
    std::lock_guard<TLDRegistryLock> lock(registryLock_);
    bool primary = false;
    const TDirListCache* best = searchList_.findBestMatch(path, primary);
    if (!best || !primary) {
        relativeName.clear();
        return false;
    }
    relativeName = path.mid(best->path().length());
    return true;
}

bool TLDrawManager::isInventoryFile(const TString& path) const {
    const TString name = path.fileName();
    const int dot = name.findLast(u'.');
    if (dot < 0)
        return false;
    // Only the file's extension is brought to one case here. The entries of partInvExt are
    // compared as they stand, so they must be stored without a dot.
    TString ext = name.mid(dot + 1);
    ext.setCase(-1);
    for (const TString& e : settings_.partInvExt)
        if (e == ext)
            return true;
    return false;
}

// The extension is handed back even when the answer is false: `model.txt` gives "txt" and false, a
// name without a dot gives an empty text. It is cut from the file name alone, so a dot in a folder
// name has no effect.
bool TLDrawManager::isLDrawFileName(const TString& fileName, TString& extension) {
    const TString name = fileName.fileName();
    const int dot = name.findLast(u'.');
    extension = dot < 0 ? TString() : name.mid(dot + 1);
    for (const char* known : {"ldr", "mpd", "dat"})
        if (extension.equals(TString(known), true))
            return true;
    return false;
}

bool TLDrawManager::isKnownLDrawExt(const TString& fileName) {
    TString extension;
    return isLDrawFileName(fileName, extension);
}

bool TLDrawManager::isLibraryRoot(const TString& folder) {
    bool parts = false;
    bool primitives = false;
    zplat::listDirKinds(zplat::toNativePath(folder.toUtf8()), [&](const std::string& entry, zplat::EntryKind) {
        const TString name(entry, true);
        parts = parts || name.equals(TString("parts"), true);
        primitives = primitives || name.equals(TString("p"), true);
    });
    // Both entries must lie directly in the folder. The flags keep a hit while later entries are
    // listed, so the listing order does not matter.
    return parts && primitives;
}

bool TLDrawManager::isUsableZipLibrary(const TString& archivePath) {
    auto usable = [](const TLDZipLibrary& zip) { return zip.isOpen() && zip.entryCount() > 0 && zip.rootFound(); };
    // An archive the manager already holds is judged by its open library. Otherwise a temporary
    // one is opened for the test and closed on return, without joining zipLibraries_.
    if (const TLDZipLibrary* open = findZipLibrary(archivePath))
        return usable(*open);
    const TLDZipLibrary probe(archivePath, nullptr);
    return usable(probe);
}

int TLDrawManager::getMsaaSampleCnt(int aaKind) const {
    return aaKind == 1 && links_.renderer ? links_.renderer->msaaSampleCnt() : 0;
}

bool TLDrawManager::isConLineMethodAvailable(int method) const {
    // Method 0 needs no renderer; 1 and 2 are refused without one.
    if (method == 0)
        return true;
    if (method == 1 || method == 2)
        return links_.renderer && links_.renderer->conEdgeMethodAvailable(method);
    return false;
}

// Finds the distance at which width * m units just fill the horizontal view: half that width
// divided by the tangent of half the angle. With width 1000, m 1 and 60 degrees, 500 / 0.577 gives
// 866, returned as -866. The angle must lie above 0 and below 180 degrees.
int TLDrawManager::getEdgeMaxVisDist(int width, bool partBin) const {
    const double m = partBin ? settings_.edgeMaxVisPartBinScrWidthMul : settings_.edgeMaxVisEditScrWidthMul;
    const double fov = links_.editor ? links_.editor->horFOV() : env_.horFOV;
    const double t = std::tan(fov * 0.5 * M_PI / 180.0);
    return -int(std::trunc(width * m * 0.5 / t));
}

// ---------------------------------------------------------------- clean-up templates

int TLDrawManager::setCleanUpTemplate(const TString& name, const TEmbedOptions& options) {
    return cleanupTemplates_.set(name, options);
}

void TLDrawManager::deleteCleanUpTemplate(int index) { cleanupTemplates_.remove(index); }

bool TLDrawManager::renameCleanUpTemplate(int index, const TString& name) {
    return cleanupTemplates_.rename(index, name);
}

void TLDrawManager::setDefaultCleanUpTemplate(int index) { cleanupTemplates_.setDefault(index); }

void TLDrawManager::clearCleanUpTemplates() { cleanupTemplates_.clear(); }

// Compares addresses, not contents: options that are an equal copy of a template give an empty
// name. Pass a pointer obtained from the template list, such as an object added by
// listCleanupTemplates.
TString TLDrawManager::getCleanupTemplateName(const TEmbedOptions* options) const {
    if (!options)
        return TString();
    for (int i = 0; i < cleanupTemplates_.count(); ++i)
        if (&cleanupTemplates_.optionsAt(i) == options)
            return cleanupTemplates_.nameAt(i);
    return TString();
}

void TLDrawManager::listCleanupTemplates(TStringList& list, bool withOptions) const {
    for (int i = 0; i < cleanupTemplates_.count(); ++i) {
        // The list only points at the options; they stay the manager's.
        void* object = withOptions && list.hasObjects
                           ? const_cast<TEmbedOptions*>(&cleanupTemplates_.optionsAt(i))
                           : nullptr;
        list.add(cleanupTemplates_.nameAt(i), 0, object);
    }
}
