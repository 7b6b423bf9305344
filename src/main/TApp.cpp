#include <GL/gl.h>
#include <X11/Xlib.h>

#include "main/TApp.h"

#include <wx/cmdline.h>
#include <wx/image.h>
#include <wx/msgdlg.h>

#include <cstdio>
#include <cstdlib>

#include "app/TAnimationTicker.h"
#include "app/TAppEnv.h"
#include "app/TAppHubClients.h"
#include "app/TEnvQuestionAdapters.h"
#include "app/TEnvironmentManager.h"
#include "app/TLDHubPoster.h"
#include "app/TLDrawEnv.h"
#include "app/TNotifyHub.h"
#include "app/shell/TRendererLinks.h"
#include "app/shell/TSplashDlg.h"
#include "app/shell/TStdDialogRunner.h"
#include "dialogs/common/TCommonDialogRunner.h"
#include "dialogs/common/TDialogIcon.h"
#include "foundation/TLogManager.h"
#include "foundation/platform/FileSys.h"
#include "foundation/platform/SpecialFolders.h"
#include "foundation/wx/TFileMonitorSink.h"
#include "foundation/wx/WxString.h"
#include "ldraw/library/LibraryPaths.h"
#include "ldraw/library/TFileMonitor.h"
#include "ldraw/library/TLDInventories.h"
#include "ldraw/library/TLDrawManager.h"
#include "render/TSubFileRenderPrep.h"
#include "render/font/TFontManager.h"
#include "render/gl/TGLRenderer.h"
#include "render/gl/TGlyphDraw.h"
#include "render/gl/TShader.h"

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

// The main library a scripted start names, as an internal path; empty when none is named.
TString libraryFromEnvironment() {
    const char* value = std::getenv(libraryEnvVar);
    if (!value || !*value)
        return TString();
    TString path(zplat::fromNativePath(value), true);
    path.trim();
    if (!path.makeAbsolute(TAppEnv::getCurrentFolder()))
        return TString();
    if (folderExists(path) && path.last() != u'\\')
        path += u'\\';
    return path;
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
        switch (msg->kind) {
            case nkIdleTick:
                if (!app_.started_)
                    app_.firstTick();
                if (app_.fileMonitor_)
                    app_.fileMonitor_->onIdle();
                break;
            case nkAppActivated:
                if (app_.fileMonitor_)
                    app_.fileMonitor_->onActivated();
                break;
            case nkFilesClosing:
                if (app_.fileMonitor_ && msg->getClassId() == ncLDFile)
                    if (auto* files = static_cast<const std::vector<TLDFile*>*>(
                            static_cast<TLDFileNotification*>(msg)->files))
                        app_.fileMonitor_->onFilesClosing(*files);
                break;
            default: break;
        }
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
    frame_ = new TMainFrame(nullptr, wxID_ANY, *renderer_, this);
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
                 ldlib::shownPath(appEnv()->logDir).c_str());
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
    life.showStartupError = showStartupError;
    life.checkSingleInstance = [this](TStringList& names) {
        singleInstance_ =
            std::make_unique<TSingleInstance>(TIpcSetup::forUser(appEnv()->getSingleInstanceName()));
        switch (singleInstance_->checkSingleInstance(names)) {
            case TInstanceCheck::first: return true;
            case TInstanceCheck::handedOver: return false;
            case TInstanceCheck::unreachable: showStartupError(singleInstance_->problem()); return false;
        }
        return false;
    };
    life.releaseSingleInstance = [this] {
        if (singleInstance_)
            singleInstance_->release();
    };

    animationTicker_ = std::make_unique<TAnimationTicker>();

    life.setManager(
        amEnvironmentManager,
        [this] {
            envManager_ = std::make_unique<TEnvironmentManager>();
            setEnvironmentManager(envManager_.get());
            stdDialogs_ = std::make_unique<TStdDialogRunner>([] { return static_cast<wxWindow*>(mainFrame()); });
            commonDialogs_ = std::make_unique<TCommonDialogRunner>([] { return static_cast<wxWindow*>(mainFrame()); });
            TEnvDialogLinks links;
            links.standard = stdDialogs_.get();
            links.common = commonDialogs_.get();
            envManager_->setDialogLinks(links);
            envManager_->shiftKeyDown = [] { return wxGetKeyState(WXK_SHIFT); };
            docUi_ = std::make_unique<TEnvDocUi>(*envManager_);
            libraryQuestions_ = std::make_unique<TEnvLibraryQuestions>(*envManager_);
            ldservices::setUi(docUi_.get());
            docNotifier_ = std::make_unique<TDocHubNotifier>();
            ldservices::setNotifier(docNotifier_.get());
            monitorHost_ = std::make_unique<THubFileMonitorHost>(
                [] { return mainFrame() != nullptr; },
                [](TFolderChangeReceiver* receiver) -> std::unique_ptr<TFolderWatcher> {
                    return std::make_unique<TFileMonitorSink>(receiver);
                },
                [this] {
                    if (ldraw_)
                        ldraw_->processScheduledReloads();
                });
            fileMonitor_ = std::make_unique<TFileMonitor>(monitorHost_.get(), libraryQuestions_.get());
            shellClient_ = std::make_unique<ShellClient>(*this);
        },
        [this] {
            shellClient_.reset();
            fileMonitor_.reset();
            monitorHost_.reset();
            ldservices::setNotifier(nullptr);
            docNotifier_.reset();
            ldservices::setUi(nullptr);
            libraryQuestions_.reset();
            docUi_.reset();
            setEnvironmentManager(nullptr);
            envManager_.reset();
            commonDialogs_.reset();
            stdDialogs_.reset();
        });

    // The GUI template manager (with the GUI colours and fonts) and the resource manager take
    // their slots here, between the environment manager and the font manager.

    life.setManager(
        amFontManager, [this] { fontManager_ = std::make_unique<TFontManager>(); },
        [this] { fontManager_.reset(); });

    life.setManager(
        amGLRenderer,
        [this] {
            renderer_ = std::make_unique<TGLRenderer>();
            setGlRenderer(renderer_.get());
            renderer_->setConfigFolder(appEnv()->cfgDir);
            setResourcesFolder(appEnv()->resourcesDir);
            rendererPoster_ = std::make_unique<TRendererHubPoster>();
            fontLink_ = std::make_unique<TFontGLLink>(*fontManager_);
            TGLRendererLinks links;
            links.windows = this;
            links.hub = rendererPoster_.get();
            links.fonts = fontLink_.get();
            renderer_->setLinks(links);
            rendererParty_ = std::make_unique<TRendererSettingsParty>(*renderer_);
            appEnv()->setSettingsParty(ssRenderer, rendererParty_.get());
            rendererClient_ = std::make_unique<TRendererHubClient>(*renderer_);
        },
        [this] {
            rendererClient_.reset();
            if (TAppEnv* env = appEnv())
                env->setSettingsParty(ssRenderer, nullptr);
            rendererParty_.reset();
            setGlRenderer(nullptr);
            renderer_.reset();
            fontLink_.reset();  // before the font manager
            rendererPoster_.reset();
        });

    life.setManager(
        amLDrawManager,
        [this] {
            TAppEnv& env = *appEnv();
            TLDrawEnvDefaults defaults = ldrawEnvDefaults(env);
            const TString named = libraryFromEnvironment();
            if (!named.isEmpty())
                defaults.mainLib = named;
            defaults.setup.libZip = env.defLibZip;
            defaults.setup.donorsDir = env.donorsDir;
            defaults.setup.shadowDir = env.shadowDir;
            defaults.setup.libCSL = env.defLibCSL;
            defaults.setup.startFolder = TAppEnv::getCurrentFolder();
            ldraw_ = std::make_unique<TLDrawManager>(defaults);
            ldrawPoster_ = std::make_unique<TLDHubPoster>();
            preparer_ = std::make_unique<TRenderPrepLink>();
            ldrawRendererLink_ = std::make_unique<TLibraryRendererLink>(*renderer_);
            inventories_ = std::make_unique<TLDInventories>(*ldraw_, env.cfgDir);
            TLDManagerLinks links;
            links.hub = ldrawPoster_.get();
            links.renderer = ldrawRendererLink_.get();
            links.preparer = preparer_.get();
            links.inventories = inventories_.get();
            links.watcher = fileMonitor_.get();
            links.questions = libraryQuestions_.get();
            ldraw_->setLinks(links);
            ldrawParty_ = std::make_unique<TLDrawSettingsParty>(*ldraw_, [this] {
                return renderer_ && renderer_->caps().platformReady;
            });
            env.setSettingsParty(ssLDrawManager, ldrawParty_.get());
            ldrawClient_ = std::make_unique<TLibraryHubClient>(*ldraw_);
            rendererLibraryLink_ = std::make_unique<TRendererLibraryLink>(*ldraw_);
            TGLRendererLinks rlinks = renderer_->links();
            rlinks.library = rendererLibraryLink_.get();
            renderer_->setLinks(rlinks);
        },
        [this] {
            if (renderer_) {
                TGLRendererLinks rlinks = renderer_->links();
                rlinks.library = nullptr;
                renderer_->setLinks(rlinks);
            }
            rendererLibraryLink_.reset();
            ldrawClient_.reset();
            if (TAppEnv* env = appEnv())
                env->setSettingsParty(ssLDrawManager, nullptr);
            ldrawParty_.reset();
            // The header jobs end with the inventories, every other job when the manager stops
            // its pool; only then go the objects the jobs use.
            inventories_.reset();
            ldraw_.reset();
            ldrawRendererLink_.reset();
            preparer_.reset();
            ldrawPoster_.reset();
        });

    // The colour bin, the part bin, the group manager, the editing manager (with the editing
    // actions), the menu-bar manager, the script manager, the animation manager and the macro
    // manager take their slots here, in that order.

    // After "main.cfg" and the log clean-up: the GUI template is loaded here once its manager
    // exists; FreeType starts (on failure only a dummy face draws).
    // The hand-over's notes go to the now open log; requests wait for the window manager.
    life.addInitStep([this] {
        if (singleInstance_) {
            singleInstance_->logNotes();
            singleInstance_->setRequestTarget(this);
        }
    });
    life.addInitStep([this] {
        TStringList folders;
        appEnv()->getFontFolders(folders);
        fontManager_->init(folders);
    });
    life.addInitStep([this] { ldraw_->init(); });
    // The bins load their groups here, then the environment manager restores the layouts.
    // The editing manager and the scripts start here, then the menu bar is built.
    life.addInitStep([this] { inventories_->validateInventories(true); });

    // Shutdown, before the hub is disabled: the animation clock stops before anything it
    // posts to goes; scripts, hot keys and bins are saved here once they exist.
    life.addSaveStep([this] { animationTicker_->stop(); });
    // After the hub is disabled.
    life.addReleaseStep([this] { fontManager_->deinit(); });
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
            hub->postCrossThread(std::make_unique<TEnvNotification>(nkAppActivated));
}

void TApp::firstTick() {
    started_ = true;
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
    openFiles(names);
}

void TApp::openFiles(const TStringList& names) {
    if (!ldraw_)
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
        ldraw_->loadFileByPath(name, false, nullptr);
    }
}

bool TApp::canClose() {
    // No file is open for editing yet, so nothing is left unsaved.
    return true;
}

void TApp::pollBackgroundWork() {
    if (ldraw_ && ldraw_->initialised() && ldraw_->processResults())
        requestRedraw(-1);
}

bool TApp::handleFiles(const TStringList& names, bool dropped) {
    (void)dropped;
    openFiles(names);
    return true;
}

void TApp::processInput(TGuiMouseEvent& event) { (void)event; }

void TApp::handleKey(TGuiInputEvent& key) { (void)key; }

void TApp::drawWindows() {
    // The background the OpenGL-drawn windows are laid on.
    glClearColor(0.27f, 0.29f, 0.33f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void TApp::requestRedraw(int window) {
    (void)window;
    if (TMainFrame* frame = mainFrame(); frame && frame->canvas())
        frame->canvas()->Refresh(false);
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
    if (envManager_)
        envManager_->showMessage(text, TString());
}
