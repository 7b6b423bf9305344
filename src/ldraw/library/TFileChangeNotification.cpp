/*
 * Builds the notifications that carry either an outside change or a scheduled reaction, and
 * collects the reactions added by subscribers, marking the notification handled when one claims
 * it.
 */
#include "ldraw/library/TFileChangeNotification.h"

const char* TFileChangeNotification::changeKindName(int changeKind) {
    static const char* const names[] = {"create", "change", "rename", "attrib", "scheduled"};
    // The range check guards the table, whose order must match the constants from fcCreate 0 to
    // fcScheduled 4.
    return changeKind >= 0 && changeKind <= fcScheduled ? names[changeKind] : "unknown";
}

// An empty path is not looked up and counts as no folder.
TFileChangeNotification::TFileChangeNotification(int kind, int changeKind, const TString& path)
    : TFileChangeNotification(kind, changeKind, path, !path.isEmpty() && folderExists(path)) {}

TFileChangeNotification::TFileChangeNotification(int kind, int changeKind, const TString& path, bool isFolder)
    : TAppNotification(kind), changeKind_(changeKind), path_(path), isFolder_(isFolder) {}

TFileChangeNotification::TFileChangeNotification(int kind, TFileChangeReaction* scheduled)
    : TAppNotification(kind), changeKind_(fcScheduled), scheduled_(scheduled), isFolder_(false) {}

void TFileChangeNotification::addReaction(TFileChangeReaction* reaction, bool claim) {
    if (!reaction)
        return;
    reactions_.add(reaction);
    if (claim)
        setHandled();
}
