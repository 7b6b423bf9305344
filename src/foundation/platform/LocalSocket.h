// The single-instance hand-over's place on disk: a folder that only the effective user may
// enter, the Unix-domain socket in it, the lock file beside it and the credentials of a peer.
// Paths are native ("/" separated) here: they go straight to the socket layer.
#pragma once

#include <string>

namespace zplat {

// The folder for the program's sockets and locks: "<$XDG_RUNTIME_DIR>/<program>" when that
// variable names a folder of the user's own that nobody else may enter, else
// "<$TMPDIR or /tmp>/<program>-<uid>". Created with mode 0700 when missing; an existing one
// must be a real folder (no link) owned by the user, and loses any group or other access.
// "" when no such folder can be had; error then says why.
std::string privateRuntimeFolder(const std::string& program, std::string& error);
// Makes sure folder is a real folder of the effective user with mode 0700 (creating it when
// missing). False with error set otherwise.
bool ensurePrivateFolder(const std::string& folder, std::string& error);

// Longest path a Unix-domain socket address holds, in bytes.
size_t maxSocketPathLength();

// What lies at the path of a Unix-domain socket: nothing, a socket some process listens on, a
// socket nobody listens on any more (left by a process that ended), or something else.
enum class SocketState { absent, listening, stale, notASocket };
SocketState probeLocalSocket(const std::string& path);

// Whether a process holds the record lock on the file (the single-instance checker's lock).
enum class LockState { absent, held, free };
LockState probeLockFile(const std::string& path);

// The user id of the process at the other end of a connected Unix-domain socket.
bool socketPeerUid(int fd, unsigned& uid);
// True only when the socket's peer is known to run as expectedUid.
bool peerIsUser(int fd, unsigned expectedUid);

}  // namespace zplat
