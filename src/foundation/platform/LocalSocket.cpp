/*
 * Picks a folder that belongs to the effective user alone, and probes the sockets, lock files and
 * peers used there. privateRuntimeFolder chooses the path and hands it to ensurePrivateFolder,
 * which creates or tightens it and has the last word. The two probes only look: they neither
 * remove a stale socket nor take a lock. Where they cannot tell, they mostly lean towards "in
 * use", so that a caller does not clear away something that is still alive.
 */
#include "foundation/platform/LocalSocket.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace zplat {

namespace {

bool isAbsoluteDir(const char* path) {
    struct stat st;
    return path && path[0] == '/' && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// The runtime base only counts when it is the user's own and closed to others, as the XDG
// base folder rules promise.
bool isPrivateBase(const char* path) {
    struct stat st;
    return path && path[0] == '/' && ::lstat(path, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}

std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

}  // namespace

bool ensurePrivateFolder(const std::string& folder, std::string& error) {
    if (folder.empty() || folder[0] != '/') {
        error = "\"" + folder + "\" is not an absolute folder";
        return false;
    }
    // EEXIST is no failure here: whatever already lies at the path goes through the same checks as
    // a new folder. Parents are not created, so a missing one ends here.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "could not create \"" + folder + "\": " + std::strerror(errno);
        return false;
    }
    struct stat st;
    // lstat, not stat: a link to a folder then shows as a link and fails the S_ISDIR test below.
    if (::lstat(folder.c_str(), &st) != 0) {
        error = "could not read \"" + folder + "\": " + std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        error = "\"" + folder + "\" is not a folder";
        return false;
    }
    if (st.st_uid != ::geteuid()) {
        error = "\"" + folder + "\" belongs to another user";
        return false;
    }
    // Reached for an older folder with, say, mode 0755, and also for a new one when the umask took
    // away owner bits. It comes after the owner test, so another user's folder is never changed.
    if ((st.st_mode & 0777) != 0700 && ::chmod(folder.c_str(), 0700) != 0) {
        error = "could not restrict \"" + folder + "\" to its owner: " + std::strerror(errno);
        return false;
    }
    return true;
}

std::string privateRuntimeFolder(const std::string& program, std::string& error) {
    std::string folder;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (isPrivateBase(runtime)) {
        folder = withoutTrailingSlash(runtime) + "/" + program;
    } else {
        const char* tmp = std::getenv("TMPDIR");
        const std::string base = isAbsoluteDir(tmp) ? withoutTrailingSlash(tmp) : std::string("/tmp");
        // The user id keeps users apart in a shared base: TMPDIR "/var/tmp/", program "app" and
        // user 1000 give "/var/tmp/app-1000". A base of "/" is emptied first, or the path would
        // begin with two slashes.
        folder = (base == "/" ? std::string() : base) + "/" + program + "-" + std::to_string(::geteuid());
    }
    if (!ensurePrivateFolder(folder, error))
        return std::string();
    return folder;
}

size_t maxSocketPathLength() { return sizeof(sockaddr_un::sun_path) - 1; }

SocketState probeLocalSocket(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return errno == ENOENT ? SocketState::absent : SocketState::notASocket;
    if (!S_ISSOCK(st.st_mode))
        return SocketState::notASocket;
    // Must come before the memcpy below, which does no check of its own. The limit leaves one byte
    // of sun_path for the zero byte that memset puts there.
    if (path.size() > maxSocketPathLength())
        return SocketState::notASocket;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return SocketState::listening;  // cannot tell: leave it alone
    sockaddr_un addr;
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.data(), path.size());
    const int rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    // Kept before close(), which may overwrite errno.
    const int err = errno;
    ::close(fd);
    if (rc == 0)
        return SocketState::listening;
    // ECONNREFUSED means the file has no listener behind it; ENOENT means it vanished after the
    // lstat. Other errors, such as missing permission, prove nothing and count as listening.
    return err == ECONNREFUSED || err == ENOENT ? SocketState::stale : SocketState::listening;
}

// For a process that does not hold the lock itself: F_GETLK does not report the caller's own
// locks, and closing a descriptor of the file releases them.
LockState probeLockFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return errno == ENOENT ? LockState::absent : LockState::held;
    struct flock lock;
    std::memset(&lock, 0, sizeof lock);
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // Takes no lock, only asks whether a write lock on the whole file (l_len 0 reaches to its end)
    // could be had. If so, the kernel sets l_type to F_UNLCK; otherwise it describes the lock in
    // the way.
    const int rc = ::fcntl(fd, F_GETLK, &lock);
    ::close(fd);
    if (rc != 0)
        return LockState::held;
    return lock.l_type == F_UNLCK ? LockState::free : LockState::held;
}

bool socketPeerUid(int fd, unsigned& uid) {
    ucred cred;
    socklen_t size = sizeof cred;
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 || size != sizeof cred)
        return false;
    uid = static_cast<unsigned>(cred.uid);
    return true;
}

bool peerIsUser(int fd, unsigned expectedUid) {
    unsigned uid = 0;
    // The result of socketPeerUid is tested first: after a failure uid is still 0 and would match
    // an expected root user.
    return socketPeerUid(fd, uid) && uid == expectedUid;
}

}  // namespace zplat
