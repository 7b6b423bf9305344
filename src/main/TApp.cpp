#include <GL/gl.h>
#include <X11/Xlib.h>

#include "main/TApp.h"

#include <wx/cmdline.h>
#include <wx/image.h>
#include <wx/msgdlg.h>

#include <cstdio>
#include <cstdlib>

#include "app/TAnimationStartup.h"
#include "app/TAnimationTicker.h"
#include "app/TAppEnv.h"
#include "app/TEnvironmentManager.h"
#include "app/TGuiWidget.h"
#include "app/TNotifyHub.h"
#include "app/shell/TSingleInstanceStartup.h"
#include "app/shell/TSplashDlg.h"
#include "dialogs/common/TCommonDialogRunner.h"
#include "dialogs/common/TDialogIcon.h"
#include "foundation/TLogManager.h"
#include "foundation/platform/FileSys.h"
#include "foundation/platform/SpecialFolders.h"
#include "foundation/wx/WxString.h"
#include "ldraw/library/LibraryPaths.h"
#include "ldraw/library/TFileMonitor.h"
#include "ldraw/library/TLDrawManager.h"
#include "render/font/TFontManager.h"
#include "render/TDrawList.h"
#include "render/gl/TDrawListGL.h"
#include "render/gl/TGLRenderer.h"

wxIMPLEMENT_APP_NO_MAIN(TApp);

namespace {

inline constexpr const char* openGLMissing = "FATAL: OpenGL not available.";

// A message while no main window exists; also on the error stream for scripted starts.
void showStartupError(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    wxMessageBox(wxString::FromUTF8(text.c_str()), _("Message"), wxOK);
}

// Whether the X display offers OpenGL (the GLX extension); the toolkit's OpenGL canvas cannot
// even be asked for its visuals without it.
bool displayHasOpenGL() {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    int opcode = 0, event = 0, error = 0;
    const bool glx = XQueryExtension(display, "GLX", &opcode, &event, &error);
    XCloseDisplay(display);
    return glx;
}

// Toolkit assertions go to the log instead of a dialog that would stop the program.
void logToolkitAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                      const wxString& msg) {
    logMessage(defaultLog(), logLevelError, "Toolkit check \"%s\" failed in %s (%s:%i): %s",
               cond.utf8_str().data(), func.utf8_str().data(), file.utf8_str().data(), line,
               msg.utf8_str().data());
}

}  // namespace

// The shell's own subscriptions: the first idle tick starts the application; the idle tick,
// the activation and the closing of files go on to the file monitor.
class TApp::ShellClient : public TNotifyClient {
public:
    explicit ShellClient(TApp& app) : app_(app) {
        subscribe(nkIdleTick);
        subscribe(nkAppActivated);
        subscribe(nkFilesClosing);
    }
    void onNotify(TAppNotification* msg) override {
        switch (msg->kind()) {
            case nkIdleTick:
                if (!app_.started_)
                    app_.firstTick();
                if (app_.environment_.fileMonitor)
                    app_.environment_.fileMonitor->onIdle();
                if (app_.environment_.manager)
                    app_.environment_.manager->onIdle();
                break;
            case nkAppActivated:
                if (app_.environment_.fileMonitor)
                    app_.environment_.fileMonitor->onActivated();
                break;
            case nkFilesClosing:
                if (auto* closing = notificationCast<TLDFileNotification>(msg); closing && app_.environment_.fileMonitor)
                    if (const std::vector<TLDFile*>* files = closing->payload().files)
                        app_.environment_.fileMonitor->onFilesClosing(*files);
                break;
            default: break;
        }
    }

private:
    TApp& app_;
};

// The files that arrive (command line, drop, a second start) go through the window manager to
// here; until edit sessions exist, opening a file loads it into the library.
class TApp::ShellEditing : public TEnvEditing {
public:
    explicit ShellEditing(TApp& app) : app_(app) {}
    int sessionCount() const override { return 0; }
    bool currentHasSubfile() const override { return false; }
    void setScriptFile(const TString&) override {}
    void useByReference(const TStringList&) override {}
    bool openFile(const TString& name, int) override {
        TStringList names;
        names.add(name);
        app_.openFiles(names);
        return true;
    }

private:
    TApp& app_;
};

TApp::TApp() : lifecycle_(std::make_unique<TAppLifecycle>()) {}

// An ended start-up: the lifecycle deletes what was made, unsaved, while every member exists.
TApp::~TApp() { lifecycle_.reset(); }

void TApp::OnInitCmdLine(wxCmdLineParser& parser) {
    parser.AddParam(_("Input file"), wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_OPTIONAL | wxCMD_LINE_PARAM_MULTIPLE);
    parser.SetSwitchChars(wxS("-"));
}

bool TApp::OnCmdLineParsed(wxCmdLineParser& parser) {
    for (size_t i = 0; i < parser.GetParamCount(); ++i)
        cmdLineFiles_->add(fromWxString(parser.GetParam(i)));
    return true;
}

bool TApp::OnInit() {
    wxSetAssertHandler(logToolkitAssert);
    wxImage::AddHandler(new wxICOHandler);
    wxImage::AddHandler(new wxPNGHandler);
    SetAppName(wxString::FromUTF8(appTitleName));
    showSplash();
    cmdLineFiles_ = std::make_unique<TStringList>();
    if (!wxApp::OnInit()) {
        cmdLineFiles_.reset();
        return false;
    }

    TString appFolder(zplat::executablePath(), true);
    appFolder = appFolder.mid(0, appFolder.findLast(u'\\') + 1);
    installManagers();
    const bool ok = lifecycle_->initApplication(appFolder, *cmdLineFiles_);
    if (ok)
        pendingFiles_.assignFrom(*cmdLineFiles_);
    cmdLineFiles_.reset();
    if (!ok)
        return false;  // the splash goes with the process
    closeSplash();

    Bind(wxEVT_ACTIVATE_APP, &TApp::onActivateApp, this);
    Bind(wxEVT_IDLE, &TApp::onIdle, this);

    if (!displayHasOpenGL()) {
        logMessage(defaultLog(), logLevelError, "The display \"%s\" offers no OpenGL (no GLX extension).",
                   wxGetenv(wxS("DISPLAY")) ? wxString(wxGetenv(wxS("DISPLAY"))).utf8_str().data() : "");
        return endWithoutOpenGL();
    }
    frame_ = new TMainFrame(nullptr, wxID_ANY, *renderer_.renderer, this);
    setFrameIcon(frame_, TString());
    frame_->Show();
    if (!frame_->startOpenGL())
        return endWithoutOpenGL();
    // The start page is shown here once the OpenGL-drawn interface exists.
    return true;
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
    return wxApp::OnExit();
}

void TApp::installManagers() {
    TAppLifecycle& life = *lifecycle_;
    life.setShowStartupError(showStartupError);
    installSingleInstance(life, singleInstance_, *this);
    animationTicker_ = std::make_unique<TAnimationTicker>();

    TEnvironmentHooks envHooks;
    envHooks.makeCommonDialogs = []() -> std::unique_ptr<TCommonDialogs> {
        return std::make_unique<TCommonDialogRunner>([] { return static_cast<wxWindow*>(mainFrame()); });
    };
    envHooks.processScheduledReloads = [this] {
        if (library_.manager)
            library_.manager->processScheduledReloads();
    };
    installEnvironment(life, environment_, std::move(envHooks));
    life.addToManager(
        amEnvironmentManager,
        [this] {
            shellClient_ = std::make_unique<ShellClient>(*this);
            shellEditing_ = std::make_unique<ShellEditing>(*this);
            drawList_ = std::make_unique<TDrawList>(TDrawIndexWidth::bits32);
            TEnvironmentManager& env = *environment_.manager;
            TEnvWindowLinks links;
            links.editing = shellEditing_.get();
            links.frameRenderMethod = [this] {
                return renderer_.renderer ? renderer_.renderer->settings().frameRenderMethod : frameMethodBasic;
            };
            links.makeGLCurrent = [] {
                TMainFrame* frame = mainFrame();
                return frame && frame->canvas() && frame->canvas()->makeCurrent();
            };
            links.forgetWidget = [](const TGuiWidget* widget) {
                if (TMainFrame* frame = mainFrame(); frame && frame->canvas())
                    frame->canvas()->forgetWidget(widget);
            };
            env.setWindowLinks(links);
            appEnv()->setSettingsParty(ssEnvironmentManager, &env);
        },
        [this] {
            if (TAppEnv* app = appEnv())
                app->setSettingsParty(ssEnvironmentManager, nullptr);
            shellClient_.reset();
        });
    // After "main.cfg": the layouts with their windows, then the floating windows.
    life.addInitStep([this] {
        environment_.manager->initLayouts();
        environment_.manager->undockedWindowsIO(appEnv()->mainCfg(), true);
    });

    // The GUI template manager (with the GUI colours and fonts) and the resource manager take
    // their slots here, between the environment manager and the font manager.
    installFonts(life, fonts_);
    installRenderer(life, renderer_, fonts_, *this);
    installLibrary(life, library_, renderer_, environment_);
    // The colour bin, the part bin, the group manager, the editing manager (with the editing
    // actions), the menu-bar manager, the script manager, the animation manager and the macro
    // manager take their slots here, in that order.
    installAnimationClock(life, *animationTicker_);
    // Written at shutdown only when it went missing; the hot-key dialog writes every change.
    life.addSaveStep([] {
        if (TEnvironmentManager* env = environmentManager(); env && appEnv() && appEnv()->configFolderOk())
            env->actionRegistry().saveHotKeys(appEnv()->folders().cfgDir + TString(mainHotKeyFileName));
    });
}

void TApp::onIdle(wxIdleEvent& event) {
    event.Skip();
    if (TNotifyHub* hub = notifyHub())
        hub->flush();
}

void TApp::onActivateApp(wxActivateEvent& event) {
    event.Skip();
    // Delivered after the activation has been handled.
    if (event.GetActive())
        if (TNotifyHub* hub = notifyHub())
            hub->postCrossThread(std::make_unique<TEnvNotification>(nkAppActivated, TEnvNotice{}));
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
    if (pendingFiles_.count() == 0)
        return;
    logMessage(defaultLog(), logLevelProgress, "Processing file name command line parameters.");
    TStringList names;
    names.assignFrom(pendingFiles_);
    pendingFiles_.clear();
    handleFiles(names, false);
}

void TApp::openFiles(const TStringList& names) {
    if (!library_.manager)
        return;
    for (int i = 0; i < names.count(); ++i) {
        const TString& name = names.at(i);
        const std::string shown = ldlib::shownPath(name);
        TString ext;
        if (!TLDrawManager::isLDrawFileName(name, ext)) {
            logMessage(defaultLog(), logLevelWarning, "\"%s\" is not an LDraw file, skipping it.", shown.c_str());
            continue;
        }
        if (!pathExists(name)) {
            logMessage(defaultLog(), logLevelWarning, "Could not find \"%s\", skipping it.", shown.c_str());
            continue;
        }
        logMessage(defaultLog(), logLevelProgress, "Loading \"%s\".", shown.c_str());
        library_.manager->loadFileByPath(name, false, nullptr);
    }
}

bool TApp::canClose() { return !environment_.manager || environment_.manager->canClose(); }

void TApp::pollBackgroundWork() {
    if (library_.manager && library_.manager->initialised() && library_.manager->processResults())
        requestRedraw(-1);
}

bool TApp::handleFiles(const TStringList& names, bool dropped) {
    return environment_.manager && environment_.manager->handleFiles(names, dropped);
}

void TApp::processInput(TGuiMouseEvent& event) {
    if (environment_.manager)
        environment_.manager->processInput(event);
}

void TApp::handleKey(TGuiInputEvent& key) {
    if (environment_.manager)
        environment_.manager->handleKey(key);
}

void TApp::drawWindows() {
    TEnvironmentManager* env = environment_.manager.get();
    if (!env || env->frameRenderMethod() == frameMethodBasic) {
        // The background the OpenGL-drawn windows are laid on; kept frames keep theirs.
        glClearColor(0.27f, 0.29f, 0.33f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    if (!env || !drawList_ || !renderer_.renderer)
        return;
    drawList_->reset();
    env->drawWindows(*drawList_);
    drawDrawList(*renderer_.renderer, *drawList_);
}

void TApp::requestRedraw(int window) {
    if (environment_.manager)
        environment_.manager->requestRedraw(window);
    else if (TMainFrame* frame = mainFrame(); frame && frame->canvas())
        frame->canvas()->Refresh(false);
}

void TApp::resetAllDisplayLists() {
    if (environment_.manager)
        environment_.manager->resetAllDisplayLists();
}

void TApp::raiseMainWindow() {
    if (TMainFrame* frame = mainFrame()) {
        frame->Iconize(false);
        frame->Raise();
    }
}

void TApp::openFileFromIpc(const TString& fileName) {
    TStringList names;
    names.add(fileName);
    if (started_)
        openFiles(names);
    else
        pendingFiles_.add(fileName);
}

void TApp::showMessage(const TString& text) {
    if (environment_.manager)
        environment_.manager->showMessage(text, TString());
}
