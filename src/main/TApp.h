// The application object: brings the system up in its fixed order (TAppLifecycle), builds the
// main window with its OpenGL canvas, drives the idle pass of the hub and takes everything
// down again when the main window has closed.
//
// The managers are created here, each in its slot of the creation order; the window manager
// of the OpenGL-drawn interface is represented by what the main window asks of it
// (TMainFrameHost) and the canvas's empty background until the interface is drawn.
#pragma once

#include <wx/app.h>

#include <memory>

#include "app/TAppLifecycle.h"
#include "app/shell/TMainFrame.h"
#include "app/shell/TSingleInstance.h"
#include "foundation/TStringList.h"
#include "render/gl/TGLRendererLinks.h"

class TAnimationTicker;
class TCommonDialogRunner;
class TDocHubNotifier;
class TEnvDocUi;
class TEnvLibraryQuestions;
class TEnvironmentManager;
class TFileMonitor;
class TFontGLLink;
class TFontManager;
class TGLRenderer;
class THubFileMonitorHost;
class TLDHubPoster;
class TLDInventories;
class TLDrawManager;
class TLDrawSettingsParty;
class TLibraryHubClient;
class TLibraryRendererLink;
class TRenderPrepLink;
class TRendererHubClient;
class TRendererHubPoster;
class TRendererLibraryLink;
class TRendererSettingsParty;
class TStdDialogRunner;

// Where a scripted start names the main library (a folder or an archive); used when no
// library location is configured yet, in place of the question.
inline constexpr const char* libraryEnvVar = "ZARVO_LIBRARY";

class TApp : public wxApp, public TMainFrameHost, public TRenderWindowHost, public TIpcRequestTarget {
public:
    TApp();
    ~TApp() override;

    bool OnInit() override;
    int OnExit() override;
    void OnInitCmdLine(wxCmdLineParser& parser) override;
    bool OnCmdLineParsed(wxCmdLineParser& parser) override;

    // ---- TMainFrameHost ----
    bool canClose() override;
    void pollBackgroundWork() override;
    bool handleFiles(const TStringList& names, bool dropped) override;
    void processInput(TGuiMouseEvent& event) override;
    void handleKey(TGuiInputEvent& key) override;

    // ---- TRenderWindowHost ----
    void drawWindows() override;
    void requestRedraw(int window) override;
    void showMessage(const TString& text) override;
    void resetAllDisplayLists() override {}

    // ---- TIpcRequestTarget: a second start handed its names over ----
    void raiseMainWindow() override;
    void openFileFromIpc(const TString& fileName) override;

private:
    class ShellClient;

    void installManagers();
    // No OpenGL: says so, saves and ends the start (false).
    bool endWithoutOpenGL();
    void onIdle(wxIdleEvent& event);
    void onActivateApp(wxActivateEvent& event);
    // The first idle tick: the application has started and the command-line names are opened.
    void firstTick();
    void openFiles(const TStringList& names);

    std::unique_ptr<TStringList> cmdLineFiles_;
    TStringList pendingFiles_;
    bool started_ = false;

    std::unique_ptr<TStdDialogRunner> stdDialogs_;
    std::unique_ptr<TCommonDialogRunner> commonDialogs_;
    std::unique_ptr<TEnvironmentManager> envManager_;
    std::unique_ptr<TEnvDocUi> docUi_;
    std::unique_ptr<TEnvLibraryQuestions> libraryQuestions_;
    std::unique_ptr<TDocHubNotifier> docNotifier_;
    std::unique_ptr<THubFileMonitorHost> monitorHost_;
    std::unique_ptr<TFileMonitor> fileMonitor_;
    std::unique_ptr<ShellClient> shellClient_;

    std::unique_ptr<TFontManager> fontManager_;
    std::unique_ptr<TGLRenderer> renderer_;
    std::unique_ptr<TFontGLLink> fontLink_;
    std::unique_ptr<TRendererHubPoster> rendererPoster_;
    std::unique_ptr<TRendererSettingsParty> rendererParty_;
    std::unique_ptr<TRendererHubClient> rendererClient_;
    std::unique_ptr<TRendererLibraryLink> rendererLibraryLink_;

    std::unique_ptr<TLDrawManager> ldraw_;
    std::unique_ptr<TLDHubPoster> ldrawPoster_;
    std::unique_ptr<TRenderPrepLink> preparer_;
    std::unique_ptr<TLibraryRendererLink> ldrawRendererLink_;
    std::unique_ptr<TLDrawSettingsParty> ldrawParty_;
    std::unique_ptr<TLibraryHubClient> ldrawClient_;
    std::unique_ptr<TLDInventories> inventories_;

    std::unique_ptr<TAnimationTicker> animationTicker_;
    std::unique_ptr<TSingleInstance> singleInstance_;
    TMainFrame* frame_ = nullptr;
    // Last: its clean-up of an ended start-up still reaches the managers above.
    std::unique_ptr<TAppLifecycle> lifecycle_;
};

wxDECLARE_APP(TApp);
