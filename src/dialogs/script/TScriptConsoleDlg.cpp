/*
 * Shows the script console's text in a modeless window and keeps the window's place in a
 * TWinState. The lines already in the console are copied at construction, and later changes arrive
 * through textAdded(), cleared() and statusChanged(). Run notifications go the other way:
 * onNotify() gives the run time to the console as its status text instead of setting the label.
 * Closing and plain destruction both pass through detach(), which lets go of the console and the
 * state once.
 */
#include "dialogs/script/TScriptConsoleDlg.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstdio>

#include "app/TAppHubClients.h"
#include "app/TAppNotification.h"
#include "dialogs/common/TDialogIcon.h"
#include "foundation/TNotifyKinds.h"
#include "foundation/TWinState.h"
#include "foundation/wx/WxString.h"
#include "script/TLuaEnv.h"

// Lets TWinState read and move the dialog through its own interface. It holds a reference to the
// dialog, so it must not outlive it.
class TScriptConsoleDlg::StateWindow : public TWinStateWindow {
public:
    explicit StateWindow(wxDialog& dlg) : dlg_(dlg) {}
    void getPosition(int& x, int& y) const override { dlg_.GetPosition(&x, &y); }
    void getSize(int& w, int& h) const override { dlg_.GetSize(&w, &h); }
    bool isMaximized() const override { return dlg_.IsMaximized(); }
    void setSize(int w, int h) override { dlg_.SetSize(w, h); }
    void setPosition(int x, int y) override { dlg_.Move(x, y); }
    void centre() override { dlg_.Centre(); }
    void maximize() override { dlg_.Maximize(true); }

private:
    wxDialog& dlg_;
};

TScriptConsoleDlg::TScriptConsoleDlg(wxWindow* parent, TScriptConsole& console, TWinState* state)
    : wxDialog(parent, wxID_ANY, "Scripting console", wxDefaultPosition, wxSize(400, 200),
               wxCAPTION | wxSYSTEM_MENU | wxRESIZE_BORDER | wxMAXIMIZE_BOX | wxCLOSE_BOX),
      console_(console),
      state_(state) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    output_ = new wxTextCtrl(this, wxNewId(), wxEmptyString, wxDefaultPosition, wxDefaultSize,
                             wxTE_MULTILINE | wxTE_READONLY | wxHSCROLL | wxVSCROLL | wxTE_DONTWRAP);
    output_->SetName("ID_TEXTCTRL1");
    top->Add(output_, 1, wxEXPAND | wxALL, 4);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    status_ = new wxStaticText(this, wxNewId(), toWxString(console.statusText()));
    status_->SetName("ID_STATICTEXT1");
    row->Add(status_, 1, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    auto* clear = new wxButton(this, wxNewId(), "Clear");
    clear->SetName("ID_BUTTON1");
    clear->SetToolTip("Clear console output");
    row->Add(clear, 0, wxALL, 4);
    auto* close = new wxButton(this, wxID_CANCEL, "Close");
    close->SetToolTip("Close the console");
    row->Add(close, 0, wxALL, 4);
    top->Add(row, 0, wxEXPAND);
    SetSizer(top);
    SetMinSize(wxSize(260, 140));

    clear->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { console_.clear(); });
    close->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Close(false); });
    Bind(wxEVT_CLOSE_WINDOW, &TScriptConsoleDlg::onClose, this);
    // Catches up on entries made before the window opened, in the same form as textAdded(): the
    // text, then one newline.
    for (const TString& line : console.lines()) {
        output_->AppendText(toWxString(line));
        output_->AppendText("\n");
    }
    if (state_) {
        // The adapter must be set before apply(true), which reaches the dialog through it.
        stateWindow_ = new StateWindow(*this);
        state_->window = stateWindow_;
        state_->apply(true);
        // The state follows the window on every idle tick, so "main.cfg" has it also while
        // the console is open.
        stateClient_ = std::make_unique<TWinStateClient>(*state_);
    } else {
        Centre();
    }
    subscribe(nkScriptFunctionRun);
    subscribe(nkScriptFileRun);
    setDialogIcon(this, TString());
}

TScriptConsoleDlg::~TScriptConsoleDlg() {
    // Also when the window goes with its parent, never closed.
    detach();
    // Deleted only after detach(), whose apply(false) may still read the window through it. The
    // wxDialog base is still whole at this point.
    delete stateWindow_;
}

// After a close this is called a second time by the destructor, and detached_ makes that call do
// nothing. The flag is set before the work, so a nested call would return at once too.
void TScriptConsoleDlg::detach() {
    if (detached_)
        return;
    detached_ = true;
    // The client goes first, so that no idle tick meets a state whose window has been cleared.
    // apply(false) then needs the window still set, and only afterwards is the pointer dropped.
    stateClient_.reset();
    if (state_) {
        state_->apply(false);
        state_->window = nullptr;
        state_->tracking = false;
        state_ = nullptr;
    }
    console_.viewGone(this);
}

// dropped counts the oldest lines to remove before the new entry is added. Freeze() and Thaw()
// make both changes appear as one repaint.
void TScriptConsoleDlg::textAdded(const TString& entry, int dropped) {
    output_->Freeze();
    if (dropped > 0) {
        // The oldest lines went from the console: from the window too.
        long pos = 0;
        // Adds up whole lines, each with one more position for its newline. For lines of 5 and 3
        // characters and dropped = 2, pos goes from 0 to 6 to 10, and Remove(0, 10) takes both.
        for (int i = 0; i < dropped; ++i) {
            long x = 0, y = 0;
            // If the text ends early, only the lines counted so far are removed.
            if (!output_->PositionToXY(pos, &x, &y))
                break;
            const int len = output_->GetLineLength(y);
            pos += len + 1;
        }
        output_->Remove(0, pos);
    }
    output_->AppendText(toWxString(entry));
    output_->AppendText("\n");
    output_->Thaw();
}

void TScriptConsoleDlg::cleared() { output_->Clear(); }

void TScriptConsoleDlg::statusChanged(const TString& text) {
    status_->SetLabel(toWxString(text));
    // The new text may need a different width, so the row is laid out again.
    Layout();
}

void TScriptConsoleDlg::raise() {
    if (!IsShown())
        Show();
    Raise();
}

// Goes through the close event, so onClose() does the detaching just as it does for the Close
// button.
void TScriptConsoleDlg::requestClose() { Close(false); }

// Messages of another type, or without an environment, are ignored. A run of 12.3456 ms becomes
// "Last runtime 12.35ms".
void TScriptConsoleDlg::onNotify(TAppNotification* msg) {
    auto* note = notificationCast<TScriptNotification>(msg);
    if (!note || !note->payload().env)
        return;
    char text[64];
    std::snprintf(text, sizeof text, "Last runtime %.2fms", note->payload().env->lastRunMs());
    console_.setStatusText(TString(text));
}

void TScriptConsoleDlg::onClose(wxCloseEvent&) {
    // The state and the console let go now: the window itself goes later.
    detach();
    Destroy();
}

// The parent may be null. The dialog is destroyed through onClose() or along with its parent, so
// the caller must not delete it; viewGone() tells the console when to forget the pointer.
TScriptConsoleView* makeScriptConsoleDlg(TScriptConsole& console, TWinState* state) {
    wxWindow* parent = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    auto* dlg = new TScriptConsoleDlg(parent, console, state);
    dlg->Show();
    return dlg;
}
