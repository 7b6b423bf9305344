// Single-instance hand-over: one running instance per user serves a Unix-domain socket through
// the toolkit's IPC classes; a second start sends it "::SHOW::" and its file names and ends.
//
// The socket and the lock file live in a folder only the user may enter (see
// zplat::privateRuntimeFolder). The server takes only the topic "Zarvo-IPC-V1", only requests
// from a peer running as the same user, and only the show command or the absolute name of an
// existing regular file; it logs and ignores everything else. Requests that arrive before a
// target is installed are held and delivered, in order, once it is.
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

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <wx/ipc.h>

#include "app/TIpcRequest.h"
#include "foundation/TString.h"

class TLogSink;
class TStringList;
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

class TIpcServer;

// One connection as the server sees it.
class TIpcConnection : public wxConnection {
public:
    explicit TIpcConnection(TIpcServer* server) : server_(server) {}
    ~TIpcConnection() override;
    bool OnExecute(const wxString& topic, const void* data, size_t size, wxIPCFormat format) override;
    // The server is going: nothing more is delivered.
    void detachServer() { server_ = nullptr; }
    // The connected socket, -1 when there is none.
    int socketFd() const;

private:
    friend class TIpcServer;
    TIpcServer* server_;
    int names_ = 0;
};

class TIpcServer : public wxServer {
public:
    // allowedUid: the only user whose requests are taken (the effective user).
    explicit TIpcServer(unsigned allowedUid) : allowedUid_(allowedUid) {}
    ~TIpcServer() override;

    wxConnectionBase* OnAcceptConnection(const wxString& topic) override;

    // Installs the target (null: requests are held) and delivers the held requests.
    void setTarget(TIpcRequestTarget* target);
    // One request of the connection; false when it was refused.
    bool handleRequest(TIpcConnection& connection, const wxString& topic, const void* data, size_t size,
                       wxIPCFormat format);

private:
    friend class TIpcConnection;
    void deliver(const TIpcRequest& request, TLogSink* log);

    unsigned allowedUid_;
    TIpcRequestTarget* target_ = nullptr;
    std::vector<TIpcRequest> held_;
    std::vector<TIpcConnection*> connections_;
};

// The second instance's end of the channel; the toolkit's client as it is.
class TIpcClient : public wxClient {};

// Sends the show command and then every name in order (relative names made absolute against
// baseFolder, names that cannot be are skipped). False when client or connection is missing
// (nothing is sent) or a transaction failed (the remaining names are not sent).
bool sendToRunningInstance(wxClient* client, wxConnectionBase* connection, const TStringList& names,
                           const TString& baseFolder);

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
    // Writes what the check noted while the log was not open yet.
    void logNotes();

private:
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
    std::vector<std::pair<int, std::string>> notes_;
};
