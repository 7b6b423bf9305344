// The single owner of the edit sessions: one per edited subfile, one of them current. It
// opens documents through the library, completes the sessions of files that finished loading,
// drops the sessions of closing files, and holds the working part, the working colour and the
// editing settings.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/TStringList.h"

#include "app/TAppEnv.h"
#include "app/TAppNotification.h"
#include "app/THotKeyGroup.h"
#include "app/TNotifyHub.h"
#include "edit/TEditSettings.h"
#include "edit/TEditSubmodels.h"
#include "edit/TWorkPart.h"
#include "ldraw/library/TEditUsageLists.h"
#include "edit/TEditNotifications.h"

class TActionRegistry;
class TClipboardOptions;
class TLDrawManager;
class TEditFileCommands;
class TEditManagerSession;
class TLDFile;
class TLDSubFile;
class TTemplateUse;
class TLDrawColor;
class TMissingDependencyList;
class TEditWindow;
class TEditorView;
class TSourceWindow;

class TEditManager;
class TIniFile;
// The editing manager of the program; null while there is none (sessions then work alone).
TEditManager* editManager();
// Filled by the start-up (installEdit) and by tests; null clears it.
void setEditManager(TEditManager* manager);
// The editing manager's current session; null without a manager or a current session.
TEditManagerSession* currentEditSession();

// A settings record of a higher layer that the editing manager owns and exchanges with
// "main.cfg" right after its own groups (the POV-Ray options of current-view exports).
class TEditOwnedRecord {
public:
    virtual ~TEditOwnedRecord() = default;
    virtual void configIO(TIniFile& ini, bool load) = 0;
};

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
    // Waits until no preparation job is queued or running; results are taken in before the
    // wait, what ends during it comes with the next results.
    virtual void waitPrepIdle() = 0;
    // A new in-memory document of the kind (0 model, 2 path part, 3 spring part) with the
    // header values (none when null); null when none can be made.
    virtual TLDSubFile* newDocument(int docKind, const TTemplateUse* header) {
        (void)docKind, (void)header;
        return nullptr;
    }
    // The loaded file at that full path, or null.
    virtual TLDFile* findLoadedFile(const TString& fullPath) { (void)fullPath; return nullptr; }
    // Closes the files (their sessions go with the library's notification); false when refused.
    virtual bool closeFiles(const std::vector<TLDFile*>& files) { (void)files; return false; }
    // Whether the loading pool has work in progress.
    virtual bool loadingBusy() { return false; }
    // The library's "reportMissing" setting: a session reports its missing files by itself.
    virtual bool reportMissing() { return false; }
    // The subfile's render mesh written as a JSON mesh dump; false when nothing was written,
    // with a refusal's reason for the user in reason (empty: the file could not be written);
    // true with a note in reason when the dump was written without something the view shows.
    virtual bool writeMeshJson(TLDSubFile* subFile, const TString& fileName, TString& reason) {
        (void)subFile;
        (void)fileName;
        (void)reason;
        return false;
    }
};

// One of the editing manager's hot-key contexts: registered, reporting its own context kind.
class TEditHotKeyContext : public THotKeyGroup {
public:
    TEditHotKeyContext(TActionRegistry& registry, int kind) : THotKeyGroup(registry), kind_(kind) {}
    int getKind() const override { return kind_; }

private:
    int kind_;
};

// The kind of window activated last: the copy command asks for its options only after an
// editing window, the paste command picks its place in the source window after one.
enum TActiveFocus : int { afEditWindow = 2, afSourceWindow = 3, afNone = 4 };

// New-document kinds; dkAsk asks the user.
enum TNewDocKind : int { ndModel = 0, ndPart = 1, ndPath = 2, ndSpring = 3, ndAsk = 4 };

class TEditManager : public TNotifyClient, public TOpenSessions, public TTitleSource {
public:
    explicit TEditManager(TEditDocSource* source = nullptr);
    ~TEditManager() override;

    TEditManagerSession* sessionAt(int i) const { return sessions_[size_t(i)].get(); }
    TEditManagerSession* currentSession() const { return current_; }
    TEditManagerSession* previousSession() const { return previous_; }
    TEditManagerSession* sessionOf(const TLDSubFile* subFile) const;
    bool isOpenSession(const TEditManagerSession* session) const override;

    TEditManagerSession* createSession(TLDSubFile* subFile);
    TEditManagerSession* addSession(TLDSubFile* subFile, bool dontActivate);
    // Subfiles new in an open file get sessions of their own; the current session stays.
    void addSessionsOf(const std::vector<TLDSubFile*>& subFiles);
    // wait: until the current session's file is loaded or failed (never longer).
    void setCurrentSession(TEditManagerSession* session, bool wait);
    void removeSession(TEditManagerSession* session);
    void removeSessionsOfFile(const TLDFile* file);
    TEditManagerSession* activateSessionOf(TLDSubFile* subFile, bool create);
    bool switchToPreviousSession();
    // A session made current for the file, or null (logged by the library when missing). An
    // empty name starts a new document of the kind (ndAsk: the user chooses).
    TEditManagerSession* openFile(const TString& name, int newKind = ndAsk);
    // The open dialog; null when cancelled.
    TEditManagerSession* askOpenFile();
    void openFiles(const TStringList& names);
    // ndAsk asks; false when refused or cancelled.
    bool chooseNewFileKind(int& kind);
    // A session (not made current) for a new in-memory document.
    TEditManagerSession* newFileOfKind(int kind);
    // A new subfile "subModel" (made unique) of the kind in the file (null: the current session's
    // file), edited in a new current session; null when refused or impossible.
    TEditManagerSession* newSubFileInFile(int kind, TLDFile* file);
    // Asked when something needs a current session and there is none.
    TEditManagerSession* askStartNewFile();
    const TString& lastFileOpenDir() const { return settings_.lastFileOpenDir; }

    // ---- session state records: line 0 the current session's state, then one line per edit
    // window in list order (the view state of the window's view)
    bool storeSessionState(TStringList& record);
    // The current session's state and every window's view state into the "last" record.
    void captureLastState();

    // ---- the window side (the view layer installs it): the manager keeps the lists, the view
    // makes, redraws and closes the windows and reads or writes their views' states.
    struct TWindowLinks {
        // A new editing window; its constructor lists it (addEditWindow).
        std::function<TEditWindow*()> createEditWindow;
        // A new source window of the kind (1: docked) added to the window manager; its
        // constructor lists it (addSrcWindow).
        std::function<TSourceWindow*(int kind)> createSrcWindow;
        // Moves the window to the corner of the screen area (moveToCorner(1, 0): left edge).
        std::function<void(TSourceWindow*)> moveSrcWindowToEdge;
        std::function<void(TEditWindow*)> invalidate;
        std::function<void(TSourceWindow*)> closeSrcWindow;
        // The window's current view state as one line (empty without a view), and back.
        std::function<void(TEditWindow*, TString&)> storeViewState;
        std::function<void(TEditWindow*, const TString&)> restoreViewState;
        // The window's current view when it shows the session, else null.
        std::function<TEditorView*(TEditWindow*, const TEditManagerSession*)> viewOfSession;
        // The window's current view, whatever it shows.
        std::function<TEditorView*(TEditWindow*)> currentViewOf;
        // The renderer's global "allowHotTracking"; allowed when unset.
        std::function<bool()> allowHotTracking;
    };
    void setWindowLinks(TWindowLinks links) { windowLinks_ = std::move(links); }
    const TWindowLinks& windowLinks() const { return windowLinks_; }
    // Hot tracking in the editing views: "useHotTracking" while the renderer allows any.
    bool hotTrackEditors() const;
    const std::vector<TEditWindow*>& editWindows() const { return editWindows_; }
    const std::vector<TSourceWindow*>& srcWindows() const { return srcWindows_; }
    // Appends the window once (the windows list themselves when made).
    void addEditWindow(TEditWindow* window);
    void addSrcWindow(TSourceWindow* window);
    // A new editing window, listed and made the active one without a notification; null
    // without the view layer.
    TEditWindow* newEditWindow();
    // A new source window (kind 1: docked); when not docked and placeAtEdge, moved to the left
    // edge of the screen area; made the active source window. Null without the view layer.
    TSourceWindow* newSrcWin(int kind, bool placeAtEdge);
    bool canOpenSourceWindow() const { return bool(windowLinks_.createSrcWindow); }
    // Forgets the window; when it was active the last remaining one (or none) becomes active.
    void removeSrcWin(const TSourceWindow* window);
    // False when there is no active source window; else asks it to close.
    bool closeActiveSrcWin();
    // Invalidates every editing window.
    void refreshViews();
    // The record line of the window (its list index plus 1); empty when the window is not
    // listed or the record is too short.
    void getWindowStateLine(const TEditWindow* window, TString& line, const TStringList& record) const;

    // ---- the placement and grid stepping dialogs (their layer installs the runners). The
    // placement runner opens kind 0 rotation, 1 movement, 2 selection centre for the session
    // through its editing view; the grid stepping runner edits the two lists in place.
    struct TDialogRunners {
        std::function<bool(TEditManagerSession& session, int kind)> placement;
        std::function<bool(TGridStepping& moves, TRotationStepping& rotations)> gridStepping;
    };
    void setDialogRunners(TDialogRunners runners) { dialogRunners_ = std::move(runners); }
    bool hasPlacementDialogs() const { return bool(dialogRunners_.placement); }
    bool hasGridSteppingDialog() const { return bool(dialogRunners_.gridStepping); }
    // False when refused, cancelled or not installed.
    bool openPlacementDlg(TEditManagerSession& session, int kind);
    // Runs the dialog on copies of the presets; after Accept the copies are repaired and become
    // the lists (kind 57 with escStepping, every session's preset indices clamped).
    bool editGridStepping();

    // ---- the missing files overview (its dialog installs the runner): the runner shows the
    // list and answers the chosen subfile and missing file (null: all of that subfile's).
    using TMissingFilesRunner = std::function<bool(const TMissingDependencyList&, TLDSubFile*& referencing,
                                                   TLDSubFile*& missing)>;
    void setMissingFilesRunner(TMissingFilesRunner runner) { missingFilesRunner_ = std::move(runner); }
    // Lists what the session's subfile and everything below it miss; a chosen entry's session
    // becomes current with the lines that use the missing file selected. False when nothing was
    // chosen or no overview can be shown.
    bool showMissingFiles(TEditManagerSession* session);
    // After each poll (the idle tick): every session shows its missing-files report when due.
    void checkPendingMissingReports();
    // The editing settings, the working colour, the two state records and the dialog records
    // in "main.cfg" (load and save share one sequence).
    void configIO(TIniFile& ini, bool load, bool firstStart, TEditSettingsQuestions* questions = nullptr);
    bool restoreSessionState(const TStringList& record);
    // The record as a text group: one "state=" line per record line.
    static void ioSessionStateList(TStringList& record, TStringList& group, bool load);
    TStringList& lastSessionState() { return lastSessionState_; }
    TStringList& defSessionState() { return defSessionState_; }
    const TStringList& lastSessionState() const { return lastSessionState_; }
    const TStringList& defSessionState() const { return defSessionState_; }
    // Sessions for every subfile of a multi-part file that finished loading; none made current.
    void onFileLoaded(TLDFile* file);
    void onFilesClosed(const std::vector<TLDFile*>& files);

    // ---- working part and colour (kinds 52 and 53, posted only on a change)
    const TWorkPart& workPart() const { return workPart_; }
    void setWorkPart(TLDSubFile* subFile, bool flag);
    void setWorkPartLine(TLDLineBase* line, bool flag);
    void assignWorkPart(const TWorkPart& other, bool flag);
    // The working part becomes the record and the current session (one asked for when there is
    // none) inserts it at its insertion placement.
    bool insertWorkPartInSession(const TWorkPart& record);
    // The template line of the kind (2..55) in the manager's hidden document "dummy", made once
    // and kept; null for other kinds. It carries its text, so that inserting it adds a line.
    TLDLineBase* getLineTemplate(int kind);
    // The cache getLineTemplate fills, indexed by line kind (null: not made yet).
    const std::array<TLDLineBase*, 56>& templateLines() const { return templateLines_; }
    void clearLineTemplates(bool drop);
    TLDrawColor* workColor() const { return workColor_; }
    void setWorkColor(TLDrawColor* color);
    void setWorkColorCore(TLDrawColor* color);
    void setWorkColorLocked(bool on) { workColorLocked_ = on; }

    TEditSettings& settings() { return settings_; }
    TEditDocSource* docSource() const { return source_; }
    // The remembered copy and paste answers (the library's record); null: nothing is asked.
    TClipboardOptions* clipboardOptions() const { return clipboardOptions_; }
    void setClipboardOptions(TClipboardOptions* options) { clipboardOptions_ = options; }
    // The library that keeps the file clean-up templates; null: every clean-up starts cleared.
    TLDrawManager* templateLibrary() const { return templateLibrary_; }
    void setTemplateLibrary(TLDrawManager* library) { templateLibrary_ = library; }
    // "file_clean": the current file reshaped with the options of the clean-up dialog, which
    // starts from the default template. No undo: the file's undo entries and selected lines go
    // first. False when refused or cancelled.
    bool cleanUpCurrentFile();
    // Save, save as, save all, close and close all (TEditFileCommands.h).
    TEditFileCommands& fileCommands();
    // The move-to-new-submodel dialog's record ("moveSel2NewSfOptionsDlg").
    TMoveSel2NewSfOptions& moveSel2NewSfOptions() { return moveSel2NewSfOptions_; }
    // The POV-Ray options record of current-view exports (the export layer installs it).
    void setPovExportRecord(std::unique_ptr<TEditOwnedRecord> record) { povExportRecord_ = std::move(record); }
    TEditOwnedRecord* povExportRecord() const { return povExportRecord_.get(); }
    // The picture export's options of current-view exports ("viewOpenGLExport").
    void setImageExportRecord(std::unique_ptr<TEditOwnedRecord> record) { imageExportRecord_ = std::move(record); }
    TEditOwnedRecord* imageExportRecord() const { return imageExportRecord_.get(); }
    // A settings group the manager keeps for another part of the program (kind 0: none read).
    struct TCarriedGroup {
        int kind = 0;
        TStringList body;
    };
    const TEditSettings& settings() const { return settings_; }

    // ---- settings setters (kind 57 with the option code on a change)
    // The number input; clamped to 1..120. False when cancelled.
    bool editHorFov();
    void setShowSnapInfo(bool on);
    // Kind 29 with code 2.
    void setUseHotTracking(bool on);
    // Only with a black editor background.
    void setUseXorGridLines(bool on, bool editorBgBlack);
    // Clears the flag quietly when the background is not black.
    void checkXorGridLines(bool editorBgBlack);
    // The move preset "normal", else the one nearest to 10, 8, 10, else 0; the rotation preset
    // nearest to 15 degrees (whole degrees of distance, the earlier on ties), 0 with fewer than two.
    void getDefaultSteppingPresets(int& move, int& rotate) const;
    // The current session when it edits a subfile of the file (unless forced), else the
    // session of its main subfile.
    TEditManagerSession* activateSessionOfFile(TLDFile* file, bool force);
    void editMainSubFile();
    // The previous session's file, then the current session's file, go to the end.
    void orderFilesForReopen(std::vector<TLDFile*>& files) const;
    bool workColorLocked() const { return workColorLocked_; }
    // The active editing window's current view; null when there is no such window.
    TEditorView* getCurrentView() const;
    // The active view of the edit window at index (creation order); null outside the list.
    TEditorView* getWindowView(int index) const;

    // Set while a POV-Ray export runs: the library then holds background preparation back, so
    // that nothing replaces the meshes the exporter reads (its dialogs run event loops).
    bool exportRunning() const { return exportRunning_; }
    void setExportRunning(bool on);

    void onNotify(TAppNotification* msg) override;

    // ---- the active windows (not owned; the view layer reports activations and closings)
    int activeFocus() const { return activeFocus_; }
    TEditWindow* activeEditWindow() const { return activeEditWindow_; }
    TSourceWindow* activeSrcWindow() const { return activeSrcWindow_; }
    // The focus becomes afEditWindow (afNone for null); kind 56 when the window changed.
    void setActiveEditWindow(TEditWindow* window);
    // The focus becomes afSourceWindow (afNone for null); kind 109 {old, new, 6} when the
    // window changed.
    void setActiveSrcWin(TSourceWindow* window);
    // Forgets a closing editing window; when it was active the last remaining one (or none)
    // becomes active without a notification; the focus stays.
    void removeEditWindow(const TEditWindow* window);

    // ---- hot-key contexts, in creation order: kinds 0, 5, 6, 12, 7, 11, 8, 9, 10 (filled by
    // the action tables); context 0 takes the keys routed to the manager
    static constexpr int contextCount = 9;
    THotKeyGroup* context(int index) const { return contexts_[size_t(index)].get(); }
    THotKeyGroup* contextOfKind(int kind) const;
    void handleFileKey(TGuiInputEvent& key);

    // ---- usage lists: rebuilt only after the notifications that change them
    TEditUsageLists& usage() { return usage_; }
    int usageGeneration() const { return usageGeneration_; }
    int sessionCount() const { return int(sessions_.size()); }
    // TTitleSource
    bool currentFileTitle(TString& title) const override;

private:
    // The sessions as the usage lists see them.
    class UsageSource : public TEditUsageSource {
    public:
        explicit UsageSource(const TEditManager& manager) : manager_(manager) {}
        int sessionCount() const override { return manager_.sessionCount(); }
        TLDSubFile* sessionSubFile(int index) const override;
        int currentSession() const override;
        int sessionStepCount(int index) const override;

    private:
        const TEditManager& manager_;
    };
    void invalidateUsage(int kind, TAppNotification* msg);
    void postSession(int kind, TEditManagerSession* session, TEditManagerSession* other);
    void postWorkPart(bool flag);

    TEditDocSource* source_;
    std::vector<std::unique_ptr<TEditManagerSession>> sessions_;
    TEditManagerSession* current_ = nullptr;
    TEditManagerSession* previous_ = nullptr;
    TWorkPart workPart_;
    std::unique_ptr<TLDFile> templateFile_;  // "dummy": the template lines
    std::array<TLDLineBase*, 56> templateLines_{};
    TLDrawColor* workColor_ = nullptr;
    bool workColorLocked_ = false;
    bool exportRunning_ = false;
    TEditSettings settings_;
    TMoveSel2NewSfOptions moveSel2NewSfOptions_;
    std::unique_ptr<TEditOwnedRecord> povExportRecord_;
    std::unique_ptr<TEditOwnedRecord> imageExportRecord_;
    TCarriedGroup openGlExportGroup_, povExportGroup_;
    TStringList lastSessionState_;
    TStringList defSessionState_;
    TWindowLinks windowLinks_;
    std::vector<TEditWindow*> editWindows_;
    std::vector<TSourceWindow*> srcWindows_;
    TMissingFilesRunner missingFilesRunner_;
    TDialogRunners dialogRunners_;
    std::unique_ptr<TActionRegistry> ownRegistry_;  // when there is no environment manager
    std::vector<std::unique_ptr<TEditHotKeyContext>> contexts_;
    UsageSource usageSource_{*this};
    TEditUsageLists usage_{&usageSource_};
    int usageGeneration_ = 0;
    std::unique_ptr<TEditFileCommands> fileCommands_;
    TClipboardOptions* clipboardOptions_ = nullptr;
    TLDrawManager* templateLibrary_ = nullptr;
    int activeFocus_ = afNone;
    bool reportingMissing_ = false;
    TEditWindow* activeEditWindow_ = nullptr;
    TSourceWindow* activeSrcWindow_ = nullptr;
};

// Sets the editing manager's export flag for its lifetime and clears it on every way out,
// exceptions included; nothing without an editing manager or when the flag is already set.
class TExportRunningScope {
public:
    TExportRunningScope();
    ~TExportRunningScope();
    TExportRunningScope(const TExportRunningScope&) = delete;
    TExportRunningScope& operator=(const TExportRunningScope&) = delete;

private:
    TEditManager* manager_ = nullptr;
};
