#include "app/TAppNotification.h"

#include <atomic>

namespace {
std::atomic<TOpenSessions*> gOpenSessions{nullptr};
}

TOpenSessions* openSessions() { return gOpenSessions.load(std::memory_order_acquire); }
void setOpenSessions(TOpenSessions* sessions) { gOpenSessions.store(sessions, std::memory_order_release); }

const char* TFileChangeNotification::changeKindName(int changeKind) {
    static const char* const names[] = {"create", "change", "rename", "attrib", "scheduled"};
    return changeKind >= 0 && changeKind <= fcScheduled ? names[changeKind] : "unknown";
}

TFileChangeNotification::TFileChangeNotification(int kind, int changeKind, const TString& path)
    : TAppNotification(kind), changeKind(changeKind), path(path), isFolder(!path.isEmpty() && folderExists(path)) {}

void TFileChangeNotification::addReaction(TFileChangeReaction* reaction, bool claim) {
    if (!reaction)
        return;
    reactions.add(reaction);
    if (claim)
        handled = true;
}

bool TSessionNotification::isValid() {
    const TOpenSessions* open = openSessions();
    if (session && !(open && open->isOpenSession(session)))
        session = nullptr;
    if (other && !(open && open->isOpenSession(other)))
        other = nullptr;
    return true;
}
