/*
 * Settles which official library a start uses and rewrites the list of search paths to match. The
 * library named for the start is tried first, then the configured official entries, and the user
 * is asked last. The state found by checkLibraryLocation drives both that choice and the wording
 * of the messages. A named or chosen library enters the list through replaceOfficialLibrary; on
 * the other routes the list stays as it was.
 */
#include "app/TAppLifecycleLibrary.h"

#include "foundation/TLogManager.h"
#include "ldraw/library/LibraryPaths.h"
#include "ldraw/library/TLDSearchPathEntry.h"
#include "ldraw/library/TLDZipLibrary.h"
#include "ldraw/library/TLDrawManager.h"

TLibraryState checkLibraryLocation(const TString& path) {
    if (path.isEmpty() || !pathExists(path))
        return TLibraryState::missing;
    if (folderExists(path))
        return TLDrawManager::isLibraryRoot(path) ? TLibraryState::usable : TLibraryState::notLibrary;
    const TLDZipLibrary probe(path, nullptr);
    if (!probe.isOpen())
        return TLibraryState::unreadableArchive;
    // An archive that opens but is empty or has no library root counts as notLibrary, so the user
    // reads about missing folders and not about damage.
    return probe.entryCount() > 0 && probe.rootFound() ? TLibraryState::usable : TLibraryState::notLibrary;
}

std::string libraryProblem(TLibraryState state, const TString& path) {
    const std::string shown = "\"" + ldlib::shownPath(path) + "\"";
    switch (state) {
        case TLibraryState::usable: break;
        case TLibraryState::missing: return "The LDraw library " + shown + " does not exist.";
        case TLibraryState::notLibrary:
            return "This is not a valid LDraw library: " + shown + " holds no \"parts\" and \"p\" folders.";
        case TLibraryState::unreadableArchive:
            return "The LDraw library " + shown + " cannot be opened: it is not a zip archive or it is damaged.";
    }
    return std::string();
}

bool hasUsableOfficialLibrary(const TLDSearchPathEntryList& locations) {
    for (int i = 0; i < locations.count(); ++i)
        if (locations.at(i).type == TLDSearchPathEntry::sptOfficial &&
            checkLibraryLocation(locations.at(i).path) == TLibraryState::usable)
            return true;
    return false;
}

// With official A, other B and official C, replacing by D gives D, B: the first official place is
// reused and later official entries are dropped.
void replaceOfficialLibrary(TLDSearchPathEntryList& locations, const TString& path) {
    TLDSearchPathEntryList kept;
    TLDSearchPathEntry official(TLDSearchPathEntry::sptOfficial, path, TString());
    // The entry already configured for that library keeps its shadow setting.
    for (int i = 0; i < locations.count(); ++i)
        if (locations.at(i).type == TLDSearchPathEntry::sptOfficial && locations.at(i).path.equals(official.path, true))
            official = locations.at(i);
    bool placed = false;
    for (int i = 0; i < locations.count(); ++i) {
        if (locations.at(i).type != TLDSearchPathEntry::sptOfficial) {
            kept.add(locations.at(i));
        } else if (!placed) {
            kept.add(official);
            placed = true;
        }
    }
    // Reached when the list has no official entry: the new one goes to the front and the others
    // follow in their old order.
    if (!placed) {
        locations.assign(kept);
        kept.clear();
        kept.add(official);
        for (int i = 0; i < locations.count(); ++i)
            kept.add(locations.at(i));
    }
    locations.assign(kept);
}

namespace {

TString firstOfficial(const TLDSearchPathEntryList& locations) {
    for (int i = 0; i < locations.count(); ++i)
        if (locations.at(i).type == TLDSearchPathEntry::sptOfficial)
            return locations.at(i).path;
    return TString();
}

}  // namespace

void settleMainLibrary(TLDSearchPathEntryList& locations, const TMainLibraryStart& start, TLogSink* log) {
    auto tell = [&](const std::string& text) {
        logText(log, logLevelWarning, text);
        if (start.tell)
            start.tell(text);
    };
    // A named library that cannot be used causes a message but no return, so the configured
    // entries still get their chance.
    if (!start.named.isEmpty()) {
        const TLibraryState state = checkLibraryLocation(start.named);
        if (state == TLibraryState::usable) {
            logMessage(log, logLevelProgress, "Using the LDraw library \"%s\" named by %s.",
                       ldlib::shownPath(start.named).c_str(), start.namedBy.c_str());
            replaceOfficialLibrary(locations, start.named);
            return;
        }
        tell(libraryProblem(state, start.named) + " It was named by " + start.namedBy + " and is not used.");
    }
    // One usable official entry is enough to end here, even when it is not the first.
    if (locations.count() == 0 || hasUsableOfficialLibrary(locations))
        return;
    // An empty result means no official entry or one with an empty path; both get the text without
    // a path.
    const TString configured = firstOfficial(locations);
    tell(configured.isEmpty()
             ? std::string("No official LDraw library is set up. Please locate it.")
             : "The official LDraw library \"" + ldlib::shownPath(configured) +
                   "\" cannot be opened. Please locate it.");
    const TString chosen = askForMainLibrary(start.setup, start.questions, log);
    if (chosen.isEmpty())
        return;  // the configured entries stay as they were
    logMessage(log, logLevelProgress, "Using \"%s\".", ldlib::shownPath(chosen).c_str());
    replaceOfficialLibrary(locations, chosen);
}
