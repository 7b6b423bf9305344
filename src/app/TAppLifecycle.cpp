/*
 * Brings the program up and down in fixed orders. The log manager, environment, log file and hub
 * are built in here, while the other managers consist of create and destroy steps registered
 * beforehand. initApplication loads the environment, cleans the file names, checks folders,
 * creates the managers, reads the settings and runs the init steps; shutdownApplication saves and
 * then takes everything apart. The created_ flags record what exists, so a start-up that ended
 * early can be undone by the destructor.
 */
#include "app/TAppLifecycle.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "app/TAppEnv.h"
#include "app/TAppLifecycleFiles.h"
#include "app/TNotifyHub.h"
#include "foundation/TLogManager.h"
#include "foundation/TStopRequest.h"
#include "ldraw/library/LibraryPaths.h"

const char* const appManagerNames[amManagerCount] = {
    "TLogManager", "TAppEnv",     "TLogFile",       "TNotifyHub",       "TEnvironmentManager", "TGuiTemplateManager",
    "TResourceManager", "TFontManager", "TGLRenderer", "TLDrawManager", "TColorBin",           "TPartBin",
    "TGroupManager", "TEditManager", "TMenuBarManager", "TScriptManager", "TAnimationManager",  "TMacroManager"};

const TAppManager managerCreationOrder[amManagerCount] = {
    amLogManager,   amAppEnv,      amLogFile,        amNotifyHub,     amEnvironmentManager, amGuiTemplateManager,
    amResourceManager, amFontManager, amGLRenderer,  amLDrawManager,  amColorBin,           amPartBin,
    amGroupManager, amEditManager, amMenuBarManager, amScriptManager, amAnimationManager,   amMacroManager};

// This is not the creation order reversed. The script, animation, macro and environment managers
// go after the environment and the hub, so in a normal shutdown their destroy steps must not count
// on either. The log manager goes last.
const TAppManager managerDeletionOrder[amManagerCount] = {
    amMenuBarManager, amEditManager, amGroupManager,  amPartBin,      amColorBin,        amLDrawManager,
    amResourceManager, amGLRenderer, amFontManager,   amGuiTemplateManager, amAppEnv,    amNotifyHub,
    amScriptManager,  amAnimationManager, amMacroManager, amEnvironmentManager, amLogFile, amLogManager};

TAppLifecycle::TAppLifecycle() = default;

TAppLifecycle::~TAppLifecycle() {
    // An ended start-up or a test: nothing is saved, the globals never point at freed objects.
    for (TAppManager id : managerDeletionOrder)
        if (created_[id] && id != amLogFile && id != amLogManager && id != amAppEnv && id != amNotifyHub)
            destroy(id);
    if (hub_)
        hub_->disable();
    destroy(amAppEnv);
    destroy(amNotifyHub);
    destroy(amLogFile);
    destroy(amLogManager);
}

// Replaces the steps registered so far for this manager, whereas addToManager appends to them.
void TAppLifecycle::setManager(TAppManager id, Step create, Step destroy) {
    create_[id].clear();
    destroy_[id].clear();
    addToManager(id, std::move(create), std::move(destroy));
}

void TAppLifecycle::addToManager(TAppManager id, Step create, Step destroy) {
    create_[id].push_back(std::move(create));
    destroy_[id].push_back(std::move(destroy));
}

void TAppLifecycle::create(TAppManager id) {
    switch (id) {
        case amLogManager:
            log_ = std::make_unique<TLogManager>();
            setLogManager(log_.get());
            break;
        case amLogFile:
            logFile_ = std::make_unique<TLogFile>();
            setDefaultLog(logFile_.get());
            break;
        case amNotifyHub:
            hub_ = std::make_unique<TNotifyHub>();
            setNotifyHub(hub_.get());
            break;
        case amAppEnv:  // made with its folder by initApplication
            break;
        default:
            // Steps run in the order of registration; empty ones are allowed and skipped.
            for (const Step& step : create_[id])
                if (step)
                    step();
            break;
    }
    created_[id] = true;
}

void TAppLifecycle::destroy(TAppManager id) {
    // Makes a second call harmless, and skips managers a broken-off start-up did not reach.
    if (!created_[id])
        return;
    created_[id] = false;
    switch (id) {
        case amLogManager:
            setLogManager(nullptr);
            log_.reset();
            break;
        case amLogFile:
            setDefaultLog(nullptr);
            logFile_.reset();  // logs the closing line
            break;
        case amNotifyHub:
            setNotifyHub(nullptr);
            hub_.reset();
            break;
        case amAppEnv:
            // The global pointer is cleared before the object is freed, so code running during its
            // destruction finds null instead of a dying object.
            setAppEnv(nullptr);
            env_.reset();
            break;
        default:
            // The steps run backwards: if A and then B were registered, B is undone first, while
            // what A set up still exists.
            for (auto step = destroy_[id].rbegin(); step != destroy_[id].rend(); ++step)
                if (*step)
                    (*step)();
            break;
    }
}

bool TAppLifecycle::initApplication(const TString& appFolder, TStringList& names) {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    create(amLogManager);

    env_ = std::make_unique<TAppEnv>(appFolder);
    if (!exePath_.isEmpty())
        env_->setExePath(exePath_);
    setAppEnv(env_.get());
    // The environment is made here and not in create, so its flag must be set by hand; without it
    // destroy would skip the environment and leave the global pointer set.
    created_[amAppEnv] = true;

    const TString envFile = env_->getEnvFilePath();
    if (!env_->loadEnvFile(envFile)) {
        if (showStartupError_) {
            char text[1200];
            const std::string shown = ldlib::shownPath(envFile);
            std::snprintf(text, sizeof text, fatalInvalidEnvFile, shown.c_str());
            showStartupError_(text);
        }
        return false;
    }

    const TString base = TAppEnv::getCurrentFolder();
    inputProblems_.clear();
    for (int i = 0; i < names.count(); ++i) {
        const std::string native = names.at(i).toUtf8();
        // This has to come before slashes are turned into backslashes: afterwards a backslash
        // within a file name could not be told from a folder separator.
        if (nativeNameHasBackslash(native)) {
            inputProblems_.push_back(backslashNameProblem(native));
            // Stepping back makes the loop look at the entry that moved up: after removing index
            // 1, the next round examines index 1 again.
            names.removeAt(i--);
        }
    }
    // Running from the end lets entries be removed without shifting those still to be visited.
    for (int i = names.count() - 1; i >= 0; --i) {
        names[i].replaceChar(u'/', u'\\');
        if (!names[i].makeAbsolute(base))
            names.removeAt(i);
    }

    // The names are absolute by now, so they no longer depend on this process's current folder. A
    // false answer ends the start before the log file is created or any folder is synced.
    if (env_->options().useSingleInstance && checkSingleInstance_ && !checkSingleInstance_(names))
        return false;

    create(amLogFile);
    if (!env_->checkFolders()) {
        if (showStartupError_)
            showStartupError_(fatalNoEnvironment);
        return false;
    }

    // A stop request (SIGINT or SIGTERM) ends the start-up at the next step, nothing saved.
    endedByStop_ = false;
    // Stores the answer as well as returning it, so endedByStop_ can later tell a requested stop
    // from a failed start.
    auto stopped = [this] { return endedByStop_ = zstop::requested(); };
    for (TAppManager id : managerCreationOrder)
        if (id >= amNotifyHub) {
            if (stopped())
                return false;
            create(id);
        }

    if (stopped())
        return false;
    // The settings are read once the managers' create steps have run, and before cleanupLogs,
    // which needs the kept count from them.
    env_->exchangeMainCfg(true);
    env_->cleanupLogs();
    for (const Step& step : initSteps_) {
        if (stopped())
            return false;
        step();
    }
    // A last look, so that a stop requested during the final step is not missed.
    return !stopped();
}

// Saving comes first, while the managers still exist. The hub is then disabled before the release
// steps and the destruction begin, so these run with notifications switched off.
void TAppLifecycle::shutdownApplication() {
    if (releaseSingleInstance_)
        releaseSingleInstance_();
    if (env_)
        env_->exchangeMainCfg(false);
    for (const Step& step : saveSteps_)
        step();
    if (hub_)
        hub_->disable();
    for (const Step& step : releaseSteps_)
        step();
    for (TAppManager id : managerDeletionOrder)
        destroy(id);
}
