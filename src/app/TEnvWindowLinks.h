// What the window manager needs of the rest of the program for its windows, input and incoming
// files, beside its dialogs (TEnvDialogLinks). The shell installs them; tests give fakes. Every
// link may be missing: the manager then does the plain thing (no cursor, frame method "basic",
// placeholder windows, files not opened).
#pragma once

#include <functional>

#include "foundation/TString.h"

class TGuiContextMenu;
class TGuiWidget;
class TStringList;

// Frame render methods of the renderer: only "basic" redraws every window every frame.
enum TFrameMethod : int { frameMethodBasic = 0, frameMethodReUseFront = 1, frameMethodFBO = 2 };

// The editing manager's side of incoming files and of the edit area's panes.
class TEnvEditing {
public:
    virtual ~TEnvEditing() = default;
    virtual int sessionCount() const = 0;
    // The current session has a subfile a script can be given to.
    virtual bool currentHasSubfile() const = 0;
    virtual void setScriptFile(const TString& name) = 0;
    // Uses the files by reference (like a submodel) in the current session.
    virtual void useByReference(const TStringList& names) = 0;
    // Opens one file (mode 4: as a drop or command line does); false when it did not open.
    virtual bool openFile(const TString& name, int mode) = 0;
    // A new editing window for a pane of the edit area; null gives a placeholder.
    virtual TGuiWidget* createEditWindow() { return nullptr; }
};

struct TEnvWindowLinks {
    TEnvEditing* editing = nullptr;
    std::function<int()> frameRenderMethod;
    // Makes the canvas's GL context current; false without one.
    std::function<bool()> makeGLCurrent;
    // The main window shows the cursor kind (0 the arrow).
    std::function<void(int)> setCursor;
    // Opens a context menu at the canvas position; true when it opened.
    std::function<bool(TGuiContextMenu*, int, int)> openMenu;
    // A left, right or middle button went down over the window while no drag runs (the menu
    // windows other than that one close).
    std::function<void(TGuiWidget*)> buttonPressed;
    // The canvas forgets a widget in its mouse records.
    std::function<void(const TGuiWidget*)> forgetWidget;
    // Makes the window of a dock kind (bins, source window) once those exist; null gives a
    // placeholder that keeps the word.
    std::function<TGuiWidget*(int kind, int instance, const TString& word, bool floating)> createWindow;
};
