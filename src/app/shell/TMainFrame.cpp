/*
 * Runs the main window: an OpenGL canvas above a status row with render time, hint and grid
 * position. The canvas reports to CanvasHost, which hands keys and mouse records to the frame's
 * host and brings cursor, status texts and timings back to the frame. Hub notices retitle or
 * recolour the window; those from other threads are drained on the GUI thread through a queued
 * event. Since the canvas uses parts the frame owns, it has to go before them, both on closing and
 * in the destructor.
 */
#include "app/shell/TMainFrame.h"

#include <wx/dcclient.h>
#include <wx/dnd.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <cstdlib>

#include "app/TAppEnv.h"
#include "app/TAppLifecycleFiles.h"
#include "app/TEnvironmentManager.h"
#include "foundation/TStringList.h"
#include "foundation/platform/FileSys.h"
#include "foundation/wx/WxString.h"
#include "render/TGuiMouseEvent.h"
#include "render/TRenderColors.h"

namespace {

// Set late in the constructor and cleared at the end of the destructor, so mainFrame() gives null
// while the frame's controls are still being built.
TMainFrame* gMainFrame = nullptr;

const wxWindowID idRenderTimer = wxNewId();
const wxWindowID idEnvTimer = wxNewId();
const wxWindowID idStatusPanel = wxNewId();
const wxWindowID idRenderTimeCaption = wxNewId();
const wxWindowID idRenderTimeValue = wxNewId();
const wxWindowID idLeftSeparator = wxNewId();
const wxWindowID idHint = wxNewId();
const wxWindowID idRightSeparator = wxNewId();
const wxWindowID idGridPosCaption = wxNewId();
const wxWindowID idGridPosValue = wxNewId();

// Files dropped on the canvas go to the window manager.
class TMainDropTarget : public wxFileDropTarget {
public:
    explicit TMainDropTarget(TMainFrameHost* host) : host_(host) {}
    // Splits the dropped names into usable ones and those holding a backslash, which would read as
    // a separator in an internal path. The refused ones are reported together and the rest still
    // opened: of three files with one refused, the host gets two.
    bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& names) override {
        if (!host_)
            return false;
        TStringList list;
        std::string refused;
        for (const wxString& n : names) {  // native paths come in; the program's use "\\"
            const std::string native = fromWxString(n).toUtf8();
            if (nativeNameHasBackslash(native))
                refused += (refused.empty() ? "" : "\n") + backslashNameProblem(native);
            else
                list.add(TString(zplat::fromNativePath(native), true));
        }
        if (!refused.empty()) {
            std::fprintf(stderr, "%s\n", refused.c_str());
            if (TEnvironmentManager* env = environmentManager())
                env->showMessage(TString(refused, true), TString());
        }
        // The drop counts as taken only if at least one name was usable and the host accepts the
        // list.
        return list.count() > 0 && host_->handleFiles(list, true);
    }

private:
    TMainFrameHost* host_;
};

}  // namespace

TMainFrame* mainFrame() { return gMainFrame; }

wxString renderTimeText(double ms) {
    if (ms < 1.0)
        return _("<1 ms (>1000 fps)");
    return wxString::Format(_("%i ms (~%i fps)"), static_cast<int>(std::ceil(ms)), static_cast<int>(1000.0 / ms));
}

// In a label wx takes a single "&" as the mark of a shortcut letter, so "A & B" has to be passed
// as "A && B" to appear unchanged.
wxString hintLabelText(const TString& hint) {
    wxString text = toWxString(hint);
    text.Replace(wxS("&"), wxS("&&"));
    return text;
}

// Returns false for an unknown kind and leaves stockCursor alone, so setCursor() keeps the present
// cursor. Kind 0 succeeds with wxCURSOR_NONE, which setCursor() turns into the null cursor.
bool cursorOfKind(int kind, int& stockCursor) {
    switch (kind) {
        case 0: stockCursor = wxCURSOR_NONE; return true;  // the default cursor
        case 1: stockCursor = wxCURSOR_ARROW; return true;
        case 2:
        case 8: stockCursor = wxCURSOR_SIZEWE; return true;
        case 3:
        case 9: stockCursor = wxCURSOR_SIZENS; return true;
        case 4: stockCursor = wxCURSOR_SIZENWSE; return true;
        case 5: stockCursor = wxCURSOR_SIZENESW; return true;
        case 6:
        case 10: stockCursor = wxCURSOR_HAND; return true;
        case 7: stockCursor = wxCURSOR_WAIT; return true;
        case 11: stockCursor = wxCURSOR_SIZING; return true;
        default: return false;
    }
}

// The canvas's side of the frame: input records go to the window manager, the status panel
// shows their texts, and the modal bracket reaches the canvas through it.
class TMainFrame::CanvasHost : public TGLCanvasHost, public TModalCanvas {
public:
    explicit CanvasHost(TMainFrame& frame) : frame_(frame) {}

    // A canvas also makes the environment manager's dialogs aware of a main window, and null
    // withdraws both. The links are read first and written back, so the dialog runners and the
    // clipboard in them survive.
    void setCanvas(TGLCanvas* canvas) override {
        canvas_ = canvas;
        if (TEnvironmentManager* env = environmentManager()) {
            TEnvDialogLinks links = env->dialogLinks();
            links.canvas = canvas ? this : nullptr;
            links.hasMainWindow = canvas != nullptr;
            env->setDialogLinks(links);
        }
    }
    void resize(int width, int height) override;
    // The window number is not used: the whole canvas is marked for painting, without erasing its
    // background.
    void requestRedraw(int) override {
        if (canvas_)
            canvas_->Refresh(false);
    }
    bool modalOpen() const override {
        const TEnvironmentManager* env = environmentManager();
        return env && env->modalOpen();
    }
    void handleKey(TGuiInputEvent& key) override {
        // Any key counts as an act of the user, even with no host to take it; resize() passes this
        // on to the environment manager.
        userActed_ = true;
        if (frame_.host_)
            frame_.host_->handleKey(key);
    }
    void renderTime(double ms) override { frame_.showRenderTime(ms); }
    void processInput(TGuiMouseEvent& event) override {
        // Plain moves and empty records do not count, as the pointer may merely cross the window
        // while it is still being placed.
        if (event.kind != mouseMove && event.kind != mouseNone)
            userActed_ = true;
        if (frame_.host_)
            frame_.host_->processInput(event);
        // Read after the host has run, because the host gets the event by reference and can choose
        // the cursor in it.
        frame_.setCursor(event.cursor);
    }
    void statusUpdate(const TGuiMouseEvent& event) override { frame_.updateStatusTexts(event); }

    // ---- the modal bracket ----
    void dropInput() override {
        if (canvas_)
            canvas_->dropInput();
    }
    void setActive(bool active) override {
        if (canvas_)
            canvas_->setActive(active);
    }
    void takeFocus() override {
        if (canvas_)
            canvas_->SetFocus();
    }

private:
    TMainFrame& frame_;
    TGLCanvas* canvas_ = nullptr;
    // Goes to true once and stays there for the life of the frame.
    bool userActed_ = false;
};

// The frame as the remembered window state sees it.
class TMainFrame::StateWindow : public TWinStateWindow {
public:
    explicit StateWindow(wxFrame& frame) : frame_(frame) {}
    void getPosition(int& x, int& y) const override { frame_.GetPosition(&x, &y); }
    void getSize(int& w, int& h) const override { frame_.GetSize(&w, &h); }
    // A restored maximised window counts as maximised until the window manager has done it:
    // the geometry of the moments in between (the normal size with the decorations being
    // added) is not the user's and must not replace the remembered one.
    bool isMaximized() const override {
        // Once the frame really is maximised the pending mark is dropped, so a later return to
        // normal size is reported as such.
        if (frame_.IsMaximized())
            maximizePending_ = false;
        return frame_.IsMaximized() || maximizePending_;
    }
    void setSize(int w, int h) override {
        frame_.SetSize(w, h);
        frame_.Layout();
    }
    void setPosition(int x, int y) override { frame_.Move(x, y); }
    void centre() override { frame_.Centre(wxBOTH); }
    void maximize() override {
        maximizePending_ = true;
        frame_.Maximize(true);
    }

private:
    wxFrame& frame_;
    // Mutable because isMaximized() is const and still has to drop the mark.
    mutable bool maximizePending_ = false;
};

void TMainFrame::CanvasHost::resize(int width, int height) {
    // Until the user first acts in the window the stored layout keeps its pixel sizes: the sizes
    // the frame passes through while it is placed, decorated and maximised never scale it.
    if (TEnvironmentManager* env = environmentManager())
        env->resize(width, height, userActed_);
    requestRedraw(-1);
}

// The order of the steps matters: the canvas host exists before the canvas that reports to it, the
// labels are measured before their sample texts are emptied, and the remembered geometry is
// applied after the sizers are set. The OpenGL context is left to startOpenGL().
TMainFrame::TMainFrame(wxWindow* parent, wxWindowID id, TGLRenderer& renderer, TMainFrameHost* host)
    : renderer_(renderer), host_(host), canvasHost_(std::make_unique<CanvasHost>(*this)) {
    Create(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE | wxWANTS_CHARS,
           wxS("id"));

    mainSizer_ = new wxBoxSizer(wxVERTICAL);
    canvas_ = new TGLCanvas(this, TGLCanvas::defaultDisplayAttributes(), renderer_, canvasHost_.get());
    mainSizer_->Add(canvas_, 1, wxEXPAND, 5);

    // Coloured with "statusBarBG" and "statusBarText" of the GUI colours once its labels exist.
    statusPanel_ = new wxPanel(this, idStatusPanel, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
                               wxS("ID_PANEL1"));
    statusRowSizer_ = new wxBoxSizer(wxHORIZONTAL);
    renderTimeSizer_ = new wxBoxSizer(wxVERTICAL);
    renderTimeCaption_ = new wxStaticText(statusPanel_, idRenderTimeCaption, _("Render time:"), wxDefaultPosition,
                                          wxDefaultSize, 0, wxS("ID_STATICTEXT2"));
    renderTimeSizer_->Add(renderTimeCaption_, 1, wxALIGN_CENTER, 5);
    renderTimeValue_ = new wxStaticText(statusPanel_, idRenderTimeValue, _("1234 ms (1234 fps)"), wxDefaultPosition,
                                        wxDefaultSize, 0, wxS("ID_STATICTEXT3"));
    renderTimeSizer_->Add(renderTimeValue_, 0, wxTOP | wxALIGN_CENTER, 2);
    statusRowSizer_->Add(renderTimeSizer_, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 4);
    leftSeparator_ = new wxStaticLine(statusPanel_, idLeftSeparator, wxDefaultPosition, wxSize(-1, 20),
                                      wxLI_VERTICAL, wxS("ID_STATICLINE1"));
    statusRowSizer_->Add(leftSeparator_, 0, wxALL | wxEXPAND, 5);
    hintLabel_ = new wxStaticText(statusPanel_, idHint, _("Hint"), wxDefaultPosition, wxDefaultSize,
                                  wxST_NO_AUTORESIZE, wxS("ID_STATICTEXT1"));
    wxFont hintFont = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    if (!hintFont.IsOk())
        hintFont = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    // Without a valid system font both hint fonts stay invalid, and fitHintLabel() then returns at
    // once.
    if (hintFont.IsOk()) {
        hintFont.SetStyle(wxFONTSTYLE_NORMAL);
        hintFont.SetWeight(wxFONTWEIGHT_NORMAL);
        hintFont.SetUnderlined(false);
        hintFontSmall_ = hintFont;
        // Twice the default size: a 9 point font gives 18 points for the large one.
        hintFont.SetPointSize(static_cast<int>(hintFont.GetPointSize() * 2.0));
        hintFontLarge_ = hintFont;
        hintLabel_->SetFont(hintFont);
        // The row keeps the large font's height whichever font a hint takes.
        hintLabel_->SetMinSize(wxSize(-1, hintLabel_->GetBestSize().GetHeight()));
    }
    // The room for the hint changes with the frame's width, so font and cut are chosen again at
    // each size. Skip() lets the label's own size handling run as well.
    hintLabel_->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        fitHintLabel();
    });
    statusRowSizer_->Add(hintLabel_, 1, wxEXPAND, 0);
    rightSeparator_ = new wxStaticLine(statusPanel_, idRightSeparator, wxDefaultPosition, wxSize(-1, 20),
                                       wxLI_VERTICAL, wxS("ID_STATICLINE3"));
    statusRowSizer_->Add(rightSeparator_, 0, wxALL | wxEXPAND, 5);
    gridPosSizer_ = new wxBoxSizer(wxVERTICAL);
    gridPosCaption_ = new wxStaticText(statusPanel_, idGridPosCaption, _("(rel) grid position"), wxDefaultPosition,
                                       wxDefaultSize, 0, wxS("ID_STATICTEXT4"));
    gridPosSizer_->Add(gridPosCaption_, 1, wxALIGN_CENTER, 5);
    gridPosValue_ = new wxStaticText(statusPanel_, idGridPosValue, _("123.1234; 123.1234; 123.1234"),
                                     wxDefaultPosition, wxDefaultSize, 0, wxS("ID_STATICTEXT5"));
    gridPosSizer_->Add(gridPosValue_, 0, wxTOP | wxALIGN_CENTER, 2);
    statusRowSizer_->Add(gridPosSizer_, 0, wxRIGHT | wxALIGN_CENTER_VERTICAL, 4);
    applyStatusColors();
    statusPanel_->SetSizer(statusRowSizer_);
    statusRowSizer_->Fit(statusPanel_);
    statusRowSizer_->SetSizeHints(statusPanel_);
    mainSizer_->Add(statusPanel_, 0, wxEXPAND, 5);
    SetSizer(mainSizer_);

    renderTimer_.SetOwner(this, idRenderTimer);
    envTimer_.SetOwner(this, idEnvTimer);
    mainSizer_->Fit(this);
    mainSizer_->SetSizeHints(this);

    Bind(wxEVT_TIMER, &TMainFrame::onRenderTimer, this, idRenderTimer);
    Bind(wxEVT_TIMER, &TMainFrame::onEnvTimer, this, idEnvTimer);
    Bind(wxEVT_CLOSE_WINDOW, &TMainFrame::onClose, this);

    // Reads the option as it stands now; later changes arrive as nkEnvOption.
    if (const TEnvironmentManager* env = environmentManager())
        applyTitleBarOption(env->hideMainTitleBar());

    if (TAppEnv* env = appEnv()) {
        stateWindow_ = std::make_unique<StateWindow>(*this);
        // The settings hold a raw pointer to stateWindow_ from here on, which the destructor
        // clears.
        env->settings().windowState.window = stateWindow_.get();
        env->settings().windowState.apply(true);
        stateClient_ = std::make_unique<TWinStateClient>(env->settings().windowState);
    } else {
        SetSize(800, 600);
        Centre(wxBOTH);
    }

    updateTitle();
    gMainFrame = this;

    // Has to be measured while the labels hold their sample texts. These widths are the minimum
    // that setValueText() keeps reserved; measured after the clearing below they would be too
    // small.
    renderTimeWidth_ = renderTimeValue_->GetSize().GetWidth();
    gridPosWidth_ = gridPosValue_->GetSize().GetWidth();
    renderTimeValue_->SetMinSize(wxSize(renderTimeWidth_, -1));
    gridPosValue_->SetMinSize(wxSize(gridPosWidth_, -1));
    // The sample texts only size the labels: nothing is shown until the pointer gives values.
    hintLabel_->SetLabel(wxString());
    gridPosValue_->SetLabel(wxString());

    // Bound before the hub is opened to other threads, so the first queued event already finds its
    // handler.
    Bind(wxEventTypeTag<wxCommandEvent>(notifyBridgeEventType), &TMainFrame::onNotifyEvent, this);
    // The callback may run on another thread and therefore only queues an event; the notices
    // themselves are handled in onNotifyEvent() on the GUI thread.
    if (TNotifyHub* hub = notifyHub())
        hub->openCrossThread([this] { QueueEvent(new wxCommandEvent(notifyBridgeEventType, 0)); });

    // wx hands ownership of the drop target to the canvas, so nothing here deletes it.
    canvas_->SetDropTarget(new TMainDropTarget(host_));

    subscribe(nkCurrentSession);
    subscribe(nkFileRenamed);
    subscribe(nkEnvOption);
    subscribe(nkGuiTemplateLoaded);
    subscribe(nkAnimationTick);
}

TMainFrame::~TMainFrame() {
    // Nothing posted from another thread reaches the frame from here on.
    if (TNotifyHub* hub = notifyHub())
        hub->closeCrossThread();
    // The timers are stopped before the canvas goes, as their handlers work on the canvas and the
    // host.
    renderTimer_.Stop();
    envTimer_.Stop();
    // The canvas reports to the frame's own parts until it is gone; wx would delete it only
    // after they are.
    if (canvas_) {
        delete canvas_;
        canvas_ = nullptr;
    }
    // The state goes through the window pointer, so apply() runs before that pointer is cleared
    // and before the frame's window is gone.
    if (TAppEnv* env = appEnv(); env && stateWindow_) {
        env->settings().windowState.apply(false);
        env->settings().windowState.window = nullptr;
    }
    stateClient_.reset();
    // The links may still point at canvasHost_, which is deleted with the frame, so they are
    // withdrawn here whatever the canvas has done.
    if (TEnvironmentManager* env = environmentManager()) {
        TEnvDialogLinks links = env->dialogLinks();
        links.canvas = nullptr;
        links.hasMainWindow = false;
        env->setDialogLinks(links);
    }
    gMainFrame = nullptr;
}

// The render timer, every 10 ms, runs only with a context. The environment timer, every 100 ms,
// starts in either case, so background work is polled even when OpenGL is missing and the tooltip
// says so.
bool TMainFrame::startOpenGL() {
    const bool ok = canvas_ && canvas_->createContext();
    if (ok)
        renderTimer_.Start(10, wxTIMER_CONTINUOUS);
    else
        SetToolTip(_("FATAL: OpenGL not available."));
    envTimer_.Start(100, wxTIMER_CONTINUOUS);
    return ok;
}

void TMainFrame::onRenderTimer(wxTimerEvent&) {
    // The timer can still fire after onClose() has cleared the canvas pointer.
    if (canvas_)
        canvas_->processQueuedMove();
}

void TMainFrame::onEnvTimer(wxTimerEvent&) {
    if (host_)
        host_->pollBackgroundWork();
}

// Each label is touched only when its text differs from the one last shown, so repeated reports of
// the same state cost no measuring or layout.
void TMainFrame::updateStatusTexts(const TGuiMouseEvent& state) {
    if (state.hint != shownHintText_) {
        shownHintText_ = state.hint;
        hintLabel_->SetLabel(hintLabelText(shownHintText_));
        ++hintSets_;
        fitHintLabel();
    }
    if (state.gridPosText != shownGridPosText_) {
        shownGridPosText_ = state.gridPosText;
        setValueText(gridPosValue_, gridPosWidth_, toWxString(shownGridPosText_));
    }
}

// Takes the large font if the whole hint fits, else the small one, and cuts the end only if that
// is too wide too. With 300 pixels of room, a hint 500 wide in large and 260 in small type is
// shown small and whole; one of 340 in small type is cut.
void TMainFrame::fitHintLabel() {
    if (!hintLabel_ || !hintFontLarge_.IsOk() || !hintFontSmall_.IsOk())
        return;
    const int room = hintLabel_->GetClientSize().GetWidth();
    // A hint of just "?" is treated like an empty one: no font is chosen and an older tooltip is
    // removed.
    const wxString text = toWxString(shownHintText_ == TString("?") ? TString() : shownHintText_);
    if (room <= 0 || text.empty()) {
        hintLabel_->UnsetToolTip();
        return;
    }
    wxClientDC dc(hintLabel_);
    dc.SetFont(hintFontLarge_);
    // The plain text is measured, not the label's, whose doubled ampersands would make it seem too
    // wide.
    const wxFont& font = dc.GetTextExtent(text).GetWidth() <= room ? hintFontLarge_ : hintFontSmall_;
    if (hintLabel_->GetFont() != font)
        hintLabel_->SetFont(font);
    dc.SetFont(font);
    if (dc.GetTextExtent(text).GetWidth() <= room) {
        // The label may still hold a text cut for a narrower width, so the whole hint is put back.
        hintLabel_->SetLabel(hintLabelText(shownHintText_));
        hintLabel_->UnsetToolTip();
        return;
    }
    // Even the normal font is too wide: cut the end and keep the whole text in the tooltip.
    wxString cut = wxControl::Ellipsize(text, dc, wxELLIPSIZE_END, room);
    // Doubled after the cut, since cutting afterwards could split a pair and would measure the
    // extra characters.
    cut.Replace(wxS("&"), wxS("&&"));
    hintLabel_->SetLabel(cut);
    hintLabel_->SetToolTip(text);
}

void TMainFrame::showRenderTime(double ms) {
    const wxString text = renderTimeText(ms);
    setValueText(renderTimeValue_, renderTimeWidth_, text);
    // For the program tests: each shown figure appended as a line to the file this names.
    static const char* const record = std::getenv("ZARVO_TEST_RENDER_TIMES");
    // The name is looked up once, at the first call. Unset or empty means no record, and a file
    // that cannot be opened is passed over.
    if (record && *record)
        if (FILE* f = std::fopen(record, "a")) {
            std::fprintf(f, "%s\n", text.utf8_str().data());
            std::fclose(f);
        }
}

void TMainFrame::setValueText(wxStaticText* label, int placeholderWidth, const wxString& text) {
    // The placeholder's width stays reserved so the row does not jump; a longer text widens
    // its column, and the row is laid out again so that nothing is cut off.
    label->SetLabel(text);
    // With 120 pixels reserved, a text of 150 widens the column to 150, and a following one of 100
    // brings it back to 120. Both changes lay out the whole row.
    const int width = std::max(placeholderWidth, label->GetBestSize().GetWidth());
    if (width != label->GetMinSize().GetWidth()) {
        label->SetMinSize(wxSize(width, -1));
        statusPanel_->Layout();
    } else {
        // The column keeps its width, so laying out the label's own sizer is enough to place the
        // new text.
        label->GetContainingSizer()->Layout();
    }
}

void TMainFrame::updateTitle() {
    const TAppEnv* env = appEnv();
    // Without an environment the title is the plain program name.
    SetTitle(toWxString(env ? env->getWindowTitle() : TString(appTitleName)));
}

void TMainFrame::applyTitleBarOption(bool hideTitleBar) {
    const long style = GetWindowStyleFlag();
    const bool hasCaption = (style & wxCAPTION) != 0;
    // A caption with hideTitleBar false, or none with it true, is already the wanted state, so the
    // style is left alone.
    if (hasCaption == !hideTitleBar)
        return;
    SetWindowStyleFlag(hideTitleBar ? style & ~wxCAPTION : style | wxCAPTION);
}

void TMainFrame::setCursor(int kind) {
    int stock = 0;
    if (!canvas_ || !cursorOfKind(kind, stock))
        return;
    // The null cursor gives the canvas back its default one; it stands for kind 0.
    canvas_->SetCursor(stock == wxCURSOR_NONE ? wxNullCursor : wxCursor(static_cast<wxStockCursor>(stock)));
}

// The event is queued, so the command that asks for the close returns before the frame starts to
// go. It can be vetoed, so onClose() still asks the host. wx takes ownership of the event.
void TMainFrame::requestClose() {
    auto* event = new wxCloseEvent(wxEVT_CLOSE_WINDOW, 0);
    event->SetEventObject(this);
    event->SetCanVeto(true);
    QueueEvent(event);
}

void TMainFrame::onClose(wxCloseEvent& event) {
    // A close that cannot be vetoed skips the host's question, and without a host nothing holds
    // the close back.
    if (event.CanVeto() && host_ && !host_->canClose()) {
        event.Veto();
        return;
    }
    // The canvas goes ahead of the frame. The null pointer tells the timers, setCursor() and the
    // destructor that it is gone.
    if (canvas_) {
        canvas_->Destroy();
        canvas_ = nullptr;
    }
    event.Skip();  // the default handling destroys the frame
}

void TMainFrame::onNotifyEvent(wxCommandEvent&) {
    if (TNotifyHub* hub = notifyHub())
        hub->drainCrossThread();
    // A playback tick has moved the model: its picture is painted now, not at the toolkit's
    // next frame, which under load comes 10 to 20 ms later and counts against the frame rate.
    if (tickDrained_) {
        // Draining runs onNotify(), which sets the mark, so several ticks drained together lead to
        // a single paint.
        tickDrained_ = false;
        if (canvas_)
            canvas_->Update();
    }
}

// The fraction is cut off: 0.5 gives 127, from 127.5, and 1.7 is limited to 1 and gives 255. The
// fourth component is ignored, so the colour is opaque.
wxColour statusColour(const TVec4& c) {
    // Components outside 0 .. 1 (the template file is not clamped) end at the nearest limit.
    auto channel = [](float v) {
        const float clamped = v < 0 ? 0.0f : (v > 1 ? 1.0f : v);
        return static_cast<unsigned char>(clamped * 255);
    };
    return wxColour(channel(c.x), channel(c.y), channel(c.z), 255);
}

// Runs once while the frame is built and again after each loaded GUI template, so it must work
// with labels that already show values.
void TMainFrame::applyStatusColors() {
    const wxColour bg = statusColour(renderColors().color("statusBarBG"));
    const wxColour fg = statusColour(renderColors().color("statusBarText"));
    statusPanel_->SetBackgroundColour(bg);
    statusPanel_->SetForegroundColour(fg);
    // The labels take the panel's text colour only when told (the toolkit's labels keep the theme's).
    for (wxStaticText* label : {renderTimeCaption_, renderTimeValue_, hintLabel_, gridPosCaption_, gridPosValue_})
        if (label)
            label->SetForegroundColour(fg);
    statusPanel_->Refresh();
}

void TMainFrame::onNotify(TAppNotification* msg) {
    switch (msg->kind()) {
        case nkCurrentSession:
        case nkFileRenamed: updateTitle(); break;
        case nkGuiTemplateLoaded: applyStatusColors(); break;
        // Only marks the tick; onNotifyEvent() paints when the draining is over.
        case nkAnimationTick: tickDrained_ = true; break;
        case nkEnvOption: {
            // The title is rebuilt or the title bar switched according to the option's code; other
            // codes change nothing here. The new value is read from the environment manager, not
            // from the notice.
            auto* option = notificationCast<TEnvNotification>(msg);
            const TEnvironmentManager* env = environmentManager();
            if (option && option->payload().code == eoAbsFileNameInTitle)
                updateTitle();
            else if (option && option->payload().code == eoHideMainTitleBar && env)
                applyTitleBarOption(env->hideMainTitleBar());
            break;
        }
        default: break;
    }
}
