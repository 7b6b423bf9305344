/*
 * Runs the library manager's life cycle and its links to documents, workers and the notification
 * hub. Construction saves the document settings in force and sets defaults; init then publishes a
 * settings snapshot, starts the workers, builds the search list and loads the colours, in that
 * order. Document notices first update the path registry, then reach the lines of the registered
 * files, then go to the hub. Archive and shadow libraries are opened on first request and kept in
 * lists the manager owns. Mesh preparation and export hand the preparer the published snapshot
 * instead of the editable settings.
 */
#include "ldraw/library/TLDrawManager.h"

#include "foundation/TLogManager.h"
#include "ldraw/library/TDirListCache.h"
#include "ldraw/library/TLDrawColor.h"
#include "ldraw/library/TLDShadowLibrary.h"
#include "ldraw/library/TLDZipLibrary.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDSubFile.h"

// previousSettings_ is read before the body runs, so it holds what was installed before this
// manager. The pool gets its owner here, but its workers start in init.
TLDrawManager::TLDrawManager(const TLDrawEnvDefaults& env)
    : env_(env), pool_(this), searchList_(this), previousSettings_(ldservices::docSettings()) {
    setDefaults();
}

TLDrawManager::~TLDrawManager() {
    changedSubFiles_.reset();
    reloadSet_.clear();
    {
        std::lock_guard<std::mutex> lock(resultMutex_);
        results_.clear();
    }
    // No file is deleted while a worker still runs.
    pool_.stop();
    deleteAllFiles();
    searchList_.clear();
    shadowLibraries_.clear();
    zipLibraries_.clear();
    ldservices::setDocSettings(previousSettings_);
}

void TLDrawManager::init() {
    TLogWriter log(logLevelProgress, TLogWriter::closeDone, "LDraw manager initialization");
    // Must come before the pool starts: prepData dereferences the snapshot on a worker.
    publishSnapshot();
    pool_.start(settings_.defThreadCount);
    locateMainLibrary(&log);
    searchList_.logOrder(&log);
    colors_.loadColorDefs(&log);
    // Stored last, with release order: a thread that reads true through initialised() also sees
    // the set-up done above.
    initialised_.store(true, std::memory_order_release);
}

void TLDrawManager::rebuildSearchList(TLogSink* log) {
    // Look-ups run on loading workers too, so the lock is held from the clearing until the last
    // entry is back; none of them meets a half-built list.
    std::lock_guard<TLDRegistryLock> lock(registryLock_);
    searchList_.clear();
    searchList_.setCheckStamp(++checkStamp_);
    for (int i = 0; i < locations_.count(); ++i)
        searchList_.addEntry(locations_.at(i), log);
}

void TLDrawManager::notifyOptionChanged(int option) {
    // Published before the message goes out, so receivers already read the new values.
    applySettings();
    if (links_.hub) {
        TLDFileNotification msg(nkLDrawOption, {});
        msg.payload().secondCode = option;  // the first code stays 9
        links_.hub->post(msg);
    }
}

bool TLDrawManager::validateConEdgesMethod() {
    if (isConLineMethodAvailable(settings_.conEdgesRenderMethod))
        return true;
    // Changes the GUI thread's settings only; workers see it after the next applySettings.
    settings_.drawConEdges = 0;
    settings_.conEdgesRenderMethod = 0;
    return false;
}

// ---------------------------------------------------------------- colours

TLDrawColor* TLDrawManager::insertColor(std::unique_ptr<TLDrawColor> color) {
    // A plain mutex, not a recursive one: the caller must not already hold the colour lock.
    std::lock_guard<std::mutex> lock(colors_.colorLock());
    return colors_.insertColor(std::move(color));
}

// A negative code wraps when cast: -1 is looked up as 4294967295, and colorCode casts it back to
// -1.
TLDrawColor* TLDrawManager::getColor(int code) { return colors_.getColor(static_cast<uint32_t>(code), true); }

// No colour counts as 16, the code that stands for the current main colour.
int TLDrawManager::colorCode(const TLDrawColor* color) { return color ? static_cast<int>(color->code()) : 16; }

void TLDrawManager::colorsChanged(TLDFile* file) {
    (void)file;
    postSimpleResult(rkColorsChanged);
}

void TLDrawManager::requestLibraryTask() {
    if (pool_.isRunning())
        postSimpleResult(rkColorsChanged);  // posted once until taken in
}

void TLDrawManager::getColorDefSpecs(TStringList& out) {
    // The fallback goes into the answer only, and colorDefSpecs_ stays empty. With the default
    // environment the answer is then the single entry "auto->LDConfig.ldr".
    out.assignFrom(colorDefSpecs_);
    if (out.isEmpty())
        out.add(TString("auto->") + env_.configLDR);
}

// ---------------------------------------------------------------- notifications

void TLDrawManager::onIdle() { processScheduledReloads(); }

void TLDrawManager::onDocNotice(const TLDDocNotice& notice) {
    if (notice.kind == dnFileRenamed && notice.file) {
        // The registry finds a renamed file under its new path.
        std::lock_guard<TLDRegistryLock> lock(registryLock_);
        // Searched by file, not by key: the file already carries its new name, so the old key
        // can't be built from it.
        for (auto it = fileByPath_.begin(); it != fileByPath_.end();) {
            if (it->second.file == notice.file)
                it = fileByPath_.erase(it);
            else
                ++it;
        }
        // emplace leaves an existing entry alone: if another file is already registered under the
        // new path, that one keeps it.
        fileByPath_.emplace(notice.file->path() + notice.file->name(),
                            Registered{notice.file, notice.file->mainSubFile()});
    }
    // Walks a copy of the list with the registry lock released, so the lock is not held while
    // lines react.
    for (TLDFile* file : registeredFiles())
        file->notifyLines(notice);
    if (notice.kind == dnSubFileRemoved && links_.hub) {
        TLDFileNotification msg(nkSubFileRemoved, {notice.file, nullptr, notice.subFile});
        links_.hub->post(msg);
    }
    if (notice.kind == dnSubFileMadeMain && links_.hub) {
        TLDFileNotification msg(nkMainSubFileChanged, {notice.file, nullptr, notice.subFile, notice.other});
        links_.hub->post(msg);
    }
    // A save as or a renamed submodel: titles, labels and lists that show the name follow.
    if (notice.kind == dnFileRenamed && notice.file && links_.hub) {
        TLDFileNotification msg(nkFileRenamed, {notice.file, nullptr, notice.file->mainSubFile()});
        links_.hub->post(msg);
    }
    if (notice.kind == dnSubFileRenamed && links_.hub) {
        TLDFileNotification msg(nkMpdNameChanged, {notice.file, nullptr, notice.subFile});
        links_.hub->post(msg);
    }
    if (notice.kind == dnHeaderChanged && links_.hub) {
        TLDFileNotification msg(nkSubFileRefresh, {notice.file, nullptr, notice.subFile});
        links_.hub->post(msg);
    }
}

// ---------------------------------------------------------------- library link

TLDLocationInfo TLDrawManager::locationInfo(TDirListCache* location) {
    return location ? location->locationInfo() : TLDLocationInfo();
}

bool TLDrawManager::readFileLines(TDirListCache* location, const TString& sourceName, TStringList& lines,
                                  TLogSink* log) {
    return location && location->readFileLines(sourceName, lines, log);
}

bool TLDrawManager::readShadow(TDirListCache* location, const TString& sourceName, TStringList& lines,
                               TString& shadowFile, TLogSink* log) {
    return location && location->readShadow(sourceName, lines, shadowFile, log);
}

// ---------------------------------------------------------------- archive and shadow libraries

TLDZipLibrary* TLDrawManager::getZipLibrary(const TString& archivePath) {
    // One library per archive path. The list holds pointers to separate objects, so a library
    // handed out earlier stays put when the list grows.
    if (TLDZipLibrary* open = findZipLibrary(archivePath))
        return open;
    zipLibraries_.push_back(std::make_unique<TLDZipLibrary>(archivePath, defaultLog()));
    return zipLibraries_.back().get();
}

TLDZipLibrary* TLDrawManager::findZipLibrary(const TString& archivePath) const {
    const int index = findZipLibraryIndex(archivePath);
    return index >= 0 ? zipLibraries_[size_t(index)].get() : nullptr;
}

int TLDrawManager::getShadowLibrary(const TLDSearchPathEntry& entry, const TString& shadowPath) {
    if (shadowPath.isEmpty())
        return -1;
    // Matched by the entry's path, not by shadowPath: a second request for the same entry gets the
    // first library even if its shadow path differs.
    const int existing = findShadowLibraryIndex(entry.path);
    if (existing >= 0)
        return existing;
    // The index is the position in the list and is also given to the library: with two present,
    // the new one is 2. Removing one from the middle would break the indexes already handed out.
    const int index = int(shadowLibraries_.size());
    TString folder = shadowPath;
    TString archiveName;
    // An archive is split into folder and file name: for "shadow/lib.zip" archiveName is
    // "lib.zip". For a plain folder archiveName stays empty.
    if (entry.shadowIsArchive) {
        folder = shadowPath.folderOf(true);
        archiveName = shadowPath.fileName();
    }
    shadowLibraries_.push_back(std::make_unique<TLDShadowLibrary>(index, entry.path, folder, archiveName, defaultLog()));
    return index;
}

const TLDShadowLibrary* TLDrawManager::shadowLibraryAt(int index) const {
    // Accepts the -1 that getShadowLibrary gives for no shadow path, and answers null.
    return index >= 0 && index < int(shadowLibraries_.size()) ? shadowLibraries_[size_t(index)].get() : nullptr;
}

bool TLDrawManager::writeMeshJson(TLDSubFile* subFile, const TString& fileName, TString& reason) {
    // A missing subfile or preparer leaves reason untouched, so the caller can get false without a
    // text to show.
    if (!subFile || !links_.preparer)
        return false;
    // The temporary shared pointer lives until the call returns, so the snapshot stays valid even
    // if new settings are published meanwhile.
    return links_.preparer->writeMeshJson(subFile, *settingsSnapshot(), fileName, reason);
}

// ---------------------------------------------------------------- the pool's jobs

bool TLDrawManager::prepData(TLDSubFile* subFile) {
    // Without a renderer there is no render data to build.
    if (links_.preparer)
        return links_.preparer->prepData(subFile, *settingsSnapshot());
    // The renderer is asked only when no preparer is linked; with neither, the job counts as done.
    return links_.renderer ? links_.renderer->prepData(subFile) : true;
}

void TLDrawManager::workerIdle() {
    if (links_.preparer)
        links_.preparer->workerIdle();
}

// The earlier library is saved before the new one replaces it. Nested installs must end in reverse
// order, or an outer library is put back too early; the library given must outlive this object.
TLibraryInstall::TLibraryInstall(TLDLibraryLink& library) : previous_(ldservices::library()) {
    ldservices::setLibrary(&library);
}

TLibraryInstall::~TLibraryInstall() { ldservices::setLibrary(previous_); }
