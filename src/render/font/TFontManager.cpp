/*
 * Turns a font record into a face ready to draw. prepFace walks the record's families,
 * locateFontFile maps each name to a file through the cache, the folders and the system look-up,
 * and a face already loaded for that file and size is shared. New faces are kept by adopt, and
 * callers get plain pointers that hold until deinit. init must come first; calling it again
 * replaces the folders and empties the look-up caches but keeps the library and the faces.
 */
#include "render/font/TFontManager.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include "foundation/TLogManager.h"
#include "foundation/platform/FileSys.h"
#include "render/font/platform/FontLookup.h"

namespace {

// Internal paths use the backslash; nativeOf converts them where a native path is needed.
const char16_t separator = u'\\';
const char* const fontExtensions[] = {".ttf", ".ttc", ".otf"};

// A family is a name, never a path: nothing that could lead out of a font folder.
bool isPlainFamilyName(const TString& family) {
    // find returns a negative index when nothing matches. Two dots are refused anywhere, so
    // "Deja..Vu" is turned down as well.
    return !family.trimmed().isEmpty() && family.find(u'\\') < 0 && family.find(u'/') < 0 &&
           family.find(TString("..")) < 0;
}

std::string nativeOf(const TString& path) { return zplat::toNativePath(path.toUtf8()); }

}  // namespace

const char* const TFontManager::defaultFamily = "DejaVuSans";

TFontManager::TFontManager() : fontFolders_(false, false, false), familyCache_(false, false, false),
                               pathCache_(false, false, false) {}

// The faces point at releaser_, which is declared after faces_ and so destroyed before it. deinit
// empties the faces while the releaser still exists.
TFontManager::~TFontManager() { deinit(); }

void TFontManager::init(const TStringList& fontFolders) {
    TLogWriter section(logLevelProgress, TLogWriter::closeDone, "Initializing font manager");
    // Set before FreeType is tried, so that after a failed start prepFace still hands out dummy
    // faces instead of null.
    started_ = true;
    if (!library_) {
        FT_Library library = nullptr;
        if (FT_Init_FreeType(&library) != 0) {
            logIf(&section, logLevelError,
                  "Fatal: FreeType2 api failed to initialize, only the dummy fontface will be available.");
            library_ = nullptr;
            return;
        }
        library_ = library;
    }
    fontFolders_.clear();
    for (int i = 0; i < fontFolders.count(); ++i) {
        TString folder = fontFolders[i];
        if (folder.trimmed().isEmpty())
            continue;
        // Later code appends file names directly, so every stored folder ends in a separator.
        if (folder.last() != separator)
            folder += separator;
        fontFolders_.add(folder);
    }
    // Old answers, failures included, belonged to the previous folders. Both lists are cleared
    // together because they share their indices.
    familyCache_.clear();
    pathCache_.clear();
    if (logWanted(&section, logLevelInfo)) {
        logIf(&section, logLevelInfo, "Font location search order:");
        for (int i = 0; i < fontFolders_.count(); ++i)
            logIf(&section, logLevelInfo, "%i: %s", i + 1, nativeOf(fontFolders_[i]).c_str());
        if (useSystemLookup_)
            logIf(&section, logLevelInfo, "%i: %s", fontFolders_.count() + 1, "the system's font configuration");
    }
}

void TFontManager::deinit() {
    started_ = false;
    if (!library_ && faces_.empty())
        return;
    TLogWriter section(logLevelProgress, TLogWriter::closeDone, "Deinitializing font manager");
    // Faces go before the library: FT_Done_FreeType also destroys the faces still open, and
    // closing them afterwards would touch freed memory.
    faces_.clear();
    if (library_)
        FT_Done_FreeType(library_);
    library_ = nullptr;
}

TFontTexture* TFontManager::adopt(std::unique_ptr<TFontTexture> face) {
    // The face gets the address of the manager's releaser, not a copy, so one installed later also
    // reaches faces that exist already.
    face->setTextureReleaser(&releaser_);
    faces_.push_back(std::move(face));
    return faces_.back().get();
}

TFontTexture* TFontManager::prepFace(TFontRef& ref) {
    if (ref.face())
        return ref.face();
    if (!started_)
        return nullptr;
    TLogWriter section(logLevelProgress, TLogWriter::closeDone, "Prepping font face for \"%s\"",
                       ref.id().toUtf8().c_str());
    TFontTexture* found = nullptr;
    const int size = ref.size();
    auto tryFamily = [&](const TString& family) {
        logIf(&section, logLevelProgress, "Trying \"%s\" at %ipx", family.toUtf8().c_str(), size);
        TString path;
        if (!locateFontFile(family, path)) {
            logIf(&section, logLevelWarning, "Could not locate font file for \"%s\"", family.toUtf8().c_str());
            return;
        }
        // The search is by file, not family, so two names that lead to the same file share one
        // face per size.
        const int index = findPreppedFace(path, size);
        if (index >= 0) {
            logIf(&section, logLevelInfo, "Using previous prepped font face \"%s\" at %ipx", nativeOf(path).c_str(),
                  size);
            found = faces_[size_t(index)].get();
            return;
        }
        auto face = std::make_unique<TFontTexture>(library_, path, size);
        face->loadFont(&section);
        // A face that failed to load is dropped here, and the next family in the record gets its
        // turn.
        if (face->hasFace())
            found = adopt(std::move(face));
    };
    // Without FreeType only the dummy face can be had.
    bool defaultTried = !library_;
    const std::string defaultName = zplat::normalisedFontName(defaultFamily);
    for (int i = 0; i < ref.faces().count() && !found && library_; ++i) {
        // Names are compared in normalised form, so a record that already lists the default family
        // does not try it a second time.
        defaultTried = defaultTried || zplat::normalisedFontName(ref.faces()[i].toUtf8()) == defaultName;
        tryFamily(ref.faces()[i]);
    }
    if (!found && !defaultTried)
        tryFamily(TString(defaultFamily));
    if (!found) {
        logIf(&section, logLevelError, "Could not prep any of the requested font faces, falling back to a dummy fontface");
        // An empty path is what marks a face as a dummy. findPreppedFace is not asked, so each
        // record that ends up here gets a dummy of its own.
        auto dummy = std::make_unique<TFontTexture>(library_, TString(), size);
        dummy->loadFont(nullptr);
        found = adopt(std::move(dummy));
    }
    ref.setFace(found);
    return found;
}

bool TFontManager::locateFontFile(const TString& family, TString& path) {
    path.clear();
    const int cached = familyCache_.indexOf(family, true);
    if (cached >= 0) {
        path = pathCache_[cached];
        return !path.isEmpty();
    }
    // The family is added now and its path at the end, exactly one each, so both lists keep the
    // same index: the third miss lands at index 2 in both. A return between the two would shift
    // every later answer.
    familyCache_.add(family);
    ++diskLookups_;
    bool ok = false;
    if (library_ && isPlainFamilyName(family)) {
        for (int i = 0; i < fontFolders_.count() && !ok; ++i)
            ok = searchFolder(fontFolders_[i], family, path, true);
        if (!ok && useSystemLookup_) {
            const std::string file = zplat::findFontFileForFamily(family.toUtf8());
            if (!file.empty()) {
                path = TString(zplat::fromNativePath(file), true);
                ok = true;
            }
        }
    }
    // The folder search leaves the last name it tried in path; an empty path is what the cache
    // takes as "not found".
    if (!ok)
        path.clear();
    pathCache_.add(path);
    return ok;
}

bool TFontManager::searchFolder(const TString& folder, const TString& family, TString& path, bool recurse) {
    std::vector<std::pair<uint64_t, uint64_t>> above;
    return searchFolderIn(folder, family, path, recurse, above);
}

bool TFontManager::searchFolderIn(const TString& folder, const TString& family, TString& path, bool recurse,
                                  std::vector<std::pair<uint64_t, uint64_t>>& above) {
    TString dir = folder;
    if (!dir.isEmpty() && dir.last() != separator)
        dir += separator;
    // The exact spelling is tried first, which saves listing the folder when it matches.
    if (tryFontExtensions(dir + family, path))
        return true;
    zplat::DirId id;
    if (!zplat::dirId(dir.toUtf8(), id))
        return false;
    for (const auto& a : above)
        if (a.first == id.dev && a.second == id.ino)
            return false;  // a link back to a folder above
    // The file name in another letter case, and the sub-folders in listing order.
    std::vector<std::string> files;
    std::vector<std::string> folders;
    zplat::listDirKinds(dir.toUtf8(), [&](const std::string& name, zplat::EntryKind kind) {
        if (kind == zplat::EntryKind::file)
            files.push_back(name);
        else if (kind == zplat::EntryKind::folder)
            folders.push_back(name);
    });
    // The extension order outranks the listing order: for "Sans", a listed "Sans.OTF" loses to
    // "sans.ttf" even if it comes first. The path takes the name as listed, because the file
    // system may distinguish case.
    for (const char* ext : fontExtensions) {
        const TString wanted = family + TString(ext);
        for (const std::string& name : files) {
            const TString candidate(name, true);
            if (candidate.equals(wanted, true)) {
                path = dir + candidate;
                return true;
            }
        }
    }
    if (!recurse)
        return false;
    // The list holds only the folders on the current way down, so a link to one of them ends the
    // descent, while a folder reached by two separate ways is searched both times. On a hit the
    // entry stays, as all callers return at once.
    above.emplace_back(id.dev, id.ino);
    for (const std::string& name : folders)
        if (searchFolderIn(dir + TString(name, true), family, path, true, above))
            return true;
    above.pop_back();
    return false;
}

bool TFontManager::tryFontExtensions(const TString& basePath, TString& path) const {
    for (const char* ext : fontExtensions) {
        path = basePath + TString(ext);
        const zplat::FileInfo info = zplat::fileInfo(path.toUtf8());
        // A folder that happens to be named like a font file does not count.
        if (info.exists && info.isFile)
            return true;
    }
    return false;
}

int TFontManager::findPreppedFace(const TString& path, int pixelSize) const {
    for (size_t i = 0; i < faces_.size(); ++i)
        if (faces_[i]->pixelSize() == pixelSize && faces_[i]->path().equals(path, true))
            return int(i);
    return -1;
}

void TFontManager::releaseGlyphPages() {
    for (auto& face : faces_)
        face->releasePages();
}
