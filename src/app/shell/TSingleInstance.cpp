#include "app/shell/TSingleInstance.h"

#include <algorithm>
#include <cstdio>

#include <wx/snglinst.h>
#include <wx/socket.h>

#include "app/TIpcNames.h"
#include "foundation/TLogManager.h"
#include "foundation/TStringList.h"
#include "foundation/platform/LocalSocket.h"
#include "foundation/platform/SpecialFolders.h"
#include "foundation/platform/UserIdentity.h"

namespace {

// Requests held while no target is installed.
constexpr size_t maxHeldRequests = 1000;

wxString nativeWx(const std::string& native) { return wxString::FromUTF8(native.c_str()); }

std::string unreachableText(const TStringList& names) {
    return names.isEmpty() ? "Zarvo is already running but does not answer."
                           : "Zarvo is already running but does not answer, so the files could not be handed over to it.";
}

}  // namespace

// ---- connection ----

TIpcConnection::~TIpcConnection() {
    if (server_) {
        auto& list = server_->connections_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

int TIpcConnection::socketFd() const { return m_sock ? static_cast<int>(m_sock->GetSocket()) : -1; }

bool TIpcConnection::OnExecute(const wxString& topic, const void* data, size_t size, wxIPCFormat format) {
    return server_ && server_->handleRequest(*this, topic, data, size, format);
}

// ---- server ----

TIpcServer::~TIpcServer() {
    for (TIpcConnection* c : connections_)
        c->detachServer();
}

wxConnectionBase* TIpcServer::OnAcceptConnection(const wxString& topic) {
    if (topic != ipcTopic) {
        TLogWriter task(logLevelProgress, TLogWriter::closeDone, std::string("IPC request"));
        logIf(&task, logLevelError, "Unkown service name, ignoring request.");
        return nullptr;
    }
    auto* connection = new TIpcConnection(this);
    connections_.push_back(connection);
    return connection;
}

bool TIpcServer::handleRequest(TIpcConnection& connection, const wxString& topic, const void* data, size_t size,
                               wxIPCFormat format) {
    TLogWriter task(logLevelProgress, TLogWriter::closeDone, std::string("IPC request"));
    if (topic != ipcTopic) {
        logIf(&task, logLevelError, "Unkown service name, ignoring request.");
        return false;
    }
    unsigned peer = 0;
    if (!zplat::socketPeerUid(connection.socketFd(), peer) || peer != allowedUid_) {
        logIf(&task, logLevelWarning, "Ignoring a request from a process of another user.");
        return false;
    }
    if (format != wxIPC_TEXT && format != wxIPC_UTF8TEXT) {
        logIf(&task, logLevelWarning, "Ignoring a request of an unknown format from another Zarvo instance.");
        return false;
    }
    TIpcRequest request = readIpcRequest(data, size);
    if (request.kind == TIpcRequestKind::refused) {
        logText(&task, logLevelWarning, request.problem);
        return false;
    }
    if (request.kind == TIpcRequestKind::openFile && ++connection.names_ > ipcMaxNamesPerConnection) {
        if (connection.names_ == ipcMaxNamesPerConnection + 1)
            logIf(&task, logLevelWarning, "Ignoring the file names beyond %i of one hand-over.",
                  ipcMaxNamesPerConnection);
        return false;
    }
    if (!target_) {
        if (held_.size() >= maxHeldRequests)
            return false;
        held_.push_back(std::move(request));
        return true;
    }
    deliver(request, &task);
    return true;
}

void TIpcServer::deliver(const TIpcRequest& request, TLogSink* log) {
    if (request.kind == TIpcRequestKind::show) {
        logIf(log, logLevelInfo, "Another Zarvo instance wants to bring us to the foreground.");
        target_->raiseMainWindow();
    } else {
        if (logWanted(log, logLevelInfo))
            logMessage(log, logLevelInfo, "Another Zarvo instance wants us to open \"%s\".",
                       printableForLog(request.fileName.toUtf8()).c_str());
        target_->openFileFromIpc(request.fileName);
    }
}

void TIpcServer::setTarget(TIpcRequestTarget* target) {
    target_ = target;
    if (!target_)
        return;
    std::vector<TIpcRequest> held;
    held.swap(held_);
    for (const TIpcRequest& request : held)
        if (target_)  // a target may take itself away while it acts
            deliver(request, defaultLog());
}

// ---- sending ----

bool sendToRunningInstance(wxClient* client, wxConnectionBase* connection, const TStringList& names,
                           const TString& baseFolder) {
    if (!client || !connection)
        return false;
    const std::string show = ipcShowRequest();
    connection->Execute(show.data(), show.size(), wxIPC_UTF8TEXT);
    for (int i = 0; i < names.count(); ++i) {
        std::string request;
        if (!ipcRequestForFile(names.at(i), baseFolder, request))
            continue;
        if (!connection->Execute(request.data(), request.size(), wxIPC_UTF8TEXT))
            return false;
    }
    return true;
}

// ---- the check ----

TIpcSetup TIpcSetup::forUser(const TString& idPart) {
    TIpcSetup setup;
    setup.idPart = idPart;
    setup.userName = getIpcUserName();
    setup.allowedUid = zplat::effectiveUserId();
    return setup;
}

TSingleInstance::TSingleInstance(TIpcSetup setup) : setup_(std::move(setup)) {
    instanceName_ = ipcInstanceName(setup_.idPart, ipcUserPart(setup_.userName));
}

TSingleInstance::~TSingleInstance() { release(); }

void TSingleInstance::note(int level, const std::string& text) {
    TLogManager* log = logManager();
    if (log && log->isOpen() && defaultLog())
        logText(defaultLog(), level, text);
    else
        notes_.emplace_back(level, text);
}

void TSingleInstance::logNotes() {
    std::vector<std::pair<int, std::string>> notes;
    notes.swap(notes_);
    for (const auto& n : notes)
        note(n.first, n.second);
}

bool TSingleInstance::preparePaths() {
    folder_.clear();
    socketPath_.clear();
    lockPath_.clear();
    std::string error;
    if (setup_.folder.empty()) {
        folder_ = zplat::privateRuntimeFolder(ipcFolderName, error);
    } else if (zplat::ensurePrivateFolder(setup_.folder, error)) {
        folder_ = setup_.folder;
    }
    if (folder_.empty()) {
        note(logLevelWarning, "Single instance check skipped: " + error + ".");
        return false;
    }
    lockPath_ = folder_ + "/" + ipcFileStem(instanceName_, 200) + ".lock";
    const size_t room = zplat::maxSocketPathLength();
    const size_t used = folder_.size() + 1 + 5;  // "/" and ".sock"
    if (used + 24 <= room)
        socketPath_ = folder_ + "/" + ipcFileStem(instanceName_, room - used) + ".sock";
    return true;
}

bool TSingleInstance::takeLock(bool& anotherRunning) {
    anotherRunning = false;
    checker_ = std::make_unique<wxSingleInstanceChecker>();
    const size_t slash = lockPath_.rfind('/');
    if (!checker_->Create(nativeWx(lockPath_.substr(slash + 1)), nativeWx(folder_))) {
        checker_.reset();
        note(logLevelWarning, "Single instance check skipped: could not create the lock \"" + lockPath_ + "\".");
        return false;
    }
    anotherRunning = checker_->IsAnotherRunning();
    return true;
}

bool TSingleInstance::handOver(const TStringList& names) {
    if (socketPath_.empty())
        return false;
    TIpcClient client;
    std::unique_ptr<wxConnectionBase> connection(
        client.MakeConnection(wxString("localhost"), nativeWx(socketPath_), wxString(ipcTopic)));
    if (!connection)
        return false;
    const TString base(zplat::currentFolder(), true);
    const bool sent = sendToRunningInstance(&client, connection.get(), names, base);
    connection->Disconnect();
    return sent;
}

TInstanceCheck TSingleInstance::checkSingleInstance(const TStringList& names) {
    release();
    problem_.clear();
    if (!preparePaths())
        return TInstanceCheck::first;
    bool another = false;
    if (!takeLock(another))
        return TInstanceCheck::first;
    if (another) {
        checker_.reset();
        if (handOver(names))
            return TInstanceCheck::handedOver;
        // A lock whose holder is gone (its process id now belongs to another program) is
        // taken over; a held one means a running instance that does not answer.
        if (zplat::probeLockFile(lockPath_) != zplat::LockState::free) {
            problem_ = unreachableText(names);
            return TInstanceCheck::unreachable;
        }
        note(logLevelWarning, "Replaced the single instance lock \"" + lockPath_ + "\" of an instance that ended.");
        std::remove(lockPath_.c_str());
        if (!takeLock(another))
            return TInstanceCheck::first;
        if (another) {
            checker_.reset();
            problem_ = unreachableText(names);
            return TInstanceCheck::unreachable;
        }
    }
    serve();
    return TInstanceCheck::first;
}

void TSingleInstance::serve() {
    if (socketPath_.empty()) {
        note(logLevelWarning, "Not serving other instances: the folder \"" + folder_ + "\" is too deep for a socket.");
        return;
    }
    switch (zplat::probeLocalSocket(socketPath_)) {
    case zplat::SocketState::absent:
        break;
    case zplat::SocketState::stale:
        note(logLevelInfo, "Replacing the socket \"" + socketPath_ + "\" left by an instance that ended.");
        break;  // the server's creation removes it
    case zplat::SocketState::listening:
        note(logLevelWarning, "Not serving other instances: another process listens on \"" + socketPath_ + "\".");
        return;
    case zplat::SocketState::notASocket:
        note(logLevelWarning, "Not serving other instances: \"" + socketPath_ + "\" is not a socket.");
        return;
    }
    auto server = std::make_unique<TIpcServer>(setup_.allowedUid);
    if (!server->Create(nativeWx(socketPath_))) {
        note(logLevelWarning, "Not serving other instances: could not listen on \"" + socketPath_ + "\".");
        return;
    }
    server_ = std::move(server);
    server_->setTarget(target_);
}

void TSingleInstance::release() {
    checker_.reset();
    server_.reset();
}

void TSingleInstance::setRequestTarget(TIpcRequestTarget* target) {
    target_ = target;
    if (server_)
        server_->setTarget(target);
}
