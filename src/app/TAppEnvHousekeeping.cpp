// Start-up housekeeping: old log files beyond the kept count, and files of older versions
// moved once to their places in the configuration folder.
#include "app/TAppEnv.h"
#include "foundation/TDirScanner.h"
#include "foundation/TLogManager.h"
#include "ldraw/library/LibraryPaths.h"

// The flag picks between the place in the older data folder and the one in the configuration
// folder; the five getters below follow the same pattern, and moveOldFiles asks each for both
// paths.
TString TAppEnv::getColorBinFavFile(bool old) const {
    return old ? folders_.colorBinDir + TString("favorites.inf") : folders_.cfgDir + TString("colorBin.fav");
}
TString TAppEnv::getColorBinHisFile(bool old) const {
    return old ? folders_.colorBinDir + TString("history.inf") : folders_.cfgDir + TString("colorBin.his");
}
TString TAppEnv::getPartsInvFile(bool old) const {
    return old ? folders_.partBinDir + TString("inventory.inf") : folders_.cfgDir + TString("parts.inv");
}
TString TAppEnv::getPartBinGroupsFile(bool old) const {
    return old ? folders_.partBinDir + TString("groups.inf") : folders_.cfgDir + TString("partBinGroups.inf");
}
TString TAppEnv::getPartBinFavFile(bool old) const {
    return old ? folders_.partBinDir + TString("favorites.inf") : folders_.cfgDir + TString("partBin.fav");
}
TString TAppEnv::getPartBinHisFile(bool old) const {
    return old ? folders_.partBinDir + TString("history.inf") : folders_.cfgDir + TString("partBin.his");
}

void TAppEnv::cleanupLogs() {
    // A kept count of zero or less turns the cleanup off, so no log is deleted.
    if (settings_.keepCount <= 0)
        return;
    TLogWriter log(logLevelProgress, TLogWriter::closeWithResult, std::string("Old log file cleanup."));
    TStringList logs;
    TDirIterator it(folders_.logDir, true, false);
    if (it.first())
        for (bool ok = it.valid; ok; ok = it.next())
            if (it.name.startsWith("logFile-") && it.name.fileExt(0, true) == TString(".txt"))
                logs.add(folders_.logDir + it.name);
    // The log file the manager is using leaves the list, so it cannot be deleted here; the loop
    // below still leaves room for it in the count.
    if (const TLogManager* lm = logManager())
        if (const int current = logs.indexOf(TString(lm->path(), true)); current >= 0)
            logs.removeAt(current);
    // Deletion starts at the front of the sorted list, so which logs survive depends on how their
    // names sort.
    logs.sort();
    int removed = 0;
    // With a kept count of 3 and five logs besides the current one, three are deleted; the two
    // left and the current one make 3.
    while (logs.count() > 0 && logs.count() >= settings_.keepCount) {
        if (deleteFile(logs.at(0))) {
            ++removed;
        } else {
            const std::string p = ldlib::shownPath(logs.at(0));
            logMessage(&log, logLevelError, "Could not delete \"%s\".", p.c_str());
        }
        // The entry goes even when its file could not be deleted; otherwise the loop would try the
        // same file forever.
        logs.removeAt(0);
    }
    logIf(&log, logLevelInfo, "removed %i files.", removed);
}

bool TAppEnv::moveFile(const TString& oldPath, const TString& newPath) {
    // A file already at the new place is not overwritten, and a missing old file counts as
    // success, so repeating this at a later start does no harm.
    if (pathExists(newPath) || !pathExists(oldPath))
        return true;
    const std::string from = ldlib::shownPath(oldPath), to = ldlib::shownPath(newPath);
    TLogWriter log(logLevelProgress, TLogWriter::closeWithResult, "Moving file \"%s\"", from.c_str());
    // The leading colons select the global function; without them the method would call itself.
    if (!::moveFile(oldPath, newPath)) {
        logMessage(&log, logLevelError, "Could not move file to \"%s\".", to.c_str());
        return false;
    }
    logIf(&log, logLevelInfo, "File moved to \"%s\"", to.c_str());
    return true;
}

void TAppEnv::moveOldFiles() {
    TString (TAppEnv::*const getters[])(bool) const = {
        &TAppEnv::getColorBinFavFile, &TAppEnv::getColorBinHisFile,  &TAppEnv::getPartsInvFile,
        &TAppEnv::getPartBinGroupsFile, &TAppEnv::getPartBinFavFile, &TAppEnv::getPartBinHisFile};
    // The result is ignored on purpose of the loop: one failed move is logged by moveFile and the
    // remaining files still get their turn.
    for (auto get : getters)
        moveFile((this->*get)(true), (this->*get)(false));
}
