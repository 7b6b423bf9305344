/*
 * Holds the shared pointer to the installed group book and translates special group names into
 * their keys.
 */
#include "ldraw/model/TLDGroupLink.h"

#include <atomic>

namespace {

std::atomic<TLDGroupBook*> groupBook{nullptr};

}  // namespace

// The order must follow TLDSpecialGroup, since specialGroupOf casts the index: "springStart" at 2
// becomes sgSpringStart.
const char* const specialGroupNames[specialGroupCount] = {"pathStart", "pathEnd", "springStart", "springEnd"};

TLDSpecialGroup specialGroupOf(const TString& name) {
    for (int key = 0; key < specialGroupCount; ++key)
        if (name.equals(TString(specialGroupNames[key]), true))
            return TLDSpecialGroup(key);
    return sgNone;
}

namespace ldservices {

TLDGroupBook* groups() { return groupBook.load(std::memory_order_acquire); }
void setGroups(TLDGroupBook* book) { groupBook.store(book, std::memory_order_release); }

}  // namespace ldservices
