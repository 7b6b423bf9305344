// Short requests over a Unix-domain stream socket. A request is at most maxRequestBytes bytes
// and ends in a zero byte; the server answers each with one byte, requestAccepted or
// requestRefused. The server runs on a thread of its own: it waits with poll() on the listening
// socket, its connections and a stop pipe, so a client that connects and sends nothing holds
// nobody up. It takes connections only from peers of one user id, reads into one buffer of
// maxRequestBytes per connection (never more) and drops a connection whose next request is not
// complete within the time limit.
//
//     zplat::FramedServer server(handler, options);   // handler: a FramedServerHandler
//     if (!server.start(socketPath, error)) ...;      // serves until stop() or destruction
//
//     zplat::FramedClient client;
//     if (client.connect(socketPath, 5000, error))
//         switch (client.send("text")) { ... }        // accepted, refused or failed
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace zplat {

inline constexpr char requestAccepted = 'y';
inline constexpr char requestRefused = 'n';

// Why the server closed a connection on its own.
enum class FramedDrop {
    otherUser,          // the peer runs as another user (or its credentials could not be read)
    tooLong,            // no zero byte within maxRequestBytes
    timedOut,           // the next request was not complete in time
    tooManyConnections  // maxConnections were open already
};

// One connection's requests as the handler sees them.
struct FramedContext {
    size_t index = 0;   // how many requests of this connection came before this one
    int count = 0;      // free for the handler (starts at 0)
    bool drop = false;  // set by the handler: close the connection after the answer
};

// Called on the server thread.
class FramedServerHandler {
public:
    virtual ~FramedServerHandler() = default;
    // One complete request; data holds size bytes, the last of them the zero byte. The result
    // is the answer: true accepted.
    virtual bool onRequest(FramedContext& context, const char* data, size_t size) = 0;
    virtual void onDrop(FramedDrop why) = 0;
};

class FramedServer {
public:
    struct Options {
        unsigned allowedUid = 0;
        size_t maxRequestBytes = 4096;  // with the zero byte
        int timeoutMs = 2000;           // per request, from the connection or the previous request
        size_t maxConnections = 8;
    };

    FramedServer(FramedServerHandler& handler, Options options);
    ~FramedServer();
    FramedServer(const FramedServer&) = delete;
    FramedServer& operator=(const FramedServer&) = delete;

    // Listens on path and starts serving. A socket file at path that nobody listens on is
    // replaced; anything else there fails. False with error set.
    bool start(const std::string& path, std::string& error);
    // Ends the thread, closes every connection and removes the socket file (when it is still
    // the one this server made). Nothing reaches the handler afterwards.
    void stop();
    bool running() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

enum class FramedReply { accepted, refused, failed };

// A client: one connection, one request at a time; every wait ends after the time given to
// connect.
class FramedClient {
public:
    FramedClient() = default;
    ~FramedClient();
    FramedClient(const FramedClient&) = delete;
    FramedClient& operator=(const FramedClient&) = delete;

    bool connect(const std::string& path, int timeoutMs, std::string& error);
    // Sends text and its zero byte and waits for the answer; failed when the text holds a zero
    // byte, when there is no connection or it broke (the connection is then closed).
    FramedReply send(const std::string& text);
    bool connected() const { return fd_ >= 0; }
    void close();

private:
    int fd_ = -1;
};

}  // namespace zplat
