#include "edit/TEditManager.h"

#include <algorithm>

#include "edit/TEditManagerSession.h"
#include "foundation/TLogManager.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDSubFile.h"

namespace {
TEditManager* theManager = nullptr;
}

TEditManager* editManager() { return theManager; }

TEditManager::TEditManager(TEditDocSource* source) : source_(source) {
    if (!theManager)
        theManager = this;
    settings_.setDefaults();
    for (int kind : {nkSubFileRemoved, nkFilesClosing})
        subscribe(kind);
    setOpenSessions(this);
}

TEditManager::~TEditManager() {
    if (theManager == this)
        theManager = nullptr;
    if (openSessions() == this)
        setOpenSessions(nullptr);
    current_ = previous_ = nullptr;
    sessions_.clear();
}

TEditManagerSession* TEditManager::sessionOf(const TLDSubFile* subFile) const {
    for (const auto& s : sessions_)
        if (s->subFile() == subFile)
            return s.get();
    return nullptr;
}

bool TEditManager::isOpenSession(const TEditManagerSession* session) const {
    return session && std::any_of(sessions_.begin(), sessions_.end(), [&](const auto& s) { return s.get() == session; });
}

void TEditManager::postSession(int kind, TEditManagerSession* session, TEditManagerSession* other) {
    if (TNotifyHub* hub = notifyHub()) {
        TSessionNotice notice;
        notice.session = session;
        notice.other = other;
        TSessionNotification msg(kind, notice);
        hub->post(msg);
    }
}

TEditManagerSession* TEditManager::createSession(TLDSubFile* subFile) {
    if (!subFile)
        return nullptr;
    if (TEditManagerSession* have = sessionOf(subFile))
        return have;
    sessions_.push_back(std::make_unique<TEditManagerSession>(subFile));
    TEditManagerSession* session = sessions_.back().get();
    postSession(nkSessionOpened, session, nullptr);
    return session;
}

TEditManagerSession* TEditManager::addSession(TLDSubFile* subFile, bool dontActivate) {
    TEditManagerSession* session = createSession(subFile);
    if (session && !dontActivate)
        setCurrentSession(session, false);
    return session;
}

void TEditManager::setCurrentSession(TEditManagerSession* session, bool wait) {
    if (session == current_)
        return;
    postSession(nkCurrentSessionLeaving, current_, previous_);
    previous_ = current_;
    current_ = session;
    postSession(nkCurrentSession, current_, previous_);
    if (!wait || !current_ || !source_)
        return;
    // Until the file is loaded or failed; a failed file ends the wait too.
    TLDSubFile* subFile = current_->subFile();
    source_->waitPrepIdle();
    if (subFile->loadState() < lsPrepFailed)
        logMessage(nullptr, logLevelWarning, "The edited file is still not ready after loading.");
}

void TEditManager::removeSession(TEditManagerSession* session) {
    if (!session)
        return;
    auto it = std::find_if(sessions_.begin(), sessions_.end(), [&](const auto& s) { return s.get() == session; });
    const int index = it == sessions_.end() ? -1 : int(it - sessions_.begin());
    const bool wasPrevious = session == previous_;
    if (wasPrevious)
        previous_ = nullptr;
    if (session == current_) {
        TEditManagerSession* successor = nullptr;
        TEditManagerSession* oldPrevious = wasPrevious ? nullptr : previous_;
        if (oldPrevious && oldPrevious != session)
            successor = oldPrevious;
        else if (index < 0 || sessionCount() == 1)
            successor = nullptr;
        else
            successor = index > 0 ? sessions_[size_t(index - 1)].get() : sessions_[1].get();
        setCurrentSession(successor, false);
        if (previous_ == session)
            previous_ = successor == oldPrevious ? successor : nullptr;
    }
    std::unique_ptr<TEditManagerSession> owned;
    if (index >= 0) {
        owned = std::move(sessions_[size_t(index)]);
        sessions_.erase(sessions_.begin() + index);
    }
    postSession(nkSessionClosed, current_, session);
}

void TEditManager::removeSessionsOfFile(const TLDFile* file) {
    for (int i = sessionCount() - 1; i >= 0; --i)
        if (i < sessionCount() && sessionAt(i)->subFile()->file() == file)
            removeSession(sessionAt(i));
}

TEditManagerSession* TEditManager::activateSessionOf(TLDSubFile* subFile, bool create) {
    TEditManagerSession* session = sessionOf(subFile);
    if (!session && create)
        session = addSession(subFile, true);
    if (session)
        setCurrentSession(session, false);
    return session;
}

bool TEditManager::switchToPreviousSession() {
    if (!previous_ || (current_ && current_->toolMode() != 0))
        return false;
    setCurrentSession(previous_, false);
    return true;
}

TEditManagerSession* TEditManager::openFile(const TString& name) {
    if (!source_ || name.isEmpty())
        return nullptr;
    TLDSubFile* subFile = source_->findLoadedSubFile(name);
    if (!subFile)
        subFile = source_->openDocument(name);
    if (!subFile)
        return nullptr;
    TEditManagerSession* session = sessionOf(subFile);
    if (!session)
        session = createSession(subFile);
    setCurrentSession(session, false);
    return session;
}

void TEditManager::onFileLoaded(TLDFile* file) {
    if (!file)
        return;
    std::vector<TLDSubFile*> subFiles;
    file->getSubFiles(subFiles);
    if (subFiles.size() < 2)
        return;
    for (TLDSubFile* s : subFiles)
        createSession(s);
}

void TEditManager::onFilesClosed(const std::vector<TLDFile*>& files) {
    auto closing = [&](const TEditManagerSession* s) {
        return std::find(files.begin(), files.end(), s->subFile()->file()) != files.end();
    };
    TEditManagerSession* next = nullptr;
    if (previous_ && !closing(previous_))
        next = previous_;
    else
        for (const auto& s : sessions_)
            if (!closing(s.get())) {
                next = s.get();
                break;
            }
    setCurrentSession(next, false);
    for (TLDFile* f : files)
        removeSessionsOfFile(f);
}

// ---------------------------------------------------------------- working part and colour

void TEditManager::postWorkPart(bool flag) {
    if (TNotifyHub* hub = notifyHub()) {
        TWorkPartNotice notice;
        notice.part = &workPart_;
        notice.flag = flag;
        TWorkPartNotification msg(nkWorkPart, notice);
        hub->post(msg);
    }
}

void TEditManager::setWorkPart(TLDSubFile* subFile, bool flag) {
    if (workPart_.isSubFile(subFile))
        return;
    workPart_.setSubFile(subFile);
    postWorkPart(flag);
}

void TEditManager::setWorkPartLine(TLDLineBase* line, bool flag) {
    const bool same = workPart_.matchesLine(line);
    workPart_.setLine(line);
    if (!same)
        postWorkPart(flag);
}

void TEditManager::assignWorkPart(const TWorkPart& other, bool flag) {
    const bool same = workPart_.equals(&other);
    workPart_.assign(&other);
    if (!same)
        postWorkPart(flag);
}

void TEditManager::setWorkColor(TLDrawColor* color) {
    if (!workColorLocked_ && color && color != workColor_)
        setWorkColorCore(color);
}

void TEditManager::setWorkColorCore(TLDrawColor* color) {
    workColor_ = color;
    if (TNotifyHub* hub = notifyHub()) {
        TWorkPartNotice notice;
        notice.colorCode = -1;
        TWorkPartNotification msg(nkWorkColor, notice);
        hub->post(msg);
    }
}

void TEditManager::onNotify(TAppNotification* msg) {
    auto* doc = notificationCast<TLDFileNotification>(msg);
    if (!doc)
        return;
    if (msg->kind() == nkFilesClosing && doc->payload().files) {
        TWorkPart copy = workPart_;
        copy.forgetFiles(*doc->payload().files);
        assignWorkPart(copy, true);
        onFilesClosed(*doc->payload().files);
    } else if (msg->kind() == nkSubFileRemoved) {
        removeSession(sessionOf(doc->payload().subFile));
    }
}
