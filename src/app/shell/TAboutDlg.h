// The about box: program banner, copyright line, credits, one link per configured website, one
// line per configured disclaimer and a Close button. No title bar; every way of closing it
// ends with OK.
#pragma once

#include <wx/dialog.h>

class TStringList;

class TAboutDlg : public wxDialog {
public:
    // Websites and disclaimers from the application environment (none without one).
    explicit TAboutDlg(wxWindow* parent);
    // websites: URL and caption, pair by pair; a last URL without caption shows the URL.
    TAboutDlg(wxWindow* parent, const TStringList& websites, const TStringList& disclaimers);
    ~TAboutDlg() override = default;

    void onClose(wxCommandEvent& event);

private:
    void build(wxWindow* parent, const TStringList& websites, const TStringList& disclaimers);
    void onCloseWindow(wxCloseEvent& event);
};

// Shows the about box modally over parent; true when it ended with OK, which it always does.
bool runAboutDlg(wxWindow* parent);
