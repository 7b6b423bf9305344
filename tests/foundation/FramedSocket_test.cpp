// Requests over the framed local socket: answers in order, requests split or packed in one
// write, silent and oversized clients, peers of another user. The server has a thread of its
// own, so these are thread tests.
#include "foundation/platform/FramedSocket.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/platform/UserIdentity.h"
#include "support/MemoryCap.h"
#include "support/TestSupport.h"

namespace {

using Clock = std::chrono::steady_clock;
using zplat::FramedDrop;
using zplat::FramedReply;

// Records what the server thread reports; refuses requests starting with "no".
struct Recorder : zplat::FramedServerHandler {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> requests;
    std::vector<FramedDrop> drops;

    bool onRequest(zplat::FramedContext& context, const char* data, size_t size) override {
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_EQ(data[size - 1], '\0');
        requests.push_back(std::to_string(context.index) + ":" + std::string(data, size - 1));
        changed.notify_all();
        return std::strncmp(data, "no", 2) != 0;
    }
    void onDrop(FramedDrop why) override {
        std::lock_guard<std::mutex> lock(mutex);
        drops.push_back(why);
        changed.notify_all();
    }
    bool waitDrops(size_t n, int ms = 5000) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return drops.size() >= n; });
    }
};

int rawConnect(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Reads until the server closes; the bytes it answered, or "timeout".
std::string readUntilClosed(int fd, int ms) {
    std::string got;
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        const int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, left) <= 0)
            return "timeout";
        char buffer[64];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return got;
        got.append(buffer, static_cast<size_t>(n));
    }
}

class FramedServerThread : public ::testing::Test {
protected:
    void start(unsigned allowedUid = zplat::effectiveUserId()) {
        zplat::FramedServer::Options options;
        options.allowedUid = allowedUid;
        options.maxRequestBytes = 4096;
        options.timeoutMs = 2000;
        options.maxConnections = 4;
        server = std::make_unique<zplat::FramedServer>(recorder, options);
        std::string error;
        ASSERT_TRUE(server->start(path(), error)) << error;
    }
    std::string path() const { return tmp.file("s.sock"); }
    // A request past the limit, under a memory cap.
    void oversized();

    zarvo_test::TempDir tmp;
    Recorder recorder;
    std::unique_ptr<zplat::FramedServer> server;
};

TEST_F(FramedServerThread, AnswersEachRequestInOrderHoweverTheBytesArrive) {
    start();
    zplat::FramedClient client;
    std::string error;
    ASSERT_TRUE(client.connect(path(), 2000, error)) << error;
    EXPECT_EQ(client.send("first"), FramedReply::accepted);
    EXPECT_EQ(client.send("no thanks"), FramedReply::refused);
    EXPECT_EQ(client.send(std::string("a\0b", 3)), FramedReply::failed);  // never sent
    client.close();

    // Two requests in one write, then one split over two writes with a pause between.
    const int fd = rawConnect(path());
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::send(fd, "x\0no\0sp", 7, 0), 7);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(::send(fd, "lit\0", 4, 0), 4);
    ::shutdown(fd, SHUT_WR);
    EXPECT_EQ(readUntilClosed(fd, 3000), "yny");
    ::close(fd);

    std::lock_guard<std::mutex> lock(recorder.mutex);
    const std::vector<std::string> expected = {"0:first", "1:no thanks", "0:x", "1:no", "2:split"};
    EXPECT_EQ(recorder.requests, expected);
    EXPECT_TRUE(recorder.drops.empty());
}

TEST_F(FramedServerThread, SilentClientHoldsNobodyUpAndIsDroppedAfterTheTimeLimit) {
    start();
    const auto began = Clock::now();
    const int silent = rawConnect(path());
    ASSERT_GE(silent, 0);
    // A client half-way through a request is timed the same.
    const int halfway = rawConnect(path());
    ASSERT_GE(halfway, 0);
    ASSERT_EQ(::send(halfway, "abc", 3, 0), 3);

    zplat::FramedClient client;
    std::string error;
    ASSERT_TRUE(client.connect(path(), 2000, error)) << error;
    EXPECT_EQ(client.send("hello"), FramedReply::accepted);
    EXPECT_LT(Clock::now() - began, std::chrono::seconds(1));
    // A client that keeps sending requests is not cut off by the others' time limit.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(client.send("again"), FramedReply::accepted);

    EXPECT_EQ(readUntilClosed(silent, 4000), "");
    const auto closedAfter = Clock::now() - began;
    EXPECT_GE(closedAfter, std::chrono::milliseconds(1900));
    EXPECT_LT(closedAfter, std::chrono::milliseconds(3500));
    EXPECT_EQ(readUntilClosed(halfway, 2000), "");
    ::close(silent);
    ::close(halfway);
    ASSERT_TRUE(recorder.waitDrops(2));
    std::lock_guard<std::mutex> lock(recorder.mutex);
    EXPECT_EQ(recorder.drops, (std::vector<FramedDrop>{FramedDrop::timedOut, FramedDrop::timedOut}));
    EXPECT_EQ(recorder.requests, (std::vector<std::string>{"0:hello", "1:again"}));
}

TEST_F(FramedServerThread, OversizedRequestIsRefusedAfterTheLimitAndNothingMoreIsRead) {
    EXPECT_UNDER_MEMORY_CAP([&] { oversized(); });
}

void FramedServerThread::oversized() {
    start();
    struct Case {
        const char* what;
        size_t bytes;
    };
    // One byte past the limit and a stream of 64 MiB: the server stops reading at the limit,
    // so the client cannot get more than the socket buffers into it.
    for (const Case c : {Case{"5,000 bytes", 5000}, Case{"64 MiB", size_t(64) << 20}}) {
        SCOPED_TRACE(c.what);
        const int fd = rawConnect(path());
        ASSERT_GE(fd, 0);
        const std::string chunk(65536, 'x');
        size_t sent = 0;
        while (sent < c.bytes) {
            const ssize_t n = ::send(fd, chunk.data(), std::min(chunk.size(), c.bytes - sent), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += static_cast<size_t>(n);
        }
        if (c.bytes > 5000) {
            EXPECT_LT(sent, size_t(16) << 20);
        }
        EXPECT_EQ(readUntilClosed(fd, 3000).substr(0, 1), "n");
        ::close(fd);
    }
    ASSERT_TRUE(recorder.waitDrops(2));
    {
        std::lock_guard<std::mutex> lock(recorder.mutex);
        EXPECT_EQ(recorder.drops, (std::vector<FramedDrop>{FramedDrop::tooLong, FramedDrop::tooLong}));
        EXPECT_TRUE(recorder.requests.empty());
    }
    // The longest request that fits is taken.
    zplat::FramedClient client;
    std::string error;
    ASSERT_TRUE(client.connect(path(), 2000, error)) << error;
    ASSERT_EQ(client.send(std::string(4095, 'y')), FramedReply::accepted);
}

TEST_F(FramedServerThread, PeersOfAnotherUserAndConnectionsBeyondTheLimitAreClosed) {
    // The server admits another user than the one this process runs as.
    start(zplat::effectiveUserId() + 1);
    zplat::FramedClient client;
    std::string error;
    ASSERT_TRUE(client.connect(path(), 2000, error)) << error;
    EXPECT_EQ(client.send("hello"), FramedReply::failed);
    ASSERT_TRUE(recorder.waitDrops(1));
    server.reset();

    start();
    std::vector<int> fds;
    for (int i = 0; i < 5; ++i)
        fds.push_back(rawConnect(path()));
    EXPECT_EQ(readUntilClosed(fds[4], 1000), "");  // the fifth: closed at once
    for (int fd : fds)
        ::close(fd);
    std::lock_guard<std::mutex> lock(recorder.mutex);
    EXPECT_EQ(recorder.drops, (std::vector<FramedDrop>{FramedDrop::otherUser, FramedDrop::tooManyConnections}));
}

TEST_F(FramedServerThread, ProcessOfAnotherUidIsRefused) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run a client as another user";
    // The child is made before the server's thread exists and waits until the server listens.
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(go[1]);
        char byte;
        if (::read(go[0], &byte, 1) != 1)
            ::_exit(2);
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        zplat::FramedClient c;
        std::string error;
        if (!c.connect(path(), 2000, error))
            ::_exit(4);
        ::_exit(c.send("hello") == FramedReply::failed ? 0 : 5);
    }
    ::close(go[0]);
    start(0);
    // Let the other user reach the socket.
    ::chmod(tmp.path().c_str(), 0755);
    ::chmod(path().c_str(), 0777);
    ASSERT_EQ(::write(go[1], "x", 1), 1);
    ::close(go[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ASSERT_TRUE(recorder.waitDrops(1));
    std::lock_guard<std::mutex> lock(recorder.mutex);
    EXPECT_EQ(recorder.drops, std::vector<FramedDrop>{FramedDrop::otherUser});
    EXPECT_TRUE(recorder.requests.empty());
}

TEST_F(FramedServerThread, StopRemovesItsSocketAndAStaleOneIsReplaced) {
    start();
    server.reset();
    struct stat st;
    EXPECT_NE(::lstat(path().c_str(), &st), 0);
    // What a crashed server leaves: a socket file nobody listens on.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path().c_str(), sizeof addr.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
    start();
    zplat::FramedServer second(recorder, zplat::FramedServer::Options{});
    std::string error;
    EXPECT_FALSE(second.start(path(), error));  // a live one is left alone
    EXPECT_EQ(error, "another process listens there");
    zplat::FramedClient client;
    ASSERT_TRUE(client.connect(path(), 2000, error)) << error;
    EXPECT_EQ(client.send("hi"), FramedReply::accepted);
}

}  // namespace
