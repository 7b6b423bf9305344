/*
 * Shows one start-up window, held in gSplash, until closeSplash() takes it down. The constructor
 * stacks the texts in a one-column grid and sizes the window to fit them. showSplash() runs before
 * the main event loop does its work, so it pumps events itself until the paint handler has set
 * painted_ or the tries run out.
 */
#include "app/shell/TSplashDlg.h"

#include <wx/app.h>
#include <wx/settings.h>
#include <wx/utils.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include "app/TAppEnv.h"
#include "app/shell/TAppTexts.h"

namespace {

TSplashDlg* gSplash = nullptr;

// The default GUI font scaled, the point size truncated to whole points.
wxFont scaledFont(double factor, wxFontStyle style, wxFontWeight weight) {
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    // A 9-point default scaled by 1.25 gives 11.25 and becomes 11; by 1.5 it gives 13.5 and
    // becomes 13.
    font.SetPointSize(static_cast<int>(font.GetPointSize() * factor));
    font.SetStyle(style);
    font.SetWeight(weight);
    font.SetUnderlined(false);
    return font;
}

}  // namespace

const wxWindowID TSplashDlg::ID_STATICTEXT1 = wxWindow::NewControlId();
const wxWindowID TSplashDlg::ID_STATICLINE2 = wxWindow::NewControlId();
const wxWindowID TSplashDlg::ID_STATICTEXT2 = wxWindow::NewControlId();
const wxWindowID TSplashDlg::ID_STATICTEXT3 = wxWindow::NewControlId();
const wxWindowID TSplashDlg::ID_STATICTEXT4 = wxWindow::NewControlId();

TSplashDlg::TSplashDlg(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size) {
    Create(parent, id, wxEmptyString, pos, size, wxBORDER_SIMPLE);
    boxSizer_ = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(5, 1, 0, 0);

    startingText_ = new wxStaticText(this, ID_STATICTEXT1, wxString::FromUTF8("Starting Zarvo please wait..."),
                                     wxDefaultPosition, wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL);
    startingText_->SetFont(scaledFont(3.0, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
    grid->Add(startingText_, 1, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);

    line_ = new wxStaticLine(this, ID_STATICLINE2, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL);
    grid->Add(line_, 1, wxLEFT | wxRIGHT | wxEXPAND, 30);

    copyrightText_ = new wxStaticText(this, ID_STATICTEXT2, wxString::FromUTF8(appCopyrightLine), wxDefaultPosition,
                                      wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL);
    copyrightText_->SetFont(scaledFont(1.5, wxFONTSTYLE_ITALIC, wxFONTWEIGHT_BOLD));
    grid->Add(copyrightText_, 1, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);

    websiteText_ = new wxStaticText(this, ID_STATICTEXT3, wxString::FromUTF8(appWebsiteLine), wxDefaultPosition,
                                    wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL);
    websiteText_->SetFont(scaledFont(1.5, wxFONTSTYLE_ITALIC, wxFONTWEIGHT_NORMAL));
    grid->Add(websiteText_, 1, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);

    versionText_ = new wxStaticText(this, ID_STATICTEXT4, wxString::FromUTF8(("version " + appVersionWithTag()).c_str()));
    versionText_->SetFont(scaledFont(1.25, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
    grid->Add(versionText_, 0, wxALL | wxALIGN_RIGHT, 5);

    boxSizer_->Add(grid, 1, wxLEFT | wxRIGHT | wxALIGN_CENTER_HORIZONTAL, 16);
    SetSizer(boxSizer_);
    // Fit sizes the window to its content now; SetSizeHints also makes that size the minimum.
    boxSizer_->Fit(this);
    boxSizer_->SetSizeHints(this);
    SetTitle(wxString::FromUTF8(appTitleName));
    Bind(wxEVT_SHOW, &TSplashDlg::onShow, this);
    Bind(wxEVT_PAINT, [this](wxPaintEvent& event) {
        // showSplash() polls this through wasPainted(). Skip lets the normal painting go on, as
        // this handler draws nothing itself.
        painted_ = true;
        event.Skip();
    });
}

void TSplashDlg::onShow(wxShowEvent& event) {
    event.Skip();
    // Laid out and fitted again before centring, because Centre works from the window's current
    // size.
    boxSizer_->Layout();
    boxSizer_->Fit(this);
    Centre(wxBOTH);
}

// Null before showSplash() and again from closeSplash() on, so callers must check it.
TSplashDlg* splashWindow() { return gSplash; }

void showSplash() {
    // A second call keeps the window that is already up.
    if (gSplash)
        return;
    gSplash = new TSplashDlg(nullptr);
    gSplash->Show();
    gSplash->Update();
    // The window system maps the window and asks for its painting through events; nothing
    // else exists yet to react to events, so let them run for a moment.
    for (int i = 0; i < 50 && wxTheApp && gSplash && !gSplash->wasPainted(); ++i) {
        // True makes a nested Yield return quietly instead of complaining. With 50 rounds of 5 ms,
        // the sleeping adds up to 250 ms at most, so a window that is never painted cannot hold up
        // the start for long.
        wxTheApp->Yield(true);
        if (!gSplash->wasPainted())
            wxMilliSleep(5);
    }
}

void closeSplash() {
    if (!gSplash)
        return;
    TSplashDlg* splash = gSplash;
    // Cleared before Destroy, which may delete a top-level window only later, when the event loop
    // is idle; until then splashWindow() already returns null and a second closeSplash() does
    // nothing.
    gSplash = nullptr;
    splash->Destroy();
}
