/*
 * Keeps the open edit sessions, which one is current and which was current before it, and the
 * state they share: settings, working part and colour, windows, line prototypes and usage list
 * marks. The manager owns the sessions; current and previous are plain pointers into that list, so
 * switches go through setCurrentSession and removals through removeSession, which repoints them
 * before the session dies. Changes go out as hub notifications, and some come back through
 * onNotify, which marks usage lists stale and drops sessions whose file or subfile goes. Windows
 * and dialogs are reached through callbacks that may be unset.
 */
#include "edit/TEditManager.h"
#include "edit/TEditFileCommands.h"
#include "edit/TEditActions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/TActionRegistry.h"
#include "app/TEnvironmentManager.h"
#include "edit/TEditManagerSession.h"
#include "edit/TSubFileAddChange.h"
#include "foundation/TLogManager.h"
#include "foundation/TStringList.h"
#include "ldraw/library/LibraryPaths.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDLineParser.h"
#include "ldraw/model/TLDSubFile.h"
#include "ldraw/model/TTemplateUse.h"
#include "edit/TEditNotifications.h"

namespace {
// A plain slot that owns nothing. It is separate from the count below: a manager can exist without
// ever being put in the slot.
TEditManager* theManager = nullptr;
int managerCount = 0;

// A generator's settings changed: the session that edits the subfile hears of it.
void tellSessionOf(TLDSubFile* subFile) {
    // A subfile that is not being edited has no session, and the news is then dropped.
    if (TEditManagerSession* session = subFile->session())
        session->collectPendingChanges();
}

// A header took a licence (header dialog, file clean-up): it joins the known licences.
void addUsedLicense(const TString& license) {
    // The hook carries no manager, so it goes through the global slot; while the slot is empty the
    // licence is not recorded.
    if (TEditManager* manager = editManager())
        addKnownLicense(manager->settings().licenses, license);
}
}

TEditManager* editManager() { return theManager; }
// Takes no ownership. The destructor empties the slot only if it still holds the dying manager.
void setEditManager(TEditManager* manager) { theManager = manager; }
TEditManagerSession* currentEditSession() { return theManager ? theManager->currentSession() : nullptr; }

namespace {
// The kinds of the manager's contexts in creation order.
constexpr int contextKinds[TEditManager::contextCount] = {hkcGlobal,     hkcEditSession,   hkcEditWin,
                                                          hkcSourceWin,  hkcEditPlacement, hkcPathPoint,
                                                          hkcEditPinRotation, hkcEditPinMovement, hkcEditPinCenter};
// Kinds after which every usage list is rebuilt.
constexpr TNotifyKind usageAllKinds[] = {nkSubFileFlags,      nkSessionIdle,        nkSessionOpened,
                                         nkSessionClosed,     nkChangeLinesAdded,   nkChangeLinesDeleted,
                                         nkChangeReference,   nkChangeNeverPosted,  nkChangeLinesReplaced,
                                         nkChangeScriptGroup};
}  // namespace

// The source may be null: openFile then returns null for a named file, newFileOfKind makes
// nothing, and setCurrentSession does not wait.
TEditManager::TEditManager(TEditDocSource* source) : source_(source) {
    settings_.setDefaults();
    // These kinds and the ones in usageAllKinds share no entry, so no kind is subscribed twice. A
    // kind that onNotify or invalidateUsage is to handle must be in one of the two lists.
    for (TNotifyKind kind : {nkSubFileRemoved, nkFilesClosing, nkCurrentSession, nkCurStep, nkChangeColor, nkIdleTick})
        subscribe(kind);
    for (TNotifyKind kind : usageAllKinds)
        subscribe(kind);
    TEnvironmentManager* env = environmentManager();
    // Without an environment the contexts still need a registry to register in, so the manager
    // makes one of its own. It has to outlive the contexts, which leave it when they are
    // destroyed.
    if (!env)
        ownRegistry_ = std::make_unique<TActionRegistry>();
    TActionRegistry& registry = env ? env->actionRegistry() : *ownRegistry_;
    for (int kind : contextKinds)
        contexts_.push_back(std::make_unique<TEditHotKeyContext>(registry, kind));
    // Element 0 is the hkcGlobal context because contextKinds starts with it; handleFileKey relies
    // on the same position.
    registry.setGlobalChainGroup(gksEditManager, contexts_[0].get());
    addEditActions(*this);
    if (TAppEnv* app = appEnv())
        app->setTitleSource(this);
    ++managerCount;
    // The same two functions are installed whichever manager runs this; managerCount tells the
    // destructor when the last one leaves.
    ldservices::setPendingChangesHook(&tellSessionOf);
    ldservices::setLicenseUsedHook(&addUsedLicense);
}

TEditManager::~TEditManager() {
    // With two managers alive, the first to go brings the count to 1 and the hooks stay for the
    // other; only at 0 are they taken out.
    if (--managerCount == 0) {
        ldservices::setPendingChangesHook(nullptr);
        ldservices::setLicenseUsedHook(nullptr);
    }
    if (TAppEnv* app = appEnv())
        app->setTitleSource(nullptr);
    // The slots the start-up (or a test) filled with this manager are cleared.
    if (theManager == this)
        theManager = nullptr;
    // Tested first, so that a slot which already holds another object is left alone.
    if (openSessions() == this)
        setOpenSessions(nullptr);
    // Cleared before the sessions are destroyed, so that code running during their destruction
    // finds no current session instead of a dangling pointer.
    current_ = previous_ = nullptr;
    sessions_.clear();
    // Has to run while the working part still exists, since a part made from a prototype is given
    // its own copy before the prototype file goes.
    clearLineTemplates(true);
    contexts_.clear();  // they leave the registry (and its global chain) here
    workPart_.dropCache();
}

// Null for a kind that is not in contextKinds.
THotKeyGroup* TEditManager::contextOfKind(int kind) const {
    for (const auto& c : contexts_)
        if (c->getKind() == kind)
            return c.get();
    return nullptr;
}

void TEditManager::handleFileKey(TGuiInputEvent& key) { contexts_[0]->handleKey(key); }

// ---------------------------------------------------------------- usage lists and title

TLDSubFile* TEditManager::UsageSource::sessionSubFile(int index) const {
    return index >= 0 && index < manager_.sessionCount() ? manager_.sessionAt(index)->subFile() : nullptr;
}

// The index of the current session in opening order, or -1 when there is none.
int TEditManager::UsageSource::currentSession() const {
    for (int i = 0; i < manager_.sessionCount(); ++i)
        if (manager_.sessionAt(i) == manager_.currentSession())
            return i;
    return -1;
}

int TEditManager::UsageSource::sessionStepCount(int index) const {
    TEditManagerSession* s = index >= 0 && index < manager_.sessionCount() ? manager_.sessionAt(index) : nullptr;
    // Relies on the order of the load states: those below lsPrepFailed give 0, while a failed
    // preparation and the states after it go on to the session.
    if (!s || !s->subFile() || s->subFile()->loadState() < lsPrepFailed)
        return 0;
    // The value is the step the session stands at, so it changes with nkCurStep, for which
    // invalidateUsage marks the lists up to the step.
    return s->getCurStep();
}

// Returns false without touching the title when no file is being edited, so the caller can keep
// its own text.
bool TEditManager::currentFileTitle(TString& title) const {
    if (!current_ || !current_->subFile() || !current_->subFile()->file())
        return false;
    const TLDFile* file = current_->subFile()->file();
    const TEnvironmentManager* env = environmentManager();
    // The full path needs both the setting and a known folder; otherwise the bare name is shown.
    // Path and name are joined without a separator, so the path is expected to end in one.
    const bool full = env && env->useAbsFileNameInTitleBar();
    // The path is the file's folder; shown with the system's separators.
    title = full && !file->path().isEmpty() ? TString(ldlib::shownPath(file->path() + file->name()), true)
                                            : file->name();
    if (title.isEmpty())
        title = TString("[New file]");
    return true;
}

// Marks the usage lists that a notification makes stale and raises usageGeneration_ by an amount
// that depends on the kind. The amount is not the number of lists marked: a colour change marks
// two lists and adds 3. Other kinds change nothing.
void TEditManager::invalidateUsage(int kind, TAppNotification* msg) {
    using L = TEditUsageLists;
    if (std::find(std::begin(usageAllKinds), std::end(usageAllKinds), kind) != std::end(usageAllKinds)) {
        usage_.markAllDirty();
        usageGeneration_ += 4;
    } else if (kind == nkCurrentSession) {
        for (L::TList l : {L::ulSession, L::ulSessionUsage, L::ulSessionToStep, L::ulSessionUsageToStep})
            usage_.markDirty(l);
        // Stays false when the message carries no session pair or either session is null or
        // closed, so in doubt the file list is marked as well.
        bool sameFile = false;
        if (auto* s = notificationCast<TSessionNotification>(msg)) {
            TEditManagerSession* now = s->payload().session;
            TEditManagerSession* before = s->payload().other;
            // The notice holds bare pointers, so both are looked up among the open sessions before
            // they are dereferenced.
            sameFile = isOpenSession(now) && isOpenSession(before) && now->subFile() && before->subFile() &&
                       now->subFile()->file() == before->subFile()->file();
        }
        // Going from the main model to a submodel of the same MPD keeps the file list valid: only
        // the four session lists are marked and the generation grows by 2 instead of 3.
        if (sameFile) {
            usageGeneration_ += 2;
        } else {
            usage_.markDirty(L::ulFile);
            usageGeneration_ += 3;
        }
    } else if (kind == nkCurStep) {
        // Moving through the steps leaves the lists over the whole session valid; only the two
        // that stop at the current step go stale.
        usage_.markDirty(L::ulSessionToStep);
        usage_.markDirty(L::ulSessionUsageToStep);
        usageGeneration_ += 1;
    } else if (kind == nkChangeColor) {
        usage_.markDirty(L::ulSessionUsage);
        usage_.markDirty(L::ulSessionUsageToStep);
        usageGeneration_ += 3;
    }
}

// A subfile has at most one session, because createSession looks here before making one.
TEditManagerSession* TEditManager::sessionOf(const TLDSubFile* subFile) const {
    for (const auto& s : sessions_)
        if (s->subFile() == subFile)
            return s.get();
    return nullptr;
}

// Compares addresses and never dereferences the argument, so it may be asked about a session that
// has already been destroyed.
bool TEditManager::isOpenSession(const TEditManagerSession* session) const {
    return session && std::any_of(sessions_.begin(), sessions_.end(), [&](const auto& s) { return s.get() == session; });
}

// What the second session means depends on the kind: the previous one for the two current-session
// kinds, the closed one for nkSessionClosed, and null for nkSessionOpened.
void TEditManager::postSession(int kind, TEditManagerSession* session, TEditManagerSession* other) {
    if (TNotifyHub* hub = notifyHub()) {
        TSessionNotice notice;
        notice.session = session;
        notice.other = other;
        TSessionNotification msg(kind, notice);
        hub->post(msg);
    }
}

// Gives the subfile's existing session or makes a new one, and null for a null subfile. It never
// changes the current session; callers that want that call setCurrentSession afterwards.
TEditManagerSession* TEditManager::createSession(TLDSubFile* subFile) {
    if (!subFile)
        return nullptr;
    if (TEditManagerSession* have = sessionOf(subFile))
        return have;
    // Listed before the subfile is linked and the notice posted, so listeners of nkSessionOpened
    // already find the session through sessionOf and isOpenSession.
    sessions_.push_back(std::make_unique<TEditManagerSession>(subFile));
    TEditManagerSession* session = sessions_.back().get();
    // A part opened for editing takes new lines (its mesh-level content is otherwise closed).
    const bool part = subFile->isPartLevel() && !subFile->isPathSubFile() && !subFile->isSpringSubFile();
    subFile->setSession(session, part ? dkPart : dkUnknown);
    postSession(nkSessionOpened, session, nullptr);
    return session;
}

// An existing session is returned as well, and is made current unless dontActivate is set.
TEditManagerSession* TEditManager::addSession(TLDSubFile* subFile, bool dontActivate) {
    TEditManagerSession* session = createSession(subFile);
    if (session && !dontActivate)
        setCurrentSession(session, false);
    return session;
}

void TEditManager::addSessionsOf(const std::vector<TLDSubFile*>& subFiles) {
    for (TLDSubFile* s : subFiles)
        if (s && s->wantsSession())
            createSession(s);
}

// Switches in a fixed order: the leaving notice and the stored state still see the old session,
// then the pointers move, the new session sets up its view, and listeners hear of the switch last.
// A null session is valid and leaves nothing current.
void TEditManager::setCurrentSession(TEditManagerSession* session, bool wait) {
    // Without this return, choosing the current session again would make it its own previous one
    // and lose the real one. No wait takes place in this case either.
    if (session == current_)
        return;
    postSession(nkCurrentSessionLeaving, current_, previous_);
    // Reads current_, so it has to come before the pointers move. With no current session it
    // stores nothing, and the last record stays.
    storeSessionState(lastSessionState_);
    TEditManagerSession* old = current_;
    previous_ = current_;
    current_ = session;
    // With kind 1 the new session is given no predecessor; otherwise it gets the session being
    // left, which is null for the first one opened.
    if (current_)
        current_->initViewState(settings_.newSesOptionsInitKind == 1 ? nullptr : old);
    postSession(nkCurrentSession, current_, previous_);
    if (!wait || !current_ || !source_)
        return;
    // Until the file is loaded or failed; a failed file ends the wait too.
    TLDSubFile* subFile = current_->subFile();
    source_->waitPrepIdle();
    // A preparation that ended during the wait is taken in with the next results.
    if (subFile->loadState() < lsInPrep)
        logMessage(defaultLog(), logLevelWarning, "The edited file is still not ready after loading.");
}

// Closes a session. A current one is replaced first: by the previous session if there is one, else
// by its neighbour in the list, else by none. Null is ignored, which lets onNotify pass on a
// failed search.
void TEditManager::removeSession(TEditManagerSession* session) {
    if (!session)
        return;
    auto it = std::find_if(sessions_.begin(), sessions_.end(), [&](const auto& s) { return s.get() == session; });
    const int index = it == sessions_.end() ? -1 : int(it - sessions_.begin());
    const bool wasPrevious = session == previous_;
    if (wasPrevious)
        previous_ = nullptr;
    if (session == current_) {
        // Without a previous session, in a list A, B, C: closing B (index 1) gives A, and closing
        // A (index 0) gives B from place 1, which exists because the count is at least 2 here. A
        // lone session gives null.
        TEditManagerSession* successor = nullptr;
        TEditManagerSession* oldPrevious = wasPrevious ? nullptr : previous_;
        if (oldPrevious && oldPrevious != session)
            successor = oldPrevious;
        else if (index < 0 || sessionCount() == 1)
            successor = nullptr;
        else
            successor = index > 0 ? sessions_[size_t(index - 1)].get() : sessions_[1].get();
        // Done while the closing session is still listed and alive, because the switch stores its
        // state and names it in two notices.
        setCurrentSession(successor, false);
        // The switch has just made the closing session the previous one, and that pointer must not
        // outlive it. With B closing and A previous, both current_ and previous_ end as A; with a
        // neighbour as successor, previous_ becomes null.
        if (previous_ == session)
            previous_ = successor == oldPrevious ? successor : nullptr;
    }
    // Ownership moves to this local, so the session lives until the method returns. Listeners of
    // nkSessionClosed can still read it, although isOpenSession already answers false.
    std::unique_ptr<TEditManagerSession> owned;
    if (index >= 0) {
        owned = std::move(sessions_[size_t(index)]);
        sessions_.erase(sessions_.begin() + index);
    }
    postSession(nkSessionClosed, current_, session);
}

// Walks from the end, so a removal does not shift the entries still to be visited. The index is
// tested again each time because listeners of a removal may have closed further sessions.
void TEditManager::removeSessionsOfFile(const TLDFile* file) {
    for (int i = sessionCount() - 1; i >= 0; --i)
        if (i < sessionCount() && sessionAt(i)->subFile()->file() == file)
            removeSession(sessionAt(i));
}

// Without create, only a session that is already open is activated, and null means there was none.
// A new one is added inactive, so the switch happens just once, below.
TEditManagerSession* TEditManager::activateSessionOf(TLDSubFile* subFile, bool create) {
    TEditManagerSession* session = sessionOf(subFile);
    if (!session && create)
        session = addSession(subFile, true);
    if (session)
        setCurrentSession(session, false);
    return session;
}

// Refused while the current session has a tool active. The switch makes the session just left the
// previous one, so a second call goes back to it.
bool TEditManager::switchToPreviousSession() {
    if (!previous_ || (current_ && current_->toolMode() != tmNone))
        return false;
    setCurrentSession(previous_, false);
    return true;
}

// An empty name starts a new document of newKind; any other name opens that file, and newKind is
// not used. Null means cancelled, refused or not opened; the current session then stays.
TEditManagerSession* TEditManager::openFile(const TString& name, int newKind) {
    if (name.isEmpty()) {
        if (!chooseNewFileKind(newKind))
            return nullptr;
        TEditManagerSession* session = newFileOfKind(newKind);
        if (session) {
            setCurrentSession(session, false);
            session->showHeaderDialog(true, false);
        }
        return session;
    }
    if (!source_)
        return nullptr;
    // A subfile that is already loaded is used as it is, without probing or reading the file on
    // disk again.
    TLDSubFile* subFile = source_->findLoadedSubFile(name);
    if (!subFile) {
        // A program, a picture or an archive is said and never opened (as an empty model a save
        // would write over it).
        TTextFileShape shape;
        // Only a successful probe that finds binary content refuses the file. If the probe itself
        // fails, openDocument below decides.
        if (TStringList::probeTextFile(name, shape) && shape.binary) {
            const std::string problem = "\"" + ldlib::shownPath(name) + "\" is not an LDraw file, skipping it.";
            logText(defaultLog(), logLevelWarning, problem);
            if (TEnvironmentManager* env = environmentManager())
                env->showMessage(TString(problem), TString());
            return nullptr;
        }
        subFile = source_->openDocument(name);
    }
    if (!subFile)
        return nullptr;
    TEditManagerSession* session = sessionOf(subFile);
    if (!session)
        session = createSession(subFile);
    setCurrentSession(session, false);
    return session;
}

TEditManagerSession* TEditManager::askOpenFile() {
    TEnvironmentManager* env = environmentManager();
    TString path;
    if (!env || !env->openFileDialog(settings_.lastFileOpenDir, TString("Open file for editing"),
                                     TString("LDraw files|*.ldr;*.mpd;*.dat|All files|*.*"), path))
        return nullptr;
    // Remembered before opening, so the next dialog starts in this folder even if the file is
    // refused. A cancelled dialog leaves the old folder.
    settings_.lastFileOpenDir = path.folderOf(true);
    return openFile(path, ndAsk);
}

// Each file that opens becomes the current session, so the last one that succeeds stays current.
// An empty name in the list asks for a new file instead.
void TEditManager::openFiles(const TStringList& names) {
    for (int i = 0; i < names.count(); ++i)
        openFile(names.at(i), ndAsk);
}

// Replaces ndAsk by the user's choice; any other kind passes through unasked. On false (no
// environment, cancelled, or a notice declined) the kind is unchanged.
bool TEditManager::chooseNewFileKind(int& kind) {
    if (kind != ndAsk)
        return true;
    TEnvironmentManager* env = environmentManager();
    if (!env)
        return false;
    TStringList items, details;
    items.add(TString("Model"));
    details.add(TString("A plain model document."));
    items.add(TString("Path part"));
    details.add(TString("A flexible part document, like a pneumatic hose or electric wire."));
    items.add(TString("Spring part"));
    details.add(TString("A spring based part document, like a technic shock absorber."));
    // The answer is an index into items, so the order in which the items are added must match the
    // cases below, and details must stay parallel to it.
    const int chosen = env->choice(TString("Start a new LDraw (sub)file."),
                                   TString("What kind of sub(file) would you like to start?"), items, &details, 0);
    switch (chosen) {
        case 0: kind = ndModel; return true;
        case 1:
            // The path and spring kinds show a notice first, and declining it cancels the whole
            // choice.
            if (!env->notice(1))
                return false;
            kind = ndPath;
            return true;
        case 2:
            if (!env->notice(2))
                return false;
            kind = ndSpring;
            return true;
        default: return false;
    }
}

// Makes the document and its session but does not activate it; openFile does that. The range test
// takes the kinds from ndModel to ndSpring as consecutive values.
TEditManagerSession* TEditManager::newFileOfKind(int kind) {
    if (!source_ || kind < ndModel || kind > ndSpring)
        return nullptr;
    // The user's default author, licence and Name: line go into the new header.
    TTemplateUse header;
    header.loadDefaults(false);
    TLDSubFile* subFile = source_->newDocument(kind, &header);
    return subFile ? createSession(subFile) : nullptr;
}

// Adds a subfile to the given file or, for null, to the file of the current session, and makes the
// new subfile's session current.
TEditManagerSession* TEditManager::newSubFileInFile(int kind, TLDFile* file) {
    if (!file)
        file = current_ && current_->subFile() ? current_->subFile()->file() : nullptr;
    // The file is tested before the user is asked, so no question appears when there is nothing to
    // add to.
    if (!file || !chooseNewFileKind(kind) || kind < ndModel || kind > ndSpring)
        return nullptr;
    // The add is an entry of the history of a session of the file (the current one when it
    // edits the file), so that undo takes it out again.
    TEditManagerSession* recorder = current_ && current_->subFile()->file() == file ? current_ : nullptr;
    for (size_t i = 0; !recorder && i < sessions_.size(); ++i)
        if (sessions_[i]->subFile()->file() == file)
            recorder = sessions_[i].get();
    // Created while the file is still without the new subfile, and pushed only after the add has
    // succeeded, so a failed add leaves no history entry.
    const TSubFileAddRecord record(file);
    TTemplateUse header;
    header.loadDefaults(false);
    TLDSubFile* subFile = file->addNewMPDSubFileCore(TLDDocKind(kind), TString("subModel"), true, &header, false);
    if (!subFile)
        return nullptr;
    // The entry belongs to the recorder's history, not to that of the session opened next. The
    // recorder is null when no session edits the file.
    record.pushTo(recorder, subFile);
    TEditManagerSession* session = createSession(subFile);
    setCurrentSession(session, false);
    session->showHeaderDialog(true, false);
    return session;
}

TEditManagerSession* TEditManager::askStartNewFile() {
    TEnvironmentManager* env = environmentManager();
    if (!env || env->confirm(TString("Start new file?"),
                             TString("There is no active session, would you like to start a new file?"), 0) != qaYes)
        return nullptr;
    // An empty name with ndModel goes straight to a plain model, without asking for the kind.
    return openFile(TString(), ndModel);
}

bool TEditManager::storeSessionState(TStringList& record) {
    if (!current_)
        return false;
    record.clear();
    TString line;
    current_->stateIO(line, false);
    record.add(line);
    for (TEditWindow* window : editWindows_) {
        TString view;
        if (windowLinks_.storeViewState)
            windowLinks_.storeViewState(window, view);
        // Added even when no callback filled it: an empty line keeps the later windows at their
        // own line numbers.
        record.add(view);
    }
    return true;
}

bool TEditManager::restoreSessionState(const TStringList& record) {
    if (!current_)
        return false;
    // An empty record still goes through stateIO, as an empty line. The second argument selects
    // the direction: false writes the line, true reads it.
    TString line = record.count() > 0 ? record.at(0) : TString();
    current_->stateIO(line, true);
    current_->setViewStateSource(3);
    // A copy: a window may list or drop windows while it reads.
    const std::vector<TEditWindow*> windows = editWindows_;
    for (TEditWindow* window : windows) {
        TString view;
        getWindowStateLine(window, view, record);
        if (windowLinks_.restoreViewState)
            windowLinks_.restoreViewState(window, view);
    }
    return true;
}

void TEditManager::getWindowStateLine(const TEditWindow* window, TString& line, const TStringList& record) const {
    line = TString();
    const auto it = std::find(editWindows_.begin(), editWindows_.end(), window);
    if (it == editWindows_.end())
        return;
    const int index = int(it - editWindows_.begin()) + 1;
    if (index < record.count())
        line = record.at(index);
}

// Converts between a plain record and its lines in a settings group: "abc" is saved as "state=abc"
// and loaded as "abc" again. The target list is cleared first in both directions.
void TEditManager::ioSessionStateList(TStringList& record, TStringList& group, bool load) {
    const TString prefix("state=");
    if (load) {
        record.clear();
        for (int i = 0; i < group.count(); ++i) {
            const TString& line = group.at(i);
            // A line without the prefix is taken whole, not dropped, so the lines keep their
            // positions.
            record.add(line.startsWith(prefix) ? line.mid(prefix.length()) : line);
        }
    } else {
        group.clear();
        for (int i = 0; i < record.count(); ++i)
            group.add(prefix + record.at(i));
    }
}

void TEditManager::onFileLoaded(TLDFile* file) {
    if (!file)
        return;
    // The sessions that waited for the file take their modes.
    for (const auto& s : sessions_)
        if (s->subFile() && s->subFile()->file() == file && s->loading())
            s->setLoading(false, false);
    std::vector<TLDSubFile*> subFiles;
    file->getSubFiles(subFiles);
    // A file with one subfile gets no session here. From two on, each subfile gets one; those
    // already open are kept, and the current session does not change.
    if (subFiles.size() < 2)
        return;
    for (TLDSubFile* s : subFiles)
        createSession(s);
}

// Picks a session that survives and makes it current before any is removed. Otherwise each removal
// could move on to a session of another closing file, with notices and a stored state each time.
void TEditManager::onFilesClosed(const std::vector<TLDFile*>& files) {
    auto closing = [&](const TEditManagerSession* s) {
        return std::find(files.begin(), files.end(), s->subFile()->file()) != files.end();
    };
    // The previous session if its file stays open, else the first in the list whose file does,
    // else null.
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

// ---------------------------------------------------------------- settings setters

namespace {
// Carries only the number of the option, so callers store the new value in settings_ before
// calling this.
void managerPostEditOption(int option) {
    if (TNotifyHub* hub = notifyHub()) {
        TEditOptionNotification msg(nkEditOption, TEditOptionNotice{option});
        hub->post(msg);
    }
}
}  // namespace

// True means the dialog was accepted, even if the value stayed the same; listeners are told only
// of a real change.
bool TEditManager::editHorFov() {
    TEnvironmentManager* env = environmentManager();
    double value = settings_.horFov;
    if (!env || !env->inputNumber(value, TString("Horizontal field of view (degrees)"), TString("Input")))
        return false;
    // An input of 200 becomes 120 and 0 becomes 1. A value that is not finite falls back to the
    // present setting.
    value = std::isfinite(value) ? std::clamp(value, 1.0, 120.0) : settings_.horFov;
    if (value != settings_.horFov) {
        settings_.horFov = value;
        managerPostEditOption(escHorFov);
    }
    return true;
}

// Redraws and posts even when the value is the one already set.
void TEditManager::setShowSnapInfo(bool on) {
    settings_.showSnapInfo = on;
    if (TEnvironmentManager* env = environmentManager())
        env->requestRedraw(-1);
    managerPostEditOption(escShowSnapInfo);
}

bool TEditManager::hotTrackEditors() const {
    if (!settings_.useHotTracking)
        return false;
    // An unset callback counts as permission.
    return !windowLinks_.allowHotTracking || windowLinks_.allowHotTracking();
}

void TEditManager::setUseHotTracking(bool on) {
    settings_.useHotTracking = on;
    if (TNotifyHub* hub = notifyHub()) {
        THotTrackingNotification msg(nkHotTracking, THotTrackingNotice{htEditManager});
        hub->post(msg);
    }
}

void TEditManager::setUseXorGridLines(bool on, bool editorBgBlack) {
    // XOR lines are used only on a black background. The combined value is compared, so asking for
    // them on another background while they are off posts nothing.
    const bool effective = on && editorBgBlack;
    if (effective == settings_.useXorGridLines)
        return;
    settings_.useXorGridLines = effective;
    managerPostEditOption(escXorGridLines);
}

// Switches the lines off when the background is no longer black, without a notice; it never
// switches them on.
void TEditManager::checkXorGridLines(bool editorBgBlack) {
    if (settings_.useXorGridLines && !editorBgBlack)
        settings_.useXorGridLines = false;
}

// Chooses the presets to start with: for moves the one captioned "normal", else the nearest to 10,
// 8, 10, else index 0; for rotations the step nearest 15 degrees.
void TEditManager::getDefaultSteppingPresets(int& move, int& rotate) const {
    const TGridStepping& moves = settings_.movePresets;
    move = moves.indexOfCaption(TString("normal"));
    if (move < 0)
        move = moves.nearestIndex(10, 8, 10);
    if (move < 0)
        move = 0;
    const auto& rotations = settings_.rotatePresets.presets;
    rotate = 0;
    if (rotations.size() < 2)
        return;
    long best = -1;
    for (size_t i = 0; i < rotations.size(); ++i) {
        // Because of the truncation, steps within one degree of 15 count as equal, and the first
        // in the list wins: 5, 14.5 and 15 give distances 10, 0 and 0, so index 1 is chosen.
        const long distance = std::labs(long(rotations[i].step - 15));  // truncated toward zero
        if (best < 0 || distance < best) {
            best = distance;
            rotate = int(i);
        }
    }
}

// Without force, a current session of the file is kept even if it edits a submodel; with force the
// main subfile's session is taken. No session is created, so the result can be null.
TEditManagerSession* TEditManager::activateSessionOfFile(TLDFile* file, bool force) {
    if (!file)
        return nullptr;
    if (!force && current_ && current_->subFile() && current_->subFile()->file() == file)
        return current_;
    return activateSessionOf(file->mainSubFile(), false);
}

void TEditManager::editMainSubFile() {
    if (!current_ || !current_->subFile() || !current_->subFile()->file())
        return;
    TLDFile* file = current_->subFile()->file();
    // Force is needed here: the current session already belongs to this file and would otherwise
    // be returned unchanged.
    if (current_->subFile() != file->mainSubFile())
        activateSessionOfFile(file, true);
}

// Moves the previous session's file to the end, then the current one's behind it. With A, B, C,
// previous in B and current in A, the list becomes A, C, B and then C, B, A. Opening the files in
// that order leaves the current one active.
void TEditManager::orderFilesForReopen(std::vector<TLDFile*>& files) const {
    for (TEditManagerSession* s : {previous_, current_}) {
        TLDFile* f = s && s->subFile() ? s->subFile()->file() : nullptr;
        auto it = std::find(files.begin(), files.end(), f);
        // A file that is not in the list or already stands last needs no move.
        if (!f || it == files.end() || it + 1 == files.end())
            continue;
        files.erase(it);
        files.push_back(f);
    }
}

// ---------------------------------------------------------------- working part and colour

void TEditManager::postWorkPart(bool flag) {
    if (TNotifyHub* hub = notifyHub()) {
        TWorkPartNotice notice;
        // Points to the manager's own working part, not to a copy, so a listener that reads it
        // later sees whatever it holds by then.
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
    // Compared before the line is stored, since afterwards there would be nothing left to compare
    // with. The line is stored in either case; only the notice depends on the result.
    const bool same = workPart_.matchesLine(line);
    workPart_.setLine(line);
    if (!same)
        postWorkPart(flag);
}

namespace {

// The text of a prototype whose default values write no valid line: a line or face of zero size
// is refused when inserted, so these span 20 LDU on the ground plane. Null for the other kinds.
const char* prototypeText(int kind) {
    // After the line type come the colour and the points, three coordinates each. The quad goes
    // round its edge: (0 0 0), (20 0 0), (20 0 20), (0 0 20). Corners given crosswise would make a
    // bow-tie shape.
    switch (kind) {
        case lkColorDef: return "0 !COLOUR New_Colour CODE 10000 VALUE #808080 EDGE #333333";
        case lkFileType: return "0 !LDRAW_ORG Unofficial_Part";
        case lkLine: return "2 24 0 0 0 20 0 0";
        case lkTriangle: return "3 16 0 0 0 20 0 0 0 0 20";
        case lkQuad: return "4 16 0 0 0 20 0 0 20 0 20 0 0 20";
        case lkConLine: return "5 24 0 0 0 20 0 0 10 -10 0 10 0 10";
        default: return nullptr;
    }
}

}  // namespace

// Gives the shared prototype line of a kind, made on first request. The line belongs to
// templateFile_, so the pointer is valid only until clearLineTemplates drops that file; callers
// must not delete it.
TLDLineBase* TEditManager::getLineTemplate(int kind) {
    // The kind is used directly as an index into templateLines_, so this range also guards the
    // array.
    if (kind < 2 || kind > 55)
        return nullptr;
    if (templateLines_[size_t(kind)])
        return templateLines_[size_t(kind)];
    if (!templateFile_)
        templateFile_ = std::make_unique<TLDFile>(TString("dummy"), dkModel);
    TLDSubFile* main = templateFile_->mainSubFile();
    std::unique_ptr<TLDLineBase> line = main ? newLDLine(TLDLineKind(kind), main) : nullptr;
    if (!line)
        return nullptr;
    // Read back from its text, as a loaded line is: the prototype then carries the text that
    // inserting it copies.
    TString text;
    if (const char* own = prototypeText(kind))
        text = TString(own);
    else
        line->buildLineText(text, true);
    TString rest;
    std::unique_ptr<TLDLineBase> read = parseLDLine(templateFile_.get(), main, TString(text), rest);
    if (read) {
        read->parseLine(rest, nullptr);
        // The line read back replaces the fresh one only if it has the requested kind and was
        // fully parsed; otherwise the fresh line with its default values serves as the prototype.
        if (read->getLineKind() == TLDLineKind(kind) && read->getTextState() == tsParsed)
            line = std::move(read);
    }
    // Taken before the move, because the file owns the line after the insert and the local pointer
    // is empty.
    TLDLineBase* out = line.get();
    templateFile_->insertLineAt(main, main->lineCount(), std::move(line));
    templateLines_[size_t(kind)] = out;
    return out;
}

// Forgets the cached pointers. Without drop the file and its old lines stay, so pointers handed
// out earlier remain valid, and the next request adds a new prototype.
void TEditManager::clearLineTemplates(bool drop) {
    templateLines_.fill(nullptr);
    if (!drop || !templateFile_)
        return;
    // A working part made from a template keeps a copy of its own.
    if (workPart_.line() && workPart_.line()->getFile() == templateFile_.get()) {
        // The copy has to be made before the file is reset, since the line it is made from dies
        // with that file.
        const TWorkPart shared(workPart_);
        workPart_.copyFrom(shared);
    }
    templateFile_.reset();
}

bool TEditManager::insertWorkPartInSession(const TWorkPart& record) {
    if (!current_ && !askStartNewFile())
        return false;
    // Read again here, because starting a new file has just made its session the current one.
    TEditManagerSession* session = current_;
    if (!session)
        return false;
    // Assigned only once a session is there, so declining the new file leaves the working part as
    // it was.
    assignWorkPart(record, false);
    return session->insertWorkPart(nullptr, nullptr);
}

void TEditManager::assignWorkPart(const TWorkPart& other, bool flag) {
    // Compared before the assignment overwrites the old part; listeners hear only of a real
    // difference.
    const bool same = workPart_.equals(&other);
    workPart_.assign(&other);
    if (!same)
        postWorkPart(flag);
}

// The active window must also still be listed; if not, the result is null, as it is when no
// callback supplies views.
TEditorView* TEditManager::getCurrentView() const {
    const auto it = std::find(editWindows_.begin(), editWindows_.end(), activeEditWindow_);
    return activeEditWindow_ && it != editWindows_.end() ? getWindowView(int(it - editWindows_.begin())) : nullptr;
}

TEditorView* TEditManager::getWindowView(int index) const {
    if (index < 0 || index >= int(editWindows_.size()) || !windowLinks_.currentViewOf)
        return nullptr;
    return windowLinks_.currentViewOf(editWindows_[size_t(index)]);
}

// Preparations in the library are held for as long as an export runs. Calls that change nothing
// return early, so each hold is matched by one release.
void TEditManager::setExportRunning(bool on) {
    if (on == exportRunning_)
        return;
    exportRunning_ = on;
    if (TLDLibraryLink* lib = ldservices::library())
        lib->holdPreparations(on);
}

TExportRunningScope::TExportRunningScope() {
    TEditManager* manager = editManager();
    // Only the outermost scope sets the flag. A nested one finds it already set and takes no
    // manager, so its end does not release the hold too early. The manager must outlive the scope.
    if (manager && !manager->exportRunning()) {
        manager_ = manager;
        manager_->setExportRunning(true);
    }
}

TExportRunningScope::~TExportRunningScope() {
    if (manager_)
        manager_->setExportRunning(false);
}

// Ignored while the colour is locked, and for null or the present colour. setWorkColorCore skips
// these tests.
void TEditManager::setWorkColor(TLDrawColor* color) {
    if (!workColorLocked_ && color && color != workColor_)
        setWorkColorCore(color);
}

void TEditManager::setWorkColorCore(TLDrawColor* color) {
    workColor_ = color;
    if (TNotifyHub* hub = notifyHub()) {
        TWorkPartNotice notice;
        TLDLibraryLink* lib = ldservices::library();
        // -1 stands for no colour, and is also sent when there is no library to look the code up.
        notice.colorCode = color && lib ? lib->colorCode(color) : -1;
        TWorkPartNotification msg(nkWorkColor, notice);
        hub->post(msg);
    }
}

void TEditManager::checkPendingMissingReports() {
    // The overview is modal: its own idle passes must not start another one.
    if (reportingMissing_)
        return;
    reportingMissing_ = true;
    // Goes by index and asks for the size each round: sessions may open or close while a modal
    // report is up, which would invalidate an iterator.
    for (size_t i = 0; i < sessions_.size(); ++i)
        sessions_[i]->checkPendingMissingReport();
    reportingMissing_ = false;
}

// Idle ticks are handled first and go no further. Other kinds update the usage marks, and then
// file notices act on the working part and the sessions.
void TEditManager::onNotify(TAppNotification* msg) {
    if (msg->kind() == nkIdleTick) {
        checkPendingMissingReports();
        return;
    }
    invalidateUsage(msg->kind(), msg);
    auto* doc = notificationCast<TLDFileNotification>(msg);
    if (!doc)
        return;
    if (msg->kind() == nkFilesClosing && doc->payload().files) {
        // Changed on a copy, so that assignWorkPart can compare it with the old part and post only
        // if something was lost. This comes before the sessions close, so the working part has
        // already let go of the closing files by then.
        TWorkPart copy = workPart_;
        copy.forgetFiles(*doc->payload().files, [this](int kind) { return getLineTemplate(kind); });
        assignWorkPart(copy, true);
        onFilesClosed(*doc->payload().files);
    } else if (msg->kind() == nkSubFileRemoved) {
        // Whatever removed it: no session keeps an entry or a selected item through its lines.
        TLDSubFile* gone = doc->payload().subFile;
        // Null when the subfile was not being edited, which removeSession ignores. The remaining
        // sessions are told afterwards, so the closed one is no longer among them.
        removeSession(sessionOf(gone));
        for (const auto& s : sessions_)
            s->forgetSubFile(gone);
    }
}

// Created on first use and kept for the manager's lifetime; it holds a reference back to this
// manager.
TEditFileCommands& TEditManager::fileCommands() {
    if (!fileCommands_)
        fileCommands_ = std::make_unique<TEditFileCommands>(*this);
    return *fileCommands_;
}

// ---------------------------------------------------------------- active windows

void TEditManager::setActiveEditWindow(TEditWindow* window) {
    // Set before the early return, because focus can come back from a source window to the same
    // edit window, which is no change of active window.
    activeFocus_ = window ? afEditWindow : afNone;
    if (window == activeEditWindow_)
        return;
    activeEditWindow_ = window;
    if (TNotifyHub* hub = notifyHub()) {
        TAppNotification msg(nkActiveSrcWin);
        hub->post(msg);
    }
}

void TEditManager::setActiveSrcWin(TSourceWindow* window) {
    activeFocus_ = window ? afSourceWindow : afNone;
    if (window == activeSrcWindow_)
        return;
    TSourceWindow* old = activeSrcWindow_;
    activeSrcWindow_ = window;
    if (TNotifyHub* hub = notifyHub()) {
        TSrcWinSwitchNotice notice;
        notice.oldWindow = old;
        notice.newWindow = window;
        notice.code = 6;
        TSrcWinSwitchNotification msg(nkSrcWinSwitch, notice);
        hub->post(msg);
    }
}

// Null and duplicates are ignored. The position in this list also decides which line of a session
// state record belongs to the window.
void TEditManager::addEditWindow(TEditWindow* window) {
    if (window && std::find(editWindows_.begin(), editWindows_.end(), window) == editWindows_.end())
        editWindows_.push_back(window);
}

void TEditManager::addSrcWindow(TSourceWindow* window) {
    if (window && std::find(srcWindows_.begin(), srcWindows_.end(), window) == srcWindows_.end())
        srcWindows_.push_back(window);
}

TEditWindow* TEditManager::newEditWindow() {
    TEditWindow* window = windowLinks_.createEditWindow ? windowLinks_.createEditWindow() : nullptr;
    if (!window)
        return nullptr;
    addEditWindow(window);
    // Set directly, so neither the focus mark nor a notice changes here; setActiveEditWindow does
    // both.
    activeEditWindow_ = window;
    return window;
}

// Only compares the address, so the window may already be on its way out. If it was active, the
// last one in the list takes its place.
void TEditManager::removeEditWindow(const TEditWindow* window) {
    editWindows_.erase(std::remove(editWindows_.begin(), editWindows_.end(), window), editWindows_.end());
    if (window && window == activeEditWindow_)
        activeEditWindow_ = editWindows_.empty() ? nullptr : editWindows_.back();
}

TSourceWindow* TEditManager::newSrcWin(int kind, bool placeAtEdge) {
    TSourceWindow* window = windowLinks_.createSrcWindow ? windowLinks_.createSrcWindow(kind) : nullptr;
    if (!window)
        return nullptr;
    addSrcWindow(window);
    // Kind 1 is never moved to the edge, whatever placeAtEdge says.
    if (kind != 1 && placeAtEdge && windowLinks_.moveSrcWindowToEdge)
        windowLinks_.moveSrcWindowToEdge(window);
    setActiveSrcWin(window);
    return window;
}

void TEditManager::removeSrcWin(const TSourceWindow* window) {
    srcWindows_.erase(std::remove(srcWindows_.begin(), srcWindows_.end(), window), srcWindows_.end());
    // The window has already left the list, so it cannot be chosen as its own successor. The
    // notice still names it as the old window.
    if (window && window == activeSrcWindow_)
        setActiveSrcWin(srcWindows_.empty() ? nullptr : srcWindows_.back());
}

// True means there was an active window, even if no callback is set to close it. The list is not
// changed here; that is left to removeSrcWin.
bool TEditManager::closeActiveSrcWin() {
    if (!activeSrcWindow_)
        return false;
    if (windowLinks_.closeSrcWindow)
        windowLinks_.closeSrcWindow(activeSrcWindow_);
    return true;
}

void TEditManager::refreshViews() {
    if (windowLinks_.invalidate)
        for (TEditWindow* window : editWindows_)
            windowLinks_.invalidate(window);
}

// ---------------------------------------------------------------- placement and stepping dialogs

bool TEditManager::openPlacementDlg(TEditManagerSession& session, int kind) {
    return dialogRunners_.placement && dialogRunners_.placement(session, kind);
}

bool TEditManager::editGridStepping() {
    if (!dialogRunners_.gridStepping)
        return false;
    // The dialog works on copies, so cancelling leaves the settings as they were.
    TGridStepping moves = settings_.movePresets;
    TRotationStepping rotations = settings_.rotatePresets;
    TEnvironmentManager* env = environmentManager();
    const bool accepted = env ? env->runModal([&] { return dialogRunners_.gridStepping(moves, rotations); })
                              : dialogRunners_.gridStepping(moves, rotations);
    if (!accepted)
        return false;
    // Normalised before they are stored, so the count used for the clamping below is that of the
    // final list.
    moves.normalise();
    rotations.normalise();
    settings_.movePresets = std::move(moves);
    settings_.rotatePresets = std::move(rotations);
    managerPostEditOption(escStepping);
    // A session keeps its preset numbers, clamped to the new lists.
    const int moveCount = settings_.movePresets.count();
    for (const auto& s : sessions_) {
        // With the list cut from five presets to three, a session at index 4 moves to 2; an empty
        // list gives 0.
        s->setStepMoveIndex(moveCount > 0 ? std::clamp(s->stepMoveIndex(), 0, moveCount - 1) : 0);
        s->setStepRotateIndex(s->stepRotateIndex());
    }
    return true;
}
