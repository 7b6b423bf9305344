// Bringing the system up and taking it down: the managers in their fixed creation and deletion
// order, the environment file, the environment check, "main.cfg" and the log clean-up.
//
// The log, the environment and the hub are made here; every other manager is installed by its
// own subsystem as a pair of create and destroy calls, and its start-up and shutdown duties as
// steps in the place the order gives them. The window, the OpenGL canvas and the wx
// application object sit on top of this and call initApplication and shutdownApplication.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/TString.h"
#include "foundation/TStringList.h"

class TAppEnv;
class TLogFile;
class TLogManager;
class TNotifyHub;

enum TAppManager : int {
    amLogManager = 0,
    amAppEnv,
    amLogFile,
    amNotifyHub,
    amEnvironmentManager,
    amGuiTemplateManager,
    amResourceManager,
    amFontManager,
    amGLRenderer,
    amLDrawManager,
    amColorBin,
    amPartBin,
    amGroupManager,
    amEditManager,
    amMenuBarManager,
    amScriptManager,
    amAnimationManager,
    amMacroManager,
    amManagerCount
};

extern const char* const appManagerNames[amManagerCount];
// Every manager once, in the order of creation and in the order of deletion.
extern const TAppManager managerCreationOrder[amManagerCount];
extern const TAppManager managerDeletionOrder[amManagerCount];

inline constexpr const char* fatalInvalidEnvFile = "Fatal error: \"%s\" contains invalid information.";
inline constexpr const char* fatalNoEnvironment = "Fatal error: could not ensure minimal environment, see log for details.";

class TAppLifecycle {
public:
    using Step = std::function<void()>;

    TAppLifecycle();
    // Without a shutdown: the objects made are deleted unsaved and the global pointers cleared.
    ~TAppLifecycle();
    TAppLifecycle(const TAppLifecycle&) = delete;
    TAppLifecycle& operator=(const TAppLifecycle&) = delete;

    // A manager of another subsystem: create sets its global pointer, destroy deletes it and
    // clears the pointer. Managers without calls are skipped.
    void setManager(TAppManager id, Step create, Step destroy);
    // One more pair in a manager's slot: created after the pairs added before, destroyed before them.
    void addToManager(TAppManager id, Step create, Step destroy);
    // The initialisations after "main.cfg" and the log clean-up, in the order added.
    void addInitStep(Step step) { initSteps_.push_back(std::move(step)); }
    // Shutdown duties before the hub is disabled (scripts, hot keys, bins), in the order added.
    void addSaveStep(Step step) { saveSteps_.push_back(std::move(step)); }
    // Shutdown duties after the hub is disabled and before the deletions (fonts).
    void addReleaseStep(Step step) { releaseSteps_.push_back(std::move(step)); }

    // Shows a start-up error while no window exists.
    void setShowStartupError(std::function<void(const std::string& text)> show) { showStartupError_ = std::move(show); }
    void showStartupError(const std::string& text) const {
        if (showStartupError_)
            showStartupError_(text);
    }
    // Hands the names to a running instance; false when that instance took them.
    void setCheckSingleInstance(std::function<bool(TStringList& names)> check) {
        checkSingleInstance_ = std::move(check);
    }
    // Ends the single-instance lock and the hand-over server (first step of the shutdown).
    void setReleaseSingleInstance(Step release) { releaseSingleInstance_ = std::move(release); }
    // The executable whose ".cfg" file is the environment file; empty: the running one.
    const TString& exePath() const { return exePath_; }
    void setExePath(const TString& path) { exePath_ = path; }

    // appFolder: the executable's folder with its trailing separator. names: the command-line
    // file names, made absolute (names that cannot be are dropped, and so are names holding a
    // backslash, see inputProblems). False: the program ends.
    bool initApplication(const TString& appFolder, TStringList& names);
    void shutdownApplication();

    // Why command-line names were dropped, one text for the user each.
    const std::vector<std::string>& inputProblems() const { return inputProblems_; }
    // initApplication gave up because the program was asked to end (zstop) while it started.
    bool endedByStop() const { return endedByStop_; }

    TAppEnv* env() const { return env_.get(); }
    TNotifyHub* hub() const { return hub_.get(); }

private:
    void create(TAppManager id);
    void destroy(TAppManager id);

    std::function<void(const std::string& text)> showStartupError_;
    std::function<bool(TStringList& names)> checkSingleInstance_;
    Step releaseSingleInstance_;
    TString exePath_;
    std::vector<std::string> inputProblems_;
    bool endedByStop_ = false;
    std::vector<Step> create_[amManagerCount];
    std::vector<Step> destroy_[amManagerCount];
    std::vector<Step> initSteps_, saveSteps_, releaseSteps_;
    std::unique_ptr<TLogManager> log_;
    std::unique_ptr<TAppEnv> env_;
    std::unique_ptr<TLogFile> logFile_;
    std::unique_ptr<TNotifyHub> hub_;
    bool created_[amManagerCount] = {};
};
