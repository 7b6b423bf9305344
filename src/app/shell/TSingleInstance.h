// Single-instance hand-over: one running instance per user serves a Unix-domain socket; a second
// start sends it "::SHOW::" and its file names and ends.
//
// The socket and the lock file live in a folder only the user may enter (see
// zplat::privateRuntimeFolder). Every request is text ending in a zero byte, at most
// ipcMaxRequestBytes, answered with one byte (taken or refused); the first of a connection is
// the topic "Zarvo-IPC-V1". The server takes connections only from peers running as the same
// user, drops one whose next request is not complete within ipcRequestTimeoutMs, and takes only
// the show command or the absolute name of an existing regular file; it logs and ignores
// everything else. Requests that arrive before a target is installed are held and delivered,
// in order, once it is.
//
// How start-up uses it (GUI thread, wx initialised):
//     TSingleInstance instance(TIpcSetup::forUser(appEnv()->getSingleInstanceName()));
//     switch (instance.checkSingleInstance(absoluteNames)) {
//         case TInstanceCheck::first: break;               // we serve; go on starting
//         case TInstanceCheck::handedOver: return false;   // the running instance has the names
//         case TInstanceCheck::unreachable:                // tell the user, then end
//             showStartupError(instance.problem()); return false;
//     }
//     ... after the log file is open:            instance.logNotes();
//     ... once the environment manager exists:   instance.setRequestTarget(&target);
//     ... first step of the shutdown:            instance.release();
#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <wx/event.h>

#include "app/TIpcRequest.h"
#include "foundation/TString.h"
#include "foundation/TStringList.h"
#include "foundation/platform/FramedSocket.h"

class TLogSink;
class wxSingleInstanceChecker;

// What the running instance does with a hand-over; the environment manager implements it.
class TIpcRequestTarget {
public:
    virtual ~TIpcRequestTarget() = default;
    // "::SHOW::": bring the main window to the front.
    virtual void raiseMainWindow() = 0;
    // An existing regular file (internal path) to open as if given on the command line.
    virtual void openFileFromIpc(const TString& fileName) = 0;
};

// The running instance's end of the channel. A thread of its own reads the requests (see
// zplat::FramedServer) and checks them; the GUI thread gets them through the toolkit's event
// queue and hands them to the target, or holds them while there is none.
class TIpcServer : private zplat::FramedServerHandler {
public:
    // allowedUid: the only user whose requests are taken (the effective user).
    explicit TIpcServer(unsigned allowedUid);
    ~TIpcServer() override;
    TIpcServer(const TIpcServer&) = delete;
    TIpcServer& operator=(const TIpcServer&) = delete;

    // Listens on the socket at path (a stale one there is replaced). False with error set.
    bool listen(const std::string& path, std::string& error);
    // Installs the target (null: requests are held) and delivers the held requests. GUI thread.
    void setTarget(TIpcRequestTarget* target);
    // Delivers (or holds) what the reading thread has passed on so far. GUI thread; the
    // toolkit's event queue calls it on its own.
    void deliverPending();

private:
    // A checked request, or a refusal to log.
    struct Item {
        TIpcRequest request;
        int level = 0;
    };
    bool onRequest(zplat::FramedContext& context, const char* data, size_t size) override;
    void onDrop(zplat::FramedDrop why) override;
    // Queues an item for the GUI thread; false when the queue is full.
    bool pass(Item item);
    void deliver(const TIpcRequest& request, TLogSink* log);

    TIpcRequestTarget* target_ = nullptr;  // GUI thread only
    std::mutex mutex_;
    std::deque<Item> pending_;  // under mutex_
    bool wakeQueued_ = false;   // under mutex_
    wxEvtHandler poster_;
    zplat::FramedServer server_;
};

// The second instance's end: one connection, the topic sent first.
class TIpcClient {
public:
    // False when no instance answers at socketPath or it refuses the topic.
    bool connect(const std::string& socketPath);
    zplat::FramedReply send(const std::string& text) { return client_.send(text); }
    bool connected() const { return client_.connected(); }

private:
    zplat::FramedClient client_;
};

// Sends the show command and then every name in order (relative names made absolute against
// baseFolder). Names that cannot be made absolute or that the running instance refuses are
// added to refused (when given) and the others still sent. False when the client is missing or
// not connected (nothing is sent) or the connection broke (the remaining names are not sent).
bool sendToRunningInstance(TIpcClient* client, const TStringList& names, const TString& baseFolder,
                           TStringList* refused = nullptr);

enum class TInstanceCheck {
    first,       // no other instance: this one holds the lock and serves the hand-over
    handedOver,  // another instance runs and has been sent the names: end this one
    unreachable  // another instance holds the lock but cannot be reached: problem() says so
};

// Who the hand-over is for and where its files go.
struct TIpcSetup {
    TString idPart;        // TAppEnv::getSingleInstanceName()
    TString userName;      // getIpcUserName()
    std::string folder;    // native folder of socket and lock; empty: the private runtime folder
    unsigned allowedUid = 0;
    // The effective user's setup.
    static TIpcSetup forUser(const TString& idPart);
};

class TSingleInstance {
public:
    explicit TSingleInstance(TIpcSetup setup);
    ~TSingleInstance();
    TSingleInstance(const TSingleInstance&) = delete;
    TSingleInstance& operator=(const TSingleInstance&) = delete;

    // names: the command-line names, absolute (a relative one is made absolute against the
    // working folder).
    TInstanceCheck checkSingleInstance(const TStringList& names);
    // Deletes the lock and then the server (which removes its socket).
    void release();
    void setRequestTarget(TIpcRequestTarget* target);

    bool serving() const { return server_ != nullptr; }
    const TString& instanceName() const { return instanceName_; }
    const std::string& socketPath() const { return socketPath_; }
    const std::string& lockPath() const { return lockPath_; }
    // Why the running instance could not be reached, for the user.
    const std::string& problem() const { return problem_; }
    // What the last check found.
    TInstanceCheck lastCheck() const { return lastCheck_; }
    // After a hand-over: the names the running instance did not take.
    const TStringList& refusedNames() const { return refused_; }
    // Writes what the check noted while the log was not open yet.
    void logNotes();

private:
    TInstanceCheck check(const TStringList& names);
    bool preparePaths();
    bool takeLock(bool& anotherRunning);
    void serve();
    bool handOver(const TStringList& names);
    void note(int level, const std::string& text);

    TIpcSetup setup_;
    TString instanceName_;
    std::string folder_, socketPath_, lockPath_;
    std::unique_ptr<wxSingleInstanceChecker> checker_;
    std::unique_ptr<TIpcServer> server_;
    TIpcRequestTarget* target_ = nullptr;
    std::string problem_;
    TInstanceCheck lastCheck_ = TInstanceCheck::first;
    TStringList refused_;
    std::vector<std::pair<int, std::string>> notes_;
};
