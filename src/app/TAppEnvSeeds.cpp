// The environment check at start-up: the log and configuration folders, the seeded data folders
// and their synchronisation with the seed archives, and "seeds.cfg".
#include <string>
#include <vector>

#include "app/TAppEnv.h"
#include "foundation/TLogManager.h"
#include "foundation/TStopRequest.h"
#include "foundation/platform/FileSys.h"
#include "ldraw/library/LibraryPaths.h"
#include "ldraw/library/TZipArchive.h"

namespace {

// These two archive entries steer the sync and are not unpacked into the target folder. Their
// names are compared after slashes have become backslashes, so they match only at the top level of
// the archive.
const char* const excludesEntry = "syncOverwriteExcludes.txt";
const char* const unwantedEntry = "syncUnwantedFiles.txt";

std::string shown(const TString& path) { return ldlib::shownPath(path); }

// A list read from a control entry, every slash turned into a backslash.
void loadControlList(TStringList& list, const std::string& bytes) {
    list.loadFromBuffer(bytes);
    for (int i = 0; i < list.count(); ++i)
        list[i].replaceChar(u'/', u'\\');
}

// A seed or record name must stay inside the seeded folder.
bool refuseOutside(TLogWriter& log, const TString& name, const TString& folder) {
    // The result is true when the name is refused; callers then count an error and move on to the
    // next name.
    if (ldlib::isSafeRelative(name))
        return false;
    const std::string n = name.toUtf8(), f = shown(folder);
    logMessage(&log, logLevelError, "Refusing \"%s\": the name leads outside \"%s\".", n.c_str(), f.c_str());
    return true;
}

bool writeWhole(const TString& target, const std::string& data) {
    // The data goes through an atomic writer: a failure to open or write returns before commit, so
    // a half-written file does not replace the target.
    zplat::AtomicFileWriter out(target.toUtf8());
    if (!out.isOpen())
        return false;
    if (!data.empty() && !out.write(data.data(), data.size()))
        return false;
    return out.commit() && !data.empty();
}

}  // namespace

// The index goes unchecked into seedFolders, so it must lie from 0 to seedFolderCount - 1.
TString TAppEnv::seedPath(int index) const {
    return folders_.seedsDir + TString(seedFolders[index].seedName) + TString(".sf");
}

TString& TAppEnv::seededFolder(int index) {
    // The order must match seedFolders and seedStates_, since checkFolders uses one index for all
    // three; a row out of place would sync an archive into the wrong folder.
    TString* const folders[seedFolderCount] = {&folders_.guiDir,       &folders_.colorBinDir, &folders_.partBinDir, &folders_.examplesDir, &folders_.templatesDir,
                                               &folders_.donorsDir,    &folders_.shadowDir,   &folders_.scriptsDir, &folders_.povCfgDir};
    return *folders[index];
}

bool TAppEnv::checkFolders() {
    // The sync states are read first because ensureFolder passes them on to decide which folders
    // need work.
    if (options_.useSeeds)
        exchangeSeedsCfg(true);
    // The log folder comes before the other folders so that their checks can already be written to
    // the log file.
    if (ensureFolder("Logs folder check", folders_.logDir, true, TString(), nullptr))
        startLogFile(folders_.logDir);
    // The result is remembered because exchangeMainCfg refuses to save when this folder is not
    // available.
    configFolderOk_ = ensureFolder("Config folder check", folders_.cfgDir, true, TString(), nullptr);
    // The numbers index seededFolder, so the run is gui, resources, color bin, part bin,
    // templates, donors, shadow, examples, scripts and POV configuration. The -1 must be caught
    // before it is used as an index.
    const int order[] = {0, -1, 1, 2, 4, 5, 6, 3, 7, 8};  // -1: the resources folder
    for (int index : order) {
        // Asked to end (a signal while starting): the folders synced so far are recorded below.
        if (zstop::requested())
            break;
        if (index < 0)
            ensureFolder("Resource folder check", folders_.resourcesDir, false, TString(), nullptr);
        else
            ensureFolder(seedFolders[index].title, seededFolder(index), false, seedPath(index), &seedStates_[index]);
    }
    if (options_.useSeeds) {
        bool dirty = false;
        // One changed state is enough to rewrite the file, which then receives the states of all
        // seeded folders.
        for (const TSeedSyncState& s : seedStates_)
            dirty = dirty || s.dirty();
        if (dirty)
            exchangeSeedsCfg(false);
    }
    // Moving waits until the configuration folder has been checked, since that is where the files
    // go.
    if (!zstop::requested())
        moveOldFiles();
    if (options_.readOnly)
        logMessage(defaultLog(), logLevelWarning, "Readonly mode is not yet completly supported in this version.");
    return true;
}

// With seeds in use, a seed path and a state, and outside read-only mode, the folder is synced
// from its archive. Otherwise it is just looked for, and made if the caller allows it. The result
// says whether the folder is there.
bool TAppEnv::ensureFolder(const char* title, const TString& folder, bool create, const TString& seed,
                           TSeedSyncState* state) {
    TLogWriter log(logLevelProgress, TLogWriter::closeWithResult, std::string(title));
    const std::string where = shown(folder);
    if (options_.useSeeds && !seed.isEmpty() && !options_.readOnly && state) {
        syncToSeed(log, seed, folder, *state);
        // Sync errors have been logged by now and do not fail the check; an existing folder is
        // enough.
        return folderExists(folder);
    }
    if (folderExists(folder)) {
        logIf(&log, logLevelInfo, "Found at \"%s\".", where.c_str());
        return true;
    }
    // Read-only mode creates nothing, so a missing folder then ends in the warning below.
    if (create && !options_.readOnly) {
        if (folder.makeFolders(true)) {
            logIf(&log, logLevelInfo, "Created at \"%s\".", where.c_str());
            return true;
        }
        logMessage(&log, logLevelError, "Could not enforce existence of \"%s\".", where.c_str());
        return false;
    }
    logMessage(&log, logLevelWarning, "\"%s\" not available.", where.c_str());
    return false;
}

// Walks the archive once, writing missing files and, in a full update, replacing existing ones;
// then deletes the unwanted files and the folders they may have emptied. Single failures are
// counted and the work goes on, so the result is true only if none occurred.
bool TAppEnv::syncToSeed(TLogWriter& log, const TString& seed, const TString& folder, TSeedSyncState& state) {
    const std::string where = shown(folder), archivePath = shown(seed);
    state.checkNeeded(seed, folder);
    if (!state.syncNeeded()) {
        logIf(&log, logLevelInfo, "Found at \"%s\".", where.c_str());
        return true;
    }
    // The pushed name must be popped on each way out from here on, including the two early
    // returns.
    log.pushName("Syncing to seed");
    logIf(&log, logLevelInfo, "Target location \"%s\".", where.c_str());
    logIf(&log, logLevelInfo, "Syncing with \"%s\".", archivePath.c_str());

    if (!pathExists(seed)) {
        logMessage(&log, logLevelError, "Could not find \"%s\".", archivePath.c_str());
        log.popName();
        return false;
    }
    TZipArchive archive;
    if (archive.open(seed.toUtf8()) != TZipArchive::zoOpened) {
        logMessage(&log, logLevelError, "Could not open or read from file \"%s\".", archivePath.c_str());
        log.popName();
        return false;
    }

    int files = 0, restored = 0, updated = 0, deleted = 0, errors = 0;
    // The lists fill while the members are walked, so the excludes affect only members that come
    // after their entry; it has to precede the files it protects.
    TStringList excludes, unwanted;
    for (const TZipMember& member : archive.members()) {
        if (member.isFolder())
            continue;
        // The count includes the two control entries but not folders.
        ++files;
        TString name(member.name, true);
        name.replaceChar(u'/', u'\\');
        std::string data;
        // Unpacking is put off until a member is really needed, so files that stay untouched cost
        // no reading. A failure is logged and counted in here; callers must not count it again.
        auto readEntry = [&] {
            std::string stored;
            if (archive.readStored(member, stored) && TZipArchive::unpack(member, stored, data))
                return true;
            logMessage(&log, logLevelError, "Could not read \"%s\" from \"%s\".", member.name.c_str(),
                       archivePath.c_str());
            ++errors;
            return false;
        };
        if (name == TString(excludesEntry)) {
            // With ignoreExcludes set the list stays empty, so a full update then overwrites the
            // protected files too.
            if (!state.ignoreExcludes && readEntry())
                loadControlList(excludes, data);
            continue;
        }
        if (name == TString(unwantedEntry)) {
            if (readEntry())
                loadControlList(unwanted, data);
            continue;
        }
        if (refuseOutside(log, name, folder)) {
            ++errors;
            continue;
        }
        const TString target = folder + name;
        const bool existed = pathExists(target);
        // A missing file is always written. An existing one is replaced only in a full update and
        // when not excluded: an excluded "a.txt" is left alone if present but restored if gone.
        if (existed && !(state.fullUpdate() && excludes.indexOf(name) < 0))
            continue;
        if (!readEntry())
            continue;
        const TString targetFolder = target.folderOf(true);
        if (!folderExists(targetFolder) && !targetFolder.makeFolders(true)) {
            const std::string f = shown(targetFolder);
            logMessage(&log, logLevelError, "Could not create directories \"%s\".", f.c_str());
            ++errors;
            continue;
        }
        const std::string t = shown(target);
        if (!writeWhole(target, data)) {
            logMessage(&log, logLevelError, "Could not open or write to file \"%s\".", t.c_str());
            ++errors;
        } else if (existed) {
            ++updated;
            logIf(&log, logLevelProgress, "Updated file \"%s\".", t.c_str());
        } else {
            ++restored;
            logIf(&log, logLevelProgress, "Restored file \"%s\".", t.c_str());
        }
    }

    TStringList emptied;
    // Deletion follows unpacking, so a file that is both in the archive and on this list ends up
    // deleted. Names with no file behind them are passed over, which lets the list stay in the
    // archive for good.
    for (int i = 0; i < unwanted.count(); ++i) {
        const TString& name = unwanted.at(i);
        if (name.isEmpty())
            continue;
        if (refuseOutside(log, name, folder)) {
            ++errors;
            continue;
        }
        const TString path = folder + name;
        if (!pathExists(path))
            continue;
        const std::string p = shown(path);
        if (deleteFile(path)) {
            ++deleted;
            logIf(&log, logLevelInfo, "Deleted file \"%s\".", p.c_str());
            const TString parent = path.folderOf(true);
            // The length test keeps the seeded folder itself off the list, and the lookup enters a
            // parent once however many of its files were deleted.
            if (parent.length() > folder.length() && emptied.indexOf(parent) < 0)
                emptied.add(parent);
        } else {
            logMessage(&log, logLevelError, "Could not delete \"%s\".", p.c_str());
            ++errors;
        }
    }
    for (int i = 0; i < emptied.count(); ++i) {
        const std::string p = shown(emptied.at(i));
        // Removal waits until the deletions are over, as a folder may lose several files. Only
        // direct parents are tried, and a folder that cannot be removed gives a warning without
        // raising the error count.
        if (emptied.at(i).removeFolder())
            logIf(&log, logLevelInfo, "Deleted now empty folder \"%s\".", p.c_str());
        else
            logMessage(&log, logLevelWarning, "Could not delete folder \"%s\".", p.c_str());
    }

    // The early returns for a missing or unreadable archive do not get here, so a full update
    // stays pending for the next start.
    if (state.fullUpdate())
        state.markFullUpdateDone();
    logIf(&log, logLevelInfo, "Done syncing %i files; restored %i files, updated %i files, deleted %i files, %i errors.",
          files, restored, updated, deleted, errors);
    log.popName();
    return errors == 0;
}

void TAppEnv::exchangeSeedsCfg(bool load) {
    if (!load && options_.readOnly)
        return;
    TLogWriter log(logLevelProgress, TLogWriter::closeWithResult,
                   std::string(load ? "Seed config file load" : "Seed config file save"));
    const TString path = folders_.cfgDir + TString("seeds.cfg");
    const std::string where = shown(path);
    logIf(&log, logLevelInfo, "Using file \"%s\".", where.c_str());
    TIniFile file;
    if (load) {
        // The options supply the starting values before the file is read; if it cannot be loaded,
        // the method returns with these in place and no full update on record.
        for (TSeedSyncState& s : seedStates_) {
            s.alwaysCheckAll = options_.seedDefaults.alwaysCheckAll;
            s.ignoreExcludes = options_.seedDefaults.ignoreExcludes;
            s.lastFullUpdate = 0;
            s.clearFound();
        }
        if (!file.loadFromFile(path)) {
            logMessage(&log, logLevelError, "Could not open or read from file.");
            return;
        }
    }
    // Each folder has its own group, named by seedFolders. A save starts from an empty file
    // object, so it must write all of them.
    for (int i = 0; i < seedFolderCount; ++i)
        seedStates_[i].stateIO(load, file.getKeyGroup(TString(seedFolders[i].group))->store);
    if (!load && !file.saveToFile(path, "\r\n"))
        logMessage(&log, logLevelError, "Could not open or write to file.");
}
