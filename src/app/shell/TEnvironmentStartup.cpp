/*
 * Builds the environment manager with the dialogs, question adapters, notifiers and monitor host
 * around it, publishes the shared ones in the global slots, and undoes this in the release step.
 * The manager is made before the adapters that take a reference to it and deleted after them. From
 * then on EnvHubClient carries the hub's notices to the manager and the file monitor. The monitor
 * itself is made in a later init step, when the manager can tell whether it is wanted.
 */
#include "app/shell/TEnvironmentStartup.h"

#include <wx/evtloop.h>
#include <wx/utils.h>

#include "app/TAppHubClients.h"
#include "app/TAppLifecycle.h"
#include "app/TEnvQuestionAdapters.h"
#include "app/TEnvironmentManager.h"
#include "app/TAppEnv.h"
#include "app/TAppNotification.h"
#include "app/TEnvWindowLinks.h"
#include "app/TNotifyHub.h"
#include "app/TScriptHubNotifier.h"
#include "app/shell/TGlobalSlots.h"
#include "app/shell/TMainFrame.h"
#include "app/shell/TStdDialogRunner.h"
#include "app/shell/TSystemClipboard.h"
#include "foundation/TLogManager.h"
#include "foundation/wx/TFileMonitorSink.h"
#include "ldraw/library/TFileMonitor.h"
#include "ldraw/model/TLDNotifications.h"

namespace {

// Keeps the order between the receivers in one place: at idle the hook, the monitor, then the
// manager; on activation the manager, then the monitor. The pointers are tested at each notice,
// since the monitor is made later than this client or not at all.
class EnvHubClient : public TNotifyClient {
public:
    EnvHubClient(TEnvironmentParts& env, std::function<void()> beforeIdle)
        : env_(env), beforeIdle_(std::move(beforeIdle)) {
        subscribe(nkIdleTick);
        subscribe(nkAppActivated);
        subscribe(nkFilesClosing);
        // The test keeps nkAppActivated from being subscribed twice should the manager's list hold
        // it. A kind added to that list is subscribed here by itself, but ends in the default
        // branch of onNotify() until it gets a case.
        for (TNotifyKind kind : TEnvironmentManager::notifyKinds)
            if (kind != nkAppActivated)
                subscribe(kind);
    }
    void onNotify(TAppNotification* msg) override {
        switch (msg->kind()) {
            case nkIdleTick:
                if (beforeIdle_)
                    beforeIdle_();
                if (env_.fileMonitor)
                    env_.fileMonitor->onIdle();
                if (env_.manager)
                    env_.manager->onIdle();
                break;
            case nkAppActivated:
                if (env_.manager)
                    env_.manager->onNotify(nkAppActivated);
                if (env_.fileMonitor)
                    env_.fileMonitor->onActivated();
                break;
            case nkGuiTemplateLoaded:
            case nkRenderSettings:
                if (env_.manager)
                    env_.manager->onNotify(msg->kind());
                break;
            case nkFilesClosing:
                // The monitor hears of the closing only when the cast succeeds and the payload
                // carries a file list.
                if (auto* closing = notificationCast<TLDFileNotification>(msg); closing && env_.fileMonitor)
                    if (const std::vector<TLDFile*>* files = closing->payload().files)
                        env_.fileMonitor->onFilesClosing(*files);
                break;
            default: break;
        }
    }

private:
    TEnvironmentParts& env_;
    std::function<void()> beforeIdle_;
};

}  // namespace

TEnvironmentParts::TEnvironmentParts() = default;
TEnvironmentParts::~TEnvironmentParts() = default;

void startFileMonitor(TEnvironmentParts& env) {
    // A call while a monitor exists changes nothing, so the running one is not replaced.
    if (!env.manager || env.fileMonitor)
        return;
    if (!env.manager->useFileMon()) {
        logText(defaultLog(), logLevelInfo, "File monitoring is disabled.");
        return;
    }
    // The monitor gets raw pointers to the host and the questions, so the release step deletes it
    // before either of them.
    env.fileMonitor = std::make_unique<TFileMonitor>(env.monitorHost.get(), env.libraryQuestions.get());
    env.manager->setFileMonitor(env.fileMonitor.get());
}

// env is captured by reference and must live until the release step has run; hooks are copied, so
// the caller's may go at once. Each hook may be empty.
void installEnvironment(TAppLifecycle& life, TEnvironmentParts& env, const TEnvironmentHooks& hooks) {
    life.setManager(
        amEnvironmentManager,
        [&env, hooks] {
            env.manager = std::make_unique<TEnvironmentManager>();
            globalslots::environmentManager(env.manager.get());
            env.stdDialogs = std::make_unique<TStdDialogRunner>([] { return static_cast<wxWindow*>(mainFrame()); });
            env.commonDialogs = hooks.makeCommonDialogs ? hooks.makeCommonDialogs() : nullptr;
            TEnvDialogLinks links;
            links.standard = env.stdDialogs.get();
            links.common = env.commonDialogs.get();
            env.clipboard = std::make_unique<TWxClipboard>();
            links.clipboard = env.clipboard.get();
            env.manager->setDialogLinks(links);
            env.manager->setShiftKeyQuery([] { return wxGetKeyState(WXK_SHIFT); });
            env.docUi = std::make_unique<TEnvDocUi>(*env.manager);
            env.libraryQuestions = std::make_unique<TEnvLibraryQuestions>(*env.manager);
            env.libraryDialogs = std::make_unique<TEnvLibraryDialogs>(*env.manager);
            if (hooks.makeLibraryDialogs)
                env.libraryDialogs->setRunners(hooks.makeLibraryDialogs());
            globalslots::docUi(env.docUi.get());
            env.docNotifier = std::make_unique<TDocHubNotifier>();
            globalslots::docNotifier(env.docNotifier.get());
            env.scriptNotifier = std::make_unique<TScriptHubNotifier>();
            globalslots::scriptNotifier(env.scriptNotifier.get());
            env.monitorHost = std::make_unique<THubFileMonitorHost>(
                // The toolkit's folder watcher needs the running event loop.
                [] { return mainFrame() != nullptr && wxEventLoopBase::GetActive() != nullptr; },
                [](TFolderChangeReceiver* receiver) -> std::unique_ptr<TFolderWatcher> {
                    return std::make_unique<TFileMonitorSink>(receiver);
                },
                [hooks] {
                    if (hooks.processScheduledReloads)
                        hooks.processScheduledReloads();
                });
            env.hubClient = std::make_unique<EnvHubClient>(env, hooks.beforeIdle);
            if (hooks.windowLinks)
                env.manager->setWindowLinks(hooks.windowLinks());
            if (TAppEnv* app = appEnv())
                app->setSettingsParty(ssEnvironmentManager, env.manager.get());
        },
        [&env] {
            // Settings and hub notices are cut off first, so neither reaches parts that are being
            // deleted.
            if (TAppEnv* app = appEnv())
                app->setSettingsParty(ssEnvironmentManager, nullptr);
            env.hubClient.reset();
            // The manager lives longer than the monitor here, so its pointer is cleared before the
            // monitor goes.
            if (env.manager)
                env.manager->setFileMonitor(nullptr);
            env.fileMonitor.reset();
            env.monitorHost.reset();
            // A slot is emptied before its object is deleted, here and below, so that its readers
            // find null and no dangling pointer.
            globalslots::scriptNotifier(nullptr);
            env.scriptNotifier.reset();
            globalslots::docNotifier(nullptr);
            env.docNotifier.reset();
            globalslots::docUi(nullptr);
            env.libraryDialogs.reset();
            env.libraryQuestions.reset();
            env.docUi.reset();
            globalslots::environmentManager(nullptr);
            env.manager.reset();
            // The dialogs and the clipboard go after the manager, whose dialog links point at
            // them.
            env.commonDialogs.reset();
            env.clipboard.reset();
            env.stdDialogs.reset();
        });
    // After "main.cfg": the layouts with their windows, then the floating windows.
    life.addInitStep([&env] {
        // The library's own init step reads env.fileMonitor, so this step has to be added before
        // that one.
        startFileMonitor(env);
        env.manager->initLayouts();
        if (TAppEnv* app = appEnv())
            env.manager->undockedWindowsIO(app->mainCfg(), true);
    });
}
