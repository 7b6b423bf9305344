/*
 * Gives the effective user's id and looks up the matching login name, with the environment as
 * second choice.
 */
#include "foundation/platform/UserIdentity.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace zplat {

unsigned effectiveUserId() { return static_cast<unsigned>(::geteuid()); }

std::string loginName() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it knows no limit; 16384 bytes serve then.
    std::vector<char> buffer(static_cast<size_t>(size > 0 ? size : 16384));
    passwd entry;
    passwd* found = nullptr;
    // A user without an entry yields 0 with found null, so both are tested. The name points into
    // buffer and is copied on return.
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name &&
        found->pw_name[0])
        return found->pw_name;
    const char* user = std::getenv("USER");
    return user ? std::string(user) : std::string();
}

}  // namespace zplat
