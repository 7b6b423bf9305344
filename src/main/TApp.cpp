#include <GL/gl.h>

#include "main/TApp.h"

#include <wx/cmdline.h>
#include <wx/image.h>
#include <wx/msgdlg.h>
#include <wx/msgout.h>

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "app/TAnimationStartup.h"
#include "app/TAnimationTicker.h"
#include "app/TActionRegistry.h"
#include "app/TAppEnv.h"
#include "app/TAppLifecycleFiles.h"
#include "app/TEnvironmentManager.h"
#include "app/TNotifyHub.h"
#include "app/shell/TSignalWatcher.h"
#include "app/shell/TSingleInstanceStartup.h"
#include "app/shell/TSplashDlg.h"
#include "dialogs/bins/TPartBinDisplayFilterDlg.h"
#include "dialogs/common/TDialogIcon.h"
#include "dialogs/export/TOpenGLExportDlg.h"
#include "dialogs/generated/TGenDialogStartup.h"
#include "dialogs/generated/TGeneratorInstall.h"
#include "dialogs/placement/TPlacementDlgStartup.h"
#include "dialogs/script/TScriptStartup.h"
#include "dialogs/structure/TStructureDlgStartup.h"
#include "edit/TEditManager.h"
#include "foundation/TLogManager.h"
#include "foundation/TStopRequest.h"
#include "foundation/platform/FileSys.h"
#include "foundation/platform/SpecialFolders.h"
#include "foundation/wx/WxString.h"
#include "ldraw/library/LibraryPaths.h"
#include "ldraw/library/TLDrawManager.h"
#include "render/canvas/TGLCanvas.h"
#include "render/gl/TGLRenderer.h"
#include "render/gl/TLitSceneGL.h"
#include "view/gl/TEditorViewPainter.h"

wxIMPLEMENT_APP_NO_MAIN(TApp);

namespace {

inline constexpr const char* openGLMissing = "FATAL: OpenGL not available.";

// A message while no main window exists; also on the error stream for scripted starts.
void showStartupError(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    wxMessageBox(wxString::FromUTF8(text.c_str()), _("Message"), wxOK);
}

}  // namespace

TApp::TApp() : lifecycle_(std::make_unique<TAppLifecycle>()) {}

// An ended start-up: the lifecycle deletes what was made, unsaved, while every member exists.
TApp::~TApp() { lifecycle_.reset(); }

int TApp::earlyExitStatus_ = -1;

bool TApp::OnInit() {
    logToolkitAsserts();
    wxImage::AddHandler(new wxICOHandler);
    wxImage::AddHandler(new wxPNGHandler);
    SetAppName(wxString::FromUTF8(appTitleName));
    showSplash();
    cmdLineFiles_ = std::make_unique<TStringList>();
    if (!wxApp::OnInit()) {
        cmdLineFiles_.reset();
        return false;
    }

    // From here on Ctrl+C and SIGTERM end the program the orderly way.
    std::string signalProblem;
    signalWatcher_ = std::make_unique<TSignalWatcher>([this](int signal) { onTerminateSignal(signal); });
    if (!signalWatcher_->install(signalProblem))
        signalWatcher_.reset();

    TString appFolder(zplat::executablePath(), true);
    appFolder = appFolder.mid(0, appFolder.findLast(u'\\') + 1);
    installManagers();
    const bool ok = lifecycle_->initApplication(appFolder, *cmdLineFiles_);
    for (const std::string& problem : lifecycle_->inputProblems())
        std::fprintf(stderr, "%s\n", problem.c_str());
    if (ok) {
        // Names handed over by other starts during the start-up follow the command line's.
        TStringList handed;
        handed.assignFrom(pendingFiles_);
        pendingFiles_.assignFrom(*cmdLineFiles_);
        for (int i = 0; i < handed.count(); ++i)
            pendingFiles_.add(handed.at(i));
    }
    cmdLineFiles_.reset();
    if (!ok && lifecycle_->endedByStop())
        return endStartOnSignal(false);
    if (!ok) {
        reportEndedStart();
        return false;  // the splash goes with the process
    }
    if (stopRequested())
        return endStartOnSignal(true);
    // The command line's models load on the workers while the window and OpenGL start; the
    // first tick finds them loaded (or loading) and opens them for editing.
    if (library_.manager)
        preloadModels(*library_.manager, pendingFiles_);
    closeSplash();
    if (!signalProblem.empty())
        logMessage(defaultLog(), logLevelWarning, "Ctrl+C and SIGTERM end the program at once: %s.",
                   signalProblem.c_str());

    Bind(wxEVT_ACTIVATE_APP, &TApp::onActivateApp, this);
    Bind(wxEVT_IDLE, &TApp::onIdle, this);

    if (!displayHasOpenGL()) {
        logMessage(defaultLog(), logLevelError, "The display \"%s\" offers no OpenGL (no GLX extension).",
                   wxGetenv(wxS("DISPLAY")) ? wxString(wxGetenv(wxS("DISPLAY"))).utf8_str().data() : "");
        return endWithoutOpenGL();
    }
    if (stopRequested())
        return endStartOnSignal(true);
    frame_ = new TMainFrame(nullptr, wxID_ANY, *renderer_.renderer, this);
    setFrameIcon(frame_, TString());
    frame_->Show();
    if (!frame_->startOpenGL())
        return endWithoutOpenGL();
    if (stopRequested())  // asked to end while starting
        CallAfter([this] {
            if (frame_ && mainFrame())
                frame_->Close(true);
        });
    // The start page is shown here once the OpenGL-drawn interface exists.
    return true;
}

bool TApp::stopRequested() {
    // The watcher's pipe is read by the event loop, which has not run yet: read it here.
    if (!closingBySignal_ && zstop::requested() && signalWatcher_)
        signalWatcher_->drain();
    return closingBySignal_;
}

bool TApp::endStartOnSignal(bool started) {
    if (!stopRequested())
        onTerminateSignal(SIGTERM);  // the stop came without a watched signal's byte
    // A start-up cut inside the lifecycle saves nothing (its managers are not all made); a
    // finished one saves as an end on signal always does.
    if (started)
        lifecycle_->shutdownApplication();
    else
        logMessage(defaultLog(), logLevelProgress, "The start-up was cut short; nothing was saved.");
    signalWatcher_.reset();
    earlyExitStatus_ = 0;
    return false;
}

bool TApp::endWithoutOpenGL() {
    // The whole interface is drawn with OpenGL: without it there is nothing to work with.
    logMessage(defaultLog(), logLevelError, "%s", openGLMissing);
    std::fprintf(stderr, "%s See the log in \"%s\" for the cause.\n", openGLMissing,
                 ldlib::shownPath(appEnv()->folders().logDir).c_str());
    wxMessageBox(_(openGLMissing), _("Message"), wxOK | wxICON_ERROR, frame_);
    delete frame_;
    frame_ = nullptr;
    lifecycle_->shutdownApplication();
    return false;
}

int TApp::OnExit() {
    lifecycle_->shutdownApplication();
    signalWatcher_.reset();
    return wxApp::OnExit();
}

void TApp::reportEndedStart() {
    if (!singleInstance_ || singleInstance_->lastCheck() != TInstanceCheck::handedOver) {
        earlyExitStatus_ = 1;  // the cause has been shown already
        return;
    }
    const TStringList& refused = singleInstance_->refusedNames();
    for (int i = 0; i < refused.count(); ++i)
        std::fprintf(stderr, "The running Zarvo did not take \"%s\".\n", ldlib::shownPath(refused.at(i)).c_str());
    std::printf("Zarvo is already running: handed the start over to it.\n");
    earlyExitStatus_ = 0;
}

void TApp::onTerminateSignal(int signal) {
    if (closingBySignal_)
        return;
    closingBySignal_ = true;
    writeTestEndState();
    logMessage(defaultLog(), logLevelProgress, "Ending on signal %i (%s).", signal,
               signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "other");
    if (environment_.manager && environment_.manager->modalOpen()) {
        // A dialog's own loop holds the event loop, so a close would wait for the user: the
        // shutdown runs from here and the process ends without returning into the dialog.
        logMessage(defaultLog(), logLevelProgress, "A dialog is open: ending without waiting for it.");
        lifecycle_->shutdownApplication();
        signalWatcher_.reset();
        std::fflush(nullptr);
        _exit(0);
    }
    // Without the main window yet the close follows as soon as it exists.
    if (frame_ && mainFrame())
        frame_->Close(true);  // cannot be refused: nothing is asked
}

void TApp::installManagers() {
    TAppLifecycle& life = *lifecycle_;
    life.setShowStartupError(showStartupError);
    installSingleInstance(life, singleInstance_, *this);
    animationTicker_ = std::make_unique<TAnimationTicker>();
    auto library = [this] { return library_.manager.get(); };
    auto parent = [] { return static_cast<wxWindow*>(mainFrame()); };
    auto watcher = [this]() -> TLDFileWatcher* { return environment_.fileMonitor.get(); };
    installEnvironment(life, environment_, environmentHooks());
    // The GUI template manager (with the GUI colours and fonts): "main.gui" is loaded before
    // FreeType starts, and watched through the file monitor once the program has started.
    installGuiTemplate(life, guiTemplate_, {watcher});
    // The resource manager (the picture cache): after the GUI template manager and before the
    // font manager.
    installResources(life, resources_);
    installFonts(life, fonts_);
    installRenderer(life, renderer_, fonts_, *this);
    installGenerators(life);
    installLibrary(life, library_, renderer_, environment_);
    installColorBin(life, colorBin_, {library, &drawLitScene});
    installPartBin(life, partBin_, partBinLinks());
    // The editing manager (with the exports, the global commands and the editing area), the
    // menu-bar manager, the script manager, the animation manager and the macro manager take
    // their slots here, in that order.
    installEdit(life, edit_, editLinks());
    installExport(life, exportLinks());
    installEnvActions(life, envActions_, renderer_, library_, [this] { return guiColorReload(); }, &editSessionKey);
    installPainters(life);
    installView(life, view_, viewLinks());
    // The menu bar and the menus, drawn with the GUI template's fonts and pictures.
    installMenuBar(life, menuBar_, menuLinks(), nullptr, menuBarDialogs());
    const TDialogLinks dialogs{parent};
    installPlacementDialogs(life, dialogs);
    installExportDialogs(life, dialogs);
    installPartBinDialogs(life, dialogs);
    installStructureDialogs(life, dialogs);
    installGeneratedDialogs(life, dialogs);
    installMetaDialogs(life, metaDialogLinks());
    // The main menu's tree; its recent-file menu reads the library's list.
    installMainMenus(life, library);
    installScripting(life, scripting_, {watcher});
    installAnimation(life, animation_, animationLinks());
    installAnimationClock(life, *animationTicker_);
    // Written again at every end.
    life.addSaveStep(saveHotKeys);
}

void TApp::onIdle(wxIdleEvent& event) {
    event.Skip();
    if (TNotifyHub* hub = notifyHub())
        hub->flush();
}

void TApp::onActivateApp(wxActivateEvent& event) {
    event.Skip();
    // An activation is delivered after the event has been handled.
    if (environment_.manager)
        environment_.manager->onAppActivate(event.GetActive());
    else if (event.GetActive())
        if (TNotifyHub* hub = notifyHub())
            hub->postCrossThread(std::make_unique<TEnvNotification>(nkAppActivated, TEnvNotice{eoNone}));
}

void TApp::firstTick() {
    started_ = true;
    // Every manager has registered its hot-key groups by now.
    if (TEnvironmentManager* env = environmentManager(); env && appEnv())
        env->actionRegistry().loadHotKeys(appEnv()->folders().cfgDir + TString(mainHotKeyFileName));
    if (TNotifyHub* hub = notifyHub()) {
        TAppNotification startedMsg(nkAppStarted);
        hub->post(startedMsg);
    }
    std::string refused;
    for (const std::string& problem : lifecycle_->inputProblems())
        refused += (refused.empty() ? "" : "\n") + problem;
    if (!refused.empty() && environment_.manager)
        environment_.manager->showMessage(TString(refused, true), TString());
    if (pendingFiles_.count() == 0)
        return;
    logMessage(defaultLog(), logLevelProgress, "Processing file name command line parameters.");
    TStringList names;
    names.assignFrom(pendingFiles_);
    pendingFiles_.clear();
    handleFiles(names, false);
}
