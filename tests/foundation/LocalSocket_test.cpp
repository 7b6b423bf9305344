// The hand-over's place on disk: the private folder, what lies at a socket path, whether a
// lock is held, and the peer credentials of a connection.
#include "foundation/platform/LocalSocket.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "foundation/platform/UserIdentity.h"
#include "support/TestSupport.h"

namespace {

using zplat::LockState;
using zplat::SocketState;

// Looks at the node itself without following a link. A missing path gives 0, which no test here
// expects, so it fails the comparison.
unsigned modeOf(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// A socket bound at path; listening or closed again (which leaves the file behind).
void bindSocket(const std::string& path, bool keepListening, int& fd) {
    // The descriptor is handed back through a parameter because the ASSERT macros return without a
    // value and so need a void function. The caller closes it if it was left listening; otherwise
    // it is -1.
    fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(fd, 4), 0);
    if (!keepListening) {
        ::close(fd);
        fd = -1;
    }
}

// Sets an environment variable, or removes it when value is null, and puts the earlier state back
// at the end of the scope. The environment belongs to the whole process, so without this a test
// would change what later ones see.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The text is copied because the pointer from getenv may no longer be valid once the
        // variable is changed.
        const char* old = std::getenv(name);
        if (old)
            old_ = std::make_unique<std::string>(old);
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name has to outlive the object; the tests pass literals.
    const char* name_;
    // Null means the variable was not set, which differs from set but empty: the destructor
    // removes it in the first case and restores "" in the second.
    std::unique_ptr<std::string> old_;
};

TEST(LocalSocket, PrivateFolderIsMadeOrClosedAndOnlyARealFolderOfOursCounts) {
    zarvo_test::TempDir tmp;
    std::string error;
    const std::string made = tmp.file("made");
    EXPECT_TRUE(zplat::ensurePrivateFolder(made, error)) << error;
    EXPECT_EQ(modeOf(made), 0700u);

    const std::string open = tmp.file("open");
    ASSERT_EQ(::mkdir(open.c_str(), 0755), 0);
    EXPECT_TRUE(zplat::ensurePrivateFolder(open, error)) << error;
    // An existing folder that is too open is narrowed from 0755 to 0700 and not refused.
    EXPECT_EQ(modeOf(open), 0700u);

    // The link leads to the folder accepted above, so the refusal can only come from its being a
    // link.
    const std::string link = tmp.file("link");
    ASSERT_EQ(::symlink(made.c_str(), link.c_str()), 0);
    EXPECT_FALSE(zplat::ensurePrivateFolder(link, error));
    EXPECT_NE(error.find("not a folder"), std::string::npos) << error;

    const std::string file = tmp.file("file");
    ASSERT_TRUE(zarvo_test::writeBytes(file, "x"));
    EXPECT_FALSE(zplat::ensurePrivateFolder(file, error));
    EXPECT_FALSE(zplat::ensurePrivateFolder("relative", error));
    // Only the last part of a path is created; missing parents make it fail.
    EXPECT_FALSE(zplat::ensurePrivateFolder(tmp.file("no/such/parent"), error));
}

TEST(LocalSocket, RuntimeFolderUsesAPrivateXdgRuntimeDirElseTheTemporaryFolder) {
    zarvo_test::TempDir tmp;
    const std::string runtime = tmp.file("runtime");
    ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
    const std::string shared = tmp.file("shared");
    ASSERT_EQ(::mkdir(shared.c_str(), 0755), 0);
    // The mode given to mkdir is reduced by the umask: under 077 the folder would come out as 0700
    // and count as private, so chmod sets 0755 exactly.
    ASSERT_EQ(::chmod(shared.c_str(), 0755), 0);
    const std::string uid = std::to_string(zplat::effectiveUserId());
    std::string error;
    {
        ScopedEnv r("XDG_RUNTIME_DIR", runtime.c_str());
        ScopedEnv t("TMPDIR", tmp.path().c_str());
        // Inside a private runtime folder the plain name is enough; the fallback below adds the
        // user id, because several users may share one temporary folder.
        EXPECT_EQ(zplat::privateRuntimeFolder("prog", error), runtime + "/prog");
        EXPECT_EQ(modeOf(runtime + "/prog"), 0700u);
    }
    {
        // A runtime folder others may enter is not trusted.
        ScopedEnv r("XDG_RUNTIME_DIR", shared.c_str());
        ScopedEnv t("TMPDIR", tmp.path().c_str());
        EXPECT_EQ(zplat::privateRuntimeFolder("prog", error), tmp.path() + "/prog-" + uid);
    }
    {
        ScopedEnv r("XDG_RUNTIME_DIR", nullptr);
        ScopedEnv t("TMPDIR", tmp.path().c_str());
        EXPECT_EQ(zplat::privateRuntimeFolder("prog", error), tmp.path() + "/prog-" + uid);
        EXPECT_EQ(modeOf(tmp.path() + "/prog-" + uid), 0700u);
    }
}

TEST(LocalSocket, ProbeTellsListeningFromStaleSockets) {
    zarvo_test::TempDir tmp;
    const std::string path = tmp.file("s.sock");
    EXPECT_EQ(zplat::probeLocalSocket(path), SocketState::absent);
    int fd = -1;
    bindSocket(path, true, fd);
    EXPECT_EQ(zplat::probeLocalSocket(path), SocketState::listening);
    ::close(fd);
    // Closing the descriptor does not remove the file, so the path still exists but a connection
    // to it is refused.
    EXPECT_EQ(zplat::probeLocalSocket(path), SocketState::stale);

    const std::string file = tmp.file("plain");
    ASSERT_TRUE(zarvo_test::writeBytes(file, "x"));
    EXPECT_EQ(zplat::probeLocalSocket(file), SocketState::notASocket);
}

TEST(LocalSocket, LockProbeSeesALockOfAnotherProcess) {
    zarvo_test::TempDir tmp;
    const std::string path = tmp.file("x.lock");
    EXPECT_EQ(zplat::probeLockFile(path), LockState::absent);
    ASSERT_TRUE(zarvo_test::writeBytes(path, "1234\n"));
    EXPECT_EQ(zplat::probeLockFile(path), LockState::free);

    // One pipe tells the parent that the child has tried the lock, the other keeps the child alive
    // until the parent has probed it.
    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    // A second process is needed because a lockf lock belongs to a process and never conflicts
    // with requests from its owner.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int fd = ::open(path.c_str(), O_RDWR);
        // F_TLOCK returns at once instead of waiting, so a failure reaches the parent as 'n' and
        // does not hang the test.
        const bool locked = fd >= 0 && ::lockf(fd, F_TLOCK, 0) == 0;
        char c = locked ? 'y' : 'n';
        (void)!::write(ready[1], &c, 1);
        (void)!::read(done[0], &c, 1);
        ::_exit(0);
    }
    char c = 0;
    // Blocks until the child has reported, so the probe below cannot run before the lock is taken.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    EXPECT_EQ(c, 'y');
    EXPECT_EQ(zplat::probeLockFile(path), LockState::held);
    (void)!::write(done[1], "x", 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The system drops the lock when the child ends, and waiting for the child first makes sure
    // that this has happened. The file itself remains, hence free and not absent.
    EXPECT_EQ(zplat::probeLockFile(path), LockState::free);
    for (int fd : {ready[0], ready[1], done[0], done[1]})
        ::close(fd);
}

TEST(LocalSocket, PeerCredentialsAdmitOnlyTheExpectedUser) {
    int pair[2];
    // Both ends are made by this process, so the peer's user is our own.
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    // Starts with an arbitrary value, so that the comparison below shows the call filled it in.
    unsigned uid = 12345;
    ASSERT_TRUE(zplat::socketPeerUid(pair[0], uid));
    const unsigned self = zplat::effectiveUserId();
    EXPECT_EQ(uid, self);
    EXPECT_TRUE(zplat::peerIsUser(pair[0], self));
    EXPECT_FALSE(zplat::peerIsUser(pair[0], self + 1));  // as if the peer ran as someone else
    // An invalid descriptor has to give a plain no, as does the ordinary file further down.
    EXPECT_FALSE(zplat::peerIsUser(-1, self));
    ::close(pair[0]);
    ::close(pair[1]);

    // Not a socket: no credentials, never admitted.
    zarvo_test::TempDir tmp;
    ASSERT_TRUE(zarvo_test::writeBytes(tmp.file("f"), "x"));
    const int fd = ::open(tmp.file("f").c_str(), O_RDONLY);
    EXPECT_FALSE(zplat::peerIsUser(fd, self));
    ::close(fd);
}

TEST(UserIdentity, LoginNameComesFromThePasswordDatabaseElseUser) {
    const std::string name = zplat::loginName();
    // Under a uid without an entry the name falls back to $USER.
    if (name.empty()) {
        // An empty name is acceptable only if there was no $USER to fall back to.
        EXPECT_EQ(std::getenv("USER"), nullptr);
    }
    ScopedEnv user("USER", "someone-else");
    const std::string again = zplat::loginName();
    // A name from the password database must not change with $USER. If the first call found none,
    // the second has to return the value just set.
    EXPECT_TRUE(again == name || (name.empty() && again == "someone-else")) << again;
}

}  // namespace
