// The application object: brings the system up in its fixed order (TAppLifecycle), builds the
// main window with its OpenGL canvas, drives the idle pass of the hub and takes everything
// down again when the main window has closed.
//
// Each subsystem installs its managers in their slots of the creation order; the window manager
// of the OpenGL-drawn interface is represented by what the main window asks of it
// (TMainFrameHost) and the canvas's empty background until the interface is drawn.
#pragma once

#include <wx/app.h>

#include <memory>

#include "app/TAppLifecycle.h"
#include "app/TEnvWindowLinks.h"
#include "app/shell/TEnvActionsStartup.h"
#include "app/shell/TFontStartup.h"
#include "app/shell/TEnvironmentStartup.h"
#include "app/shell/TLibraryStartup.h"
#include "app/shell/TRendererStartup.h"
#include "app/shell/TResourceStartup.h"
#include "app/shell/TMainFrame.h"
#include "app/shell/TSingleInstance.h"
#include "bins/TColorBinStartup.h"
#include "bins/TPartBinStartup.h"
#include "dialogs/meta/TMetaDialogStartup.h"
#include "dialogs/script/TAnimationInstall.h"
#include "dialogs/script/TScriptStartup.h"
#include "edit/TEditStartup.h"
#include "export/TExportStartup.h"
#include "foundation/TStringList.h"
#include "gui/TGuiTemplateStartup.h"
#include "gui/TMenuBarStartup.h"
#include "render/gl/TGLRendererLinks.h"
#include "view/TViewStartup.h"

class TAnimationTicker;
class TDrawList;
class TEditorViewPainter;
class TLDSubFileRenderHelper;
class TMatrix;
class TModelPainter;
class TSignalWatcher;
class TTexture;

class TApp : public wxApp, public TMainFrameHost, public TRenderWindowHost, public TIpcRequestTarget {
public:
    TApp();
    ~TApp() override;

    bool OnInit() override;
    int OnExit() override;
    void OnInitCmdLine(wxCmdLineParser& parser) override;
    bool OnCmdLineParsed(wxCmdLineParser& parser) override;
    bool OnCmdLineHelp(wxCmdLineParser& parser) override;
    bool OnCmdLineError(wxCmdLineParser& parser) override;

    // The options, the file parameter and the usage text.
    static void declareCommandLine(wxCmdLineParser& parser);
    // "--help" or "--version" anywhere before "--": prints the usage or the version on the
    // standard output and answers the exit status; -1 when neither is asked. Needs no display.
    static int runInfoOptions(int argc, char** argv);

    // The exit status of a start that ended in OnInit (the help, the version, a hand-over, a
    // refused command line); -1 when the program ran.
    static int earlyExitStatus() { return earlyExitStatus_; }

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
    void resetAllDisplayLists() override;

    // ---- TIpcRequestTarget: a second start handed its names over ----
    void raiseMainWindow() override;
    void openFileFromIpc(const TString& fileName) override;

private:
    // Installs every subsystem in the order of the start-up.
    void installManagers();
    // What the subsystems ask of the application (main/TAppLinks.cpp): the environment's
    // hooks, the editing manager's and the editing area's links, the menus' dialogs and the
    // meta dialogs' inventories.
    TEnvironmentHooks environmentHooks();
    TEditLinks editLinks();
    TViewShellLinks viewLinks();
    TMenuBarDialogs menuBarDialogs();
    TMetaDialogLinks metaDialogLinks();
    // Reads the GUI template's colours again (null while there is no template manager).
    std::function<bool()> guiColorReload();
    // The hot keys into the main hot-key file (a save step).
    static void saveHotKeys();
    // What the subsystems ask of the renderer and the main window (main/TAppRendererLinks.cpp):
    // the window manager's context and canvas, the menus' fonts and pictures, the document
    // info icon (a cross in its place when missing), the views' painter and the picture export
    // over the model painter, the part bin's thumbnails, the animation player's renderer link.
    TEnvWindowLinks windowLinks();
    TMenuLinks menuLinks();
    TTexture* docInfoIcon();
    TPartBinShellLinks partBinLinks();
    TExportLinks exportLinks();
    TAnimationLinks animationLinks();
    // The views' painter exists while the editing manager does.
    void installPainters(TAppLifecycle& life);
    // Paints a part bin thumbnail; true when the lists were complete.
    bool paintPartThumb(TLDSubFileRenderHelper& lists, const TMatrix& projection, const TMatrix& modelView);
    // No OpenGL: says so, saves and ends the start (false).
    bool endWithoutOpenGL();
    // SIGINT or SIGTERM came while OnInit runs (before the event loop reads the watcher).
    bool stopRequested();
    // Ends the start-up on that signal with status 0; started: the lifecycle's start-up was
    // complete, so the end saves as a signal's end does. False, for OnInit to return.
    bool endStartOnSignal(bool started);
    void onIdle(wxIdleEvent& event);
    void onActivateApp(wxActivateEvent& event);
    // The first idle tick: the application has started and the command-line names are opened.
    void firstTick();
    void openFiles(const TStringList& names);
    // A failure the user must see: one line on the error stream and the message box.
    void reportFailure(const std::string& text);
    // Why the start ended in OnInit, on the terminal; sets the exit status.
    void reportEndedStart();
    // SIGINT or SIGTERM: the main window closes without asking.
    void onTerminateSignal(int signal);

    static int earlyExitStatus_;
    std::unique_ptr<TStringList> cmdLineFiles_;
    std::unique_ptr<TSignalWatcher> signalWatcher_;
    bool closingBySignal_ = false;
    TStringList pendingFiles_;
    bool started_ = false;

    TEnvironmentParts environment_;
    std::unique_ptr<TEditorViewPainter> viewPainter_;
    std::unique_ptr<TModelPainter> thumbPainter_;
    std::unique_ptr<TDrawList> drawList_;
    TGuiTemplateParts guiTemplate_;
    TResourceParts resources_;
    TFontParts fonts_;
    TRendererParts renderer_;
    TMenuBarParts menuBar_;
    TLibraryParts library_;
    TColorBinParts colorBin_;
    TPartBinParts partBin_;
    TEditParts edit_;
    TEnvActionParts envActions_;
    TViewParts view_;

    std::unique_ptr<TAnimationTicker> animationTicker_;
    TScriptParts scripting_;
    TAnimationParts animation_;
    std::unique_ptr<TSingleInstance> singleInstance_;
    TMainFrame* frame_ = nullptr;
    // Last: its clean-up of an ended start-up still reaches the managers above.
    std::unique_ptr<TAppLifecycle> lifecycle_;
};

wxDECLARE_APP(TApp);
