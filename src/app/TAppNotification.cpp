/*
 * Publishes one unowned global pointer; release and acquire make the object's earlier writes
 * visible to readers.
 */
#include "app/TAppNotification.h"

#include <atomic>

namespace {
std::atomic<TOpenSessions*> gOpenSessions{nullptr};
}

TOpenSessions* openSessions() { return gOpenSessions.load(std::memory_order_acquire); }
void setOpenSessions(TOpenSessions* sessions) { gOpenSessions.store(sessions, std::memory_order_release); }
