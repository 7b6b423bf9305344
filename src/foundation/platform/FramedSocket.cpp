/*
 * Carries zero-terminated texts over a Unix stream socket and answers a handled request with one
 * byte. start() claims the path and launches one thread, whose poll loop accepts peers, cuts
 * requests out of per-connection buffers and calls the handler on that same thread. stop() wakes
 * the loop through a pipe and joins it before touching the connections, so they need no lock. The
 * client side blocks: connect() comes first, then send() waits for the reply byte before it
 * returns.
 */
#include "foundation/platform/FramedSocket.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "foundation/platform/LocalSocket.h"

namespace zplat {

namespace {

using Clock = std::chrono::steady_clock;

bool makeAddress(const std::string& path, sockaddr_un& addr) {
    if (path.empty() || path.size() > maxSocketPathLength())
        return false;
    // Zeroing first leaves the bytes of sun_path behind the copied path at 0.
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.data(), path.size());
    return true;
}

// Resetting to -1 makes a second call on the same variable do nothing; stop() and close() rely on
// that.
void closeFd(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Has no destructor that closes fd, so whoever drops a Connection closes it first. That also lets
// the list be compacted by moving elements without closing a live socket.
struct Connection {
    int fd = -1;
    // Set on accept and renewed only by an answered request; bytes of an unfinished request don't
    // extend it.
    Clock::time_point deadline;
    std::unique_ptr<char[]> buffer;  // maxRequestBytes
    // Bytes at the front of buffer that belong to a request whose zero byte has not arrived yet.
    size_t used = 0;
    FramedContext context;
};

}  // namespace

// ---- server ----

struct FramedServer::Impl {
    Impl(FramedServerHandler& h, Options o) : handler(h), options(o) {}

    FramedServerHandler& handler;
    Options options;
    std::string path;
    // Inode of the socket file this server bound, by which stop() tells its own file from a later
    // one at the same path; 0 when it could not be read.
    ino_t inode = 0;
    int listenFd = -1;
    int stopRead = -1, stopWrite = -1;
    std::thread thread;
    std::vector<Connection> connections;

    void run();
    void acceptAll();
    // False when the connection is to be closed.
    bool readFrom(Connection& c);
    bool answer(Connection& c, bool accepted);
    void closeAll();
};

FramedServer::FramedServer(FramedServerHandler& handler, Options options)
    : impl_(std::make_unique<Impl>(handler, options)) {
    // Two bytes are the least that hold one character and its terminating zero.
    if (impl_->options.maxRequestBytes < 2)
        impl_->options.maxRequestBytes = 2;
    if (impl_->options.maxConnections < 1)
        impl_->options.maxConnections = 1;
}

FramedServer::~FramedServer() { stop(); }

// True from a successful start() until stop() has joined the thread.
bool FramedServer::running() const { return impl_->thread.joinable(); }

bool FramedServer::start(const std::string& path, std::string& error) {
    stop();
    Impl& m = *impl_;
    sockaddr_un addr;
    if (!makeAddress(path, addr)) {
        error = "the socket path is empty or too long";
        return false;
    }
    // bind() fails on a path that already exists, so a leftover socket file is removed first, but
    // a live server's socket or any other file is left alone.
    switch (probeLocalSocket(path)) {
    case SocketState::absent: break;
    case SocketState::stale:
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
            error = std::string("could not remove the old socket: ") + std::strerror(errno);
            return false;
        }
        break;
    case SocketState::listening: error = "another process listens there"; return false;
    case SocketState::notASocket: error = "something other than a socket is there"; return false;
    }
    m.listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m.listenFd < 0) {
        error = std::string("no socket: ") + std::strerror(errno);
        return false;
    }
    if (::bind(m.listenFd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(m.listenFd, 16) != 0) {
        error = std::string("could not listen: ") + std::strerror(errno);
        closeFd(m.listenFd);
        return false;
    }
    struct stat st;
    // Path and inode are stored before the pipe is made, so that the stop() on a pipe failure can
    // also remove the socket file.
    m.inode = ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
    m.path = path;
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = std::string("no stop pipe: ") + std::strerror(errno);
        stop();
        return false;
    }
    m.stopRead = pipeFds[0];
    m.stopWrite = pipeFds[1];
    m.thread = std::thread([&m] { m.run(); });
    return true;
}

// Works on a server that never started too. It must not be called from a handler callback: those
// run on the server thread, which would then join itself.
void FramedServer::stop() {
    Impl& m = *impl_;
    if (m.thread.joinable()) {
        // The value of the byte is irrelevant and it is never read; a readable pipe is what ends
        // the loop.
        const char byte = 0;
        while (::write(m.stopWrite, &byte, 1) < 0 && errno == EINTR) {
        }
        m.thread.join();
    }
    m.closeAll();
    closeFd(m.stopRead);
    closeFd(m.stopWrite);
    if (m.listenFd >= 0) {
        closeFd(m.listenFd);
        // Remove the socket only while it is still ours: a later server may have replaced it.
        struct stat st;
        if (!m.path.empty() && ::lstat(m.path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_ino == m.inode)
            ::unlink(m.path.c_str());
    }
    m.path.clear();
}

void FramedServer::Impl::closeAll() {
    for (Connection& c : connections)
        closeFd(c.fd);
    connections.clear();
}

void FramedServer::Impl::run() {
    std::vector<pollfd> fds;
    for (;;) {
        fds.clear();
        fds.push_back({stopRead, POLLIN, 0});
        fds.push_back({listenFd, POLLIN, 0});
        int timeout = -1;
        const Clock::time_point now = Clock::now();
        for (const Connection& c : connections) {
            fds.push_back({c.fd, POLLIN, 0});
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(c.deadline - now).count();
            // The cast drops fractions of a millisecond, so one is added: with 0.4 ms left, left
            // is 0 and poll() waits 1 ms instead of spinning until the deadline.
            const int ms = static_cast<int>(std::max<long long>(0, left) + 1);
            timeout = timeout < 0 ? ms : std::min(timeout, ms);
        }
        const int rc = ::poll(fds.data(), fds.size(), timeout);
        if (rc < 0 && errno != EINTR)
            break;
        if (fds[0].revents)
            break;
        // Connections first: the list grows when new ones are accepted.
        std::vector<bool> keep(connections.size(), true);
        // Entry i + 2 belongs to connection i, since the stop pipe and the listening socket take
        // the first two places.
        for (size_t i = 0; i < connections.size(); ++i)
            if (rc > 0 && fds[i + 2].revents)
                keep[i] = readFrom(connections[i]);
        // Checked after reading, so a request answered in this round has already renewed its
        // deadline.
        const Clock::time_point after = Clock::now();
        for (size_t i = 0; i < connections.size(); ++i) {
            if (keep[i] && after >= connections[i].deadline) {
                handler.onDrop(FramedDrop::timedOut);
                keep[i] = false;
            }
        }
        // Closes the gaps while keeping the order: with keep = 1, 0, 1 the third connection moves
        // to place 1, the second is closed and out ends at 2.
        size_t out = 0;
        for (size_t i = 0; i < connections.size(); ++i) {
            if (keep[i])
                connections[out++] = std::move(connections[i]);
            else
                closeFd(connections[i].fd);
        }
        connections.resize(out);
        if (rc > 0 && fds[1].revents)
            acceptAll();
    }
    closeAll();
}

void FramedServer::Impl::acceptAll() {
    for (;;) {
        int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;  // EAGAIN: none left; anything else: try again on the next wake-up
        }
        if (!peerIsUser(fd, options.allowedUid)) {
            handler.onDrop(FramedDrop::otherUser);
            closeFd(fd);
            continue;
        }
        // The peer is accepted and then closed at once; left in the queue it would keep the
        // listening socket readable and wake poll() again and again.
        if (connections.size() >= options.maxConnections) {
            handler.onDrop(FramedDrop::tooManyConnections);
            closeFd(fd);
            continue;
        }
        Connection c;
        c.fd = fd;
        c.deadline = Clock::now() + std::chrono::milliseconds(options.timeoutMs);
        c.buffer.reset(new char[options.maxRequestBytes]);
        connections.push_back(std::move(c));
    }
}

// Doesn't block the loop: a client whose receive queue is full makes this false, and the
// connection is closed. MSG_NOSIGNAL turns a vanished client into an error instead of a SIGPIPE.
bool FramedServer::Impl::answer(Connection& c, bool accepted) {
    const char byte = accepted ? requestAccepted : requestRefused;
    ssize_t n;
    do {
        n = ::send(c.fd, &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    return n == 1;
}

// One read may hold several requests or part of one. Reading "ab", zero, "cd" into an empty buffer
// gives end 5 and stop 3: the handler gets 3 bytes, zero included, then "cd" moves to the front
// and used becomes 2.
bool FramedServer::Impl::readFrom(Connection& c) {
    const size_t room = options.maxRequestBytes - c.used;
    ssize_t n = ::recv(c.fd, c.buffer.get() + c.used, room, 0);
    if (n < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    if (n == 0)
        return false;  // the client closed; an unfinished request goes with it
    const size_t end = c.used + static_cast<size_t>(n);
    size_t start = 0;
    for (;;) {
        // Bytes before c.used were searched on an earlier read, so only new ones are scanned.
        const void* zero = std::memchr(c.buffer.get() + std::max(start, c.used), '\0', end - std::max(start, c.used));
        if (!zero)
            break;
        const size_t stop = static_cast<size_t>(static_cast<const char*>(zero) - c.buffer.get()) + 1;
        const bool accepted = handler.onRequest(c.context, c.buffer.get() + start, stop - start);
        ++c.context.index;
        // The reply goes out even when the handler asks for a drop, so the client still learns the
        // result.
        if (!answer(c, accepted) || c.context.drop)
            return false;
        c.deadline = Clock::now() + std::chrono::milliseconds(options.timeoutMs);
        start = stop;
    }
    c.used = end - start;
    if (start > 0 && c.used > 0)
        std::memmove(c.buffer.get(), c.buffer.get() + start, c.used);
    // The buffer is full without a zero byte, so the request can't be completed; going on would
    // leave recv() no room.
    if (c.used == options.maxRequestBytes) {
        handler.onDrop(FramedDrop::tooLong);
        answer(c, false);
        return false;
    }
    return true;
}

// ---- client ----

FramedClient::~FramedClient() { close(); }

void FramedClient::close() { closeFd(fd_); }

bool FramedClient::connect(const std::string& path, int timeoutMs, std::string& error) {
    close();
    sockaddr_un addr;
    if (!makeAddress(path, addr)) {
        error = "the socket path is empty or too long";
        return false;
    }
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
        error = std::string("no socket: ") + std::strerror(errno);
        return false;
    }
    timeval tv;
    // 1500 ms becomes 1 s and 500000 µs.
    tv.tv_sec = timeoutMs / 1000;
    tv.tv_usec = (timeoutMs % 1000) * 1000;
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    int rc;
    do {
        rc = ::connect(fd_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        error = std::strerror(errno);
        close();
        return false;
    }
    return true;
}

// A text with a zero byte inside would be read as two requests, so it fails before anything is
// sent and the connection stays open.
FramedReply FramedClient::send(const std::string& text) {
    if (fd_ < 0 || text.find('\0') != std::string::npos)
        return FramedReply::failed;
    const std::string bytes = text + std::string(1, '\0');
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            close();
            return FramedReply::failed;
        }
        sent += static_cast<size_t>(n);
    }
    char reply = 0;
    ssize_t n;
    do {
        n = ::recv(fd_, &reply, 1, 0);
    } while (n < 0 && errno == EINTR);
    // Closed on a timeout or odd reply, because a late byte would be taken as the answer to the
    // next request. A refusal alone leaves this end open.
    if (n != 1 || (reply != requestAccepted && reply != requestRefused)) {
        close();
        return FramedReply::failed;
    }
    return reply == requestAccepted ? FramedReply::accepted : FramedReply::refused;
}

}  // namespace zplat
