// The environment manager in its slot of the start-up, with the dialogs it shows through, the
// document's and the library's question adapters, the document notices and the file monitor.
#pragma once

#include <functional>
#include <memory>

class TAppLifecycle;
class TCommonDialogs;
class TDocHubNotifier;
class TEnvDocUi;
class TEnvLibraryDialogs;
class TEnvLibraryQuestions;
struct TEnvWindowLinks;
struct TLibraryDialogRunners;
class TEnvironmentManager;
class TFileMonitor;
class TNotifyClient;
class THubFileMonitorHost;
class TScriptHubNotifier;
class TStdDialogRunner;
class TWxClipboard;

struct TEnvironmentParts {
    TEnvironmentParts();
    ~TEnvironmentParts();

    std::unique_ptr<TEnvironmentManager> manager;
    std::unique_ptr<TStdDialogRunner> stdDialogs;
    std::unique_ptr<TCommonDialogs> commonDialogs;
    std::unique_ptr<TWxClipboard> clipboard;
    std::unique_ptr<TEnvDocUi> docUi;
    std::unique_ptr<TEnvLibraryQuestions> libraryQuestions;
    std::unique_ptr<TEnvLibraryDialogs> libraryDialogs;
    std::unique_ptr<TDocHubNotifier> docNotifier;
    std::unique_ptr<TScriptHubNotifier> scriptNotifier;
    std::unique_ptr<THubFileMonitorHost> monitorHost;
    std::unique_ptr<TFileMonitor> fileMonitor;
    // Hands the idle tick, the activation, the template and render settings and the closing of
    // files on to the manager and the file monitor.
    std::unique_ptr<TNotifyClient> hubClient;
};

struct TEnvironmentHooks {
    // Makes the question and choice dialogs (their layer lies above the shell).
    std::function<std::unique_ptr<TCommonDialogs>()> makeCommonDialogs;
    // Runs the reloads the file monitor's reactions scheduled.
    std::function<void()> processScheduledReloads;
    // Gives the library's settings dialogs (their layer lies above the shell).
    std::function<TLibraryDialogRunners()> makeLibraryDialogs;
    // What the windows ask of the main window and the renderer.
    std::function<TEnvWindowLinks()> windowLinks;
    // Runs at every idle tick before the environment's own idle work (the shell's first tick).
    std::function<void()> beforeIdle;
};

// Once "main.cfg" is read: the file monitor, unless "useFileMon" is off (then only a log line).
void startFileMonitor(TEnvironmentParts& env);

void installEnvironment(TAppLifecycle& life, TEnvironmentParts& env, const TEnvironmentHooks& hooks);
