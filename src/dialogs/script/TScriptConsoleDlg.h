// The scripting console window: a modeless dialog showing the script console's entries and
// the time the last script run took.
#pragma once

#include <wx/dialog.h>

#include <memory>

#include "app/TNotifyHub.h"
#include "script/TScriptConsole.h"

class TWinState;
class TWinStateClient;
class wxStaticText;
class wxTextCtrl;

class TScriptConsoleDlg : public wxDialog, public TScriptConsoleView, public TNotifyClient {
public:
    // state: applied now, read back when the dialog goes (may be null).
    TScriptConsoleDlg(wxWindow* parent, TScriptConsole& console, TWinState* state);
    ~TScriptConsoleDlg() override;

    void textAdded(const TString& entry, int dropped) override;
    void cleared() override;
    void statusChanged(const TString& text) override;
    void raise() override;
    void requestClose() override;
    void onNotify(TAppNotification* msg) override;

    wxTextCtrl* output() const { return output_; }
    wxStaticText* status() const { return status_; }

private:
    class StateWindow;

    void onClose(wxCloseEvent& event);
    void detach();

    TScriptConsole& console_;
    TWinState* state_;
    StateWindow* stateWindow_ = nullptr;
    std::unique_ptr<TWinStateClient> stateClient_;  // while the state is bound
    wxTextCtrl* output_ = nullptr;
    wxStaticText* status_ = nullptr;
    bool detached_ = false;
};

// The console's window factory: a dialog over the program's top window.
TScriptConsoleView* makeScriptConsoleDlg(TScriptConsole& console, TWinState* state);
