#include "app/TAppNotification.h"

#include <atomic>

namespace {
std::atomic<TOpenSessions*> gOpenSessions{nullptr};
}

TOpenSessions* openSessions() { return gOpenSessions.load(std::memory_order_acquire); }
void setOpenSessions(TOpenSessions* sessions) { gOpenSessions.store(sessions, std::memory_order_release); }

bool TSessionNotification::isValid() {
    const TOpenSessions* open = openSessions();
    TSessionNotice& p = payload();
    if (p.session && !(open && open->isOpenSession(p.session)))
        p.session = nullptr;
    if (p.other && !(open && open->isOpenSession(p.other)))
        p.other = nullptr;
    return true;
}
