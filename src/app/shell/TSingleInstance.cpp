/*
 * Decides whether this start goes on or hands its file names to an instance already running.
 * check() finds the folder, tries the lock and then either sends the names through TIpcClient or,
 * as the lock's holder, starts a TIpcServer. In the server the socket's thread checks each request
 * in onRequest and queues it under mutex_; the GUI thread empties the queue in deliverPending and
 * calls the target from there. When no lock or socket can be made the program still starts, just
 * without the hand-over, and the reason is noted for the log.
 */
#include "app/shell/TSingleInstance.h"

#include <cstdio>
#include <cstring>

#include <wx/snglinst.h>

#include "app/TIpcNames.h"
#include "foundation/TLogManager.h"
#include "foundation/TShownPath.h"
#include "foundation/TStringList.h"
#include "foundation/platform/LocalSocket.h"
#include "foundation/platform/SpecialFolders.h"
#include "foundation/platform/UserIdentity.h"

namespace {

// Requests (and refusals to log) waiting for the GUI thread: room for a full hand-over while
// another one is still waiting.
constexpr size_t maxHeldRequests = 2 * ipcMaxNamesPerConnection;

wxString nativeWx(const std::string& native) { return wxString::FromUTF8(native.c_str()); }

std::string unreachableText(const TStringList& names) {
    return names.isEmpty() ? "Zarvo is already running but does not answer."
                           : "Zarvo is already running but does not answer, so the files could not be handed over to it.";
}

}  // namespace

// ---- server ----

TIpcServer::TIpcServer(unsigned allowedUid)
    : server_(*this, zplat::FramedServer::Options{allowedUid, ipcMaxRequestBytes, ipcRequestTimeoutMs, ipcMaxConnections}) {}

// Stopped while the members still exist, because the server's thread calls onRequest and onDrop,
// which use the mutex, the queue and poster_.
TIpcServer::~TIpcServer() { server_.stop(); }

bool TIpcServer::listen(const std::string& path, std::string& error) { return server_.start(path, error); }

// Runs on the socket's thread. One wake-up serves a whole batch: the first item sets wakeQueued_
// and posts deliverPending, and later items find the flag set and just join the queue. A full
// queue drops the item, and the false that onRequest returns then refuses the request.
bool TIpcServer::pass(Item item) {
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (pending_.size() >= maxHeldRequests)
            return false;
        pending_.push_back(std::move(item));
        wake = !wakeQueued_;
        wakeQueued_ = true;
    }
    // Posted after the lock is let go, so the GUI thread does not have to wait for mutex_ when it
    // wakes.
    if (wake)
        poster_.CallAfter([this] { deliverPending(); });
    return true;
}

// The result is the answer to the sender: true for taken, false for refused. Refusals go through
// the same queue as requests, so the log lines are written on the GUI thread and in order of
// arrival.
bool TIpcServer::onRequest(zplat::FramedContext& context, const char* data, size_t size) {
    Item item;
    if (context.index == 0) {
        // The topic opens the connection.
        if (size == std::strlen(ipcTopic) + 1 && std::memcmp(data, ipcTopic, size) == 0)
            return true;
        context.drop = true;
        item.level = logLevelError;
        item.request.problem = "Unkown service name, ignoring request.";
        pass(std::move(item));
        return false;
    }
    item.request = readIpcRequest(data, size);
    item.level = logLevelWarning;
    if (item.request.kind == TIpcRequestKind::refused) {
        pass(std::move(item));
        return false;
    }
    // The count rises for openFile requests and not for show. With a limit of N, names 1 to N
    // pass, name N+1 is refused with one note in the log, and from N+2 on names are refused
    // silently, so a long list cannot flood the queue with notes.
    if (item.request.kind == TIpcRequestKind::openFile && ++context.count > ipcMaxNamesPerConnection) {
        if (context.count == ipcMaxNamesPerConnection + 1) {
            Item note;
            note.level = logLevelWarning;
            note.request.problem =
                "Ignoring the file names beyond " + std::to_string(ipcMaxNamesPerConnection) + " of one hand-over.";
            pass(std::move(note));
        }
        return false;
    }
    return pass(std::move(item));
}

void TIpcServer::onDrop(zplat::FramedDrop why) {
    Item item;
    item.level = logLevelWarning;
    switch (why) {
    case zplat::FramedDrop::otherUser: item.request.problem = "Ignoring a request from a process of another user."; break;
    case zplat::FramedDrop::tooLong:
        item.request.problem = "Ignoring a request of more than " + std::to_string(ipcMaxRequestBytes) +
                               " bytes from another Zarvo instance: too long.";
        break;
    case zplat::FramedDrop::timedOut:
        item.request.problem = "Closed a connection from another Zarvo instance: no complete request within " +
                               std::to_string(ipcRequestTimeoutMs / 1000) + " seconds.";
        break;
    case zplat::FramedDrop::tooManyConnections:
        item.request.problem = "Ignoring a connection from another Zarvo instance: too many at once.";
        break;
    }
    // The result is ignored: with a full queue nothing but this log line is lost.
    pass(std::move(item));
}

void TIpcServer::deliverPending() {
    std::deque<Item> items;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Cleared under the same lock that empties the queue, so an item added afterwards posts a
        // new wake-up and none is left lying.
        wakeQueued_ = false;
        if (target_) {
            items.swap(pending_);
        } else {
            // Without a target the refusals are logged now and the requests stay, in order.
            std::deque<Item> keep;
            // For example, show, refused, openFile becomes a log line for the refusal and a queue
            // of show, openFile. Those two wait for setTarget, as no wake-up is posted for them
            // again.
            for (Item& item : pending_)
                (item.request.kind == TIpcRequestKind::refused ? items : keep).push_back(std::move(item));
            pending_.swap(keep);
        }
    }
    // Worked through without the lock: the socket's thread can go on queueing, and a target may
    // call setTarget, which locks mutex_ itself.
    for (const Item& item : items) {
        TLogWriter task(logLevelProgress, TLogWriter::closeDone, std::string("IPC request"));
        if (item.request.kind == TIpcRequestKind::refused)
            logText(&task, item.level, item.request.problem);
        else if (target_)  // a target may take itself away while it acts
            deliver(item.request, &task);
    }
}

// Needs a target, which deliverPending checks before each call. Any kind other than show is taken
// as a file name, since refusals have been sorted out there.
void TIpcServer::deliver(const TIpcRequest& request, TLogSink* log) {
    if (request.kind == TIpcRequestKind::show) {
        logIf(log, logLevelInfo, "Another Zarvo instance wants to bring us to the foreground.");
        target_->raiseMainWindow();
    } else {
        if (logWanted(log, logLevelInfo))
            logMessage(log, logLevelInfo, "Another Zarvo instance wants us to open \"%s\".",
                       printableForLog(shownPath(request.fileName)).c_str());
        target_->openFileFromIpc(request.fileName);
    }
}

void TIpcServer::setTarget(TIpcRequestTarget* target) {
    target_ = target;
    if (target_)
        deliverPending();
}

// ---- sending ----

bool TIpcClient::connect(const std::string& socketPath) {
    std::string error;
    return client_.connect(socketPath, ipcClientTimeoutMs, error) &&
           client_.send(ipcTopic) == zplat::FramedReply::accepted;
}

bool sendToRunningInstance(TIpcClient* client, const TStringList& names, const TString& baseFolder,
                           TStringList* refused) {
    if (!client || !client->connected())
        return false;
    // A refused show command does not end the hand-over; only a broken connection does.
    if (client->send(ipcShowCommand) == zplat::FramedReply::failed)
        return false;
    for (int i = 0; i < names.count(); ++i) {
        std::string request;
        // Starts as refused, so a name that ipcRequestForFile cannot turn into a request is
        // reported like one the other instance turned down.
        zplat::FramedReply reply = zplat::FramedReply::refused;
        if (ipcRequestForFile(names.at(i), baseFolder, request)) {
            request.pop_back();  // the zero byte goes with the sending
            reply = client->send(request);
        }
        if (reply == zplat::FramedReply::failed)
            return false;
        if (reply == zplat::FramedReply::refused && refused)
            refused->add(names.at(i));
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
    // Built from setup_, not from the parameter, which has been moved from by now.
    instanceName_ = ipcInstanceName(setup_.idPart, ipcUserPart(setup_.userName));
}

TSingleInstance::~TSingleInstance() { release(); }

// Before the log is open the text is kept in notes_, since the check runs that early; logNotes()
// sends it through here again.
void TSingleInstance::note(int level, const std::string& text) {
    TLogManager* log = logManager();
    if (log && log->isOpen() && defaultLog())
        logText(defaultLog(), level, text);
    else
        notes_.emplace_back(level, text);
}

void TSingleInstance::logNotes() {
    std::vector<std::pair<int, std::string>> notes;
    // Swapped out first: if the log is still closed, note() appends to notes_ again, which would
    // upset a loop running over it.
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
    // The socket's name must fit the system's limit and is dropped if fewer than 24 characters
    // remain for its stem. With room for 107, a folder of 60 uses 66 and leaves 41 for the stem; a
    // folder of 78 uses 84, and 84 + 24 is 108, so socketPath_ stays empty. The lock file has no
    // such limit and is used either way.
    const size_t used = folder_.size() + 1 + 5;  // "/" and ".sock"
    if (used + 24 <= room)
        socketPath_ = folder_ + "/" + ipcFileStem(instanceName_, room - used) + ".sock";
    return true;
}

// False means that no lock could be tried at all, and check() then starts the program as the first
// instance. Whether someone else holds the lock comes back in anotherRunning.
bool TSingleInstance::takeLock(bool& anotherRunning) {
    anotherRunning = false;
    checker_ = std::make_unique<wxSingleInstanceChecker>();
    // The checker wants file name and folder apart; preparePaths always puts a slash between them.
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
    if (!client.connect(socketPath_))
        return false;
    const TString base(zplat::currentFolder(), true);
    return sendToRunningInstance(&client, names, base, &refused_);
}

TInstanceCheck TSingleInstance::checkSingleInstance(const TStringList& names) {
    lastCheck_ = check(names);
    return lastCheck_;
}

TInstanceCheck TSingleInstance::check(const TStringList& names) {
    // A repeated check must not meet this object's own lock and take itself for another instance.
    release();
    problem_.clear();
    refused_.clear();
    if (!preparePaths())
        return TInstanceCheck::first;
    bool another = false;
    if (!takeLock(another))
        return TInstanceCheck::first;
    if (another) {
        // The lock is not ours, so this checker is of no more use; takeLock makes a new one if the
        // lock turns out to be left over.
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
        // Without this the new checker would read the same old process id and report another
        // instance again.
        std::remove(lockPath_.c_str());
        if (!takeLock(another))
            return TInstanceCheck::first;
        // Another start may have taken the lock between the removal and this attempt. Its holder
        // is reported as unreachable, without a second hand-over.
        if (another) {
            checker_.reset();
            problem_ = unreachableText(names);
            return TInstanceCheck::unreachable;
        }
    }
    // The lock is held, so the result stays first even when serve() gives up; serving() tells the
    // difference.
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
        break;  // the server's start removes it
    case zplat::SocketState::listening:
        note(logLevelWarning, "Not serving other instances: another process listens on \"" + socketPath_ + "\".");
        return;
    case zplat::SocketState::notASocket:
        note(logLevelWarning, "Not serving other instances: \"" + socketPath_ + "\" is not a socket.");
        return;
    }
    auto server = std::make_unique<TIpcServer>(setup_.allowedUid);
    std::string error;
    if (!server->listen(socketPath_, error)) {
        note(logLevelWarning, "Not serving other instances: could not listen on \"" + socketPath_ + "\": " + error + ".");
        return;
    }
    // Kept only once it listens, so serving() is not true for a failed server. A target set
    // earlier is passed on here; with none, the requests are held.
    server_ = std::move(server);
    server_->setTarget(target_);
}

// May be called again: both pointers are then null and nothing happens. The shutdown, each new
// check and the destructor all come through here.
void TSingleInstance::release() {
    checker_.reset();
    server_.reset();
}

void TSingleInstance::setRequestTarget(TIpcRequestTarget* target) {
    // Remembered even without a server, so that serve() can give it to one made later.
    target_ = target;
    if (server_)
        server_->setTarget(target);
}
