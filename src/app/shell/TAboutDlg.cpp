/*
 * Builds the about box as one centred column and ends it with OK. Both constructors hand over to
 * build, which creates the dialog, adds texts, links and button from top to bottom and fits the
 * window to them. The button carries wxID_CANCEL, so Escape takes the same path through onClose,
 * while a close request to the window goes to onCloseWindow.
 */
#include "app/shell/TAboutDlg.h"

#include <wx/button.h>
#include <wx/hyperlink.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "app/TAppEnv.h"
#include "app/shell/TAppTexts.h"
#include "foundation/TLogManager.h"
#include "foundation/TStringList.h"
#include "foundation/wx/WxString.h"

namespace {

constexpr int wrapWidth = 600;


wxFont guiFont(double factor, wxFontStyle style, wxFontWeight weight) {
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    // The size is cut to whole points: 9 points times 1.5 gives 13.
    if (factor != 1.0)
        font.SetPointSize(static_cast<int>(font.GetPointSize() * factor));
    font.SetStyle(style);
    font.SetWeight(weight);
    return font;
}

}  // namespace

TAboutDlg::TAboutDlg(wxWindow* parent) {
    const TAppEnv* env = appEnv();
    const TStringList none;
    build(parent, env ? env->options().websites : none, env ? env->options().disclaimers : none);
}

TAboutDlg::TAboutDlg(wxWindow* parent, const TStringList& websites, const TStringList& disclaimers) {
    build(parent, websites, disclaimers);
}

void TAboutDlg::build(wxWindow* parent, const TStringList& websites, const TStringList& disclaimers) {
    // The base class was default-constructed, so Create has to run before a control can take this
    // dialog as its parent.
    Create(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxBORDER_SIMPLE | wxBORDER_RAISED);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    const int centred = wxALL | wxALIGN_CENTER_HORIZONTAL;

    auto addText = [&](const wxString& text, const wxFont& font, bool wrap) {
        auto* label = new wxStaticText(this, wxWindow::NewControlId(), text, wxDefaultPosition, wxDefaultSize,
                                       wxALIGN_CENTRE_HORIZONTAL);
        label->SetFont(font);
        // Wrap measures the text with the label's font, so the font is set before.
        if (wrap)
            label->Wrap(wrapWidth);
        sizer->Add(label, 0, centred, 8);
    };
    addText(wxString::FromUTF8(appVersionBanner()), guiFont(3.0, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD), false);
    addText(wxString::FromUTF8(appCopyrightLine), guiFont(1.5, wxFONTSTYLE_ITALIC, wxFONTWEIGHT_BOLD), false);
    addText(wxString::FromUTF8(appCreditsText), guiFont(1.0, wxFONTSTYLE_ITALIC, wxFONTWEIGHT_LIGHT), true);

    for (int i = 0; i < websites.count(); i += 2) {
        const wxString url = toWxString(websites.at(i));
        const wxString caption = i + 1 < websites.count() ? toWxString(websites.at(i + 1)) : url;
        // An empty URL drops its whole pair, while an empty caption is replaced by the URL below.
        if (url.empty())
            continue;
        auto* link = new wxHyperlinkCtrl(this, wxWindow::NewControlId(), caption.empty() ? url : caption, url);
        sizer->Add(link, 1, centred, 8);
    }
    for (int i = 0; i < disclaimers.count(); ++i)
        addText(toWxString(disclaimers.at(i)), guiFont(1.0, wxFONTSTYLE_ITALIC, wxFONTWEIGHT_LIGHT), true);

    auto* close = new wxButton(this, wxID_CANCEL, tr("Close"));
    close->SetToolTip(tr("Close dialog"));
    close->SetDefault();
    close->SetFocus();
    sizer->Add(close, 0, wxBOTTOM | wxALIGN_CENTER_HORIZONTAL, 8);

    Bind(wxEVT_BUTTON, &TAboutDlg::onClose, this, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, &TAboutDlg::onCloseWindow, this);
    SetSizer(sizer);
    sizer->Fit(this);
    sizer->SetSizeHints(this);
    // Centring needs the final size, so it comes after the fitting.
    Centre(wxBOTH);
}

void TAboutDlg::onClose(wxCommandEvent& event) {
    (void)event;
    EndModal(wxID_OK);
}

void TAboutDlg::onCloseWindow(wxCloseEvent& event) {
    (void)event;
    // EndModal is valid only while the dialog runs modally; one opened with Show is hidden
    // instead.
    if (IsModal())
        EndModal(wxID_OK);
    else
        Hide();
}

bool runAboutDlg(wxWindow* parent) {
    TAboutDlg dialog(parent);
    return dialog.ShowModal() == wxID_OK;
}
