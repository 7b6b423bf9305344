// The splash window and the about box, built on a display, with pictures in the build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/display.h>
#include <wx/hyperlink.h>
#include <wx/settings.h>
#include <wx/stattext.h>

#include "app/TAppEnv.h"
#include "app/shell/TAboutDlg.h"
#include "app/shell/TAppTexts.h"
#include "app/shell/TSplashDlg.h"
#include "dialogs/common/DialogDisplay.h"
#include "foundation/TLogManager.h"
#include "foundation/TStringList.h"

namespace {

// The windows scale their fonts from the desktop's default, so expected sizes are worked out from
// it and not written as fixed numbers.
int defaultPoints() { return wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).GetPointSize(); }

// Looks at direct children only, not at their children, and keeps the order of the window's child
// list. The tests rely on that order when they pick a text or link by index. An object of a class
// derived from T is found as well.
template <class T>
std::vector<T*> childrenOf(wxWindow* window) {
    std::vector<T*> out;
    for (wxWindow* child : window->GetChildren())
        if (auto* c = dynamic_cast<T*>(child))
            out.push_back(c);
    return out;
}

// A missing window gives \"(none)\", so a comparison fails with a readable text instead of
// crashing on null.
std::string label(wxWindow* window) { return window ? window->GetLabel().ToStdString(wxConvUTF8) : "(none)"; }

TEST(SplashDlg, ShowsTheStartingTextVersionAndIsCentredOnce) {
    ZARVO_NEED_DISPLAY();
    // The splash is one window shared by the whole process; one left open by an earlier test would
    // spoil the checks below.
    ASSERT_EQ(splashWindow(), nullptr);
    showSplash();
    TSplashDlg* splash = splashWindow();
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->wasPainted());  // before any event loop runs
    showSplash();
    EXPECT_EQ(splashWindow(), splash);  // a second call shows no second window
    dialogtest::pump(200);

    wxWindow* starting = splash->startingText();
    EXPECT_EQ(label(starting), "Starting Zarvo please wait...");
    EXPECT_EQ(label(splash->copyrightText()), appCopyrightLine);
    EXPECT_EQ(label(splash->websiteText()), appWebsiteLine);
    EXPECT_EQ(label(splash->versionText()), "version " + appVersionWithTag());
    EXPECT_EQ(appVersionWithTag(), "1.6d (Linux)");
    EXPECT_EQ(splash->GetTitle().ToStdString(), appTitleName);
    // The cast cuts off the fraction, as the expected size must be a whole number: a default of 10
    // points gives 30 here, and 12 rather than 12.5 for the version below.
    EXPECT_EQ(starting->GetFont().GetPointSize(), static_cast<int>(defaultPoints() * 3.0));
    EXPECT_EQ(splash->versionText()->GetFont().GetPointSize(),
              static_cast<int>(defaultPoints() * 1.25));

    // Sized to its content: every text fits inside, and the window sits in the screen's middle.
    const wxRect inside = splash->GetClientRect();
    for (wxWindow* text : std::vector<wxWindow*>{splash->startingText(), splash->copyrightText(), splash->websiteText(),
                                                 splash->versionText()}) {
        // GetRect is relative to the parent, so it can be compared with the client area only if
        // the splash is the direct parent.
        ASSERT_EQ(text->GetParent(), splash);
        const wxRect r = text->GetRect();
        EXPECT_TRUE(inside.Contains(r)) << label(text);
        // A text narrower than its best size would be cut off even though its rectangle lies
        // inside the window.
        EXPECT_GE(r.width, text->GetBestSize().x) << label(text);
    }
    // Uses the display the splash is on, which matters with several screens, and its full area
    // including any panels.
    const wxRect screen = wxDisplay(splash).GetGeometry();
    const wxRect frame = splash->GetScreenRect();
    // Halving whole numbers loses up to half a pixel on each side: a width of 401 gives 200. The
    // tolerance of 2 covers that.
    EXPECT_NEAR(frame.x + frame.width / 2, screen.x + screen.width / 2, 2);
    EXPECT_NEAR(frame.y + frame.height / 2, screen.y + screen.height / 2, 2);
    EXPECT_TRUE(dialogtest::screenshot(splash, "splash.png"));

    // splashWindow() must be null as soon as this returns, without any event being pumped. The
    // second call checks that closing with no splash does no harm.
    closeSplash();
    EXPECT_EQ(splashWindow(), nullptr);
    closeSplash();  // nothing left to close
    dialogtest::pump(50);
}

TEST(AboutDlg, LinksAndDisclaimersFollowTheLists) {
    ZARVO_NEED_DISPLAY();
    // The website list holds pairs, an address followed by its caption, so six entries make three
    // links. Each disclaimer is a single entry.
    TStringList websites, disclaimers;
    websites.split(TString("https://a.example/\nFirst site\nhttps://b.example/\nSecond site\n"
                           "https://c.example/\nThird site"),
                   TString("\n"), true, 0, false);
    disclaimers.split(TString("One notice.\nAnother notice."), TString("\n"), true, 0, false);
    TAboutDlg dialog(nullptr, websites, disclaimers);

    const std::vector<wxHyperlinkCtrl*> links = childrenOf<wxHyperlinkCtrl>(&dialog);
    ASSERT_EQ(links.size(), 3u);
    const char* const urls[] = {"https://a.example/", "https://b.example/", "https://c.example/"};
    const char* const captions[] = {"First site", "Second site", "Third site"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(links[i]->GetURL().ToStdString(), urls[i]);
        EXPECT_EQ(label(links[i]), captions[i]);
    }
    const std::vector<wxStaticText*> texts = childrenOf<wxStaticText>(&dialog);
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(label(texts[0]), appVersionBanner());
    EXPECT_EQ(label(texts[1]), appCopyrightLine);
    EXPECT_EQ(label(texts[3]), "One notice.");
    EXPECT_EQ(label(texts[4]), "Another notice.");
    EXPECT_EQ(texts[0]->GetFont().GetPointSize(), static_cast<int>(defaultPoints() * 3.0));
    EXPECT_EQ(texts[1]->GetFont().GetPointSize(), static_cast<int>(defaultPoints() * 1.5));
    EXPECT_EQ(texts[2]->GetFont().GetStyle(), wxFONTSTYLE_ITALIC);
    // Items top to bottom: banner, copyright, credits, the links, the disclaimers, Close.
    EXPECT_LT(texts[2]->GetRect().GetBottom(), links[0]->GetRect().y);
    EXPECT_LT(links[2]->GetRect().GetBottom(), texts[3]->GetRect().y);
    wxWindow* close = dialog.FindWindow(wxID_CANCEL);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(label(close), "Close");
    EXPECT_EQ(close->GetToolTipText().ToStdString(), "Close dialog");
    EXPECT_LT(texts[4]->GetRect().GetBottom(), close->GetRect().y);
    EXPECT_TRUE(dialog.GetClientRect().Contains(close->GetRect()));

    // Empty lists are allowed: the three fixed texts remain and there are no links.
    TAboutDlg bare(nullptr, TStringList(), TStringList());
    EXPECT_TRUE(childrenOf<wxHyperlinkCtrl>(&bare).empty());
    EXPECT_EQ(childrenOf<wxStaticText>(&bare).size(), 3u);
}

TEST(AboutDlg, LongDisclaimerWrapsAndTheBoxGrowsInHeight) {
    ZARVO_NEED_DISPLAY();
    TStringList websites, shortOne, longOne;
    shortOne.add(TString("Short."));
    std::string text;
    // Forty times 37 characters make 1480 without a line break, far too wide for one line, so the
    // dialog has to wrap the text itself.
    for (int i = 0; i < 40; ++i)
        text += "A long disclaimer line that goes on. ";
    longOne.add(TString(text));
    TAboutDlg a(nullptr, websites, shortOne);
    TAboutDlg b(nullptr, websites, longOne);
    // The boxes differ only in their disclaimer, so the extra height comes from the wrapped lines.
    EXPECT_GT(b.GetSize().y, a.GetSize().y);
    const std::vector<wxStaticText*> texts = childrenOf<wxStaticText>(&b);
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_LE(texts[3]->GetSize().x, 600);
    EXPECT_TRUE(b.GetClientRect().Contains(texts[3]->GetRect()));
}

TEST(AboutDlg, EveryWayOfClosingEndsWithOk) {
    ZARVO_NEED_DISPLAY();
    TAppEnv env(TString("\\opt\\zarvo\\bin\\"));
    env.options().websites.split(TString("https://zarvo.org/\nGet the latest official version of Zarvo here.\n"
                               "https://library.ldraw.org/\nGet the official LDraw parts library here."),
                       TString("\n"), true, 0, false);
    env.options().disclaimers.split(TString("LDraw is a trademark owned and licensed by the Estate of James Jessiman.\n"
                                  "The brick maker does not sponsor, endorse, or authorize this application."),
                          TString("\n"), true, 0, false);
    // The environment is local to this test, so the former one must be put back before the end, or
    // the global pointer would dangle.
    TAppEnv* previous = appEnv();
    setAppEnv(&env);

    // Has to be set up before runAboutDlg, which blocks until the dialog ends; the function runs
    // while the dialog is open.
    dialogtest::whenModal([](wxDialog* d) {
        EXPECT_EQ(childrenOf<wxHyperlinkCtrl>(d).size(), 2u);  // the environment's lists
        EXPECT_TRUE(dialogtest::screenshot(d, "about.png"));
        dialogtest::press(d->FindWindow(wxID_CANCEL));
    });
    // The button carries the cancel id, yet the result is true: closing the about box never counts
    // as cancelling.
    EXPECT_TRUE(runAboutDlg(nullptr));

    dialogtest::whenModal([](wxDialog* d) {
        // The key event goes straight to the dialog's handler, so the test does not depend on the
        // window having the keyboard focus.
        wxKeyEvent escape(wxEVT_CHAR_HOOK);
        escape.m_keyCode = WXK_ESCAPE;
        escape.SetEventObject(d);
        d->GetEventHandler()->ProcessEvent(escape);
    });
    EXPECT_TRUE(runAboutDlg(nullptr));

    dialogtest::whenModal([](wxDialog* d) { d->Close(); });
    EXPECT_TRUE(runAboutDlg(nullptr));
    setAppEnv(previous);
}

}  // namespace
