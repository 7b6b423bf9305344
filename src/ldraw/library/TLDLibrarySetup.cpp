/*
 * Settles which library locations the program works with when it starts. The user is asked for a
 * main library only while the list of locations is empty; the donors folder and the default shadow
 * archive are then applied to whatever the list holds. The manager's method runs this on its own
 * locations and rebuilds the search list from the result. Folder paths are closed with a backslash
 * before names are appended to them.
 */
#include "ldraw/library/TLDLibrarySetup.h"

#include "foundation/TLogManager.h"
#include "ldraw/library/LibraryPaths.h"
#include "ldraw/library/TLDSearchPathEntry.h"
#include "ldraw/library/TLDrawManager.h"
#include "ldraw/library/TLibraryQuestions.h"

TString askForMainLibrary(const TLDSetupEnv& env, TLibraryQuestions* questions, TLogSink* log) {
    const TString caption("Please locate your main (official) LDraw library");
    TString start = env.startFolder;
    // The loop is left only by a return inside it; without anyone to ask it is skipped and the
    // answer is empty, as after a cancel.
    while (questions) {
        TString folder;
        if (!questions->selectFolder(start, caption, folder))
            return TString();
        if (folder.last() != u'\\')
            folder += u'\\';
        const bool unpacked = TLDrawManager::isLibraryRoot(folder);
        TString zipName = env.libZip;
        const bool zipped = !zipName.isEmpty() && ldlib::matchNameBelow(folder, zipName, true);
        logMessage(log, logLevelProgress, "User selected \"%s\"", ldlib::shownPath(folder).c_str());
        logMessage(log, logLevelInfo, unpacked ? "Folder seems to contain an unpacked library."
                                               : "Folder doesn't seem to contain an unpacked library.");
        if (zipped) {
            logMessage(log, logLevelInfo, "Folder contains zipped library \"%s\".", zipName.toUtf8().c_str());
            // The question comes up only when the folder holds both forms. Declining it answers
            // the folder itself, while a folder with just the archive answers the archive's path
            // without asking.
            const bool useZip =
                !unpacked || questions->confirm(TString("Confirm"),
                                                TString("The given folder contains both a zipped and an unzipped "
                                                        "library, use the zipped one?"),
                                                false) == caYes;
            return useZip ? folder + zipName : folder;
        }
        logMessage(log, logLevelInfo, "Folder does not contain a (known) zipped library.");
        if (unpacked ||
            questions->confirm(TString("Confirm"), TString("This is not a valid LDraw library, use it anyway?"),
                               false) == caYes)
            return folder;
        // The refused folder's parent path becomes the start of the next folder question.
        start = folder.parentPath(1);
        if (!start.isEmpty() && start.last() != u'\\')
            start += u'\\';
    }
    return TString();
}

void locateMainLibrary(TLDSearchPathEntryList& locations, const TLDSetupEnv& env, TLibraryQuestions* questions,
                       TLogSink* log) {
    if (locations.count() == 0) {
        logMessage(log, logLevelWarning, "No LDraw search paths known, will ask for official library location.");
        const TString chosen = askForMainLibrary(env, questions, log);
        // A cancelled question leaves the list empty, and the steps below still run.
        if (!chosen.isEmpty()) {
            logMessage(log, logLevelProgress, "Using \"%s\".", ldlib::shownPath(chosen).c_str());
            locations.add(TLDSearchPathEntry(TLDSearchPathEntry::sptOfficial, chosen, TString()));
        }
    }
    TString donors = env.donorsDir;
    if (!donors.isEmpty() && folderExists(donors)) {
        if (donors.last() != u'\\')
            donors += u'\\';
        // The uniqueness test keeps a donors folder that is already configured from being entered
        // a second time.
        if (locations.isUniquePath(donors, true, -1))
            locations.add(TLDSearchPathEntry(TLDSearchPathEntry::sptDonors, donors, TString()));
    }
    TString shadowDir = env.shadowDir;
    if (!shadowDir.isEmpty() && shadowDir.last() != u'\\')
        shadowDir += u'\\';
    const TString shadow = shadowDir + env.libCSL;
    // The shadow must be an existing file; a folder of that name is passed over. This step comes
    // last so that locations added above are offered the default too.
    if (!shadowDir.isEmpty() && !env.libCSL.isEmpty() && pathExists(shadow) && !folderExists(shadow))
        for (int i = 0; i < locations.count(); ++i)
            locations.at(i).assignDefaultShadow(shadow, TLDSearchPathEntry::sptOfficial);
}

// The leading :: selects the free function, which this method's own name would otherwise hide. The
// search list is rebuilt afterwards even when no location was added.
void TLDrawManager::locateMainLibrary(TLogSink* log) {
    ::locateMainLibrary(locations_, env_.setup, links_.questions, log);
    rebuildSearchList(log);
}
