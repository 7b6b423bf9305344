// The program's only top-level window: the OpenGL canvas above a one-line status panel (render
// time, hint, grid position). It carries the two clocks of the program (the 10 ms render timer
// that delivers coalesced mouse moves and the 100 ms environment timer that takes in the
// loading threads' results), is the GUI-thread end of the hub's cross-thread queue, keeps the
// title up to date, follows its remembered state ("windowState" of "main.cfg"), maps cursor
// kinds, accepts dropped files and asks before it closes.
//
// GUI thread only; other threads reach it only through the hub's cross-thread queue, which
// the frame opens when it is built and closes first thing when it goes.
#pragma once

#include <wx/font.h>
#include <wx/frame.h>
#include <wx/colour.h>
#include <wx/timer.h>

#include <memory>

#include "app/TAppHubClients.h"
#include "app/TNotifyHub.h"
#include "foundation/TVector.h"
#include "foundation/TWinState.h"
#include "render/canvas/TGLCanvas.h"

class wxBoxSizer;
class wxPanel;
class wxStaticLine;
class wxStaticText;
class TGLRenderer;
class TStringList;
struct TGuiInputEvent;
struct TGuiMouseEvent;

// What the frame asks of the window manager of the OpenGL-drawn interface.
class TMainFrameHost {
public:
    virtual ~TMainFrameHost() = default;
    // A vetoable close request: the open files are closed or saved; false keeps the program up.
    virtual bool canClose() = 0;
    // Every 100 ms: results of the background work are taken in.
    virtual void pollBackgroundWork() = 0;
    // Files dropped on the canvas, in the order the toolkit reports them.
    virtual bool handleFiles(const TStringList& names, bool dropped) = 0;
    // The input dispatch of the OpenGL-drawn windows; fills the record's texts and cursor.
    virtual void processInput(TGuiMouseEvent& event) = 0;
    // A key on the canvas; sets handled when it was consumed.
    virtual void handleKey(TGuiInputEvent& key) = 0;
};

// "<1 ms (>1000 fps)" below one millisecond, else "%i ms (~%i fps)".
wxString renderTimeText(double ms);
// The label text of a hint: every "&" doubled, so the label shows it.
wxString hintLabelText(const TString& hint);
// The stock cursor of a cursor kind; false for a kind that changes nothing.
bool cursorOfKind(int kind, int& stockCursor);
// A GUI colour as the toolkit's opaque colour: each component times 255, truncated.
wxColour statusColour(const TVec4& c);

class TMainFrame : public wxFrame, public TNotifyClient {
public:
    TMainFrame(wxWindow* parent, wxWindowID id, TGLRenderer& renderer, TMainFrameHost* host);
    ~TMainFrame() override;

    // Creates the context; the render timer runs only when it exists. The environment timer
    // always starts. False: no OpenGL (the frame's tool tip says so).
    bool startOpenGL();

    void updateStatusTexts(const TGuiMouseEvent& event);
    // The hint in its large font when it fits the label, else in the normal one, else cut with
    // "..." and whole in the label's tooltip.
    void fitHintLabel();
    void showRenderTime(double ms);
    void updateTitle();
    void applyTitleBarOption(bool hideTitleBar);
    void setCursor(int kind);
    // Queues a vetoable close request, handled later by the event loop.
    void requestClose();

    void onNotify(TAppNotification* msg) override;
    // The status panel in the GUI colours "statusBarBG" and "statusBarText" (again after the
    // GUI template's colours were reloaded).
    void applyStatusColors();
    wxPanel* statusPanel() const { return statusPanel_; }

    TGLCanvas* canvas() const { return canvas_; }
    wxStaticText* hintLabel() const { return hintLabel_; }
    wxStaticText* renderTimeValue() const { return renderTimeValue_; }
    wxStaticText* gridPosValue() const { return gridPosValue_; }
    const wxTimer& renderTimer() const { return renderTimer_; }
    const wxTimer& envTimer() const { return envTimer_; }
    // Label changes made by updateStatusTexts (the label is set only when its text changed).
    int hintSetCount() const { return hintSets_; }

private:
    class CanvasHost;
    class StateWindow;

    void onRenderTimer(wxTimerEvent& event);
    void onEnvTimer(wxTimerEvent& event);
    void onClose(wxCloseEvent& event);
    void onNotifyEvent(wxCommandEvent& event);
    void setValueText(wxStaticText* label, int placeholderWidth, const wxString& text);

    TGLRenderer& renderer_;
    TMainFrameHost* host_;
    std::unique_ptr<CanvasHost> canvasHost_;
    std::unique_ptr<StateWindow> stateWindow_;
    std::unique_ptr<TWinStateClient> stateClient_;

    wxBoxSizer* gridPosSizer_ = nullptr;
    wxBoxSizer* mainSizer_ = nullptr;
    wxStaticText* renderTimeCaption_ = nullptr;
    wxStaticText* gridPosValue_ = nullptr;
    wxStaticText* gridPosCaption_ = nullptr;
    wxStaticText* renderTimeValue_ = nullptr;
    wxStaticText* hintLabel_ = nullptr;
    wxPanel* statusPanel_ = nullptr;
    wxBoxSizer* renderTimeSizer_ = nullptr;
    wxTimer renderTimer_;
    wxStaticLine* rightSeparator_ = nullptr;
    wxBoxSizer* statusRowSizer_ = nullptr;
    wxStaticLine* leftSeparator_ = nullptr;
    wxTimer envTimer_;
    TGLCanvas* canvas_ = nullptr;
    TString shownHintText_{"?"};
    wxFont hintFontLarge_;
    wxFont hintFontSmall_;
    TString shownGridPosText_{"?"};
    int hintSets_ = 0;
    bool tickDrained_ = false;  // the drain in progress delivered a playback tick
    int renderTimeWidth_ = 0;
    int gridPosWidth_ = 0;
};

// The main window while it exists (from the end of its construction to its destructor).
TMainFrame* mainFrame();
