// The display filter dialog of a part bin grid: the controls on opening, the radio mapping, the
// default settings, Accept and Discard, and the "Apply" entries reaching the windows.
#include "dialogs/bins/TPartBinDisplayFilterDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include "app/TAppEnv.h"
#include "bins/PartBinFixture.h"
#include "bins/TPartBinDisplayFilter.h"
#include "bins/TPartBinGrid.h"
#include "bins/TPartBinWindow.h"
#include "dialogs/common/DialogDisplay.h"
#include "foundation/platform/FileSys.h"

namespace {

// Most of these tests run the dialog for real. A callback is armed with dialogtest::whenModal,
// then runPartBinDisplayFilterDlg is called; while that call waits for the dialog to close, the
// callback finds controls by window name, changes them and presses the button that ends the run.
// The arming has to come first, because the run call does not return until then. Checks after the
// call look at its result and at the TPartBinDisplayFilter that was passed in. Defaults installs
// an application environment, so the default settings that the dialog loads and stores belong to
// the test.
template <class T>
T* control(wxDialog* d, const char* name) {
    auto* w = dynamic_cast<T*>(d->FindWindow(wxString::FromUTF8(name)));
    EXPECT_NE(w, nullptr) << name;
    return w;
}
// Hands the dialog the command event that a chosen menu entry would send, so no popup has to be
// opened. ProcessEvent runs the handler before it returns, so the effect can be checked on the
// next line.
void menu(wxDialog* d, int id) {
    wxCommandEvent e(wxEVT_MENU, id);
    d->GetEventHandler()->ProcessEvent(e);
}
// SetValue sends no radio event, so a kind picked here is seen only by code that reads the
// button's state itself.
void pickRadio(wxDialog* d, const char* name) {
    auto* r = control<wxRadioButton>(d, name);
    r->SetValue(true);
}

// The global default settings for the test's span.
struct Defaults {
    Defaults() {
        auto state = std::make_unique<TPartBinDisplayFilterState>();
        // The address is taken before the state is moved into the environment. Moving the
        // unique_ptr leaves the object where it is, so the pointer still holds afterwards.
        settings = &state->settings;
        env.setDisplayFilterState(std::move(state));
        setAppEnv(&env);
    }
    // The destructor body runs before env is destroyed, so the global pointer is cleared while its
    // target still exists.
    ~Defaults() { setAppEnv(nullptr); }
    TAppEnv env{TString("\\opt\\zarvo\\bin\\")};
    // Points into the state handed to env and owns nothing.
    TPartBinDisplayFilterSettings* settings = nullptr;
};

TEST(PartBinDisplayFilterDlg, OpensSelectedAndDiscardChangesNothing) {
    ZARVO_NEED_DISPLAY();
    Defaults defaults;
    ASSERT_EQ(globalDisplayFilterSettings(), defaults.settings);
    // The default kind differs from the filter's own dfOr, so loading the defaults later shows as
    // a visible change of radio button.
    defaults.settings->kind = dfExact;
    TPartBinDisplayFilter filter;
    filter.setText(TString("brick 2x4"));
    filter.settings.kind = dfOr;
    filter.settings.testName = true;
    // The text opens with all of it selected. Any other client of the shared test display that
    // selects text takes the PRIMARY selection, and GTK then empties the entry's: so the selection
    // is read as soon as the dialog is up, and a fresh open tries again.
    long from = -1, to = -1;
    // "brick 2x4" has 5 + 1 + 3 = 9 characters, so a full selection runs from 0 to 9. The loop
    // stops at the first open that shows it; after five opens the checks below judge the last
    // reading.
    for (int attempt = 0; attempt < 5 && !(from == 0 && to == 9); ++attempt) {
        dialogtest::whenModal([&](wxDialog* d) {
            auto* text = control<wxTextCtrl>(d, "ID_TEXTCTRL1");
            text->GetSelection(&from, &to);
            dialogtest::press(d->FindWindow(wxID_CANCEL));
        });
        EXPECT_FALSE(runPartBinDisplayFilterDlg(nullptr, filter, nullptr));
    }
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 9);
    dialogtest::whenModal([&](wxDialog* d) {
        EXPECT_EQ(d->GetTitle(), wxString("Part bin display filter"));
        auto* text = control<wxTextCtrl>(d, "ID_TEXTCTRL1");
        EXPECT_EQ(text->GetValue(), wxString("brick 2x4"));
        EXPECT_TRUE(control<wxRadioButton>(d, "ID_RADIOBUTTON1")->GetValue());
        EXPECT_TRUE(control<wxCheckBox>(d, "ID_CHECKBOX1")->GetValue());
        dialogtest::expectNothingCut(d);
        dialogtest::screenshot(d, "partbin_display_filter.png");
        // Loading the defaults changes the controls only. The run is then cancelled, and the
        // filter must still hold dfOr and testName.
        menu(d, TPartBinDisplayFilterDlg::idLoadDefault);
        EXPECT_TRUE(control<wxRadioButton>(d, "ID_RADIOBUTTON3")->GetValue());  // exact
        EXPECT_FALSE(control<wxCheckBox>(d, "ID_CHECKBOX1")->GetValue());
        dialogtest::press(d->FindWindow(wxID_CANCEL));
    });
    EXPECT_FALSE(runPartBinDisplayFilterDlg(nullptr, filter, nullptr));
    EXPECT_EQ(filter.settings.kind, int(dfOr));
    EXPECT_TRUE(filter.settings.testName);
    EXPECT_EQ(filter.text().toUtf8(), "brick 2x4");
}

TEST(PartBinDisplayFilterDlg, AcceptStoresTheKindsAndTheText) {
    ZARVO_NEED_DISPLAY();
    Defaults defaults;
    // Radio buttons 1, 2, 5, 3 stand for the kinds 0, 1, 2, 3.
    const std::pair<const char*, int> radios[] = {
        {"ID_RADIOBUTTON1", dfOr}, {"ID_RADIOBUTTON2", dfAnd}, {"ID_RADIOBUTTON5", dfPartial}, {"ID_RADIOBUTTON3", dfExact}};
    for (const auto& [name, kind] : radios) {
        TPartBinDisplayFilter filter;
        int rebuilt = 0;
        filter.onRebuild = [&] { ++rebuilt; };
        // The init capture gives the lambda its own copy of the name, since C++17 does not let a
        // lambda capture a structured binding by reference.
        dialogtest::whenModal([&, name = name](wxDialog* d) {
            pickRadio(d, name);
            // ChangeValue sends no text event, so the accepted text has to come from the control.
            control<wxTextCtrl>(d, "ID_TEXTCTRL1")->ChangeValue(wxString("tile"));
            dialogtest::tick(control<wxCheckBox>(d, "ID_CHECKBOX6"), false);
            dialogtest::press(control<wxButton>(d, "ID_BUTTON1"));
        });
        EXPECT_TRUE(runPartBinDisplayFilterDlg(nullptr, filter, nullptr)) << name;
        EXPECT_EQ(filter.settings.kind, kind) << name;
        EXPECT_FALSE(filter.settings.inclTempl);
        EXPECT_EQ(filter.text().toUtf8(), "tile");
        // Only the fact of a rebuild is checked, not how many calls one Accept makes.
        EXPECT_GT(rebuilt, 0);
    }
    // "Set as default" stores the controls in the global record.
    TPartBinDisplayFilter filter;
    dialogtest::whenModal([&](wxDialog* d) {
        pickRadio(d, "ID_RADIOBUTTON5");
        // The defaults are stored by the menu entry itself: the dialog is cancelled right after,
        // and the global kind is still dfPartial.
        menu(d, TPartBinDisplayFilterDlg::idSetAsDefault);
        dialogtest::press(d->FindWindow(wxID_CANCEL));
    });
    runPartBinDisplayFilterDlg(nullptr, filter, nullptr);
    EXPECT_EQ(defaults.settings->kind, int(dfPartial));
}

TEST(PartBinDisplayFilterDlg, ApplyToTheCurrentBinReachesOnlyTheLastUsedWindow) {
    ZARVO_NEED_DISPLAY();
    Defaults defaults;
    pbtest::PartBinFolder folder;
    folder.write("sysRoot.pbg", "[options]\r\nkind=sysRoot\r\n");
    folder.write("bin/root.pbg", "[options]\r\nkind=basic\r\n\r\n<items>\r\np1.dat\r\n");
    pbtest::FakeLibrary library;
    pbtest::fill(library.parts, {{"p1.dat", "Brick", "Brick"}});
    TPartBin bin(folder.binDir, folder.cfgDir, &library);
    library.bin = &bin;
    bin.init();
    bin.syncAll();
    library.runPool();
    std::unique_ptr<TPartBinWindow> other(bin.newWindow(true, false));
    std::unique_ptr<TPartBinWindow> last(bin.newWindow(true, false));
    // The test depends on the window made second being the last used one, so it stops here if that
    // does not hold.
    ASSERT_EQ(bin.lastWindow(), last.get());
    TPartBinDisplayFilter& mine = last->currentView().top()->filter();
    mine.setText(TString("keep"));
    dialogtest::whenModal([&](wxDialog* d) {
        pickRadio(d, "ID_RADIOBUTTON3");
        menu(d, TPartBinDisplayFilterDlg::idApplyToBin);
        EXPECT_TRUE(d->IsModal());  // the entries leave the dialog open
        dialogtest::press(d->FindWindow(wxID_CANCEL));
    });
    // The run reports false because it was cancelled, yet the kind is already dfExact: the entry
    // applied it while the dialog was open.
    EXPECT_FALSE(runPartBinDisplayFilterDlg(nullptr, mine, &bin));
    EXPECT_EQ(mine.settings.kind, int(dfExact));
    EXPECT_EQ(mine.text().toUtf8(), "keep");  // texts are never touched
    // The other window's filter still has the default kind, so the entry did not reach it.
    EXPECT_EQ(other->currentView().top()->filter().settings.kind, defaults.settings->kind);
    // The bin is told of each closing while the window still exists. The unique_ptrs delete both
    // windows at the end of the test, before the bin, which was declared earlier.
    bin.windowClosed(other.get());
    bin.windowClosed(last.get());
}

}  // namespace

TEST(PartBinDisplayFilterDlg, CarriesTheApplicationIcon) {
    ZARVO_NEED_DISPLAY();
    Defaults defaults;
    defaults.env.folders().resourcesDir =
        TString(zplat::fromNativePath(std::string(ZARVO_SOURCE_RESOURCES) + "/"), true);
    TPartBinDisplayFilter filter;
    // The dialog is built but never shown, so the icon has to be set by its constructor. That is
    // why the resources folder is set first.
    TPartBinDisplayFilterDlg d(nullptr, filter, nullptr);
    EXPECT_TRUE(d.GetIcon().IsOk());
}
