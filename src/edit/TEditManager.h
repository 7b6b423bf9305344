// The single owner of the edit sessions: one per edited subfile, one of them current. It
// opens documents through the library, completes the sessions of files that finished loading,
// drops the sessions of closing files, and holds the working part, the working colour and the
// editing settings.
#pragma once

#include <memory>
#include <vector>

#include "app/TAppNotification.h"
#include "app/TNotifyHub.h"
#include "edit/TEditSettings.h"
#include "edit/TWorkPart.h"

class TEditManagerSession;
class TLDFile;
class TLDSubFile;
class TLDrawColor;

class TEditManager;
// The editing manager of the program; null while there is none (sessions then work alone).
TEditManager* editManager();

// What the manager asks of the library to open documents.
class TEditDocSource {
public:
    virtual ~TEditDocSource() = default;
    // A loaded subfile whose name or (for a main subfile) full path is the text, or null. Holds
    // the library's lock only for the lookup.
    virtual TLDSubFile* findLoadedSubFile(const TString& nameOrPath) = 0;
    // Opens the path (through its reference name when it lies in a library location); null
    // when there is no such file.
    virtual TLDSubFile* openDocument(const TString& path) = 0;
    // Waits until no preparation job is queued or running, taking results in meanwhile.
    virtual void waitPrepIdle() = 0;
};

class TEditManager : public TNotifyClient, public TOpenSessions {
public:
    explicit TEditManager(TEditDocSource* source = nullptr);
    ~TEditManager() override;

    int sessionCount() const { return int(sessions_.size()); }
    TEditManagerSession* sessionAt(int i) const { return sessions_[size_t(i)].get(); }
    TEditManagerSession* currentSession() const { return current_; }
    TEditManagerSession* previousSession() const { return previous_; }
    TEditManagerSession* sessionOf(const TLDSubFile* subFile) const;
    bool isOpenSession(const TEditManagerSession* session) const override;

    TEditManagerSession* createSession(TLDSubFile* subFile);
    TEditManagerSession* addSession(TLDSubFile* subFile, bool dontActivate);
    // wait: until the current session's file is loaded or failed (never longer).
    void setCurrentSession(TEditManagerSession* session, bool wait);
    void removeSession(TEditManagerSession* session);
    void removeSessionsOfFile(const TLDFile* file);
    TEditManagerSession* activateSessionOf(TLDSubFile* subFile, bool create);
    bool switchToPreviousSession();
    // A session made current for the file, or null (logged by the library when missing).
    TEditManagerSession* openFile(const TString& name);
    // Sessions for every subfile of a multi-part file that finished loading; none made current.
    void onFileLoaded(TLDFile* file);
    void onFilesClosed(const std::vector<TLDFile*>& files);

    // ---- working part and colour (kinds 52 and 53, posted only on a change)
    const TWorkPart& workPart() const { return workPart_; }
    void setWorkPart(TLDSubFile* subFile, bool flag);
    void setWorkPartLine(TLDLineBase* line, bool flag);
    void assignWorkPart(const TWorkPart& other, bool flag);
    TLDrawColor* workColor() const { return workColor_; }
    void setWorkColor(TLDrawColor* color);
    void setWorkColorCore(TLDrawColor* color);
    void setWorkColorLocked(bool on) { workColorLocked_ = on; }

    TEditSettings& settings() { return settings_; }
    bool workColorLocked() const { return workColorLocked_; }

    void onNotify(TAppNotification* msg) override;

private:
    void postSession(int kind, TEditManagerSession* session, TEditManagerSession* other);
    void postWorkPart(bool flag);

    TEditDocSource* source_;
    std::vector<std::unique_ptr<TEditManagerSession>> sessions_;
    TEditManagerSession* current_ = nullptr;
    TEditManagerSession* previous_ = nullptr;
    TWorkPart workPart_;
    TLDrawColor* workColor_ = nullptr;
    bool workColorLocked_ = false;
    TEditSettings settings_;
};
