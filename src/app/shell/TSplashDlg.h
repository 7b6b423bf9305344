// The window that tells the user the program is starting: shown modeless before the long
// start-up work, deleted before the main window appears. It takes no input and has no timer.
#pragma once

#include <wx/dialog.h>

class wxBoxSizer;
class wxStaticLine;
class wxStaticText;

class TSplashDlg : public wxDialog {
public:
    TSplashDlg(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize);
    ~TSplashDlg() override = default;

    // Lays the content out again, fits the window to it and centres it on the screen.
    void onShow(wxShowEvent& event);
    // True once the window has been painted.
    bool wasPainted() const { return painted_; }

    wxStaticText* startingText() const { return startingText_; }
    wxStaticText* copyrightText() const { return copyrightText_; }
    wxStaticText* websiteText() const { return websiteText_; }
    wxStaticText* versionText() const { return versionText_; }

private:
    static const wxWindowID ID_STATICTEXT1;
    static const wxWindowID ID_STATICLINE2;
    static const wxWindowID ID_STATICTEXT2;
    static const wxWindowID ID_STATICTEXT3;
    static const wxWindowID ID_STATICTEXT4;

    wxStaticText* startingText_;
    wxStaticLine* line_;
    wxStaticText* copyrightText_;
    wxStaticText* websiteText_;
    wxStaticText* versionText_;
    wxBoxSizer* boxSizer_;
    bool painted_ = false;
};

// The one splash window; null when none is shown.
TSplashDlg* splashWindow();
// Creates and shows the splash and has it painted before it returns (the start-up work that
// follows runs no event loop); nothing when one is shown.
void showSplash();
// Deletes the splash when one is shown.
void closeSplash();
