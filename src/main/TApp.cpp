#include <GL/gl.h>
#include <X11/Xlib.h>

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
#include "dialogs/script/TScriptStartup.h"
#include "app/TAnimationTicker.h"
#include "app/TAppEnv.h"
#include "app/TAppLifecycleFiles.h"
#include "app/TActionRegistry.h"
#include "app/TEnvActions.h"
#include "app/shell/TAboutDlg.h"
#include "app/shell/TEnvActionsRenderer.h"
#include "app/TEnvironmentManager.h"
#include "app/TGuiWidget.h"
#include "app/TNotifyHub.h"
#include "app/shell/TSignalWatcher.h"
#include "app/shell/TSingleInstanceStartup.h"
#include "app/shell/TSplashDlg.h"
#include "bins/TPartBinStartup.h"
#include "dialogs/common/TCommonDialogRunner.h"
#include "dialogs/common/TConfigFilesDlg.h"
#include "dialogs/common/THotkeyDlg.h"
#include "dialogs/common/TMenuBarCfgDlg.h"
#include "gui/TMenuGroups.h"
#include "dialogs/common/TLDrawPathsDlg.h"
#include "render/canvas/TCanvasKeys.h"
#include "dialogs/common/TMissingFilesDlg.h"
#include "dialogs/common/TPasteOptionsDlg.h"
#include "dialogs/placement/TPlacementDlgStartup.h"
#include "app/TEnvQuestionAdapters.h"
#include "bins/TColorBinStartup.h"
#include "edit/TEditFileCommands.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "export/TPovExportOptions.h"
#include "edit/TEditSelection.h"
#include "foundation/TStringList.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"
#include "dialogs/common/TDialogIcon.h"
#include "foundation/TLogManager.h"
#include "gui/TGuiTemplateManager.h"
#include "foundation/platform/FileSys.h"
#include "foundation/platform/SpecialFolders.h"
#include "foundation/wx/WxString.h"
#include "gui/TGuiFontSet.h"
#include "gui/TGuiTemplateManager.h"
#include "ldraw/library/LibraryPaths.h"
#include "ldraw/library/TFileMonitor.h"
#include "ldraw/library/TLDrawManager.h"
#include "render/font/TFontManager.h"
#include "render/TDrawList.h"
#include "render/gl/TLitSceneGL.h"
#include "render/gl/TDrawListGL.h"
#include "render/gl/TGLRenderer.h"
#include "render/TRenderColors.h"
#include "render/gl/TManipDrawingGL.h"
#include "render/gl/TGridDrawingGL.h"
#include "view/TBoxSelectTool.h"
#include "view/TEditingCompass.h"
#include "render/texture/TResourceManager.h"
#include "render/gl/TRenderListPainter.h"
#include "render/TManipDrawing.h"
#include "view/TManipulatorBase.h"
#include "render/TRenderLists.h"
#include "view/TDocInfoPanel.h"
#include "view/TEditAreaPanels.h"
#include "gui/TStartMenuWin.h"
#include "view/TMainMenus.h"
#include "view/TEditWindow.h"
#include "view/TEditorView.h"
#include "view/TSourceWindow.h"
#include "view/TSrcWinActions.h"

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
        for (int kind : TEnvironmentManager::notifyKinds)
            if (kind != nkAppActivated)
                subscribe(kind);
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
                if (app_.environment_.manager)
                    app_.environment_.manager->onNotify(nkAppActivated);
                if (app_.environment_.fileMonitor)
                    app_.environment_.fileMonitor->onActivated();
                break;
            case nkGuiTemplateLoaded:
            case nkRenderSettings:
                if (app_.environment_.manager)
                    app_.environment_.manager->onNotify(msg->kind());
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

// The editing manager and what it asks of the library: documents to open, loaded files to take
// up. Made after the library manager, deleted before it.
class TApp::EditLinks : public TEditDocSource, public TLDEditorLink, public TSettingsParty {
public:
    explicit EditLinks(TLDrawManager& library) : library_(library) {
        TLDManagerLinks links = library_.links();
        previous_ = links.editor;
        links.editor = this;
        library_.setLinks(links);
        manager = std::make_unique<TEditManager>(this);
        installViewPovExportOptions(*manager);
        manager->setClipboardOptions(&library_.clipboardOptions());
        // The editing settings and state records in "main.cfg"; the windows add their view lines.
        manager->setViewStateCapture(&TEditWindow::storeAllViewStates);
        manager->setMissingFilesRunner([this](const TMissingDependencyList& list, TLDSubFile*& referencing,
                                              TLDSubFile*& missing) {
            auto hasSession = [this](TLDSubFile* s) { return manager->sessionOf(s) != nullptr; };
            return runMissingFilesDlg(mainFrame(), list, hasSession, referencing, missing);
        });
        if (THotKeyGroup* source = manager->contextOfKind(hkcSourceWin))
            addSourceWindowActions(*source);
        manager->setNewSourceWindow([] {
            TEnvironmentManager* env = environmentManager();
            if (!env)
                return false;
            // A floating window in the middle of the canvas.
            auto* window = new TSourceWindow(false);
            const int w = std::min(420, std::max(env->clientWidth() - 40, 100));
            const int h = std::min(360, std::max(env->clientHeight() - 80, 100));
            window->setBounds(TRect((env->clientWidth() - w) / 2, (env->clientHeight() - h) / 2, w, h), true);
            window->setFloatRect(window->bounds());
            env->addWindow(window);
            window->invalidate();
            return true;
        });
        if (TAppEnv* env = appEnv())
            env->setSettingsParty(ssEditManager, this);
        if (TEnvironmentManager* env = environmentManager())
            env->setCloseGuard([this] { return manager->fileCommands().canCloseProgram(); });
    }
    ~EditLinks() override {
        if (TAppEnv* env = appEnv())
            env->setSettingsParty(ssEditManager, nullptr);
        if (TEnvironmentManager* env = environmentManager())
            env->setCloseGuard(nullptr);
        manager.reset();
        TLDManagerLinks links = library_.links();
        if (links.editor == this) {
            links.editor = previous_;
            library_.setLinks(links);
        }
    }

    void exchangeSettings(TIniFile& cfg, bool load, bool firstRun) override { manager->configIO(cfg, load, firstRun); }

    TLDSubFile* findLoadedSubFile(const TString& nameOrPath) override { return library_.findOpenSubFile(nameOrPath); }
    TLDSubFile* openDocument(const TString& path) override { return library_.loadFileByPath(path, false, nullptr); }
    void waitPrepIdle() override { library_.waitIdle(); }
    TLDSubFile* newDocument(int docKind) override { return library_.newFile(TLDDocKind(docKind), nullptr); }
    TLDFile* findLoadedFile(const TString& fullPath) override { return library_.findFileByFullPath(fullPath); }
    bool closeFiles(const std::vector<TLDFile*>& files) override { return library_.closeFiles(files); }
    bool loadingBusy() override { return library_.pool().isBusy(); }

    void fileLoaded(TLDFile* file) override {
        manager->onFileLoaded(file);
        if (previous_)
            previous_->fileLoaded(file);
    }
    bool reopenFile(const TString& path) override { return manager->openFile(path, ndAsk) != nullptr; }
    double horFOV() const override { return manager->settings().horFov; }
    void redrawAll() override {
        if (previous_)
            previous_->redrawAll();
    }
    void refreshSubFile(TLDSubFile* subFile) override {
        if (previous_)
            previous_->refreshSubFile(subFile);
    }

    std::unique_ptr<TEditManager> manager;

private:
    TLDrawManager& library_;
    TLDEditorLink* previous_ = nullptr;
};

// The global commands of the window manager, the library manager and the subsystems still to
// come, and the global key chain: a key that no window took runs the commands of the chain's
// groups, then those of the current edit session. Made after the editing manager, deleted
// before it.
class TApp::GlobalActions {
public:
    GlobalActions(TApp& app, TEnvironmentManager& env) : env_(env) {
        TEnvActionLinks links;
        links.aboutDialog = [&env] {
            TMainFrame* frame = mainFrame();
            return frame && env.runModal([frame] { return runAboutDlg(frame); });
        };
        if (TGuiTemplateManager* templates = app.guiTemplate_.manager.get())
            links.reloadColors = [templates] { return templates->reloadColors(); };
        links.closeMainWindow = [] {
            if (TMainFrame* frame = mainFrame())
                frame->requestClose();
        };
        if (app.renderer_.renderer) {
            renderControl_ = std::make_unique<TEnvActionsRenderer>(*app.renderer_.renderer);
            links.renderer = renderControl_.get();
        }
        groups_ = std::make_unique<TEnvActionGroups>(env.actionRegistry(), app.library_.manager.get(), links);
        env.setGlobalKeyChain([&env](TGuiInputEvent& key) {
            if (env.actionRegistry().dispatchGlobalKey(key))
                return true;
            if (TEditManager* edit = editManager())
                if (THotKeyGroup* session = edit->contextOfKind(hkcEditSession))
                    session->handleKey(key);
            return key.handled;
        });
    }
    ~GlobalActions() {
        TEnvironmentManager* env = &env_;
        env_.setGlobalKeyChain([env](TGuiInputEvent& key) { return env->actionRegistry().dispatchGlobalKey(key); });
        groups_.reset();
    }

private:
    TEnvironmentManager& env_;
    std::unique_ptr<TEnvActionsRenderer> renderControl_;
    std::unique_ptr<TEnvActionGroups> groups_;
};

// The files that arrive (command line, drop, a second start) go through the window manager to
// here and open as edit sessions.
class TApp::ShellEditing : public TEnvEditing {
public:
    explicit ShellEditing(TApp& app) : app_(app) {}
    int sessionCount() const override { return editManager() ? editManager()->sessionCount() : 0; }
    bool currentHasSubfile() const override {
        return editManager() && editManager()->currentSession() && editManager()->currentSession()->subFile();
    }
    void setScriptFile(const TString&) override {}
    void useByReference(const TStringList&) override {}
    bool openFile(const TString& name, int) override {
        TStringList names;
        names.add(name);
        app_.openFiles(names);
        return true;
    }
    TGuiWidget* createEditWindow() override { return new TEditWindow(); }

private:
    TApp& app_;
};

// Paints an editing view's lists with its camera into its pane.
class TApp::ViewPainter : public TViewRenderer {
public:
    explicit ViewPainter(TApp& app) : app_(app) {}
    void paintView(TEditorView& view, const TRect& rect) override {
        (void)rect;
        TGLRenderer* renderer = app_.renderer_.renderer.get();
        if (!renderer || !app_.library_.manager)
            return;
        if (!painter_)
            painter_ = std::make_unique<TRenderListPainter>(*renderer);
        TViewCamera& camera = view.camera();
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixd(&camera.projectionMatrix().m[0][0]);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // The head light: fixed to the eye.
        const GLfloat light[4] = {0.5f, 0.5f, 1.0f, 0.0f};
        glLightfv(GL_LIGHT0, GL_POSITION, light);
        renderer->setCap(TGLCap::depthTest, true);
        TLDSubFileRenderHelper& lists = view.renderHelper();
        lists.setRendererHasVbo(renderer->vboInUse());
        lists.setBaseMatrix(camera.modelView());
        lists.setView(camera.projectionMatrix(), 0);
        TRenderPassOptions options = passOptionsFrom(app_.library_.manager->settings(), true, *renderer);
        options.showSnapInfo = editManager() && editManager()->settings().showSnapInfo;
        TLDSubFileRenderHelper* preview = view.preparePreview();
        if (preview)
            preview->setRendererHasVbo(renderer->vboInUse());
        painter_->render(lists, options, preview);
        // The editing grid in the editing plane around the cursor.
        {
            TManipDrawing grid;
            bool xorLines = false;
            if (view.buildGrid(grid, xorLines)) {
                glMatrixMode(GL_MODELVIEW);
                glLoadMatrixd(&camera.modelView().m[0][0]);
                drawGridDrawing(*renderer, grid, xorLines);
            }
        }
        // The back face of a box selection pulled toward the viewer hides what lies beyond it.
        if (view.dragState() == TEditorView::dsBoxSelect && view.boxTool() && view.boxTool()->evaluated() &&
            view.boxTool()->depth() > 0) {
            TVec3 corners[8];
            view.boxTool()->corners(corners);
            TManipDrawing back;
            back.begin(TManipDrawing::triangles, renderColors().color("editor_BG"));
            for (int i : {4, 5, 6, 4, 6, 7})
                back.add(corners[i]);
            glMatrixMode(GL_MODELVIEW);
            glLoadMatrixd(&camera.modelView().m[0][0]);
            drawManipDrawing(*renderer, back);
        }
        // The editing pin over the selection (perspective views), in world coordinates.
        if (camera.perspective())
            if (TManipulatorBase* pin = view.shownManipulator()) {
                TManipDrawing drawing;
                pin->render(drawing, nullptr);
                glMatrixMode(GL_MODELVIEW);
                glLoadMatrixd(&camera.modelView().m[0][0]);
                drawManipDrawing(*renderer, drawing);
            }
    }
    // The compass of the view in its own square, with its own projection and a fresh depth.
    void paintCompass(TEditorView& view, const TRect& rect) override {
        (void)rect;
        TGLRenderer* renderer = app_.renderer_.renderer.get();
        if (!renderer)
            return;
        TEditingCompass& compass = view.compass();
        TManipDrawing drawing;
        compass.render3D(drawing);
        glClear(GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixd(&compass.projection().projection().m[0][0]);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        const GLfloat light[4] = {0.0f, 0.5f, 1.0f, 0.0f};
        glLightfv(GL_LIGHT0, GL_POSITION, light);
        glLoadMatrixd(&compass.projection().modelView().m[0][0]);
        renderer->setCap(TGLCap::depthTest, true);
        drawManipDrawing(*renderer, drawing);
    }
    void releaseGL() {
        if (painter_)
            painter_->releaseGL();
        painter_.reset();
    }

private:
    TApp& app_;
    std::unique_ptr<TRenderListPainter> painter_;
};

TApp::TApp() : lifecycle_(std::make_unique<TAppLifecycle>()) {}

// An ended start-up: the lifecycle deletes what was made, unsaved, while every member exists.
TApp::~TApp() { lifecycle_.reset(); }

int TApp::earlyExitStatus_ = -1;

void TApp::declareCommandLine(wxCmdLineParser& parser) {
    parser.SetSwitchChars(wxS("-"));
    parser.AddSwitch(wxS("h"), wxS("help"), _("Shows this help and ends."), wxCMD_LINE_OPTION_HELP);
    parser.AddSwitch(wxEmptyString, wxS("version"), _("Shows the version and ends."));
    parser.AddOption(wxEmptyString, wxS("library"),
                     _("The official LDraw library for this start: a zip archive or a folder holding "
                       "parts/ and p/. Stored with the settings when it can be opened."),
                     wxCMD_LINE_VAL_STRING);
    parser.AddParam(_("Input file"), wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_OPTIONAL | wxCMD_LINE_PARAM_MULTIPLE);
    parser.AddUsageText(wxString::Format(
        _("Environment: %s names the official LDraw library like --library (the option wins)."),
        wxString::FromUTF8(libraryEnvVar)));
}

int TApp::runInfoOptions(int argc, char** argv) {
    bool asked = false;
    for (int i = 1; i < argc && !asked; ++i) {
        const std::string arg = argv[i];
        if (arg == "--")
            break;
        asked = arg == "-h" || arg == "--help" || arg == "--version";
    }
    if (!asked)
        return -1;
    wxCmdLineParser parser(argc, argv);
    declareCommandLine(parser);
    // The parser writes what it refuses on the error stream.
    wxMessageOutput* previous = wxMessageOutput::Set(new wxMessageOutputStderr);
    const int parsed = parser.Parse(false);
    delete wxMessageOutput::Set(previous);
    if (parsed == 0 && parser.Found(wxS("version"))) {
        std::printf("%s\n", appTitleName);
        return 0;
    }
    if (parsed < 0) {
        std::printf("%s", parser.GetUsageString().utf8_str().data());
        return 0;
    }
    std::fprintf(stderr, "%s", parser.GetUsageString().utf8_str().data());
    return 2;
}

void TApp::OnInitCmdLine(wxCmdLineParser& parser) { declareCommandLine(parser); }

bool TApp::OnCmdLineParsed(wxCmdLineParser& parser) {
    if (parser.Found(wxS("version"))) {
        std::printf("%s\n", appTitleName);
        earlyExitStatus_ = 0;
        return false;
    }
    wxString library;
    if (parser.Found(wxS("library"), &library)) {
        const std::string native = fromWxString(library).toUtf8();
        if (nativeNameHasBackslash(native)) {
            std::fprintf(stderr, "%s\n", backslashNameProblem(native).c_str());
            earlyExitStatus_ = 2;
            return false;
        }
        library_.namedLibrary = libraryFromNative(native);
    }
    for (size_t i = 0; i < parser.GetParamCount(); ++i)
        cmdLineFiles_->add(fromWxString(parser.GetParam(i)));
    return true;
}

bool TApp::OnCmdLineHelp(wxCmdLineParser& parser) {
    std::printf("%s", parser.GetUsageString().utf8_str().data());
    earlyExitStatus_ = 0;
    return false;
}

bool TApp::OnCmdLineError(wxCmdLineParser& parser) {
    // The toolkit has written what it refused; the usage follows on the error stream.
    std::fprintf(stderr, "%s", parser.GetUsageString().utf8_str().data());
    earlyExitStatus_ = 2;
    return false;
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
    if (!ok) {
        reportEndedStart();
        return false;  // the splash goes with the process
    }
    // The command line's models load on the workers while the window and OpenGL start; the
    // first tick finds them loaded (or loading) and opens them for editing.
    if (library_.manager && library_.manager->initialised()) {
        for (int i = 0; i < pendingFiles_.count(); ++i) {
            const TString& name = pendingFiles_.at(i);
            const TString ext = name.fileExt(-1);
            const bool model = ext.equals(TString("mpd")) || ext.equals(TString("ldr")) || ext.equals(TString("dat"));
            if (model && fileOpenProblem(name).empty() && !library_.manager->findOpenSubFile(name))
                library_.manager->loadFileByPath(name, false, nullptr);
        }
    }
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
    frame_ = new TMainFrame(nullptr, wxID_ANY, *renderer_.renderer, this);
    setFrameIcon(frame_, TString());
    frame_->Show();
    if (!frame_->startOpenGL())
        return endWithoutOpenGL();
    if (closingBySignal_)  // asked to end while starting
        CallAfter([this] {
            if (frame_ && mainFrame())
                frame_->Close(true);
        });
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

namespace {

// For the program tests: with ZARVO_TEST_END_STATE naming a file, an ending by signal writes the
// current session's document there as edited (".edited" appended) and after undoing every entry,
// how many entries were undone (".undos") and the selected paths (".selection").
void writeTestEndState() {
    const char* target = std::getenv("ZARVO_TEST_END_STATE");
    TEditManager* edit = editManager();
    TEditManagerSession* session = edit ? edit->currentSession() : nullptr;
    if (!target || !*target || !session || !session->subFile() || !session->subFile()->file())
        return;
    auto write = [&](const std::string& path) {
        TStringList lines;
        session->subFile()->file()->getLines(lines, false);
        std::string bytes;
        for (int i = 0; i < lines.count(); ++i)
            bytes += lines[i].toUtf8() + "\r\n";
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
    };
    write(std::string(target) + ".edited");
    // Every selected path, its lines' texts from the session's subfile down joined by " > ".
    if (FILE* f = std::fopen((std::string(target) + ".selection").c_str(), "wb")) {
        std::vector<const TSelItem*> paths;
        session->selection()->collectPaths(paths);
        for (const TSelItem* path : paths) {
            std::string text;
            for (int i = 0; i < path->count(); ++i)
                text += (i ? " > " : "") + path->at(i)->text().toUtf8();
            std::fprintf(f, "%s\n", text.c_str());
        }
        std::fclose(f);
    }
    int undone = 0;
    while (session->undo())
        ++undone;
    write(target);
    if (FILE* f = std::fopen((std::string(target) + ".undos").c_str(), "wb")) {
        std::fprintf(f, "%i\n", undone);
        std::fclose(f);
    }
}

}  // namespace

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

void TApp::reportFailure(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    logText(defaultLog(), logLevelWarning, text);
    if (environment_.manager)
        environment_.manager->showMessage(TString(text, true), TString());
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
    envHooks.makeLibraryDialogs = [this] {
        TLibraryDialogRunners runners;
        runners.ldrawPaths = [](TLDSearchPathEntryList& list) { return runLDrawPathsDlg(mainFrame(), list); };
        // The first pick of an empty list starts at the library root, else at the program's folder.
        auto startFolder = [this] {
            TString folder = library_.manager ? library_.manager->searchList().getLibraryRoot() : TString();
            if (folder.isEmpty() && appEnv())
                folder = appEnv()->folders().appDir;
            return folder;
        };
        runners.configFiles = [startFolder](TStringList& list) {
            return runLDrawConfigFilesDlg(mainFrame(), list, startFolder());
        };
        runners.templateLocations = [startFolder](TStringList& list) {
            return runTemplateLocationsDlg(mainFrame(), list, startFolder());
        };
        // The remembered copy and paste answers, every question shown.
        runners.copyPasteDefaults = [this] {
            if (!library_.manager)
                return false;
            TClipboardOptions& options = library_.manager->clipboardOptions();
            for (TClipOption& entry : options.entries)
                entry.applies = true;
            return runPasteOptionsDlg(mainFrame(), options, pomDefaults);
        };
        return runners;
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
            links.createWindow = [](int kind, int, const TString&, bool floating) -> TGuiWidget* {
                return kind == dockKindSrcWin ? new TSourceWindow(!floating) : nullptr;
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

    // The GUI template manager (with the GUI colours and fonts): "main.gui" is loaded before
    // FreeType starts, and watched through the file monitor once the program has started.
    installGuiTemplate(life, guiTemplate_, [this]() -> TLDFileWatcher* { return environment_.fileMonitor.get(); });
    // The resource manager (the picture cache): after the GUI template manager and before the
    // font manager.
    installResources(life, resources_);
    installFonts(life, fonts_);
    installRenderer(life, renderer_, fonts_, *this);
    installLibrary(life, library_, renderer_, environment_);
    installColorBin(life, [this] { return library_.manager.get(); }, &drawLitScene);
    installPartBin(life, [this] { return library_.manager.get(); });
    // The colour bin, the part bin, the group manager, the editing manager (with the editing
    // actions), the menu-bar manager, the script manager, the animation manager and the macro
    // manager take their slots here, in that order.
    life.setManager(
        amEditManager,
        [this] {
            if (library_.manager)
                editLinks_ = std::make_unique<EditLinks>(*library_.manager);
            if (environment_.manager)
                globalActions_ = std::make_unique<GlobalActions>(*this, *environment_.manager);
            viewPainter_ = std::make_unique<ViewPainter>(*this);
            TEditViewLinks viewLinks;
            viewLinks.renderer = viewPainter_.get();
            viewLinks.settings = [this]() -> std::shared_ptr<const TLDrawSettings> {
                if (!library_.manager)
                    return nullptr;
                return std::make_shared<TLDrawSettings>(library_.manager->settings());
            };
            viewLinks.mainColor = [this]() -> const TLDrawColor* {
                return library_.manager ? library_.manager->getCurMainColor() : nullptr;
            };
            viewLinks.fonts = fonts_.manager.get();
            setEditViewLinks(viewLinks);
            // The editing area's panels, in the GUI template's label font; the document info
            // table's faces are prepared with it.
            panelsInstaller_ = std::make_unique<TEditAreaPanelsInstaller>(nullptr, [this]() -> TFontTexture* {
                TGuiTemplateManager* templates = guiTemplateManager();
                if (!templates || !fonts_.manager)
                    return nullptr;
                templates->fonts()[gfDocInfoPanelCap].prepFace(*fonts_.manager);
                templates->fonts()[gfDocInfoPanelText].prepFace(*fonts_.manager);
                // The session toolbar's and the views' info labels' faces.
                for (TGuiFont slot : {gfEditSesPanelTabCap, gfEditSesPanelOpt, gfEditSesPanelCur, gfAngleInfoPanelText,
                                      gfSelInfoPanelText, gfPartInfoPanelTextS1, gfPartInfoPanelTextS2,
                                      gfPartInfoPanelTextS3})
                    templates->fonts()[slot].prepFace(*fonts_.manager);
                return templates->fonts()[gfGuiLabelDefCap].prepFace(*fonts_.manager);
            });
            // The document info icon through the renderer, a cross in its place when missing.
            setDocInfoIconSource([this]() -> TTexture* {
                TGLRenderer* renderer = renderer_.renderer.get();
                TGuiTemplateManager* templates = guiTemplateManager();
                if (!renderer || !templates)
                    return nullptr;
                const int side = TDocInfoPanel::placeholderSize;
                const TString path = templates->imagePath(giEditorDocInfo);
                if (!path.isEmpty())
                    return renderer->getTexture(path, true, true, side, side);
                // No template has the picture: nothing to read, the cross at once.
                TResourceManager* resources = resourceManager();
                TString key;
                return resources ? renderer->textureFor(resources->getBlankImage(side, side, true, TImageData::fillCross, key))
                                 : nullptr;
            });
            // The start page while no session is open.
            TStartMenuLinks startLinks;
            startLinks.recentFiles = [this]() -> const TStringList* {
                return library_.manager ? &library_.manager->recentFiles() : nullptr;
            };
            startLinks.hotTracking = [this] { return !renderer_.renderer || renderer_.renderer->settings().allowHotTracking; };
            startLinks.font = [this](int slot) -> TFontTexture* {
                TGuiTemplateManager* templates = guiTemplateManager();
                if (!templates || !fonts_.manager)
                    return nullptr;
                return templates->fonts().at(slot).prepFace(*fonts_.manager);
            };
            startMenu_ = std::make_unique<TStartMenuInstaller>(
                [] { return editManager() && editManager()->sessionCount() > 0; }, startLinks);
        },
        [this] {
            startMenu_.reset();
            panelsInstaller_.reset();
            setDocInfoIconSource(nullptr);
            setEditViewLinks(TEditViewLinks());
            globalActions_.reset();
            editLinks_.reset();
            viewPainter_.reset();
        });
    // The menu bar and the menus, drawn with the GUI template's fonts and pictures.
    TMenuLinks menuLinks;
    menuLinks.face = [this](int slot) -> TFontTexture* {
        TGuiTemplateManager* templates = guiTemplateManager();
        if (!templates || !fonts_.manager || slot < 0 || slot >= TGuiFontSet::count)
            return nullptr;
        return templates->fonts().at(slot).prepFace(*fonts_.manager);
    };
    menuLinks.image = [this](int image) -> TTexture* {
        TGuiTemplateManager* templates = guiTemplateManager();
        if (!templates || !renderer_.renderer || image < 0 || image >= giImageCount)
            return nullptr;
        const TString path = templates->imagePath(TGuiImage(image));
        return path.isEmpty() ? nullptr : renderer_.renderer->getTexture(path, true, false, 0, 0);
    };
    menuLinks.allowHotTracking = [this] { return !renderer_.renderer || renderer_.renderer->settings().allowHotTracking; };
    menuLinks.glReady = [this] { return renderer_.renderer && renderer_.renderer->caps().platformReady; };
    installMenuBar(life, menuBar_, menuLinks);
    installPlacementDialogs(life, [] { return static_cast<wxWindow*>(mainFrame()); });
    // The main menu's tree; its recent-file menu reads the library's list.
    life.addInitStep([this] {
        TMainMenuLinks mainLinks;
        mainLinks.recentFiles = [this]() -> const TStringList* {
            return library_.manager ? &library_.manager->recentFiles() : nullptr;
        };
        mainmenus::setLinks(mainLinks);
        if (menuBar_.manager)
            menuBar_.manager->setMainMenu(std::make_unique<TMainMenu>());
        if (menuBar_.manager)
            menuBar_.manager->setPopupMaker(&mainmenus::makePopup);
        if (menuBar_.manager) {
            TMenuBarDialogs dialogs = menuBar_.manager->dialogs();
            dialogs.hotKeyDlg = [this] {
                TEnvironmentManager* env = environmentManager();
                if (!env || !appEnv())
                    return false;
                auto sampler = [](const wxKeyEvent& event, bool rawKey) {
                    TGuiInputEvent key;
                    return translateKeyEvent(event, rawKey, 0, 0, key) ? key.getHotKey() : noHotKey;
                };
                auto refresh = [this] {
                    if (menuBar_.manager)
                        menuBar_.manager->invalidateMenuWindows(true);
                };
                return env->runModal([&] {
                    return runHotkeyDlg(mainFrame(), env->actionRegistry(),
                                        appEnv()->folders().cfgDir + TString(mainHotKeyFileName), sampler, refresh);
                });
            };
            dialogs.menuBarCfgDlg = [this] {
                TEnvironmentManager* env = environmentManager();
                if (!env || !menuBar_.manager)
                    return false;
                TMenuBarManager& bar = *menuBar_.manager;
                // Slots naming an action that is not there (yet) are kept at the end of the row.
                std::vector<TMenuBarSlot> unresolved;
                auto fill = [&bar, &unresolved](TMenuBarCfgLists& lists, bool defaults) {
                    std::vector<int> groups, barGroups;
                    std::vector<TMenuBarSlot> actions, barSlots;
                    bar.allLists(groups, actions);
                    if (defaults)
                        bar.defaultLists(barGroups, barSlots);
                    else {
                        barGroups = bar.menuBarMenus();
                        barSlots = bar.menuBarBtns();
                    }
                    std::vector<TMenuBarCfgItem> groupItems;
                    for (int g : groups)
                        groupItems.push_back({menuGroupShortCaption(g), g, nullptr, false});
                    std::vector<TAction*> candidates, barActions;
                    for (const TMenuBarSlot& slot : actions)
                        candidates.push_back(slot.action);
                    unresolved.clear();
                    for (const TMenuBarSlot& slot : barSlots) {
                        if (slot.action || slot.isSeparator())
                            barActions.push_back(slot.action);
                        else
                            unresolved.push_back(slot);
                    }
                    lists.load(groupItems, barGroups, candidates, barActions);
                };
                TMenuBarCfgLists lists;
                fill(lists, false);
                return env->runModal([&] {
                    return runMenuBarCfgDlg(
                        mainFrame(), lists, [&fill](TMenuBarCfgLists& l) { fill(l, true); },
                        [&bar, &unresolved](const TMenuBarCfgLists& l) {
                            std::vector<TMenuBarSlot> buttons;
                            for (TAction* a : l.barActions()) {
                                TMenuBarSlot slot;
                                slot.action = a;
                                buttons.push_back(slot);
                            }
                            buttons.insert(buttons.end(), unresolved.begin(), unresolved.end());
                            bar.setMenuBarLists(l.barGroups(), buttons);
                        });
                });
            };
            menuBar_.manager->setDialogs(dialogs);
        }
    });
    installScripting(life, [this]() -> TLDFileWatcher* { return environment_.fileMonitor.get(); });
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
    // An activation is delivered after the event has been handled.
    if (environment_.manager)
        environment_.manager->onAppActivate(event.GetActive());
    else if (event.GetActive())
        if (TNotifyHub* hub = notifyHub())
            hub->postCrossThread(std::make_unique<TEnvNotification>(nkAppActivated, TEnvNotice{4}));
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

void TApp::openFiles(const TStringList& names) {
    if (!library_.manager)
        return;
    for (int i = 0; i < names.count(); ++i) {
        const TString& name = names.at(i);
        const std::string shown = ldlib::shownPath(name);
        if (const std::string problem = fileOpenProblem(name); !problem.empty()) {
            reportFailure(problem);  // a folder or a missing file never reaches the recent files
            continue;
        }
        logMessage(defaultLog(), logLevelProgress, "Loading \"%s\".", shown.c_str());
        if (TEditManager* edit = editManager())
            edit->openFile(name, ndAsk);
        else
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
