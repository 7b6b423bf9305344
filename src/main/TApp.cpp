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
#include "bins/TColorBinStartup.h"
#include "bins/TPartBinStartup.h"
#include "dialogs/common/TDialogIcon.h"
#include "dialogs/common/TDialogStartup.h"
#include "dialogs/bins/TPartBinDisplayFilterDlg.h"
#include "dialogs/export/TOpenGLExportDlg.h"
#include "dialogs/meta/TEditHeaderDlg.h"
#include "edit/THeaderTags.h"
#include "dialogs/generated/TGenDialogStartup.h"
#include "dialogs/meta/TMetaDialogStartup.h"
#include "dialogs/placement/TPlacementDlgStartup.h"
#include "dialogs/script/TAnimationInstall.h"
#include "dialogs/script/TScriptStartup.h"
#include "script/TAnimationManager.h"
#include "view/TAnimTimelineCtrl.h"
#include "dialogs/structure/TStructureDlgStartup.h"
#include "edit/TEditManager.h"
#include "export/TImageExportOptions.h"
#include "export/TViewImageExport.h"
#include "view/TEditWindowActions.h"
#include "export/TPovExportOptions.h"
#include "foundation/TLogManager.h"
#include "foundation/platform/FileSys.h"
#include "foundation/platform/SpecialFolders.h"
#include "foundation/wx/WxString.h"
#include "generated/path/TGeneratorStartup.h"
#include "gui/TGuiFontSet.h"
#include "gui/TGuiTemplateManager.h"
#include "ldraw/library/LibraryPaths.h"
#include "ldraw/library/TFileMonitor.h"
#include "ldraw/library/TLDInventories.h"
#include "ldraw/library/TLDrawManager.h"
#include "render/TDrawList.h"
#include "render/canvas/TCanvasKeys.h"
#include "render/canvas/TGLCanvas.h"
#include "render/font/TFontManager.h"
#include "render/gl/TLinePreviewGL.h"
#include "render/gl/TModelPainter.h"
#include "render/gl/TDrawListGL.h"
#include "render/gl/TGLRenderer.h"
#include "render/gl/TLitSceneGL.h"
#include "view/TEditorView.h"
#include "render/texture/TResourceManager.h"
#include "view/TDocInfoPanel.h"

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
    if (!ok) {
        reportEndedStart();
        return false;  // the splash goes with the process
    }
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
    auto library = [this] { return library_.manager.get(); };
    auto parent = [] { return static_cast<wxWindow*>(mainFrame()); };

    TEnvironmentHooks envHooks;
    envHooks.makeCommonDialogs = [parent] { return makeStructureCommonDialogs(parent); };
    envHooks.processScheduledReloads = [this] {
        if (library_.manager)
            library_.manager->processScheduledReloads();
    };
    envHooks.makeLibraryDialogs = [parent, library] {
        TLibraryDialogRunners runners =
            libraryDialogRunners(parent, library, [] { return appEnv() ? appEnv()->folders().appDir : TString(); });
        addCopyPasteDefaultsRunner(runners, parent, library);
        return runners;
    };
    envHooks.windowLinks = [this] { return windowLinks(); };
    envHooks.beforeIdle = [this] {
        if (!started_)
            firstTick();
    };
    installEnvironment(life, environment_, std::move(envHooks));
    // The GUI template manager (with the GUI colours and fonts): "main.gui" is loaded before
    // FreeType starts, and watched through the file monitor once the program has started.
    installGuiTemplate(life, guiTemplate_, [this]() -> TLDFileWatcher* { return environment_.fileMonitor.get(); });
    // The resource manager (the picture cache): after the GUI template manager and before the
    // font manager.
    installResources(life, resources_);
    installFonts(life, fonts_);
    installRenderer(life, renderer_, fonts_, *this);
    installGenerators();
    installLibrary(life, library_, renderer_, environment_);
    installColorBin(life, library, &drawLitScene);
    {
        TPartBinLinks binLinks;
        binLinks.paintThumb = [this](TLDSubFileRenderHelper& lists, const TMatrix& projection,
                                     const TMatrix& modelView) { return paintPartThumb(lists, projection, modelView); };
        binLinks.paintLine = [this](const TLDLineBase& line, const TLDrawColor* color, const TMatrix& projection,
                                    const TMatrix& modelView) {
            if (TGLRenderer* renderer = renderer_.renderer.get())
                drawLinePreview(*renderer, line, color, projection, modelView);
        };
        installPartBin(life, library, binLinks);
    }
    // The colour bin, the part bin, the group manager, the editing manager (with the editing
    // actions, the global commands and the editing area), the menu-bar manager, the script
    // manager, the animation manager and the macro manager take their slots here, in that order.
    installEdit(life, edit_, library);
    life.addToManager(
        amEditManager,
        [this, parent] {
            if (TEditManager* edit = editManager()) {
                installViewPovExportOptions(*edit);
                installViewImageExportOptions(*edit);
                TImageExportLinks exportLinks = imageExportLinks();
                exportLinks.makeExporter = [this](const TImageExportOptions& o) { return makeFrameExporter(o); };
                setImageExportLinks(exportLinks);
                setViewExportCommand(vexViewPicture, [](TEditorView& view) { return exportCurrentView(view); });
                edit->setMissingFilesRunner(
                    missingFilesRunner(parent, [edit](TLDSubFile* s) { return edit->sessionOf(s) != nullptr; }));
            }
        },
        [] {});
    installEnvActions(life, envActions_, renderer_, library_, [this]() -> std::function<bool()> {
        TGuiTemplateManager* templates = guiTemplate_.manager.get();
        if (!templates)
            return nullptr;
        return [templates] { return templates->reloadColors(); };
    }, &editSessionKey);
    life.addToManager(
        amEditManager, [this] { viewPainter_ = makeViewPainter(); },
        [this] {
            viewPainter_.reset();
            thumbPainter_.reset();
        });
    TViewShellLinks viewLinks;
    viewLinks.library = library;
    viewLinks.fonts = [this] { return fonts_.manager.get(); };
    viewLinks.painter = [this] { return viewPainter_.get(); };
    viewLinks.docInfoIcon = [this] { return docInfoIcon(); };
    viewLinks.hotTracking = [this] { return !renderer_.renderer || renderer_.renderer->settings().allowHotTracking; };
    viewLinks.openFiles = [this](const TStringList& names) { openFiles(names); };
    installView(life, view_, viewLinks);
    // The menu bar and the menus, drawn with the GUI template's fonts and pictures.
    TMenuBarDialogs menuDialogs;
    menuDialogs.hotKeyDlg = hotKeyDialogRunner(
        parent,
        [](const wxKeyEvent& event, bool rawKey) {
            TGuiInputEvent key;
            return translateKeyEvent(event, rawKey, 0, 0, key) ? key.getHotKey() : noHotKey;
        },
        [this] {
            if (menuBar_.manager)
                menuBar_.manager->invalidateMenuWindows(true);
        });
    menuDialogs.menuBarCfgDlg = menuBarCfgDialogRunner(parent, [this]() -> TMenuBarCfgSource* { return menuBar_.cfgEdit.get(); });
    installMenuBar(life, menuBar_, menuLinks(), nullptr, menuDialogs);
    installPlacementDialogs(life, parent);
    installExportDialogs(parent);
    installPartBinDialogs(parent);
    installStructureDialogs(life, parent);
    installGeneratedDialogs(life, parent);
    installMetaDialogs(life, parent, [this](TStringList& categories) {
        if (library_.inventories)
            library_.inventories->collectCategories(categories);
    });
    // The header dialog's suggestions: the categories and keywords of both inventories.
    life.addInitStep([this] {
        TEditHeaderDlg::setTagSource([this](TStringList& categories, TStringList& keywords) {
            if (!library_.inventories)
                return;
            collectHeaderTags(*library_.inventories, categories, keywords);
        });
    });
    life.addReleaseStep([] { TEditHeaderDlg::setTagSource(nullptr); });
    // The main menu's tree; its recent-file menu reads the library's list.
    installMainMenus(life, library);
    installScripting(life, [this]() -> TLDFileWatcher* { return environment_.fileMonitor.get(); });
    installAnimation(life, *animationTicker_);
    installAnimationClock(life, *animationTicker_);
    // The renderer measures presented frames while an animation plays.
    life.addToManager(
        amAnimationManager,
        [this] {
            if (!renderer_.renderer)
                return;
            static struct : TRenderAnimationLink {
                bool isPlaying() const override { return animationManager() && animationManager()->playing(); }
                void checkPlaybackSpeed() override {
                    if (TAnimationManager* m = animationManager())
                        m->checkPlaybackSpeed();
                }
            } link;
            TGLRendererLinks links = renderer_.renderer->links();
            links.animation = &link;
            renderer_.renderer->setLinks(links);
            // The timeline's buttons from the GUI template's "ani_" pictures.
            setAnimTimelineImages([this](const TString& name, int width, int height) -> TTexture* {
                TGuiTemplateManager* templates = guiTemplateManager();
                if (!templates || !renderer_.renderer)
                    return nullptr;
                const TString path = templates->animationImagePath(name);
                return path.isEmpty() ? nullptr : renderer_.renderer->getTexture(path, true, false, width, height);
            });
        },
        [this] {
            if (!renderer_.renderer)
                return;
            setAnimTimelineImages(nullptr);
            TGLRendererLinks links = renderer_.renderer->links();
            links.animation = nullptr;
            renderer_.renderer->setLinks(links);
        });
    // Written again at every end.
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
    if (!env || !renderer_.renderer)
        return;
    if (!drawList_)
        drawList_ = std::make_unique<TDrawList>(TDrawIndexWidth::bits32);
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
